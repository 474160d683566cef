#pragma once
// The parts of a desktop's menu system, held by MenuSystem alone: the measure cache, the
// observers, the owner window, the menu-bar controller and the tracker. Calls run one way: the system wires the owner
// window's messages and the item changes it watches for to the tracker and the bars; the tracker
// drives the bars, tells the observers and uses the cache and the owner window; the bars use only
// the cache.
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/menus/private/MenuBarController.h"
#include "platform/menus/private/MenuMeasureCache.h"
#include "platform/menus/private/MenuOwnerWindow.h"
#include "platform/menus/private/MenuSystemObservers.h"
#include "platform/menus/private/MenuTracker.h"

#include <set>

namespace vb {

struct MenuSystem::Parts final : TMenuObserver {
    Parts();
    // Stops tracking and lets go of the watched menus; the parts then go, the tracker first.
    ~Parts();
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    // Watches Menu's changes from now on (until it or the menu system goes).
    void Watch(TMenu* Menu);

    void MenuItemsChanged(TMenu* Menu) override;
    void MenuItemLeaving(TMenu* Menu, TMenuItem* Item) override;
    void MenuDestroying(TMenu* Menu) override;

    menus::MenuMeasureCache cache;
    menus::MenuSystemObservers observers;
    menus::MenuOwnerWindow owner;
    menus::MenuBarController bars{cache};
    menus::MenuTracker tracker{owner, cache, bars, observers};

private:
    std::set<TMenu*> watched_;
};

} // namespace vb
