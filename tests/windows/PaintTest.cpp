// Paint requests, the pump and timers.
#include "Fixture.h"

namespace vb::test {
namespace {

// Follows a window from invalidation to pixels, and messages and timers from their source to the
// window procedure. Invalid areas gather until the pump or an explicit update asks the procedure
// to paint; posted messages wait for the pump as well. Time moves when a test advances it or when
// a waiting GetMessageA needs the next timer. Tests that count messages therefore pump once and
// clear the log first.
class PaintTest : public DesktopTest {};

TEST_F(PaintTest, InvalidatedAreaIsPaintedOnce) {
    TRect painted{};
    int paints = 0;
    const HWND w = CreateWindowExA(0, "Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0,
                                   [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                       // Everything but WM_PAINT takes the default route, so the
                                       // counter sees paint requests alone.
                                       if (m != WM_PAINT) return DefWindowProcA(h, m, wp, lp);
                                       ++paints;
                                       PAINTSTRUCT ps;
                                       // BeginPaint marks the update area as valid and reports it
                                       // in rcPaint. Without it the area would stay pending;
                                       // EndPaint must follow to give back the DC.
                                       const HDC dc = BeginPaint(h, &ps);
                                       painted = ps.rcPaint;
                                       const HBRUSH brush = CreateSolidBrush(clRed);
                                       FillRect(dc, &ps.rcPaint, brush);
                                       DeleteObject(brush);
                                       EndPaint(h, &ps);
                                       return 0;
                                   });
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 1) << "a new window is painted whole";
    EXPECT_EQ(painted, Rect(0, 0, 100, 100));
    const TRect part{10, 20, 30, 40};
    InvalidateRect(w, &part, FALSE);
    // The second request for the same area merges with the first, so a single paint follows.
    InvalidateRect(w, &part, FALSE);
    TRect update{};
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update, part);
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(painted, part);
    // Painting used up the update area, so there is nothing left to report.
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    ValidateRect(w, nullptr);
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 2);
    // Hidden windows are not asked to paint until they show.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 2);
    ShowWindow(w, SW_SHOW);
    // Paints at once: the count rises with no pump run in between.
    UpdateWindow(w);
    EXPECT_EQ(paints, 3);
}

TEST_F(PaintTest, DefaultPaintingErasesWithTheBackgroundBrush) {
    const HWND w = Make(Bounds(10, 10, 40, 40));
    const HBRUSH brush = CreateSolidBrush(clTeal);
    SetClassLongPtrA(w, GCL_HBRBACKGROUND, brush);
    // RDW_UPDATENOW makes the erase and paint happen before the call returns, so the screenshot
    // needs no pump.
    RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(desktop().Screenshot().At(20, 20), Px(clTeal));
    // The class must let go of the brush before it is deleted. A system colour can stand in for a
    // brush handle as its index plus one, which keeps index 0 apart from "no brush".
    SetClassLongPtrA(w, GCL_HBRBACKGROUND, COLOR_BTNFACE + 1);
    DeleteObject(brush);
    EXPECT_GE(Count(w, WM_ERASEBKGND), 1);
    // A popup menu window erases in the menu colour inside its raised border.
    const HWND menu = Make(Bounds(100, 100, 50, 50), WS_POPUP | WS_VISIBLE, 0, 0, kMenuWindowClass);
    desktop().ProcessMessages();
    const Surface& s = desktop().Screenshot();
    EXPECT_EQ(s.At(110, 110), Px(clMenu));
    EXPECT_EQ(s.At(100, 100), Px(cl3DLight));
    // The last pixel of the window: 100 + 50 - 1 = 149.
    EXPECT_EQ(s.At(149, 149), Px(cl3DDkShadow));
    EXPECT_EQ(s.At(101, 101), Px(clBtnHighlight));
    // The border shades take two pixels at this corner; the third already has the menu colour.
    EXPECT_EQ(s.At(102, 102), Px(clMenu));
    (void)menu;
}

TEST_F(PaintTest, ProcedureThatNeverValidatesDoesNotHangThePump) {
    int paints = 0;
    CreateWindowExA(0, "Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0,
                    [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                        if (m == WM_PAINT) {
                            ++paints;
                            // Returns without BeginPaint or ValidateRect, so the procedure never
                            // clears the area itself. The pump must still come to an end, after
                            // one request.
                            return 0;
                        }
                        return DefWindowProcA(h, m, wp, lp);
                    });
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 1);
    // One that invalidates itself on every paint is stopped by the message limit.
    const HWND again = CreateWindowExA(0, "Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0,
                                       [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                           const LRESULT r = DefWindowProcA(h, m, wp, lp);
                                           // The default handling has just validated the window;
                                           // invalidating it again leaves a new paint request
                                           // waiting each time.
                                           if (m == WM_PAINT) InvalidateRect(h, nullptr, FALSE);
                                           return r;
                                       });
    ASSERT_TRUE(again);
    // The argument caps the messages handled in this run and the result is how many were, so 50
    // means the cap ended it.
    EXPECT_EQ(desktop().ProcessMessages(50), 50);
}

TEST_F(PaintTest, PostedMessagesAndQuit) {
    const HWND w = Make(Bounds(0, 0, 10, 10));
    desktop().ProcessMessages();
    ClearLog();
    EXPECT_TRUE(PostMessageA(w, WM_USER + 1, 2, 3));
    // A handle that names no window, so the post fails at once.
    EXPECT_FALSE(PostMessageA(0x7FFFFF, WM_USER, 0, 0));
    EXPECT_EQ(Count(w, WM_USER + 1), 0) << "posted, not sent";
    // A sent message is answered directly, past the posted one still waiting. "Test window" has 11
    // characters.
    EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 11);
    MSG m;
    // PM_NOREMOVE leaves the message in the queue, so the pump below can still deliver it.
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    // Asked for before the next post, to show that quitting does not overtake messages posted
    // later.
    PostQuitMessage(3);
    PostMessageA(w, WM_USER + 2, 0, 0);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_USER + 1), 1);
    EXPECT_EQ(Count(w, WM_USER + 2), 1) << "WM_QUIT comes after the posted messages";
    EXPECT_TRUE(desktop().QuitRequested());
    EXPECT_EQ(desktop().ExitCode(), 3);
    // A message loop on a headless desktop ends when nothing can arrive any more.
    EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
}

TEST_F(PaintTest, MessageFiltersSeeMessagesFirst) {
    const HWND w = Make(Bounds(0, 0, 10, 10));
    desktop().ProcessMessages();
    ClearLog();
    int seen = 0;
    const int id = desktop().AddMessageFilter([&](const MSG& m) {
        // Returning false lets a message go on to its window; returning true, as below, swallows
        // it.
        if (m.message != WM_USER) return false;
        ++seen;
        return true;
    });
    PostMessageA(w, WM_USER, 0, 0);
    PostMessageA(w, WM_USER + 1, 0, 0);
    desktop().ProcessMessages();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Count(w, WM_USER), 0);
    EXPECT_EQ(Count(w, WM_USER + 1), 1);
    desktop().RemoveMessageFilter(id);
    PostMessageA(w, WM_USER, 0, 0);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_USER), 1);
}

TEST_F(PaintTest, TimersRunOnTheVirtualClock) {
    const HWND w = Make(Bounds(0, 0, 10, 10));
    desktop().ProcessMessages();
    ClearLog();
    EXPECT_EQ(SetTimer(w, 7, 100), 7u);
    // One millisecond short of the period, so nothing is due; the next step of 1 reaches it
    // exactly.
    desktop().AdvanceTime(99);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_TIMER), 0);
    desktop().AdvanceTime(1);
    desktop().ProcessMessages();
    ASSERT_EQ(Count(w, WM_TIMER), 1);
    EXPECT_EQ(Messages(w, WM_TIMER)[0].wParam, 7u);
    // Ten periods pass in one step, yet missed ticks are not made up.
    desktop().AdvanceTime(1000);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_TIMER), 2) << "a late timer is delivered once";
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    desktop().AdvanceTime(1000);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_TIMER), 2);

    int calls = 0;
    // With no window and an id of 0 the desktop picks the id itself. The tick goes to the
    // callback, still from within the pump.
    const UINT_PTR id = SetTimer(0, 0, 50, [&](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    EXPECT_NE(id, 0u);
    desktop().AdvanceTime(50);
    desktop().ProcessMessages();
    EXPECT_EQ(calls, 1);
    // The sum of the steps so far: 99 + 1 + 1000 + 1000 + 50.
    EXPECT_EQ(GetTickCount(), 2150u);
    // A message loop that waits lets the clock run to the next timer.
    MSG m;
    // This timer has a period of 50 and would otherwise come due before the one of 500.
    KillTimer(0, id);
    SetTimer(w, 2, 500);
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 2u);
    // The wait moved the clock by exactly the timer's period: 2150 + 500.
    EXPECT_EQ(GetTickCount(), 2650u);
    KillTimer(w, 2);
    // Timers die with their window.
    SetTimer(w, 1, 10);
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 1));
}

TEST_F(PaintTest, NonClientPaintingDrawsTheFrame) {
    const HWND w = CreateWindowExA(0, "Test", "Caption", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 120, 80, 0, 0,
                                   0, {});
    desktop().ProcessMessages();
    const Surface& s = desktop().Screenshot();
    EXPECT_EQ(s.At(20, 20), Px(cl3DLight)) << "raised outer edge";
    EXPECT_EQ(s.At(21, 21), Px(clBtnHighlight));
    // The last pixel of the window: 20 + 120 - 1 across and 20 + 80 - 1 down.
    EXPECT_EQ(s.At(139, 99), Px(cl3DDkShadow));
    // The frame is 3 pixels wide and the caption 18 rows high, so row 23 + 17 is the caption's
    // last and 23 + 18 the line below it.
    EXPECT_EQ(s.At(23, 23 + 17), Px(clActiveCaption)) << "the gradient starts with the caption colour";
    EXPECT_EQ(s.At(23, 23 + 18), Px(clBtnFace)) << "the line below the caption";
    EXPECT_EQ(s.At(60, 60), Px(clBtnFace));
    // Deactivated, the caption takes the inactive colours.
    const HWND other = Make(Bounds(300, 200, 10, 10));
    desktop().ProcessMessages();
    // The same pixel as before. Showing the second window took the activation away, and the pump
    // repainted the frame.
    EXPECT_EQ(desktop().Screenshot().At(23, 40), Px(clInactiveCaption));
    (void)w;
    (void)other;
}

} // namespace
} // namespace vb::test
