/*
 * Supplies the numbers that callers and the window functions exchange: style words, indices into a
 * window's data, show commands and positioning flags. Styles, class styles and the SWP_ values are
 * bit masks to be joined with OR. The GWL_, GCL_, SW_, GW_ and GA_ values are single choices and
 * must not be combined. Some names share a value, so what a bit means can depend on the kind of
 * window.
 */
#pragma once
// Window and class styles, the window-long indices and the flags of ShowWindow, SetWindowPos,
// GetWindow and GetAncestor.
#include "platform/windows/Messages.h"
#include "platform/gdi/Handles.h"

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
// Two bits, WS_BORDER and WS_DLGFRAME together. To find out whether a window has a caption,
// compare the masked style with the whole of WS_CAPTION; a nonzero result can come from a border
// alone.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP have the same values as WS_MINIMIZEBOX and WS_MAXIMIZEBOX. The first
// pair applies to controls in a dialog, the second to windows with a caption.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Adds up to 0x00CF0000.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
// SetWindowLongPtrA keeps the old state of this bit, because it has to agree with the window's
// place in the z-order; SetWindowPos changes both.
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

// CreateWindowExA tests each of the four numbers for this value on its own: a position becomes 0,
// and a size becomes 640 by 480 for a top-level window or 0 for a child.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ---- Window longs, ShowWindow, SetWindowPos --------------------------------------------------

constexpr int GWL_WNDPROC = -4;
// GetWindowLongPtrA and SetWindowLongPtrA have no case for this index or for GWL_WNDPROC and
// answer ERROR_INVALID_PARAMETER. The procedure is reached through GetWindowProc and
// SetWindowProc.
constexpr int GWL_HINSTANCE = -6;
// Reads the parent of a child or the owner of a top-level window; setting it changes an owner but
// not a parent.
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWL_ID = -12;
// Holds either a system colour index plus one or a brush handle.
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
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
// ShowWindow has no special case for this value, so it shows and activates as SW_SHOW does.
constexpr int SW_SHOWDEFAULT = 10;

// The SWP_NO flags switch off a step that SetWindowPos otherwise takes, so flags of 0 move, size,
// reorder and activate.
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

// SetWindowPos compares its insertAfter argument with these four before it treats the value as a
// window handle.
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

// GA_ROOT climbs parents, while GA_ROOTOWNER goes on from there through owners.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

} // namespace vb
