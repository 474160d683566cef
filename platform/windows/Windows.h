#pragma once
// The window API: windows behind HWND handles, with the classic desktop's names, constants and
// results, running on the one Desktop (Desktop.h).
//
// Every call accepts any handle value: 0, a dead or an unknown handle makes the call fail as the
// classic API does (FALSE, 0 or NULL) and never crashes. Without a desktop every call fails.
//
// Coordinates: a top-level window's rectangle is in screen coordinates; a child window's (WS_CHILD)
// in its parent's client coordinates. Client coordinates have (0, 0) at the client area's top-left
// corner, window coordinates at the window's outer top-left corner. Each window keeps a backing
// surface of its outer size; the compositor puts the surfaces on the screen.
//
// Non-client area, from the style:
// - WS_CAPTION: a caption bar of SM_CYCAPTION rows (SM_CYSMCAPTION for WS_EX_TOOLWINDOW); with
//   WS_SYSMENU a close button (HTCLOSE: SC_CLOSE) and, unless WS_EX_TOOLWINDOW or
//   WS_EX_DLGMODALFRAME, the system menu's icon (HTSYSMENU: WM_SYSCOMMAND SC_MOUSEMENU, which the
//   window's procedure answers with its system menu); with WS_MINIMIZEBOX or WS_MAXIMIZEBOX the
//   minimise and maximise buttons, the one without its style greyed and inert (HTMINBUTTON:
//   SC_MINIMIZE, which hides the window; HTMAXBUTTON: SC_MAXIMIZE);
// - frame: WS_THICKFRAME 4 pixels, WS_DLGFRAME (part of WS_CAPTION) or WS_EX_DLGMODALFRAME 3,
//   WS_BORDER alone 1; popup menu windows (class "#32768") a raised 3-pixel menu border;
// - WS_EX_CLIENTEDGE: a further sunken 2-pixel edge around the client area;
// - a menu bar below the caption when a MenuBarHook is installed (SetMenuBarHook).
// A plain WS_POPUP window has none of these.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/Messages.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vb {

// ---- Styles ----------------------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// The class name of popup menu windows.
inline constexpr const char* kMenuWindowClass = "#32768";

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ---- Window longs, ShowWindow, SetWindowPos --------------------------------------------------

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWL_ID = -12;
constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCL_STYLE = -26;

// Class styles (GCL_STYLE). CS_DBLCLKS turns a second press in time into a double-click message.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_DROPSHADOW = 0x00020000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

inline const HWND HWND_TOP = 0;
inline const HWND HWND_BOTTOM = 1;
inline const HWND HWND_TOPMOST = static_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = static_cast<HWND>(-2);

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;  // the window below
constexpr UINT GW_HWNDPREV = 3;  // the window above
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;     // the topmost child

constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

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

// ---- System metrics --------------------------------------------------------------------------

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CXSIZEFRAME = 32;
constexpr int SM_CYSIZEFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;

// The classic metrics at 96 pixels per inch; the screen size is the desktop's. 0 for unknown
// indices.
int GetSystemMetrics(int index);

// Sounds the default beep (the type is kept, MB_OK or -1 alike); the desktop counts it
// (Desktop::BeepCount).
BOOL MessageBeep(UINT type);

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
// Returns the previous visibility (TRUE visible).
BOOL ShowWindow(HWND hwnd, int command);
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

// ---- Messages --------------------------------------------------------------------------------

// Calls the window procedure now and returns its result; 0 for a dead window.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message; hwnd 0 queues a message for the application itself. FALSE for a dead window.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Takes the next message: posted messages first, then input, WM_QUIT, WM_PAINT and WM_TIMER, as
// the classic queue orders them. A filter window (0: any) and message range (0, 0: any) apply.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for the next message. Returns FALSE for WM_QUIT. When nothing can arrive any more (a
// headless desktop with an empty queue and no timers) it returns FALSE as if WM_QUIT had been
// posted, so a message loop ends instead of hanging; -1 without a desktop.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Waits until a message is waiting (the clock runs to the next timer when nothing else can come).
// FALSE when nothing can arrive any more (as for GetMessageA) and without a desktop.
BOOL WaitMessage();
// Adds WM_CHAR (WM_SYSCHAR with Alt) for a key that makes a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

// ---- Timers (on the desktop's clock) ---------------------------------------------------------

using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;
// Returns the timer's id (for hwnd 0 a new one), 0 on failure. Intervals below 10 ms become 10.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc = {});
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// The desktop's clock in milliseconds.
DWORD GetTickCount();
DWORD GetMessageTime();
DWORD GetMessagePos();
// Two presses of a button on one window within this time, and within SM_CXDOUBLECLK x
// SM_CYDOUBLECLK pixels, make a double-click for windows with CS_DBLCLKS.
UINT GetDoubleClickTime();

// ---- Errors ----------------------------------------------------------------------------------

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
DWORD GetLastError();
void SetLastError(DWORD error);

} // namespace vb
