#include "platform/menus/private/MenuMeasureCache.h"

#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/SystemLook.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuTools.h"

namespace vb::menus {

std::vector<TSize> MenuMeasureCache::MeasureAll(const TMenu* Menu, const std::vector<TMenuItem*>& Items, bool TopLevel) {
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
    sizes.reserve(Items.size());
    for (TMenuItem* item : Items) {
        // Looked up for each item: a measure handler may change the menu, which forgets its sizes.
        const Sizes& known = sizes_[Menu];
        auto it = known.find(item);
        if (it != known.end()) {
            sizes.push_back(it->second);
            continue;
        }
        PrepareItemCanvas(canvas.Get());
        const TSize size = MeasureMenuItem(item, canvas.Get(), TopLevel);
        sizes_[Menu][item] = size;
        sizes.push_back(size);
    }
    return sizes;
}

void MenuMeasureCache::Forget(const TMenu* Menu, const TMenuItem* Root) {
    auto found = sizes_.find(Menu);
    if (found == sizes_.end() || found->second.empty() || !Root) return;
    // A menu that is going measures nothing again: its items, leaving one by one, forget all
    // of its sizes at once.
    if (Menu->IsDestroying()) {
        sizes_.erase(found);
        return;
    }
    Sizes& known = found->second;
    if (Root->Count() == 0) {
        known.erase(Root);
        return;
    }
    std::vector<const TMenuItem*> stack{Root};
    while (!stack.empty()) {
        const TMenuItem* item = stack.back();
        stack.pop_back();
        known.erase(item);
        for (int i = 0; i < item->Count(); ++i) stack.push_back(item->Items(i));
    }
}

} // namespace vb::menus
