#pragma once
// The sizes items measured to, kept until the item or its menu changes: a drop-down that opens
// again is not measured again, and the owner-drawn items' OnMeasureItem runs once per change.
#include "platform/graphics/Geometry.h"
#include "platform/menus/Menus.h"

#include <unordered_map>
#include <vector>

namespace vb::menus {

class MenuMeasureCache {
public:
    // The sizes of items, measuring those not known yet on one memory DC. TopLevel selects the
    // menu bar metrics.
    std::vector<TSize> MeasureAll(const std::vector<TMenuItem*>& items, bool topLevel);
    // Forgets Root and everything below it.
    void Forget(const TMenuItem* root);
    void Clear() { sizes_.clear(); }

private:
    std::unordered_map<const TMenuItem*, TSize> sizes_;
};

} // namespace vb::menus
