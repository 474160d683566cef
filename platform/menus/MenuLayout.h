#pragma once
// Item layout of a menu level and of a menu bar. A level is laid out once when it opens (and
// again when its items change); hit-testing, painting and inspection all read these rectangles.
#include "platform/graphics/Geometry.h"
#include "platform/menus/Menus.h"

#include <vector>

namespace vb {

struct MenuSlot {
    TMenuItem* item = nullptr;
    TRect rect; // client coordinates of the menu window (or of the bar, see LayoutMenuBar)
};

struct MenuLayout {
    std::vector<MenuSlot> slots;
    // Vertical bar-break dividers: each is the rectangle of the etched line between two columns.
    std::vector<TRect> dividers;
    TSize size; // client size of the menu window, or of the bar area
    // The slot under a point, or -1.
    int HitTest(TPoint P) const;
    int IndexOf(const TMenuItem* Item) const;
};

// The items of Parent that a menu level shows, in order: the visible ones, less the separators
// that automatic line reduction hides (leading, trailing and doubled ones) when Parent's
// AutoLineReduction works out as maAutomatic.
std::vector<TMenuItem*> ShownMenuItems(const TMenuItem* Parent);

// Lays out a popup level: items top to bottom in columns; an item whose Break is set starts a new
// column kColumnDivider (4 pixels, the platform's column space) to the right of the last, mbBarBreak
// with a divider line in that gap. Every item of a column is as wide as the column's widest.
// Sizes[i] is the measured size of Items[i].
MenuLayout LayoutMenuLevel(const std::vector<TMenuItem*>& Items, const std::vector<TSize>& Sizes);

// Lays out menu bar items left to right in rows at least the bar height high (the tallest item
// that is not owner-drawn makes the row taller; every item fills its row, and an owner-drawn one
// is painted in it less its last pixel row, see BarItemPaintRect), wrapping to a new row when the
// next item does not fit into width (an item with a Break also starts a row). The bar area is
// width wide; the first row starts at (0, 0).
MenuLayout LayoutMenuBar(const std::vector<TMenuItem*>& Items, const std::vector<TSize>& Sizes, int Width);

// Where a bar item of slot rectangle Slot is painted: the slot, and for an owner-drawn item the
// slot less its last pixel row, as the platform gives owner-drawn bar items the bar's row height
// less one (18 at 96 dpi, SM_CYMENU - 1) whatever they measured. Hit-testing and placing the
// drop-down use the whole slot.
TRect BarItemPaintRect(const TMenuItem* Item, const TRect& Slot);

} // namespace vb
