#pragma once
// The sizes items measured to, kept per menu until the item or its menu changes: a drop-down that
// opens again is not measured again, and the owner-drawn items' OnMeasureItem runs once per change.
// A change of a menu forgets that menu's sizes at once, however many items it has, so building a
// shown menu item by item stays linear.
#include "platform/gdi/SystemLook.h"
#include "platform/graphics/Geometry.h"
#include "platform/menus/Menus.h"

#include <unordered_map>
#include <vector>

namespace vb::menus {

class MenuMeasureCache {
public:
    // The sizes of Items (the shown sub-items of one parent in Menu), measuring those not known
    // yet on one memory DC. TopLevel selects the menu bar metrics.
    std::vector<TSize> MeasureAll(const TMenu* Menu, const std::vector<TMenuItem*>& Items, bool TopLevel);
    // Forgets every size of Menu.
    void Forget(const TMenu* Menu) { sizes_.erase(Menu); }
    // Forgets Root and everything below it, in Menu.
    void Forget(const TMenu* Menu, const TMenuItem* Root);

private:
    using Sizes = std::unordered_map<const TMenuItem*, TSize>;
    std::unordered_map<const TMenu*, Sizes> sizes_;
    SystemFonts fonts_;  // the system fonts the sizes were measured in
    std::uint32_t lookGeneration_ = 0;  // the SystemColorsGeneration they were compared at
};

} // namespace vb::menus
