#pragma once
// Measuring and painting of menu items: the system menu font, the classic metrics, the default
// size of an item and the default item painter DrawMenuItem.
//
// The system menu font is the desktop look's (SystemLook.h): in the classic look "Tahoma", height
// -11 (8 points at 96 pixels per inch), as classic desktops use it; in the menu text colour. Every
// item canvas the menu system hands out holds it.
//
// Classic metrics, in pixels (popup menu windows):
//   border           3 on every side: a raised two-pixel edge and one pixel of menu colour;
//   item height      max(17, text cell height + 4, image height + 2 with an image list or bitmap);
//   separator        9 high; an etched line (shadow over highlight) on rows 3 and 4;
//   image column     2 + image width (16 without an image list) + 2; the caption starts 4 further;
//   shortcut         right-aligned, 16 pixels from the right edge, at least 12 after the caption;
//   submenu arrow    a 4 x 7 triangle, 8 pixels from the right edge, in a 16-pixel column.
// Menu bar (the form's non-client area): 19 pixels high; an item is its caption width + 12
// (+ image width + 4 with an image), caption centred.
//
// These are the metrics at 96 pixels per inch. On a denser screen the font is 8 points at the
// screen's density and every metric above except the border, the image margins and the column
// gap grows by pixels-per-inch / 96 (MenuMetrics::Scaled, rounded): at 144 an item is at least
// 26 high and the bar 29, at 192 34 and 38. From 144 the check mark, the submenu arrow and the
// images (image lists and bitmaps) are drawn at the density too: sharp squares for a whole factor
// (2 at 192), smooth for others (1.5 at 144); below 144 they keep their pixels.
#include "platform/graphics/Geometry.h"
#include "platform/menus/Menus.h"

namespace vb {

class TFont;

namespace MenuMetrics {
inline constexpr const char* kFontName = "Tahoma";
inline constexpr int kFontHeight = -11;
inline constexpr int kBorder = 3;
inline constexpr int kMinItemHeight = 17;
inline constexpr int kSeparatorHeight = 9;
inline constexpr int kSeparatorLineOffset = 3;
inline constexpr int kImageMargin = 2;
inline constexpr int kDefaultImageSize = 16;
inline constexpr int kCaptionGap = 4;
inline constexpr int kShortCutGap = 12;
inline constexpr int kRightColumn = 16;
inline constexpr int kArrowWidth = 4;
inline constexpr int kArrowHeight = 7;
inline constexpr int kArrowRight = 8;
inline constexpr int kBarHeight = 19;
inline constexpr int kBarItemPadding = 6;
inline constexpr int kColumnDivider = 4; // the platform's gap between two columns (a bar break draws its line in it)
// A metric given at 96 pixels per inch, at the screen's density.
int Scaled(int At96);
// The system menu font's height at the screen's density (kFontHeight at 96).
int FontHeight();
} // namespace MenuMetrics

// Right to left. A menu whose BiDiMode is bdRightToLeft is mirrored, as the classic desktop
// mirrors it: captions right-aligned and read right to left, the check and image column on the
// right, the shortcut on the left, the submenu arrow on the left pointing left, columns from the
// right, submenus opening to the left, popups aligned by their right edge, drop-downs by the
// bar item's right edge, and the menu bar laid out from the right; Left and Right swap their
// meanings. The other right-to-left modes (bdRightToLeftNoAlign, bdRightToLeftReadingOnly) only
// read captions right to left.
bool IsMirroredMenu(const TMenu* Menu);
// The item belongs to a mirrored menu / to a menu whose captions read right to left.
bool IsMirroredItem(const TMenuItem* Item);
bool ReadsRightToLeft(const TMenuItem* Item);

// Sets Font to the system menu font (name, height, menu text colour, no style, default charset).
void ApplySystemMenuFont(TFont* Font);

// Whether the framework hands the item's measuring and painting to the item events: the item's
// menu is owner-drawn or has an image list.
bool IsOwnerDrawItem(const TMenuItem* Item);
// The item lies directly under a main menu's Items: it is shown on a menu bar.
bool IsMenuBarItem(const TMenuItem* Item);

// The default size of an item, measured with ACanvas's font (the system menu font when the menu
// system calls it): image column, caption, shortcut column and submenu arrow; separators get the
// separator height. TopLevel selects the menu bar metrics.
TSize DefaultMenuItemSize(TMenuItem* Item, TCanvas* ACanvas, bool TopLevel);
// What the menu system uses: the default size, then, for an owner-drawn item, OnMeasureItem with
// Width and Height in-out. Negative results count as 0.
TSize MeasureMenuItem(TMenuItem* Item, TCanvas* ACanvas, bool TopLevel);

// The default item painter. Sets the canvas's brush and font colours for State (highlight and
// highlight text when selected, else menu and menu text; grey text with odInactive), then either
// calls the item's OnAdvancedDrawItem (or OnDrawItem) when it is assigned and the item is
// owner-drawn, or paints the standard look inside R and nowhere else.
void DrawMenuItem(TMenuItem* Item, TCanvas* ACanvas, TRect R, TOwnerDrawState State);

// The owner-draw state of an item from its properties plus the given selection flags.
TOwnerDrawState MenuItemState(const TMenuItem* Item, bool Selected, bool HotLight, bool Inactive, bool NoAccel);

} // namespace vb
