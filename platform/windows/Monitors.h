#pragma once
// Monitors and the work area, with the classic calls: a menu or a window that must stay on the
// monitor it opens on asks MonitorFromPoint and GetMonitorInfoA for the monitor's rectangle and
// its work area (the part panels and docks leave free).
//
// The monitors are the backend's (RandR on X11; a headless desktop is one monitor of its screen
// size unless its options name others), the work area the backend's too (_NET_WORKAREA on X11),
// cut to each monitor. Handles are 1-based indices into the current list; the first monitor is
// the primary one. Without a desktop every call fails.
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"

namespace vb {

using HMONITOR = HANDLE;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    TRect rcMonitor{};
    TRect rcWork{};
    DWORD dwFlags = 0;
};

HMONITOR MonitorFromPoint(TPoint point, DWORD flags);
HMONITOR MonitorFromRect(const TRect* rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
constexpr UINT SPI_SETKEYBOARDCUES = 0x100B;
// SPI_GETWORKAREA: the primary monitor's work area into *(TRect*)value.
// SPI_GETKEYBOARDCUES: into *(BOOL*)value, TRUE when mnemonic underlines always show;
// SPI_SETKEYBOARDCUES: sets it from value itself (nullptr for FALSE), as the classic call does.
// Other actions fail.
BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT winIni);

} // namespace vb
