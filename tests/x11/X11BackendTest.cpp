// The X11 backend below the menus: pixels by shared memory and by plain puts, only what changed,
// exposures repainted from what was shown, the screen's monitors and density from the server.
#include "tests/x11/XServer.h"

#include "platform/backends/x11/X11Backend.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb::test {
namespace {

class X11BackendTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        try {
            server = std::make_unique<XServer>(640, 480);
        } catch (const std::exception& e) {
            FAIL() << "cannot start the X server for the test: " << e.what();
        }
    }

    std::unique_ptr<Desktop> Make(bool shm) { return CreateX11Desktop({server->Display(), shm}); }

    void Settle(Desktop& d) {
        for (int i = 0; i < 5; ++i) {
            d.ProcessMessages();
            d.GetBackend().WaitForEvent(2);
        }
        X11BackendOf(d)->Sync();
        server->Sync();
    }

    static void FillRect(HWND w, const TRect& r, TColor c) {
        const HDC dc = GetWindowDC(w);
        const HBRUSH b = CreateSolidBrush(c);
        ::vb::FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(w, dc);
    }

    Pixel At(int x, int y) { return server->RootImage(Bounds(x, y, 1, 1)).At(0, 0); }

    std::unique_ptr<XServer> server;
};

TEST_P(X11BackendTest, PixelsChangesAndExposures) {
    const bool shm = GetParam();
    auto desktop = Make(shm);
    X11Backend* x = X11BackendOf(*desktop);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->UsesShm(), shm);
    EXPECT_EQ(desktop->ScreenSize(), (TSize{640, 480}));
    const HWND w = CreateWindowExA(0, "Test", "", WS_POPUP | WS_VISIBLE, 50, 40, 200, 100, 0, 0, 0, nullptr);
    Settle(*desktop);  // the first paint erases the background
    FillRect(w, Rect(0, 0, 200, 100), RGB(10, 200, 30));
    Settle(*desktop);
    EXPECT_EQ(At(60, 50), 0x0AC81Eu);
    EXPECT_EQ(At(249, 139), 0x0AC81Eu);

    // A small change sends only its own pixels.
    const std::uint64_t pixels = x->Statistics().pixelsSent;
    FillRect(w, Rect(10, 10, 20, 15), RGB(255, 0, 0));
    Settle(*desktop);
    EXPECT_EQ(At(65, 52), 0xFF0000u);
    EXPECT_EQ(x->Statistics().pixelsSent - pixels, 50u);

    // Another program's window covers ours and goes: the server asks, and the pixels come back.
    const xcb_window_t cover = server->MakeWindow(Bounds(40, 30, 100, 100), 0x000080);
    EXPECT_EQ(At(65, 52), 0x000080u);
    xcb_destroy_window(server->Connection(), cover);
    server->Sync();
    ASSERT_TRUE(WaitUntil([&] { return At(65, 52) == 0xFF0000u && At(60, 90) == 0x0AC81Eu; }, [&] { Settle(*desktop); }))
        << "the exposed part was not repainted";
    // Through shared memory the window's background is its own segment: the server paints what
    // was uncovered by itself, and the program sends nothing.
    if (shm) EXPECT_EQ(x->Statistics().exposeRepaints, 0u);
    else EXPECT_GT(x->Statistics().exposeRepaints, 0u);
    if (shm) EXPECT_GT(x->Statistics().shmPuts, 0u);
    else EXPECT_EQ(x->Statistics().shmPuts, 0u);

    // A shape cuts the window on the server too.
    SetWindowRgn(w, CreateRectRgn(0, 0, 100, 100), TRUE);
    Settle(*desktop);
    EXPECT_EQ(server->BoundingShape(static_cast<xcb_window_t>(desktop->NativeWindowOf(w))).Bounds(), Rect(0, 0, 100, 100));
    EXPECT_EQ(At(200, 60), 0u);  // the black root shows through
}

INSTANTIATE_TEST_SUITE_P(SharedMemoryAndPlainPuts, X11BackendTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Shm" : "PlainPuts"; });

TEST_F(X11BackendTest, MonitorsFromRandRAndDensityFromXftDpi) {
    // The density the desktop takes is the server's Xft.dpi resource.
    const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t120\n";
    xcb_change_property(server->Connection(), XCB_PROP_MODE_REPLACE, server->Root(), XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()), resources.data());
    server->Sync();
    auto desktop = Make(true);
    EXPECT_EQ(desktop->PixelsPerInch(), 120);
    EXPECT_EQ(desktop->GetBackend().PixelsPerInch(), 120);
    const std::vector<TRect> monitors = desktop->GetBackend().Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0], Rect(0, 0, 640, 480));
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcMonitor, Rect(0, 0, 640, 480));
    EXPECT_TRUE(desktop->GetBackend().RealTime());
    // A real clock moves by itself.
    const DWORD before = GetTickCount();
    ASSERT_TRUE(WaitUntil([&] { return GetTickCount() >= before + 20; }, nullptr, std::chrono::milliseconds(2000)));
}

TEST(X11BackendOpen, AMissingDisplayIsAClearError) {
    try {
        X11Backend backend({":4999"});
        FAIL() << "a display that does not exist was opened";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(":4999"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(X11DisplayAvailable(":4999"));
}

} // namespace
} // namespace vb::test
