// A window's surface: device contexts on it, marking it for presenting, its region and its
// layered attributes.
#include "platform/windows/Windows.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/windows/private/DesktopState.h"
#include "platform/windows/private/WindowLookup.h"

#include <algorithm>
#include <cstring>

namespace vb {

using namespace win;

// Connects device contexts to window surfaces and records what the next composite has to show. The
// dcs table remembers the window and kind of each context that GetDC and GetWindowDC hand out;
// RefreshDcs aims those contexts anew after a surface or client area changes, DetachDcs cuts them
// loose before a window is freed, and ReleaseDC drops them. Drawing lands in the window's own
// surface, and the area to present is collected on its root. The window region and the layered
// attributes are kept in the record, and a change to them marks the window for presenting.
void DesktopState::RefreshDcs(HWND hwnd) {
    WindowRecord* r = Find(hwnd);
    if (!r) return;
    for (auto& [dc, rec] : dcs) {
        // The table entry and the context itself must both name this window; an entry whose
        // context has moved on is left alone.
        if (rec.window != hwnd || WindowOfDC(dc) != hwnd) continue;
        switch (rec.kind) {
        case DcRecord::Kind::Client:
        case DcRecord::Kind::Paint:
            // Both the origin and the clip follow the client area, which may have shifted inside
            // the window as well as changed size.
            RetargetSurfaceDC(dc, &r->surface, r->nc.client.TopLeft());
            SetSurfaceDCClip(dc, Region::FromRect(r->nc.client));
            break;
        case DcRecord::Kind::Window:
            RetargetSurfaceDC(dc, &r->surface, {0, 0});
            SetSurfaceDCClip(dc, Region::FromRect(r->surface.Bounds()));
            break;
        case DcRecord::Kind::Screen: break;
        }
    }
}

// The entries stay in the table with no surface behind them, so a holder can still release its
// context after the window is gone.
void DesktopState::DetachDcs(HWND hwnd) {
    for (auto& [dc, rec] : dcs) {
        if (rec.window == hwnd) RetargetSurfaceDC(dc, nullptr, {0, 0});
    }
}

namespace win {

// Marks the whole surface of the root, because the pending area is kept there and not on children.
// A handle without a root changes nothing.
void MarkPresent(DesktopState& s, HWND hwnd) {
    if (WindowRecord* r = s.Find(s.Root(hwnd))) r->presentArea = r->surface.Bounds();
}

void MarkPresentArea(DesktopState& s, HWND hwnd, const TRect& area) {
    WindowRecord* w = s.Find(hwnd);
    WindowRecord* r = s.Find(s.Root(hwnd));
    if (!w || !r) return;
    // From hwnd's window coordinates to its root's.
    const TPoint at = s.ScreenOrigin(*w);
    const TPoint rootAt = s.ScreenOrigin(*r);
    // With a child at screen (120, 80) in a root at (100, 50), area (0, 0, 10, 10) becomes (20,
    // 30, 30, 40). It is then cut to the root's surface, and nothing is recorded if that leaves it
    // empty.
    const TRect local = IntersectRect(OffsetRect(NormalizeRect(area), at.X - rootAt.X, at.Y - rootAt.Y), r->surface.Bounds());
    if (local.IsEmpty()) return;
    r->presentArea = r->presentArea.IsEmpty() ? local : UnionRect(r->presentArea, local);
}

void InvalidateWhole(DesktopState& s, HWND hwnd, bool erase, bool frame) {
    WindowRecord* r = s.Find(hwnd);
    if (!r) return;
    // Replaces the pending region, since the whole client area covers whatever was in it. The
    // erase and frame flags are set but not cleared, so an earlier request for either survives a
    // call that passes false.
    r->update = Region::FromRect({0, 0, r->nc.client.Width(), r->nc.client.Height()});
    if (erase) r->erasePending = true;
    if (frame) r->ncDirty = true;
    s.WantsPaint(*r);
    MarkPresent(s, hwnd);
}

} // namespace win

// ---- Device contexts -------------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
    DesktopState* s = State();
    if (!s) return 0;
    if (!hwnd || hwnd == s->desktopHandle) {
        Surface& desktop = s->backend->ShowsDesktopSurface() ? s->DesktopSurface() : s->DesktopRecord().surface;
        const HDC dc = CreateSurfaceDC(&desktop, {0, 0}, 0);
        // Recorded as Screen, so that RefreshDcs leaves it alone and ReleaseDC accepts 0 as its
        // window.
        if (dc) s->dcs[dc] = {s->desktopHandle, DcRecord::Kind::Screen};
        return dc;
    }
    WindowRecord* r = s->Find(hwnd);
    if (!r) {
        s->lastError = ERROR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    // The origin is the client corner and the clip is the client area, so drawing through this
    // context cannot reach the frame.
    const HDC dc = CreateSurfaceDC(&r->surface, r->nc.client.TopLeft(), Region::FromRect(r->nc.client), hwnd);
    if (dc) s->dcs[dc] = {hwnd, DcRecord::Kind::Client};
    return dc;
}

HDC GetWindowDC(HWND hwnd) {
    DesktopState* s = State();
    if (!s) return 0;
    if (!hwnd || hwnd == s->desktopHandle) return GetDC(0);
    WindowRecord* r = s->Find(hwnd);
    if (!r) {
        s->lastError = ERROR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    const HDC dc = CreateSurfaceDC(&r->surface, {0, 0}, hwnd);
    if (dc) s->dcs[dc] = {hwnd, DcRecord::Kind::Window};
    return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
    DesktopState* s = State();
    if (!s) return 0;
    auto it = s->dcs.find(dc);
    // Contexts handed out for painting are refused: they are not from GetDC or GetWindowDC.
    if (it == s->dcs.end() || it->second.kind == DcRecord::Kind::Paint) return 0;
    // A copy, because erasing the entry invalidates the iterator while the window is still needed
    // below.
    const DcRecord rec = it->second;
    const bool screen = rec.kind == DcRecord::Kind::Screen;
    // A screen context is released with 0 or the desktop handle; any other needs the very window
    // it was obtained for.
    if (screen ? (hwnd != 0 && hwnd != s->desktopHandle) : hwnd != rec.window) return 0;
    s->dcs.erase(it);
    DeleteSurfaceDC(dc);
    if (!screen) MarkPresent(*s, rec.window);
    return 1;
}

HWND WindowFromDC(HDC dc) {
    const HWND h = WindowOfDC(dc);
    // A context may outlive its window, so the handle is checked before it is returned.
    return h && IsWindow(h) ? h : 0;
}

// ---- Regions and layered windows -------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || r->desktopWindow) return 0;
    const Region* shape = region ? RegionOfHandle(region) : nullptr;
    if (region && !shape) {
        s->lastError = ERROR_INVALID_HANDLE;
        return 0;
    }
    // Passing the handle the window already owns must stop here, or the code below would delete
    // the handle it has just stored.
    if (region && region == r->regionHandle) return 1;
    const HRGN old = r->regionHandle;
    r->regionHandle = region;
    // The shape is copied into the record, and the copy is what hit testing reads. The handle is
    // kept so that it can be deleted later.
    if (shape)
        r->region = *shape;
    else
        r->region.reset();
    if (old) DeleteObject(old);
    // The surface keeps its pixels; only the screen changes, whatever redraw says.
    (void)redraw;
    MarkPresent(*s, hwnd);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !r->region || !RegionOfHandle(region)) return ERROR;
    // CombineRgn works on handles, so the stored shape gets a temporary one that is deleted after
    // the copy. The caller receives its own copy and not the window's handle.
    const HRGN copy = CreateRegionHandle(*r->region);
    const int kind = CombineRgn(region, copy, 0, RGN_COPY);
    DeleteObject(copy);
    return kind;
}

int GetWindowRgnBox(HWND hwnd, TRect* box) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !r->region || !box) return ERROR;
    *box = r->region->Bounds();
    return r->region->IsEmpty() ? NULLREGION : r->region->IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r) return FALSE;
    // A flag outside the two known ones fails the whole call, and the earlier attributes stay.
    if (!(r->exStyle & WS_EX_LAYERED) || (flags & ~(LWA_COLORKEY | LWA_ALPHA)) != 0) {
        s->lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (!s->backend->SupportsOpacity()) {
        s->lastError = ERROR_NOT_SUPPORTED;
        return FALSE;
    }
    // Replaces all attributes at once. The alpha is stored even without LWA_ALPHA; the flags tell
    // which values apply.
    r->layered = {true, ColorToRGB(key) & 0x00FFFFFFu, alpha, flags};
    MarkPresent(*s, hwnd);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !(r->exStyle & WS_EX_LAYERED) || !r->layered.set) return FALSE;
    if (key) *key = r->layered.key;
    if (alpha) *alpha = r->layered.alpha;
    if (flags) *flags = r->layered.flags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC destination, TPoint* position, TSize* size, HDC source,
                         TPoint* sourcePosition, COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    (void)destination;
    DesktopState* s = nullptr;
    WindowRecord* r = Lookup(s, hwnd);
    if (!r || !(r->exStyle & WS_EX_LAYERED) || !s->backend->SupportsOpacity()) return FALSE;
    if ((flags & ~(ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE)) != 0) return FALSE;
    if (position || size) {
        // A copy, because SetWindowPos changes the record's rect.
        const TRect now = r->rect;
        SetWindowPos(hwnd, 0, position ? position->X : now.Left, position ? position->Y : now.Top,
                     size ? size->cx : now.Width(), size ? size->cy : now.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | (position ? 0 : SWP_NOMOVE) | (size ? 0 : SWP_NOSIZE));
        // Moving and sizing send messages, and a handler may destroy the window, so the record is
        // looked up again before use.
        r = s->Find(hwnd);
        if (!r) return FALSE;
    }
    if (source) {
        // A window context covers the frame as well, so the source fills the whole outer rectangle
        // from its top-left corner.
        const HDC dc = GetWindowDC(hwnd);
        const TPoint from = sourcePosition ? *sourcePosition : TPoint{0, 0};
        BitBlt(dc, 0, 0, r->rect.Width(), r->rect.Height(), source, from.X, from.Y, SRCCOPY);
        ReleaseDC(hwnd, dc);
        r = s->Find(hwnd);
        if (!r) return FALSE;
    }
    DWORD lwa = 0;
    BYTE alpha = 255;
    // The constant alpha counts when ULW_ALPHA and a blend are both given; otherwise the window
    // stays at 255.
    if ((flags & ULW_ALPHA) && blend) {
        lwa |= LWA_ALPHA;
        alpha = blend->SourceConstantAlpha;
    }
    if (flags & ULW_COLORKEY) lwa |= LWA_COLORKEY;
    // Attributes are set from here on, even when no source was given, so the window no longer
    // counts as waiting for them.
    r->layered = {true, ColorToRGB(key) & 0x00FFFFFFu, alpha, lwa};
    MarkPresent(*s, hwnd);
    return TRUE;
}

} // namespace vb
