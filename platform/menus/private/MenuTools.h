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
    explicit DcCanvas(HDC DC) { canvas_.SetHandle(DC); }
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
    WindowDC(HWND Window, bool Whole) : window_(Window), dc_(Whole ? GetWindowDC(Window) : GetDC(Window)) {}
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
void PrepareItemCanvas(TCanvas* Canvas);
// The item has a visible sub-item: choosing it opens a submenu rather than running a command.
bool HasSubMenu(const TMenuItem* Item);
// The upper-case character that selects the item from the keyboard, or 0.
char MnemonicOf(const TMenuItem* Item);
// The work area (the part panels leave free) of the monitor at a screen point, or of the nearest
// monitor: where a menu opening there is placed, flipped and cut to.
TRect WorkAreaAt(TPoint Screen);
// Item lies in the tree of Menu (Menu's root included).
bool IsInTree(const TMenu* Menu, const TMenuItem* Item);
// Item is Root or lies below it.
bool IsInSubtree(const TMenuItem* Root, const TMenuItem* Item);

} // namespace vb::menus
