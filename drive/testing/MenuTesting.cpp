/*
 * Finds items in the open menus by name and drives them with mouse input at the middle of their
 * rectangles. The lookups return nothing when there is no desktop, no menu system or no match,
 * while the helpers that act throw instead. Hovering and clicking pump messages before they
 * return, and a path relies on this: each click must have opened its submenu before the next name
 * is looked up.
 */
#include "drive/testing/MenuTesting.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vb::testing {

namespace {
bool SameText(std::string_view A, std::string_view B) {
    // The sizes are compared first because std::equal reads as many characters from B as A has.
    // The casts are needed since tolower is undefined for negative char values.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Desktop& CurrentDesktop() {
    Desktop* desktop = Desktop::Current();
    if (!desktop) throw EInvalidOperation(std::string("There is no desktop to drive menus on") + kMakeADesktop);
    return *desktop;
}

TMenuItem& OpenItem(std::string_view Name) {
    if (TMenuItem* item = FindOpenItem(Name)) return *item;
    throw EMenuError("No open menu shows an item named '" + std::string(Name) + "'");
}

// Halves the extent instead of the sum, rounding down: [10, 20, 111, 40] gives 60, 30. For a
// rectangle that is not empty the point lies inside, even when it is one pixel wide.
TPoint Middle(const TRect& R) { return {R.Left + (R.Right - R.Left) / 2, R.Top + (R.Bottom - R.Top) / 2}; }

// A caption "&File" matches "file", as does an item whose Name is File.
bool Names(const TMenuItem& Item, std::string_view Name) {
    return SameText(Item.Name(), Name) || SameText(StripHotkey(Item.Caption()), Name);
}
} // namespace

void PumpMessages() {
    if (TApplication* app = Application())
        app->ProcessMessages();
    else
        CurrentDesktop().ProcessMessages();
}

std::optional<TRect> OpenItemScreenRect(const TMenuItem* Item) {
    MenuSystem* menus = Desktop::Current() ? MenuSystem::Instance() : nullptr;
    int level = -1, slot = -1;
    if (!menus || !menus->FindOpenItem(Item, level, slot)) return std::nullopt;
    return menus->OpenItemScreenRect(level, slot);
}

TMenuItem* FindOpenItem(std::string_view Name) {
    MenuSystem* menus = Desktop::Current() ? MenuSystem::Instance() : nullptr;
    if (!menus) return nullptr;
    // Starts at the deepest level, so a name shown both in a menu and in its open submenu gives
    // the submenu's item. Slots without an item are passed over.
    for (int i = menus->LevelCount() - 1; i >= 0; --i) {
        const MenuLevelInfo level = menus->Level(i);
        if (!level.layout) continue;
        for (const MenuSlot& slot : level.layout->slots)
            if (slot.item && Names(*slot.item, Name)) return slot.item;
    }
    return nullptr;
}

void PopupMenuAt(TPopupMenu* Menu, int X, int Y) {
    if (!Menu) throw EMenuError("Cannot pop up a nil menu");
    Menu->Popup(X, Y);
    PumpMessages();
}

TMenuItem* HoverMenuItem(std::string_view Name) {
    TMenuItem& item = OpenItem(Name);
    // OpenItem has just found the item and no messages were handled since, so its rectangle is
    // expected to be there.
    const TPoint p = Middle(*OpenItemScreenRect(&item));
    CurrentDesktop().MoveMouse(p.X, p.Y);
    PumpMessages();
    return &item;
}

TMenuItem* ClickMenuItem(std::string_view Path) {
    TMenuItem* item = nullptr;
    while (true) {
        // For "More|Properties" the bar is at 4: "More" is clicked, five characters are dropped
        // and "Properties" is left. Without a bar, substr takes the whole rest and the loop ends
        // after that click.
        const std::size_t bar = Path.find('|');
        item = HoverMenuItem(Path.substr(0, bar));
        // Asked for again, since hovering pumped messages and the menus may have changed.
        const TPoint p = Middle(*OpenItemScreenRect(item));
        CurrentDesktop().Click(p.X, p.Y);
        PumpMessages();
        if (bar == std::string_view::npos) return item;
        // The next name is looked for in all open levels, deepest first, not just in the submenu
        // that was clicked.
        Path.remove_prefix(bar + 1);
    }
}

std::optional<TRect> MenuBarItemScreenRect(TForm* Form, const TMenuItem* Item) {
    MenuSystem* menus = Desktop::Current() ? MenuSystem::Instance() : nullptr;
    if (!Form || !Item || !menus) return std::nullopt;
    const MenuLayout* bar = menus->BarLayout(Form->Handle());
    const int slot = bar ? bar->IndexOf(Item) : -1;
    // Reached with -1 both when the form has no bar layout and when the bar does not hold the
    // item.
    if (slot < 0) return std::nullopt;
    return menus->BarItemScreenRect(Form->Handle(), slot);
}

TMenuItem* ClickMenuBarItem(TForm* Form, std::string_view Path) {
    if (!Form || !Form->Menu()) throw EMenuError("The form has no main menu to click in");
    const std::size_t split = Path.find('|');
    const std::string_view first = Path.substr(0, split);
    TMenuItem* top = nullptr;
    std::optional<TRect> rect;
    TMenuItem* root = Form->Menu()->Items();
    // Goes on until a matching item has a rectangle, so an item of that name that the bar does not
    // show is passed over for a later one. top is set along with each attempt and ends as the item
    // whose rectangle was found.
    for (int i = 0; i < root->Count() && !rect; ++i)
        if (Names(*root->Items(i), first)) rect = MenuBarItemScreenRect(Form, top = root->Items(i));
    if (!rect) throw EMenuError("The menu bar shows no item named '" + std::string(first) + "'");
    const TPoint p = Middle(*rect);
    CurrentDesktop().Click(p.X, p.Y);
    PumpMessages();
    if (split == std::string_view::npos) return top;
    // With "File|Open" the first part has opened the drop-down by now, and "Open" is searched for
    // in the open menu windows.
    return ClickMenuItem(Path.substr(split + 1));
}

} // namespace vb::testing
