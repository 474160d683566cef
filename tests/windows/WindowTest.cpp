// The window table: creation, geometry, DCs, window longs, regions, destruction.
#include "Fixture.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/windows/Monitors.h"

namespace vb::test {
namespace {

// Checks the window table through the calls a program makes: where client areas lie, what a handle
// means after its window is gone, who frees DCs and regions, and which messages creation, showing
// and destruction send in what order. Windows made with Make log their messages, and an empty
// procedure serves where no log is needed. Ownership is checked by comparing GDI object counts
// with a baseline, drawing by reading pixels from a screenshot. The fixture gives every test a
// fresh desktop, so WindowCount starts at zero.
class WindowTest : public DesktopTest {};

TEST_F(WindowTest, NonClientLayoutOfEachKind) {
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        const char* cls;
        TRect client;  // in window coordinates, for a 200 x 100 window
    };
    // The client rectangle is the window less its frame. For the fixed form the top is 3 of frame
    // + 18 of caption + 1 line = 22, and the bottom is 100 - 3 = 97. A sizable frame is one pixel
    // wider on all sides, and a tool window's caption is three rows lower, giving 19.
    const Case cases[] = {
        {"plain popup", WS_POPUP, 0, "Test", {0, 0, 200, 100}},
        {"bordered popup", WS_POPUP | WS_BORDER, 0, "Test", {1, 1, 199, 99}},
        {"popup menu window", WS_POPUP, 0, kMenuWindowClass, {3, 3, 197, 97}},
        {"fixed form", WS_CAPTION | WS_SYSMENU, 0, "Test", {3, 22, 197, 97}},
        {"sizable form", WS_OVERLAPPEDWINDOW, 0, "Test", {4, 23, 196, 96}},
        {"tool window", WS_CAPTION, WS_EX_TOOLWINDOW, "Test", {3, 19, 197, 97}},
        {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, "Test", {2, 2, 198, 98}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND w = CreateWindowExA(c.exStyle, c.cls, "", c.style, 100, 50, 200, 100, 0, 0, 0, {});
        ASSERT_TRUE(w);
        TRect wr{}, cr{};
        ASSERT_TRUE(GetWindowRect(w, &wr));
        ASSERT_TRUE(GetClientRect(w, &cr));
        EXPECT_EQ(wr, Rect(100, 50, 300, 150));
        // A client rectangle starts at 0, 0 whatever the frame; the fixed form gives 194 by 75.
        // Its place shows in ClientToScreen instead, which maps the origin to (103, 72).
        EXPECT_EQ(cr, Rect(0, 0, c.client.Width(), c.client.Height()));
        TPoint origin{0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin, Point(100 + c.client.Left, 50 + c.client.Top));
        ScreenToClient(w, &origin);
        EXPECT_EQ(origin, Point(0, 0));
        DestroyWindow(w);
    }
}

// A handle must stay dead once its window is destroyed, even if a new window takes over its place
// in the table.
TEST_F(WindowTest, ClientRectFailsForNoWindowAndDeadWindows) {
    // Recognisable values, to show that the failing calls write nothing.
    TRect r{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(0, &r));
    const HWND w = Make(Bounds(0, 0, 10, 10));
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(GetClientRect(w, &r));
    EXPECT_FALSE(GetWindowRect(w, &r));
    EXPECT_EQ(r, Rect(1, 2, 3, 4)) << "a failed call leaves the rectangle alone";
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(GetDC(w), 0u);
    // Zero is also a valid old value, so the failure shows in GetLastError.
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The window made next may take the place the dead one had: the old handle still names nothing.
    const HWND next = Make(Bounds(0, 0, 10, 10));
    ASSERT_TRUE(next);
    EXPECT_NE(next, w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(GetClientRect(w, &r));
    // Counts the new window alone; the destroyed one is no longer in the table.
    EXPECT_EQ(desktop().WindowCount(), 1);
}

TEST_F(WindowTest, ClientAndWindowDcOrigins) {
    const HWND w = Make(Bounds(100, 100, 200, 100), WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    // Pending painting is done first, so it cannot cover the pixels set below.
    desktop().ProcessMessages();
    // Both DCs draw on the same window from different origins. The client DC's (0, 0) is (103,
    // 122) on the screen, past the frame and caption; the window DC's is the corner at (100, 100).
    const HDC client = GetDC(w);
    const HDC whole = GetWindowDC(w);
    ASSERT_TRUE(client && whole);
    EXPECT_EQ(WindowFromDC(client), w);
    EXPECT_EQ(WindowFromDC(whole), w);
    SetPixel(client, 0, 0, clRed);
    SetPixel(whole, 0, 0, clLime);
    // The client DC is clipped to the client area: this would land on the frame.
    EXPECT_EQ(SetPixel(client, -1, -1, clBlue), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(w, client), 1);
    EXPECT_EQ(ReleaseDC(w, whole), 1);
    EXPECT_EQ(ReleaseDC(w, whole), 0) << "released twice";
    const Surface& s = desktop().Screenshot();
    EXPECT_EQ(s.At(103, 122), Px(clRed));
    EXPECT_EQ(s.At(100, 100), Px(clLime));
    EXPECT_NE(s.At(102, 121), Px(clBlue));
}

TEST_F(WindowTest, WindowFromDcOfOtherDcs) {
    const HDC memory = CreateCompatibleDC(0);
    EXPECT_EQ(WindowFromDC(memory), 0u);
    DeleteDC(memory);
    // The screen DC is a real DC that belongs to no window, so WindowFromDC gives 0 for it just as
    // for a bad handle.
    const HDC screen = GetDC(0);
    EXPECT_NE(screen, 0u);
    EXPECT_EQ(WindowFromDC(screen), 0u);
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    EXPECT_EQ(WindowFromDC(0), 0u);
    EXPECT_EQ(WindowFromDC(12345), 0u);
    // A DC of a window that went away draws nowhere and names no window.
    const HWND w = Make(Bounds(0, 0, 10, 10));
    const HDC dc = GetDC(w);
    DestroyWindow(w);
    EXPECT_EQ(WindowFromDC(dc), 0u);
    SetPixel(dc, 1, 1, clRed);
    // The DC outlives its window and can still be released, with the dead window's handle.
    EXPECT_EQ(ReleaseDC(w, dc), 1);
}

TEST_F(WindowTest, DcsDoNotLeak) {
    // The baseline is taken before the window exists, so whatever its creation and painting leave
    // behind shows up in the comparison.
    const GdiCounts before = GdiObjectCounts();
    const HWND w = Make(Bounds(0, 0, 10, 10), WS_POPUP | WS_VISIBLE | WS_CAPTION);
    desktop().ProcessMessages();
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    // Released at once, so these two add nothing to the count at the end.
    ReleaseDC(w, GetDC(w));
    ReleaseDC(w, GetWindowDC(w));
    GetDC(w);  // never released: destroying the window and then the desktop frees it
    DestroyWindow(w);
    desktop().ProcessMessages();
    GdiCounts after = GdiObjectCounts();
    EXPECT_EQ(after.region, before.region);
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.brush, before.brush);
    // The one DC not released above is still counted after its window has gone.
    EXPECT_EQ(after.dc, before.dc + 1);
}

// Each call returns the value it replaces, so the expected results chain: 0, then 5, then 7. The
// value is signed, and -1 has to come back as -1.
TEST_F(WindowTest, SetWindowLongReturnsTheOldValue) {
    const HWND w = Make(Bounds(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 5), 0);
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 7), 5);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 7);
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, -1), 7);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), -1);
    const LONG ex = GetWindowLongA(w, GWL_EXSTYLE);
    // The styles are unsigned constants and the call returns a signed LONG, hence the cast before
    // comparing.
    EXPECT_EQ(static_cast<DWORD>(ex), WS_EX_TOOLWINDOW);
    EXPECT_EQ(SetWindowLongA(w, GWL_EXSTYLE, ex | static_cast<LONG>(WS_EX_LAYERED)), ex);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)), WS_EX_TOOLWINDOW | WS_EX_LAYERED);
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    EXPECT_EQ(static_cast<DWORD>(style), WS_POPUP | WS_VISIBLE) << "WS_POPUP is the top bit";
    // Clearing the style bit alone is enough for IsWindowVisible to report the window hidden.
    EXPECT_EQ(SetWindowLongA(w, GWL_STYLE, style & ~static_cast<LONG>(WS_VISIBLE)), style);
    EXPECT_FALSE(IsWindowVisible(w));
    // An unknown index returns 0 like a first write does; the error code tells them apart.
    EXPECT_EQ(SetWindowLongA(w, 12345, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WindowTest, LayeredAttributesOnlyForLayeredWindows) {
    const HWND w = Make(Bounds(0, 0, 10, 10));
    // Refused because the window does not have WS_EX_LAYERED yet. The style can be added after
    // creation, and the call then succeeds.
    EXPECT_FALSE(SetLayeredWindowAttributes(w, 0, 100, LWA_ALPHA));
    SetWindowLongA(w, GWL_EXSTYLE, static_cast<LONG>(WS_EX_LAYERED));
    EXPECT_FALSE(SetLayeredWindowAttributes(w, 0, 100, 8)) << "unknown flags";
    ASSERT_TRUE(SetLayeredWindowAttributes(w, clRed, 100, LWA_ALPHA | LWA_COLORKEY));
    // The three start with values other than those set above, so the checks prove that the call
    // filled them in.
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(w, &key, &alpha, &flags));
    EXPECT_EQ(key, clRed);
    EXPECT_EQ(alpha, 100);
    EXPECT_EQ(flags, LWA_ALPHA | LWA_COLORKEY);
    EXPECT_FALSE(SetLayeredWindowAttributes(0, 0, 1, LWA_ALPHA));
}

// A successful SetWindowRgn hands the region to the window, and the caller must not delete it
// afterwards. The count moves between base, base + 1 and base + 2 accordingly.
TEST_F(WindowTest, WindowOwnsItsRegion) {
    const int base = GdiObjectCounts().region;
    const HWND w = Make(Bounds(0, 0, 50, 50));
    const HRGN first = CreateRectRgn(0, 0, 10, 10);
    ASSERT_EQ(SetWindowRgn(w, first, TRUE), 1);
    EXPECT_EQ(GdiObjectCounts().region, base + 1);
    const HRGN second = CreateRectRgn(0, 0, 20, 20);
    // Until it is handed over, the second region exists beside the window's own.
    EXPECT_EQ(GdiObjectCounts().region, base + 2);
    ASSERT_EQ(SetWindowRgn(w, second, TRUE), 1);
    EXPECT_EQ(GdiObjectCounts().region, base + 1) << "the replaced region is deleted";
    EXPECT_EQ(GetObjectType(first), 0u);

    // GetWindowRgn fills a region that the caller made and keeps, so this one has to be deleted
    // here.
    const HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(w, copy), SIMPLEREGION);
    TRect box{};
    GetRgnBox(copy, &box);
    EXPECT_EQ(box, Rect(0, 0, 20, 20));
    DeleteObject(copy);

    ASSERT_EQ(SetWindowRgn(w, 0, TRUE), 1);
    EXPECT_EQ(GdiObjectCounts().region, base) << "removing the region deletes it";
    EXPECT_EQ(GetWindowRgnBox(w, &box), ERROR);

    // A handle that is not a region is refused and nothing changes.
    const HBRUSH brush = CreateSolidBrush(clRed);
    // After a refusal the handle still belongs to the caller, which deletes it below.
    EXPECT_EQ(SetWindowRgn(w, brush, TRUE), 0);
    DeleteObject(brush);

    SetWindowRgn(w, CreateRectRgn(1, 1, 2, 2), TRUE);
    EXPECT_EQ(GdiObjectCounts().region, base + 1);
    DestroyWindow(w);
    EXPECT_EQ(GdiObjectCounts().region, base) << "destroying the window deletes its region";
}

TEST_F(WindowTest, DestroyTakesOwnedWindowsAndChildren) {
    const HWND owner = Make(Bounds(0, 0, 100, 100));
    const HWND child = Make(Bounds(0, 0, 10, 10), WS_CHILD | WS_VISIBLE, 0, owner);
    const HWND grandChild = Make(Bounds(0, 0, 5, 5), WS_CHILD | WS_VISIBLE, 0, child);
    const HWND popup = Make(Bounds(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, 0, child);  // owned by child's root
    ASSERT_TRUE(owner && child && grandChild && popup);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(grandChild), child);
    EXPECT_TRUE(IsChild(owner, grandChild));
    EXPECT_EQ(GetAncestor(grandChild, GA_ROOT), owner);
    // Leaves just the messages of the destruction in the log.
    ClearLog();
    ASSERT_TRUE(DestroyWindow(owner));
    for (HWND h : {owner, child, grandChild, popup}) EXPECT_FALSE(IsWindow(h));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Received& r : Log())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.emplace_back(r.hwnd, r.message);
    // The owned popup goes completely before its owner starts. Then WM_DESTROY runs from the
    // parent down to the grandchild and WM_NCDESTROY back up, so a parent gets its last message
    // after its children have had theirs.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {popup, WM_DESTROY},     {popup, WM_NCDESTROY},    {owner, WM_DESTROY},    {child, WM_DESTROY},
        {grandChild, WM_DESTROY}, {grandChild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {owner, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(desktop().WindowCount(), 0);
}

TEST_F(WindowTest, CreationMessagesAndRefusal) {
    const HWND w = Make(Bounds(5, 6, 70, 80));
    ASSERT_TRUE(w);
    std::vector<UINT> first;
    for (const Received& r : Log()) first.push_back(r.message);
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first[0], WM_NCCREATE);
    EXPECT_EQ(first[1], WM_CREATE);
    // WM_SIZE packs the client width and height into lParam. This popup has no frame, so they
    // equal the window's 70 by 80.
    EXPECT_EQ(Messages(w, WM_SIZE).at(0).lParam, MAKELPARAM(70, 80));
    EXPECT_EQ(GetWindowTextString(w), "Test window");

    const HWND refused = CreateWindowExA(0, "Test", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0,
                                         [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                             // Returning -1 from WM_CREATE refuses the window: the
                                             // caller gets 0, and the count at the end shows that
                                             // nothing stays in the table.
                                             return m == WM_CREATE ? -1 : DefWindowProcA(h, m, wp, lp);
                                         });
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(CreateWindowExA(0, "Test", "", WS_CHILD, 0, 0, 10, 10, 0, 0, 0, {}), 0u) << "a child needs a parent";
    EXPECT_EQ(desktop().WindowCount(), 1);
}

// Each row runs on the window as the rows before it left it.
TEST_F(WindowTest, ShowCommandsMinimiseMaximiseAndRestore) {
    const TRect normal = Bounds(20, 30, 120, 90);
    const HWND w = Make(normal, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(w);
    TRect work{};
    // The maximised rectangle is asked for rather than written down, so the table does not depend
    // on the screen size.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    struct Case {
        int command;
        bool iconic, zoomed, visible;
        int sizeMessages;  // WM_SIZE messages the command sends
        WPARAM kind;       // the last one's kind
        TRect rect;
        UINT showCmd;
    };
    // A minimised window is hidden and keeps the rectangle it had. SW_SHOW brings it back as it
    // was before, maximised if need be, while SW_RESTORE goes to the normal rectangle. Commands
    // that change nothing, and SW_HIDE, send no WM_SIZE. Rows depend on those above them, so
    // moving one changes what the next should expect.
    const Case cases[] = {
        {SW_MINIMIZE, true, false, false, 1, SIZE_MINIMIZED, normal, SW_SHOWMINIMIZED},
        {SW_SHOWMINIMIZED, true, false, false, 0, 0, normal, SW_SHOWMINIMIZED},
        {SW_RESTORE, false, false, true, 1, SIZE_RESTORED, normal, SW_SHOWNORMAL},
        {SW_RESTORE, false, false, true, 0, 0, normal, SW_SHOWNORMAL},
        {SW_MAXIMIZE, false, true, true, 1, SIZE_MAXIMIZED, work, SW_SHOWMAXIMIZED},
        {SW_SHOWMAXIMIZED, false, true, true, 0, 0, work, SW_SHOWMAXIMIZED},
        {SW_SHOWMINNOACTIVE, true, false, false, 1, SIZE_MINIMIZED, work, SW_SHOWMINIMIZED},
        {SW_SHOW, false, true, true, 1, SIZE_MAXIMIZED, work, SW_SHOWMAXIMIZED},  // back to maximised
        {SW_SHOWNORMAL, false, false, true, 1, SIZE_RESTORED, normal, SW_SHOWNORMAL},
        {SW_SHOWMAXIMIZED, false, true, true, 1, SIZE_MAXIMIZED, work, SW_SHOWMAXIMIZED},
        {SW_MINIMIZE, true, false, false, 1, SIZE_MINIMIZED, work, SW_SHOWMINIMIZED},
        {SW_RESTORE, false, false, true, 1, SIZE_RESTORED, normal, SW_SHOWNORMAL},
        {SW_HIDE, false, false, false, 0, 0, normal, SW_SHOWNORMAL},
        {SW_MAXIMIZE, false, true, true, 1, SIZE_MAXIMIZED, work, SW_SHOWMAXIMIZED},  // shows a hidden window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command);
        // The log grows over all rows; the difference gives this command's messages.
        const int before = Count(w, WM_SIZE);
        ShowWindow(w, c.command);
        EXPECT_EQ(IsIconic(w), c.iconic ? TRUE : FALSE);
        EXPECT_EQ(IsZoomed(w), c.zoomed ? TRUE : FALSE);
        EXPECT_EQ(IsWindowVisible(w), c.visible ? TRUE : FALSE);
        const std::vector<Received> sizes = Messages(w, WM_SIZE);
        ASSERT_EQ(static_cast<int>(sizes.size()) - before, c.sizeMessages);
        // Without a message the 0 in the row's kind is just a filler and must not be compared.
        if (c.sizeMessages > 0) {
            EXPECT_EQ(sizes.back().wParam, c.kind);
        }
        TRect rect{};
        GetWindowRect(w, &rect);
        EXPECT_EQ(rect, c.rect);
        WINDOWPLACEMENT placement;
        ASSERT_TRUE(GetWindowPlacement(w, &placement));
        EXPECT_EQ(placement.showCmd, c.showCmd);
        EXPECT_EQ(placement.rcNormalPosition, normal) << "the restored rectangle is kept";
    }
    EXPECT_FALSE(GetWindowPlacement(w, nullptr));
    EXPECT_FALSE(IsIconic(0));
    EXPECT_FALSE(IsZoomed(0));
}

TEST_F(WindowTest, MaximisedSizeReportsItsKindAndChildrenOnlyHide) {
    const HWND w = Make(Bounds(0, 0, 50, 40), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND child = Make(Bounds(1, 1, 10, 10), WS_CHILD | WS_VISIBLE, 0, w);
    ASSERT_TRUE(w && child);
    ShowWindow(w, SW_MAXIMIZE);
    TRect client{};
    GetClientRect(w, &client);
    // Copied out, since Messages returns a temporary vector.
    const Received last = Messages(w, WM_SIZE).back();
    EXPECT_EQ(last.wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(last.lParam, MAKELPARAM(client.Width(), client.Height()));
    // The system commands go through the default procedure and must have the same effect as
    // ShowWindow.
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(w));
    SendMessageA(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(w));

    ShowWindow(child, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_FALSE(IsIconic(child)) << "a child window only hides";
    // For a child, maximising only makes it visible again.
    ShowWindow(child, SW_MAXIMIZE);
    EXPECT_FALSE(IsZoomed(child));
    EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(WindowTest, ProceduresThatThrowLeaveNoHalfMadeWindows) {
    const auto throwing = [](UINT when) {
        // The value is captured by copy because the window keeps the procedure after this call has
        // returned.
        return [when](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == when) throw EInvalidOperation("procedure failed");
            return DefWindowProcA(h, m, wp, lp);
        };
    };
    // The baseline for the region given to the parent below.
    const int regions = GdiObjectCounts().region;
    EXPECT_THROW(CreateWindowExA(0, "Test", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, throwing(WM_CREATE)),
                 EInvalidOperation);
    EXPECT_EQ(desktop().WindowCount(), 0);
    const HWND parent = CreateWindowExA(0, "Test", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, throwing(WM_DESTROY));
    const HWND child = Make(Bounds(0, 0, 5, 5), WS_CHILD, 0, parent);
    SetWindowRgn(parent, CreateRectRgn(0, 0, 5, 5), FALSE);
    // The exception reaches the caller, but the destruction is still carried through: parent and
    // child are gone, the child has had its one WM_NCDESTROY and the region is deleted.
    EXPECT_THROW(DestroyWindow(parent), EInvalidOperation);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(Count(child, WM_NCDESTROY), 1);
    EXPECT_EQ(GdiObjectCounts().region, regions);
}

TEST_F(WindowTest, AbsurdSizesAreCut) {
    // The width 1 << 30 is cut to kMaxWindowSide and the height -5 becomes 0; the window is still
    // made.
    const HWND w = CreateWindowExA(0, "Test", "", WS_POPUP, -2000000000, 2000000000, 1 << 30, -5, 0, 0, 0, {});
    ASSERT_TRUE(w);
    TRect r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.Width(), kMaxWindowSide);
    EXPECT_EQ(r.Height(), 0);
    // Resizing obeys the same limit as creation.
    EXPECT_TRUE(SetWindowPos(w, 0, 0, 0, 100000, 100000, SWP_NOZORDER));
    GetWindowRect(w, &r);
    EXPECT_EQ(r, Rect(0, 0, kMaxWindowSide, kMaxWindowSide));
    SetWindowPos(w, 0, 0, 0, 30, 20, SWP_NOZORDER);
    TRect c{};
    GetClientRect(w, &c);
    EXPECT_EQ(c, Rect(0, 0, 30, 20));
}

TEST_F(WindowTest, MovingAndResizingKeepsDcsValid) {
    const HWND w = Make(Bounds(0, 0, 20, 20), WS_POPUP | WS_VISIBLE | WS_BORDER);
    // Taken before the move and used after it: the DC must follow the window to its new origin and
    // size.
    const HDC dc = GetDC(w);
    SetWindowPos(w, 0, 50, 60, 100, 80, SWP_NOZORDER);
    // The border takes one pixel on each side, so 100 by 80 leaves a client area of 98 by 78, and
    // its origin is at (51, 61).
    EXPECT_EQ(Messages(w, WM_SIZE).back().lParam, MAKELPARAM(98, 78));
    EXPECT_EQ(Messages(w, WM_MOVE).back().lParam, MAKELPARAM(51, 61));
    desktop().ProcessMessages();
    // The old client area was 18 by 18, so a DC still clipped to it would drop this pixel. It
    // lands at (141, 131) on the screen.
    SetPixel(dc, 90, 70, clRed);  // only inside the new client area
    ReleaseDC(w, dc);
    EXPECT_EQ(desktop().Screenshot().At(50 + 1 + 90, 60 + 1 + 70), Px(clRed));
}

TEST_F(WindowTest, GetWindowWalksSiblings) {
    const HWND a = Make(Bounds(0, 0, 10, 10));
    const HWND b = Make(Bounds(0, 0, 10, 10));
    // A new window goes on top, so b is above a, and GW_HWNDNEXT walks downwards.
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), b);
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // a goes below b
    // The list runs from bottom to top, the reverse of the GW_HWNDNEXT walk.
    EXPECT_EQ(desktop().TopLevelWindows(), (std::vector<HWND>{a, b}));
}

} // namespace
} // namespace vb::test
