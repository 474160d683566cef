/*
 * Stateless helpers for the menu code: canvas setup, mnemonics, monitor work areas, and item tree
 * checks that climb the parent links.
 */
#include "platform/menus/private/MenuTools.h"

#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuPainter.h"
#include "platform/windows/Monitors.h"

#include <cctype>
#include <string>

namespace vb::menus {

void PrepareItemCanvas(TCanvas* Canvas) {
    ApplySystemMenuFont(Canvas->Font());
    Canvas->Brush()->SetBitmap(nullptr);
    Canvas->Brush()->SetColor(clMenu);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetStyle(psSolid);
}

// An item whose sub-items are all hidden has no submenu here, so MenuTracker runs it as a command.
bool HasSubMenu(const TMenuItem* Item) {
    for (int i = 0; i < Item->Count(); ++i)
        if (Item->Items(i)->Visible()) return true;
    return false;
}

char MnemonicOf(const TMenuItem* Item) {
    if (Item->IsLine()) return 0;
    if (char c = GetHotkey(Item->Caption())) return c;
    if (Item->Caption().find('&') != std::string::npos) return 0; // only "&&" literals
    // Without an ampersand the first character serves: "open" gives 'O'. The unsigned char cast
    // keeps toupper defined for bytes above 127.
    return Item->Caption().empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(Item->Caption()[0])));
}

TRect WorkAreaAt(TPoint Screen) {
    MONITORINFO info;
    if (GetMonitorInfoA(MonitorFromPoint(Screen, MONITOR_DEFAULTTONEAREST), &info) && !info.rcWork.IsEmpty())
        return info.rcWork;
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool IsInTree(const TMenu* Menu, const TMenuItem* Item) {
    if (!Menu || !Item) return false;
    for (const TMenuItem* p = Item; p; p = p->Parent())
        if (p == Menu->Items()) return true;
    return false;
}

// Root belongs to its own subtree, and a null Item gives false; MenuTracker::ItemLeaving relies on
// that for pendingCommand_ and timerItem_, which may be null.
bool IsInSubtree(const TMenuItem* Root, const TMenuItem* Item) {
    for (const TMenuItem* p = Item; p; p = p->Parent())
        if (p == Root) return true;
    return false;
}

} // namespace vb::menus
