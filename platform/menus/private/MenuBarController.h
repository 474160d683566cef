#pragma once
// The menu bars of forms: their layout, their painting in the form's non-client area, and the hot
// and selected item. Tracking the bar (opening its items, keys, characters, the keyboard mode)
// is the tracker's; the bar only tells where its items are and shows what the tracker selects.
#include "platform/graphics/Geometry.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Windows.h"

#include <functional>
#include <map>
#include <vector>

namespace vb::menus {

class MenuMeasureCache;

class MenuBarController {
public:
    // What the bar's non-client messages go to (see MenuBarHook::message).
    using MessageHandler = std::function<bool(HWND form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

    explicit MenuBarController(MenuMeasureCache& Cache) : cache_(Cache) {}
    ~MenuBarController();
    MenuBarController(const MenuBarController&) = delete;
    MenuBarController& operator=(const MenuBarController&) = delete;

    // Shows Menu in the bar of Form, its non-client messages going to OnMessage (nil Menu
    // removes the bar).
    void Attach(HWND Form, TMainMenu* Menu, MessageHandler OnMessage);
    const MenuLayout* Layout(HWND Form) const;
    TMainMenu* MenuOf(HWND Form) const;
    bool Shows(const TMenu* Menu) const;
    int SlotCount(HWND Form) const;
    // The item of bar slot Slot, or nil.
    TMenuItem* ItemAt(HWND Form, int Slot) const;

    // Selects Slot (-1 none); true when the selection moved.
    bool SetSelected(HWND Form, int Slot);
    int Selected(HWND Form) const;
    void SetHot(HWND Form, int Slot);
    // Every bar but the one under a non-client mouse move lets go of its hot item.
    void ClearHotExcept(HWND Window, bool NonClient);

    // Bar item Slot in screen coordinates; empty for an unknown form or slot.
    TRect SlotScreenRect(HWND Form, int Slot) const;
    // The bar's item under a screen point, or -1.
    int SlotAt(HWND Form, TPoint Screen) const;
    // The bar item whose mnemonic is Wanted, or -1.
    int SlotOfMnemonic(HWND Form, char Wanted) const;

    // Lays out and repaints every bar (items changed).
    void RedrawAll();
    // Item leaves its menu; true when a bar that showed it must be laid out again.
    bool ItemLeaving(TMenuItem* Item);
    void MenuDestroying(TMenu* Menu);

private:
    struct Bar {
        TMainMenu* menu = nullptr;
        MenuLayout layout; // window coordinates
        int hot = -1;
        int selected = -1;
    };

    void paintSlots(HWND Form, std::vector<int> Slots);
    void paintSlot(HWND Form, TCanvas* Canvas, int Slot);
    int height(HWND Form, int Width);
    void paint(HWND Form, HDC DC, const TRect& BarRect);

    MenuMeasureCache& cache_;
    std::map<HWND, Bar> bars_;
};

} // namespace vb::menus
