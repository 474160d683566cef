#pragma once
// Readying a menu's first showing while the program is idle.
//
// The first opening of a menu realises the fonts its items and decorations are drawn with,
// loads their glyphs and renders them, which costs several times what the opening itself does
// (fontconfig's matching alone is most of it). TMenu::PrepareForShowing does that work ahead:
// it measures and paints the standard look of the items the first opening shows on a scratch
// bitmap nobody sees, so the opening finds everything in the font engine's caches, as every
// later opening does. Nothing a menu shows, measures or reports changes, and no item handler
// runs: items whose measuring or painting belongs to a handler are left out. The application
// calls it for the menus of a form once, when it is idle after the form first shows.
//
// MenuRehearsal is the scratch canvas, for menus that draw more than the standard look (a
// component's decorations call DrawText or their own fonts on it the same way).
#include "platform/graphics/Geometry.h"
#include "platform/menus/Menus.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vb {

class TBitmap;
class TCanvas;

// At most this many items of a level are prepared: more than a first opening shows on a screen.
inline constexpr int kMaxPreparedItems = 64;
// At most this many menus of a form are prepared (its Menu and PopupMenu first), so that a form
// of thousands of menus does not keep the application busy while it is idle.
inline constexpr int kMaxPreparedMenus = 32;

// The visible items of Parent, the first kMaxPreparedItems of them, in order.
std::vector<TMenuItem*> ItemsToPrepare(const TMenuItem* Parent);
// The levels a first opening of Menu shows: a popup menu's first level, a main menu's drop-downs
// (its bar is painted with its form).
std::vector<const TMenuItem*> LevelsToPrepare(const TMenu* Menu);

// An item's measuring or painting would run a handler (it is owner-drawn and has one).
bool ItemHasHandlers(const TMenuItem* Item);

class MenuRehearsal {
public:
    MenuRehearsal();
    ~MenuRehearsal();
    MenuRehearsal(const MenuRehearsal&) = delete;
    MenuRehearsal& operator=(const MenuRehearsal&) = delete;

    // The scratch canvas; StartItem gives it the tools every item paint starts from (the
    // system menu font among them), and callers may change its font after that.
    TCanvas* Canvas() const;
    void StartItem();
    // Makes the scratch bitmap at least Size (each side at most 1024) and returns its rectangle
    // of that size.
    TRect Room(TSize Size);

    // Measures Item with the canvas's font (the default size, no handler) and paints its standard
    // look in that size. Items with handlers are left alone; TopLevel selects the menu bar's look.
    void RehearseItem(TMenuItem* Item, bool TopLevel);
    // Writes Text in Font (a handle the caller owns, which may be rotated by a multiple of 90
    // degrees: Angle in degrees) where its glyphs land inside the scratch bitmap.
    void RehearseText(HFONT Font, std::string_view Text, int Angle = 0);

private:
    std::unique_ptr<TBitmap> bitmap_;
};

} // namespace vb
