// The X11 backend's grabs of the pointer and keyboard while a menu tracks, and the focus of
// activated windows.
#include "platform/backends/x11/private/X11Impl.h"

#include <xcb/xcbext.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vb {

using namespace x11;

void X11Backend::Impl::grab(const GrabRequest& request) {
    if ((request.pointer && !wantedGrab_.pointer) || (request.keyboard && !wantedGrab_.keyboard)) grabAttempts_ = 0;
    wantedGrab_ = request;
    askGrabs();
    if (!request.pointer && (grab_.pointer || pointerAsked_)) {
        if (pointerAsked_) xcb_discard_reply(connection_, pointerAsked_->sequence);
        pointerAsked_.reset();
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        grab_.pointer = false;
    }
    if (!request.keyboard && (grab_.keyboard || keyboardAsked_)) {
        if (keyboardAsked_) xcb_discard_reply(connection_, keyboardAsked_->sequence);
        keyboardAsked_.reset();
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        grab_.keyboard = false;
    }
    if (!wantedGrab_.pointer && !wantedGrab_.keyboard) grabRetry_.reset();
    xcb_flush(connection_);
}

void X11Backend::Impl::askGrabs() {
    // Both grabs go together, and nothing waits for the replies: the menu's pixels are on their
    // way in the same flush. The replies are taken as events are.
    const std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    if (wantedGrab_.pointer && !grab_.pointer && !pointerAsked_)
        pointerAsked_ = xcb_grab_pointer(connection_, 1, root_, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME);
    if (wantedGrab_.keyboard && !grab_.keyboard && !keyboardAsked_)
        keyboardAsked_ = xcb_grab_keyboard(connection_, 1, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
}

namespace {

// Takes a grab's reply when it has come, or waits for it when block; false while it has not.
template <typename Reply, typename Cookie, typename ReplyCall>
bool TakeGrabReply(xcb_connection_t* c, std::optional<Cookie>& asked, bool block, ReplyCall replyCall, bool& held) {
    if (!asked) return false;
    Reply* reply = nullptr;
    if (block) {
        reply = replyCall(c, *asked, nullptr);
    } else {
        void* r = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c, asked->sequence, &r, &error) && !xcb_connection_has_error(c)) return false;
        std::free(error);
        reply = static_cast<Reply*>(r);
    }
    XcbPtr<Reply> owned(reply);
    held = owned && owned->status == XCB_GRAB_STATUS_SUCCESS;
    asked.reset();
    return true;
}

} // namespace

void X11Backend::Impl::settleGrabs(bool block) {
    for (;;) {
        TakeGrabReply<xcb_grab_pointer_reply_t>(connection_, pointerAsked_, block, xcb_grab_pointer_reply, grab_.pointer);
        TakeGrabReply<xcb_grab_keyboard_reply_t>(connection_, keyboardAsked_, block, xcb_grab_keyboard_reply, grab_.keyboard);
        // Another program may hold a grab for a moment (a window manager's key binding): ask
        // again every 2 ms, 20 times.
        const bool missing = (wantedGrab_.pointer && !grab_.pointer && !pointerAsked_) ||
                             (wantedGrab_.keyboard && !grab_.keyboard && !keyboardAsked_);
        if (!missing || grabAttempts_ >= 20 || xcb_connection_has_error(connection_)) {
            grabRetry_.reset();
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!grabRetry_) grabRetry_ = now + std::chrono::milliseconds(2);
        if (now < *grabRetry_) {
            if (!block) return;
            std::this_thread::sleep_until(*grabRetry_);
        }
        grabRetry_.reset();
        ++grabAttempts_;
        askGrabs();
        xcb_flush(connection_);
        if (!block) return;
    }
}

void X11Backend::Impl::activate(NativeWindow window) {
    auto it = windows_.find(static_cast<xcb_window_t>(window));
    if (it == windows_.end() || !it->second.mapped || it->second.overrideRedirect) return;
    if (windowManagerRuns()) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = it->second.id;
        m.type = atoms_[NET_ACTIVE_WINDOW];
        m.data.data32[0] = 1;  // from an application
        m.data.data32[1] = lastTime_;
        focusSequence_ = xcb_send_event(connection_, 0, root_,
                                        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                        reinterpret_cast<const char*>(&m))
                             .sequence;
    } else {
        focusSequence_ = xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, it->second.id, XCB_CURRENT_TIME).sequence;
    }
    focusAsked_ = true;
    xcb_flush(connection_);
}
} // namespace vb
