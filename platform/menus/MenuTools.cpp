/*
 * Helpers shared by the menu code: the canvas state an item's painting starts from, submenu and
 * mnemonic lookup, and membership tests that climb the parent chain.
 */
#include "platform/menus/private/MenuTools.h"

#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuPainter.h"

#include <cctype>
#include <string>

namespace vb::menus {

void PrepareItemCanvas(TCanvas* canvas) {
    ApplySystemMenuFont(canvas->Font());
    canvas->Brush()->SetBitmap(nullptr);
    canvas->Brush()->SetColor(clMenu);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
}

bool HasSubMenu(const TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Visible()) return true;
    return false;
}

// A marked character wins, else the first one in upper case: "open" gives O. A caption whose
// ampersands mark nothing gives 0, as do lines and empty captions.
char MnemonicOf(const TMenuItem* item) {
    if (item->IsLine()) return 0;
    if (char c = GetHotkey(item->Caption())) return c;
    if (item->Caption().find('&') != std::string::npos) return 0; // only "&&" literals
    return item->Caption().empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(item->Caption()[0])));
}

TSize ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool IsInTree(const TMenu* menu, const TMenuItem* item) {
    if (!menu || !item) return false;
    for (const TMenuItem* p = item; p; p = p->Parent())
        if (p == menu->Items()) return true;
    return false;
}

// The root belongs to its own subtree. A null item gives false, so callers may pass an unset
// pointer.
bool IsInSubtree(const TMenuItem* root, const TMenuItem* item) {
    for (const TMenuItem* p = item; p; p = p->Parent())
        if (p == root) return true;
    return false;
}

} // namespace vb::menus
