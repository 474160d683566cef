// The velbrant command line: value parsing, exit statuses and the messages of every failure.
#include "tests/tools/ToolFixture.h"

#include "velbrant/Version.h"

#include "tools/velbrant/CommandLine.h"
#include "tools/velbrant/ToolError.h"

#include "platform/forms/FormReader.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <sys/stat.h>

namespace vb::test {
namespace {

// Checks the command line from both ends: the value parsers are called directly, and whole runs go
// through Run, whose exit status and captured out and err are then compared. A failing parser
// throws EToolError carrying its message, while a failing run ends with status 1 and a line on err
// that starts with "velbrant: ". Each run is judged on what it alone printed, so text needed later
// is copied before the next Run. SampleWhere supplies the file and line prefix for failures that
// concern one object of the sample form.
class CommandLineTest : public ToolFixture {
protected:
    // "file:line: " of the object Name in the sample form.
    static std::string SampleWhere(const std::string& name) {
        // The file is read again on each call, so expected line numbers follow the sample form
        // when it is edited and no test holds a fixed number.
        const std::string text = ReadFileText(SamplePath());
        // The colon ends the name, so looking for mnuSearch does not stop at mnuSearchLine or
        // mnuSearchMenu.
        const std::size_t at = text.find("object " + name + ":");
        const int line = at == std::string::npos ? 1 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
        return SamplePath() + ":" + std::to_string(line) + ": ";
    }
};

TEST_F(CommandLineTest, ValuesAreParsedOrRefusedWithTheOptionNamed) {
    EXPECT_EQ(tool::ParsePoint("100,100", "--popup"), Point(100, 100));
    // Blanks around either number and a leading plus sign are accepted. The next check holds both
    // ends of the range, which are themselves valid; 100001 is refused further down.
    EXPECT_EQ(tool::ParsePoint(" -5 , +7 ", "--popup"), Point(-5, 7));
    EXPECT_EQ(tool::ParsePoint("100000,-100000", "--popup"), Point(100000, -100000));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The separator may be a small or a capital x, and 1 and 8192 are the smallest and largest
    // sides taken.
    EXPECT_EQ(tool::ParseScreenSize("1024x768"), (TSize{1024, 768}));
    EXPECT_EQ(tool::ParseScreenSize("8192X1"), (TSize{8192, 1}));
    EXPECT_EQ(tool::ParseEffects("cut,shadow"), (TMenuEffects{meCutCorners, meDropShadow}));
    EXPECT_EQ(tool::ParseEffects("shadow"), (TMenuEffects{meDropShadow}));
    EXPECT_EQ(tool::ParseEffects(" cut "), (TMenuEffects{meCutCorners}));
    // The word none and an empty text both mean the empty set. An empty name after a comma is
    // different: "cut," is refused below.
    EXPECT_EQ(tool::ParseEffects("none"), TMenuEffects{});
    EXPECT_EQ(tool::ParseEffects(""), TMenuEffects{});

    struct Case {
        std::function<void()> parse;
        const char* message;
    };
    // Each message is only a part of the full text. A number too long to read, such as the one
    // with twenty nines, is reported as a malformed point, whereas 100001 reads well and fails on
    // the range.
    const Case bad[] = {
        {[] { tool::ParsePoint("100", "--popup"); }, "--popup 100: expected X,Y"},
        {[] { tool::ParsePoint("1,2,3", "--popup"); }, "--popup 1,2,3: expected X,Y"},
        {[] { tool::ParsePoint("a,b", "--popup"); }, "--popup a,b: expected X,Y"},
        {[] { tool::ParsePoint("100001,0", "--popup"); }, "each coordinate lies between -100000 and 100000"},
        {[] { tool::ParsePoint("99999999999999999999,0", "--popup"); }, "expected X,Y"},
        {[] { tool::ParseScreenSize("1024"); }, "--screen 1024: expected WxH"},
        {[] { tool::ParseScreenSize("0x768"); }, "each side lies between 1 and 8192"},
        {[] { tool::ParseScreenSize("8193x10"); }, "each side lies between 1 and 8192"},
        {[] { tool::ParseScreenSize("-4x10"); }, "each side lies between 1 and 8192"},
        {[] { tool::ParseEffects("round"); }, "'round' is not an effect"},
        {[] { tool::ParseEffects("cut,"); }, "an empty name is not an effect"},
    };
    for (const Case& c : bad) {
        // Reaching the line after the call means that nothing was thrown, which is recorded as a
        // failure without ending the loop. An exception of another type is not caught here and
        // fails the test.
        try {
            c.parse();
            ADD_FAILURE() << c.message;
        } catch (const tool::EToolError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}

// Every row must fail with status 1, whether the argument parser, the option checks, the form or
// an output file causes it. The rows run in one process, so a failed run must also leave the next
// one able to start.
TEST_F(CommandLineTest, FailuresExitWithOneAndSayWhatIsWrongAndWhere) {
    const std::string sample = SamplePath();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"render", sample, "--menu", "Nope"}, sample + ":1: no component named Nope in SampleForm"},
        {{"render", sample, "--menu", "mnuCut"}, SampleWhere("mnuCut") + "mnuCut is a TMenuItem, not a popup menu"},
        {{"render", sample, "--menu", "MainMenu"}, SampleWhere("MainMenu") + "MainMenu is a main menu (TKvBarMainMenu)"},
        {{"render", sample, "--drop", "4"}, "--drop 4: the menu bar of SampleForm shows 4 items"},
        {{"render", sample, "--drop", "-1"}, "--drop -1: the index counts from 0"},
        {{"render", sample, "--menu", "ToolMenu", "--hover", "mnuNew"},
         SampleWhere("mnuNew") + "mnuNew is not an item of the menu that is open (ToolMenu)"},
        {{"render", sample, "--menu", "ToolMenu", "--hover", "Missing"}, sample + ":1: no component named Missing"},
        {{"render", sample, "--menu", "ToolMenu", "--hover", "ToolPanel"}, "ToolPanel is a TWinControl, not a menu item"},
        {{"render", sample, "--popup", "5,5"}, "--popup needs --menu NAME"},
        {{"render", sample, "--menu", "ToolMenu", "--drop", "0"}, "--menu and --drop exclude each other"},
        {{"render", sample, "--menu", "ToolMenu", "--popup", "a,b"}, "--popup a,b: expected X,Y"},
        {{"render", sample, "--menu", "ToolMenu", "--alpha", "256"}, "--alpha 256: the opacity lies between 0 and 255"},
        {{"render", sample, "--menu", "ToolMenu", "--alpha", "half"}, "half"},
        {{"render", sample, "--screen", "10"}, "--screen 10: expected WxH"},
        {{"render", sample, "--menu", "ToolMenu", "--effects", "round"}, "'round' is not an effect"},
        {{"render", sample, "--flat"}, "--flat and --alpha need a menu to open"},
        {{"render", sample, "--hover", "mnuCut"}, "--hover needs a menu to open"},
        {{"render", sample, "--bar-png", "x.png"}, "--bar-png needs a menu to open"},
        {{"render", sample, "--sideways"}, "--sideways"},
        {{"render"}, "FORM is required"},
        {{}, "A subcommand is required"},
        {{"draw", sample}, "unknown command draw (use render, resave, play or view)"},
        {{"render", "no-such-form.vfm"}, "Cannot open file \"no-such-form.vfm\""},
        {{"resave", "no-such-form.vfm"}, "Cannot open file \"no-such-form.vfm\""},
        {{"render", sample, "--png", "/no-such-folder/screen.png"}, "/no-such-folder/screen.png"},
        {{"render", sample, "--json", "/no-such-folder/report.json"}, "Cannot create file \"/no-such-folder/report.json\""},
        {{"render", sample, "--scheme", "Dark"}, "'Dark' is not a scheme (use classic, light, dark, contrast-dark, contrast-light, desktop)"},
        {{"play", sample, "script.play", "--scheme", ""}, "is not a scheme"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << "expected: " << c.message << "\ngot: " << err.str();
        // Searching backwards from position 0 can match only at the very start, so this proves
        // that the message begins with the program's name, not merely that it contains it.
        EXPECT_EQ(err.str().rfind("velbrant: ", 0), 0u) << err.str();
    }
}

TEST_F(CommandLineTest, BadFormFilesAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"object F: TForm\n  Caption = \nend\n", ":3: Expected a property value"},
        {"object F: TForm\n  ClientWidth = 100\n  Widht = 3\nend\n", ":3: Property Widht does not exist"},
        {"object F: TForm\n  object M: TKvBarPopupMenu\n    Bar.Side = sUp\n  end\nend\n", ":3: Invalid property value sUp"},
        {"object F: TForm\n  object M: TNoSuchMenu\n  end\nend\n", ":2: Class TNoSuchMenu not found"},
        {"object F: TForm\n  object M: TKvBarPopupMenu\n    Bar.BarPicture.Picture.Data = {424D00}\n  end\nend\n", ":3: "},
        {"object C: TComponent\nend\n", ":1: the root object is a TComponent, not a form"},
        {"", ":1: "},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The running number gives each text its own file, bad0.vfm, bad1.vfm and so on, so the
        // path in a message belongs to the current row.
        const std::string path = WriteForm("bad" + std::to_string(index++) + ".vfm", c.text);
        for (const char* command : {"render", "resave"}) {
            const int status = Run({command, path});
            // Only render needs a form as the root object. For the TComponent row resave therefore
            // succeeds, and the failure checks below are skipped.
            if (std::string(command) == "resave" && std::string(c.message).find("root object") != std::string::npos) {
                EXPECT_EQ(status, 0) << "a component that is not a form can be written back";
                continue;
            }
            EXPECT_EQ(status, 1) << c.text;
            // Joining path and message requires the line number to follow the file name directly,
            // as in "bad1.vfm:3: Property Widht does not exist".
            EXPECT_NE(err.str().find(path + c.message), std::string::npos) << "expected: " << c.message << "\ngot: " << err.str();
        }
    }
}

TEST_F(CommandLineTest, ResaveWritesTheFormInNormalFormToStandardOutputOrAFile) {
    ASSERT_EQ(Run({"resave", SamplePath()}), 0) << err.str();
    const std::string text = out.str();
    // A position of 0 means that nothing, not even a blank line, comes before the root object on
    // standard output.
    EXPECT_EQ(text.rfind("object SampleForm: TForm\n", 0), 0u);
    EXPECT_EQ(err.str(), "");

    // Normal form is a fixed point: the written text reads back to the same text.
    const std::string copy = WriteForm("copy.vfm", text);
    // The second pass writes to a file through -o, so standard output must stay empty and the file
    // must hold exactly the text that the first pass printed.
    const std::string again = Scratch("again.vfm");
    ASSERT_EQ(Run({"resave", copy, "-o", again}), 0) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(ReadFileText(again), text);

    // A shuffled but equal form comes back in the one normal form.
    const std::string messy = WriteForm("messy.vfm",
                                        "object F: TForm\n  clientwidth = 200\n  CLIENTHEIGHT = 100\n"
                                        "  caption = 'Messy'\n  object P: TKvBarPopupMenu\n  end\nend\n");
    ASSERT_EQ(Run({"resave", messy}), 0) << err.str();
    const std::string normal = out.str();
    EXPECT_NE(normal.find("  Caption = 'Messy'\n"), std::string::npos) << normal;
    // The input gives the two sizes first and the caption last, in odd capitals. The output puts
    // Caption ahead of ClientHeight and spells the names in their proper case.
    EXPECT_LT(normal.find("Caption"), normal.find("ClientHeight")) << normal;
    // The menu in the input sets no property at all, yet OwnerDraw is written directly after its
    // object line. Normal form thus holds more than the input text spelled out.
    EXPECT_NE(normal.find("  object P: TKvBarPopupMenu\n    OwnerDraw = True\n"), std::string::npos) << normal;
}

TEST_F(CommandLineTest, RenderPrintsTheFilesItWroteOrTheReportItself) {
    const std::string png = Scratch("screen.png");
    ASSERT_EQ(Run({"render", SamplePath(), "--menu", "ToolMenu", "--popup", "40,60", "--png", png, "--screen", "640x480"}),
              0)
        << err.str();
    // Without --json the output is just the path of the written picture on a line of its own, so a
    // script can read it as a list of files.
    EXPECT_EQ(out.str(), png + "\n");
    EXPECT_EQ(ReadPng(png).Width(), 640);

    // The option --hover may be repeated and its names are taken in order: first the item with the
    // submenu, then an item to select. A dash as the file name sends the report to standard
    // output.
    ASSERT_EQ(Run({"render", SamplePath(), "--menu", "SamplePopup", "--hover", "spSample", "--hover", "spItem2",
                   "--flat", "--alpha", "200", "--effects", "cut,shadow", "--json", "-"}),
              0)
        << err.str();
    // The whole of standard output is parsed, so a stray line beside the report would make the
    // parser throw and fail the test.
    const Json report = Json::parse(out.str());
    EXPECT_TRUE((*FindItem(report, "spItem2"))["selected"].get<bool>());
    EXPECT_EQ(WindowsOfKind(report, "popup")[0]["alpha"], 200);
    EXPECT_EQ(report["bar"]["effects"], (Json{{"meDropShadow", true}, {"meCutCorners", true}}));
    // Equal handle counts before and after show that opening and closing the menu released
    // whatever it had created.
    EXPECT_EQ(report["handles"], report["handles_before"]);
    EXPECT_EQ(report["scheme"], "classic");
}

TEST_F(CommandLineTest, RenderTakesTheSchemeFromTheOptionElseFromTheEnvironment) {
    ASSERT_EQ(Run({"render", SamplePath(), "--menu", "ToolMenu", "--scheme", "contrast-dark", "--json", "-"}), 0) << err.str();
    EXPECT_EQ(Json::parse(out.str())["scheme"], "contrast-dark");
    ::setenv("VELBRANT_SCHEME", "light", 1);
    // The runs made while the variable is set only store their results. A failing ASSERT leaves
    // the function at once, and one placed here would leave VELBRANT_SCHEME set for the tests that
    // follow.
    const int status = Run({"render", SamplePath(), "--menu", "ToolMenu", "--json", "-"});
    const std::string report = out.str();
    // The same run without a report must work with a scheme taken from the environment too.
    const int plain = Run({"render", SamplePath(), "--menu", "ToolMenu"});
    ::setenv("VELBRANT_SCHEME", "purple", 1);
    const int unknown = Run({"render", SamplePath(), "--menu", "ToolMenu"});
    const std::string message = err.str();
    ::unsetenv("VELBRANT_SCHEME");
    // The status is asserted first because the report of a failed run might not parse, and the
    // exception would hide the real cause.
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Json::parse(report)["scheme"], "light");
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(unknown, 1);
    // The message names the variable, so the user can tell a bad environment from a bad --scheme
    // option.
    EXPECT_NE(message.find("VELBRANT_SCHEME 'purple' is not a scheme"), std::string::npos) << message;
}

// Outputs that are FIFOs are refused as inputs are, instead of waiting for a reader; output that
// cannot reach standard output fails the run.
TEST_F(CommandLineTest, OutputsThatCannotBeWrittenFailTheRun) {
    const std::string fifo = Scratch("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The shared part of the message names both the path and the kind of file found, and each way
    // of writing an output must give it.
    const std::string refused = "Cannot create file \"" + fifo + "\". It is not a regular file but a FIFO";
    const std::vector<std::vector<std::string>> runs = {
        {"render", SamplePath(), "--menu", "ToolMenu", "--png", fifo},
        {"render", SamplePath(), "--menu", "ToolMenu", "--json", fifo},
        {"render", SamplePath(), "--menu", "ToolMenu", "--bar-png", fifo},
        {"resave", SamplePath(), "-o", fifo},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[3] + " " + args.back());
        EXPECT_EQ(Run(args), 1);
        EXPECT_NE(err.str().find(refused), std::string::npos) << err.str();
    }
    const std::string script = WriteForm("dump.play", "dump " + fifo + "\n");
    EXPECT_EQ(Run({"play", SamplePath(), script}), 1);
    EXPECT_NE(err.str().find(script + ":1: " + refused), std::string::npos) << err.str();
    // The refused FIFO is still there and still a FIFO, so it was not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // A standard output that takes nothing, as a full device does.
    struct Full : std::streambuf {
        // The buffer has no room of its own, so the first character written ends up here.
        // Returning eof makes the stream set its bad bit, which is how the tool can notice the
        // loss.
        int_type overflow(int_type) override { return traits_type::eof(); }
    } full;
    std::ostream fullOut(&full);
    std::ostringstream errors;
    // RunTool is called directly because the output stream has to be this failing one. Its
    // argument list starts with the program name, so the command is args[1].
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"velbrant", "resave", SamplePath()}, {"velbrant", "render", SamplePath(), "--menu", "ToolMenu", "--json", "-"}}) {
        SCOPED_TRACE(args[1]);
        errors.str({});
        EXPECT_EQ(tool::RunTool(args, fullOut, errors), 1);
        EXPECT_NE(errors.str().find("velbrant: Cannot write to standard output"), std::string::npos) << errors.str();
        // The bad bit stays set until it is cleared. Without this the second command would start
        // on a stream that had already failed.
        fullOut.clear();
    }
}

// Help and version requests are successful runs, although no form is given and a missing FORM or
// subcommand is otherwise an error.
TEST_F(CommandLineTest, HelpGoesToStandardOutputWithStatusZero) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("render"), std::string::npos);
    EXPECT_NE(out.str().find("resave"), std::string::npos);
    // view shows a real window; only the other commands work in memory.
    EXPECT_NE(out.str().find("view shows the form in a real window"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"render", "--help"}), 0);
    EXPECT_NE(out.str().find("--bar-png"), std::string::npos);
    EXPECT_EQ(Run({"--version"}), 0);
    // Comparing the whole output allows nothing but the name, the version and one line break.
    EXPECT_EQ(out.str(), std::string("velbrant ") + kVersion + "\n");
}

} // namespace
} // namespace vb::test
