#pragma once
// The hidden window that owns a desktop's popup menu windows. It is made on first use, together
// with the desktop's message filter that gives input to the menus, and it receives what the menu
// system posts to itself (a command to run, item changes to apply) and the messages that end
// tracking. It knows nothing of the menus: what each message does is given when it is made.
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <functional>

namespace vb::menus {

class MenuOwnerWindow {
public:
    struct Handlers {
        std::function<bool(const MSG&)> filter; // the desktop's message filter
        std::function<void()> runCommand;       // the posted command's turn
        std::function<void()> applyChanges;     // the posted item changes' turn
        std::function<void()> cancel;           // tracking must end (cancel mode, capture or activation lost)
    };

    explicit MenuOwnerWindow(Handlers AHandlers) : handlers_(std::move(AHandlers)) {}
    // Removes the filter and destroys the window; nothing is handed on any more meanwhile.
    ~MenuOwnerWindow();
    MenuOwnerWindow(const MenuOwnerWindow&) = delete;
    MenuOwnerWindow& operator=(const MenuOwnerWindow&) = delete;

    // The window, made on first use with the message filter. Raises EInvalidOperation without a
    // desktop, EOutOfResources when the window cannot be made.
    HWND Get();
    // The window if it was made (and still lives), else 0.
    HWND Existing() const;
    // Posts the pending command's turn.
    void PostRunCommand();
    // Posts the item changes' turn, once however many changes arrive; nothing while the window
    // was not made (no menu was shown yet).
    void ScheduleChanges();

private:
    static constexpr UINT kRunCommand = WM_APP + 0x301;
    static constexpr UINT kApplyChanges = WM_APP + 0x302;

    LRESULT proc(HWND H, UINT M, WPARAM W, LPARAM L);

    Handlers handlers_;
    Desktop* desktop_ = nullptr;
    HWND window_ = 0;
    int filterId_ = -1;
    bool changesPosted_ = false;
    bool closing_ = false;
};

} // namespace vb::menus
