// Input state: capture, the cursor, keyboard focus, activation and the key state.
#include "platform/windows/Windows.h"

#include "platform/windows/private/DesktopState.h"

#include <cstdint>
#include <optional>

namespace vb {

using namespace win;

// ---- Focus, capture, activation --------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
    DesktopState* s = State();
    if (!s) return 0;
    const HWND old = s->capture;
    // A handle that is not live leaves the capture where it was. Setting the same window again
    // sends no message.
    if (!s->Live(hwnd)) return old;
    if (old == hwnd) return old;
    s->capture = hwnd;
    // Sent after the new capture is stored, so a handler that calls GetCapture already sees the
    // window named in lParam.
    if (old && s->Find(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    DesktopState* s = State();
    if (!s) return FALSE;
    const HWND old = s->capture;
    // Cleared before the message goes out, and not written again afterwards, so a capture set by
    // the WM_CAPTURECHANGED handler survives this call.
    s->capture = 0;
    // The native grab goes with the capture at once, before anything the release leads to runs.
    s->SyncGrab(false);
    if (old && s->Find(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    DesktopState* s = State();
    return s ? s->capture : 0;
}

BOOL GetCursorPos(TPoint* point) {
    DesktopState* s = State();
    if (!s || !point) return FALSE;
    *point = s->cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    Desktop* d = Desktop::Current();
    if (!d) return FALSE;
    // Takes the same path as injected mouse input, rather than just storing a new position.
    d->MoveMouse(x, y);
    return TRUE;
}

HWND SetFocus(HWND hwnd) {
    DesktopState* s = State();
    if (!s) return 0;
    const HWND old = s->focus;
    if (!hwnd) {
        if (old) {
            // The focus is already 0 when the old window hears of its loss, so its handler can
            // give the focus to another window without this call undoing it.
            s->focus = 0;
            if (s->Find(old)) SendMessageA(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    WindowRecord* r = s->Live(hwnd);
    if (!r || r->desktopWindow || !s->Enabled(*r)) return 0;
    const HWND root = s->Root(hwnd);
    // The root window is activated before its descendant takes the focus. Activation sends
    // messages, and their handlers may destroy the target or move the focus; hence the second Live
    // test, and the focus read afresh below instead of reusing the value from the start.
    if (WindowRecord* rr = s->Find(root); rr && root != s->active && s->Activatable(*rr)) {
        SetActiveWindow(root);
        if (!s->Live(hwnd)) return 0;
    }
    const HWND previous = s->focus;
    if (previous == hwnd) return previous;
    s->focus = hwnd;
    if (previous && s->Find(previous)) SendMessageA(previous, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed the window. Without this
    // test a window would be told it has a focus that is already elsewhere.
    if (s->focus == hwnd && s->Live(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    DesktopState* s = State();
    return s ? s->focus : 0;
}

HWND SetActiveWindow(HWND hwnd) {
    DesktopState* s = State();
    if (!s) return 0;
    const HWND old = s->active;
    if (hwnd) {
        // A child stands for its top-level window: only roots become active.
        hwnd = s->Root(hwnd);
        WindowRecord* r = s->Live(hwnd);
        if (!r || !s->Activatable(*r)) return 0;
    }
    if (old == hwnd) return old;
    // Stored before any message, so handlers on both sides see the new state. The old window is
    // told first, then the new one.
    s->active = hwnd;
    if (old && s->Live(old)) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(hwnd));
    }
    // Checked again because the deactivation messages may have destroyed the window or activated
    // another; in that case it is neither raised nor told.
    if (hwnd && s->Live(hwnd) && s->active == hwnd) {
        // Raises the window only: the zero position and size are ignored under the NOMOVE and
        // NOSIZE flags, and NOACTIVATE keeps the call from starting another activation.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), static_cast<LPARAM>(old));
    } else if (!hwnd && s->focus) {
        SetFocus(0);
    }
    return old;
}

HWND GetActiveWindow() {
    DesktopState* s = State();
    return s ? s->active : 0;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// SetActiveWindow returns the previous window, so its 0 can mean either a refusal or that nothing
// was active before. The second test settles it: going from no active window to this one returns
// 0, yet the window is now active, which gives TRUE.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == hwnd ? TRUE : FALSE; }

short GetKeyState(int virtualKey) {
    DesktopState* s = State();
    if (!s) return 0;
    // The mask keeps the index within 0 to 255; 0x141, for instance, reads the entry of 0x41.
    const BYTE k = s->keys[static_cast<std::size_t>(virtualKey) & 0xFF];
    // Moves the down bit from bit 7 to bit 15, the sign bit of a short, and keeps the toggle bit.
    // A stored 0x81 becomes 0x8001, which is -32767, so callers can test for a negative result.
    return static_cast<short>(static_cast<std::uint16_t>(((k & 0x80) ? 0x8000u : 0u) | (k & 1u)));
}

// Reads the same key table as GetKeyState and drops the toggle bit: 0x8001 becomes 0x8000, and a
// toggled key that is up gives 0.
short GetAsyncKeyState(int virtualKey) { return static_cast<short>(GetKeyState(virtualKey) & static_cast<short>(0x8000)); }

namespace win {

// Gives the raw table byte, with the down state in bit 7, unlike the short that GetKeyState
// builds.
BYTE ModifierKeyState(DesktopState& s, UINT vk) { return s.keys[vk & 0xFF]; }

} // namespace win

} // namespace vb

namespace vb {

// ---- The pointer's shape ---------------------------------------------------------------------

namespace {

// The shape of a system cursor; nothing for a handle that is none.
std::optional<CursorShape> ShapeOf(HCURSOR cursor) {
    switch (cursor) {
    // No cursor is a valid choice with a shape of its own, distinct from the empty result for an
    // unknown handle.
    case 0: return CursorShape::None;
    case IDC_ARROW: return CursorShape::Arrow;
    case IDC_IBEAM: return CursorShape::IBeam;
    case IDC_WAIT: return CursorShape::Wait;
    case IDC_CROSS: return CursorShape::Cross;
    case IDC_UPARROW: return CursorShape::UpArrow;
    case IDC_SIZENWSE: return CursorShape::SizeNWSE;
    case IDC_SIZENESW: return CursorShape::SizeNESW;
    case IDC_SIZEWE: return CursorShape::SizeWE;
    case IDC_SIZENS: return CursorShape::SizeNS;
    case IDC_SIZEALL: return CursorShape::SizeAll;
    case IDC_NO: return CursorShape::No;
    case IDC_HAND: return CursorShape::Hand;
    case IDC_APPSTARTING: return CursorShape::AppStarting;
    case IDC_HELP: return CursorShape::Help;
    default: return std::nullopt;
    }
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t id) {
    if (instance) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // 0 needs its own test because ShapeOf accepts it as the hidden pointer, while here 0 is the
    // failure value.
    if (id == 0 || !ShapeOf(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return id;  // the system's cursors are shared and never freed
}

HCURSOR SetCursor(HCURSOR cursor) {
    DesktopState* s = State();
    if (!s) return 0;
    const HCURSOR old = s->cursorHandle;
    const std::optional<CursorShape> shape = ShapeOf(cursor);
    if (!shape) return old;
    // Stored even when no window is under the pointer, so GetCursor reports it regardless of what
    // the backend shows.
    s->cursorHandle = cursor;
    // The native side shows it over the top-level window under the pointer, asked only on a change.
    WindowRecord* r = s->pointerRoot ? s->Live(s->pointerRoot) : nullptr;
    // nativeCursor remembers the shape last given to this native window, so setting the same
    // cursor on every pointer move costs no backend call.
    if (r && r->native && r->nativeCursor != *shape) {
        r->nativeCursor = *shape;
        s->backend->SetWindowCursor(r->native, *shape);
    }
    return old;
}

HCURSOR GetCursor() {
    const DesktopState* s = State();
    return s ? s->cursorHandle : 0;
}

} // namespace vb
