#pragma once
// The menu bars of forms: their layout, their painting in the form's non-client area, the hot and
// selected item, and the bar's keyboard mode (Alt or F10 alone, Alt+mnemonic).
#include "platform/graphics/Geometry.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Windows.h"

#include <map>
#include <vector>

namespace vb::menus {

class MenuSystemRooms;

class MenuBarController {
public:
    explicit MenuBarController(MenuSystemRooms& rooms) : rooms_(rooms) {}
    ~MenuBarController();
    MenuBarController(const MenuBarController&) = delete;
    MenuBarController& operator=(const MenuBarController&) = delete;

    // Shows Menu in the bar of Form (nil removes the bar).
    void Attach(HWND form, TMainMenu* menu);
    const MenuLayout* Layout(HWND form) const;
    TMainMenu* MenuOf(HWND form) const;
    bool Shows(const TMenu* menu) const;

    // Selects bar item Slot and opens its drop-down; a command without sub-items runs when
    // RunCommand is set. Keyboard: opened from the keyboard (mnemonics underlined).
    void Open(HWND form, int slot, bool selectFirst, bool runCommand, bool keyboard);
    // Moves the bar's selection by Step (wrapping), opening the drop-down when one was open.
    void Move(int step);
    // Selects the first bar item and takes the keys (Alt or F10 alone).
    void EnterKeyboardMode(HWND form);
    bool KeyboardMode() const { return keyboard_; }
    void SetKeyboardMode(bool value) { keyboard_ = value; }
    // A key while the bar is tracked and no drop-down is open.
    void Key(UINT vk);
    // A character while the bar is tracked and no drop-down is open.
    void Character(char wanted);
    void SetSelected(HWND form, int slot);
    int Selected(HWND form) const;
    // Bar item Slot in screen coordinates; empty for an unknown form or slot.
    TRect SlotScreenRect(HWND form, int slot) const;
    // The tracked bar's item under a screen point, or -1.
    int SlotAt(HWND form, TPoint screen) const;
    // Every bar but the one under a non-client mouse move lets go of its hot item.
    void ClearHotExcept(HWND window, bool nonClient);

    // Lays out and repaints every bar (items changed).
    void RedrawAll();
    void ItemLeaving(TMenuItem* item);
    void MenuDestroying(TMenu* menu);

private:
    struct Bar {
        TMainMenu* menu = nullptr;
        MenuLayout layout; // window coordinates
        int hot = -1;
        int selected = -1;
    };

    void setHot(HWND form, int slot);
    void paintSlots(HWND form, std::vector<int> slots);
    void paintSlot(HWND form, TCanvas* canvas, int slot);
    int height(HWND form, int width);
    void paint(HWND form, HDC dc, const TRect& barRect);
    bool message(HWND form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The bar item whose mnemonic is Wanted, or -1.
    int slotOfMnemonic(HWND form, char wanted) const;

    MenuSystemRooms& rooms_;
    std::map<HWND, Bar> bars_;
    bool keyboard_ = false;
    bool contextF10_ = false; // Shift+F10 went down: its release does not enter menu mode
};

} // namespace vb::menus
