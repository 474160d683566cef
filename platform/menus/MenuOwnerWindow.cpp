/*
 * Keeps a zero-sized popup window that takes messages on behalf of the menus and turns them into
 * calls on handlers_. Get creates the window on demand and hooks a message filter into the
 * desktop. PostRunCommand and ScheduleChanges post private messages, which proc answers later,
 * when the message loop delivers them. Losing the mouse capture or the application's activation
 * cancels the menus.
 */
#include "platform/menus/private/MenuOwnerWindow.h"

#include "platform/core/Exceptions.h"

namespace vb::menus {

MenuOwnerWindow::~MenuOwnerWindow() {
    // Set first, so that messages sent during DestroyWindow go to DefWindowProcA and reach no
    // handler.
    closing_ = true;
    if (desktop_ && filterId_ >= 0 && Desktop::Current() == desktop_) desktop_->RemoveMessageFilter(filterId_);
    filterId_ = -1;
    const HWND window = window_;
    window_ = 0;
    if (window && IsWindow(window)) DestroyWindow(window);
}

HWND MenuOwnerWindow::Get() {
    if (window_ && IsWindow(window_)) return window_;
    Desktop* desktop = Desktop::Current();
    if (!desktop) throw EInvalidOperation(std::string("There is no desktop to show menus on") + kMakeADesktop);
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, "VelbrantMenuOwner", "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0,
                              [this](HWND H, UINT M, WPARAM W, LPARAM L) { return proc(H, M, W, L); });
    if (!window_) throw EOutOfResources("Cannot create the menu owner window");
    // The filter is not tied to the window: when a destroyed window is created again, the filter
    // already registered stays and no second one is added.
    if (filterId_ < 0) {
        desktop_ = desktop;
        filterId_ = desktop->AddMessageFilter([this](const MSG& Msg) { return !closing_ && handlers_.filter(Msg); });
    }
    return window_;
}

HWND MenuOwnerWindow::Existing() const { return window_ && IsWindow(window_) ? window_ : 0; }

void MenuOwnerWindow::PostRunCommand() { PostMessageA(Get(), kRunCommand, 0, 0); }

void MenuOwnerWindow::ScheduleChanges() {
    // Changes that come in before the posted message is handled share that one message.
    if (changesPosted_ || !Existing()) return;
    changesPosted_ = true;
    PostMessageA(window_, kApplyChanges, 0, 0);
}

LRESULT MenuOwnerWindow::proc(HWND H, UINT M, WPARAM W, LPARAM L) {
    if (closing_) return DefWindowProcA(H, M, W, L);
    switch (M) {
    case kRunCommand:
        handlers_.runCommand();
        return 0;
    case WM_CANCELMODE:
        handlers_.cancel();
        return 0;
    case WM_CAPTURECHANGED:
        // Someone else took the mouse: the menus cannot go on.
        if (static_cast<HWND>(L) != H) handlers_.cancel();
        return 0;
    case WM_ACTIVATEAPP:
        if (W == FALSE) handlers_.cancel();
        return 0;
    case WM_SETTINGCHANGE:
        // The system fonts changed: open levels and menu bars are measured again in them, once
        // the desktop has told every window.
        ScheduleChanges();
        return 0;
    case kApplyChanges:
        // Cleared before the handler runs, so that a change made inside it can post a new message.
        changesPosted_ = false;
        handlers_.applyChanges();
        return 0;
    default:
        return DefWindowProcA(H, M, W, L);
    }
}

} // namespace vb::menus
