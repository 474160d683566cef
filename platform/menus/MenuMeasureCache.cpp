#include "platform/menus/private/MenuMeasureCache.h"

#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/SystemLook.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuTools.h"

namespace vb::menus {

std::vector<TSize> MenuMeasureCache::MeasureAll(const TMenu* menu, const std::vector<TMenuItem*>& items, bool topLevel) {
    // Sizes measured in other system fonts are of no use; the fonts are compared only after a
    // change of look.
    if (lookGeneration_ != SystemColorsGeneration()) {
        lookGeneration_ = SystemColorsGeneration();
        if (!(fonts_ == GetSystemLook().Fonts)) {
            sizes_.clear();
            fonts_ = GetSystemLook().Fonts;
        }
    }
    MemoryDCHandle dc;
    DcCanvas canvas(dc.Get());
    std::vector<TSize> sizes;
    sizes.reserve(items.size());
    for (TMenuItem* item : items) {
        // Looked up for each item: a measure handler may change the menu, which forgets its sizes.
        const Sizes& known = sizes_[menu];
        auto it = known.find(item);
        if (it != known.end()) {
            sizes.push_back(it->second);
            continue;
        }
        PrepareItemCanvas(canvas.Get());
        const TSize size = MeasureMenuItem(item, canvas.Get(), topLevel);
        sizes_[menu][item] = size;
        sizes.push_back(size);
    }
    return sizes;
}

void MenuMeasureCache::Forget(const TMenu* menu, const TMenuItem* root) {
    auto found = sizes_.find(menu);
    if (found == sizes_.end() || found->second.empty() || !root) return;
    // A menu that is going measures nothing again: its items, leaving one by one, forget all
    // of its sizes at once.
    if (menu->IsDestroying()) {
        sizes_.erase(found);
        return;
    }
    Sizes& known = found->second;
    if (root->Count() == 0) {
        known.erase(root);
        return;
    }
    std::vector<const TMenuItem*> stack{root};
    while (!stack.empty()) {
        const TMenuItem* item = stack.back();
        stack.pop_back();
        known.erase(item);
        for (int i = 0; i < item->Count(); ++i) stack.push_back(item->Items(i));
    }
}

} // namespace vb::menus
