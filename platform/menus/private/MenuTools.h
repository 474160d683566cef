#pragma once
// Small tools the rooms of the menu system share: window DCs and canvases held for one paint
// (memory DCs and saved states are platform/gdi/GdiGuards.h's), the item canvas's starting state,
// and questions about items.
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Geometry.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Windows.h"

namespace vb::menus {

// A canvas on a DC that someone else releases; the canvas lets go of the DC on every exit.
class DcCanvas {
public:
    explicit DcCanvas(HDC dc) { canvas_.SetHandle(dc); }
    ~DcCanvas() { canvas_.SetHandle(0); }
    DcCanvas(const DcCanvas&) = delete;
    DcCanvas& operator=(const DcCanvas&) = delete;
    TCanvas* Get() { return &canvas_; }

private:
    TCanvas canvas_;
};

// A client or whole-window DC, released on every exit.
class WindowDC {
public:
    WindowDC(HWND window, bool whole) : window_(window), dc_(whole ? GetWindowDC(window) : GetDC(window)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// What every item paint and measure starts from: the system menu font and plain tools.
void PrepareItemCanvas(TCanvas* canvas);
// The item has a visible sub-item: choosing it opens a submenu rather than running a command.
bool HasSubMenu(const TMenuItem* item);
// The upper-case character that selects the item from the keyboard, or 0.
char MnemonicOf(const TMenuItem* item);
TSize ScreenSize();
// Item lies in the tree of Menu (Menu's root included).
bool IsInTree(const TMenu* menu, const TMenuItem* item);
// Item is Root or lies below it.
bool IsInSubtree(const TMenuItem* root, const TMenuItem* item);

} // namespace vb::menus
