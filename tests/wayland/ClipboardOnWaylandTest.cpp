// The clipboard and the primary selection under the headless sway, traded with wl-copy and
// wl-paste: a copy is read, another program's text is pasted, large texts go through the pipe from
// the pump, and an owner that stops answering gives an empty paste in bounded time.
#include "tests/wayland/SwayClient.h"
#include "tests/wayland/WaylandDesktopParts.h"
#include "tests/x11/ClipboardTexts.h"
#include "tests/x11/XServer.h"

#include "platform/backends/wayland/WaylandBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Clipbrd.h"
#include "platform/forms/Form.h"
#include "platform/forms/Memo.h"
#include "platform/forms/StdCtrls.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vb::test {
namespace {

using namespace std::chrono_literals;

// wl-copy in the foreground with its text from a file on its standard input, ended with the test.
class WlCopy {
public:
    WlCopy(const std::string& file, bool primary) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, file.c_str(), O_RDONLY, 0);
        std::vector<std::string> args{"wl-copy", "--foreground"};
        if (primary) args.emplace_back("--primary");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "wl-copy", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~WlCopy() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        kill(pid_, SIGCONT);
        waitpid(pid_, nullptr, 0);
    }
    WlCopy(const WlCopy&) = delete;
    WlCopy& operator=(const WlCopy&) = delete;
    int Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

class ClipboardOnWayland : public ::testing::Test, protected WaylandDesktopParts {
protected:
    void SetUp() override {
        ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
        desktop = CreateWaylandDesktop();
        app = std::make_unique<TApplication>();
        form = new TForm(&owner);
        form->SetCaption("Clipboard");
        form->SetBounds(0, 0, 320, 240);
        edit = new TEdit(&owner);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 200, 21);
        memo = new TMemo(&owner);
        memo->SetParent(form);
        memo->SetBounds(8, 40, 200, 150);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return ToplevelRect("velbrant", "Clipboard").has_value(); })) << "the form did not show";
        for (int i = 0; i < 5; ++i) Pump();
        folder = ScratchFolder();
    }
    void TearDown() override { EndDesktop(); }

    // Keys from wtype, while the desktop takes the keyboard the seat gains for them.
    void Keys(const std::vector<std::string>& args) {
        ChildProcess keys(WtypeCommand(args), {});
        EXPECT_TRUE(WaitUntil([&] { return !keys.Running(); }, [this] { Pump(); }, 20s)) << "wtype did not end";
        for (int i = 0; i < 5; ++i) Pump();
    }
    // Runs wl-paste with these arguments while the desktop answers it; its output.
    std::string WlPaste(std::vector<std::string> args) {
        args.insert(args.begin(), "wl-paste");
        const std::string out = folder + "/wl-paste.out";
        ChildProcess paste(args, {}, -1, out);
        EXPECT_TRUE(WaitUntil([&] { return !paste.Running(); }, [this] { Pump(); }, 20s)) << "wl-paste did not end";
        return ReadFile(out);
    }
    // wl-copy offering Text; waits until the desktop sees the offer.
    std::unique_ptr<WlCopy> Offer(const std::string& text, bool primary = false) {
        const std::string file = folder + "/offered.txt";
        std::ofstream(file, std::ios::binary) << text;
        auto copy = std::make_unique<WlCopy>(file, primary);
        EXPECT_GT(copy->Pid(), 0);
        std::string seen;
        EXPECT_TRUE(PumpUntil([&] {
            if (primary) return GetPrimarySelectionText(seen) && seen == text;
            return Clipboard()->HasFormat(CF_TEXT) && GetClipboardOwner() == 0;
        })) << "the desktop never saw wl-copy's offer";
        return copy;
    }

    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TMemo* memo = nullptr;
    std::string folder;
};

TEST_F(ClipboardOnWayland, ACopyIsReadByWlPasteAndTheSelectionIsThePrimary) {
    // A copy before any key has no serial the compositor takes; the keys' copy after it must
    // still reach other programs. The keys come from the compositor with their serials.
    Clipboard()->SetAsText("before any key");
    Pump();
    edit->SetFocus();
    edit->SetText("Grüße, velbrant €");
    Keys({"-M", "ctrl", "-k", "a", "-k", "c", "-m", "ctrl"});
    ASSERT_TRUE(PumpUntil([&] { return Clipboard()->AsText() == "Grüße, velbrant €"; }))
        << "selected " << edit->SelLength() << " of " << edit->Text();
    EXPECT_EQ(WlPaste({"--no-newline"}), "Grüße, velbrant €");
    EXPECT_EQ(WlPaste({"--no-newline", "--type", "text/plain"}), "Grüße, velbrant €");
    const std::string types = WlPaste({"--list-types"});
    EXPECT_NE(types.find("text/plain;charset=utf-8"), std::string::npos) << types;
    EXPECT_NE(types.find("UTF8_STRING"), std::string::npos) << types;

    std::vector<std::string> keys{"-k", "End", "-M", "shift"};
    for (int i = 0; i < 10; ++i) keys.insert(keys.end(), {"-k", "Left"});
    keys.insert(keys.end(), {"-m", "shift"});
    Keys(keys);
    ASSERT_TRUE(PumpUntil([&] { return edit->SelText() == "velbrant €"; }));
    EXPECT_EQ(WlPaste({"--primary", "--no-newline"}), "velbrant €");
    EXPECT_EQ(WlPaste({"--no-newline"}), "Grüße, velbrant €");

    // A large text goes from the pump as wl-paste takes it.
    const std::string large = LargeText(3 << 20);
    memo->SetFocus();
    memo->SetText(large);
    Keys({"-M", "ctrl", "-k", "a", "-k", "c", "-m", "ctrl"});
    ASSERT_TRUE(PumpUntil([&] { return Clipboard()->AsText().size() == large.size(); }));
    const std::string read = WlPaste({"--no-newline"});
    EXPECT_EQ(read.size(), large.size());
    EXPECT_TRUE(read == large) << "wl-paste read other bytes";
}

TEST_F(ClipboardOnWayland, AnotherProgramsTextIsPastedWithItsLineBreaks) {
    const std::unique_ptr<WlCopy> copy = Offer("from wl-copy ✓\r\nsecond line\n");
    memo->SetFocus();
    desktop->PressKey('V', kmCtrl);
    Pump();
    EXPECT_EQ(memo->Text(), "from wl-copy ✓\nsecond line\n");
    edit->SetFocus();
    edit->SetText("");
    desktop->PressKey(VK_INSERT, kmShift);
    Pump();
    EXPECT_EQ(edit->Text(), "from wl-copy ✓");

    const std::unique_ptr<WlCopy> primary = Offer("selected elsewhere", true);
    memo->SetText("");
    const TPoint p = memo->ClientToScreen(Point(6, 6));
    desktop->Click(p.X, p.Y, MouseButton::Middle);
    Pump();
    EXPECT_EQ(memo->Text(), "selected elsewhere");

    const std::string large = LargeText(2 << 20) + "the end";
    const std::unique_ptr<WlCopy> big = Offer(large);
    memo->SetText("");
    std::string pasted;
    ASSERT_TRUE(PumpUntil([&] {
        pasted = Clipboard()->AsText();
        return pasted.size() == large.size();
    }));
    EXPECT_TRUE(pasted == large) << "the paste differs";
}

TEST_F(ClipboardOnWayland, AnOwnerThatStopsAnsweringGivesAnEmptyPasteSoon) {
    SetClipboardTimeout(300);
    const std::unique_ptr<WlCopy> copy = Offer("never read");
    ASSERT_EQ(kill(copy->Pid(), SIGSTOP), 0);
    memo->SetText("kept");
    const auto start = std::chrono::steady_clock::now();
    memo->PasteFromClipboard();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(memo->Text(), "kept");
    EXPECT_LT(waited, 3s);
    EXPECT_GE(waited, 250ms) << "the paste did not wait for the owner at all";
    Pump();
}

} // namespace
} // namespace vb::test
