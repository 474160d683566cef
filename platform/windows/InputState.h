#pragma once
// Input state: capture, the cursor, focus, activation, the key state and mouse-leave tracking.
#include "platform/windows/Messages.h"
#include "platform/graphics/Geometry.h"

namespace vb {

// ---- Input state -----------------------------------------------------------------------------

HWND SetCapture(HWND hwnd);  // returns the previous capture window
BOOL ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(TPoint* point);
BOOL SetCursorPos(int x, int y);
HWND SetFocus(HWND hwnd);  // returns the previous focus window, 0 on failure
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);  // returns the previous active window
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
// Bit 15 set while the key is down (negative result), bit 0 toggles with each press.
short GetKeyState(int virtualKey);

constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = 0;
    DWORD dwHoverTime = 0;
};
// TME_LEAVE: posts WM_MOUSELEAVE once the pointer leaves the window's client area (or, with
// TME_NONCLIENT, the whole window) or another window takes the mouse; tracking then ends.
// TME_CANCEL ends it early, TME_QUERY fills in what is being tracked.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
short GetAsyncKeyState(int virtualKey);

} // namespace vb
