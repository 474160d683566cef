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
    int HitTest(TPoint p) const;
    int IndexOf(const TMenuItem* item) const;
};

// The items of Parent that a menu level shows, in order: the visible ones, less the separators
// that automatic line reduction hides (leading, trailing and doubled ones) when Parent's
// AutoLineReduction works out as maAutomatic.
std::vector<TMenuItem*> ShownMenuItems(const TMenuItem* Parent);

// Lays out a popup level: items top to bottom in columns; an item whose Break is set starts a new
// column kColumnDivider to the right of the last, mbBarBreak with a divider line in that gap. Every item of a column is as wide as the column's widest.
// sizes[i] is the measured size of items[i].
MenuLayout LayoutMenuLevel(const std::vector<TMenuItem*>& items, const std::vector<TSize>& sizes);

// Lays out menu bar items left to right in rows at least the bar height high (the tallest item
// makes the row taller; every item fills its row), wrapping to a new row when the
// next item does not fit into width (an item with a Break also starts a row). The bar area is
// width wide; the first row starts at (0, 0).
MenuLayout LayoutMenuBar(const std::vector<TMenuItem*>& items, const std::vector<TSize>& sizes, int width);

} // namespace vb
