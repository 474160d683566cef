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
//
// The API lives in rooms of one job each; this header gathers them.
#include "platform/windows/Clipboard.h"
#include "platform/windows/GlobalMemory.h"
#include "platform/windows/InputState.h"
#include "platform/windows/LastError.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Painting.h"
#include "platform/windows/SystemMetrics.h"
#include "platform/windows/WindowGeometry.h"
#include "platform/windows/WindowStyles.h"
#include "platform/windows/WindowSurfaces.h"
#include "platform/windows/WindowTable.h"
