// Form files written for another program: a root of its own form class and events naming its
// methods. The tool reads them as plain forms, warns about every method it cannot bind, renders
// them, and writes them back with their class and method names.
#include "tests/tools/ToolFixture.h"

#include "platform/forms/FormReader.h"

namespace vb::test {
namespace {

// Runs the render and resave commands on forms whose root class and event methods belong to
// another program, and checks exit code, error text and output. The first two tests share this
// text: each writes it to a scratch file, runs the tool and reads the fixture's err and out.
// Render has to warn and go on, while resave has to keep the names and stay silent. The last test
// gives both commands forms with a real mistake and expects the error alone. Warnings quote lines
// counted from 1, so adding a line here shifts the numbers expected below.
const char* const kForeignForm = "object Form1: TForm1\n"
                                 "  Caption = 'Foreign'\n"
                                 "  Menu = MainMenu1\n"
                                 "  OnCreate = FormCreate\n"
                                 "  object MainMenu1: TKvBarMainMenu\n"
                                 "    object mnuFile: TMenuItem\n"
                                 "      Caption = '&File'\n"
                                 "      object mnuExit: TMenuItem\n"
                                 "        Caption = 'Exit'\n"
                                 "        OnClick = MnuExitClick\n"
                                 "      end\n"
                                 "    end\n"
                                 "  end\n"
                                 "  object Popup1: TKvBarPopupMenu\n"
                                 "    Bar.BarCaption.Caption = 'Foreign'\n"
                                 "    OnPopup = Popup1Popup\n"
                                 "    object mnuNew: TMenuItem\n"
                                 "      Caption = 'New'\n"
                                 "      OnClick = MnuNewClick\n"
                                 "    end\n"
                                 "    object mnuOpen: TMenuItem\n"
                                 "      Caption = 'Open'\n"
                                 "      OnClick = nil\n"
                                 "    end\n"
                                 "  end\n"
                                 "end\n";

class UnboundMethods : public ToolFixture {
protected:
    // Works on a copy of the error text, so err can still be read afterwards. The newline that
    // ends the last message yields no extra entry, but a blank line between messages would show up
    // as an empty one and break an exact comparison.
    std::vector<std::string> ErrLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(UnboundMethods, RenderWarnsAboutEachMethodAndGoesOn) {
    const std::string path = WriteForm("foreign.vfm", kForeignForm);
    const std::string json = Scratch("foreign.json");
    // Two ways of opening a menu are tried on the same form: Popup1 by name, and entry 0 of the
    // main menu, mnuFile, which holds mnuExit. The item to hover has to stay the fourth word,
    // because the end of the loop reads it as opening[3].
    for (const std::vector<std::string>& opening : {std::vector<std::string>{"--menu", "Popup1", "--hover", "mnuNew"},
                                                    std::vector<std::string>{"--drop", "0", "--hover", "mnuExit"}}) {
        std::vector<std::string> args{"render", path, "--json", json};
        args.insert(args.end(), opening.begin(), opening.end());
        ASSERT_EQ(Run(args), 0) << err.str();
        const std::vector<std::string> expected{
            "velbrant: " + path + ":4: warning: method FormCreate is not bound; OnCreate stays empty",
            "velbrant: " + path + ":10: warning: method MnuExitClick is not bound; OnClick stays empty",
            "velbrant: " + path + ":16: warning: method Popup1Popup is not bound; OnPopup stays empty",
            "velbrant: " + path + ":19: warning: method MnuNewClick is not bound; OnClick stays empty",
        };
        EXPECT_EQ(ErrLines(), expected);
        EXPECT_EQ(out.str(), json + "\n");

        Json report;
        std::ifstream(json) >> report;
        EXPECT_EQ(report["form"]["name"], "Form1");
        const std::string item = opening[3];
        // The search gives null when the report lacks the item, so the test has to stop there
        // before the pointer is followed.
        const Json* shown = FindItem(report, item);
        ASSERT_NE(shown, nullptr) << item;
        EXPECT_TRUE((*shown)["selected"].get<bool>()) << item;
    }
}

TEST_F(UnboundMethods, ResaveKeepsTheClassAndMethodNames) {
    const std::string path = WriteForm("foreign.vfm", kForeignForm);
    ASSERT_EQ(Run({"resave", path}), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string first = out.str();
    // A backward search limited to position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(first.rfind("object Form1: TForm1\n", 0), 0u) << first;
    // The leading newline and the spaces pin the nesting too: mnuExit sits three objects deep, so
    // its OnClick needs eight spaces.
    for (const char* line : {"\n  OnCreate = FormCreate\n", "\n        OnClick = MnuExitClick\n",
                             "\n    OnPopup = Popup1Popup\n", "\n      OnClick = MnuNewClick\n"})
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    // The input holds nil once, as mnuOpen's OnClick. An empty event is left out when the form is
    // written.
    EXPECT_EQ(first.find("nil"), std::string::npos);

    // The normal form comes back unchanged, to standard output and to a file.
    const std::string normal = WriteForm("normal.vfm", first);
    ASSERT_EQ(Run({"resave", normal}), 0) << err.str();
    EXPECT_EQ(out.str(), first);
    const std::string copy = Scratch("copy.vfm");
    ASSERT_EQ(Run({"resave", normal, "-o", copy}), 0) << err.str();
    EXPECT_EQ(ReadFileText(copy), first);
}

TEST_F(UnboundMethods, EverythingElseFailsAsBefore) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"object Form1: TForm1\n  OnCreate = FormCreate\n  Widht = 3\nend\n", ":3: Property Widht does not exist"},
        {"object Form1: TForm1\n  object M: TForm2\n  end\nend\n", ":2: Class TForm2 not found"},
        {"object Form1: TForm1\n  OnCreate = Form2.FormCreate\nend\n", ":2: Invalid property value Form2.FormCreate"},
        {"object Form1: TForm1\n  Menu = MainMenu2\nend\n", ":2: Unresolved reference to MainMenu2"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = WriteForm("bad" + std::to_string(index++) + ".vfm", c.text);
        for (const char* command : {"render", "resave"}) {
            EXPECT_EQ(Run({command, path}), 1) << c.text;
            // Only the error: a file that does not read warns about nothing.
            EXPECT_EQ(err.str().rfind("velbrant: " + path + c.message, 0), 0u) << command << "\n" << err.str();
            EXPECT_EQ(err.str().find("warning"), std::string::npos) << err.str();
        }
    }
}

} // namespace
} // namespace vb::test
