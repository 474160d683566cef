#pragma once
// Input state: capture, the cursor, focus, activation, the key state and mouse-leave tracking.
#include "platform/windows/Messages.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>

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

// ---- The pointer's shape -----------------------------------------------------------------------

using HCURSOR = HANDLE;
// The system's cursors, for LoadCursorA with no instance.
constexpr std::uintptr_t IDC_ARROW = 32512;
constexpr std::uintptr_t IDC_IBEAM = 32513;
constexpr std::uintptr_t IDC_WAIT = 32514;
constexpr std::uintptr_t IDC_CROSS = 32515;
constexpr std::uintptr_t IDC_UPARROW = 32516;
constexpr std::uintptr_t IDC_SIZENWSE = 32642;
constexpr std::uintptr_t IDC_SIZENESW = 32643;
constexpr std::uintptr_t IDC_SIZEWE = 32644;
constexpr std::uintptr_t IDC_SIZENS = 32645;
constexpr std::uintptr_t IDC_SIZEALL = 32646;
constexpr std::uintptr_t IDC_NO = 32648;
constexpr std::uintptr_t IDC_HAND = 32649;
constexpr std::uintptr_t IDC_APPSTARTING = 32650;
constexpr std::uintptr_t IDC_HELP = 32651;
// A system cursor (instance 0 and an IDC_ id); 0 with ERROR_RESOURCE_NAME_NOT_FOUND for an id
// that names none, or ERROR_INVALID_PARAMETER for an instance (programs have no cursor resources).
HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t id);
// Sets the pointer's shape (0 hides it) over the top-level window under the pointer and returns
// the one before. Windows answer WM_SETCURSOR with it as the pointer moves over them.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

} // namespace vb
