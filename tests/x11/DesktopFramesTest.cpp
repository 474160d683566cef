// The desktop's frames: in a look that asks for them, a window under a real window manager
// (openbox) is framed by it (the Motif hints ask for its decorations, it sets the frame's extents)
// and its X window is all client area; back in classic the window draws its own frame again and
// the window manager's goes. A desktop without a window manager keeps its own.
#include "tests/x11/XServer.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb::test {
namespace {

SystemLook Framed() {
    SystemLook look;
    look.DesktopFrames = true;
    return look;
}

TSize ClientSize(HWND w) {
    TRect r{};
    GetClientRect(w, &r);
    return {r.Width(), r.Height()};
}

TSize WindowSize(HWND w) {
    TRect r{};
    GetWindowRect(w, &r);
    return {r.Width(), r.Height()};
}

// A desktop on an X server of the test's own, where the tests start and end window managers.
class DesktopFramesOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            server = std::make_unique<XServer>(640, 480);
        } catch (const std::exception& e) {
            FAIL() << "cannot start the X server for the test: " << e.what();
        }
        desktop = CreateX11Desktop({server->Display()});
    }

    // Lets the desktop and the window manager answer each other.
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            desktop->ProcessMessages();
            desktop->GetBackend().WaitForEvent(2);
        }
        X11BackendOf(*desktop)->Sync();
        server->Sync();
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<Desktop> desktop;
};

TEST_F(DesktopFramesOnX11, AWindowManagerFramesFormsInTheDesktopLookAndClassicKeepsOurFrame) {
    const auto settle = [this] { Settle(); };
    EXPECT_FALSE(desktop->GetBackend().FramesWindows());  // no window manager yet
    const HWND form = CreateWindowExA(0, "Test", "Framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 300, 200, 0, 0, 0, nullptr);
    settle();
    const auto native = static_cast<xcb_window_t>(desktop->NativeWindowOf(form));
    const TSize client = ClientSize(form);
    EXPECT_LT(client.cy, WindowSize(form).cy - GetSystemMetrics(SM_CYCAPTION) + 1);
    // The window manager comes second and takes the window over, as a session's does.
    ChildProcess wm = server->Start({"openbox", "--sm-disable"});
    const auto extents = [&] { return server->CardinalProperty(native, "_NET_FRAME_EXTENTS"); };
    ASSERT_TRUE(WaitUntil([&] { return extents().size() == 4; }, settle, std::chrono::milliseconds(10000)))
        << "openbox did not manage the window";
    EXPECT_EQ(extents()[2], 0u) << "openbox framed a window that asks for no decorations";
    EXPECT_TRUE(desktop->GetBackend().FramesWindows());

    // The desktop's frames: no caption or frame of ours, the window is its client area, and the
    // hints ask the window manager for its decorations.
    desktop->SetLook(Framed());
    settle();
    EXPECT_EQ(ClientSize(form), WindowSize(form));
    const std::vector<std::uint32_t> motif = server->CardinalProperty(native, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0] & 2u, 0u) << "the hints still ask for no decorations";
    EXPECT_TRUE(WaitUntil([&] { return extents().size() == 4 && extents()[2] > 0; }, settle, std::chrono::milliseconds(10000)))
        << "openbox gave the window no title bar: " << ::testing::PrintToString(extents());
    EXPECT_EQ(server->TextProperty(native, "_NET_WM_NAME"), "Framed");

    // Classic: our frame again around the same client area; the window manager's goes.
    desktop->SetLook(SystemLook{});
    settle();
    EXPECT_EQ(ClientSize(form), client);
    EXPECT_LT(ClientSize(form).cy, WindowSize(form).cy - GetSystemMetrics(SM_CYCAPTION) + 1);
    EXPECT_EQ(server->CardinalProperty(native, "_MOTIF_WM_HINTS").at(0) & 2u, 2u);
    EXPECT_TRUE(WaitUntil([&] { return extents().size() == 4 && extents()[2] == 0; }, settle, std::chrono::milliseconds(10000)))
        << "openbox kept its title bar: " << ::testing::PrintToString(extents());
    DestroyWindow(form);
    desktop.reset();

    // Nothing frames the headless desktop's windows: the look asks in vain, and the pixels stay ours.
    std::unique_ptr<Desktop> headless = CreateHeadlessDesktop();
    headless->SetLook(Framed());
    const HWND alone = CreateWindowExA(0, "Test", "Alone", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 300, 200, 0, 0, 0, nullptr);
    EXPECT_LT(ClientSize(alone).cy, WindowSize(alone).cy - GetSystemMetrics(SM_CYCAPTION) + 1);
    DestroyWindow(alone);
}

// A form shown in the desktop's look before any window manager runs has our frame; the window
// manager that comes later frames it at once (the client area the same), and when it goes our
// frame comes back.
TEST_F(DesktopFramesOnX11, AWindowManagerThatComesLateFramesTheFormAndOurFrameReturnsWhenItGoes) {
    const auto settle = [this] { Settle(); };
    desktop->SetLook(Framed());
    TApplication app;
    auto* late = new TForm(&app);
    late->SetCaption("Late");
    late->SetClientWidth(300);
    late->SetClientHeight(200);
    late->Show();
    settle();
    const HWND form = late->Handle();
    const TSize client{300, 200};
    ASSERT_EQ(ClientSize(form), client);
    const auto ours = [&] { return ClientSize(form).cy < WindowSize(form).cy - GetSystemMetrics(SM_CYCAPTION) + 1; };
    ASSERT_TRUE(ours()) << "no window manager runs, yet the form has no frame";

    ChildProcess wm = server->Start({"openbox", "--sm-disable"});
    EXPECT_TRUE(WaitUntil([&] { return ClientSize(form) == WindowSize(form); }, settle, std::chrono::milliseconds(10000)))
        << "the form kept its own frame under the window manager";
    EXPECT_EQ(ClientSize(form), client);
    const auto native = static_cast<xcb_window_t>(desktop->NativeWindowOf(form));
    const auto extents = [&] { return server->CardinalProperty(native, "_NET_FRAME_EXTENTS"); };
    EXPECT_TRUE(WaitUntil([&] { return extents().size() == 4 && extents()[2] > 0; }, settle, std::chrono::milliseconds(10000)))
        << "openbox gave the window no title bar: " << ::testing::PrintToString(extents());

    wm.Stop();
    EXPECT_TRUE(WaitUntil(ours, settle, std::chrono::milliseconds(10000))) << "our frame did not come back";
    EXPECT_FALSE(desktop->GetBackend().FramesWindows());
}

TEST(DesktopFrames, AFormKeepsItsClientSizeWhenItsFramePassesToTheDesktopAndBack) {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop({}, {.framesWindows = true});
    TApplication app;
    auto* form = new TForm(&app);
    form->SetCaption("Framed");
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    form->Show();
    app.ProcessMessages();
    const TSize outer = WindowSize(form->Handle());
    ASSERT_GT(outer.cy, 200 + GetSystemMetrics(SM_CYCAPTION) - 1);
    auto nativeFrame = [&] {
        const auto* r = HeadlessBackendOf(*desktop)->Find(desktop->NativeWindowOf(form->Handle()));
        return r && r->state.nativeFrame;
    };
    EXPECT_FALSE(nativeFrame());

    desktop->SetLook(Framed());
    app.ProcessMessages();
    EXPECT_EQ(ClientSize(form->Handle()), (TSize{300, 200}));
    EXPECT_EQ(WindowSize(form->Handle()), (TSize{300, 200}));
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_TRUE(nativeFrame());

    desktop->SetLook(SystemLook{});
    app.ProcessMessages();
    EXPECT_EQ(ClientSize(form->Handle()), (TSize{300, 200}));
    EXPECT_EQ(WindowSize(form->Handle()), outer);
    EXPECT_FALSE(nativeFrame());
}

} // namespace
} // namespace vb::test
