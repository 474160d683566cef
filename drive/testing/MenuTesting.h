#pragma once
// Helpers for the tests of programs that use menus (Velbrant::testing). They find items in the
// open menu windows through the menus' own layout, the rectangles that hit-testing and painting
// use, and drive the menus with injected mouse input, as a user would:
//
//   vb::testing::PopupMenuAt(popup, 100, 100);
//   vb::testing::ClickMenuItem("More|Properties");  // opens More, clicks Properties
//   vb::testing::ClickMenuBarItem(form, "File|Open"); // the form's main menu
//
// Each helper that injects input pumps the messages afterwards (PumpMessages). Our own C++ API
// raises exceptions: EMenuError when no open menu shows the item asked for.
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string_view>

namespace vb {
class TForm;
class TMenuItem;
class TPopupMenu;
} // namespace vb

namespace vb::testing {

// Handles the messages that are waiting: through the application object when there is one, so
// that an exception raised in a handler reaches its exception display, else through the desktop.
void PumpMessages();

// The screen rectangle of Item in the open menu window that shows it; none while no open menu
// window shows the item.
std::optional<TRect> OpenItemScreenRect(const TMenuItem* Item);

// The item of the open menu windows, deepest first, whose Name or whose caption without its
// mnemonics equals Name (case-insensitive); nil when none shows it.
TMenuItem* FindOpenItem(std::string_view Name);

// Opens Menu at the screen point, as the program does, and pumps the messages.
void PopupMenuAt(TPopupMenu* Menu, int X, int Y);

// Moves the mouse over the middle of the open item Name and pumps; returns the item.
TMenuItem* HoverMenuItem(std::string_view Name);

// Clicks the open item Path and pumps; returns the item. A path "More|Properties" names the items
// of the submenus on the way: each but the last is clicked, which opens its submenu at once.
TMenuItem* ClickMenuItem(std::string_view Path);

// The screen rectangle of a top-level item of Form's main menu in its menu bar; none while the
// bar does not show the item.
std::optional<TRect> MenuBarItemScreenRect(TForm* Form, const TMenuItem* Item);

// Clicks the top-level item of Form's main menu named by the first part of Path in the menu bar
// (which opens its drop-down, or runs it when it has no items), then the rest of Path as
// ClickMenuItem does; returns the last item clicked.
TMenuItem* ClickMenuBarItem(TForm* Form, std::string_view Path);

} // namespace vb::testing
