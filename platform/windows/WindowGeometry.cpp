// Window geometry: client and window rectangles, mapping points between windows, and finding
// the window under a point.
#include "platform/windows/Windows.h"

#include "platform/windows/private/DesktopState.h"
#include "platform/windows/private/WindowLookup.h"

#include <algorithm>

namespace vb {

using namespace win;

namespace win {

// Finds the window under a point and converts between client, window and screen coordinates.
// HitWindow searches the top-level windows from the top of the z-order, the back of the vector,
// and then descends through children; WindowFromPoint is its public form. The conversions add or
// subtract a window's screen origin and the offset of its client area within it, and
// MapWindowPoints builds on them to get one offset for a whole array. ChildWindowFromPoint is
// separate and looks one level deep.
HWND HitWindow(DesktopState& s, TPoint screen, const std::vector<HWND>& skip, bool skipDisabledChildren) {
    // Another program's window covers ours where the pointer is.
    if (s.cursorOutside && screen == s.cursor) return 0;
    auto skipped = [&](HWND h) { return std::find(skip.begin(), skip.end(), h) != skip.end(); };
    // The rectangle is tested first, then the region, which is in window coordinates: for a window
    // at (100, 50), screen point (110, 60) is looked up as (10, 10).
    auto contains = [&](WindowRecord& r) {
        const TRect sr = s.ScreenRect(r);
        if (!sr.Contains(screen)) return false;
        if (r.region && !r.region->Contains({screen.X - sr.Left, screen.Y - sr.Top})) return false;
        return true;
    };
    for (auto it = s.zorder.rbegin(); it != s.zorder.rend(); ++it) {
        WindowRecord* r = s.Find(*it);
        if (!r || r->destroying || (r->style & WS_VISIBLE) == 0 || skipped(*it) || !contains(*r)) continue;
        // Without opacity support in the backend, a layered window is hit like an ordinary one.
        if ((r->exStyle & WS_EX_LAYERED) && s.backend->SupportsOpacity()) {
            // Not shown yet, or a pixel of the colour key: the point belongs to what lies below.
            if (!r->layered.set) continue;
            if (r->layered.flags & LWA_COLORKEY) {
                // A top-level window's rect is already in screen coordinates, so subtracting its
                // corner gives the surface pixel.
                const TPoint local{screen.X - r->rect.Left, screen.Y - r->rect.Top};
                // The top byte of the pixel is masked off, so that the colour alone is compared
                // with the key.
                if ((r->surface.At(local.X, local.Y) & 0x00FFFFFFu) == ColorToPixel(r->layered.key)) continue;
            }
        }
        // Down to the deepest child under the point.
        HWND found = *it;
        // The limit ends the descent even if the child links form a loop.
        for (int depth = 0; depth < 256; ++depth) {
            WindowRecord* cur = s.Find(found);
            if (!cur) break;
            const TRect sr = s.ScreenRect(*cur);
            const TRect client = OffsetRect(cur->nc.client, sr.Left, sr.Top);
            // Children live in the client area, so a point on the frame belongs to the window
            // reached so far.
            if (!client.Contains(screen)) break;
            HWND next = 0;
            for (auto c = cur->children.rbegin(); c != cur->children.rend(); ++c) {
                WindowRecord* cr = s.Find(*c);
                if (!cr || cr->destroying || (cr->style & WS_VISIBLE) == 0 || skipped(*c)) continue;
                // Skipping a disabled child lets the point fall to a sibling below it or, if none
                // contains it, to the parent.
                if (skipDisabledChildren && (cr->style & WS_DISABLED)) continue;
                if (contains(*cr)) {
                    next = *c;
                    break;
                }
            }
            if (!next) break;
            found = next;
        }
        return found;
    }
    return 0;
}

} // namespace win

BOOL GetClientRect(HWND hwnd, TRect* rect) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !rect) return FALSE;
    *rect = {0, 0, r->nc.client.Width(), r->nc.client.Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, TRect* rect) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !rect) return FALSE;
    *rect = s->ScreenRect(*r);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, TPoint* point) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !point) return FALSE;
    const TPoint o = s->ScreenOrigin(*r);
    // The sum is made in 64 bits and then clamped, so a point near the integer limits does not
    // overflow. For a window at (100, 50) whose client area starts at (4, 23), client point (10,
    // 10) becomes (114, 83).
    point->X = Clamp32(std::int64_t{point->X} + o.X + r->nc.client.Left);
    point->Y = Clamp32(std::int64_t{point->Y} + o.Y + r->nc.client.Top);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, TPoint* point) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !point) return FALSE;
    const TPoint o = s->ScreenOrigin(*r);
    // The exact reverse of ClientToScreen while nothing is clamped: (114, 83) goes back to (10,
    // 10).
    point->X = Clamp32(std::int64_t{point->X} - o.X - r->nc.client.Left);
    point->Y = Clamp32(std::int64_t{point->Y} - o.Y - r->nc.client.Top);
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count) {
    DesktopState* s = State();
    if (!s) return 0;
    TPoint origin{0, 0};
    TPoint target{0, 0};
    // A handle of 0 leaves the origin at (0, 0), which makes that side the screen.
    if (from && !ClientToScreen(from, &origin)) return 0;
    if (to && !ClientToScreen(to, &target)) return 0;
    // One offset serves all the points. With client origins at (104, 73) and (4, 23) it is (100,
    // 50).
    const int dx = origin.X - target.X;
    const int dy = origin.Y - target.Y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].X = Clamp32(std::int64_t{points[i].X} + dx);
        points[i].Y = Clamp32(std::int64_t{points[i].Y} + dy);
    }
    // The low word is dx and the high word dy, so (100, 50) gives 0x00320064. Two windows with the
    // same client origin also give 0, the value used for failure.
    return static_cast<int>((static_cast<std::uint32_t>(dx) & 0xFFFFu) | (static_cast<std::uint32_t>(dy) << 16));
}

HWND WindowFromPoint(TPoint screen) {
    DesktopState* s = State();
    if (!s) return 0;
    const HWND h = HitWindow(*s, screen, {}, false);
    // Where no window is hit, the desktop is the answer.
    return h ? h : s->desktopHandle;
}

HWND ChildWindowFromPoint(HWND parent, TPoint client) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, parent);
    if (!r) return 0;
    if (!TRect{0, 0, r->nc.client.Width(), r->nc.client.Height()}.Contains(client)) return 0;
    // Looks at direct children, topmost first, and counts hidden and disabled ones too. Their
    // rects are relative to the parent's client area, so the point needs no conversion. Where no
    // child contains it, the parent itself is returned.
    for (auto it = r->children.rbegin(); it != r->children.rend(); ++it) {
        WindowRecord* c = s->Find(*it);
        if (!c || !c->rect.Contains(client)) continue;
        if (c->region && !c->region->Contains({client.X - c->rect.Left, client.Y - c->rect.Top})) continue;
        return *it;
    }
    return parent;
}

} // namespace vb
