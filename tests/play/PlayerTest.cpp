// RunScript on a program's own form, as a program with a --play option uses it: the input each
// step gives, handlers that run, and the end of the run.
#include "drive/play/Player.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Shell.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace vb::play {
namespace {

// Runs short scripts against a headless desktop and a single form, then checks the traces they
// leave: messages noted by a filter, JSON dumps in the captured output, error text and the form's
// own counters. The fixture's constructor builds the form and the popup menu whose layout the
// click points in the scripts rely on. Run empties the captured streams and the noted messages
// before it plays a script, while application state and click counts carry on. Its result code is
// asserted first, since the later checks mean little if a step failed.
struct Delivered {
    UINT message;
    WPARAM wParam;
    friend bool operator==(const Delivered&, const Delivered&) = default;
};

// GoogleTest picks this operator up when two lists differ, so a failure prints message and wParam
// numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Delivered& s) { return os << "{" << s.message << ", " << s.wParam << "}"; }

// A form of 300 x 200 with a popup menu of two items; every key, character and wheel message
// the desktop delivers is noted.
class PlayerTest : public ::testing::Test {
protected:
    // desktop_ is declared before app_, so the headless desktop already exists when the
    // application is constructed. The components are given form_ as owner, and the fixture keeps
    // plain pointers to them that it never deletes.
    PlayerTest() : desktop_(CreateHeadlessDesktop(DesktopOptions{400, 300})), app_(std::make_unique<TApplication>()) {
        app_->SetFormReader([](TForm&) {});
        app_->CreateForm(form_);
        // Script points are screen points. With the form at the origin, the usual right click at
        // (40, 40) lands inside it and opens its popup.
        form_->SetBounds(0, 0, 300, 200);
        popup_ = new TPopupMenu(form_);
        first_ = new TMenuItem(form_);
        first_->SetCaption("First");
        first_->SetOnClick(TNotifyEvent::FromCallable([this](TObject*) { ++firstClicks_; }));
        closing_ = new TMenuItem(form_);
        closing_->SetCaption("Close the form");
        closing_->SetOnClick(TNotifyEvent::FromCallable([this](TObject*) { form_->Close(); }));
        message_ = new TMenuItem(form_);
        message_->SetCaption("Say hello");
        message_->SetOnClick(TNotifyEvent::FromCallable([](TObject*) { ShowMessage("Hello\rWorld"); }));
        failing_ = new TMenuItem(form_);
        failing_->SetCaption("Fail");
        // The exception leaves the handler on purpose: a test expects its text to turn up in a
        // message box while the run carries on.
        failing_->SetOnClick(TNotifyEvent::FromCallable([](TObject*) { throw EInvalidOperation("It went wrong"); }));
        opening_ = new TMenuItem(form_);
        opening_->SetCaption("Open the address");
        opening_->SetOnClick(TNotifyEvent::FromCallable([this](TObject*) {
            ShellExecuteA(form_->Handle(), "open", "https://example.org/download/x.zip", nullptr, nullptr, SW_SHOWNORMAL);
        }));
        fontDialog_ = new TFontDialog(form_);
        fontDialog_->Font()->SetName("Liberation Sans");
        choosing_ = new TMenuItem(form_);
        choosing_->SetCaption("Choose a font");
        choosing_->SetOnClick(TNotifyEvent::FromCallable([this](TObject*) { chosen_ = fontDialog_->Execute(); }));
        // The order fixes the click points used below: from the second item on, each middle lies
        // 18 pixels under the one before. closing_ has to stay last, because a test reaches it by
        // pressing Up in a freshly opened menu.
        popup_->Items()->Add({first_, message_, failing_, opening_, choosing_, closing_});
        app_->SetTitle("Player test");
        form_->SetPopupMenu(popup_);
        // Returning false for every message means that noting one does not swallow it; the tests
        // need the same keys to reach the menus and dialogs as well.
        desktop_->AddMessageFilter([this](const MSG& m) {
            switch (m.message) {
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP:
            case WM_CHAR:
            case WM_MOUSEWHEEL: seen_.push_back({m.message, m.wParam}); break;
            default: break;
            }
            return false;
        });
    }
    // The filter writes to seen_, which is declared after desktop_ and would by default be
    // destroyed before it. Resetting here takes the desktop down while seen_ still exists, and the
    // application goes before the desktop it was built on.
    ~PlayerTest() override {
        app_.reset();
        desktop_.reset();
    }

    // A malformed script throws from ParseScript before any step is played. The name s.txt is what
    // the player puts in front of a failing step's message.
    int Run(const std::string& text) {
        out_.str({});
        err_.str({});
        seen_.clear();
        return RunScript(ParseScript(text, "s.txt"), *app_, *desktop_, {&out_, &err_});
    }
    std::vector<Delivered> Only(UINT message) const {
        std::vector<Delivered> found;
        for (const Delivered& s : seen_)
            if (s.message == message) found.push_back(s);
        return found;
    }
    // The dumps a run wrote to standard output, in order.
    std::vector<nlohmann::ordered_json> Dumps() const {
        // Dumps are indented JSON, so only the outermost closing brace stands alone at the start
        // of a line. That line ends one document; nested braces have blanks before them and do not
        // match.
        std::vector<nlohmann::ordered_json> dumps;
        std::istringstream in(out_.str());
        std::string text, line;
        while (std::getline(in, line)) {
            text += line + "\n";
            if (line == "}") {
                dumps.push_back(nlohmann::ordered_json::parse(text));
                text.clear();
            }
        }
        return dumps;
    }
    // Gives the first control of that name, or null if there is none. The pointer leads into the
    // dump passed in, so it must not outlive it.
    static const nlohmann::ordered_json* FindControl(const nlohmann::ordered_json& dump, const std::string& name) {
        for (const auto& c : dump["controls"])
            if (c["name"] == name) return &c;
        return nullptr;
    }
    // The filter notes six kinds of message; leaving out characters and the wheel keeps the plain
    // and system key presses and releases.
    std::vector<Delivered> Keys() const {
        std::vector<Delivered> found;
        for (const Delivered& s : seen_)
            if (s.message != WM_CHAR && s.message != WM_MOUSEWHEEL) found.push_back(s);
        return found;
    }

    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<TApplication> app_;
    TForm* form_ = nullptr;
    TPopupMenu* popup_ = nullptr;
    TMenuItem* first_ = nullptr;
    TMenuItem* closing_ = nullptr;
    TMenuItem* message_ = nullptr;
    TMenuItem* failing_ = nullptr;
    TMenuItem* opening_ = nullptr;
    TMenuItem* choosing_ = nullptr;
    TFontDialog* fontDialog_ = nullptr;
    // Empty until the dialog's Execute returns, so a dialog that never closed can be told from one
    // that was cancelled.
    std::optional<bool> chosen_;
    int firstClicks_ = 0;
    std::vector<Delivered> seen_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// Modifiers go down in order, then the key, and all come up in reverse: three presses and three
// releases for Ctrl+Shift+X, then two messages for Tab. Letters arrive as the virtual key code,
// which is the capital letter.
TEST_F(PlayerTest, AKeyChordIsPressedAsAPersonPressesIt) {
    ASSERT_EQ(Run("key Ctrl+Shift+X\nkey Tab\n"), kPlayDone) << err_.str();
    const std::vector<Delivered> expected{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'X'},
                                            {WM_KEYUP, 'X'},          {WM_KEYUP, VK_SHIFT},   {WM_KEYUP, VK_CONTROL},
                                            {WM_KEYDOWN, VK_TAB},     {WM_KEYUP, VK_TAB}};
    EXPECT_EQ(Keys(), expected);
}

// VK_MENU is the Alt key itself. Its own press and release are expected as system messages too,
// not just those of Q.
TEST_F(PlayerTest, AltMakesSystemKeys) {
    ASSERT_EQ(Run("key Alt+Q\n"), kPlayDone) << err_.str();
    const std::vector<Delivered> expected{{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'Q'}, {WM_SYSKEYUP, 'Q'},
                                            {WM_SYSKEYUP, VK_MENU}};
    EXPECT_EQ(Keys(), expected);
}

// The two bytes C3 A9 are one character in UTF-8 and must arrive as a single WM_CHAR of 0xE9. The
// blank inside the text is typed like any other character.
TEST_F(PlayerTest, TypeGivesOneCharacterEach) {
    ASSERT_EQ(Run("type h\xc3\xa9 !\n"), kPlayDone) << err_.str();
    const std::vector<Delivered> expected{{WM_CHAR, 'h'}, {WM_CHAR, 0xE9}, {WM_CHAR, ' '}, {WM_CHAR, '!'}};
    EXPECT_EQ(Only(WM_CHAR), expected);
}

TEST_F(PlayerTest, TheWheelTurnsAtItsPoint) {
    ASSERT_EQ(Run("wheel 50 60 -2\nwheel 50 60 1\n"), kPlayDone) << err_.str();
    // One message per wheel step, however many notches it has: -2 notches arrive as one delta of
    // -2 * 120 = -240.
    const auto wheel = Only(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -240);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wParam), 120);
}

TEST_F(PlayerTest, ItemsClickedByScriptRunTheirHandlers) {
    // The popup opens at the click; its first item's middle lies 10 pixels lower.
    ASSERT_EQ(Run("click 40 40 right\nclick 60 50\nclick 40 40 right\nkey Down\nkey Return\n"), kPlayDone) << err_.str();
    // One click came from the mouse and one from the keyboard, where Down in a newly opened menu
    // selects the first item.
    EXPECT_EQ(firstClicks_, 2);
}

TEST_F(PlayerTest, ClosingTheMainFormEndsTheRun) {
    // Up selects the last item ("Close the form"); after it nothing more runs.
    ASSERT_EQ(Run("click 40 40 right\nkey Up\nkey Return\nclick 40 40 right\nkey Down\nkey Return\ndump -\n"), kPlayDone)
        << err_.str();
    // The steps after the close would have clicked "First" and written a dump. A zero count and
    // empty output show that they were dropped, although the run still counts as done.
    EXPECT_EQ(firstClicks_, 0);
    EXPECT_TRUE(out_.str().empty());
}

// The popup's items lie 18 pixels apart from (40, 40) on; their middles:
constexpr const char* kOpen = "click 40 40 right\n";
// Counting from 0, the middle of item n lies at 50 + 18 * n, so item 1 is at 68 and item 4 at 122.
constexpr const char* kSayHello = "click 60 68\n";
constexpr const char* kFail = "click 60 86\n";
constexpr const char* kOpenAddress = "click 60 104\n";

constexpr const char* kChooseFont = "click 60 122\n";

// Typed text goes to the focused edit of a dialog; Return takes the dialog's OK.
TEST_F(PlayerTest, StepsDriveTheFontDialog) {
    // The three dumps show the dialog as it opens, after typing, and after Return has closed it.
    ASSERT_EQ(Run(std::string(kOpen) + kChooseFont + "dump -\ntype DejaVu Se\ndump -\nkey Return\ndump -\n"), kPlayDone)
        << err_.str();
    const auto dumps = Dumps();
    ASSERT_EQ(dumps.size(), 3u) << out_.str();
    ASSERT_EQ(dumps[0]["windows"].size(), 2u);
    EXPECT_EQ(dumps[0]["windows"][1]["name"], "FontDialog");
    EXPECT_EQ(dumps[0]["windows"][1]["modal"], true);
    const auto* name = FindControl(dumps[0], "FontName");
    ASSERT_TRUE(name);
    EXPECT_EQ((*name)["class"], "TEdit");
    EXPECT_EQ((*name)["caption"], "Liberation Sans");
    EXPECT_EQ((*name)["focused"], true);
    const auto* style = FindControl(dumps[0], "FontStyle");
    ASSERT_TRUE(style);
    EXPECT_EQ((*style)["item"], "Regular");
    EXPECT_EQ((*style)["item_index"], 0);

    // The typed text took the place of "Liberation Sans" instead of being added to it, and the
    // list moved to the first match for that beginning. The font finally chosen is the list's full
    // name, not the unfinished text.
    EXPECT_EQ((*FindControl(dumps[1], "FontName"))["caption"], "DejaVu Se");
    EXPECT_EQ((*FindControl(dumps[1], "FontNameList"))["item"], "DejaVu Serif");
    EXPECT_EQ(dumps[2]["windows"].size(), 1u);
    EXPECT_EQ(chosen_, std::optional<bool>(true));
    EXPECT_EQ(fontDialog_->Font()->Name(), "DejaVu Serif");
}

TEST_F(PlayerTest, StepsRunInsideAMessageBoxsModalLoop) {
    // ShowMessage does not return until its box closes, so the first dump runs while the menu
    // item's handler is still waiting inside it.
    ASSERT_EQ(Run(std::string(kOpen) + kSayHello + "dump -\nkey Return\ndump -\n"), kPlayDone) << err_.str();
    const auto dumps = Dumps();
    ASSERT_EQ(dumps.size(), 2u) << out_.str();
    const auto& boxOpen = dumps[0];
    ASSERT_EQ(boxOpen["windows"].size(), 2u);
    const auto& box = boxOpen["windows"][1];
    EXPECT_EQ(box["kind"], "form");
    EXPECT_EQ(box["title"], "Player test");
    EXPECT_EQ(box["modal"], true);
    EXPECT_EQ(box["name"], "MessageForm");
    EXPECT_EQ(boxOpen["windows"][0]["modal"], false);
    EXPECT_EQ(boxOpen["messages"], nlohmann::ordered_json::array({"Hello\rWorld"}));
    const auto* ok = FindControl(boxOpen, "OK");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["form"], "MessageForm");
    EXPECT_EQ((*ok)["class"], "TButton");
    EXPECT_EQ((*ok)["focused"], true);
    // Return closed the box; the form is alone again.
    EXPECT_EQ(dumps[1]["windows"].size(), 1u);
    // The list of messages is a history: the text stays in it after its box has gone.
    EXPECT_EQ(dumps[1]["messages"].size(), 1u);
    EXPECT_FALSE(FindControl(dumps[1], "OK"));
}

TEST_F(PlayerTest, TheExceptionDisplayIsAMessageBoxTooAndEscapeClosesIt) {
    // The first box is closed by Escape and the second by Space, which presses the focused OK
    // button. Both texts must be in the last dump, in the order shown.
    ASSERT_EQ(Run(std::string(kOpen) + kFail + "dump -\nkey Escape\n" + kOpen + kSayHello + "key Space\ndump -\n"),
              kPlayDone)
        << err_.str();
    const auto dumps = Dumps();
    ASSERT_EQ(dumps.size(), 2u) << out_.str();
    EXPECT_EQ(dumps[0]["windows"].size(), 2u);
    EXPECT_EQ(dumps[0]["messages"], nlohmann::ordered_json::array({"It went wrong"}));
    EXPECT_EQ(dumps[1]["windows"].size(), 1u);
    EXPECT_EQ(dumps[1]["messages"], nlohmann::ordered_json::array({"It went wrong", "Hello\rWorld"}));
}

TEST_F(PlayerTest, TheRunEndsAfterTheLastStepEvenInsideAModalLoop) {
    // No step closes the box here. The run has to terminate the application to get out of the
    // modal loop; otherwise this call would never return.
    ASSERT_EQ(Run(std::string(kOpen) + kSayHello), kPlayDone) << err_.str();
    EXPECT_TRUE(app_->Terminated());
    EXPECT_EQ(app_->ShownMessages().size(), 1u);
}

TEST_F(PlayerTest, TheOpenersRequestsAreArgumentVectors) {
    ASSERT_EQ(Run(std::string(kOpen) + kOpenAddress + "dump -\n"), kPlayDone) << err_.str();
    const auto dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    ASSERT_EQ(dumps[0]["launched"].size(), 1u);
    const auto& argv = dumps[0]["launched"][0];
    ASSERT_TRUE(argv.is_array());
    // The address must be one whole argument at the end of the vector; which program precedes it
    // is left open.
    EXPECT_EQ(argv.back(), "https://example.org/download/x.zip");
}

TEST_F(PlayerTest, AFailedStepEndsTheRunWithItsLine) {
    ASSERT_EQ(Run("wait 1\nshot /nonexistent/folder/a.png\nclick 40 40 right\n"), kPlayStepFailed);
    EXPECT_EQ(err_.str().rfind("s.txt:2: ", 0), 0u) << err_.str();
    EXPECT_TRUE(app_->Terminated());
}

TEST_F(PlayerTest, TheIdleHandlerIsPutBack) {
    int calls = 0;
    app_->SetOnIdle(TIdleEvent::FromCallable([&](TObject*, bool&) { ++calls; }));
    ASSERT_EQ(Run("wait 1\n"), kPlayDone);
    // The program's own handler must stay silent during the run. Calling OnIdle by hand afterwards
    // then proves that the same handler is installed again.
    EXPECT_EQ(calls, 0);
    bool done = true;
    app_->OnIdle()(app_.get(), done);
    EXPECT_EQ(calls, 1);
}

TEST_F(PlayerTest, DumpToStandardOutput) {
    ASSERT_EQ(Run("click 40 40 right\ndump -\n"), kPlayDone) << err_.str();
    // The whole output is parsed as one document, so any stray text on standard output would fail
    // here.
    const auto report = nlohmann::ordered_json::parse(out_.str());
    ASSERT_EQ(report["items"].size(), 6u);
    EXPECT_EQ(report["items"][0]["caption"], "First");
    EXPECT_EQ(report["windows"][0]["kind"], "form");
    EXPECT_EQ(report["windows"][1]["kind"], "popup");
}

} // namespace
} // namespace vb::play
