// Input routing: the window under the pointer, regions, capture, activation, the keyboard and the
// non-client area with a menu bar.
#include "Fixture.h"

#include "platform/gdi/SurfaceDC.h"
#include "platform/graphics/Region.h"

namespace vb::test {
namespace {

// Feeds mouse, keyboard and native events to a desktop and checks which window gets which message,
// with which parameters. Events are queued first and reach the window procedures in
// ProcessMessages, where the fixture logs each message before the default handling runs. Tests
// therefore handle the creation messages, clear the log, act, process again and then count. Some
// checks depend on the default handling too, such as activation, context menus and closing. Time
// is the desktop's own and is moved on by hand.
class InputTest : public DesktopTest {};

TEST_F(InputTest, ClickGoesToTheWindowUnderThePointerInClientCoordinates) {
    const HWND below = Make(Bounds(0, 0, 200, 200));
    const HWND above = Make(Bounds(100, 100, 50, 50), WS_POPUP | WS_VISIBLE | WS_BORDER);
    desktop().ProcessMessages();
    ClearLog();
    desktop().Click(120, 130);
    desktop().ProcessMessages();
    ASSERT_EQ(Count(above, WM_LBUTTONDOWN), 1);
    // The window starts at (100, 100) and its border takes one pixel, so the client area starts at
    // (101, 101): 120 - 101 = 19 and 130 - 101 = 29.
    EXPECT_EQ(Messages(above, WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(19, 29));
    EXPECT_EQ(Messages(above, WM_LBUTTONDOWN)[0].wParam, MK_LBUTTON);
    // The button flags give the state after the event, so the release no longer carries
    // MK_LBUTTON.
    EXPECT_EQ(Messages(above, WM_LBUTTONUP)[0].wParam, 0u);
    EXPECT_EQ(Count(below, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(WindowFromPoint({120, 130}), above);
    EXPECT_EQ(WindowFromPoint({50, 50}), below);
    EXPECT_EQ(WindowFromPoint({300, 250}), GetDesktopWindow());
    TPoint p{};
    GetCursorPos(&p);
    EXPECT_EQ(p, Point(120, 130));
}

TEST_F(InputTest, RegionsAndVisibilityDecideTheTarget) {
    // The window below does not take the activation, so clicks on it leave the stacking alone.
    const HWND below = Make(Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE);
    const HWND shaped = Make(Bounds(50, 50, 100, 100));
    // The ellipse is given in window coordinates. The click at (52, 52) is (2, 2) there, about 68
    // pixels from the centre (50, 50) with a radius of 50, and so falls through to the window
    // below.
    SetWindowRgn(shaped, CreateRegionHandle(Region::FromEllipse({0, 0, 100, 100})), TRUE);
    // Made last and placed over (10, 10), so only its missing WS_VISIBLE keeps it from taking the
    // third click.
    const HWND hidden = Make(Bounds(0, 0, 40, 40), WS_POPUP);
    desktop().ProcessMessages();
    ClearLog();
    desktop().Click(52, 52);   // inside the rectangle, outside the ellipse
    desktop().Click(100, 100); // the middle of the ellipse
    desktop().Click(10, 10);   // under a hidden window
    desktop().ProcessMessages();
    ASSERT_EQ(Count(below, WM_LBUTTONDOWN), 2);
    EXPECT_EQ(Messages(below, WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(52, 52));
    ASSERT_EQ(Count(shaped, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Messages(shaped, WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(50, 50));
    EXPECT_EQ(Count(hidden, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(WindowFromPoint({52, 52}), below);
}

TEST_F(InputTest, CaptureTakesEveryMouseMessage) {
    const HWND a = Make(Bounds(0, 0, 100, 100));
    const HWND b = Make(Bounds(200, 0, 100, 100));
    desktop().ProcessMessages();
    // SetCapture returns the window that held the capture before; 0 means there was none.
    EXPECT_EQ(SetCapture(a), 0u);
    EXPECT_EQ(GetCapture(), a);
    ClearLog();
    desktop().MoveMouse(250, 50);
    desktop().Click(260, 40, MouseButton::Right);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(b, WM_MOUSEMOVE) + Count(b, WM_RBUTTONDOWN), 0);
    ASSERT_GE(Count(a, WM_MOUSEMOVE), 1);
    // The point lies over b, yet it is given in the client coordinates of a, where x = 250 is far
    // beyond the width of 100. Captured positions are not clamped.
    EXPECT_EQ(Messages(a, WM_MOUSEMOVE)[0].lParam, MAKELPARAM(250, 50));
    EXPECT_EQ(Messages(a, WM_RBUTTONDOWN).at(0).lParam, MAKELPARAM(260, 40));
    EXPECT_EQ(Messages(a, WM_RBUTTONDOWN).at(0).wParam, MK_RBUTTON);
    EXPECT_EQ(Count(a, WM_CONTEXTMENU), 1) << "the default right-button-up asks for a context menu";
    // Releasing capture tells the window; the next move goes to the window under the pointer.
    ReleaseCapture();
    // Counted before messages are processed again: the notice is sent during ReleaseCapture, not
    // queued.
    EXPECT_EQ(Count(a, WM_CAPTURECHANGED), 1);
    desktop().MoveMouse(250, 60);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(b, WM_MOUSEMOVE), 1);
    // Capture held by a window that goes away is gone with it.
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(InputTest, DoubleClicksForWindowsThatWantThem) {
    const HWND plain = Make(Bounds(0, 0, 100, 100));
    const HWND wants = Make(Bounds(200, 0, 100, 100));
    // Both windows are made with the class name "Test", yet the style set here acts on this window
    // alone; plain goes on getting two single presses.
    SetClassLongPtrA(wants, GCL_STYLE, CS_DBLCLKS);
    desktop().ProcessMessages();
    ClearLog();
    struct Step {
        int x, y;
        DWORD waitBefore;
    };
    // Two quick presses, one too slow, one too far away, then a triple click.
    for (const Step& step : {Step{210, 10, 0}, Step{211, 11, 100}, Step{210, 10, 1000}, Step{220, 10, 10},
                             Step{220, 10, 10}, Step{220, 10, 10}}) {
        // Moves the desktop's clock, so the test does not really wait. The six steps give down,
        // double, down (1000 ms is too slow), down (10 pixels is too far), double, down: two
        // double clicks and four plain presses. The third press of a triple click starts a new
        // count and is not a second double click.
        desktop().AdvanceTime(step.waitBefore);
        desktop().Click(step.x, step.y);
        desktop().ProcessMessages();
    }
    EXPECT_EQ(Count(wants, WM_LBUTTONDBLCLK), 2);
    EXPECT_EQ(Count(wants, WM_LBUTTONDOWN), 4);
    desktop().Click(10, 10);
    desktop().Click(10, 10);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(plain, WM_LBUTTONDOWN), 2);
    EXPECT_EQ(Count(plain, WM_LBUTTONDBLCLK), 0);
}

TEST_F(InputTest, LeaveTrackingPostsMouseLeaveOnce) {
    const HWND w = Make(Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE | WS_BORDER);
    desktop().ProcessMessages();
    desktop().MoveMouse(50, 50);
    desktop().ProcessMessages();
    ClearLog();
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = w;
    ASSERT_TRUE(TrackMouseEvent(&track));
    TRACKMOUSEEVENT query;
    query.dwFlags = TME_QUERY;
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, w);
    desktop().MoveMouse(60, 60);
    desktop().MoveMouse(0, 0);  // onto the border: out of the client area
    // The request was used up when the pointer crossed onto the border, so going further away
    // posts nothing more.
    desktop().MoveMouse(200, 200);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_MOUSELEAVE), 1);
    // Tracking a window the pointer is not over leaves at once.
    ASSERT_TRUE(TrackMouseEvent(&track));
    // The leave message is posted, not sent, and reaches the log only here.
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_MOUSELEAVE), 2);
    // No window has this handle, so the request has to be refused.
    track.hwndTrack = 0x7FFFFF;
    EXPECT_FALSE(TrackMouseEvent(&track));
}

TEST_F(InputTest, ModifiersReachTheMessages) {
    const HWND w = Make(Bounds(0, 0, 100, 100));
    desktop().ProcessMessages();
    ClearLog();
    desktop().MoveMouse(5, 5, kmShift | kmCtrl);
    desktop().ProcessMessages();
    ASSERT_EQ(Count(w, WM_MOUSEMOVE), 1);
    EXPECT_EQ(Messages(w, WM_MOUSEMOVE)[0].wParam, MK_SHIFT | MK_CONTROL);
    // GetKeyState sets the high bit of a 16-bit value while a key is down, which makes the result
    // negative.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // This move carries no modifiers, and handling it releases the Shift and Ctrl of the move
    // before.
    desktop().MoveMouse(6, 6);
    desktop().ProcessMessages();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    desktop().Wheel(-120);
    desktop().ProcessMessages();
    ASSERT_EQ(Count(w, WM_MOUSEWHEEL), 1);
    // The distance is the signed high word of wParam; read as unsigned, -120 would come out as
    // 65416.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(Messages(w, WM_MOUSEWHEEL)[0].wParam), -120);
}

TEST_F(InputTest, ClickActivatesAndRaises) {
    const HWND a = Make(Bounds(0, 0, 100, 100));
    const HWND b = Make(Bounds(50, 50, 100, 100));
    desktop().ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    ClearLog();
    // Only a lies here, since b starts at (50, 50).
    desktop().Click(10, 10);
    desktop().ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(desktop().TopLevelWindows().back(), a);
    EXPECT_EQ(Count(a, WM_MOUSEACTIVATE), 1);
    ASSERT_EQ(Count(b, WM_ACTIVATE), 1);
    // The low word holds the activation state; the high word tells whether the window is
    // minimized, so it is masked off.
    EXPECT_EQ(LOWORD(Messages(b, WM_ACTIVATE)[0].wParam), WA_INACTIVE);
    EXPECT_EQ(Count(b, WM_KILLFOCUS), 1);
    EXPECT_EQ(Count(a, WM_SETFOCUS), 1);
    // The click that activates a window is not swallowed: the press still arrives.
    EXPECT_EQ(Count(a, WM_LBUTTONDOWN), 1);

    // Menu windows never take the activation.
    const HWND menu = Make(Bounds(200, 200, 50, 50), WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, a, kMenuWindowClass);
    desktop().Click(210, 210);
    desktop().ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), a);
    // The menu window gets its press although a stays active, so a menu can be used without taking
    // the activation from its owner.
    EXPECT_EQ(Count(menu, WM_LBUTTONDOWN), 1);
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
    const HWND w = Make(Bounds(0, 0, 100, 100));
    const HWND child = Make(Bounds(10, 10, 20, 20), WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, w);
    desktop().ProcessMessages();
    ClearLog();
    desktop().Click(15, 15);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Count(w, WM_LBUTTONDOWN), 1) << "a disabled child lets the click through to its parent";
    EnableWindow(w, FALSE);
    desktop().Click(50, 50);
    desktop().ProcessMessages();
    // Still the one press from before: a disabled top-level window adds none.
    EXPECT_EQ(Count(w, WM_LBUTTONDOWN), 1);
}

TEST_F(InputTest, KeysGoToTheFocusWindowWithCharacters) {
    const HWND a = Make(Bounds(0, 0, 100, 100));
    const HWND child = Make(Bounds(0, 0, 10, 10), WS_CHILD | WS_VISIBLE, 0, a);
    desktop().ProcessMessages();
    // SetFocus returns the window that had the focus, here the parent, which got it when it was
    // activated.
    EXPECT_EQ(SetFocus(child), a);
    ClearLog();
    desktop().PressKey('A', kmShift);
    desktop().PressKey('1');
    desktop().TypeText("é");
    desktop().ProcessMessages();
    const auto chars = Messages(child, WM_CHAR);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('1'));
    // The letter is two bytes in UTF-8 but arrives as one character, 0xE9. Typed text brings no
    // key-down message, which is why three characters go with two key presses.
    EXPECT_EQ(chars[2].wParam, 0xE9u);
    ASSERT_EQ(Count(child, WM_KEYDOWN), 2);
    EXPECT_EQ(Messages(child, WM_KEYDOWN)[0].wParam, static_cast<WPARAM>('A'));
    // The up bit in lParam tells a release from a press.
    EXPECT_EQ(Messages(child, WM_KEYUP)[0].lParam & KF_UP_BIT, KF_UP_BIT);
    EXPECT_EQ(Count(a, WM_KEYDOWN), 0);
}

TEST_F(InputTest, ModifierKeysHeldOnTheirOwnApplyToLaterEvents) {
    const HWND w = Make(Bounds(0, 0, 100, 100));
    desktop().ProcessMessages();
    ClearLog();
    desktop().KeyDown(VK_SHIFT);
    // No modifier is passed: the capital B comes from the Shift key still held. The same call
    // after KeyUp gives a small b.
    desktop().PressKey('B');
    desktop().MoveMouse(3, 4);
    desktop().KeyUp(VK_SHIFT);
    desktop().PressKey('B');
    desktop().ProcessMessages();
    const auto chars = Messages(w, WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('B'));
    EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('b'));
    EXPECT_EQ(Messages(w, WM_MOUSEMOVE).at(0).wParam, MK_SHIFT);
    // A Shift pressed with KeyDown is a key message of its own, while kmShift passed to PressKey
    // adds none.
    EXPECT_EQ(Messages(w, WM_KEYDOWN).at(0).wParam, VK_SHIFT);
}

TEST_F(InputTest, ColourKeyedPixelsLetClicksThrough) {
    // Without WS_EX_NOACTIVATE the first click would raise this window above the keyed one, and
    // the second click would then miss its target.
    const HWND below = Make(Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE);
    const HWND keyed = Make(Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    SetLayeredWindowAttributes(keyed, clFuchsia, 255, LWA_COLORKEY);
    desktop().ProcessMessages();
    Fill(keyed, clFuchsia);
    const HDC dc = GetDC(keyed);
    // The one pixel that differs from the key colour, and so the one place where the upper window
    // can be hit.
    SetPixel(dc, 50, 50, clBlack);
    ReleaseDC(keyed, dc);
    ClearLog();
    desktop().Click(10, 10);
    desktop().Click(50, 50);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(below, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(keyed, WM_LBUTTONDOWN), 1);
}

TEST_F(InputTest, AltMakesSystemKeysAndCloses) {
    const HWND w = Make(Bounds(0, 0, 100, 100));
    desktop().ProcessMessages();
    ClearLog();
    desktop().PressKey('F', kmAlt);
    desktop().ProcessMessages();
    ASSERT_EQ(Count(w, WM_SYSKEYDOWN), 1);
    EXPECT_EQ(Messages(w, WM_SYSKEYDOWN)[0].lParam & KF_ALTDOWN_BIT, KF_ALTDOWN_BIT);
    ASSERT_EQ(Count(w, WM_SYSCHAR), 1);
    // Alt without Shift gives the small letter, although the key code is the capital F.
    EXPECT_EQ(Messages(w, WM_SYSCHAR)[0].wParam, static_cast<WPARAM>('f'));
    ASSERT_EQ(Count(w, WM_SYSCOMMAND), 1);
    EXPECT_EQ(Messages(w, WM_SYSCOMMAND)[0].wParam, SC_KEYMENU);
    desktop().PressKey(VK_F4, kmAlt);
    desktop().ProcessMessages();
    // The default handling of WM_CLOSE destroys the window. The log is kept by the fixture and can
    // still be searched by the old handle.
    EXPECT_EQ(Count(w, WM_CLOSE), 1);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(InputTest, MenuBarInTheNonClientArea) {
    std::vector<UINT> barMessages;
    int paints = 0;
    const HWND w = Make(Bounds(0, 0, 200, 150), WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    // The callbacks hold paints and barMessages by reference, so they must not run after this test
    // returns. The last click closes the window before that.
    MenuBarHook hook;
    hook.height = [](HWND, int) { return 19; };
    hook.paint = [&](HWND, HDC dc, const TRect& bar) {
        ++paints;
        const HBRUSH brush = CreateSolidBrush(clYellow);
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
    };
    hook.message = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& result) {
        // In non-client mouse messages wParam holds the hit code. Returning false passes the rest
        // on, which lets the close button work later.
        if (wp != static_cast<WPARAM>(HTMENU)) return false;
        barMessages.push_back(m);
        result = 0;
        return true;
    };
    ClearLog();
    ASSERT_TRUE(SetMenuBarHook(w, hook));
    TRect bar{}, client{};
    ASSERT_TRUE(GetMenuBarRect(w, &bar));
    // The bar lies inside a frame 3 pixels wide, from 22 to 22 + 19 = 41. That leaves a client
    // area of 200 - 6 = 194 by 150 - 41 - 3 = 106.
    EXPECT_EQ(bar, Rect(3, 22, 197, 41));
    GetClientRect(w, &client);
    EXPECT_EQ(client, Rect(0, 0, 194, 106));
    // Setting the hook shrinks the client area, and the window is told so at once, before messages
    // are processed.
    EXPECT_EQ(Messages(w, WM_SIZE).back().lParam, MAKELPARAM(194, 106));
    desktop().ProcessMessages();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(desktop().Screenshot().At(10, 30), Px(clYellow));

    desktop().Click(20, 30);
    desktop().ProcessMessages();
    EXPECT_EQ(barMessages, (std::vector<UINT>{WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}));
    const int before = paints;
    EXPECT_TRUE(DrawMenuBar(w));
    // One paint more without the message loop: DrawMenuBar draws before it returns.
    EXPECT_EQ(paints, before + 1);
    // Hit-testing names the parts of the frame.
    struct Hit {
        TPoint p;
        LRESULT code;
    };
    // The window stands at (0, 0), so screen points and window points are the same here.
    for (const Hit& h : {Hit{{10, 30}, HTMENU}, Hit{{10, 10}, HTSYSMENU}, Hit{{100, 10}, HTCAPTION}, Hit{{188, 10}, HTCLOSE},
                         Hit{{50, 100}, HTCLIENT}, Hit{{1, 100}, HTBORDER}, Hit{{300, 10}, HTNOWHERE}})
        EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(h.p.X, h.p.Y)), h.code) << h.p.X << "," << h.p.Y;
    // The close button closes.
    desktop().Click(188, 10);
    desktop().ProcessMessages();
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(InputTest, CaptionDragMovesTheWindow) {
    const HWND w = Make(Bounds(10, 10, 200, 100), WS_CAPTION | WS_VISIBLE);
    desktop().ProcessMessages();
    desktop().MoveMouse(50, 20);
    // The press at (50, 20) is on the caption, and the move to (80, 60) adds 30 and 40 to the
    // window's corner: (10, 10) becomes (40, 50).
    desktop().PressButton();
    desktop().MoveMouse(80, 60);
    desktop().ReleaseButton();
    // A move after the release must not drag the window on; with it the corner would end at (50,
    // 80).
    desktop().MoveMouse(90, 90);
    desktop().ProcessMessages();
    TRect r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r, Bounds(40, 50, 200, 100));
}

TEST_F(InputTest, NativeEventsArriveThroughTheBackend) {
    const HWND w = Make(Bounds(100, 50, 100, 100));
    desktop().ProcessMessages();
    ClearLog();
    NativeEvent move;
    move.kind = NativeEventKind::MouseMove;
    // Native points count from the window's own corner: (5, 6) arrives unchanged although the
    // window stands at (100, 50).
    move.point = {5, 6};
    move.window = backend().Stacking().back();
    backend().QueueEvent(move);
    NativeEvent close;
    close.kind = NativeEventKind::Close;
    close.window = move.window;
    // Queued after the move, since the close destroys the window and a later move would find no
    // target.
    backend().QueueEvent(close);
    desktop().ProcessMessages();
    ASSERT_EQ(Count(w, WM_MOUSEMOVE), 1);
    EXPECT_EQ(Messages(w, WM_MOUSEMOVE)[0].lParam, MAKELPARAM(5, 6));
    EXPECT_FALSE(IsWindow(w)) << "the native close request reached WM_CLOSE";
}

} // namespace
} // namespace vb::test
