#pragma once
// Invalidation and painting, and the hook through which the menus layer puts a menu bar into a
// window's non-client area.
#include "platform/windows/Messages.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"

#include <functional>

namespace vb {

// ---- Painting --------------------------------------------------------------------------------

struct PAINTSTRUCT {
    HDC hdc = 0;
    BOOL fErase = FALSE;  // TRUE when the background still needs erasing
    TRect rcPaint{};      // the part to paint, client coordinates
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32]{};
};

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// ---- Painting --------------------------------------------------------------------------------

// Adds rect (client coordinates; null: the whole client area) to the update region.
BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase);
// Adds a region (client coordinates; 0: the whole client area).
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const TRect* rect);
// The bounds of the update region; FALSE when it is empty.
BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL erase);
// Sends WM_NCPAINT and WM_PAINT now when parts of the window are invalid.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const TRect* rect, HRGN region, UINT flags);
// Starts painting: a DC clipped to the update region (which becomes valid), WM_ERASEBKGND first
// when erasing was asked for. EndPaint releases the DC.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// ---- Menu bars -------------------------------------------------------------------------------

// How the menus layer puts a menu bar into a window's non-client area, below the caption.
struct MenuBarHook {
    // The bar's height for a bar of the given width; 0 hides the bar.
    std::function<int(HWND window, int barWidth)> height;
    // Paints the bar; bar is in window coordinates, dc is a window DC (released by the caller).
    std::function<void(HWND window, HDC dc, const TRect& bar)> paint;
    // Non-client mouse messages over the bar (wParam HTMENU, lParam screen point), WM_SYSKEYDOWN,
    // WM_SYSKEYUP, WM_SYSCHAR and WM_SYSCOMMAND with SC_KEYMENU reach it from DefWindowProcA.
    // Returns true when it handled the message (result is then returned).
    std::function<bool(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)> message;
};
// Installs (or, with an empty hook, removes) the window's menu bar and lays out the non-client
// area again.
BOOL SetMenuBarHook(HWND hwnd, MenuBarHook hook);
// The bar's rectangle in window coordinates; FALSE when the window shows no bar.
BOOL GetMenuBarRect(HWND hwnd, TRect* rect);
// Lays out the non-client area again (the bar's height may have changed) and repaints the bar now.
BOOL DrawMenuBar(HWND hwnd);

} // namespace vb
