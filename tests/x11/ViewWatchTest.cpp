// velbrant view --watch as a designer uses it: the form on screen follows its file through every
// way an editor saves (in place, by rename, deleted and written again), once per change; a save
// that does not read keeps the last good form and prints the reader's FILE:LINE: message, and the
// save that mends it shows again. A popup menu that was open opens again where it was, with its
// submenu.
#include "tests/x11/XServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace vb::test {
namespace {

namespace fs = std::filesystem;

std::string FormText(const std::string& caption) {
    return "object WatchForm: TForm\n"
           "  Left = 40\n"
           "  Top = 40\n"
           "  Caption = '" + caption + "'\n"
           "  ClientHeight = 200\n"
           "  ClientWidth = 300\n"
           "  object Popup1: TPopupMenu\n"
           "    object mnuOpen: TMenuItem\n"
           "      Caption = 'Open'\n"
           "    end\n"
           "    object mnuMore: TMenuItem\n"
           "      Caption = 'More'\n"
           "      object mnuDeep: TMenuItem\n"
           "        Caption = '" + caption + " deep'\n"
           "      end\n"
           "    end\n"
           "  end\n"
           "end\n";
}

void WriteInPlace(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class ViewWatch : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            server_ = std::make_unique<XServer>();
        } catch (const std::exception& e) {
            FAIL() << "cannot start the X server for the test: " << e.what();
        }
        folder_ = fs::temp_directory_path() / ("velbrant-watch-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        form_ = folder_ / "Watched.vfm";
        output_ = folder_ / "view.log";
    }
    void TearDown() override {
        view_ = ChildProcess();
        fs::remove_all(folder_);
    }

    // The window of the view titled Caption, or 0.
    xcb_window_t WindowTitled(const std::string& caption) const {
        for (xcb_window_t w : server_->WindowsOfPid(view_.Pid()))
            if (server_->TextProperty(w, "_NET_WM_NAME") == caption && server_->IsViewable(w)) return w;
        return 0;
    }
    // The view's popup menu windows that show.
    int ShownMenus() const {
        int shown = 0;
        for (xcb_window_t w : server_->WindowsOfPid(view_.Pid()))
            if (server_->CardinalProperty(w, "_NET_WM_WINDOW_TYPE") ==
                    std::vector<std::uint32_t>{server_->Atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")} &&
                server_->Geometry(w).Width() > 1 && server_->IsViewable(w))
                ++shown;
        return shown;
    }
    std::string Output() const { return ReadAll(output_); }
    bool WaitFor(const std::function<bool()>& done) const {
        return WaitUntil(done, nullptr, std::chrono::milliseconds(10000));
    }

    std::unique_ptr<XServer> server_;
    fs::path folder_, form_, output_;
    ChildProcess view_;
};

TEST_F(ViewWatch, FollowsEveryKindOfSaveAndKeepsTheLastGoodForm) {
    WriteInPlace(form_, FormText("One"));
    view_ = server_->Start({VB_VELBRANT_TOOL, "view", form_.string(), "--watch"}, output_.string());
    ASSERT_TRUE(WaitFor([&] { return WindowTitled("One") != 0; })) << "no window titled One\n" << Output();

    // The popup menu with its submenu open, as the designer left it.
    const TRect frame = server_->Geometry(WindowTitled("One"));
    server_->Xdotool({"mousemove", std::to_string(frame.Left + 50), std::to_string(frame.Top + 50), "click", "3"});
    ASSERT_TRUE(WaitFor([&] { return ShownMenus() == 1; })) << "the popup menu did not show";
    server_->Xdotool({"key", "Down", "Down", "Right"});
    ASSERT_TRUE(WaitFor([&] { return ShownMenus() == 2; })) << "the submenu did not open";

    struct Save {
        const char* how;
        std::function<void(const std::string&)> write;
    };
    const Save saves[] = {
        {"written in place", [&](const std::string& text) { WriteInPlace(form_, text); }},
        {"saved by rename",
         [&](const std::string& text) {
             const fs::path beside = folder_ / ".Watched.vfm.swp";
             WriteInPlace(beside, text);
             fs::rename(beside, form_);
         }},
        {"deleted and written again",
         [&](const std::string& text) {
             fs::remove(form_);
             std::this_thread::sleep_for(std::chrono::milliseconds(400));
             WriteInPlace(form_, text);
         }},
        {"written in two pieces",
         [&](const std::string& text) {
             std::ofstream out(form_, std::ios::binary | std::ios::trunc);
             out << text.substr(0, 40) << std::flush;
             std::this_thread::sleep_for(std::chrono::milliseconds(40));
             out << text.substr(40);
         }},
    };
    const char* captions[] = {"Two", "Three", "Four", "Five"};
    std::size_t reloads = 0;
    for (std::size_t i = 0; i < std::size(saves); ++i) {
        saves[i].write(FormText(captions[i]));
        ++reloads;
        EXPECT_TRUE(WaitFor([&] { return WindowTitled(captions[i]) != 0; }))
            << saves[i].how << ": no window titled " << captions[i] << "\n" << Output();
        EXPECT_TRUE(WaitFor([&] { return Count(Output(), "velbrant: reloaded ") == reloads; }))
            << saves[i].how << ": expected " << reloads << " reload lines\n" << Output();
        // The menu and its submenu are open again.
        EXPECT_TRUE(WaitFor([&] { return ShownMenus() == 2; })) << saves[i].how << ": the menus did not open again";
    }

    // The same content saved again reloads nothing.
    WriteInPlace(form_, FormText("Five"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(Count(Output(), "velbrant: reloaded "), reloads) << Output();

    // A typo: the reader's message with file and line, and the last good form stays.
    std::string typo = FormText("Six");
    typo.replace(typo.find("ClientWidth = 300"), 17, "ClientWidth = 3OO");
    WriteInPlace(form_, typo);
    const std::string where = form_.string() + ":6: ";
    EXPECT_TRUE(WaitFor([&] { return Output().find(where) != std::string::npos; })) << Output();
    EXPECT_NE(WindowTitled("Five"), 0u);
    EXPECT_EQ(Count(Output(), "velbrant: reloaded "), reloads);
    EXPECT_TRUE(view_.Running());

    // Its fix shows again.
    WriteInPlace(form_, FormText("Seven"));
    ++reloads;
    EXPECT_TRUE(WaitFor([&] { return WindowTitled("Seven") != 0; })) << Output();
    EXPECT_TRUE(WaitFor([&] { return Count(Output(), "velbrant: reloaded ") == reloads; })) << Output();
    // Only one window of the form is left.
    EXPECT_EQ(WindowTitled("Five"), 0u);

    server_->AskToClose(WindowTitled("Seven"));
    EXPECT_EQ(view_.Wait(std::chrono::milliseconds(10000)), 0) << Output();
}

} // namespace
} // namespace vb::test
