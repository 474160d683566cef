/*
 * Finds items of open menus by name and drives them with the desktop's mouse, aiming at the middle
 * of the item's slot. Names are looked up in the levels open at that moment, so a menu has to be
 * opened before its items can be hovered or clicked. Popping up, hovering and clicking each pump
 * messages before going on, which lets the menus react before the next step.
 */
#include "platform/testing/MenuTesting.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vb::testing {

namespace {
bool SameText(std::string_view a, std::string_view b) {
    // The sizes are compared first, so the walk cannot run past the end of b. The casts matter
    // because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Desktop& CurrentDesktop() {
    Desktop* desktop = Desktop::Current();
    if (!desktop) throw EInvalidOperation("There is no desktop to drive menus on");
    return *desktop;
}

TMenuItem& OpenItem(std::string_view Name) {
    if (TMenuItem* item = FindOpenItem(Name)) return *item;
    throw EMenuError("No open menu shows an item named '" + std::string(Name) + "'");
}

TPoint Middle(const TRect& r) { return {r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2}; }
} // namespace

void PumpMessages() {
    if (TApplication* app = Application())
        app->ProcessMessages();
    else
        CurrentDesktop().ProcessMessages();
}

std::optional<TRect> OpenItemScreenRect(const TMenuItem* Item) {
    MenuSystem* menus = Desktop::Current() ? MenuSystem::Instance() : nullptr;
    if (!Item || !menus) return std::nullopt;
    for (int i = menus->LevelCount() - 1; i >= 0; --i) {
        const MenuLevelInfo level = menus->Level(i);
        if (!level.layout) continue;
        const int slot = level.layout->IndexOf(Item);
        if (slot < 0) continue;
        TRect r = level.layout->slots[static_cast<std::size_t>(slot)].rect;
        TPoint origin{0, 0};
        // Slot rectangles are relative to the level's window: with its client origin at (100, 50),
        // a slot Top of 20 becomes 70.
        ClientToScreen(level.window, &origin);
        r.Left += origin.X;
        r.Right += origin.X;
        r.Top += origin.Y;
        r.Bottom += origin.Y;
        return r;
    }
    return std::nullopt;
}

TMenuItem* FindOpenItem(std::string_view Name) {
    MenuSystem* menus = Desktop::Current() ? MenuSystem::Instance() : nullptr;
    if (!menus) return nullptr;
    // The deepest level is searched first, so of two items with the same name the one in the last
    // opened submenu wins.
    for (int i = menus->LevelCount() - 1; i >= 0; --i) {
        const MenuLevelInfo level = menus->Level(i);
        if (!level.layout) continue;
        for (const MenuSlot& slot : level.layout->slots)
            if (slot.item && (SameText(slot.item->Name(), Name) || SameText(StripHotkey(slot.item->Caption()), Name)))
                return slot.item;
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
    const TPoint p = Middle(*OpenItemScreenRect(&item));
    CurrentDesktop().MoveMouse(p.X, p.Y);
    PumpMessages();
    return &item;
}

TMenuItem* ClickMenuItem(std::string_view Path) {
    TMenuItem* item = nullptr;
    // "File|Open" hovers and clicks File, pumps, then looks for Open among the levels open by
    // then.
    while (true) {
        const std::size_t bar = Path.find('|');
        item = HoverMenuItem(Path.substr(0, bar));
        const TPoint p = Middle(*OpenItemScreenRect(item));
        CurrentDesktop().Click(p.X, p.Y);
        PumpMessages();
        if (bar == std::string_view::npos) return item;
        Path.remove_prefix(bar + 1);
    }
}

} // namespace vb::testing
