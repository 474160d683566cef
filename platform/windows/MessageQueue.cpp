// The message queue: sending and posting, routing input into messages, mouse-leave tracking and
// timers.
#include "platform/gdi/Gdi.h"
#include "platform/windows/Windows.h"
#include "platform/windows/private/DesktopState.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace vb {

using namespace win;

namespace {

// Both ends are inclusive. The pair 0, 0 means no range at all, so it cannot be used to ask for
// WM_NULL alone.
bool InRange(UINT message, UINT minMsg, UINT maxMsg) {
    if (minMsg == 0 && maxMsg == 0) return true;
    return message >= minMsg && message <= maxMsg;
}

// Filter 0 lets every message through, -1 takes just those queued for no window, and a real handle
// takes that window and those IsChild reports below it.
bool MatchesWindow(HWND msgWindow, HWND filter) {
    if (!filter) return true;
    if (filter == static_cast<HWND>(-1)) return msgWindow == 0;
    return msgWindow == filter || IsChild(filter, msgWindow);
}

// Bit 0x80 of a key's entry means it is down. RouteMouse updates the button's entry before it asks
// for the flags, so a left press carries MK_LBUTTON and the matching release does not.
WPARAM MouseKeyFlags(DesktopState& s) {
    WPARAM f = 0;
    if (s.keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (s.keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (s.keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

KeyModifiers ModifierOfKey(UINT vk) {
    switch (vk) {
    case VK_SHIFT: return kmShift;
    case VK_CONTROL: return kmCtrl;
    case VK_MENU: return kmAlt;
    default: return kmNone;
    }
}

UINT ButtonVk(MouseButton b) {
    switch (b) {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
    }
    // A button without a case counts as the left one here, while ClientButtonMessage answers
    // WM_NULL for it.
    return VK_LBUTTON;
}

UINT ClientButtonMessage(MouseButton b, bool down) {
    switch (b) {
    case MouseButton::Left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case MouseButton::Middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_NULL;
}

// Each entry holds two bits: 0x80 for down and 1 for the toggle. The toggle flips on the step from
// up to down, so auto-repeat leaves it alone. From 0x00 a press gives 0x81, a repeat 0x81, the
// release 0x01 and the next press 0x80.
void SetKey(DesktopState& s, UINT vk, bool down) {
    BYTE& k = s.keys[vk & 0xFF];
    if (down && !(k & 0x80)) k ^= 1;  // toggles with each press
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// The modifier keys held during an event: those it names and those pressed on their own.
void ApplyModifiers(DesktopState& s, const RawInput& e) {
    const bool keyEvent = e.kind == NativeEventKind::KeyDown || e.kind == NativeEventKind::KeyUp;
    if (const KeyModifiers own = keyEvent ? ModifierOfKey(e.virtualKey) : kmNone; own != kmNone) {
        if (e.kind == NativeEventKind::KeyDown)
            s.heldModifiers |= own;
        else
            s.heldModifiers &= ~own;
        // The modifier's own entry in keys is left for RouteKey to set. Setting it here would make
        // RouteKey see the key as already down and mark the first press as a repeat.
        return;
    }
    // An event may not name a modifier that was pressed as a key of its own, so both sources are
    // joined. With Shift held that way, a mouse move that names no modifier still leaves VK_SHIFT
    // down.
    const KeyModifiers held = e.modifiers | s.heldModifiers;
    SetKey(s, VK_SHIFT, (held & kmShift) != 0);
    SetKey(s, VK_CONTROL, (held & kmCtrl) != 0);
    SetKey(s, VK_MENU, (held & kmAlt) != 0);
}

// The point is the cursor as routing last stored it, so a key message carries the latest pointer
// position. The time is cut to 32 bits to fit MSG.
void QueueInput(DesktopState& s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const RawInput& e) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(e.time);
    m.pt = s.cursor;
    s.input.push_back(m);
}

// The window that receives a mouse event at a screen point, and the hit-test code it gives.
std::pair<HWND, LRESULT> MouseTarget(DesktopState& s, TPoint screen) {
    std::vector<HWND> skip;
    // Each round asks the topmost window not yet skipped. One that answers HTTRANSPARENT joins the
    // skip list and the next one below the point is tried; the bound ends the search after 64 such
    // answers.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const HWND h = HitWindow(s, screen, skip, true);
        if (!h) return {0, HTNOWHERE};
        const LRESULT hit = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y));
        // The procedure may destroy its own window while it answers, so the handle is checked
        // again before it is handed on.
        if (hit != HTTRANSPARENT) return {s.Live(h) ? h : 0, hit};
        skip.push_back(h);
    }
    return {0, HTNOWHERE};
}

// Ends leave tracking with WM_MOUSELEAVE when the pointer is no longer where it was tracked.
void NoteLeave(DesktopState& s, HWND target, LRESULT hit, const RawInput& e) {
    if (!s.leaveTracked) return;
    // Client and non-client areas are tracked apart. With client tracking on a window, a move onto
    // its caption (HTCAPTION) counts as leaving although the window is the same.
    const bool inside = target == s.leaveTracked && (s.leaveNonClient ? hit != HTCLIENT : hit == HTCLIENT);
    if (inside) return;
    const HWND left = s.leaveTracked;
    const bool nonClient = s.leaveNonClient;
    // Tracking ends with one message; the window has to call TrackMouseEvent again for the next.
    // RouteMouse calls this before it queues its own message, so the leave comes ahead of the move
    // that caused it.
    s.leaveTracked = 0;
    if (s.Live(left)) QueueInput(s, left, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, e);
}

// Turns one raw mouse event into at most one mouse message, besides a possible leave message.
// Cursor and button state are stored first, so they stay right even when a later step drops the
// event. Then come a running caption drag, the wheel, the choice of target, activation and the
// double-click test, and each may end the routing early.
void RouteMouse(DesktopState& s, const RawInput& e) {
    s.cursor = e.point;
    s.cursorOutside = e.outside;
    if (e.kind == NativeEventKind::ButtonDown) SetKey(s, ButtonVk(e.button), true);
    if (e.kind == NativeEventKind::ButtonUp) SetKey(s, ButtonVk(e.button), false);

    // A window dragged by its caption follows the pointer until the button comes up.
    if (s.moving) {
        // A dragged window that died ends the drag, and the event goes on through ordinary
        // routing.
        if (!s.Live(s.moving)) {
            s.moving = 0;
        } else if (e.kind == NativeEventKind::MouseMove) {
            // moveGrab is the pointer's offset from the window's corner. With a grab of 40, 10 and
            // the pointer at 500, 300 the window goes to 460, 290. The move is used up here and
            // queues no mouse message.
            SetWindowPos(s.moving, 0, e.point.X - s.moveGrab.X, e.point.Y - s.moveGrab.Y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        } else if (e.kind == NativeEventKind::ButtonUp && e.button == MouseButton::Left) {
            // The release that ends the drag is swallowed too. Other buttons and the wheel are
            // routed as usual during a drag.
            s.moving = 0;
            return;
        }
    }

    if (e.kind == NativeEventKind::Wheel) {
        // The wheel follows the keyboard focus, then the active window, and asks for the window
        // under the pointer just when there is neither. Mouse capture plays no part.
        HWND target = s.focus ? s.focus : s.active;
        if (!target) target = MouseTarget(s, e.point).first;
        if (!target || !s.Live(target)) return;
        // Key flags go in the low word and the signed delta in the high word: a delta of 120 with
        // Ctrl held gives 0x00780008. The point stays in screen coordinates.
        const WPARAM wp = MAKEWPARAM(static_cast<int>(MouseKeyFlags(s)), e.wheelDelta);
        QueueInput(s, target, WM_MOUSEWHEEL, wp, MAKELPARAM(e.point.X, e.point.Y), e);
        return;
    }

    HWND target = 0;
    LRESULT hit = HTCLIENT;
    // With capture the hit code stays HTCLIENT, so the window gets client messages even for points
    // outside it, with client coordinates that may be negative. Leave tracking and the enabled
    // check are skipped.
    if (s.capture && s.Live(s.capture)) {
        target = s.capture;
    } else {
        std::tie(target, hit) = MouseTarget(s, e.point);
        // This has to come before the returns below: a pointer that moves onto the desktop or a
        // disabled window must still end the tracking.
        NoteLeave(s, target, hit, e);
        if (!target || target == s.desktopHandle || hit == HTERROR || hit == HTNOWHERE) return;
        WindowRecord* r = s.Find(target);
        if (!r || !s.Enabled(*r)) return;
    }

    // A press in a window tree that is not active asks the target first whether to activate.
    // Capture skips the question.
    if (e.kind == NativeEventKind::ButtonDown && !s.capture) {
        const HWND root = s.Root(target);
        WindowRecord* rr = s.Find(root);
        if (rr && root != s.active && s.Activatable(*rr)) {
            const UINT down = ClientButtonMessage(e.button, true);
            const LRESULT how =
                SendMessageA(target, WM_MOUSEACTIVATE, static_cast<WPARAM>(root), MAKELPARAM(static_cast<int>(hit), down));
            // Activation and eating the press are separate answers: MA_ACTIVATEANDEAT activates
            // and drops the press, MA_NOACTIVATEANDEAT just drops it, and MA_NOACTIVATE lets it
            // through to the inactive window.
            if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) SetActiveWindow(root);
            if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) return;
            // The WM_MOUSEACTIVATE handler or the activation may have destroyed the target.
            if (!s.Live(target)) return;
        }
    }

    // A second press soon enough and close enough is a double-click, for windows that want them.
    bool doubleClick = false;
    if (e.kind == NativeEventKind::ButtonDown) {
        const auto& last = s.lastPress;
        const WindowRecord* r = s.Find(target);
        // The metrics give the full width and height of the area, so half of each is allowed on
        // either side of the first press. A gap of exactly GetDoubleClickTime still counts.
        doubleClick = r && (r->classStyle & CS_DBLCLKS) && last.window == target && last.button == e.button &&
                      e.time - last.time <= GetDoubleClickTime() &&
                      std::abs(e.point.X - last.point.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                      std::abs(e.point.Y - last.point.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // A double-click clears the record, so a third press starts a new pair: presses at 0, 200
        // and 400 ms on one spot give down, double-click, down.
        s.lastPress = doubleClick ? DesktopState::LastPress{} : DesktopState::LastPress{target, e.button, e.time, e.point};
    }
    // Double-click messages follow their button-down messages by two.
    const UINT doubled = doubleClick ? 2 : 0;

    if (hit == HTCLIENT) {
        // Client messages carry client coordinates, so a copy of the screen point is converted and
        // the event keeps its own.
        TPoint p = e.point;
        ScreenToClient(target, &p);
        const UINT message = e.kind == NativeEventKind::MouseMove
                                 ? WM_MOUSEMOVE
                                 : ClientButtonMessage(e.button, e.kind == NativeEventKind::ButtonDown) + doubled;
        QueueInput(s, target, message, MouseKeyFlags(s), MAKELPARAM(p.X, p.Y), e);
    } else {
        // Non-client messages differ in both parameters: wParam is the hit code instead of the key
        // flags, and the point stays in screen coordinates.
        UINT message = WM_NCMOUSEMOVE;
        if (e.kind != NativeEventKind::MouseMove) {
            const bool down = e.kind == NativeEventKind::ButtonDown;
            switch (e.button) {
            case MouseButton::Left: message = down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP; break;
            case MouseButton::Right: message = down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP; break;
            case MouseButton::Middle: message = down ? WM_NCMBUTTONDOWN : WM_NCMBUTTONUP; break;
            }
            message += doubled;
        }
        QueueInput(s, target, message, static_cast<WPARAM>(hit), MAKELPARAM(e.point.X, e.point.Y), e);
    }
}

void RouteKey(DesktopState& s, const RawInput& e) {
    // Without a live focus window the keys go to the active window. With neither, the key state
    // below is still updated but nothing is queued.
    HWND target = s.focus && s.Live(s.focus) ? s.focus : (s.active && s.Live(s.active) ? s.active : 0);
    if (e.kind == NativeEventKind::Char) {
        if (!target) return;
        // Ctrl and Alt together count as text and give WM_CHAR, since AltGr shows up as that pair
        // on many layouts.
        const bool alt = (s.keys[VK_MENU] & 0x80) && !(s.keys[VK_CONTROL] & 0x80);
        QueueInput(s, target, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(e.character),
                   1 | (alt ? KF_ALTDOWN_BIT : 0), e);
        return;
    }
    const bool down = e.kind == NativeEventKind::KeyDown;
    const UINT vk = e.virtualKey & 0xFF;
    // Has to be read before SetKey below, which overwrites the old state that tells a repeat from
    // a first press.
    const bool wasDown = (s.keys[vk] & 0x80) != 0;
    if (down) {
        // The native layout's character for the key, kept for TranslateMessage.
        s.keyTextSet.set(vk, e.textFromKey);
        s.keyText[vk] = e.textFromKey ? e.character : 0;
    }
    SetKey(s, vk, down);
    // altAlone becomes true on the first press of Alt or F10 and false once another key goes down.
    // A repeat of Alt itself changes nothing, so Alt, F, Alt repeated still leaves it false.
    if (down && !wasDown) s.altAlone = vk == VK_MENU || vk == VK_F10;
    if (down && vk != VK_MENU && vk != VK_F10) s.altAlone = false;
    if (!target) return;
    // On Alt's own release SetKey has already marked it up, so that case is added by hand to keep
    // the Alt bit in the message.
    const bool altHeld = (s.keys[VK_MENU] & 0x80) != 0 || (vk == VK_MENU && !down);
    const bool ctrlHeld = (s.keys[VK_CONTROL] & 0x80) != 0;
    // Alt and F10 themselves make system messages even with Ctrl held; other keys do so with Alt
    // but not with Ctrl and Alt.
    const bool system = (altHeld && !ctrlHeld) || vk == VK_F10 || vk == VK_MENU;
    LPARAM lp = 1;
    if (altHeld) lp |= KF_ALTDOWN_BIT;
    if (down && wasDown) lp |= KF_REPEAT_BIT;
    // A release reports the key as previously down as well. The low 32 bits of lParam are
    // 0xC0000001 for a plain release and 0x60000001 for a repeat with Alt held.
    if (!down) lp |= KF_REPEAT_BIT | KF_UP_BIT;
    const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    QueueInput(s, target, message, vk, lp, e);
}

// The character a key makes on a US layout, or 0.
char32_t CharacterOf(UINT vk, bool shift, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives control codes 1 to 26, with or without Shift: Ctrl+C is 67 - 65
        // + 1 = 3. Ctrl with other keys gives no character.
        if (ctrl) return static_cast<char32_t>(vk - 'A' + 1);
        return static_cast<char32_t>(shift ? vk : vk + 32);
    }
    if (ctrl) return 0;
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, so Shift+2 gives '@' and Shift+0 gives ')'.
        static constexpr char shifted[] = ")!@#$%^&*(";
        return static_cast<char32_t>(shift ? shifted[vk - '0'] : static_cast<char>(vk));
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char32_t>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE: return U' ';
    case VK_RETURN: return U'\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return U'*';
    case VK_ADD: return U'+';
    case VK_SUBTRACT: return U'-';
    case VK_DECIMAL: return U'.';
    case VK_DIVIDE: return U'/';
    default: return 0;
    }
}

// The first window in the paint order that waits for WM_PAINT and matches the filter, or 0;
// windows whose frames wait get WM_NCPAINT on the way. The look starts where the last one
// stopped (the windows before it wait for nothing), with a filter window at that window, which
// its descendants follow.
HWND NextToPaint(DesktopState& s, HWND filter, bool paint) {
    // Brings the paint order up to date before any index is read from it. No value means the
    // filter window is gone, and the search then ends with 0.
    const auto start = [&]() -> std::optional<std::size_t> {
        s.UpdatePaintOrder();
        if (!filter) return s.paintFrom;
        const WindowRecord* f = s.Find(filter);
        if (!f) return std::nullopt;
        return std::max(s.paintFrom, f->paintIndex);
    };
    std::optional<std::size_t> from = start();
    std::size_t i = from.value_or(s.paintOrder.size());
    while (i < s.paintOrder.size()) {
        ++s.paintSteps;
        const HWND h = s.paintOrder[i];
        // Descendants stand directly after their ancestor in the order, so the first window that
        // does not match ends the filtered search.
        if (filter && !MatchesWindow(h, filter)) break;  // past the filter window's descendants
        WindowRecord* r = s.Find(h);
        bool shown = r && !r->destroying && s.Visible(*r);
        if (shown && r->ncDirty) {
            // Cleared before the send, so that a frame made dirty again by the procedure is not
            // lost.
            r->ncDirty = false;
            SendMessageA(h, WM_NCPAINT, 1, 0);
            if (s.paintOrderStale) {
                // The procedure changed the window tree: look through the new order.
                from = start();
                if (!from) return 0;
                i = *from;
                continue;
            }
            // Even with an unchanged order the procedure may have hidden the window or started to
            // destroy it, so the record is looked up anew.
            r = s.Find(h);
            shown = r && !r->destroying && s.Visible(*r);
        }
        const bool needsPaint = shown && (!r->update.IsEmpty() || r->internalPaint);
        // With paint false the caller's range leaves out WM_PAINT: waiting frames are drawn, but
        // the search reports no window.
        if (needsPaint && paint) return h;
        // paintFrom moves on just while every window before it waits for nothing. With windows 0
        // and 1 clean and 2 waiting it stops at 2. Windows before it are not looked at, so marking
        // one of them for painting has to bring paintFrom back.
        if (!needsPaint && !(shown && r->ncDirty) && s.paintFrom == i) ++s.paintFrom;
        ++i;
    }
    // A full search without a filter that found nothing switches painting off, and Retrieve skips
    // the search until paintWaiting is set again. A filtered search proves nothing about the other
    // windows.
    if (!filter && s.paintFrom >= s.paintOrder.size()) s.paintWaiting = false;
    return 0;
}

// A timer is known by window and id together, so two windows may use the same id. The result
// points at the stored timer, so writes through it change the running one.
Timer* FindTimer(DesktopState& s, HWND hwnd, UINT_PTR id) {
    for (Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

} // namespace

namespace win {

// Modifiers are applied before the event itself, so that the flags and the system-key test see the
// keys held at that moment. Window procedures may run inside this call, through hit tests,
// activation and resizing.
void RouteInput(DesktopState& s, const RawInput& e) {
    ApplyModifiers(s, e);
    switch (e.kind) {
    case NativeEventKind::MouseMove:
    case NativeEventKind::ButtonDown:
    case NativeEventKind::ButtonUp:
    case NativeEventKind::Wheel: RouteMouse(s, e); break;
    case NativeEventKind::KeyDown:
    case NativeEventKind::KeyUp:
    case NativeEventKind::Char: RouteKey(s, e); break;
    case NativeEventKind::Close:
        // In turn with the input before it.
        if (s.Live(e.window)) QueueInput(s, e.window, WM_CLOSE, 0, 0, e);
        break;
    case NativeEventKind::Configure:
        // The native side moved or sized the window (a window manager, the user): follow it.
        if (WindowRecord* r = s.Live(e.window)) {
            // A natively framed window's native window is the part inside the native frame.
            const TRect f = r->nc.nativeFrame;
            // Grows the reported rectangle by the native frame to get the whole window. A frame of
            // 4, 24, 4, 4 around 100, 100, 300, 200 gives 96, 76, 304, 204.
            const TRect rect{e.rect.Left - f.Left, e.rect.Top - f.Top, e.rect.Right + f.Right, e.rect.Bottom + f.Bottom};
            // A report that merely echoes the desktop's own move changes nothing and must not set
            // off another SetWindowPos.
            if (r->rect != rect)
                SetWindowPos(e.window, 0, rect.Left, rect.Top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case NativeEventKind::Activate:
        if (WindowRecord* r = s.Live(e.window); r && e.active) {
            s.activeNative = r->native;  // already focused natively: nothing to ask for
            if (s.active != e.window && s.Activatable(*r)) SetActiveWindow(e.window);
        } else if (r && s.active == e.window) {
            s.activeNative = 0;
            SetActiveWindow(0);
        }
        break;
    case NativeEventKind::Frames:
        // What the native side says of its frames holds from here on: the events before this one
        // described windows as they were.
        if (e.window) {
            WindowRecord* r = s.Live(e.window);
            // A window that has no frame extents yet is left as it is.
            if (!r || !r->frameExtents) break;
            r->frameExtents = e.rect;
            if (s.drawing.Look().DesktopFrames) RelayoutTopLevel(s, e.window);
        } else {
            // Without a window the event's active flag carries the setting for the whole desktop.
            s.framesWindows = e.active;
            if (s.drawing.Look().DesktopFrames) RelayoutTopLevels(s);
        }
        break;
    }
}

// Tries the sources in a fixed order and returns the first match; messages the filter passes over
// stay queued in place. Even with remove false the call has effects: raw input is routed, waiting
// frames get WM_NCPAINT and window procedures may run.
bool Retrieve(DesktopState& s, MSG& msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
    s.CollectNativeEvents();
    // Posted messages.
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!InRange(it->message, minMsg, maxMsg) || !MatchesWindow(it->hwnd, filter)) continue;
        msg = *it;
        if (remove) s.posted.erase(it);
        return true;
    }
    // Input, routed when it is taken.
    for (;;) {
        for (auto it = s.input.begin(); it != s.input.end(); ++it) {
            if (!InRange(it->message, minMsg, maxMsg) || !MatchesWindow(it->hwnd, filter)) continue;
            msg = *it;
            if (remove) s.input.erase(it);
            return true;
        }
        if (s.rawInput.empty()) break;
        // Copied and taken off the queue before routing, because a procedure called from there may
        // fetch messages itself and would otherwise route the same event twice. Routing one event
        // at a time lets the messages already returned change focus or capture first.
        const RawInput e = s.rawInput.front();
        s.rawInput.pop_front();
        RouteInput(s, e);
    }
    // The end of the loop.
    if (s.quitPending && InRange(WM_QUIT, minMsg, maxMsg) && (filter == 0 || filter == static_cast<HWND>(-1))) {
        // WM_QUIT is a flag and not a queue entry, so matching posted messages and input are
        // delivered before it. A filter for one window does not see it.
        msg = MSG{};
        msg.message = WM_QUIT;
        msg.wParam = static_cast<WPARAM>(s.exitCode);
        msg.time = static_cast<DWORD>(s.now);
        msg.pt = s.cursor;
        if (remove) s.quitPending = false;
        return true;
    }
    // Painting.
    if ((InRange(WM_PAINT, minMsg, maxMsg) || InRange(WM_NCPAINT, minMsg, maxMsg)) && s.paintWaiting &&
        filter != static_cast<HWND>(-1)) {
        if (const HWND h = NextToPaint(s, filter, InRange(WM_PAINT, minMsg, maxMsg))) {
            msg = MSG{};
            msg.hwnd = h;
            // Taking the message clears nothing, whatever remove says: the window is reported
            // again until it is painted or validated.
            msg.message = WM_PAINT;
            msg.time = static_cast<DWORD>(s.now);
            msg.pt = s.cursor;
            return true;
        }
    }
    // Timers that fell due.
    if (InRange(WM_TIMER, minMsg, maxMsg)) {
        for (Timer& t : s.timers) {
            if (!t.pending || !MatchesWindow(t.hwnd, filter)) continue;
            msg = MSG{};
            msg.hwnd = t.hwnd;
            msg.message = WM_TIMER;
            msg.wParam = t.id;
            msg.time = static_cast<DWORD>(s.now);
            msg.pt = s.cursor;
            // One flag for each timer means that a timer due several times before it is taken
            // gives a single message.
            if (remove) t.pending = false;
            return true;
        }
    }
    return false;
}

} // namespace win

// ---- Sending and posting ---------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Calls the procedure directly on the caller's stack, so messages still queued are overtaken.
    DesktopState* s = State();
    WindowRecord* r = s ? s->Find(hwnd) : nullptr;
    if (!r) return 0;
    const std::shared_ptr<WNDPROC> proc = r->proc;  // the window may go away during the call
    if (!proc || !*proc) return DefWindowProcA(hwnd, message, wParam, lParam);
    return (*proc)(hwnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DesktopState* s = State();
    if (!s) return FALSE;
    if (hwnd && !s->Find(hwnd)) {
        s->lastError = ERROR_INVALID_WINDOW_HANDLE;
        return FALSE;
    }
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(s->now);
    m.pt = s->cursor;
    s->posted.push_back(m);
    return TRUE;
}

// Sets a flag that Retrieve turns into the message. Two calls before it is taken give one WM_QUIT
// with the later exit code.
void PostQuitMessage(int exitCode) {
    if (DesktopState* s = State()) {
        s->quitPending = true;
        s->exitCode = exitCode;
    }
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    DesktopState* s = State();
    if (!s || !msg) return FALSE;
    // Of the flags just PM_REMOVE is read; PM_NOYIELD changes nothing.
    return Retrieve(*s, *msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

namespace {
// Waits until a message can be taken: collects native events, lets the clock run to the next
// timer when nothing else can come. False when nothing can arrive any more.
bool WaitForMessage(DesktopState& s, HWND hwnd, UINT filterMin, UINT filterMax) {
    for (;;) {
        MSG peek;
        if (Retrieve(s, peek, hwnd, filterMin, filterMax, false)) return true;
        if (Desktop* d = Desktop::Current()) d->Flush();
        // Wait for native input and the next timer together.
        std::uint64_t next = UINT64_MAX;
        // All timers count here, whatever the filter. The clock has to reach the earliest one even
        // if its message will not match.
        for (const Timer& t : s.timers) next = std::min(next, t.due);
        const std::uint64_t wait = next == UINT64_MAX ? 0 : next > s.now ? next - s.now : 0;
        // With no timer the wait has no limit (-1). At time 1000 with timers due at 1250 and 1400
        // it is 250 ms. A longer wait than an int can hold is capped, and the loop then waits
        // again.
        const int timeout = next == UINT64_MAX ? -1 : static_cast<int>(std::min<std::uint64_t>(wait, 0x7FFFFFFF));
        // A real backend returns when input came or the time is up, false once its connection
        // is lost; a virtual clock jumps to the next timer when nothing else can come.
        if (s.WaitForInput(timeout)) continue;
        if (next == UINT64_MAX || s.realTime) return false;
        if (Desktop* d = Desktop::Current()) d->AdvanceTime(static_cast<DWORD>(std::min<std::uint64_t>(wait, 0x7FFFFFFF)));
    }
}
} // namespace

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    DesktopState* s = State();
    // -1 is not zero, so a loop that tests the result just for being nonzero would go on without a
    // desktop.
    if (!s || !msg) return -1;
    if (!WaitForMessage(*s, hwnd, filterMin, filterMax)) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(s->exitCode);
        return FALSE;
    }
    // The wait looked without removing; this second pass takes the message.
    Retrieve(*s, *msg, hwnd, filterMin, filterMax, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    DesktopState* s = State();
    if (!s) return FALSE;
    return WaitForMessage(*s, 0, 0, 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    DesktopState* s = State();
    if (!s || !msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    const bool shift = (s->keys[VK_SHIFT] & 0x80) != 0;
    const bool ctrl = (s->keys[VK_CONTROL] & 0x80) != 0;
    const UINT vk = static_cast<UINT>(msg->wParam) & 0xFF;
    // The native character wins whenever the last press of the key supplied one; the US table is
    // the fallback.
    const char32_t ch = s->keyTextSet.test(vk) ? s->keyText[vk] : CharacterOf(vk, shift, ctrl);
    if (!ch) return FALSE;
    // The copy keeps the key's window, lParam, time and point, so the character carries the same
    // Alt and repeat bits.
    MSG c = *msg;
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = static_cast<WPARAM>(ch);
    // Posted messages are taken before input, so the character arrives ahead of the key's release
    // and of later keys.
    s->posted.push_back(c);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    DesktopState* s = State();
    if (!s || !msg) return 0;
    // GetMessageTime and GetMessagePos answer from this copy, so they describe the message last
    // dispatched, not the one last fetched.
    s->lastMessage = *msg;
    const auto filters = s->filters;  // a filter may remove itself
    for (const auto& [id, filter] : filters)
        if (filter && filter(*msg)) return 0;
    if (msg->message == WM_TIMER) {
        if (Timer* t = FindTimer(*s, msg->hwnd, msg->wParam); t && t->proc) {
            // The shared copy keeps the function alive if the callback kills or resets its own
            // timer.
            const std::shared_ptr<TIMERPROC> proc = t->proc;
            (*proc)(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(s->now));
            return 0;
        }
    }
    if (!msg->hwnd) return 0;
    WindowRecord* r = s->Find(msg->hwnd);
    if (!r) return 0;
    if (msg->message == WM_PAINT) {
        const int serial = r->paintSerial;
        // A procedure that neither painted nor validated, or failed first, would be asked again
        // and again.
        const auto validate = [&] {
            // The window may have been destroyed by its handler, so it is looked up again. An
            // unchanged serial means that nothing was painted or validated.
            WindowRecord* after = s->Find(msg->hwnd);
            if (after && after->paintSerial == serial) ValidateRect(msg->hwnd, nullptr);
        };
        LRESULT result = 0;
        try {
            result = SendMessageA(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
        } catch (...) {
            validate();
            throw;
        }
        validate();
        return result;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- Mouse-leave tracking -------------------------------------------------------------------

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    DesktopState* s = State();
    if (!s || !track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    if (track->dwFlags & TME_QUERY) {
        *track = TRACKMOUSEEVENT{};
        if (s->leaveTracked) {
            track->dwFlags = TME_LEAVE | (s->leaveNonClient ? TME_NONCLIENT : 0);
            track->hwndTrack = s->leaveTracked;
        }
        return TRUE;
    }
    // A request without TME_LEAVE asks for nothing that is tracked here, and still succeeds.
    if (!(track->dwFlags & TME_LEAVE)) return TRUE;
    const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
    if (track->dwFlags & TME_CANCEL) {
        if (s->leaveTracked == track->hwndTrack && s->leaveNonClient == nonClient) s->leaveTracked = 0;
        return TRUE;
    }
    if (!s->Live(track->hwndTrack)) return FALSE;
    // The desktop tracks one window at a time: a new request replaces the one before.
    s->leaveTracked = track->hwndTrack;
    s->leaveNonClient = nonClient;
    // Already outside: the message comes at once.
    const HWND under = HitWindow(*s, s->cursor, {}, true);
    LRESULT hit = HTNOWHERE;
    // The hit code matters just for the tracked window. With any other under the cursor NoteLeave
    // sees the leave from the handle alone.
    if (under == track->hwndTrack) hit = SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(s->cursor.X, s->cursor.Y));
    RawInput now;
    now.time = s->now;
    NoteLeave(*s, under, hit, now);
    return TRUE;
}

// ---- Timers ----------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    DesktopState* s = State();
    if (!s) return 0;
    if (hwnd && !s->Live(hwnd)) {
        s->lastError = ERROR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    elapse = std::max<UINT>(elapse, 10);
    if (!hwnd) {
        // Without a window an id is kept when it names an existing timer, which is then reset;
        // otherwise a new id is handed out.
        if (!id || !FindTimer(*s, 0, id)) id = s->nextTimerId++;
    }
    Timer* t = FindTimer(*s, hwnd, id);
    if (!t) {
        s->timers.push_back(Timer{});
        t = &s->timers.back();
    }
    t->hwnd = hwnd;
    t->id = id;
    t->interval = elapse;
    t->due = s->now + elapse;
    // Setting an existing timer again restarts its interval and drops a tick that was due but not
    // yet taken.
    t->pending = false;
    t->proc = proc ? std::make_shared<TIMERPROC>(std::move(proc)) : nullptr;
    // Since 0 means failure, a window's timer with id 0 returns 1. It is still stored under 0, and
    // KillTimer has to be given 0.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    DesktopState* s = State();
    if (!s) return FALSE;
    // Window and id must both match. A tick not yet taken goes away with the timer.
    auto it = std::find_if(s->timers.begin(), s->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == s->timers.end()) return FALSE;
    s->timers.erase(it);
    return TRUE;
}

DWORD GetTickCount() {
    DesktopState* s = State();
    // Brings the clock up to date first. The 32-bit result wraps after about 49.7 days, so compare
    // times by unsigned difference.
    if (s) s->SyncClock();
    return s ? static_cast<DWORD>(s->now) : 0;
}

DWORD GetMessageTime() {
    DesktopState* s = State();
    return s ? s->lastMessage.time : 0;
}

UINT GetDoubleClickTime() { return 500; }

DWORD GetMessagePos() {
    DesktopState* s = State();
    if (!s) return 0;
    // Each coordinate is cut to 16 bits; GET_X_LPARAM and GET_Y_LPARAM bring back the sign.
    return static_cast<DWORD>(MAKELPARAM(s->lastMessage.pt.X, s->lastMessage.pt.Y));
}

} // namespace vb
