#pragma once
// The menu system: the stack of open menu windows, menu tracking, and the menu bars of forms.
//
// There is one menu system per desktop, kept on the desktop (a DesktopPart): made on first use,
// destroyed with the desktop, before its windows. Get() and Instance() reach the current
// desktop's. It watches the menus it shows (TMenuObserver) and learns of their changes so.
//
// It is built of parts that it alone holds (platform/menus/private): a menu level per open window
// (layout, selection, scrolling, painting), the tracker (the open stack, the message filter,
// capture, timers, keyboard and mouse dispatch over the levels and the menu bar, the bar's keyboard
// mode, the rules that end a menu), the menu-bar controller (bar layout, painting, the hot and
// selected item), the owner window of the menu windows and the measure cache. Calls run one way:
// the tracker drives the bars, never back.
//
// Tracking is non-blocking. Opening a menu creates its window and returns; the desktop's pump
// delivers input, which a message filter of the menu system takes while a menu is open:
// - mouse: hovering selects (a submenu opens after kSubmenuDelay ms, or at once on a click); a
//   click on an enabled command closes every menu window and then runs the item's Click; a click
//   outside the menus closes them;
// - keyboard: Up/Down (separators skipped; disabled items can be selected but do nothing),
//   Home/End, Right/Left into and out of submenus and across the menu bar, Enter, Esc, and
//   mnemonics (the character after &, or the first character of a caption without one).
// Each level is laid out once when it opens; selection changes repaint only the item that lost
// and the item that gained the selection, each with one DrawMenuItem call.
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"

#include <functional>
#include <memory>
#include <vector>

namespace vb {

// One open menu window.
struct MenuLevelInfo {
    int index = -1;              // the level's place in the open stack, 0 the first
    TMenuItem* parent = nullptr; // the item whose sub-items the window shows
    HWND window = 0;
    const MenuLayout* layout = nullptr; // item rectangles in content coordinates; valid while the level is open
    int selected = -1;                  // slot index, -1 for none
    // A level taller than its monitor's work area scrolls: its items show inside itemArea (client
    // coordinates), moved up by scroll. Without scrolling itemArea is the client area and scroll 0.
    TRect itemArea;
    int scroll = 0;
    bool scrolls = false;
    bool keyboardCues = false; // mnemonics are underlined
};

// Told of the menu windows as someone reading the screen follows them: a level opened or is about
// to close, the selection in a level or in a form's menu bar moved. Calls come in the middle of
// tracking: observers note what changed and act later (from the pump); they must not open or
// close menus from the call.
class TMenuSystemObserver {
public:
    // Open level Level shows (MenuSystem::Level(Level) describes it).
    virtual void MenuLevelOpened(int Level) = 0;
    // Open level Level is about to close; it is still whole.
    virtual void MenuLevelClosing(int Level) = 0;
    // The selection of open level Level moved; -1: the selection of a form's menu bar.
    virtual void MenuSelectionChanged(int Level) = 0;
    // The items of the shown menus changed (captions, checks, items added or gone) and the open
    // levels and the bars were laid out again.
    virtual void MenuItemsChanged() {}

protected:
    ~TMenuSystemObserver() = default;
};

class MenuSystem : public DesktopPart {
public:
    static constexpr unsigned kSubmenuDelay = 400;

    // The current desktop's menu system, made on first use. Raises EInvalidOperation when there
    // is no desktop.
    static MenuSystem& Get();
    // The current desktop's menu system if one was made, else nil (for notifications that need none).
    static MenuSystem* Instance();

    ~MenuSystem() override;

    // ---- Popup menus ----
    // Measures the first level of Menu and shows it at the screen point (see TPopupMenu::Popup).
    void OpenPopup(TPopupMenu* Menu, TPoint Screen);
    // The changes of Menu's items heard since the menu system first opened it.
    std::uint64_t ChangesOf(const TMenu* Menu) const;
    // Where the backend keeps menu pictures (Backend::ShowKeptPicture), maps the picture of
    // Menu's first level as its last opening first showed it, at once, when nothing has changed
    // since but this opening's own rebuild (ChangesBefore: ChangesOf before the opening's
    // handlers ran), the look is the same and the opening is the mouse's. OpenPopup then measures
    // and paints as always, and what differs from the picture is presented.
    void ShowKeptPicture(TPopupMenu* Menu, TPoint Screen, std::uint64_t ChangesBefore);
    // Measures and paints Menu's first level in a window that is never shown (its measure and
    // draw handlers run, as at an opening), and has the backend keep the picture for the next
    // opening, as an opening's own first picture is kept.
    void PaintAhead(TPopupMenu* Menu);
    // Opens the sub-items of Parent (an item of Menu, or Menu's Items) as a drop-down below
    // Anchor (screen coordinates; above it where there is no room), as a tool button opens its
    // menu; from the keyboard the first item is selected.
    void OpenDropDown(TMenu* Menu, TMenuItem* Parent, TRect Anchor, bool Keyboard);
    // While the menu opened last is tracked, Left (-1) and Right (+1) at its first level with
    // nothing else to do are told to Across, as a tool bar lets them go on to the next button's
    // menu. Across is called in the middle of tracking: it posts what it does.
    void SetAcross(std::function<void(int Step)> Across);
    // Closes every open menu window. The popup's OnClose fires.
    void CloseAll();
    bool IsTracking() const;
    // The menu that is being tracked, or nil.
    TMenu* TrackingMenu() const;
    int LevelCount() const;
    MenuLevelInfo Level(int Index) const;

    // Observers are told until they are removed or the menu system goes; adding one twice keeps one.
    void AddObserver(TMenuSystemObserver* Observer);
    void RemoveObserver(TMenuSystemObserver* Observer);
    // The form whose menu bar is tracked (its drop-down open or the bar in keyboard mode), or 0.
    HWND TrackingBarForm() const;
    // The selected item of the form's menu bar, -1 for none.
    int BarSelected(HWND Form) const;

    // ---- Where open items are ----
    // Every reader of an item's place (tests, tools, the demo's tour, reports) asks these calls;
    // hit-testing and painting inside the menu system use the same mapping.
    // Slot Slot of open level Level in the client coordinates of the level's window, the level's
    // scroll applied; empty for an unknown level or slot.
    TRect OpenItemRect(int Level, int Slot) const;
    // The same in screen coordinates (the window's client origin applied too).
    TRect OpenItemScreenRect(int Level, int Slot) const;
    // The level and slot that show Item, the last level first; false when no open level shows it.
    bool FindOpenItem(const TMenuItem* Item, int& Level, int& Slot) const;
    // Selects Slot of open level Level as the pointer would, closing the levels after it, and
    // opens the item's submenu at once when OpenSubmenu is set and it has one (a tool that puts
    // menus back as they were); false for an unknown level or slot.
    bool SelectOpenItem(int Level, int Slot, bool OpenSubmenu);
    // The window that owns popup menu windows (created on first use).
    HWND OwnerWindow();

    // ---- Menu bars ----
    // Shows Menu in the non-client menu bar of a form window (nil removes the bar).
    void AttachMenuBar(HWND Form, TMainMenu* Menu);
    // The bar items' rectangles in window coordinates of the form, laid out at the last paint or
    // size change; nil when the window has no bar.
    const MenuLayout* BarLayout(HWND Form) const;
    // Bar item Slot of the form's menu bar in screen coordinates; empty when the form shows no bar
    // or no such item.
    TRect BarItemScreenRect(HWND Form, int Slot) const;
    // Opens the drop-down of a visible top-level item of the form's main menu (the keyboard and
    // mouse paths end here too); Index counts the shown bar items.
    void OpenBarItem(HWND Form, int Index, bool SelectFirst);
    // Shortcut of the form's main menu, for the form's key handling. True when an item ran.
    bool DispatchShortCut(HWND Form, TShortCut ShortCut);

private:
    MenuSystem();
    // The cache, the owner window, the bars and the tracker (private/MenuSystemParts.h).
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace vb
