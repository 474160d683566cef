// The program of docs/own-program.md (examples/consumer/window_program.cpp) as a new user runs it:
// a form made with new, its bounds set before it is shown, a bar main menu built in code, then
// Run. Its window opens at the asked size and stays until it is closed; closing it ends the
// program with status 0. Without a display it says why and fails.
#include "tests/x11/XServer.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>
#include <thread>

namespace vb::test {
namespace {

TEST(WindowProgram, RunsItsFormInARealWindowUntilTheWindowIsClosed) {
    std::unique_ptr<XServer> server;
    try {
        server = std::make_unique<XServer>();
    } catch (const std::exception& e) {
        FAIL() << "cannot start the X server for the test: " << e.what();
    }
    ChildProcess program = server->Start({VB_WINDOW_PROGRAM});
    xcb_window_t window = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (xcb_window_t w : server->WindowsOfPid(program.Pid()))
                if (server->TextProperty(w, "WM_NAME") == "My program" && server->IsViewable(w)) window = w;
            return window != 0;
        },
        nullptr, std::chrono::milliseconds(10000)))
        << "no window titled with the form's caption (the program " << (program.Running() ? "runs" : "has ended") << ")";
    const TRect frame = server->Geometry(window);
    EXPECT_EQ(frame, Bounds(100, 100, 400, 300)) << "the bounds set before Show did not hold";
    // Run runs the form that was shown: the program is still there a while later.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(program.Running()) << "Run returned without the window being closed";

    // Closed as a window manager closes it: WM_DELETE_WINDOW.
    server->AskToClose(window);
    EXPECT_EQ(program.Wait(std::chrono::milliseconds(10000)), 0) << "the program did not end with status 0";
}

TEST(WindowProgram, WithoutADisplayItSaysSoAndFails) {
    ChildProcess program({VB_WINDOW_PROGRAM}, {"DISPLAY="});
    EXPECT_EQ(program.Wait(std::chrono::milliseconds(10000)), 1);
}

} // namespace
} // namespace vb::test
