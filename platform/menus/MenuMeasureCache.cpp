#include "platform/menus/private/MenuMeasureCache.h"

#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuTools.h"

namespace vb::menus {

std::vector<TSize> MenuMeasureCache::MeasureAll(const std::vector<TMenuItem*>& items, bool topLevel) {
    MemoryDC dc;
    DcCanvas canvas(dc.Get());
    std::vector<TSize> sizes;
    sizes.reserve(items.size());
    for (TMenuItem* item : items) {
        auto it = sizes_.find(item);
        if (it != sizes_.end()) {
            sizes.push_back(it->second);
            continue;
        }
        PrepareItemCanvas(canvas.Get());
        const TSize size = MeasureMenuItem(item, canvas.Get(), topLevel);
        sizes_[item] = size;
        sizes.push_back(size);
    }
    return sizes;
}

void MenuMeasureCache::Forget(const TMenuItem* root) {
    if (sizes_.empty() || !root) return;
    std::vector<const TMenuItem*> stack{root};
    while (!stack.empty()) {
        const TMenuItem* item = stack.back();
        stack.pop_back();
        sizes_.erase(item);
        for (int i = 0; i < item->Count(); ++i) stack.push_back(item->Items(i));
    }
}

} // namespace vb::menus
