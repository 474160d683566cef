// velbrant view as a person runs it: a real window under a window manager (openbox) whose title
// is the form's caption, whose size the user cannot change, and whose close through the window
// manager ends the program; without a display it says so and fails.
#include "tests/x11/XServer.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>
#include <thread>

namespace vb::test {
namespace {

std::string SampleForm() { return std::string(VB_SOURCE_DIR) + "/examples/sample.vfm"; }

TEST(ViewProgram, ShowsTheFormUnderAWindowManagerWithFixedSizeAndClosesThroughIt) {
    std::unique_ptr<XServer> server;
    try {
        server = std::make_unique<XServer>();
    } catch (const std::exception& e) {
        FAIL() << "cannot start the X server for the test: " << e.what();
    }
    ChildProcess view = server->Start({VB_VELBRANT_TOOL, "view", SampleForm()});
    xcb_window_t window = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (xcb_window_t w : server->WindowsOfPid(view.Pid()))
                if (server->TextProperty(w, "_NET_WM_NAME") == "Velbrant Sample") window = w;
            return window != 0 && server->Geometry(window).Width() > 1;
        },
        nullptr, std::chrono::milliseconds(10000)))
        << "no window titled with the form's caption";
    // The window manager comes second and takes the window over, as a session's does: openbox
    // may lose a map request that arrives while it starts.
    ChildProcess wm = server->Start({"openbox", "--sm-disable"});
    EXPECT_EQ(server->TextProperty(window, "WM_NAME"), "Velbrant Sample");
    EXPECT_EQ(server->TextProperty(window, "WM_CLASS"), std::string("velbrant\0Velbrant\0", 18));
    // Managed by openbox: it has given the window its frame (or at least its state).
    ASSERT_TRUE(WaitUntil([&] { return !server->CardinalProperty(window, "_NET_FRAME_EXTENTS").empty(); }, nullptr,
                          std::chrono::milliseconds(10000)))
        << "openbox did not manage the window (openbox " << (wm.Running() ? "runs" : "has ended") << ", window at "
        << server->Geometry(window).Left << "," << server->Geometry(window).Top << ")";

    // Under the window manager a right click on the tool panel opens the tool menu, a popup-menu
    // window of the program's that shows; Escape closes it.
    const auto popupMenus = [&] {
        int shown = 0;
        for (xcb_window_t w : server->WindowsOfPid(view.Pid()))
            if (server->CardinalProperty(w, "_NET_WM_WINDOW_TYPE") ==
                    std::vector<std::uint32_t>{server->Atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")} &&
                server->Geometry(w).Width() > 1 && server->IsViewable(w))
                ++shown;
        return shown;
    };
    const TRect frame = server->Geometry(window);
    server->Xdotool({"mousemove", std::to_string(frame.Left + 60), std::to_string(frame.Top + 120), "click", "3"});
    EXPECT_TRUE(WaitUntil([&] { return popupMenus() == 1; }, nullptr, std::chrono::milliseconds(10000)))
        << "the tool menu did not show";
    server->Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return popupMenus() == 0; }, nullptr, std::chrono::milliseconds(10000)))
        << "Escape did not close the tool menu";

    // bsSingle: the size hints pin the size, so a resize request changes nothing.
    const TRect before = server->Geometry(window);
    ASSERT_GT(before.Width(), 1);
    server->Xdotool({"windowsize", std::to_string(window), "700", "520"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const TRect after = server->Geometry(window);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
    const std::vector<std::uint32_t> hints = server->CardinalProperty(window, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 9u);
    EXPECT_TRUE(hints[0] & 48u) << "no minimum and maximum size";
    EXPECT_EQ(hints[5], hints[7]);
    EXPECT_EQ(hints[6], hints[8]);

    // Closing through the window manager: _NET_CLOSE_WINDOW, which openbox turns into
    // WM_DELETE_WINDOW; the form closes and the program ends.
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = server->Atom("_NET_CLOSE_WINDOW");
    close.data.data32[0] = XCB_CURRENT_TIME;
    close.data.data32[1] = 2;  // from a pager or the user
    xcb_send_event(server->Connection(), 0, server->Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&close));
    server->Sync();
    EXPECT_EQ(view.Wait(std::chrono::milliseconds(10000)), 0) << "velbrant view did not end with status 0";
}

TEST(ViewProgram, EndsWithAnErrorWhenTheDisplayGoesAway) {
    std::unique_ptr<XServer> server;
    try {
        server = std::make_unique<XServer>();
    } catch (const std::exception& e) {
        FAIL() << "cannot start the X server for the test: " << e.what();
    }
    ChildProcess view = server->Start({VB_VELBRANT_TOOL, "view", SampleForm()});
    ASSERT_TRUE(WaitUntil([&] { return !server->WindowsOfPid(view.Pid()).empty(); }, nullptr, std::chrono::milliseconds(10000)));
    server->Stop();
    EXPECT_EQ(view.Wait(std::chrono::milliseconds(10000)), 1) << "velbrant view did not end with status 1";
}

TEST(ViewProgram, WithoutADisplayItSaysSoAndFails) {
    ChildProcess view({VB_VELBRANT_TOOL, "view", SampleForm()}, {"DISPLAY="});
    EXPECT_EQ(view.Wait(std::chrono::milliseconds(10000)), 1);
}

} // namespace
} // namespace vb::test

#ifdef VB_DEMO_PROGRAM
namespace vb::test {
namespace {

// The demo program opens its real window where a display is, and ends when the window is asked
// to close (WM_DELETE_WINDOW, as a window manager sends it).
TEST(DemoProgram, OpensItsRealWindowAndEndsWhenItCloses) {
    std::unique_ptr<XServer> server;
    try {
        server = std::make_unique<XServer>();
    } catch (const std::exception& e) {
        FAIL() << "cannot start the X server for the test: " << e.what();
    }
    ChildProcess demo = server->Start({VB_DEMO_PROGRAM});
    xcb_window_t window = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (xcb_window_t w : server->WindowsOfPid(demo.Pid()))
                if (server->TextProperty(w, "_NET_WM_NAME") == "Velbrant Demo") window = w;
            return window != 0 && server->Geometry(window).Width() > 1;
        },
        nullptr, std::chrono::milliseconds(10000)))
        << "the demo showed no window of its own";
    EXPECT_TRUE(demo.Running());
    server->AskToClose(window);
    EXPECT_EQ(demo.Wait(std::chrono::milliseconds(10000)), 0) << "the demo did not end with status 0";
}

} // namespace
} // namespace vb::test
#endif
