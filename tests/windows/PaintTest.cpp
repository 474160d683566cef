// Paint requests, the pump and timers.
#include "Fixture.h"

namespace vb::test {
namespace {

// Drives windows through the desktop's message pump and checks what reaches their procedures:
// paint requests, posted messages, filters and timers, with frames and backgrounds checked by
// pixel. A test makes windows, changes something, runs ProcessMessages and then reads its
// counters, the fixture's log or a screenshot. Time moves when a test advances the clock or when
// GetMessageA waits for a timer. The desktop belongs to the fixture and is freed after the test
// body's locals, so a procedure that captures locals by reference may use them for WM_PAINT but
// not for the messages of teardown.
class PaintTest : public DesktopTest {};

// The paint count goes to 1 for the new window, to 2 for two equal requests and to 3 when the
// hidden window shows again. The pump runs in between, with nothing to paint or with the window
// hidden, must leave it unchanged.
TEST_F(PaintTest, InvalidatedAreaIsPaintedOnce) {
    TRect painted{};
    int paints = 0;
    const HWND w = CreateWindowExA(0, "Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0,
                                   [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                       if (m != WM_PAINT) return DefWindowProcA(h, m, wp, lp);
                                       ++paints;
                                       PAINTSTRUCT ps;
                                       // BeginPaint reports the update area in rcPaint and
                                       // validates it, so GetUpdateRect finds nothing left after
                                       // the pump has run.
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
    // The second request for the same area merges with the first: the update rectangle stays {10,
    // 20, 30, 40}, given as edges, and one paint follows.
    InvalidateRect(w, &part, FALSE);
    TRect update{};
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update, part);
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(painted, part);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    // Validating a window that has nothing to paint must not cause a paint of its own.
    ValidateRect(w, nullptr);
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 2);
    // Hidden windows are not asked to paint until they show.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 2);
    ShowWindow(w, SW_SHOW);
    // UpdateWindow calls the procedure directly, so the third paint is counted without another run
    // of the pump.
    UpdateWindow(w);
    EXPECT_EQ(paints, 3);
}

// Make's procedure passes everything on to DefWindowProcA, so the colours seen here come from the
// default handling of WM_PAINT and WM_ERASEBKGND.
TEST_F(PaintTest, DefaultPaintingErasesWithTheBackgroundBrush) {
    const HWND w = Make(Bounds(10, 10, 40, 40));
    const HBRUSH brush = CreateSolidBrush(clTeal);
    SetClassLongPtrA(w, GCL_HBRBACKGROUND, brush);
    // RDW_UPDATENOW paints before the call returns; the screenshot needs no pump run first.
    RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(desktop().Screenshot().At(20, 20), Px(clTeal));
    // The class gets a system colour, written as its index plus one, before the brush is deleted.
    // In the other order the window would keep a background handle that names nothing.
    SetClassLongPtrA(w, GCL_HBRBACKGROUND, COLOR_BTNFACE + 1);
    DeleteObject(brush);
    EXPECT_GE(Count(w, WM_ERASEBKGND), 1);
    // A popup menu window erases in the menu colour inside its raised border.
    const HWND menu = Make(Bounds(100, 100, 50, 50), WS_POPUP | WS_VISIBLE, 0, 0, kMenuWindowClass);
    desktop().ProcessMessages();
    const Surface& s = desktop().Screenshot();
    // The window covers pixels 100 to 149 both ways. From the top left come a light ring at 100, a
    // highlight ring at 101 and then the menu colour from 102 on; the dark shadow is on the last
    // pixel, 149.
    EXPECT_EQ(s.At(110, 110), Px(clMenu));
    EXPECT_EQ(s.At(100, 100), Px(cl3DLight));
    EXPECT_EQ(s.At(149, 149), Px(cl3DDkShadow));
    EXPECT_EQ(s.At(101, 101), Px(clBtnHighlight));
    EXPECT_EQ(s.At(102, 102), Px(clMenu));
    (void)menu;
}

// A paint request that stays unanswered must not be handed out for ever. The first window checks
// that one invalidation gives one WM_PAINT even when nothing is validated, the second that endless
// new requests end at the caller's limit.
TEST_F(PaintTest, ProcedureThatNeverValidatesDoesNotHangThePump) {
    int paints = 0;
    CreateWindowExA(0, "Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0,
                    [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                        if (m == WM_PAINT) {
                            ++paints;
                            return 0;
                        }
                        return DefWindowProcA(h, m, wp, lp);
                    });
    desktop().ProcessMessages();
    EXPECT_EQ(paints, 1);
    // One that invalidates itself on every paint is stopped by the message limit.
    const HWND again = CreateWindowExA(0, "Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0,
                                       [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                           // The default handling comes first because it validates
                                           // the window. Invalidating before it would have the new
                                           // request wiped out, and the paints would stop after
                                           // one.
                                           const LRESULT r = DefWindowProcA(h, m, wp, lp);
                                           if (m == WM_PAINT) InvalidateRect(h, nullptr, FALSE);
                                           return r;
                                       });
    ASSERT_TRUE(again);
    // The result is the number of messages handled, here exactly the limit.
    EXPECT_EQ(desktop().ProcessMessages(50), 50);
}

TEST_F(PaintTest, PostedMessagesAndQuit) {
    const HWND w = Make(Bounds(0, 0, 10, 10));
    desktop().ProcessMessages();
    // Drops the creation messages, so the counts below start from zero.
    ClearLog();
    EXPECT_TRUE(PostMessageA(w, WM_USER + 1, 2, 3));
    EXPECT_FALSE(PostMessageA(0x7FFFFF, WM_USER, 0, 0));
    EXPECT_EQ(Count(w, WM_USER + 1), 0) << "posted, not sent";
    // A sent message goes straight to the procedure and overtakes the posted one, which stays
    // queued. \"Test window\" has 11 characters.
    EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 11);
    MSG m;
    // PM_NOREMOVE leaves the message in the queue; the pump run below still has to deliver it
    // once.
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    // The quit request is made before the last post, yet both posted messages must still arrive.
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
    // A filter that returns true swallows the message; false lets it go on to the window. So
    // WM_USER is counted here and WM_USER + 1 in the window's log.
    const int id = desktop().AddMessageFilter([&](const MSG& m) {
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
    // With the filter gone the same message reaches the window.
    PostMessageA(w, WM_USER, 0, 0);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_USER), 1);
}

// Checks the clock to the millisecond. The steps 99 + 1 + 1000 + 1000 + 50 give the 2150 expected
// from GetTickCount, so changing one AdvanceTime call changes the later sums too.
TEST_F(PaintTest, TimersRunOnTheVirtualClock) {
    const HWND w = Make(Bounds(0, 0, 10, 10));
    desktop().ProcessMessages();
    ClearLog();
    EXPECT_EQ(SetTimer(w, 7, 100), 7u);
    // One millisecond short of the period of 100, so nothing may be due yet.
    desktop().AdvanceTime(99);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_TIMER), 0);
    desktop().AdvanceTime(1);
    desktop().ProcessMessages();
    ASSERT_EQ(Count(w, WM_TIMER), 1);
    EXPECT_EQ(Messages(w, WM_TIMER)[0].wParam, 7u);
    // Ten periods pass in one step, but the count rises from 1 to 2.
    desktop().AdvanceTime(1000);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_TIMER), 2) << "a late timer is delivered once";
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    desktop().AdvanceTime(1000);
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_TIMER), 2);

    int calls = 0;
    // With no window, SetTimer picks the id itself and the callback is called in place of a window
    // procedure. The returned id is needed to kill the timer.
    const UINT_PTR id = SetTimer(0, 0, 50, [&](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    EXPECT_NE(id, 0u);
    desktop().AdvanceTime(50);
    desktop().ProcessMessages();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GetTickCount(), 2150u);
    // A message loop that waits lets the clock run to the next timer.
    MSG m;
    // This timer repeats every 50 ms and would come due before the 500 ms one, so it has to go
    // before the wait.
    KillTimer(0, id);
    SetTimer(w, 2, 500);
    // Nothing is queued, so the wait moves the clock from 2150 to 2650, when the new timer is due.
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_EQ(GetTickCount(), 2650u);
    KillTimer(w, 2);
    // Timers die with their window.
    SetTimer(w, 1, 10);
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 1));
}

// The window covers x 20 to 139 and y 20 to 99. Inside a frame of 3 pixels the caption takes rows
// 23 to 40, the line below it is row 41 and the client area starts at row 42.
TEST_F(PaintTest, NonClientPaintingDrawsTheFrame) {
    const HWND w = CreateWindowExA(0, "Test", "Caption", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 120, 80, 0, 0,
                                   0, {});
    desktop().ProcessMessages();
    const Surface& s = desktop().Screenshot();
    EXPECT_EQ(s.At(20, 20), Px(cl3DLight)) << "raised outer edge";
    EXPECT_EQ(s.At(21, 21), Px(clBtnHighlight));
    EXPECT_EQ(s.At(139, 99), Px(cl3DDkShadow));
    EXPECT_EQ(s.At(23, 23 + 17), Px(clActiveCaption)) << "the gradient starts with the caption colour";
    EXPECT_EQ(s.At(23, 23 + 18), Px(clBtnFace)) << "the line below the caption";
    EXPECT_EQ(s.At(60, 60), Px(clBtnFace));
    // Deactivated, the caption takes the inactive colours.
    const HWND other = Make(Bounds(300, 200, 10, 10));
    desktop().ProcessMessages();
    // The same pixel as in the caption check above, 23 + 17 = 40, now that the new window has
    // taken the activation.
    EXPECT_EQ(desktop().Screenshot().At(23, 40), Px(clInactiveCaption));
    (void)w;
    (void)other;
}

// Windows are asked to paint bottom to top, parents before their children; a window invalidated
// after later ones painted, or shown with its children after they were invalidated, is asked
// again; a filter for one window asks only it and its descendants.
TEST_F(PaintTest, WindowsPaintInTheirOrderWhateverChangesBetween) {
    std::vector<HWND> painted;
    // The rectangles are edges, not sizes: {50, 50, 250, 250} makes a window of 200 by 200. A
    // child's rectangle is relative to its parent's client area.
    const auto make = [&](TRect rect, DWORD style, HWND parent) {
        return CreateWindowExA(0, "Test", "", style, rect.Left, rect.Top, rect.Width(), rect.Height(), parent, 0, 0,
                               [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                   if (m == WM_PAINT) painted.push_back(h);
                                   return DefWindowProcA(h, m, wp, lp);
                               });
    };
    const HWND back = make({0, 0, 200, 200}, WS_POPUP | WS_VISIBLE, 0);
    const HWND front = make({50, 50, 250, 250}, WS_POPUP | WS_VISIBLE, 0);
    const HWND a = make({0, 0, 50, 50}, WS_CHILD | WS_VISIBLE, back);
    const HWND a1 = make({0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, a);
    const HWND b = make({50, 0, 100, 50}, WS_CHILD | WS_VISIBLE, back);
    const HWND c = make({0, 0, 50, 50}, WS_CHILD | WS_VISIBLE, front);
    desktop().ProcessMessages();
    // A parent is followed by its whole subtree before its next sibling: a1 comes between a and b.
    EXPECT_EQ(painted, (std::vector<HWND>{back, a, a1, b, front, c}));

    // The last painted first, then one before it: both once, in order.
    painted.clear();
    InvalidateRect(c, nullptr, FALSE);
    InvalidateRect(a1, nullptr, FALSE);
    desktop().ProcessMessages();
    EXPECT_EQ(painted, (std::vector<HWND>{a1, c}));

    // A window painting asks for a paint of one painted before it.
    painted.clear();
    const HWND asker = make({0, 0, 50, 50}, WS_CHILD | WS_VISIBLE, front);
    // The flag limits the request to the first paint of this window. Since a comes earlier in the
    // order, the pump has to go back for it after passing it.
    SetWindowProc(asker, [&, asked = false](HWND h, UINT m, WPARAM wp, LPARAM lp) mutable -> LRESULT {
        if (m == WM_PAINT) {
            painted.push_back(h);
            if (!asked) InvalidateRect(a, nullptr, FALSE);
            asked = true;
        }
        return DefWindowProcA(h, m, wp, lp);
    });
    desktop().ProcessMessages();
    EXPECT_EQ(painted, (std::vector<HWND>{asker, a}));

    // Children invalidated while their parent is hidden paint when it shows.
    painted.clear();
    ShowWindow(a, SW_HIDE);
    desktop().ProcessMessages();
    // Hiding a window may lead to paints of its own; they are dropped so that the check below sees
    // just the effect of invalidating a1.
    painted.clear();
    InvalidateRect(a1, nullptr, FALSE);
    desktop().ProcessMessages();
    EXPECT_TRUE(painted.empty());
    ShowWindow(a, SW_SHOWNA);
    desktop().ProcessMessages();
    EXPECT_EQ(painted, (std::vector<HWND>{a, a1}));

    // A filter takes the window and its descendants only, and leaves the others waiting.
    painted.clear();
    InvalidateRect(b, nullptr, FALSE);
    InvalidateRect(a1, nullptr, FALSE);
    InvalidateRect(c, nullptr, FALSE);
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, front, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(m.hwnd, c);
    // Peeking only reports the request. Dispatching runs the procedure, which records c and
    // validates it, so the next peek for this subtree finds nothing.
    DispatchMessageA(&m);
    EXPECT_FALSE(PeekMessageA(&m, front, WM_PAINT, WM_PAINT, PM_REMOVE));
    // This message is not dispatched, so a1 stays invalid although PM_REMOVE was given, and the
    // pump run below still paints it.
    ASSERT_TRUE(PeekMessageA(&m, a, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a1);
    desktop().ProcessMessages();
    EXPECT_EQ(painted, (std::vector<HWND>{c, a1, b}));

    // Windows made and destroyed while others wait.
    painted.clear();
    InvalidateRect(b, nullptr, FALSE);
    // Takes a1 along, so neither may be asked again; b keeps its place before the newer d.
    DestroyWindow(a);
    const HWND d = make({0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, back);
    desktop().ProcessMessages();
    EXPECT_EQ(painted, (std::vector<HWND>{b, d}));
}

// The pump looks at each window a bounded number of times to paint a form of many children,
// however many there are, and at few once they are painted.
TEST_F(PaintTest, FindingTheWindowsToPaintGrowsWithTheirCount) {
    // Returns the steps per child for the first painting, and the plain number of steps for
    // repainting one child.
    const auto stepsPerChild = [&](int count) {
        const HWND form = CreateWindowExA(0, "Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, 0, 0, 0, {});
        // The remainder by 290 keeps a child of 10 pixels inside the form: at most 289 + 10 = 299
        // of 300.
        for (int i = 0; i < count; ++i)
            CreateWindowExA(0, "Test", "", WS_CHILD | WS_VISIBLE, i % 290, i % 290, 10, 10, form, 0, 0, {});
        const std::uint64_t before = desktop().PaintSteps();
        // The limit is far above the 5001 windows of the larger form, so one run can paint them
        // all.
        desktop().ProcessMessages(1000000);
        const std::uint64_t painting = desktop().PaintSteps() - before;
        // One child again: the look goes no further back than it.
        HWND last = GetWindow(form, GW_CHILD);
        InvalidateRect(last, nullptr, FALSE);
        const std::uint64_t again = desktop().PaintSteps();
        desktop().ProcessMessages();
        const std::uint64_t repaint = desktop().PaintSteps() - again;
        // The next, larger measurement must not walk over this form's windows.
        DestroyWindow(form);
        return std::pair{static_cast<double>(painting) / count, repaint};
    };
    const auto [small, smallRepaint] = stepsPerChild(500);
    const auto [large, largeRepaint] = stepsPerChild(5000);
    // A search that began at the first window each time would cost about half the count per child:
    // some 250 steps for 500 children and 2500 for 5000. A fixed bound for both sizes rules that
    // out.
    EXPECT_LE(small, 3.0);
    EXPECT_LE(large, 3.0) << "finding the next window to paint walks the windows before it";
    EXPECT_LE(smallRepaint, 4u);
    EXPECT_LE(largeRepaint, 4u);
}

} // namespace
} // namespace vb::test
