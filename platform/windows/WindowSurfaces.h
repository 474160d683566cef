#pragma once
// What draws on a window: device contexts, the window region and layered windows.
#include "platform/windows/Messages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"

namespace vb {

// ---- Layered windows -------------------------------------------------------------------------

constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;

constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;

struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

// ---- Device contexts -------------------------------------------------------------------------

// A DC on the client area: origin at the client's top-left corner, clipped to the client area.
// GetDC(0) gives a DC on the desktop's background (WindowFromDC 0).
HDC GetDC(HWND hwnd);
// A DC on the whole window, non-client area included, origin at the window's top-left corner.
HDC GetWindowDC(HWND hwnd);
// Releases a DC from GetDC or GetWindowDC (1), or fails (0) for any other DC. A DC released for a
// window marks the window for the next composite.
int ReleaseDC(HWND hwnd, HDC dc);
// The window a DC draws on; 0 for memory DCs, the screen DC and unknown handles.
HWND WindowFromDC(HDC dc);

// ---- Regions and layered windows -------------------------------------------------------------

// Gives the window a region (window coordinates). From then on the window owns the region handle
// and deletes it when the region is replaced, removed (region 0) or the window is destroyed; the
// caller must not use or delete it again. Returns 0 (and keeps the caller's handle) on failure.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the window region into region (which must exist); returns its type, or ERROR when the
// window has none.
int GetWindowRgn(HWND hwnd, HRGN region);
int GetWindowRgnBox(HWND hwnd, TRect* box);

// Only for windows with WS_EX_LAYERED and only on a backend that can set a window's opacity.
// Alpha 0 makes the window invisible, 255 opaque; with LWA_COLORKEY pixels of the key colour are
// left out. A layered window that has no attributes yet is not shown.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Moves and sizes a layered window and copies its look from a source DC. The blend's constant
// alpha is honoured (per-pixel alpha is not: surfaces carry no alpha channel).
BOOL UpdateLayeredWindow(HWND hwnd, HDC destination, TPoint* position, TSize* size, HDC source,
                         TPoint* sourcePosition, COLORREF key, BLENDFUNCTION* blend, DWORD flags);

} // namespace vb
