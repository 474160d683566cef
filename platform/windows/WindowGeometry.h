#pragma once
// Window rectangles and mapping points between windows and the screen.
#include "platform/windows/Messages.h"
#include "platform/graphics/Geometry.h"

namespace vb {

// ---- Geometry --------------------------------------------------------------------------------

// The client rectangle in client coordinates ((0, 0, width, height)); FALSE for 0 or a dead handle.
BOOL GetClientRect(HWND hwnd, TRect* rect);
// The outer rectangle in screen coordinates.
BOOL GetWindowRect(HWND hwnd, TRect* rect);
BOOL ClientToScreen(HWND hwnd, TPoint* point);
BOOL ScreenToClient(HWND hwnd, TPoint* point);
// Maps points from one window's client coordinates to another's (0: the screen); returns the
// offset packed as MAKELONG(dx, dy), or 0 on failure.
int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count);
// The topmost visible window under a screen point, honouring window regions, down to the deepest
// visible child; 0 for none.
HWND WindowFromPoint(TPoint screen);
HWND ChildWindowFromPoint(HWND parent, TPoint client);

} // namespace vb
