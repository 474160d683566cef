// `velbrant play FORM SCRIPT`: scripts run on form files, as a designer runs them.
#include "PlayFixture.h"

#include "platform/graphics/ImageCodec.h"

namespace vb::test {
namespace {

using PlayFormTest = PlayFixture;

// Panel1 of PlayForm.vfm lies at (33, 81)-(233, 181) on the screen.
constexpr const char* kRightClickPanel = "click 60 100 right\n";

// The first run only opens the popup and dumps it, because the item's screen point has to be read
// from a real layout. The second run repeats the right click and clicks that point.
TEST_F(PlayFormTest, ARightClickOpensThePopupAndAScriptedClickRunsItsItem) {
    ASSERT_EQ(Play(PlayFormPath(), std::string(kRightClickPanel) + "dump @/open.json\n"), 0) << err.str();
    const Json open = ReadJson("open.json");
    // Stops the test here when the popup did not open, since the checks below index both windows.
    ASSERT_EQ(open["windows"].size(), 2u);
    EXPECT_EQ(open["windows"][0]["kind"], "form");
    EXPECT_EQ(open["windows"][0]["title"], "Play Form");
    EXPECT_EQ(open["windows"][0]["window_rect"][0], 20);
    EXPECT_EQ(open["windows"][0]["window_rect"][1], 30);
    EXPECT_EQ(open["windows"][1]["kind"], "popup");
    // The popup's left top corner is the clicked point itself, (60, 100), so a script can work out
    // item positions from its own click.
    EXPECT_EQ(open["windows"][1]["window_rect"][0], 60);
    EXPECT_EQ(open["windows"][1]["window_rect"][1], 100);
    ASSERT_EQ(open["items"].size(), 4u);
    EXPECT_EQ(open["items"][0]["name"], "ItemCheck");
    EXPECT_EQ(open["items"][0]["checked"], false);
    EXPECT_EQ(open["items"][1]["separator"], true);
    EXPECT_EQ(open["items"][2]["hint"], "Another item");

    // Click the item, open the popup again: the item checked itself (AutoCheck).
    const std::string item = ItemPoint(open, "ItemCheck");
    // ItemPoint gives the point as text, which is spliced straight into the click command. The
    // popup is opened a second time because a click on an item closes it, and the new check mark
    // shows only in an open popup.
    ASSERT_EQ(Play(PlayFormPath(), std::string(kRightClickPanel) + "click " + item + "\ndump @/closed.json\n" +
                                       kRightClickPanel + "dump @/again.json\n"),
              0)
        << err.str();
    // The dump lists items only while a menu is open, so an empty list means that the click closed
    // the popup.
    EXPECT_TRUE(ReadJson("closed.json")["items"].empty());
    const Json again = ReadJson("again.json");
    ASSERT_FALSE(again["items"].empty());
    EXPECT_EQ(again["items"][0]["checked"], true);
}

TEST_F(PlayFormTest, DpiRunsTheScriptOnADesktopOfThatDensity) {
    // The same popup on a 96- and a 144-dpi desktop: items made from the 8-point menu font grow.
    // (The taller caption and menu bar move Panel1 down to (33, 101)-(233, 201) at 144 dpi.)
    const std::string rightClick = "click 60 150 right\n";
    // The click's y of 150 lies within Panel1 at both densities: 81 to 181 at 96 dpi and 101 to
    // 201 at 144 dpi. The 100 that kRightClickPanel uses would miss the panel at 144 dpi by one
    // pixel.
    ASSERT_EQ(Play(PlayFormPath(), rightClick + "dump @/at96.json\n"), 0) << err.str();
    ASSERT_EQ(Play(PlayFormPath(), rightClick + "dump @/at144.json\n", {"--dpi", "144"}), 0) << err.str();
    // Both dumps stay in named constants because the pointers found in them are used over several
    // lines.
    const Json dump96 = ReadJson("at96.json"), dump144 = ReadJson("at144.json");
    const Json* at96 = FindNamed(dump96["items"], "ItemCheck");
    const Json* at144 = FindNamed(dump144["items"], "ItemCheck");
    ASSERT_TRUE(at96 && at144);
    // The sizes are only compared with each other. Exact pixel values would tie the test to the
    // metrics of one font.
    EXPECT_GT((*at144)["height"].get<int>(), (*at96)["height"].get<int>());
    EXPECT_GT((*at144)["width"].get<int>(), (*at96)["width"].get<int>());
    // A density out of range is refused with exit code 1, and the message has to name the option.
    EXPECT_EQ(Play(PlayFormPath(), "wait 1\n", {"--dpi", "2000"}), 1);
    EXPECT_NE(err.str().find("--dpi"), std::string::npos) << err.str();
}

// Covers the finer input steps: move selects without clicking, Escape closes without running an
// item, and down followed by up at one point does the same as click.
TEST_F(PlayFormTest, MoveSelectsDownAndUpClickEscapeCloses) {
    ASSERT_EQ(Play(PlayFormPath(), std::string(kRightClickPanel) + "dump @/open.json\n"), 0) << err.str();
    const std::string other = ItemPoint(ReadJson("open.json"), "ItemOther");
    const std::string check = ItemPoint(ReadJson("open.json"), "ItemCheck");
    // The order matters. The hover dump comes before Escape, which empties the list; the popup is
    // then opened again for down and up, and once more so that the last dump can show the check
    // mark they set.
    ASSERT_EQ(Play(PlayFormPath(), std::string(kRightClickPanel) + "move " + other + "\ndump @/hover.json\n" +
                                       "key Escape\ndump @/escaped.json\n" + kRightClickPanel + "down " + check +
                                       "\nup " + check + "\n" + kRightClickPanel + "dump @/clicked.json\n"),
              0)
        << err.str();
    const Json hover = ReadJson("hover.json");
    EXPECT_EQ((*FindNamed(hover["items"], "ItemOther"))["selected"], true);
    // The selection belongs to the item under the mouse alone, so its neighbour has to stay
    // unselected.
    EXPECT_EQ((*FindNamed(hover["items"], "ItemCheck"))["selected"], false);
    EXPECT_TRUE(ReadJson("escaped.json")["items"].empty());
    EXPECT_EQ((*FindNamed(ReadJson("clicked.json")["items"], "ItemCheck"))["checked"], true);
}

// The script's clock moves by wait steps, so the submenu's delay can be tested without real
// waiting. The test only fixes that the delay is longer than 100 ms and is over by 400 ms.
TEST_F(PlayFormTest, ASubmenuOpensWhenTheClockHasRunLongEnough) {
    ASSERT_EQ(Play(PlayFormPath(), std::string(kRightClickPanel) + "dump @/open.json\n"), 0) << err.str();
    const std::string more = ItemPoint(ReadJson("open.json"), "ItemMore");
    // The waits add up: the early dump is taken 100 ms after the move, the late one at 100 + 300 =
    // 400 ms.
    ASSERT_EQ(Play(PlayFormPath(), std::string(kRightClickPanel) + "move " + more + "\nwait 100\ndump @/early.json\n" +
                                       "wait 300\ndump @/late.json\n"),
              0)
        << err.str();
    // Two windows are the form and its popup; the submenu would be a third.
    EXPECT_EQ(ReadJson("early.json")["windows"].size(), 2u);
    const Json late = ReadJson("late.json");
    ASSERT_EQ(late["windows"].size(), 3u);
    // The submenu is one level below the popup that holds its parent item, and the dump names that
    // item, so nested menus can be told apart.
    EXPECT_EQ(late["windows"][2]["level"], 1);
    EXPECT_EQ(late["windows"][2]["parent"], "ItemMore");
    EXPECT_TRUE(FindNamed(late["items"], "ItemDeep"));
}

// No mouse step is used here, so the drop-down has to open and run its item from keys alone. The
// second Alt+F is needed because Return closes the drop-down, and the check mark is seen only when
// it is open.
TEST_F(PlayFormTest, KeysWorkTheMenuBar) {
    // Alt+F opens the File drop-down, Return runs its first item, which checks itself.
    ASSERT_EQ(Play(PlayFormPath(), "key Alt+F\ndump @/drop.json\nkey Return\nkey Alt+F\ndump @/again.json\n"), 0)
        << err.str();
    const Json drop = ReadJson("drop.json");
    ASSERT_EQ(drop["windows"].size(), 2u);
    EXPECT_EQ(drop["windows"][1]["kind"], "dropdown");
    // With a single item in the drop-down, Return can only run MnuToggle.
    ASSERT_EQ(drop["items"].size(), 1u);
    EXPECT_EQ(drop["items"][0]["name"], "MnuToggle");
    EXPECT_EQ(drop["items"][0]["checked"], false);
    EXPECT_EQ(ReadJson("again.json")["items"][0]["checked"], true);
}

// The clock starts at 0 and counts only the waits: 250 + 1000 = 1250. The move and wheel steps add
// no time.
TEST_F(PlayFormTest, WaitAdvancesTheClockAndTheCursorFollowsTheMouse) {
    ASSERT_EQ(Play(PlayFormPath(), "wait 250\nmove 5 7\nwait 1000\nwheel 40 90 -2\ndump @/d.json\n"), 0) << err.str();
    const Json d = ReadJson("d.json");
    EXPECT_EQ(d["time"], 1250);
    // The wheel step carries its own point and takes the cursor there, so the earlier move to (5,
    // 7) no longer shows.
    EXPECT_EQ(d["cursor"], Json::array({40, 90}));
}

// Standard output gets one line for each file written, holding its path, in the order of the
// steps. Callers can read the list of results from it.
TEST_F(PlayFormTest, ShotWritesTheWholeDesktopAndEveryFileIsPrinted) {
    ASSERT_EQ(Play(PlayFormPath(), "shot @/a.png\ndump @/a.json\n", {"--screen", "400x300"}), 0) << err.str();
    EXPECT_EQ(out.str(), Scratch("a.png") + "\n" + Scratch("a.json") + "\n");
    const Surface shot = LoadImageFile(Scratch("a.png")).pixels;
    // The picture has the size given by --screen, not the size of the form.
    EXPECT_EQ(shot.Width(), 400);
    EXPECT_EQ(shot.Height(), 300);
    // The form starts at (20, 30): the screen's background above it, its frame there.
    EXPECT_NE(shot.At(10, 10), shot.At(100, 100));
}

// Closing the main form is a normal end, so the exit code is 0 although two steps are left over.
TEST_F(PlayFormTest, ClosingTheMainFormEndsTheRunAndTheRestIsNotRun) {
    ASSERT_EQ(Play(PlayFormPath(), "dump @/before.json\nkey Alt+F4\nshot @/after.png\ndump @/after.json\n"), 0)
        << err.str();
    EXPECT_TRUE(Exists("before.json"));
    EXPECT_FALSE(Exists("after.png"));
    EXPECT_FALSE(Exists("after.json"));
    // Steps that were not run print no path either; only the file written before the close is
    // listed.
    EXPECT_EQ(out.str(), Scratch("before.json") + "\n");
}

// The first run is needed only to learn where the form's window lies, so the click can be placed
// from its edges rather than from fixed screen numbers.
TEST_F(PlayFormTest, TheCaptionsCloseButtonEndsTheRunToo) {
    ASSERT_EQ(Play(PlayFormPath(), "dump @/before.json\n"), 0) << err.str();
    // In window_rect, index 1 is the top edge and index 2 the right edge, in screen pixels.
    const Json form = ReadJson("before.json")["windows"][0];
    // The close button sits at the right end of the caption, below the top frame.
    const int right = form["window_rect"][2].get<int>();
    const int top = form["window_rect"][1].get<int>();
    // 12 pixels in from the right edge and 10 below the top fall within the close button. The dump
    // after it must not be written, as the run has ended by then.
    ASSERT_EQ(Play(PlayFormPath(), "click " + std::to_string(right - 12) + " " + std::to_string(top + 10) +
                                       "\ndump @/after.json\n"),
              0)
        << err.str();
    EXPECT_FALSE(Exists("after.json"));
}

TEST_F(PlayFormTest, AMalformedLineRunsNothingAndExitsWithTwo) {
    EXPECT_EQ(Play(PlayFormPath(), "shot @/first.png\n\n# fine so far\nclick 10\nshot @/later.png\n"), 2);
    EXPECT_NE(err.str().find("velbrant: " + Scratch("script.txt") + ":4: click needs X Y"), std::string::npos) << err.str();
    EXPECT_FALSE(Exists("first.png"));
    EXPECT_TRUE(out.str().empty());
}

// A script that parses well can still fail while it runs. Files of earlier steps remain, the
// failing line is named, and no later step runs.
TEST_F(PlayFormTest, AStepThatFailsNamesItsLineAndExitsWithOne) {
    EXPECT_EQ(Play(PlayFormPath(), "dump @/ok.json\nshot @/no/such/folder/x.png\ndump @/later.json\n"), 1);
    // Only the start of the message is fixed here; the path is checked separately, so the wording
    // between them may change.
    EXPECT_NE(err.str().find("velbrant: " + Scratch("script.txt") + ":2: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("no/such/folder/x.png"), std::string::npos) << err.str();
    EXPECT_TRUE(Exists("ok.json"));
    EXPECT_FALSE(Exists("later.json"));
}

TEST_F(PlayFormTest, ArgumentsAndFilesThatAreWrong) {
    // RunTool is called directly because Play is given a script's text, and this case needs the
    // script argument to be absent.
    EXPECT_EQ(tool::RunTool({"velbrant", "play", PlayFormPath()}, out, err), 1);
    EXPECT_EQ(Play("/nonexistent/form.vfm", "dump -\n"), 1);
    EXPECT_NE(err.str().find("velbrant: Cannot open file \"/nonexistent/form.vfm\""), std::string::npos) << err.str();
    // A script that cannot be opened gives 1, the code for failures, and not the 2 of a malformed
    // script.
    EXPECT_EQ(tool::RunTool({"velbrant", "play", PlayFormPath(), "/nonexistent/script.txt"}, out, err), 1);
    // A screen of width 0 is refused, and the message repeats the option with its value.
    EXPECT_EQ(Play(PlayFormPath(), "dump -\n", {"--screen", "0x10"}), 1);
    EXPECT_NE(err.str().find("--screen 0x10"), std::string::npos) << err.str();
}

// The sample form: its bar menus, their state, and the keys every dump has.
TEST_F(PlayFormTest, TheSampleFormsDumpHasEveryKey) {
    ASSERT_EQ(Play(SamplePath(), "dump @/start.json\nclick 100 150 right\ndump @/open.json\n"), 0) << err.str();
    const Json start = ReadJson("start.json");
    // Only the presence of the keys is checked, so that a reader of the dump can rely on them even
    // when their values are empty.
    for (const char* key : {"windows", "items", "controls", "components", "image1", "messages", "launched"})
        EXPECT_TRUE(start.contains(key)) << key;
    const Json& windowKeys = start["windows"][0];
    for (const char* key : {"handle", "kind", "window_rect", "client_rect", "ex_style", "alpha", "user_data", "region",
                            "title", "modal"})
        EXPECT_TRUE(windowKeys.contains(key)) << key;
    EXPECT_EQ(windowKeys["modal"], false);
    ASSERT_TRUE(start["components"].contains("ToolMenu"));
    const Json& tool = start["components"]["ToolMenu"];
    // The buffer is not valid before a popup has painted its bar. The same key is read again at
    // the end, after the right click, and must then be true.
    EXPECT_EQ(tool["BufferValid"], false);
    EXPECT_EQ(tool["BarVisible"], true);
    EXPECT_TRUE(tool["UseSystemFont"].is_boolean());
    EXPECT_TRUE(tool["MenuFont"]["Name"].is_string());
    EXPECT_TRUE(tool["MenuFont"]["Height"].is_number_integer());
    EXPECT_TRUE(tool["MenuFont"]["Style"].is_array());
    EXPECT_TRUE(start["components"].contains("MainMenu"));
    EXPECT_TRUE(start["components"].contains("SamplePopup"));
    const Json* panel = FindNamed(start["controls"], "ToolPanel");
    ASSERT_TRUE(panel);
    for (const char* key : {"name", "class", "form", "rect", "caption", "enabled", "visible", "checked", "focused"})
        EXPECT_TRUE(panel->contains(key)) << key;
    EXPECT_EQ((*panel)["form"], "SampleForm");
    // A panel has no check state, so the dump gives null and not false, which would mean an
    // unchecked box.
    EXPECT_TRUE((*panel)["checked"].is_null());
    EXPECT_TRUE(start["launched"].empty());

    // The right click over the tool panel opened its bar popup, which painted its bar.
    const Json open = ReadJson("open.json");
    ASSERT_EQ(open["windows"].size(), 2u);
    EXPECT_EQ(open["windows"][1]["kind"], "popup");
    const Json* cut = FindNamed(open["items"], "mnuCut");
    ASSERT_TRUE(cut);
    // This and BufferValid below belong together: the item reports a bar, and the painting of that
    // bar made the buffer valid.
    EXPECT_EQ((*cut)["has_bar"], true);
    EXPECT_EQ((*cut)["shortcut"], "Ctrl+X");
    EXPECT_EQ(open["components"]["ToolMenu"]["BufferValid"], true);
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {

std::string ControlsFormPath() { return SourcePath("tests/play/data/ControlsForm.vfm"); }

// ControlsForm.vfm: CheckBox1 lies at (19, 38)-(139, 55) on the screen, inside Panel1.
TEST_F(PlayFormTest, ControlsAnswerClicksAndKeysAndTheDumpListsThem) {
    // The steps build on each other. The click at (30, 46) checks the box and focuses it, so Space
    // reaches it and unchecks it again; Tab then leaves it. The right click at (100, 70) lies
    // below the box's bottom edge of 55 and so meets the panel.
    ASSERT_EQ(Play(ControlsFormPath(), "dump @/start.json\nclick 30 46\ndump @/clicked.json\nkey Space\n"
                                       "dump @/space.json\nkey Tab\ndump @/tab.json\nclick 100 70 right\n"
                                       "dump @/popup.json\n"),
              0)
        << err.str();
    const Json start = ReadJson("start.json");
    std::vector<std::string> names;
    for (const Json& c : start["controls"]) names.push_back(c["name"]);
    // The order is part of the expectation: Panel1 comes before the CheckBox1 that lies inside it.
    EXPECT_EQ(names, (std::vector<std::string>{"Panel1", "CheckBox1", "Button1", "Label1", "Image1"}));
    const Json* box = FindNamed(start["controls"], "CheckBox1");
    ASSERT_TRUE(box);
    EXPECT_EQ((*box)["class"], "TCheckBox");
    EXPECT_EQ((*box)["form"], "ControlsForm");
    EXPECT_EQ((*box)["rect"], Json::array({19, 38, 139, 55}));
    EXPECT_EQ((*box)["caption"], "&Check box");
    EXPECT_EQ((*box)["checked"], false);
    EXPECT_EQ((*box)["enabled"], true);
    EXPECT_EQ((*box)["visible"], true);
    // A push button reports null, like other controls without a check state.
    EXPECT_TRUE((*FindNamed(start["controls"], "Button1"))["checked"].is_null());
    // An empty picture measures 0 x 0, while the control that shows it keeps its own size of 90 x
    // 120.
    EXPECT_EQ(start["image1"], (Json{{"empty", true}, {"width", 0}, {"height", 0}, {"control_width", 90},
                                     {"control_height", 120}}));
    // The same report is reachable by the control's name under images, and both have to agree.
    EXPECT_EQ(start["images"]["Image1"], start["image1"]);
    EXPECT_TRUE(start["messages"].empty());

    const Json clicked = ReadJson("clicked.json");
    EXPECT_EQ((*FindNamed(clicked["controls"], "CheckBox1"))["checked"], true);
    EXPECT_EQ((*FindNamed(clicked["controls"], "CheckBox1"))["focused"], true);
    EXPECT_EQ((*FindNamed(ReadJson("space.json")["controls"], "CheckBox1"))["checked"], false);
    const Json tab = ReadJson("tab.json");
    EXPECT_EQ((*FindNamed(tab["controls"], "CheckBox1"))["focused"], false);
    // Focus moves as a whole: Button1 gains it in the same dump in which CheckBox1 has lost it.
    EXPECT_EQ((*FindNamed(tab["controls"], "Button1"))["focused"], true);

    // The right click on the panel opened its popup through the automatic popup.
    const Json popup = ReadJson("popup.json");
    ASSERT_EQ(popup["items"].size(), 1u);
    EXPECT_EQ(popup["items"][0]["name"], "ItemA");
}

} // namespace
} // namespace vb::test
