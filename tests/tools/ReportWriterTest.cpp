// The report written as text while it is walked is, byte for byte, what the same report built as
// JSON values prints as: for values of every kind, for awkward text, and for whole renders.
#include "tests/tools/ToolFixture.h"

#include "drive/report/ReportWriter.h"

#include <cstdint>
#include <functional>
#include <limits>

namespace vb::test {
namespace {

using report::ReportWriter;

// The report's text written directly, against the values built and printed as the tool prints them.
void ExpectSameText(const std::function<void(ReportWriter&)>& write, const std::string& what) {
    std::ostringstream text;
    report::JsonTextWriter writer(text);
    write(writer);
    writer.Finish();
    report::JsonValueBuilder values;
    write(values);
    EXPECT_EQ(text.str(), values.Take().dump(2, ' ', false, Json::error_handler_t::replace) + "\n") << what;
}

TEST(ReportWriter, TextIsWhatTheValuesPrintAs) {
    const std::string awkward[] = {
        "",
        "plain text",
        "quote \" and backslash \\",
        "tab\tnew line\ncarriage return\rform feed\fbackspace\b",
        std::string("nul \0 and \x01\x1f", 12),
        "delete \x7f stays",
        "caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80",
        "not UTF-8: \xff\xfe end",
        "cut short: \xe6\xbc",
        "\xc0\xaf overlong, \xed\xa0\x80 surrogate",
    };
    for (const std::string& s : awkward) {
        ExpectSameText([&](ReportWriter& w) { w.Value(s); }, "the string " + s);
        ExpectSameText(
            [&](ReportWriter& w) {
                w.BeginObject();
                w.Member(s, s);
                w.End();
            },
            "the key " + s);
    }
    ExpectSameText(
        [](ReportWriter& w) {
            w.BeginObject();
            w.Key("empty object");
            w.BeginObject();
            w.End();
            w.Key("empty array");
            w.BeginArray();
            w.End();
            w.Key("numbers");
            w.BeginArray();
            w.Value(0);
            w.Value(-1);
            w.Value(std::numeric_limits<std::int64_t>::min());
            w.Value(std::numeric_limits<std::int64_t>::max());
            w.Value(std::numeric_limits<std::uint64_t>::max());
            w.Value(std::uint8_t{200});
            w.End();
            w.Member("yes", true);
            w.Member("no", false);
            w.Key("nothing");
            w.Null();
            w.Key("nested");
            w.BeginArray();
            w.BeginArray();
            w.BeginObject();
            w.Member("deep", "down");
            w.End();
            w.BeginArray();
            w.End();
            w.End();
            w.BeginObject();
            w.End();
            w.End();
            w.End();
        },
        "a document of every kind of value");
    ExpectSameText(
        [](ReportWriter& w) {
            w.BeginArray();
            w.End();
        },
        "an empty document");
}

// Long reports go out in pieces; the pieces join up to the whole.
TEST(ReportWriter, ALongReportIsWrittenWhole) {
    ExpectSameText(
        [](ReportWriter& w) {
            w.BeginArray();
            for (int i = 0; i < 20000; ++i) {
                w.BeginObject();
                w.Member("name", "Item" + std::to_string(i));
                w.Member("caption", i % 7 ? "Command \"" + std::to_string(i) + "\"" : std::string("\xff"));
                w.End();
            }
            w.End();
        },
        "twenty thousand items");
}

class RenderReportTest : public ToolFixture {};

// The renderer's text report and the values it returns are the same report, and the command
// line writes the same text.
TEST_F(RenderReportTest, TheWrittenReportIsTheReturnedOne) {
    struct Case {
        const char* name;
        std::function<void(tool::RenderOptions&)> set;
    } cases[] = {
        {"popup with hover", [](tool::RenderOptions& o) {
             o.MenuName = "SamplePopup";
             o.Hover = {"spSample", "spItem2"};
             o.Alpha = 200;
         }},
        {"drop-down, flat", [](tool::RenderOptions& o) {
             o.Drop = 0;
             o.Hover = {"mnuOpen"};
             o.Flat = true;
         }},
        {"nothing opened", [](tool::RenderOptions&) {}},
    };
    for (const Case& c : cases) {
        tool::RenderOptions options;
        c.set(options);
        options.JsonPath = "-";
        const Json report = Render(options);
        const std::string text = out.str();
        EXPECT_EQ(text, report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n") << c.name;

        options.FormPath = SamplePath();
        std::ostringstream filesOut, filesErr;
        tool::RenderToFiles(options, filesOut, filesErr);
        EXPECT_EQ(filesOut.str(), text) << c.name;
    }
}

// A picture that cannot be written stops the render before the report file is made.
TEST_F(RenderReportTest, APictureThatCannotBeWrittenLeavesNoReportFile) {
    tool::RenderOptions options;
    options.MenuName = "SamplePopup";
    options.Hover = {"spSample", "spItem2"};
    options.PngPath = Scratch("screen.png");
    options.JsonPath = Scratch("report.json");
    options.BarPngPath = Scratch("no-such-folder/bar.png");
    EXPECT_THROW(Render(options), Exception);
    EXPECT_TRUE(std::filesystem::exists(options.PngPath));
    EXPECT_FALSE(std::filesystem::exists(options.JsonPath));
}

} // namespace
} // namespace vb::test
