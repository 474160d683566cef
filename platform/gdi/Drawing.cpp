// The drawing calls: block transfers, pixels, rectangles, lines, figures and edges. Each maps
// logical coordinates to the target surface and hands the work to the raster primitives with the
// DC's clip.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/private/GdiTable.h"

#include "platform/graphics/Raster.h"

#include <algorithm>
#include <vector>

namespace vb {

using gdi::Table;

namespace gdi {

// Turns a brush object into what the raster primitives take. An unknown handle arrives as null and
// paints nothing, like BS_NULL; styles other than null and pattern become a solid fill in the
// brush's colour.
raster::Brush RasterBrush(DcObject& dc, const BrushObject* brush) {
    if (!brush || brush->style == BS_NULL) return raster::Brush::Hollow();
    if (brush->style == BS_PATTERN) {
        // The brush origin is in device coordinates.
        const TPoint origin{Clamp32(std::int64_t{dc.origin.X} + dc.attrs.brushOrg.X),
                            Clamp32(std::int64_t{dc.origin.Y} + dc.attrs.brushOrg.Y)};
        // The pattern is anchored to the DC, not to the figure being filled, so neighbouring fills
        // line up. With a DC origin of 100 and a brushOrg of 3 its tiles start at 103.
        return raster::Brush::Pattern(brush->pattern, origin);
    }
    return raster::Brush::Solid(ColorToPixel(brush->color));
}

// Leaves rop2 at its default: the callers set it from the DC, since the mixing mode belongs there
// and not to the pen. Null, from an unknown handle, gives a pen that draws nothing.
raster::Pen RasterPen(const PenObject* pen) {
    raster::Pen p;
    if (!pen) {
        p.style = raster::PenStyle::Null;
        return p;
    }
    p.color = ColorToPixel(pen->color);
    p.width = pen->width;
    switch (pen->style) {
    case PS_DASH: p.style = raster::PenStyle::Dash; break;
    case PS_DOT: p.style = raster::PenStyle::Dot; break;
    case PS_DASHDOT: p.style = raster::PenStyle::DashDot; break;
    case PS_DASHDOTDOT: p.style = raster::PenStyle::DashDotDot; break;
    case PS_NULL: p.style = raster::PenStyle::Null; break;
    case PS_INSIDEFRAME: p.style = raster::PenStyle::InsideFrame; break;
    // Unlisted styles draw as solid lines.
    default: p.style = raster::PenStyle::Solid; break;
    }
    return p;
}

} // namespace gdi

namespace {

// A DC that can be drawn on: known, with a target and something left of its clip.
gdi::DcObject* drawable(HDC handle) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !dc->target) return nullptr;
    return dc;
}

gdi::BrushObject* brushFromArg(HBRUSH brush) {
    // A system colour index + 1 stands for that colour's brush.
    if (brush > 0 && brush <= COLOR_COUNT) return Table().Brush(Table().SysColorBrush(static_cast<int>(brush) - 1));
    return Table().Brush(brush);
}

// The operation's truth table is in bits 16 to 23; SRCCOPY, 0x00CC0020, gives 0xCC. The code below
// compares and passes on just this byte.
std::uint8_t ropByte(DWORD rop) { return static_cast<std::uint8_t>(rop >> 16); }

// Fills rect (target coordinates) with the pattern rop of the DC's brush.
BOOL patternFill(gdi::DcObject& dc, const TRect& rect, std::uint8_t rop) {
    Surface& target = *dc.target;
    const raster::Clip clip(dc.EffectiveClip());
    // These three results do not depend on the brush: all black, all white, and the destination
    // unchanged. They are settled before the brush is looked up, so they work with a hollow one
    // too.
    switch (rop) {
    case 0x00: raster::FillRect(target, clip, rect, Pixel{0x000000}); return TRUE;
    case 0xFF: raster::FillRect(target, clip, rect, Pixel{0xFFFFFF}); return TRUE;
    case 0xAA: return TRUE;
    default: break;
    }
    const raster::Brush brush = gdi::RasterBrush(dc, Table().Brush(dc.attrs.brush));
    // A hollow brush has no colour to combine, so operations that use the pattern draw nothing and
    // still succeed. One that ignores it, such as 0x55 (invert the destination), goes on.
    if (raster::RopUsesPattern(rop) && !brush.Draws()) return TRUE;
    // 0xF0 is the plain pattern copy, which an ordinary fill does without combining with the
    // destination.
    if (rop == 0xF0)
        raster::FillRect(target, clip, rect, brush);
    else
        raster::TernaryRop(target, clip, rect, nullptr, {}, brush, rop);
    return TRUE;
}

} // namespace

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
    gdi::DcObject* dc = drawable(handle);
    // drawable returns null for an unknown handle and for a DC without a target. The second lookup
    // tells them apart: the first is a failure, the second a success with nothing to draw.
    if (!dc) return Table().Dc(handle) ? TRUE : FALSE;
    const std::uint8_t r = ropByte(rop);
    // There is no source DC here, so an operation that reads one is refused.
    if (raster::RopUsesSource(r)) return FALSE;
    // A negative size extends to the other side of the point: x = 50 with width -20 becomes 30 to
    // 50. The sums are made in 64 bits and clamped, so they cannot wrap.
    const TRect logical = NormalizeRect(TRect{x, y, Clamp32(std::int64_t{x} + width), Clamp32(std::int64_t{y} + height)});
    return patternFill(*dc, dc->ToTarget(logical), r);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    const std::uint8_t r = ropByte(rop);
    // Decided before the source DC is looked up, so operations without a source accept any source
    // handle, 0 included.
    if (!raster::RopUsesSource(r)) return PatBlt(dest, x, y, width, height, rop);
    gdi::DcObject* dc = Table().Dc(dest);
    gdi::DcObject* src = Table().Dc(source);
    if (!dc || !src) return FALSE;
    // Both handles are valid but there is no surface to read or write, which counts as success.
    if (!dc->target || !src->target) return TRUE;
    // A negative size copies the block on the other side of the point.
    std::int64_t x0 = x, y0 = y, sx0 = sx, sy0 = sy, w = width, h = height;
    // Both corners move by the same amount, so the block is shifted and not mirrored: x = 50, sx =
    // 40 and width -20 copy 20 columns from 20 to 30.
    if (w < 0) { x0 += w; sx0 += w; w = -w; }
    if (h < 0) { y0 += h; sy0 += h; h = -h; }
    const TPoint to = dc->ToTarget(x0, y0);
    const TPoint from = src->ToTarget(sx0, sy0);
    const TRect sourceRect{from.X, from.Y, Clamp32(std::int64_t{from.X} + w), Clamp32(std::int64_t{from.Y} + h)};
    const raster::Clip clip(dc->EffectiveClip());
    // 0xCC is the plain source copy and needs no brush. Other operations combine source,
    // destination and the DC's selected brush.
    if (r == 0xCC) {
        raster::CopyPixels(*dc->target, clip, to, *src->target, sourceRect);
    } else {
        // Built from the mapped corner with the same w and h as the source, so the pixels
        // correspond one to one.
        const TRect destRect{to.X, to.Y, Clamp32(std::int64_t{to.X} + w), Clamp32(std::int64_t{to.Y} + h)};
        raster::TernaryRop(*dc->target, clip, destRect, src->target, from,
                           gdi::RasterBrush(*dc, Table().Brush(dc->attrs.brush)), r);
    }
    return TRUE;
}

namespace {

// Scales between two DCs for StretchBlt and TransparentBlt. Pixels of the source that equal key,
// if one is given, are left out. rop is the single byte from ropByte, not the full code.
BOOL stretch(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth, int sheight,
             std::uint8_t rop, std::optional<Pixel> key) {
    gdi::DcObject* dc = Table().Dc(dest);
    gdi::DcObject* src = Table().Dc(source);
    if (!dc || !src) return FALSE;
    if (!dc->target || !src->target) return TRUE;
    // Reversed rectangles mirror, so they are mapped corner by corner, not normalised.
    const TPoint d0 = dc->ToTarget(x, y), d1 = dc->ToTarget(std::int64_t{x} + width, std::int64_t{y} + height);
    const TPoint s0 = src->ToTarget(sx, sy), s1 = src->ToTarget(std::int64_t{sx} + swidth, std::int64_t{sy} + sheight);
    const TRect destRect{d0.X, d0.Y, d1.X, d1.Y};
    const TRect sourceRect{s0.X, s0.Y, s1.X, s1.Y};
    const raster::Clip clip(dc->EffectiveClip());
    // A plain copy can be scaled directly into the target, with no scratch surface.
    if (rop == 0xCC) {
        raster::StretchPixels(*dc->target, clip, destRect, *src->target, sourceRect, key);
        return TRUE;
    }
    // Other operations: scale the visible part into a scratch surface first (starting from the
    // destination, so pixels without source leave the destination as it is), then combine.
    const TRect visible = IntersectRect(NormalizeRect(destRect), clip.Bounds());
    if (visible.IsEmpty()) return TRUE;
    Surface scratch(visible.Width(), visible.Height());
    raster::CopyPixels(scratch, scratch.Bounds(), {0, 0}, *dc->target, visible);
    // The whole destination rectangle relative to the scratch surface, not cut to it, so that
    // clipping does not alter the scale. A destination from 10 to 110 with the visible part
    // starting at 40 becomes -30 to 70.
    const TRect shifted{Clamp32(std::int64_t{destRect.Left} - visible.Left), Clamp32(std::int64_t{destRect.Top} - visible.Top),
                        Clamp32(std::int64_t{destRect.Right} - visible.Left),
                        Clamp32(std::int64_t{destRect.Bottom} - visible.Top)};
    raster::StretchPixels(scratch, scratch.Bounds(), shifted, *src->target, sourceRect, key);
    // The scratch surface's origin corresponds to the top-left corner of visible, hence the source
    // point {0, 0}. The clip is applied again because visible is only cut to the clip's bounds,
    // which may enclose excluded areas.
    raster::TernaryRop(*dc->target, clip, visible, &scratch, {0, 0}, gdi::RasterBrush(*dc, Table().Brush(dc->attrs.brush)),
                       rop);
    return TRUE;
}

} // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth, int sheight,
                DWORD rop) {
    const std::uint8_t r = ropByte(rop);
    if (!raster::RopUsesSource(r)) return PatBlt(dest, x, y, width, height, rop);
    // Equal sizes need no scaling. Sizes that differ only in sign do not match here and go to
    // stretch, which mirrors.
    if (width == swidth && height == sheight && width >= 0 && height >= 0)
        return BitBlt(dest, x, y, width, height, source, sx, sy, rop);
    return stretch(dest, x, y, width, height, source, sx, sy, swidth, sheight, r, std::nullopt);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth,
                    int sheight, UINT transparentColor) {
    // Mirroring is not offered here, so negative sizes are refused before the handles are looked
    // at.
    if (width < 0 || height < 0 || swidth < 0 || sheight < 0) return FALSE;
    const Pixel key = ColorToPixel(ColorToRGB(transparentColor) & 0xFFFFFFu);
    if (width == swidth && height == sheight) {
        gdi::DcObject* dc = Table().Dc(dest);
        gdi::DcObject* src = Table().Dc(source);
        if (!dc || !src) return FALSE;
        if (!dc->target || !src->target) return TRUE;
        const TPoint from = src->ToTarget(sx, sy);
        const TRect sourceRect{from.X, from.Y, Clamp32(std::int64_t{from.X} + swidth), Clamp32(std::int64_t{from.Y} + sheight)};
        // Equal sizes copy pixel for pixel, leaving out those that equal key.
        raster::CopyPixelsKeyed(*dc->target, raster::Clip(dc->EffectiveClip()), dc->ToTarget(x, y), *src->target,
                                sourceRect, key);
        return TRUE;
    }
    // Passing 0xCC makes stretch take its direct path, where key leaves the destination's own
    // pixels in place.
    return stretch(dest, x, y, width, height, source, sx, sy, swidth, sheight, 0xCC, key);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
    gdi::DcObject* dc = drawable(handle);
    if (!dc) return CLR_INVALID;
    const COLORREF rgb = ColorToRGB(color) & 0xFFFFFFu;
    // A point that could not be set, for instance outside the clip, is reported as CLR_INVALID and
    // not as a colour.
    if (!raster::SetPixel(*dc->target, raster::Clip(dc->EffectiveClip()), dc->ToTarget(x, y), ColorToPixel(rgb)))
        return CLR_INVALID;
    // Returns the resolved colour, so a system colour passed in comes back as its RGB value.
    return rgb;
}

COLORREF GetPixel(HDC handle, int x, int y) {
    gdi::DcObject* dc = drawable(handle);
    if (!dc) return CLR_INVALID;
    const TPoint p = dc->ToTarget(x, y);
    // raster::GetPixel is given only the surface and the point, so the clip has to be tested here.
    // A clipped point is unreadable even if the surface has a pixel there.
    if (!dc->EffectiveClip().Contains(p)) return CLR_INVALID;
    const std::optional<Pixel> px = raster::GetPixel(*dc->target, p);
    return px ? PixelToColor(*px) : CLR_INVALID;
}

// ---- Rectangles -----------------------------------------------------------------------------

int FillRect(HDC handle, const TRect* rect, HBRUSH brush) {
    gdi::BrushObject* b = brushFromArg(brush);
    gdi::DcObject* dc = Table().Dc(handle);
    // The brush comes from the argument, not from the DC, and an unknown one is a failure even
    // when there is no target to draw on.
    if (!dc || !rect || !b) return 0;
    if (!dc->target) return 1;
    raster::FillRect(*dc->target, raster::Clip(dc->EffectiveClip()), dc->ToTarget(*rect), gdi::RasterBrush(*dc, b));
    return 1;
}

int FrameRect(HDC handle, const TRect* rect, HBRUSH brush) {
    gdi::BrushObject* b = brushFromArg(brush);
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !rect || !b) return 0;
    if (!dc->target) return 1;
    raster::FrameRect(*dc->target, raster::Clip(dc->EffectiveClip()), dc->ToTarget(*rect), gdi::RasterBrush(*dc, b));
    return 1;
}

BOOL InvertRect(HDC handle, const TRect* rect) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !rect) return FALSE;
    // A valid DC without a target has nothing to invert but still reports success.
    if (dc->target) raster::InvertRect(*dc->target, raster::Clip(dc->EffectiveClip()), dc->ToTarget(*rect));
    return TRUE;
}

BOOL DrawFocusRect(HDC handle, const TRect* rect) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !rect) return FALSE;
    if (dc->target) raster::DrawFocusRect(*dc->target, raster::Clip(dc->EffectiveClip()), dc->ToTarget(*rect));
    return TRUE;
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brush) {
    gdi::DcObject* dc = Table().Dc(handle);
    gdi::RegionObject* r = Table().Rgn(region);
    gdi::BrushObject* b = brushFromArg(brush);
    if (!dc || !r || !b) return FALSE;
    if (!dc->target) return TRUE;
    // Works on a copy, because the shift to target coordinates must not move the region behind the
    // caller's handle.
    Region area = r->region;
    // An area that cannot be shifted into target coordinates is not drawn, which counts as
    // success.
    if (!area.Offset(Clamp32(dc->OffsetX()), Clamp32(dc->OffsetY()))) return TRUE;
    raster::FillRegion(*dc->target, raster::Clip(dc->EffectiveClip()), area, gdi::RasterBrush(*dc, b));
    return TRUE;
}

BOOL FrameRgn(HDC handle, HRGN region, HBRUSH brush, int width, int height) {
    gdi::DcObject* dc = Table().Dc(handle);
    gdi::RegionObject* r = Table().Rgn(region);
    gdi::BrushObject* b = brushFromArg(brush);
    if (!dc || !r || !b || width < 1 || height < 1) return FALSE;
    if (!dc->target) return TRUE;
    // The frame is what the region loses when it shrinks by width and height.
    Region inner = r->region;
    // Intersects the region with copies of itself moved by each step, not just the largest, so
    // that narrow gaps count as edges too. For a span from 0 to 10 and width 2, inner shrinks to 2
    // to 8 and the frame is 0 to 2 and 8 to 10. Steps end at 64, so a larger width gives the same
    // frame as 64.
    for (int k = 1; k <= std::min(width, 64); ++k)
        for (const TPoint d : {TPoint{k, 0}, TPoint{-k, 0}}) {
            Region moved = r->region;
            if (moved.Offset(d.X, d.Y)) inner = Region::Combine(inner, moved, CombineOp::And);
        }
    // Goes on shrinking the same inner region vertically, so a pixel stays inside only if it is
    // far enough from the edge in both directions.
    for (int k = 1; k <= std::min(height, 64); ++k)
        for (const TPoint d : {TPoint{0, k}, TPoint{0, -k}}) {
            Region moved = r->region;
            if (moved.Offset(d.X, d.Y)) inner = Region::Combine(inner, moved, CombineOp::And);
        }
    // The shapes are compared in the region's own coordinates; only the finished frame is moved to
    // the target.
    Region frame = Region::Combine(r->region, inner, CombineOp::Diff);
    if (!frame.Offset(Clamp32(dc->OffsetX()), Clamp32(dc->OffsetY()))) return TRUE;
    raster::FillRegion(*dc->target, raster::Clip(dc->EffectiveClip()), frame, gdi::RasterBrush(*dc, b));
    return TRUE;
}

// ---- Lines and figures ----------------------------------------------------------------------

BOOL LineTo(HDC handle, int x, int y) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return FALSE;
    if (dc->target) {
        raster::Pen pen = gdi::RasterPen(Table().Pen(dc->attrs.pen));
        pen.rop2 = static_cast<std::uint8_t>(dc->attrs.rop2);
        // The stored position is logical and is mapped at drawing time, so a change of the DC's
        // offset between two calls applies to both ends of the line.
        raster::DrawLine(*dc->target, raster::Clip(dc->EffectiveClip()), dc->ToTarget(dc->attrs.position.X, dc->attrs.position.Y),
                         dc->ToTarget(x, y), pen);
    }
    // The position advances even without a target, so a following LineTo or a query of the
    // position gives the same result as on a real surface.
    dc->attrs.position = {x, y};
    return TRUE;
}

namespace {

// The callers have checked that points is not null and count is at least 2, which the cast to an
// unsigned size relies on.
std::vector<TPoint> toTarget(const gdi::DcObject& dc, const TPoint* points, int count) {
    std::vector<TPoint> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(dc.ToTarget(points[i].X, points[i].Y));
    return out;
}

// The shared frame of the figure calls: it looks up the DC, prepares clip, pen and brush, and
// calls draw only when there is a target, so draw may use dc.target unchecked. Success means that
// the handle was known, not that pixels changed.
template <class Draw>
BOOL figure(HDC handle, Draw&& draw) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc) return FALSE;
    if (dc->target) {
        // Figures mix pen and brush with the destination by the DC's ROP2 mode.
        raster::Pen pen = gdi::RasterPen(Table().Pen(dc->attrs.pen));
        raster::Brush brush = gdi::RasterBrush(*dc, Table().Brush(dc->attrs.brush));
        pen.rop2 = brush.rop2 = static_cast<std::uint8_t>(dc->attrs.rop2);
        draw(*dc, raster::Clip(dc->EffectiveClip()), pen, brush);
    }
    return TRUE;
}

} // namespace

BOOL Polyline(HDC handle, const TPoint* points, int count) {
    // Fewer than two points make no line. TCanvas::Polyline passes its span on as it is, so an
    // empty one ends here.
    if (!points || count < 2) return FALSE;
    return figure(handle, [&](gdi::DcObject& dc, const raster::Clip& clip, const raster::Pen& pen, const raster::Brush&) {
        raster::DrawPolyline(*dc.target, clip, toTarget(dc, points, count), pen);
    });
}

BOOL Polygon(HDC handle, const TPoint* points, int count) {
    if (!points || count < 2) return FALSE;
    return figure(handle, [&](gdi::DcObject& dc, const raster::Clip& clip, const raster::Pen& pen, const raster::Brush& brush) {
        // Only WINDING selects the winding rule; other values of polyFillMode fill alternately.
        raster::DrawPolygon(*dc.target, clip, toTarget(dc, points, count),
                            dc.attrs.polyFillMode == WINDING ? FillMode::Winding : FillMode::Alternate, pen, brush);
    });
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
    return figure(handle, [&](gdi::DcObject& dc, const raster::Clip& clip, const raster::Pen& pen, const raster::Brush& brush) {
        raster::DrawRectangle(*dc.target, clip, dc.ToTarget(TRect{left, top, right, bottom}), pen, brush);
    });
}

BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
    return figure(handle, [&](gdi::DcObject& dc, const raster::Clip& clip, const raster::Pen& pen, const raster::Brush& brush) {
        // The corner sizes are lengths and go through unmapped; only the rectangle is moved to
        // target coordinates.
        raster::DrawRoundRect(*dc.target, clip, dc.ToTarget(TRect{left, top, right, bottom}), cornerWidth, cornerHeight, pen,
                              brush);
    });
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
    return figure(handle, [&](gdi::DcObject& dc, const raster::Clip& clip, const raster::Pen& pen, const raster::Brush& brush) {
        raster::DrawEllipse(*dc.target, clip, dc.ToTarget(TRect{left, top, right, bottom}), pen, brush);
    });
}

// ---- Edges ----------------------------------------------------------------------------------

namespace {

// The two colours of one ring of an edge, as system colour indices and not colours, so that they
// are looked up when drawn. A default ring draws nothing.
struct RingColors {
    int topLeft = -1;      // system colour index, -1 for none
    int bottomRight = -1;
    RingColors() = default;
    RingColors(std::uint32_t tl, std::uint32_t br) : topLeft(static_cast<int>(tl)), bottomRight(static_cast<int>(br)) {}
};

// The flags take precedence over the edge: mono first, then flat, and only then raised before
// sunken. An edge without an outer part gives a ring without colours.
RingColors outerRing(UINT edge, UINT flags) {
    if (flags & BF_MONO) return {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    if (flags & BF_FLAT) return {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    // Soft edges exchange the top-left colours of the two rings: a raised edge normally has
    // COLOR_3DLIGHT outside and COLOR_BTNHIGHLIGHT inside, with BF_SOFT the reverse. The same
    // branch in innerRing must stay its counterpart; the bottom-right colours do not change.
    const bool soft = (flags & BF_SOFT) != 0;
    if (edge & BDR_RAISEDOUTER) return {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    if (edge & BDR_SUNKENOUTER) return {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    return {};
}

// Follows the same precedence as outerRing, with the colours for the ring one pixel further in.
RingColors innerRing(UINT edge, UINT flags) {
    if (flags & BF_MONO) return {COLOR_WINDOW, COLOR_WINDOW};
    if (flags & BF_FLAT) return {COLOR_BTNFACE, COLOR_BTNFACE};
    const bool soft = (flags & BF_SOFT) != 0;
    if (edge & BDR_RAISEDINNER) return {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    if (edge & BDR_SUNKENINNER) return {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    return {};
}

} // namespace

BOOL DrawEdge(HDC handle, TRect* rect, UINT edge, UINT flags) {
    gdi::DcObject* dc = Table().Dc(handle);
    if (!dc || !rect) return FALSE;
    // Diagonal edges are refused before anything is drawn, and *rect stays as it was.
    if (flags & BF_DIAGONAL) return FALSE;
    // Work in target coordinates; the result rectangle goes back to logical ones.
    const TRect logical = *rect;
    TRect r = dc->ToTarget(logical);
    const raster::Clip clip(dc->EffectiveClip());
    auto line = [&](const TRect& part, int colorIndex) {
        // Skips drawing without a target but lets the rest run, so BF_ADJUST still delivers the
        // inner rectangle.
        if (dc->target && colorIndex >= 0)
            raster::FillRect(*dc->target, clip, part, ColorToPixel(GetSysColor(static_cast<std::uint32_t>(colorIndex))));
    };
    // Flat and mono edges have both rings even if edge names neither, since their colours do not
    // come from edge.
    const bool hasOuter = (edge & BDR_OUTER) != 0 || (flags & (BF_FLAT | BF_MONO));
    const bool hasInner = (edge & BDR_INNER) != 0 || (flags & (BF_FLAT | BF_MONO));
    for (int ring = 0; ring < 2; ++ring) {
        // A missing ring does not shrink r, so an edge with only an inner part is drawn along the
        // outermost pixels.
        if (ring == 0 ? !hasOuter : !hasInner) continue;
        // A small rectangle may be used up by the first ring; what is left is then empty and the
        // second has no place.
        if (r.IsEmpty()) break;
        const RingColors c = ring == 0 ? outerRing(edge, flags) : innerRing(edge, flags);
        // Top and left first, then bottom and right over them: the top-right and bottom-left
        // corners take the bottom-right colour.
        if (flags & BF_TOP) line({r.Left, r.Top, r.Right, r.Top + 1}, c.topLeft);
        if (flags & BF_LEFT) line({r.Left, r.Top, r.Left + 1, r.Bottom}, c.topLeft);
        if (flags & BF_BOTTOM) line({r.Left, r.Bottom - 1, r.Right, r.Bottom}, c.bottomRight);
        if (flags & BF_RIGHT) line({r.Right - 1, r.Top, r.Right, r.Bottom}, c.bottomRight);
        // Only sides that were asked for move inwards. With all four and both rings, 0 to 10
        // becomes 2 to 8; with BF_LEFT alone it becomes 2 to 10.
        if (flags & BF_LEFT) ++r.Left;
        if (flags & BF_TOP) ++r.Top;
        if (flags & BF_RIGHT) --r.Right;
        if (flags & BF_BOTTOM) --r.Bottom;
    }
    // Runs after the rings, so it fills just what they left.
    if ((flags & BF_MIDDLE) && !r.IsEmpty()) line(r, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (flags & BF_ADJUST) {
        // Undoes the mapping made at the start. With an offset of 5, a logical 0 to 10 is drawn at
        // 5 to 15, two full rings leave 7 to 13, and the caller gets 2 to 8.
        const std::int64_t dx = dc->OffsetX(), dy = dc->OffsetY();
        *rect = TRect{Clamp32(r.Left - dx), Clamp32(r.Top - dy), Clamp32(r.Right - dx), Clamp32(r.Bottom - dy)};
    }
    return TRUE;
}

} // namespace vb
