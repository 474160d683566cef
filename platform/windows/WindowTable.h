#pragma once
// Window procedures, creating and destroying windows, visibility, z-order, the window longs,
// text and the relations between windows.
#include "platform/windows/Backend.h"
#include "platform/windows/Messages.h"
#include "platform/windows/WindowStyles.h"
#include "platform/graphics/Surface.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vb {

// ---- Window procedures and creation ----------------------------------------------------------

// A window procedure: any callable (a bound member function, a lambda). The default behaviour of
// every message is DefWindowProcA.
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct CREATESTRUCTA {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu = 0;
    HWND hwndParent = 0;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// The largest width and height of a window; larger sizes are cut to it.
constexpr int kMaxWindowSide = 8192;

// Creates a window, as the classic call does, with these differences: the class name is only the
// window's kind (no class registration is needed; "#32768" makes a popup menu window), and the
// last argument is the window procedure itself (empty: DefWindowProcA) instead of a class's.
// CW_USEDEFAULT places a top-level window at (0, 0) or sizes it 640 x 480. For WS_CHILD a live
// parent is required; for other windows the parent argument is the owner. The procedure receives
// WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE (lParam: CREATESTRUCTA*), then WM_SIZE and WM_MOVE;
// returning FALSE from WM_NCCREATE or -1 from WM_CREATE destroys the window and gives 0.
// With WS_VISIBLE the window is shown as ShowWindow(SW_SHOW) shows it.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, WNDPROC proc,
                     void* createParams = nullptr);

// Destroys the window, its owned windows (first) and its children. WM_DESTROY goes to the window
// and then to its children, WM_NCDESTROY the other way round. The window region is deleted,
// timers are killed, capture and focus are given up, device contexts still out stop drawing.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Visible when the window and every parent have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns TRUE when the window was disabled before
// Returns the previous visibility (TRUE visible). For a top-level window SW_MINIMIZE,
// SW_SHOWMINIMIZED and SW_SHOWMINNOACTIVE minimise it (it is hidden), SW_MAXIMIZE sizes it to the
// work area and shows it, SW_RESTORE and SW_SHOWNORMAL give back the rectangle it had before
// (a minimised window that was maximised is maximised again). Showing a minimised window restores
// it. Each change of state sends WM_SIZE with SIZE_MINIMIZED, SIZE_MAXIMIZED or SIZE_RESTORED;
// a minimised window keeps its client size.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

// The show state and the restored rectangle (rcNormalPosition, screen coordinates) of a window.
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    TPoint ptMinPosition{-1, -1};
    TPoint ptMaxPosition{-1, -1};
    TRect rcNormalPosition{};
};
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);

// GWL_STYLE, GWL_EXSTYLE, GWL_USERDATA, GWL_ID and GWL_HWNDPARENT (the owner). Set returns the
// old value (0 on failure). Removing WS_EX_LAYERED drops the layered attributes; changing the
// frame styles lays out the non-client area again.
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
// The window procedure; SetWindowProc returns the previous one (subclassing).
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProcA(const WNDPROC& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The default behaviour of every message (non-client painting and hit-testing, erasing, closing,
// activation, the menu bar).
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// GCL_HBRBACKGROUND: the brush the background is erased with. A system colour index + 1 is
// accepted, as FillRect accepts it. The default is COLOR_BTNFACE + 1 (COLOR_MENU + 1 for popup
// menu windows). GCL_STYLE: the CS_* styles (none by default). Both are kept per window, since
// windows have no registered classes.
std::uintptr_t GetClassLongPtrA(HWND hwnd, int index);
std::uintptr_t SetClassLongPtrA(HWND hwnd, int index, std::uintptr_t value);
// The kind given at creation; returns the characters copied.
int GetClassNameA(HWND hwnd, char* buffer, int size);

BOOL SetWindowTextA(HWND hwnd, const char* text);
// The picture the caption shows as the system menu's icon, with its opacity per pixel (empty:
// opaque), centred in the icon's 16 x 16 place and cut to it; an empty picture gives back the
// generic application icon.
BOOL SetWindowCaptionIcon(HWND hwnd, const Surface& picture, const std::vector<std::uint8_t>& alpha);
// The pictures of a top-level window's icon in each of its sizes, for the native side (a window
// manager's task bar and switcher); empty: none.
BOOL SetWindowIcons(HWND hwnd, std::vector<NativeIconImage> images);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
std::string GetWindowTextString(HWND hwnd);

HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND GetWindow(HWND hwnd, UINT command);
HWND GetAncestor(HWND hwnd, UINT flags);
BOOL IsChild(HWND parent, HWND hwnd);
// The desktop's own window (0 when there is no desktop); top-level windows are its children in
// GetWindow(GW_CHILD) order.
HWND GetDesktopWindow();

} // namespace vb
