// What the desktop tells its backend and takes from it: roles and owners, incremental presents,
// the grab while a menu tracks, focus, native configure and activation events, native key text.
#include "tests/windows/Fixture.h"

#include "platform/windows/Monitors.h"

namespace vb::test {
namespace {

// Drives the desktop through window calls and queued native events, then compares the headless
// backend's records with the window state. Data flows both ways: the pump carries roles, titles,
// dirty rectangles and grabs out to the backend, and brings configure, activation, key and pointer
// events in. The tests therefore run ProcessMessages between a change and its check, except where
// an effect must be immediate. The two helpers that search the native records link an HWND to its
// native window.
class NativeSideTest : public DesktopTest {
protected:
    // A caption without a sizing border, which is what makes the native window fixed in size.
    HWND Form(TRect rect) { return Make(rect, WS_CAPTION | WS_SYSMENU | WS_VISIBLE); }
    HWND MenuWindow(TRect rect, HWND owner) {
        return CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuWindowClass, "", WS_POPUP | WS_VISIBLE, rect.Left,
                               rect.Top, rect.Width(), rect.Height(), owner, 0, 0, nullptr);
    }
    // The records are keyed by native id, so the HWND is found by a scan. A miss is reported as a
    // test failure but still returns an empty record, and the caller can go on reading fields.
    const HeadlessBackend::NativeRecord& Native(HWND hwnd) {
        const auto& all = backend().NativeWindows();
        for (const auto& [id, record] : all)
            if (record.state.window == hwnd) return record;
        // Static because the function returns a reference, which must outlive the call.
        static const HeadlessBackend::NativeRecord none;
        ADD_FAILURE() << "no native window for " << hwnd;
        return none;
    }
    // The reverse lookup, from HWND to native id. It gives 0 when there is none and, unlike
    // Native, reports no failure.
    NativeWindow NativeOf(HWND hwnd) {
        for (const auto& [id, record] : backend().NativeWindows())
            if (record.state.window == hwnd) return id;
        return 0;
    }
};

TEST_F(NativeSideTest, RolesOwnersAndTitles) {
    const HWND form = Form(Bounds(10, 10, 200, 150));
    SetWindowTextA(form, "Form1");
    // Empty and never shown, a window that exists just to own others. It still has a native
    // record, which is checked below.
    const HWND owner = Make(Bounds(0, 0, 0, 0), WS_POPUP, WS_EX_TOOLWINDOW);
    const HWND menu = MenuWindow(Bounds(60, 60, 80, 100), owner);
    desktop().ProcessMessages();
    EXPECT_EQ(Native(form).state.role, WindowRole::Normal);
    EXPECT_EQ(Native(form).state.title, "Form1");
    EXPECT_TRUE(Native(form).state.fixedSize);
    EXPECT_EQ(Native(owner).state.role, WindowRole::Popup);
    EXPECT_EQ(Native(menu).state.role, WindowRole::PopupMenu);
    // The menu's owner is hidden: it belongs to the form it opens over.
    EXPECT_EQ(Native(menu).state.owner, NativeOf(form));
    // WS_OVERLAPPEDWINDOW brings the sizing border and the maximize box, so both answers flip
    // compared with the form.
    const HWND sizable = Make(Bounds(0, 0, 50, 50), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    desktop().ProcessMessages();
    EXPECT_FALSE(Native(sizable).state.fixedSize);
    EXPECT_TRUE(Native(sizable).state.canMaximize);
}

TEST_F(NativeSideTest, PaintingPresentsOnlyThePaintedPart) {
    const HWND w = Make(Bounds(20, 20, 100, 80));
    desktop().ProcessMessages();
    // The first present covers the whole window. The rectangle is relative to the window, so it
    // starts at 0, 0 although the window stands at 20, 20.
    EXPECT_EQ(Native(w).lastDirty, Rect(0, 0, 100, 80));
    // Counted from here, so it does not matter how many presents creation took.
    const int before = Native(w).presents;
    // Rect takes edges where Bounds takes a size: this part is 20 by 20, from (10, 20) to (30,
    // 40).
    const TRect part = Rect(10, 20, 30, 40);
    InvalidateRect(w, &part, FALSE);
    desktop().ProcessMessages();
    EXPECT_EQ(Native(w).presents, before + 1);
    EXPECT_EQ(Native(w).lastDirty, part);
    // Nothing changed: nothing is presented.
    desktop().ProcessMessages();
    EXPECT_EQ(Native(w).presents, before + 1);
}

TEST_F(NativeSideTest, TheGrabIsHeldWhileAMenuShowsWithTheCapture) {
    const HWND form = Form(Bounds(10, 10, 200, 150));
    const HWND owner = Make(Bounds(0, 0, 0, 0), WS_POPUP, WS_EX_TOOLWINDOW);
    desktop().ProcessMessages();
    SetCapture(owner);  // a capture alone, without a menu, is no grab
    desktop().ProcessMessages();
    EXPECT_FALSE(backend().CurrentGrab().pointer);
    // The capture is already held, so the menu's appearance is what completes the condition for
    // the grab.
    const HWND menu = MenuWindow(Bounds(60, 60, 80, 100), owner);
    desktop().ProcessMessages();
    EXPECT_TRUE(backend().CurrentGrab().pointer);
    EXPECT_TRUE(backend().CurrentGrab().keyboard);
    // Released with the capture at once, before the pump runs again.
    ReleaseCapture();
    EXPECT_FALSE(backend().CurrentGrab().pointer);
    SetCapture(owner);
    desktop().ProcessMessages();
    EXPECT_TRUE(backend().CurrentGrab().pointer);
    // The capture is still set this time; losing the menu is enough to end the grab.
    DestroyWindow(menu);
    desktop().ProcessMessages();
    EXPECT_FALSE(backend().CurrentGrab().pointer);
    // Taken, released by ReleaseCapture, taken again, released with the menu. The capture without
    // a menu added no entry, and neither did pumping with an unchanged state.
    EXPECT_EQ(backend().GrabChanges().size(), 4u);
    (void)form;
}

TEST_F(NativeSideTest, NativeConfigureAndActivation) {
    const HWND a = Form(Bounds(10, 10, 100, 80));
    const HWND b = Form(Bounds(150, 10, 100, 80));
    desktop().ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), b);
    // Stops the test here if the list is empty, since back() on an empty vector is undefined.
    ASSERT_FALSE(backend().Activations().empty());
    EXPECT_EQ(backend().Activations().back(), NativeOf(b));

    // Both events are queued before one pump run, so the move and the activation are handled in
    // order within it.
    NativeEvent moved;
    moved.kind = NativeEventKind::Configure;
    moved.window = NativeOf(a);
    moved.rect = Bounds(30, 40, 120, 90);
    backend().QueueEvent(moved);
    NativeEvent focus;
    focus.kind = NativeEventKind::Activate;
    focus.window = NativeOf(a);
    focus.active = true;
    backend().QueueEvent(focus);
    // Taken before the pump, so that a request made while handling the activation would show as a
    // higher count.
    const std::size_t asked = backend().Activations().size();
    desktop().ProcessMessages();
    TRect r{};
    GetWindowRect(a, &r);
    EXPECT_EQ(r, Bounds(30, 40, 120, 90));
    EXPECT_EQ(GetActiveWindow(), a);
    // Focused natively already: the desktop does not ask again.
    EXPECT_EQ(backend().Activations().size(), asked);
}

TEST_F(NativeSideTest, KeysCarryTheNativeLayoutsText) {
    const HWND w = Form(Bounds(10, 10, 100, 80));
    desktop().ProcessMessages();
    NativeEvent key;
    key.kind = NativeEventKind::KeyDown;
    key.virtualKey = 'Q';
    key.character = U'a';  // a French layout: the Q key writes an a
    // Tells the desktop to take the text from the event and not to work it out from the virtual
    // key.
    key.textFromKey = true;
    backend().QueueEvent(key);
    key.kind = NativeEventKind::KeyDown;
    key.virtualKey = VK_LEFT;
    // The same event is reused and textFromKey is still true, so a zero character means the key
    // writes nothing and no WM_CHAR may follow.
    key.character = 0;
    backend().QueueEvent(key);
    // Drops the messages of creation and first painting; the queued keys are not handled until the
    // pump runs.
    ClearLog();
    desktop().ProcessMessages();
    const auto chars = Messages(w, WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(U'a'));
    // Injected keys keep the desktop's own US layout.
    desktop().PressKey('Q');
    desktop().ProcessMessages();
    // The log was not cleared in between, so the injected key's character is the second entry.
    ASSERT_EQ(Messages(w, WM_CHAR).size(), 2u);
    EXPECT_EQ(Messages(w, WM_CHAR)[1].wParam, static_cast<WPARAM>(U'q'));
}

TEST_F(NativeSideTest, APointerOverAnotherProgramsWindowHitsNothingOfOurs) {
    const HWND w = Make(Bounds(20, 20, 100, 80));
    desktop().ProcessMessages();
    NativeEvent press;
    press.kind = NativeEventKind::ButtonDown;
    press.point = {50, 50};
    // The point lies inside the window, which spans 20 to 120 across and 20 to 100 down. The flag
    // alone keeps the press from it.
    press.outside = true;
    backend().QueueEvent(press);
    ClearLog();
    desktop().ProcessMessages();
    EXPECT_EQ(Count(w, WM_LBUTTONDOWN), 0);
    // The desktop remembers that the pointer is outside, so even a direct query at this point
    // misses the window.
    EXPECT_EQ(WindowFromPoint({50, 50}), GetDesktopWindow());
    // Injected movement puts the pointer back over the desktop's own windows, and the same point
    // hits again.
    desktop().MoveMouse(50, 50);
    desktop().ProcessMessages();
    EXPECT_EQ(WindowFromPoint({50, 50}), w);
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {

class MonitorTest : public DesktopTest {
protected:
    // Two monitors of 200 by 300 side by side, with one work area that spans both and leaves out
    // the top 20 rows.
    MonitorTest() : DesktopTest(HeadlessOptions{true, {Bounds(0, 0, 200, 300), Bounds(200, 0, 200, 300)}, Bounds(0, 20, 400, 280)}) {}
};

TEST_F(MonitorTest, MonitorsAndWorkAreasComeFromTheBackend) {
    const HMONITOR left = MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONULL);
    const HMONITOR right = MonitorFromPoint({250, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(left, 0u);
    ASSERT_NE(right, 0u);
    EXPECT_NE(left, right);
    EXPECT_EQ(MonitorFromPoint({900, 10}, MONITOR_DEFAULTTONULL), 0u);
    // x = 900 is nearer to the right monitor, which ends at 400, than to the left one, which ends
    // at 200.
    EXPECT_EQ(MonitorFromPoint({900, 10}, MONITOR_DEFAULTTONEAREST), right);
    EXPECT_EQ(MonitorFromPoint({900, 10}, MONITOR_DEFAULTTOPRIMARY), left);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoA(right, &info));
    EXPECT_EQ(info.rcMonitor, Bounds(200, 0, 200, 300));
    // The shared work area cut to this monitor: x from 200 to 400 and y from 20 to 300.
    EXPECT_EQ(info.rcWork, Bounds(200, 20, 200, 280));
    EXPECT_EQ(info.dwFlags, 0u);
    // Most of the rectangle lies on the right monitor.
    const TRect r = Bounds(150, 50, 200, 20);
    // The rectangle runs from 150 to 350, so 50 columns lie on the left monitor and 150 on the
    // right.
    EXPECT_EQ(MonitorFromRect(&r, MONITOR_DEFAULTTONULL), right);
    TRect work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // This query answers for the primary monitor, so the width is 200 and not the 400 of the
    // shared area.
    EXPECT_EQ(work, Bounds(0, 20, 200, 280));
    EXPECT_FALSE(GetMonitorInfoA(7, &info));
}

// Uses the plain fixture, whose options name no monitors: the 400 by 300 screen then acts as one
// primary monitor, and its work area is the whole screen.
TEST_F(DesktopTest, WithoutMonitorsTheScreenIsTheOne) {
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({5, 5}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcMonitor, Rect(0, 0, 400, 300));
    EXPECT_EQ(info.rcWork, Rect(0, 0, 400, 300));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
}

} // namespace
} // namespace vb::test
