// The X11 backend's events: the pump's wait on the connection, and the server's events turned into
// the desktop's.
#include "platform/backends/x11/private/X11Impl.h"

#include <xcb/randr.h>
#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace vb {

using namespace x11;

bool X11Backend::Impl::poll(NativeEvent& out) {
    if (events_.empty()) drain(false);
    if (events_.empty()) releaseHeldNotices();
    if (pointerAsked_ || keyboardAsked_ || grabRetry_) settleGrabs(false);
    if (events_.empty()) return false;
    out = events_.front();
    events_.pop_front();
    return true;
}

// Waits on the connection and the desktop's other descriptors (their revents are filled in).
bool X11Backend::Impl::wait(int timeoutMs, std::span<pollfd> others) {
    for (pollfd& o : others) o.revents = 0;
    if (!events_.empty() || !queued_.empty()) return true;
    xcb_flush(connection_);
    if (xcb_connection_has_error(connection_)) return false;
    drain(true);
    if (!events_.empty()) return true;
    pollfd single{xcb_get_file_descriptor(connection_), POLLIN, 0};
    std::vector<pollfd> several;
    pollfd* fds = &single;
    if (!others.empty()) {
        several.reserve(others.size() + 1);
        several.push_back(single);
        several.insert(several.end(), others.begin(), others.end());
        fds = several.data();
    }
    // A notice held for a window manager's answer counts when the answer does not come.
    for (const auto& [id, r] : windows_)
        if (r.answerDue && r.heldNotice) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*r.answerDue - std::chrono::steady_clock::now()).count();
            const int due = static_cast<int>(std::clamp<std::int64_t>(left, 0, 1000));
            timeoutMs = timeoutMs < 0 ? due : std::min(timeoutMs, due);
        }
    // A grab asked again soon wakes the wait.
    if (grabRetry_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*grabRetry_ - std::chrono::steady_clock::now()).count();
        const int retryMs = static_cast<int>(std::clamp<std::int64_t>(left, 0, 2));
        timeoutMs = timeoutMs < 0 ? retryMs : std::min(timeoutMs, retryMs);
    }
    const int n = ::poll(fds, others.size() + 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (n < 0 && errno != EINTR) return false;
    for (std::size_t i = 0; i < others.size(); ++i) others[i].revents = several[i + 1].revents;
    drain(false);
    if (pointerAsked_ || keyboardAsked_ || grabRetry_) settleGrabs(false);
    return !xcb_connection_has_error(connection_);
}

void X11Backend::Impl::drain(bool queuedOnly) {
    XcbPtr<xcb_generic_event_t> motion;
    for (;;) {
        xcb_generic_event_t* e = nullptr;
        if (!queued_.empty()) {
            e = queued_.front().release();
            queued_.pop_front();
        } else {
            e = queuedOnly ? xcb_poll_for_queued_event(connection_) : xcb_poll_for_event(connection_);
        }
        if (!e) break;
        XcbPtr<xcb_generic_event_t> event(e);
        if ((e->response_type & 0x7F) == XCB_MOTION_NOTIFY) {
            motion = std::move(event);
            continue;
        }
        if (motion) {
            handle(motion.get());
            motion.reset();
        }
        handle(event.get());
    }
    if (motion) handle(motion.get());
}

KeyModifiers X11Backend::Impl::modifiersOf(std::uint16_t state) {
    KeyModifiers m = kmNone;
    if (state & XCB_MOD_MASK_SHIFT) m |= kmShift;
    if (state & XCB_MOD_MASK_CONTROL) m |= kmCtrl;
    if (state & XCB_MOD_MASK_1) m |= kmAlt;
    return m;
}

void X11Backend::Impl::pointer(NativeEventKind kind, xcb_window_t eventWindow, std::int16_t rootX, std::int16_t rootY, std::uint16_t state,
                               MouseButton button, int wheel) {
    NativeEvent n;
    n.kind = kind;
    n.point = {rootX, rootY};
    // Under the grab, what is not over one of ours comes to the root window.
    n.outside = !find(eventWindow);
    n.button = button;
    n.wheelDelta = wheel;
    n.modifiers = modifiersOf(state);
    events_.push_back(n);
}

void X11Backend::Impl::configured(NativeRecord& r, const TRect& rect) {
    if (rect == r.shown) return;
    r.shown = rect;
    // The desktop puts the frame it knows around it.
    r.geometry = {rect.Left - r.laidOutExtents.Left, rect.Top - r.laidOutExtents.Top, rect.Right + r.laidOutExtents.Right,
                  rect.Bottom + r.laidOutExtents.Bottom};
    NativeEvent n;
    n.kind = NativeEventKind::Configure;
    n.window = r.id;
    n.rect = rect;
    events_.push_back(n);
}

void X11Backend::Impl::releaseHeldNotices() {
    const auto now = std::chrono::steady_clock::now();
    for (auto& [id, r] : windows_) {
        if (!r.answerDue || now < *r.answerDue) continue;
        r.answerDue.reset();
        if (const std::optional<TRect> held = std::exchange(r.heldNotice, std::nullopt)) configured(r, *held);
    }
}

void X11Backend::Impl::handle(xcb_generic_event_t* e) {
    const std::uint8_t type = e->response_type & 0x7F;
    if (type == 0) return;  // an error of a request sent unchecked: nothing to do about it
    if (clipboard_ && clipboard_->Handle(e)) return;
    if (randrEvent_ && (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvent_ + XCB_RANDR_NOTIFY)) {
        forgetScreenLayout(true, true);
        return;
    }
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_property_notify_event_t*>(e);
        if (ev->window == root_ && ev->atom == atoms_[NET_WORKAREA]) forgetScreenLayout(false, true);
        if (ev->window == root_ && ev->atom == atoms_[NET_SUPPORTING_WM_CHECK]) windowManagerChanged();
        if (ev->atom == atoms_[NET_FRAME_EXTENTS])
            if (NativeRecord* r = find(ev->window); r && !r->overrideRedirect) {
                r->extents = readFrameExtents(r->id).value_or(TRect{});
                if (r->extents != TRect{}) frameEstimate_ = r->extents;
                followExtents(*r);
            }
        return;
    }
    case XCB_EXPOSE: {
        auto* ev = reinterpret_cast<xcb_expose_event_t*>(e);
        NativeRecord* r = find(ev->window);
        if (!r || !r->shadowFilled) return;
        // The server painted it from the copy already.
        if (paintsItself(*r, ev->sequence)) return;
        // Painted over already by a put that came after the exposure.
        if (r->fullPutValid && SequenceBefore(ev->sequence, r->fullPutSequence)) return;
        const TRect exposed = Bounds(ev->x, ev->y, ev->width, ev->height);
        if (r->repairValid && SequenceBefore(ev->sequence, r->repairSequence) && UnionRect(r->repaired, exposed) == r->repaired)
            return;
        const TRect area = IntersectRect(Bounds(ev->x, ev->y, ev->width, ev->height), TRect{0, 0, r->shadow.Width(), r->shadow.Height()});
        if (area.IsEmpty()) return;
        ++stats_.exposeRepaints;
        put(*r, area);
        xcb_flush(connection_);
        return;
    }
    case XCB_MOTION_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_motion_notify_event_t*>(e);
        lastTime_ = ev->time;
        pointer(NativeEventKind::MouseMove, ev->event, ev->root_x, ev->root_y, ev->state);
        return;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        auto* ev = reinterpret_cast<xcb_button_press_event_t*>(e);
        lastTime_ = ev->time;
        const bool down = type == XCB_BUTTON_PRESS;
        switch (ev->detail) {
        case 1: pointer(down ? NativeEventKind::ButtonDown : NativeEventKind::ButtonUp, ev->event, ev->root_x, ev->root_y, ev->state, MouseButton::Left); break;
        case 2: pointer(down ? NativeEventKind::ButtonDown : NativeEventKind::ButtonUp, ev->event, ev->root_x, ev->root_y, ev->state, MouseButton::Middle); break;
        case 3: pointer(down ? NativeEventKind::ButtonDown : NativeEventKind::ButtonUp, ev->event, ev->root_x, ev->root_y, ev->state, MouseButton::Right); break;
        case 4:
        case 5:
            // One notch away from the user is button 4.
            if (down) pointer(NativeEventKind::Wheel, ev->event, ev->root_x, ev->root_y, ev->state, MouseButton::Left, ev->detail == 4 ? 120 : -120);
            break;
        default: break;
        }
        return;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_enter_notify_event_t*>(e);
        if (ev->mode != XCB_NOTIFY_MODE_NORMAL || ev->detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
        NativeEvent n;
        n.kind = NativeEventKind::MouseMove;
        n.point = {ev->root_x, ev->root_y};
        n.outside = type == XCB_LEAVE_NOTIFY || !find(ev->event);
        n.modifiers = modifiersOf(ev->state);
        events_.push_back(n);
        return;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        auto* ev = reinterpret_cast<xcb_key_press_event_t*>(e);
        lastTime_ = ev->time;
        const x11::KeyInfo key = keyboard_->Translate(ev->detail, ev->state);
        if (!key.virtualKey && !key.character) return;
        NativeEvent n;
        n.point = {ev->root_x, ev->root_y};
        n.modifiers = modifiersOf(ev->state);
        if (key.virtualKey) {
            n.kind = type == XCB_KEY_PRESS ? NativeEventKind::KeyDown : NativeEventKind::KeyUp;
            n.virtualKey = key.virtualKey;
            n.character = key.character;
            n.textFromKey = true;
            events_.push_back(n);
        } else if (type == XCB_KEY_PRESS) {
            // A key the desktop has no virtual key for still writes its character.
            n.kind = NativeEventKind::Char;
            n.character = key.character;
            events_.push_back(n);
        }
        return;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        auto* ev = reinterpret_cast<xcb_focus_in_event_t*>(e);
        // Grabs move the focus for a while only; the pointer's focus is not the window's.
        if (ev->mode == XCB_NOTIFY_MODE_GRAB || ev->mode == XCB_NOTIFY_MODE_UNGRAB) return;
        if (ev->detail == XCB_NOTIFY_DETAIL_POINTER || ev->detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
        // A change from before our last request for the focus is overtaken by it.
        if (focusAsked_ && SequenceBefore(ev->sequence, focusSequence_)) return;
        if (!find(ev->event)) return;
        NativeEvent n;
        n.kind = NativeEventKind::Activate;
        n.window = ev->event;
        n.point = {};
        n.active = type == XCB_FOCUS_IN;
        // Window-relative events need a point; the desktop keeps its cursor for these.
        events_.push_back(n);
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        if (reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == root_) {
            forgetScreenLayout(true, true);
            return;
        }
        auto* ev = reinterpret_cast<xcb_configure_notify_event_t*>(e);
        NativeRecord* r = find(ev->window);
        if (!r || r->overrideRedirect) return;
        // A notice from before our last request is overtaken by it: the answer to it follows.
        if (r->configureAsked && SequenceBefore(ev->sequence, r->configureSequence)) return;
        // A window manager's own notice gives root coordinates, the server's the parent's: in a
        // frame only its size counts, and the window manager's notice that follows gives the place.
        TPoint at{ev->x, ev->y};
        if (!(e->response_type & 0x80) && r->parent != root_) at = r->shown.TopLeft();
        const TRect rect = Bounds(at.X, at.Y, ev->width, ev->height);
        if (r->answerDue) {
            const TRect asked = inside(r->geometry, r->laidOutExtents);
            if (rect.Width() != asked.Width() || rect.Height() != asked.Height()) {
                if (std::chrono::steady_clock::now() < *r->answerDue) {
                    r->heldNotice = rect;
                    return;
                }
            }
            r->answerDue.reset();
            r->heldNotice.reset();
        }
        configured(*r, rect);
        return;
    }
    case XCB_DESTROY_NOTIFY:
        // The window manager's check window went: the window manager ended.
        if (wmCheck_ && reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == wmCheck_) windowManagerChanged();
        return;
    case XCB_REPARENT_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_reparent_notify_event_t*>(e);
        NativeRecord* r = find(ev->window);
        if (!r) return;
        r->parent = ev->parent;
        if (r->overrideRedirect) return;
        if (ev->parent != root_) {
            // Taken over by a window manager, which may configure it from what it read before our
            // last request reached it: the place and size we want are asked for again.
            askGeometry(*r);
            xcb_flush(connection_);
            return;
        }
        if (!r->mapped) return;
        // Given back by a window manager that went while it showed: no frame is around it any
        // more, and it lies where the window manager left it.
        r->extents = {};
        followExtents(*r);
        const TRect rect = Bounds(ev->x, ev->y, r->shown.Width(), r->shown.Height());
        if (rect == r->shown) return;
        r->shown = rect;
        r->geometry = rect;
        NativeEvent n;
        n.kind = NativeEventKind::Configure;
        n.window = r->id;
        n.rect = rect;
        events_.push_back(n);
        return;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* ev = reinterpret_cast<xcb_client_message_event_t*>(e);
        if (ev->type != atoms_[WM_PROTOCOLS] || ev->format != 32) return;
        if (ev->data.data32[0] == atoms_[WM_DELETE_WINDOW] && find(ev->window)) {
            NativeEvent n;
            n.kind = NativeEventKind::Close;
            n.window = ev->window;
            events_.push_back(n);
        } else if (ev->data.data32[0] == atoms_[NET_WM_PING]) {
            xcb_client_message_event_t reply = *ev;
            reply.response_type = XCB_CLIENT_MESSAGE;
            reply.window = root_;
            xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&reply));
            xcb_flush(connection_);
        }
        return;
    }
    default: break;
    }
    if (shmEvent_ && type == shmEvent_ + XCB_SHM_COMPLETION) {
        completed(reinterpret_cast<xcb_shm_completion_event_t*>(e));
        return;
    }
    if (xfixesEvent_ && type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        auto* ev = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
        if (ev->selection == atoms_[NET_WM_CM_S]) compositing_ = ev->owner != XCB_WINDOW_NONE;
        return;
    }
    if (keyboard_ && type == keyboard_->EventBase()) keyboard_->HandleEvent(e);
}
} // namespace vb
