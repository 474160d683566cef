// Readying a menu's first showing: the items measured and painted on a scratch bitmap.
#include "platform/menus/MenuPreparation.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuTools.h"

#include <algorithm>

namespace vb {

namespace {

// Text beyond this is not rehearsed (an absurd font would otherwise ask for a huge bitmap).
constexpr int kMaxScratchSide = 1024;

} // namespace

std::vector<TMenuItem*> ItemsToPrepare(const TMenuItem* Parent) {
    std::vector<TMenuItem*> items;
    if (!Parent) return items;
    for (int i = 0; i < Parent->Count() && static_cast<int>(items.size()) < kMaxPreparedItems; ++i)
        if (TMenuItem* item = Parent->Items(i); item->Visible()) items.push_back(item);
    return items;
}

std::vector<const TMenuItem*> LevelsToPrepare(const TMenu* Menu) {
    std::vector<const TMenuItem*> levels;
    if (!Menu) return levels;
    if (Is<TMainMenu>(Menu)) {
        for (TMenuItem* top : ItemsToPrepare(Menu->Items())) levels.push_back(top);
    } else {
        levels.push_back(Menu->Items());
    }
    return levels;
}

bool ItemHasHandlers(const TMenuItem* Item) {
    return IsOwnerDrawItem(Item) && (Item->OnMeasureItem() || Item->OnAdvancedDrawItem() || Item->OnDrawItem());
}

MenuRehearsal::MenuRehearsal() : bitmap_(std::make_unique<TBitmap>()) {}

MenuRehearsal::~MenuRehearsal() = default;

TCanvas* MenuRehearsal::Canvas() const { return bitmap_->Canvas(); }

void MenuRehearsal::StartItem() { menus::PrepareItemCanvas(Canvas()); }

TRect MenuRehearsal::Room(TSize Size) {
    const int w = std::clamp(Size.cx, 1, kMaxScratchSide);
    const int h = std::clamp(Size.cy, 1, kMaxScratchSide);
    // The bitmap only grows, so that a run of items costs one or two allocations.
    if (bitmap_->Width() < w || bitmap_->Height() < h)
        bitmap_->SetSize(std::max(w, bitmap_->Width()), std::max(h, bitmap_->Height()));
    return Rect(0, 0, w, h);
}

void MenuRehearsal::RehearseItem(TMenuItem* Item, bool TopLevel) {
    if (!Item || ItemHasHandlers(Item)) return;
    TCanvas* canvas = Canvas();
    const TSize size = DefaultMenuItemSize(Item, canvas, TopLevel);
    const TRect r = Room(size);
    DrawMenuItem(Item, canvas, r, MenuItemState(Item, false, false, false, true));
}

void MenuRehearsal::RehearseText(HFONT Font, std::string_view Text, int Angle) {
    if (!Font || Text.empty()) return;
    const int count = static_cast<int>(std::min<std::size_t>(Text.size(), 1u << 16));
    TSize extent{};
    {
        SelectionGuard selected(Canvas()->Handle(), Font);
        if (!selected.Previous() || !GetTextExtentPoint32A(Canvas()->Handle(), Text.data(), count, &extent)) return;
    }
    // The pen where the text's cell lies wholly inside the bitmap: turned a quarter up, the text
    // runs upwards from the pen with its cell to the right; turned a quarter down, downwards with
    // the cell to the left.
    const int quarter = ((Angle % 360) + 360) % 360 / 90;
    const bool upright = quarter % 2 == 0;
    const TRect r = Room(upright ? TSize{extent.cx + 8, extent.cy + 8} : TSize{extent.cy + 8, extent.cx + 8});
    int x = 4, y = 4;
    switch (quarter) {
    case 1: y = r.Bottom - 4; break;
    case 2: x = r.Right - 4; y = r.Bottom - 4; break;
    case 3: x = r.Right - 4; break;
    default: break;
    }
    // The bitmap may have grown: its handle is asked again.
    const HDC dc = Canvas()->Handle();
    SelectionGuard selected(dc, Font);
    if (!selected.Previous()) return;
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &r, Text.data(), static_cast<UINT>(count), nullptr);
}

void TMenu::PrepareForShowing() {
    MenuRehearsal rehearsal;
    for (const TMenuItem* level : LevelsToPrepare(this))
        for (TMenuItem* item : ItemsToPrepare(level)) {
            rehearsal.StartItem();
            rehearsal.RehearseItem(item, false);
        }
}

} // namespace vb
