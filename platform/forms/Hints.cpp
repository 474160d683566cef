/*
 * Splits hints into their short and long parts, paints the hint window, and follows the pointer,
 * keys and menus to decide when it opens and closes. A desktop message filter feeds mouse moves to
 * moved(), which sets the application's hint at once and arms a timer; showNow() then looks the
 * control up again and opens the window, and a second timer ends in Cancel(). Menu changes come as
 * observer calls and reach menuHint() through a posted message. Timers and that message belong to
 * the application window, so nothing is scheduled while timerWindow() gives 0.
 */
#include "platform/forms/Hints.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/HintTracker.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
constexpr int kTextMargin = 3;       // between the frame and the text
constexpr int kBelowPointer = 20;    // the pointer's height: the window opens under it
constexpr UINT_PTR kShowTimer = 0x48494E31;
constexpr UINT_PTR kHideTimer = 0x48494E32;
constexpr UINT kMenuHintMessage = WM_APP + 0x4849; // posted to the application window
} // namespace

std::string GetShortHint(const std::string& Hint) {
    const std::size_t bar = Hint.find('|');
    return bar == std::string::npos ? Hint : Hint.substr(0, bar);
}

// Splits at the first bar: "Save|Saves the file" gives "Saves the file", "a|b|c" gives "b|c", and
// "Save|" gives an empty long hint rather than falling back to the short one.
std::string GetLongHint(const std::string& Hint) {
    const std::size_t bar = Hint.find('|');
    return bar == std::string::npos ? Hint : Hint.substr(bar + 1);
}

// ---- THintWindow -----------------------------------------------------------------------------

THintWindow::~THintWindow() {
    // window_ is cleared first, so Handle() and Visible() report no window while DestroyWindow
    // sends its messages. font_ and text_ still exist then, because members are destroyed after
    // this body.
    const HWND window = window_;
    window_ = 0;
    if (window && IsWindow(window)) DestroyWindow(window);
}

// Static, so it measures with a default TFont of its own instead of font_; the two must stay alike
// for the text to fit.
TSize THintWindow::Measure(const std::string& Text) {
    TRect measure{0, 0, 0, 0};
    if (const HDC dc = GetDC(0)) {
        TFont font;
        const HGDIOBJ old = SelectObject(dc, font.Handle());
        DrawTextA(dc, Text.c_str(), static_cast<int>(Text.size()), &measure, DT_CALCRECT | DT_NOPREFIX);
        // The old font goes back before the local TFont is destroyed, so its handle is not deleted
        // while selected.
        SelectObject(dc, old);
        ReleaseDC(0, dc);
    }
    // Leaves 4 pixels at each side and 3 above and below: a text of 50 x 13 gives a window of 58 x
    // 19. WM_PAINT insets by the same amounts, so change both together.
    return {measure.Width() + 2 * (kTextMargin + 1), measure.Height() + 2 * (kTextMargin + 1) - 2};
}

void THintWindow::Activate(const std::string& Text, TPoint Screen) {
    text_ = Text;
    const TSize size = Measure(Text);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The inner max keeps the upper bound at 0 or more, as std::clamp requires; a hint wider than
    // the screen starts at its left edge.
    int x = std::clamp(Screen.X, 0, std::max(0, screenWidth - size.cx));
    int y = Screen.Y + kBelowPointer;
    // With a screen 768 high, the pointer at 755 and a window 19 high, 755 + 20 + 19 is past the
    // bottom, so the window opens at 736.
    if (y + size.cy > screenHeight) y = std::max(0, Screen.Y - size.cy); // above the pointer at the bottom
    if (!window_ || !IsWindow(window_)) {
        window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "VelbrantHint", "", WS_POPUP, x, y, size.cx, size.cy,
                                  Application() ? Application()->Handle() : 0, 0, 0,
                                  [this](HWND H, UINT M, WPARAM W, LPARAM L) { return proc(H, M, W, L); });
        if (!window_) throw EOutOfResources("Cannot create the hint window");
    } else {
        SetWindowPos(window_, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE);
        InvalidateRect(window_, nullptr, TRUE);
    }
    // Shown without activation, so the keyboard focus stays where the user is typing.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
}

void THintWindow::Hide() {
    if (window_ && IsWindow(window_)) ShowWindow(window_, SW_HIDE);
}

bool THintWindow::Visible() const { return window_ && IsWindow(window_) && IsWindowVisible(window_); }

LRESULT THintWindow::proc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_NCHITTEST:
        return HTTRANSPARENT; // the pointer goes through to what lies below
    // WM_PAINT fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(Window, &ps);
        if (dc) {
            TRect client{};
            GetClientRect(Window, &client);
            FillSolid(dc, client, ColorToRGB(clInfoBk));
            FrameRect(dc, &client, GetSysColorBrush(COLOR_INFOTEXT));
            const HGDIOBJ old = SelectObject(dc, font_.Handle());
            TRect text = InflateRect(client, -(kTextMargin + 1), -(kTextMargin + 1) + 1);
            DrawControlText(dc, text_, text, DT_NOPREFIX | DT_LEFT, true, ColorToRGB(clInfoText));
            SelectObject(dc, old);
        }
        EndPaint(Window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(Window, Msg, WParam, LParam);
    }
}

// ---- THintTracker ----------------------------------------------------------------------------

THintTracker::THintTracker(TApplication& App) : app_(App) {
    Desktop* desktop = Desktop::Current();
    if (!desktop) return;
    desktop_ = desktop;
    // The filter sees messages before they are dispatched. It swallows just its own posted menu
    // message; the others are looked at and passed on. menuPosted_ is cleared before menuHint()
    // runs, so a menu change during that call can post again.
    filter_ = desktop->AddMessageFilter([this](const MSG& M) {
        if (M.message == kMenuHintMessage && M.hwnd == timerWindow()) {
            menuPosted_ = false;
            menuHint();
            return true;
        }
        message(M);
        return false;
    });
    MenuSystem::Get().AddObserver(this);
}

THintTracker::~THintTracker() {
    // Once another desktop is current, or none, the filter and the timers belong to something that
    // can no longer be reached from here, so they are left alone.
    if (!desktop_ || Desktop::Current() != desktop_) return;
    desktop_->RemoveMessageFilter(filter_);
    if (MenuSystem* menus = MenuSystem::Instance()) menus->RemoveObserver(this);
    if (const HWND owner = timerWindow()) {
        KillTimer(owner, kShowTimer);
        KillTimer(owner, kHideTimer);
    }
}

// Gives 0 unless the desktop noted at construction is still the current one. Callers test for that
// before they set or kill a timer or post.
HWND THintTracker::timerWindow() const { return Desktop::Current() == desktop_ && desktop_ ? app_.Handle() : 0; }

// Prefers the child that the window reports at the point and falls back to the window's own
// control. Client is relative to Window, as in the lParam of a mouse move.
TControl* THintTracker::controlAt(HWND Window, TPoint Client) {
    TWinControl* win = FindControl(Window);
    if (!win) return nullptr;
    TControl* deeper = win->ControlAtPos(Client);
    return deeper ? deeper : win;
}

TControl* THintTracker::hintSource(TControl* Control) {
    for (TControl* c = Control; c; c = c->Parent())
        if (!c->Hint().empty()) return c;
    return nullptr;
}

void THintTracker::message(const MSG& M) {
    // A move over the hint window itself must not count as the pointer leaving the control, which
    // would close the hint.
    if (window_.Handle() && M.hwnd == window_.Handle()) return;
    switch (M.message) {
    case WM_MOUSEMOVE: {
        TControl* control = controlAt(M.hwnd, PointFromLParam(M.lParam));
        moved(control);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEWHEEL:
        Cancel();
        break;
    default:
        break;
    }
}

// The text may come from a parent, but ShowHint is asked of the control under the pointer. A hint
// such as "|Long" has an empty short part: no window opens, though the application's hint is still
// set.
bool THintTracker::showable(TControl* Control) const {
    if (!Control || !app_.ShowHint()) return false;
    TControl* source = hintSource(Control);
    return source && Control->ShowHint() && !GetShortHint(source->Hint()).empty();
}

void THintTracker::moved(TControl* Control) {
    const HWND owner = timerWindow();
    if (!owner) return;
    // current_ is compared as an address and not dereferenced, since the control it names may have
    // been destroyed since the last move.
    if (Control != current_) {
        current_ = Control;
        // Read before Hide(), which would make it false; it selects the short pause when the
        // pointer goes from one hint straight to the next.
        const bool wasShown = window_.Visible();
        window_.Hide();
        suppressed_ = false;
        KillTimer(owner, kHideTimer);
        TControl* source = hintSource(Control);
        // Set whether or not ShowHint is on, and emptied when neither the control nor a parent has
        // a hint.
        app_.SetHint(source ? GetLongHint(source->Hint()) : std::string());
        if (showable(Control))
            arm(wasShown ? app_.HintShortPause() : app_.HintPause());
        else
            KillTimer(owner, kShowTimer);
        return;
    }
    // A pause on the control: the delay starts again with each move until the hint shows.
    if (!window_.Visible() && !suppressed_ && showable(Control)) arm(app_.HintPause());
}

void THintTracker::arm(int Milliseconds) {
    const HWND owner = timerWindow();
    if (!owner) return;
    // Setting a timer with an id already in use on the window replaces it, so each call restarts
    // the delay. The max keeps a zero or negative pause from reaching the unsigned conversion.
    SetTimer(owner, kShowTimer, static_cast<UINT>(std::max(1, Milliseconds)),
             [this](HWND, UINT, UINT_PTR, DWORD) { showNow(); });
}

void THintTracker::showNow() {
    const HWND owner = timerWindow();
    if (!owner) return;
    // Timers repeat until killed; this makes the delay fire once.
    KillTimer(owner, kShowTimer);
    // The control under the pointer now, found again: the one noted may have gone meanwhile.
    TPoint cursor{};
    GetCursorPos(&cursor);
    const HWND under = WindowFromPoint(cursor);
    TControl* control = nullptr;
    if (TWinControl* win = FindControl(under)) control = controlAt(under, win->ScreenToClient(cursor));
    // If the pointer has come to rest over something else without a move being seen, nothing
    // opens; the next move sorts it out through moved().
    if (!control || control != current_ || !showable(control)) return;
    hintControl_ = control;
    window_.Activate(GetShortHint(hintSource(control)->Hint()), cursor);
    SetTimer(owner, kHideTimer, static_cast<UINT>(std::max(1, app_.HintHidePause())),
             [this](HWND, UINT, UINT_PTR, DWORD) { Cancel(); });
}

// Also ends the hint when its display time runs out. suppressed_ then keeps further moves on the
// same control from arming the timer, until moved() sees a different control.
void THintTracker::Cancel() {
    if (const HWND owner = timerWindow()) {
        KillTimer(owner, kShowTimer);
        KillTimer(owner, kHideTimer);
    }
    window_.Hide();
    hintControl_ = nullptr;
    suppressed_ = true;
}

void THintTracker::MenuLevelOpened(int) { menuChanged(); }
void THintTracker::MenuLevelClosing(int) { menuChanged(); }
void THintTracker::MenuSelectionChanged(int) { menuChanged(); }

void THintTracker::menuChanged() {
    // Told in the middle of tracking: the hint follows from the pump.
    if (menuPosted_) return;
    // Several changes before the pump runs share one message. The flag follows the result of the
    // post, so after a failed post the next change tries again.
    if (const HWND owner = timerWindow()) menuPosted_ = PostMessageA(owner, kMenuHintMessage, 0, 0) != FALSE;
}

void THintTracker::menuHint() {
    MenuSystem* menus = MenuSystem::Instance();
    if (!menus) return;
    Cancel();
    current_ = nullptr; // the next move onto a control gives its hint again
    // Searches from the innermost open level outwards. A submenu with nothing selected yet
    // therefore leaves the hint to the item that is selected in the level before it. A selected
    // item ends the search even if its own hint is empty.
    for (int level = menus->LevelCount() - 1; level >= 0; --level) {
        const MenuLevelInfo info = menus->Level(level);
        if (info.layout && info.selected >= 0 && info.selected < static_cast<int>(info.layout->slots.size())) {
            if (TMenuItem* item = info.layout->slots[static_cast<std::size_t>(info.selected)].item) {
                app_.SetHint(GetLongHint(item->Hint()));
                return;
            }
        }
    }
    // No open level has a selected item, so the slot selected in the tracked menu bar counts;
    // failing that, the hint is cleared below.
    if (const HWND form = menus->TrackingBarForm()) {
        const MenuLayout* bar = menus->BarLayout(form);
        const int slot = menus->BarSelected(form);
        if (bar && slot >= 0 && slot < static_cast<int>(bar->slots.size()) && bar->slots[static_cast<std::size_t>(slot)].item) {
            app_.SetHint(GetLongHint(bar->slots[static_cast<std::size_t>(slot)].item->Hint()));
            return;
        }
    }
    app_.SetHint(std::string());
}

} // namespace vb
