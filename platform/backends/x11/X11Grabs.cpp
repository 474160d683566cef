// The X11 backend's grabs of the pointer and keyboard while a menu tracks, and the focus of
// activated windows.
#include "platform/backends/x11/private/X11Impl.h"

#include <chrono>
#include <thread>

namespace vb {

using namespace x11;

void X11Backend::Impl::grab(const GrabRequest& request) {
    const std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    // Another program may hold a grab for a moment (a window manager's key binding): try
    // again a few times. Both grabs are asked for together, one round trip for the two.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const bool wantPointer = request.pointer && !grab_.pointer;
        const bool wantKeyboard = request.keyboard && !grab_.keyboard;
        if (!wantPointer && !wantKeyboard) break;
        xcb_grab_pointer_cookie_t pc{};
        xcb_grab_keyboard_cookie_t kc{};
        if (wantPointer)
            pc = xcb_grab_pointer(connection_, 1, root_, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE,
                                  XCB_CURSOR_NONE, XCB_CURRENT_TIME);
        if (wantKeyboard)
            kc = xcb_grab_keyboard(connection_, 1, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (wantPointer) {
            XcbPtr<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(connection_, pc, nullptr));
            grab_.pointer = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        }
        if (wantKeyboard) {
            XcbPtr<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(connection_, kc, nullptr));
            grab_.keyboard = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        }
        if ((request.pointer && !grab_.pointer) || (request.keyboard && !grab_.keyboard))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!request.pointer && grab_.pointer) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        grab_.pointer = false;
    }
    if (!request.keyboard && grab_.keyboard) {
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        grab_.keyboard = false;
    }
    xcb_flush(connection_);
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
