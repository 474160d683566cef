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

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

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

TRect WindowRect(HWND w) {
    TRect r{};
    GetWindowRect(w, &r);
    return r;
}

TSize WindowSize(HWND w) {
    TRect r{};
    GetWindowRect(w, &r);
    return {r.Width(), r.Height()};
}

// A client size with the window manager's frame of these _NET_FRAME_EXTENTS around it.
TSize WithFrame(TSize client, const std::vector<std::uint32_t>& extents) {
    if (extents.size() != 4) return client;
    return {client.cx + static_cast<int>(extents[0] + extents[1]), client.cy + static_cast<int>(extents[2] + extents[3])};
}

// What xwininfo, run from outside, says of a window: its place on the root and its size.
TRect XwininfoGeometry(const XServer& server, xcb_window_t window) {
    char name[] = "/tmp/vb-xwininfo-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    ChildProcess p = server.Start({"xwininfo", "-id", std::to_string(window)}, name);
    p.Wait(std::chrono::milliseconds(10000));
    std::ifstream in(name);
    std::string line;
    int x = 0, y = 0, w = 0, h = 0;
    const auto value = [&](const std::string& key, int& out) {
        if (const auto at = line.find(key); at != std::string::npos) out = std::atoi(line.c_str() + at + key.size());
    };
    while (std::getline(in, line)) {
        value("Absolute upper-left X:", x);
        value("Absolute upper-left Y:", y);
        value("Width:", w);
        value("Height:", h);
    }
    std::remove(name);
    return Bounds(x, y, w, h);
}

xcb_window_t ParentOf(const XServer& server, xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(server.Connection(), xcb_query_tree(server.Connection(), window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : 0;
    std::free(tree);
    return parent;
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

    // The desktop's frames: no caption or frame of ours, the window is the window manager's frame
    // around its client area, and the hints ask the window manager for its decorations.
    desktop->SetLook(Framed());
    settle();
    const std::vector<std::uint32_t> motif = server->CardinalProperty(native, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0] & 2u, 0u) << "the hints still ask for no decorations";
    EXPECT_TRUE(WaitUntil([&] { return extents().size() == 4 && extents()[2] > 0; }, settle, std::chrono::milliseconds(10000)))
        << "openbox gave the window no title bar: " << ::testing::PrintToString(extents());
    EXPECT_TRUE(WaitUntil([&] { return WithFrame(ClientSize(form), extents()) == WindowSize(form); },
                          settle, std::chrono::milliseconds(10000)))
        << "the window is not its client area and the window manager's frame";
    EXPECT_EQ(server->TextProperty(native, "_NET_WM_NAME"), "Framed");

    // Classic: our frame again; the window manager's goes.
    desktop->SetLook(SystemLook{});
    settle();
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
    const auto native = static_cast<xcb_window_t>(desktop->NativeWindowOf(form));
    // Our frame: the X window is the whole form, and the client area lies below our caption.
    const auto ours = [&] {
        return server->Geometry(native) == WindowRect(form) && ClientSize(form).cy < WindowSize(form).cy - GetSystemMetrics(SM_CYCAPTION) + 1;
    };
    ASSERT_TRUE(ours()) << "no window manager runs, yet the form has no frame";

    ChildProcess wm = server->Start({"openbox", "--sm-disable"});
    const auto extents = [&] { return server->CardinalProperty(native, "_NET_FRAME_EXTENTS"); };
    const auto framed = [&] {
        const std::vector<std::uint32_t> e = extents();
        return e.size() == 4 && e[2] > 0 && ClientSize(form) == client &&
               WindowSize(form) == WithFrame(client, e);
    };
    EXPECT_TRUE(WaitUntil(framed, settle, std::chrono::milliseconds(10000)))
        << "the form is not its client area in the window manager's frame: " << ::testing::PrintToString(extents());

    // The window manager ends while the form shows: our frame comes back around the same client
    // area, and notices of the window manager's frame that come late do not shrink it.
    wm.Stop();
    EXPECT_TRUE(WaitUntil(ours, settle, std::chrono::milliseconds(10000))) << "our frame did not come back";
    EXPECT_FALSE(desktop->GetBackend().FramesWindows());
    for (int i = 0; i < 10; ++i) settle();
    EXPECT_EQ(ClientSize(form), client);
    EXPECT_EQ(late->ClientWidth(), 300);
    EXPECT_EQ(late->ClientHeight(), 200);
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

// Under a window manager, a form in the desktop's look is the window manager's
// frame around its client area: Left and Top are the frame's outer corner, Width and Height its
// size, ClientWidth and ClientHeight the client area, as a person sees them from outside.
TEST_F(DesktopFramesOnX11, AFormsBoundsAreTheWindowManagersFrameAroundItsClientArea) {
    const auto settle = [this] { Settle(); };
    desktop->SetLook(Framed());
    TApplication app;
    auto* form = new TForm(&app);
    form->SetCaption("Bounds");
    form->SetLeft(50);
    form->SetTop(40);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    form->Show();
    settle();
    // The window manager comes second, as in a session (openbox may lose a map request that
    // arrives while it starts).
    ChildProcess wm = server->Start({"openbox", "--sm-disable"});
    const auto native = static_cast<xcb_window_t>(desktop->NativeWindowOf(form->Handle()));
    const auto extents = [&] { return server->CardinalProperty(native, "_NET_FRAME_EXTENTS"); };
    ASSERT_TRUE(WaitUntil([&] { return extents().size() == 4 && extents()[2] > 0 && server->IsViewable(native); }, settle))
        << "openbox did not frame the form: " << ::testing::PrintToString(extents());
    const std::vector<std::uint32_t> e = extents();
    const int left = static_cast<int>(e[0]), right = static_cast<int>(e[1]), top = static_cast<int>(e[2]), bottom = static_cast<int>(e[3]);
    const auto bounds = [&] { return Bounds(form->Left(), form->Top(), form->Width(), form->Height()); };
    const TRect outer = Bounds(50, 40, 300 + left + right, 200 + top + bottom);
    EXPECT_TRUE(WaitUntil([&] { return bounds() == outer; }, settle)) << ::testing::PrintToString(bounds());
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(form->BoundsRect(), outer);
    EXPECT_EQ(XwininfoGeometry(*server, ParentOf(*server, native)), outer) << "the frame is not where the form's bounds are";
    EXPECT_EQ(XwininfoGeometry(*server, native), Bounds(50 + left, 40 + top, 300, 200)) << "the client area is not inside the frame";

    // Moved by the program: the frame's corner goes there.
    form->SetBounds(120, 90, form->Width(), form->Height());
    settle();
    EXPECT_TRUE(WaitUntil([&] { return XwininfoGeometry(*server, ParentOf(*server, native)).TopLeft() == TPoint{120, 90}; }, settle))
        << ::testing::PrintToString(XwininfoGeometry(*server, ParentOf(*server, native)));
    EXPECT_EQ(form->ClientWidth(), 300);

    // Sized from outside: the client area takes the size, the bounds the frame around it.
    server->Xdotool({"windowsize", std::to_string(native), "400", "250"});
    EXPECT_TRUE(WaitUntil([&] { return form->ClientWidth() == 400 && form->ClientHeight() == 250; }, settle))
        << form->ClientWidth() << "x" << form->ClientHeight();
    EXPECT_EQ(form->Width(), 400 + left + right);
    EXPECT_EQ(form->Height(), 250 + top + bottom);
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), 90);
}

// Headless, a backend whose frames have extents: the bounds are the frame's outside, the client
// area stays when the extents change, and the window's pixels inside the frame are the client's.
TEST(DesktopFrames, TheBoundsOfANativelyFramedFormIncludeTheFrameAndFollowItsExtents) {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop({}, {.framesWindows = true, .frameExtents = {3, 24, 3, 6}});
    desktop->SetLook(Framed());
    TApplication app;
    auto* form = new TForm(&app);
    form->SetLeft(20);
    form->SetTop(10);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    form->Show();
    app.ProcessMessages();
    EXPECT_EQ(form->BoundsRect(), Bounds(20, 10, 306, 230));
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    TPoint origin{};
    ClientToScreen(form->Handle(), &origin);
    EXPECT_EQ(origin, (TPoint{23, 34}));
    const auto* native = HeadlessBackendOf(*desktop)->Find(desktop->NativeWindowOf(form->Handle()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->state.frameExtents, (TRect{3, 24, 3, 6}));

    // The window manager thickens its frame: the client area keeps its size.
    HeadlessBackendOf(*desktop)->SetFrameExtents({5, 30, 5, 5});
    app.ProcessMessages();
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(form->BoundsRect(), Bounds(20, 10, 310, 235));
    // A configure of the native window inside the frame puts the frame around it.
    NativeEvent moved;
    moved.kind = NativeEventKind::Configure;
    moved.window = desktop->NativeWindowOf(form->Handle());
    moved.rect = Bounds(105, 130, 320, 210);
    HeadlessBackendOf(*desktop)->QueueEvent(moved);
    app.ProcessMessages();
    EXPECT_EQ(form->BoundsRect(), Bounds(100, 100, 330, 245));
    EXPECT_EQ(form->ClientWidth(), 320);
    EXPECT_EQ(form->ClientHeight(), 210);
}

} // namespace
} // namespace vb::test
