// Tracking of the menu bars: the bar's non-client messages, opening its items, and the keys and
// characters while the bar has no drop-down open (its keyboard mode).
#include "platform/menus/private/MenuTracker.h"

#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuBarController.h"
#include "platform/menus/private/MenuOwnerWindow.h"
#include "platform/menus/private/MenuTools.h"

#include <cctype>

namespace vb::menus {

void MenuTracker::AttachBar(HWND Form, TMainMenu* AMenu) {
    if (!IsWindow(Form)) return;
    if (Tracking() && barForm_ == Form) CloseAll();
    bars_.Attach(Form, AMenu, [this](HWND W, UINT M, WPARAM Wp, LPARAM Lp, LRESULT& R) { return barMessage(W, M, Wp, Lp, R); });
}

bool MenuTracker::barMessage(HWND Form, UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    if (!bars_.MenuOf(Form)) return false;
    Result = 0;
    switch (Message) {
    case WM_NCMOUSEMOVE:
        if (Tracking()) return false;
        bars_.SetHot(Form, bars_.SlotAt(Form, PointFromLParam(LParam)));
        return true;
    case WM_NCLBUTTONDOWN: {
        const int slot = bars_.SlotAt(Form, PointFromLParam(LParam));
        if (slot >= 0) OpenBarItem(Form, slot, false, true, false);
        return true;
    }
    case WM_SYSKEYDOWN:
        // Shift+F10 is the context menu's key (the window's default handling sends
        // WM_CONTEXTMENU); neither its press nor its release enters menu mode.
        contextF10_ = WParam == VK_F10 && GetKeyState(VK_SHIFT) < 0;
        return false;
    case WM_SYSKEYUP:
        if (WParam == VK_F10 && contextF10_) {
            contextF10_ = false;
            return true;
        }
        return false;
    case WM_SYSCHAR: {
        const int slot = bars_.SlotOfMnemonic(Form, static_cast<char>(std::toupper(static_cast<int>(WParam & 0x7F))));
        if (slot < 0) return false; // the default handling asks again through SC_KEYMENU
        OpenBarItem(Form, slot, true, true, true);
        return true;
    }
    case WM_SYSCOMMAND:
        if ((WParam & 0xFFF0) != SC_KEYMENU) return false;
        // Alt or F10 alone (no character) enters menu mode; Alt+letter opens the bar item of that
        // mnemonic, and a letter that matches none beeps and leaves the keys to the form.
        if (LParam == 0) {
            enterBarKeyboardMode(Form);
        } else if (const int slot = bars_.SlotOfMnemonic(Form, static_cast<char>(std::toupper(static_cast<int>(LParam & 0x7F))));
                   slot >= 0) {
            OpenBarItem(Form, slot, true, true, true);
        } else {
            MessageBeep(0);
        }
        return true;
    default:
        return false;
    }
}

void MenuTracker::enterBarKeyboardMode(HWND Form) {
    if (bars_.SlotCount(Form) == 0) return;
    CloseAll();
    Begin(bars_.MenuOf(Form), Form, true);
    barKeyboard_ = true;
    selectOnBar(Form, 0);
}

void MenuTracker::barKey(UINT Vk) {
    const HWND form = barForm_;
    if (!form) {
        CloseAll();
        return;
    }
    const int selected = bars_.Selected(form);
    switch (Vk) {
    // A mirrored bar runs from the right: Left goes on to the next item.
    case VK_LEFT:
    case VK_RIGHT: {
        const bool mirrored = IsMirroredMenu(bars_.MenuOf(form));
        moveOnBar((Vk == VK_RIGHT) != mirrored ? +1 : -1);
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

void MenuTracker::barCharacter(char Wanted) {
    const HWND form = barForm_;
    const int slot = bars_.SlotOfMnemonic(form, Wanted);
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

void MenuTracker::moveOnBar(int Step) {
    const HWND form = barForm_;
    const int n = bars_.SlotCount(form);
    if (n == 0) return;
    const int selected = bars_.Selected(form);
    const int next = ((selected < 0 ? 0 : selected) + Step + n) % n;
    if (levels_.empty() && barKeyboard_)
        selectOnBar(form, next);
    else
        OpenBarItem(form, next, true, false, true);
}

void MenuTracker::OpenBarItem(HWND Form, int Slot, bool SelectFirstItem, bool RunCommand, bool Keyboard) {
    TMenuItem* item = bars_.ItemAt(Form, Slot);
    if (!item) return;
    const bool keyboardMode = barKeyboard_;
    if (Tracking() && barForm_ != Form) CloseAll();
    CloseLevelsFrom(0);
    Begin(bars_.MenuOf(Form), Form, Keyboard);
    selectOnBar(Form, Slot);
    barKeyboard_ = keyboardMode;
    if (!item->Enabled()) return;
    if (!HasSubMenu(item)) {
        if (RunCommand) Execute(item);
        return;
    }
    if (OpenLevel(item, bars_.SlotScreenRect(Form, Slot), Placement::Below)) {
        barKeyboard_ = false;
        if (SelectFirstItem) SelectFirst(0);
    }
}

} // namespace vb::menus
