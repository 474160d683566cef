// Monitors and work areas from the backend.
#include "platform/windows/Monitors.h"

#include "platform/windows/Windows.h"
#include "platform/windows/private/DesktopState.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vb {

using namespace win;

namespace {

// Answers monitor and work area queries from rectangles that are fetched anew from the backend on
// each call. A point or rectangle is matched against that list, and the index found plus one
// becomes the handle; GetMonitorInfoA reverses this to read the rectangle back. Because nothing is
// cached, a handle kept while the monitor list changes may name another monitor or none. The list
// is never empty, as the desktop's configured size stands in when the backend reports no monitors.
std::vector<TRect> MonitorList(DesktopState& s) {
    std::vector<TRect> list = s.backend->Monitors();
    if (list.empty()) list.push_back({0, 0, s.options.width, s.options.height});
    return list;
}

// With a monitor of 0,0,1920,1080 and a work area of 0,0,1920,1040 the result is the latter. A
// monitor that the work area does not touch counts as wholly free, so callers don't get an empty
// rectangle.
TRect WorkOf(DesktopState& s, const TRect& monitor) {
    const TRect work = s.backend->WorkArea();
    if (work.IsEmpty()) return monitor;
    const TRect cut = IntersectRect(work, monitor);
    return cut.IsEmpty() ? monitor : cut;
}

// Right and Bottom lie just outside the rectangle, so distance is measured to the last pixel
// inside: with Right 100, a point at X 103 is 4 away, not 3. Widening to 64 bits before
// subtracting keeps far apart coordinates from overflowing.
std::int64_t DistanceSquared(const TRect& r, TPoint p) {
    const std::int64_t dx = p.X < r.Left ? std::int64_t{r.Left} - p.X : p.X >= r.Right ? std::int64_t{p.X} - (r.Right - 1) : 0;
    const std::int64_t dy = p.Y < r.Top ? std::int64_t{r.Top} - p.Y : p.Y >= r.Bottom ? std::int64_t{p.Y} - (r.Bottom - 1) : 0;
    return dx * dx + dy * dy;
}

std::int64_t Overlap(const TRect& a, const TRect& b) {
    const TRect c = IntersectRect(a, b);
    return c.IsEmpty() ? 0 : std::int64_t{c.Width()} * c.Height();
}

// Takes a list index and returns a handle, hence the plus one. Any flag other than the two tested
// gives 0.
HMONITOR Fallback(const std::vector<TRect>& list, DWORD flags, std::size_t nearest) {
    if (flags == MONITOR_DEFAULTTONEAREST) return static_cast<HMONITOR>(nearest + 1);
    if (flags == MONITOR_DEFAULTTOPRIMARY) return 1;
    (void)list;
    return 0;
}

} // namespace

HMONITOR MonitorFromPoint(TPoint point, DWORD flags) {
    DesktopState* s = State();
    if (!s) return 0;
    const std::vector<TRect> list = MonitorList(*s);
    std::size_t nearest = 0;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Contains(point)) return static_cast<HMONITOR>(i + 1);
        const std::int64_t d = DistanceSquared(list[i], point);
        // The strict comparison lets the earlier monitor win a tie.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return Fallback(list, flags, nearest);
}

HMONITOR MonitorFromRect(const TRect* rect, DWORD flags) {
    DesktopState* s = State();
    if (!s || !rect) return 0;
    const std::vector<TRect> list = MonitorList(*s);
    std::size_t most = 0;
    std::int64_t area = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Normalizing first lets a rectangle with swapped edges count by its real area.
        const std::int64_t a = Overlap(list[i], NormalizeRect(*rect));
        if (a > area) {
            area = a;
            most = i;
        }
    }
    if (area > 0) return static_cast<HMONITOR>(most + 1);
    const TRect r = NormalizeRect(*rect);
    // Reached when nothing overlaps, which includes an empty rectangle lying inside a monitor. The
    // centre then decides which monitor is nearest, but the caller's flags still decide whether
    // that one is returned.
    const HMONITOR near = MonitorFromPoint({r.Left + r.Width() / 2, r.Top + r.Height() / 2}, MONITOR_DEFAULTTONEAREST);
    return Fallback(list, flags, near ? near - 1 : 0);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    TRect r{};
    // Without a window rectangle there is nothing to be near to, so MONITOR_DEFAULTTONEAREST is
    // treated like the primary flag here.
    if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? 0 : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
    DesktopState* s = State();
    // The caller must have set cbSize; a smaller value is refused before anything is written.
    if (!s || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    const std::vector<TRect> list = MonitorList(*s);
    if (monitor == 0 || monitor > list.size()) return FALSE;
    const TRect r = list[monitor - 1];
    info->rcMonitor = r;
    info->rcWork = WorkOf(*s, r);
    info->dwFlags = monitor == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT winIni) {
    (void)param;
    (void)winIni;
    DesktopState* s = State();
    if (!s) return FALSE;
    switch (action) {
    case SPI_GETWORKAREA:
        if (!value) return FALSE;
        *static_cast<TRect*>(value) = WorkOf(*s, MonitorList(*s).front());
        return TRUE;
    case SPI_GETKEYBOARDCUES:
        if (!value) return FALSE;
        *static_cast<BOOL*>(value) = s->keyboardCues ? TRUE : FALSE;
        return TRUE;
    case SPI_SETKEYBOARDCUES:
        // The pointer is itself the setting and is never dereferenced.
        s->keyboardCues = value != nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace vb
