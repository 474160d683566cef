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

#include <cstdint>
#include <set>
#include <unordered_map>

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

    // What a popup's last opening showed first, for MenuSystem::ShowKeptPicture.
    struct KeptPicture {
        std::uint64_t changes = 0;  // item changes heard
        std::uint64_t keptAt = 0;   // the changes when the picture was named
        unsigned look = 0;          // the desktop's look changes then
        TSize size{};               // the level window's
        std::uint64_t key = 0;      // never used again for another picture
    };
    std::unordered_map<const TMenu*, KeptPicture> pictures;
    std::uint64_t lastPictureKey = 0;

private:
    std::set<TMenu*> watched_;
};

} // namespace vb
