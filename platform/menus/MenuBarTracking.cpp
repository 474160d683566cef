// Tracking of the menu bars: the bar's non-client messages, opening its items, and the keys and
// characters while the bar has no drop-down open (its keyboard mode).
#include "platform/menus/private/MenuTracker.h"

#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuBarController.h"
#include "platform/menus/private/MenuOwnerWindow.h"
#include "platform/menus/private/MenuTools.h"

#include <cctype>

namespace vb::menus {

void MenuTracker::AttachBar(HWND form, TMainMenu* menu) {
    if (!IsWindow(form)) return;
    if (Tracking() && barForm_ == form) CloseAll();
    bars_.Attach(form, menu, [this](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) { return barMessage(w, m, wp, lp, r); });
}

bool MenuTracker::barMessage(HWND form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!bars_.MenuOf(form)) return false;
    result = 0;
    switch (message) {
    case WM_NCMOUSEMOVE:
        if (Tracking()) return false;
        bars_.SetHot(form, bars_.SlotAt(form, PointFromLParam(lParam)));
        return true;
    case WM_NCLBUTTONDOWN: {
        const int slot = bars_.SlotAt(form, PointFromLParam(lParam));
        if (slot >= 0) OpenBarItem(form, slot, false, true, false);
        return true;
    }
    case WM_SYSKEYDOWN:
        // Shift+F10 is the context menu's key (the window's default handling sends
        // WM_CONTEXTMENU); neither its press nor its release enters menu mode.
        contextF10_ = wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0;
        return false;
    case WM_SYSKEYUP:
        if (wParam == VK_F10 && contextF10_) {
            contextF10_ = false;
            return true;
        }
        return false;
    case WM_SYSCHAR: {
        const int slot = bars_.SlotOfMnemonic(form, static_cast<char>(std::toupper(static_cast<int>(wParam & 0x7F))));
        if (slot < 0) return false; // the default handling asks again through SC_KEYMENU
        OpenBarItem(form, slot, true, true, true);
        return true;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_KEYMENU) return false;
        // Alt or F10 alone (no character) enters menu mode; Alt+letter opens the bar item of that
        // mnemonic, and a letter that matches none beeps and leaves the keys to the form.
        if (lParam == 0) {
            enterBarKeyboardMode(form);
        } else if (const int slot = bars_.SlotOfMnemonic(form, static_cast<char>(std::toupper(static_cast<int>(lParam & 0x7F))));
                   slot >= 0) {
            OpenBarItem(form, slot, true, true, true);
        } else {
            MessageBeep(0);
        }
        return true;
    default:
        return false;
    }
}

void MenuTracker::enterBarKeyboardMode(HWND form) {
    if (bars_.SlotCount(form) == 0) return;
    CloseAll();
    Begin(bars_.MenuOf(form), form, true);
    barKeyboard_ = true;
    selectOnBar(form, 0);
}

void MenuTracker::barKey(UINT vk) {
    const HWND form = barForm_;
    if (!form) {
        CloseAll();
        return;
    }
    const int selected = bars_.Selected(form);
    switch (vk) {
    // A mirrored bar runs from the right: Left goes on to the next item.
    case VK_LEFT:
    case VK_RIGHT: {
        const bool mirrored = IsMirroredMenu(bars_.MenuOf(form));
        moveOnBar((vk == VK_RIGHT) != mirrored ? +1 : -1);
        break;
    }
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
        if (selected >= 0) OpenBarItem(form, selected, true, true, true);
        break;
    case VK_ESCAPE:
        CloseAll();
        break;
    default:
        break;
    }
}

void MenuTracker::barCharacter(char wanted) {
    const HWND form = barForm_;
    const int slot = bars_.SlotOfMnemonic(form, wanted);
    if (slot < 0) {
        MessageBeep(0);
        return;
    }
    // In the bar's keyboard mode a disabled item's mnemonic ends the mode, as a disabled popup
    // item's ends the menu.
    if (barKeyboard_) {
        const TMenuItem* item = bars_.ItemAt(form, slot);
        if (item && !item->Enabled()) {
            CloseAll();
            return;
        }
    }
    OpenBarItem(form, slot, true, true, true);
}

void MenuTracker::moveOnBar(int step) {
    const HWND form = barForm_;
    const int n = bars_.SlotCount(form);
    if (n == 0) return;
    const int selected = bars_.Selected(form);
    const int next = ((selected < 0 ? 0 : selected) + step + n) % n;
    if (levels_.empty() && barKeyboard_)
        selectOnBar(form, next);
    else
        OpenBarItem(form, next, true, false, true);
}

void MenuTracker::OpenBarItem(HWND form, int slot, bool selectFirst, bool runCommand, bool keyboard) {
    TMenuItem* item = bars_.ItemAt(form, slot);
    if (!item) return;
    const bool keyboardMode = barKeyboard_;
    if (Tracking() && barForm_ != form) CloseAll();
    CloseLevelsFrom(0);
    Begin(bars_.MenuOf(form), form, keyboard);
    selectOnBar(form, slot);
    barKeyboard_ = keyboardMode;
    if (!item->Enabled()) return;
    if (!HasSubMenu(item)) {
        if (runCommand) Execute(item);
        return;
    }
    if (OpenLevel(item, bars_.SlotScreenRect(form, slot), Placement::Below)) {
        barKeyboard_ = false;
        if (selectFirst) SelectFirst(0);
    }
}

} // namespace vb::menus
