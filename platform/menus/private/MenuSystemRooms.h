#pragma once
// The rooms of a desktop's menu system and what they share: the hidden owner window of popup
// menu windows (which also runs posted commands and applies item changes), and the menus the
// system watches for changes.
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/menus/private/MenuBarController.h"
#include "platform/menus/private/MenuMeasureCache.h"
#include "platform/menus/private/MenuTracker.h"
#include "platform/windows/Desktop.h"

#include <set>

namespace vb::menus {

class MenuSystemRooms final : public TMenuObserver {
public:
    static constexpr UINT kRunCommand = WM_APP + 0x301; // posted to the owner window: run the pending command
    static constexpr UINT kRelayout = WM_APP + 0x302;   // posted to the owner window: apply item changes

    MenuSystemRooms();
    ~MenuSystemRooms();
    MenuSystemRooms(const MenuSystemRooms&) = delete;
    MenuSystemRooms& operator=(const MenuSystemRooms&) = delete;

    // The window that owns popup menu windows, made on first use with the message filter.
    HWND Owner();
    // The owner window if it was made (and still lives), else 0.
    HWND ExistingOwner() const;
    // Watches Menu's changes from now on (until it or the menu system goes).
    void Watch(TMenu* menu);
    // Applies item changes from the pump, once however many arrive.
    void ScheduleRelayout();

    void MenuItemsChanged(TMenu* Menu) override;
    void MenuItemLeaving(TMenu* Menu, TMenuItem* Item) override;
    void MenuDestroying(TMenu* Menu) override;

    // The menu system's observers (MenuSystem::AddObserver).
    std::vector<TMenuSystemObserver*> observers;
    void TellLevelOpened(int level);
    void TellLevelClosing(int level);
    void TellSelectionChanged(int level);

    MenuMeasureCache cache;
    MenuTracker tracker{*this};
    MenuBarController bars{*this};

private:
    LRESULT ownerProc(HWND h, UINT m, WPARAM w, LPARAM l);

    Desktop* desktop_ = nullptr;
    HWND owner_ = 0;
    int filterId_ = -1;
    bool relayoutPosted_ = false;
    std::set<TMenu*> watched_;
};

} // namespace vb::menus
