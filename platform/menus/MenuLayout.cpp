#include "platform/menus/MenuLayout.h"

#include "platform/menus/MenuPainter.h"

#include <algorithm>

namespace vb {

namespace {

// Flips every rectangle of a layout left to right inside Width.
void mirrorLayout(MenuLayout& Layout, int Width) {
    auto flip = [Width](TRect& R) {
        const int left = Clamp32(std::int64_t{Width} - R.Right), right = Clamp32(std::int64_t{Width} - R.Left);
        R.Left = left;
        R.Right = right;
    };
    for (MenuSlot& slot : Layout.slots) flip(slot.rect);
    for (TRect& divider : Layout.dividers) flip(divider);
}

} // namespace

int MenuLayout::HitTest(TPoint P) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].rect.Contains(P)) return static_cast<int>(i);
    return -1;
}

int MenuLayout::IndexOf(const TMenuItem* Item) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].item == Item) return static_cast<int>(i);
    return -1;
}

std::vector<TMenuItem*> ShownMenuItems(const TMenuItem* Parent) {
    std::vector<TMenuItem*> shown;
    if (!Parent) return shown;
    shown.reserve(static_cast<std::size_t>(Parent->Count()));
    for (int i = 0; i < Parent->Count(); ++i)
        if (Parent->Items(i)->Visible()) shown.push_back(Parent->Items(i));
    if (Parent->GetAutoLineReduction() != maAutomatic) return shown;

    // Lines at the start, at the end and directly after another line are dropped: "line, Open,
    // line, line, Exit, line" becomes "Open, line, Exit".
    std::vector<TMenuItem*> reduced;
    reduced.reserve(shown.size());
    bool lastWasLine = true; // a separator before any command is a leading one
    for (TMenuItem* item : shown) {
        if (item->IsLine()) {
            if (lastWasLine) continue;
            lastWasLine = true;
        } else {
            lastWasLine = false;
        }
        reduced.push_back(item);
    }
    while (!reduced.empty() && reduced.back()->IsLine()) reduced.pop_back();
    return reduced;
}

MenuLayout LayoutMenuLevel(const std::vector<TMenuItem*>& Items, const std::vector<TSize>& Sizes) {
    MenuLayout layout;
    layout.slots.reserve(Items.size());
    struct Column {
        std::size_t first;
        std::size_t end;
        int left;
        int width;
        int height;
    };
    std::vector<Column> columns;
    int x = 0;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TSize size = i < Sizes.size() ? Sizes[i] : TSize{};
        if (columns.empty() || (Items[i]->Break() != mbNone)) {
            if (!columns.empty()) {
                x = Clamp32(std::int64_t{columns.back().left} + columns.back().width);
                // Both breaks leave the same gap; a bar break draws its line in it.
                if (Items[i]->Break() == mbBarBreak)
                    layout.dividers.push_back(Rect(x + MenuMetrics::kColumnDivider / 2 - 1, 0, x + MenuMetrics::kColumnDivider / 2 + 1, 0));
                x = Clamp32(std::int64_t{x} + MenuMetrics::kColumnDivider);
            }
            columns.push_back({i, i, x, 0, 0});
        }
        Column& column = columns.back();
        const int top = column.height;
        column.height = Clamp32(std::int64_t{column.height} + size.cy);
        column.width = std::max(column.width, size.cx);
        column.end = i + 1;
        layout.slots.push_back({Items[i], Rect(column.left, top, column.left, column.height)});
    }
    int height = 0;
    for (const Column& column : columns) height = std::max(height, column.height);
    for (const Column& column : columns)
        for (std::size_t i = column.first; i < column.end; ++i)
            layout.slots[i].rect.Right = Clamp32(std::int64_t{column.left} + column.width);
    for (TRect& divider : layout.dividers) divider.Bottom = height;
    const int width = columns.empty() ? 0 : Clamp32(std::int64_t{columns.back().left} + columns.back().width);
    layout.size = {width, height};
    // A mirrored menu starts its first column on the right.
    if (!Items.empty() && IsMirroredItem(Items.front())) mirrorLayout(layout, width);
    return layout;
}

MenuLayout LayoutMenuBar(const std::vector<TMenuItem*>& Items, const std::vector<TSize>& Sizes, int Width) {
    MenuLayout layout;
    layout.slots.reserve(Items.size());
    int x = 0;
    int top = 0;
    int rowHeight = MenuMetrics::Scaled(MenuMetrics::kBarHeight);
    std::size_t rowStart = 0;
    // Every item of a row is as high as the row.
    auto closeRow = [&](std::size_t End) {
        for (std::size_t i = rowStart; i < End; ++i) layout.slots[i].rect.Bottom = Clamp32(std::int64_t{top} + rowHeight);
    };
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TSize size = i < Sizes.size() ? Sizes[i] : TSize{};
        const bool wrap = x > 0 && (std::int64_t{x} + size.cx > Width || Items[i]->Break() != mbNone);
        if (wrap) {
            closeRow(i);
            top = Clamp32(std::int64_t{top} + rowHeight);
            x = 0;
            rowHeight = MenuMetrics::Scaled(MenuMetrics::kBarHeight);
            rowStart = i;
        }
        // A row is at least the bar's height; the tallest item that is not owner-drawn makes it taller.
        if (!IsOwnerDrawItem(Items[i])) rowHeight = std::max(rowHeight, size.cy);
        layout.slots.push_back({Items[i], Bounds(x, top, size.cx, size.cy)});
        x = Clamp32(std::int64_t{x} + size.cx);
    }
    closeRow(layout.slots.size());
    const int height = Items.empty() ? MenuMetrics::Scaled(MenuMetrics::kBarHeight) : Clamp32(std::int64_t{top} + rowHeight);
    layout.size = {Width, height};
    // A mirrored menu bar is laid out from the right.
    if (!Items.empty() && IsMirroredItem(Items.front())) mirrorLayout(layout, Width);
    return layout;
}

TRect BarItemPaintRect(const TMenuItem* Item, const TRect& Slot) {
    TRect r = Slot;
    if (IsOwnerDrawItem(Item) && r.Height() > 1) r.Bottom -= 1;
    return r;
}

} // namespace vb
