// velbrant view on a Wayland compositor: a drop-down and its submenu open and close by keys with
// a protocol log free of errors, popups destroyed in reverse order, and the compositor's close
// request ends the program with 0.
#include "tests/wayland/SwayClient.h"
#include "tests/x11/XServer.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace vb::test {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ids of the xdg_popups the log shows made (get_popup) and destroyed, in turn.
std::vector<std::string> Matches(const std::string& log, const std::regex& pattern) {
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1].str());
    return ids;
}

TEST(ViewOnWayland, ASubmenuOpensAndClosesWithoutProtocolErrorsAndTheCompositorsCloseEndsIt) {
    ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
    const std::string log = ScratchFolder() + "/view-wayland.log";
    ChildProcess view({"sh", "-c", "exec \"$0\" view \"$1\" 2>\"$2\"", VB_VELBRANT_TOOL,
                       std::string(VB_SOURCE_DIR) + "/examples/sample.vfm", log},
                      {"WAYLAND_DEBUG=1", "VELBRANT_BACKEND="});
    ASSERT_TRUE(WaitUntil([&] { return ToplevelRect("velbrant", "Velbrant Sample").has_value(); }, [] { usleep(50000); },
                          std::chrono::milliseconds(10000)))
        << "no toplevel titled \"Velbrant Sample\"";
    const std::regex made(R"(new id xdg_popup@(\d+))");
    const std::regex destroyed(R"(-> xdg_popup@(\d+)\.destroy\(\))");
    const std::regex grabbed(R"(-> xdg_popup@(\d+)\.grab\()");
    const auto count = [&](const std::regex& r) { return Matches(ReadFile(log), r).size(); };
    const auto waitFor = [&](const std::regex& r, std::size_t n) {
        return WaitUntil([&] { return count(r) >= n; }, [] { usleep(50000); }, std::chrono::milliseconds(10000));
    };

    Wtype({"-P", "Alt_L", "-k", "h", "-p", "Alt_L"});  // the Help drop-down
    ASSERT_TRUE(waitFor(made, 1)) << "Alt+H opened no popup";
    Wtype({"-k", "w"});  // its Web submenu
    ASSERT_TRUE(waitFor(made, 2)) << "W opened no submenu";
    Wtype({"-k", "Escape"});
    ASSERT_TRUE(waitFor(destroyed, 1)) << "Escape did not close the submenu";
    Wtype({"-k", "Escape"});
    ASSERT_TRUE(waitFor(destroyed, 2)) << "Escape did not close the drop-down";

    const std::string text = ReadFile(log);
    const std::vector<std::string> popups = Matches(text, made);
    const std::vector<std::string> gone = Matches(text, destroyed);
    ASSERT_EQ(popups.size(), 2u);
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0], popups[1]) << "the submenu goes first";
    EXPECT_EQ(gone[1], popups[0]);
    EXPECT_EQ(Matches(text, grabbed).size(), 2u) << "both popups grab";
    // The submenu hangs from the drop-down's xdg_surface.
    const std::regex parentOf(R"(xdg_surface@(\d+)\.get_popup\(new id xdg_popup@(\d+), xdg_surface@(\d+))");
    std::smatch first, second;
    auto it = std::sregex_iterator(text.begin(), text.end(), parentOf);
    ASSERT_NE(it, std::sregex_iterator());
    const std::string dropSurface = (*it)[1].str();
    ++it;
    ASSERT_NE(it, std::sregex_iterator());
    EXPECT_EQ((*it)[3].str(), dropSurface);
    EXPECT_EQ(text.find("error"), std::string::npos) << "the protocol log reports an error";

    // sway's kill sends the toplevel its close request: the form closes and the program ends.
    Capture({"swaymsg", "[app_id=velbrant] kill"});
    EXPECT_EQ(view.Wait(std::chrono::milliseconds(10000)), 0);
}

// A second headless sway of the test's own, in a runtime folder of its own, so that it can go away.
TEST(ViewOnWayland, ACompositorThatGoesAwayEndsTheProgramWithAMessageAndStatusOne) {
    ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
    const std::string runtime = ScratchFolder() + "/second-sway";
    std::filesystem::remove_all(runtime);
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    std::ofstream(runtime + "/config") << "output HEADLESS-1 resolution 640x480\nxwayland disable\n";
    // sway refuses to run as root: where the test does, the session's user runs it.
    std::vector<std::string> command{"sway", "-c", runtime + "/config"};
    if (const char* user = std::getenv("VB_SWAY_USER"); user && *user && geteuid() == 0) {
        const passwd* account = getpwnam(user);
        ASSERT_NE(account, nullptr) << user;
        ASSERT_EQ(chown(runtime.c_str(), account->pw_uid, account->pw_gid), 0);
        command.insert(command.begin(), {"runuser", "-u", user, "--"});
    }
    ChildProcess sway(command,
                      {"XDG_RUNTIME_DIR=" + runtime, "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                       "WAYLAND_DISPLAY=", "SWAYSOCK="});
    std::string socket;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos && entry.is_socket()) socket = name;
            }
            return !socket.empty();
        },
        [] { usleep(50000); }, std::chrono::milliseconds(10000)))
        << "the second sway did not start";
    const std::string log = runtime + "/view.log";
    ChildProcess view({"sh", "-c", "exec \"$0\" view \"$1\" 2>\"$2\"", VB_VELBRANT_TOOL,
                       std::string(VB_SOURCE_DIR) + "/examples/sample.vfm", log},
                      {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=" + socket, "WAYLAND_DEBUG=1", "VELBRANT_BACKEND="});
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).find("xdg_toplevel@") != std::string::npos &&
                                       ReadFile(log).find(".configure(") != std::string::npos; },
                          [] { usleep(50000); }, std::chrono::milliseconds(10000)))
        << "the form did not show on the second sway";
    sway.Stop();
    EXPECT_EQ(view.Wait(std::chrono::milliseconds(10000)), 1);
    EXPECT_NE(ReadFile(log).find("velbrant: view: the connection to the Wayland compositor was lost"), std::string::npos)
        << ReadFile(log).substr(ReadFile(log).size() > 400 ? ReadFile(log).size() - 400 : 0);
}

} // namespace
} // namespace vb::test
