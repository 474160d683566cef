// Region handles and the clip of a DC.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/private/GdiTable.h"

#include "platform/core/Exceptions.h"

#include <limits>

namespace vb {

using gdi::Table;

// Keeps regions behind handles and gives a DC its clip, with the geometry itself left to Region.
// Calls look their handles up in the shared Table() and report an unknown one through the return
// value. The clip calls change only the DC's own clip, attrs.clip, which is held in device
// coordinates and may be absent. They then finish in clipResult, which refreshes the effective
// clip and reports its type, so the result describes what drawing will see and not just the clip
// that was set.
int gdi::RegionType(const Region& r) {
    switch (r.Kind()) {
    case RegionKind::Null: return NULLREGION;
    case RegionKind::Simple: return SIMPLEREGION;
    case RegionKind::Complex: return COMPLEXREGION;
    }
    return ERROR;
}

namespace {

int typeOf(const Region& r) { return gdi::RegionType(r); }

// Takes the region by value, so the new table entry owns its own copy and later changes to the
// caller's region do not reach the handle.
HRGN addRegion(Region region) {
    auto r = std::make_unique<gdi::RegionObject>();
    r->region = std::move(region);
    return Table().Add(std::move(r));
}

} // namespace

HRGN CreateRegionHandle(const Region& region) { return addRegion(region); }

const Region* RegionOfHandle(HRGN region) {
    gdi::RegionObject* r = Table().Rgn(region);
    return r ? &r->region : nullptr;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // The classic call accepts the corners in either order.
    return addRegion(Region::FromRect(NormalizeRect(TRect{left, top, right, bottom})));
}

HRGN CreateRectRgnIndirect(const TRect* rect) {
    if (!rect) return 0;
    return CreateRectRgn(rect->Left, rect->Top, rect->Right, rect->Bottom);
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
    // The sign test must come before the cast to size_t below, where a negative count would turn
    // into a huge length.
    if (!points || count < 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return 0;
    try {
        return addRegion(Region::FromPolygon(std::span<const TPoint>(points, static_cast<std::size_t>(count)),
                                             fillMode == WINDING ? FillMode::Winding : FillMode::Alternate));
    } catch (const EOutOfResources&) {
        // Only running out of resources becomes a 0 handle; other exceptions pass through to the
        // caller.
        return 0;
    }
}

// dest must already be a valid region handle; its contents are replaced and the handle stays the
// same. On ERROR it is left as it was.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    auto& t = Table();
    gdi::RegionObject* d = t.Rgn(dest);
    gdi::RegionObject* a = t.Rgn(src1);
    if (!d || !a) return ERROR;
    // Handled before src2 is looked up, so a copy works with 0 or an unknown handle as src2.
    if (mode == RGN_COPY) {
        d->region = a->region;
        return typeOf(d->region);
    }
    gdi::RegionObject* b = t.Rgn(src2);
    if (!b) return ERROR;
    CombineOp op;
    switch (mode) {
    case RGN_AND: op = CombineOp::And; break;
    case RGN_OR: op = CombineOp::Or; break;
    case RGN_XOR: op = CombineOp::Xor; break;
    case RGN_DIFF: op = CombineOp::Diff; break;
    default: return ERROR;
    }
    // The combination is computed before it is assigned, so dest may be the same handle as src1 or
    // src2.
    d->region = Region::Combine(a->region, b->region, op);
    return typeOf(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    gdi::RegionObject* r = Table().Rgn(region);
    if (!r) return ERROR;
    if (!r->region.Offset(dx, dy)) return ERROR;
    return typeOf(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    gdi::RegionObject* r = Table().Rgn(region);
    return r && r->region.Contains({x, y}) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const TRect* rect) {
    gdi::RegionObject* r = Table().Rgn(region);
    return r && rect && r->region.Intersects(NormalizeRect(*rect)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, TRect* box) {
    gdi::RegionObject* r = Table().Rgn(region);
    if (!r || !box) return ERROR;
    *box = r->region.Bounds();
    return typeOf(r->region);
}

// Compares the contents of the regions, so two different handles can be equal.
BOOL EqualRgn(HRGN a, HRGN b) {
    gdi::RegionObject* ra = Table().Rgn(a);
    gdi::RegionObject* rb = Table().Rgn(b);
    if (!ra || !rb) return FALSE;
    return ra->region == rb->region ? TRUE : FALSE;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    gdi::RegionObject* r = Table().Rgn(region);
    if (!r) return FALSE;
    r->region = Region::FromRect(NormalizeRect(TRect{left, top, right, bottom}));
    return TRUE;
}

// ---- Clipping -------------------------------------------------------------------------------

namespace {

// The DC's own clip as it stands, in device coordinates; the whole plane when it has none.
Region ownClipOrAll(const gdi::DcObject& dc) {
    if (dc.attrs.clip) return *dc.attrs.clip;
    // Half of the 32-bit range on each side keeps the size representable: 1073741823 -
    // (-1073741824) = 2147483647, the largest 32-bit value. The full range would overflow a 32-bit
    // width.
    return Region::FromRect(TRect{std::numeric_limits<std::int32_t>::min() / 2, std::numeric_limits<std::int32_t>::min() / 2,
                                  std::numeric_limits<std::int32_t>::max() / 2, std::numeric_limits<std::int32_t>::max() / 2});
}

// A logical rectangle in device coordinates.
TRect logicalToDevice(const gdi::DcObject& dc, int left, int top, int right, int bottom) {
    // The offsets are computed in 64 bits and clamped only at the end, so extreme origins cannot
    // wrap. With viewport origin 10 and window origin 4, dx is 6 and a logical left of 20 becomes
    // 26.
    const std::int64_t dx = std::int64_t{dc.attrs.viewportOrg.X} - dc.attrs.windowOrg.X;
    const std::int64_t dy = std::int64_t{dc.attrs.viewportOrg.Y} - dc.attrs.windowOrg.Y;
    return NormalizeRect(TRect{Clamp32(left + dx), Clamp32(top + dy), Clamp32(right + dx), Clamp32(bottom + dy)});
}

int clipResult(gdi::DcObject& dc) {
    // Must run after attrs.clip has changed and before EffectiveClip is read, or the type returned
    // could be that of the previous clip.
    dc.InvalidateClip();
    return typeOf(dc.EffectiveClip());
}

} // namespace

int ExtSelectClipRgn(HDC handle, HRGN region, int mode) {
    auto& t = Table();
    gdi::DcObject* dc = t.Dc(handle);
    if (!dc) return ERROR;
    // Region 0 means "no own clip" and is accepted only with RGN_COPY; the other modes need a
    // region to combine with.
    if (region == 0) {
        if (mode != RGN_COPY) return ERROR;
        dc->attrs.clip.reset();
        return clipResult(*dc);
    }
    gdi::RegionObject* r = t.Rgn(region);
    if (!r) return ERROR;
    switch (mode) {
    case RGN_COPY: dc->attrs.clip = r->region; break;
    // With no own clip the combining modes start from the whole plane, so AND leaves the region
    // itself and DIFF leaves everything but the region.
    case RGN_AND: dc->attrs.clip = Region::Combine(ownClipOrAll(*dc), r->region, CombineOp::And); break;
    case RGN_OR: dc->attrs.clip = Region::Combine(ownClipOrAll(*dc), r->region, CombineOp::Or); break;
    case RGN_XOR: dc->attrs.clip = Region::Combine(ownClipOrAll(*dc), r->region, CombineOp::Xor); break;
    case RGN_DIFF: dc->attrs.clip = Region::Combine(ownClipOrAll(*dc), r->region, CombineOp::Diff); break;
    // Leaves before clipResult, with the clip unchanged.
    default: return ERROR;
    }
    return clipResult(*dc);
}

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return ERROR;
    Region r = ownClipOrAll(*dc);
    r.IntersectRect(logicalToDevice(*dc, left, top, right, bottom));
    // From here on the DC has an own clip even if it had none before, so GetClipRgn returns 1.
    dc->attrs.clip = std::move(r);
    return clipResult(*dc);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return ERROR;
    dc->attrs.clip = Region::Combine(ownClipOrAll(*dc), Region::FromRect(logicalToDevice(*dc, left, top, right, bottom)),
                                     CombineOp::Diff);
    return clipResult(*dc);
}

int GetClipBox(HDC handle, TRect* box) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !box) return ERROR;
    const Region& clip = dc->EffectiveClip();
    const TRect b = clip.Bounds();
    // An empty clip gives an all-zero box; shifting its bounds by the offsets would give a
    // meaningless position.
    if (clip.IsEmpty()) {
        *box = TRect{};
    } else {
        // The effective clip is in target coordinates, so the offsets are taken off to give the
        // caller logical ones: with OffsetX 30, a left edge of 50 is reported as 20.
        const std::int64_t dx = dc->OffsetX(), dy = dc->OffsetY();
        *box = TRect{Clamp32(b.Left - dx), Clamp32(b.Top - dy), Clamp32(b.Right - dx), Clamp32(b.Bottom - dy)};
    }
    return typeOf(clip);
}

int GetClipRgn(HDC handle, HRGN region) {
    auto& t = Table();
    gdi::DcObject* dc = t.Dc(handle);
    gdi::RegionObject* r = t.Rgn(region);
    if (!dc || !r) return -1;
    // Reports the own clip only. 0 means there is none, even if the window system restricts the
    // DC, and region is then left untouched.
    if (!dc->attrs.clip) return 0;
    r->region = *dc->attrs.clip;
    return 1;
}

BOOL PtVisible(HDC handle, int x, int y) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return FALSE;
    return dc->EffectiveClip().Contains(dc->ToTarget(x, y)) ? TRUE : FALSE;
}

} // namespace vb
