#pragma once
// The tracker: the stack of open menu levels, the message filter that takes input while a menu is
// open, the capture, the submenu and scroll timers, keyboard and mouse dispatch, tracking of the
// menu bars (opening their items, keys, characters, the bar's keyboard mode), and the rules that
// end a menu when its context goes away. It drives the bar controller; nothing calls back.
#include "platform/graphics/Geometry.h"
#include "platform/menus/Menus.h"
#include "platform/menus/private/MenuLevel.h"
#include "platform/windows/Windows.h"

#include <deque>
#include <functional>
#include <memory>

namespace vb::menus {

class MenuBarController;
class MenuMeasureCache;
class MenuOwnerWindow;
class MenuSystemObservers;

class MenuTracker {
public:
    MenuTracker(MenuOwnerWindow& Owner, MenuMeasureCache& Cache, MenuBarController& Bars, MenuSystemObservers& Observers)
        : owner_(Owner), cache_(Cache), bars_(Bars), observers_(Observers) {}
    ~MenuTracker();
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    enum class Placement { AtPoint, Beside, Below };
    // Where a popup's first level of Size (the outer size) opens at the screen point, on a desktop
    // that does not place menus itself: what OpenLevel gives it.
    TRect PopupRect(const TPopupMenu* AMenu, TPoint Screen, TSize Size) const;

    // ---- The open stack ----
    bool Tracking() const { return menu_ != nullptr; }
    TMenu* Menu() const { return menu_; }
    // The form whose menu bar is tracked, 0 for a popup menu.
    HWND BarForm() const { return barForm_; }
    // Told of Left (-1) and Right (+1) at the first level of a drop-down with nothing else to do
    // (a tool bar's menus go on to the next button's); cleared when tracking ends.
    void SetAcross(std::function<void(int Step)> Across) { across_ = std::move(Across); }
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    MenuLevel* Level(std::size_t Index) { return Index < levels_.size() ? levels_[Index].get() : nullptr; }
    const MenuLevel* Level(std::size_t Index) const { return Index < levels_.size() ? levels_[Index].get() : nullptr; }

    // Starts tracking Menu (of the bar of BarForm, or a popup with 0): takes the capture, and the
    // focus when no window has it, and watches the form the menu belongs to. Keyboard: the menu
    // was opened from the keyboard (its mnemonics are underlined).
    void Begin(TMenu* AMenu, HWND ABarForm, bool Keyboard);
    // The last input message dispatched was a key (a popup opened now came from the keyboard).
    bool LastInputWasKey() const { return lastInputWasKey_; }
    // Shows the mnemonic underlines on every open level from now on.
    void ShowKeyboardCues();
    // Swallows the release of Vk that comes after the menus closed on its press.
    void SwallowKeyUp(UINT Vk) { swallowKeyUp_ = Vk; }
    // Ends tracking because its context went away (WM_CANCELMODE, the form hidden, closed,
    // destroyed or deactivated, the application deactivated, the capture lost).
    void Cancel();
    // Opens a level of Parent's items placed at Anchor (a point, beside a parent item, or below a
    // bar item); false when there is nothing to show.
    bool OpenLevel(TMenuItem* Parent, TRect Anchor, Placement APlacement);
    void CloseLevelsFrom(std::size_t Index);
    // Ends tracking: every level closes, the capture goes, a popup's OnClose fires.
    void CloseAll();
    // Ends tracking without telling anyone (the menu is going away, or nothing could open).
    void Stop();
    // Closes every menu and runs Item's command from the pump.
    void Execute(TMenuItem* Item);
    // Selects the first command of the deepest level.
    void SelectFirst(std::size_t Index);
    // Selects Slot of open level Index, closing the levels after it, and opens its submenu when
    // Open and it has one; false for an unknown level or slot.
    bool SelectItem(std::size_t Index, int Slot, bool Open);

    // ---- Menu bars (MenuBarTracking.cpp) ----
    // Shows Menu in the bar of Form (nil removes the bar); the bar's non-client messages come here.
    void AttachBar(HWND Form, TMainMenu* AMenu);
    // Selects bar item Slot and opens its drop-down; a command without sub-items runs when
    // RunCommand is set. Keyboard: opened from the keyboard (mnemonics underlined).
    void OpenBarItem(HWND Form, int Slot, bool SelectFirstItem, bool RunCommand, bool Keyboard);

    // ---- Input ----
    // The desktop's message filter: true when the message was the menus'.
    bool Filter(const MSG& Msg);
    // The pending command's turn (posted to the owner window).
    void RunPendingCommand();

    // ---- Changes of the items ----
    // Lays out the open levels again; a level whose item went away closes.
    void ApplyChanges();
    // Item and its sub-items leave the tracked menu (removed or destroyed).
    void ItemLeaving(TMenuItem* Item);
    void MenuDestroying(TMenu* AMenu);

private:
    bool openSubmenu(std::size_t Index, bool SelectFirstItem);
    void selectIn(std::size_t Index, int Slot);
    void scrolled(std::size_t Index);
    void startScrollTimer(std::size_t Index, int Direction);
    void cancelScrollTimer();
    void scrollTimer();
    void wheel(TPoint Pt, int Delta);
    void watchForm(HWND Form);
    void unwatchForm();
    LRESULT watchedFormMessage(HWND H, UINT M, WPARAM W, LPARAM L);
    void noteInput(const MSG& Msg);
    void startSubmenuTimer(std::size_t Index);
    void cancelSubmenuTimer();
    void submenuTimer();
    void releaseInput();
    int levelAt(TPoint Screen) const;
    int levelIndexOf(HWND Window) const;
    void mouseMove(TPoint Pt);
    void buttonDown(TPoint Pt);
    void buttonUp(TPoint Pt, bool RightButton);
    void key(UINT Vk);
    void character(char32_t Ch);
    TPopupMenu* popup() const;
    // The bar's part of input.
    bool barMessage(HWND Form, UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result);
    void enterBarKeyboardMode(HWND Form);
    void barKey(UINT Vk);
    void barCharacter(char Wanted);
    void moveOnBar(int Step);
    // Selects Slot in the form's bar and tells the observers when it moved.
    void selectOnBar(HWND Form, int Slot);
    // Tells the observers of the level just pushed, and has it tell them of its selection.
    void levelOpened();

    MenuOwnerWindow& owner_;
    MenuMeasureCache& cache_;
    MenuBarController& bars_;
    MenuSystemObservers& observers_;
    // The bar takes the keys with no drop-down open (Alt or F10 alone, Esc out of a drop-down).
    bool barKeyboard_ = false;
    std::function<void(int Step)> across_;
    bool contextF10_ = false; // Shift+F10 went down: its release does not enter menu mode
    TMenu* menu_ = nullptr;
    HWND barForm_ = 0;
    bool focusTaken_ = false;
    // Open levels, the first one at the front; each keeps its address while others open.
    std::deque<std::unique_ptr<MenuLevel>> levels_;
    TMenuItem* pendingCommand_ = nullptr;
    HWND timerWindow_ = 0;
    TMenuItem* timerItem_ = nullptr;
    HWND scrollWindow_ = 0;
    int scrollDirection_ = 0;
    int wheelRest_ = 0;
    bool keyboardCues_ = false;
    bool lastInputWasKey_ = false;
    UINT swallowKeyUp_ = 0;
    // A button press whose release has not been dispatched yet, and where it was.
    bool pressPending_ = false;
    TPoint pressPoint_{};
    // The menu opened on a press that was not released yet: its release runs nothing unless the
    // pointer moved in between (a drag onto an item).
    bool openingClick_ = false;
    // The form the menu belongs to, watched through its window procedure while tracking.
    // The item whose submenu notification runs, and whether it left the menu meanwhile.
    TMenuItem* notifying_ = nullptr;
    bool notifiedGone_ = false;
    HWND watchedForm_ = 0;
    WNDPROC watchedProc_;
    std::shared_ptr<int> watchToken_;
};

} // namespace vb::menus
