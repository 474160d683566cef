/*
 * Draws into 32-bit pixel surfaces: fills, frames, lines, figures, copies, blends, stretches,
 * raster operations and coverage masks. Each drawing call first cuts its request to the target
 * surface and the clip, using 64-bit sums where edges are shifted, and the inner loops then index
 * rows without further checks. Figures and wide lines become regions, which go through FillRegion
 * to FillRect and from there to a fast path or to fillSpan. Copy, keyed copy and blend share
 * transferBlock, which settles offsets and overlap before transfer moves pixels. The functions
 * keep no state between calls; what they share is the target, so the order of calls decides what
 * lies on top.
 */
#include "platform/graphics/Raster.h"

#include "platform/graphics/private/RegionBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

namespace vb::raster {
namespace {

// walkLine needs more than 64 bits: a step number and a minor distance can each come near 2^32, so
// twice their product can come near 2^65. StretchAxis::Map uses it for wide ranges too.
__extension__ typedef __int128 Int128;

// Colour lives in the low 24 bits. Computed results are masked with this so that the inverted
// operands of a raster operation do not leave set bits in the top byte.
constexpr Pixel kRgbMask = 0x00FFFFFFu;
// Rows of fewer pixels are filled in place rather than by block copies.
constexpr std::size_t kShortRow = 64;

// Remainder that stays in [0, m) for a negative a, which happens when a pixel lies left of or
// above a brush origin. With m = 8, a = -3 gives -3 from the % operator and 5 here. m must be
// positive.
std::int64_t floorMod(std::int64_t a, std::int64_t m) {
    std::int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// Fills n pixels: a short run by hand, then copies of what is already filled, taken from the
// start so that the source stays in the first-level cache. Block copies are the fastest stores
// the C library has.
void fillPixels(Pixel* p, std::size_t n, Pixel color) {
    // The fill below works in wchar_t units, so it is right only where wchar_t is as wide as a
    // Pixel. Elsewhere, as with a 2-byte wchar_t, the build stops here.
    static_assert(sizeof(wchar_t) == sizeof(Pixel));
    // The C library's wide fill stores 4-byte values with the widest stores the processor has.
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(color), n);
}

// The code less one is a truth table of four bits, one for each pairing of pen and destination
// bit. R2_COPYPEN is 13, so t = 12 = 1100b keeps p & d and p & ~d, which together are p. R2_XORPEN
// is 7, so t = 6 = 0110b keeps p & ~d and ~p & d.
Pixel applyRop2(Pixel p, Pixel d, std::uint8_t rop2) {
    // The mask keeps t inside the sixteen-entry table for whatever byte comes in; 0 wraps round to
    // 15 and acts like code 16, all ones.
    const unsigned t = static_cast<unsigned>(rop2 - 1) & 15u;
    Pixel r = 0;
    if (t & 8u) r |= p & d;
    if (t & 4u) r |= p & ~d;
    if (t & 2u) r |= ~p & d;
    if (t & 1u) r |= ~p & ~d;
    return r & kRgbMask;
}

// Bit m of rop is the result wanted where pattern, source and destination bits spell m, with the
// pattern worth 4, the source 2 and the destination 1. 0xCC sets bits 2, 3, 6 and 7, the ones with
// the source bit on, so the result is s. 0x5A sets bits 1, 3, 4 and 6, which is p ^ d.
Pixel applyRop3(Pixel p, Pixel s, Pixel d, std::uint8_t rop) {
    Pixel r = 0;
    for (unsigned m = 0; m < 8; ++m) {
        if (!((rop >> m) & 1u)) continue;
        r |= ((m & 4u) ? p : ~p) & ((m & 2u) ? s : ~s) & ((m & 1u) ? d : ~d);
    }
    return r & kRgbMask;
}

// A rectangle given by 64-bit edges, cut to a 32-bit one inside bounds.
TRect cutRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, const TRect& bounds) {
    l = std::max<std::int64_t>(l, bounds.Left);
    t = std::max<std::int64_t>(t, bounds.Top);
    r = std::min<std::int64_t>(r, bounds.Right);
    b = std::min<std::int64_t>(b, bounds.Bottom);
    // Ranges that miss bounds cross over here and come back as an empty rectangle, which callers
    // test with IsEmpty.
    if (l >= r || t >= b) return {};
    // Once cut, all four edges lie between edges of bounds, so narrowing them to 32 bits cannot
    // change them. Narrowing before the cut could wrap a far edge into view.
    return {static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(r),
            static_cast<std::int32_t>(b)};
}

// Fills pixels [x0, x1) of row y with a brush that draws.
void fillSpan(Surface& target, std::int32_t y, std::int32_t x0, std::int32_t x1, const Brush& brush) {
    // There is no clipping here: the caller must pass a row of the target and a span inside it, as
    // FillRect does with the parts it gets from the clip.
    Pixel* row = target.Row(y);
    if (brush.kind == Brush::Kind::Solid) {
        if (brush.rop2 == R2_COPYPEN) {
            std::fill(row + x0, row + x1, brush.color & kRgbMask);
        } else {
            // Mixing modes read the pixel under the brush, so a span must be painted once only; a
            // second pass would mix again.
            for (std::int32_t x = x0; x < x1; ++x) row[x] = applyRop2(brush.color, row[x], brush.rop2);
        }
        return;
    }
    const Surface& pat = *brush.pattern;
    const std::int32_t pw = pat.Width();
    const Pixel* prow = pat.Row(static_cast<std::int32_t>(floorMod(std::int64_t{y} - brush.origin.Y, pat.Height())));
    // Column of the pattern under x0, counted from the brush origin. Both this and the row are
    // taken in 64 bits, since a coordinate less an origin of opposite sign can leave the 32-bit
    // range.
    std::int32_t px = static_cast<std::int32_t>(floorMod(std::int64_t{x0} - brush.origin.X, pw));
    if (brush.rop2 == R2_COPYPEN) {
        for (std::int32_t x = x0; x < x1;) {
            // Each piece ends at the span's end or at the pattern's right edge, whichever comes
            // first. With pw = 8 and px = 5 the first piece is 3 pixels, and later ones start at
            // pattern column 0 with up to 8.
            const std::int32_t n = std::min(x1 - x, pw - px);
            for (std::int32_t k = 0; k < n; ++k) row[x + k] = prow[px + k] & kRgbMask;
            x += n;
            px = 0;
        }
    } else {
        for (std::int32_t x = x0; x < x1; ++x) {
            row[x] = applyRop2(prow[px], row[x], brush.rop2);
            if (++px == pw) px = 0;
        }
    }
}

// Gives the brush colour at a target pixel and leaves brush.rop2 out of account, because
// TernaryRop mixes by its own code. Patterns tile from the brush origin just as in fillSpan, so
// both line up.
Pixel brushPixel(const Brush& brush, std::int32_t x, std::int32_t y) {
    if (brush.kind != Brush::Kind::Pattern) return brush.color & kRgbMask;
    const Surface& pat = *brush.pattern;
    return pat.At(static_cast<std::int32_t>(floorMod(std::int64_t{x} - brush.origin.X, pat.Width())),
                  static_cast<std::int32_t>(floorMod(std::int64_t{y} - brush.origin.Y, pat.Height()))) &
           kRgbMask;
}

// The area of target that drawing may touch: the clip inside the surface.
TRect drawable(const Surface& target, const Clip& clip) { return IntersectRect(clip.Bounds(), target.Bounds()); }

// The transfer core: target pixel (x, y) of area takes source pixel (x + offX, y + offY). area
// must already lie inside the target and map inside the source.
enum class TransferMode { Copy, Keyed, Blend };
// Copy moves pixels whole, top byte included. Keyed and Blend compare only the low 24 bits of a
// source pixel with key, so the key must come in masked, or with a top bit set when nothing is to
// match.
void transfer(Surface& target, const Clip& clip, const TRect& area, const Surface& source, std::int64_t offX,
              std::int64_t offY, TransferMode mode, Pixel key, std::uint8_t alpha) {
    const std::size_t targetStride = static_cast<std::size_t>(target.Width());
    const std::size_t sourceStride = static_cast<std::size_t>(source.Width());
    // A return inside this lambda ends the work on one clip part only; the remaining parts still
    // get their turn.
    clip.ForEach(area, [&](const TRect& part) {
        const std::size_t n = static_cast<std::size_t>(part.Right - part.Left);
        const std::size_t rows = static_cast<std::size_t>(part.Bottom - part.Top);
        const Pixel* s = source.Row(static_cast<std::int32_t>(part.Top + offY)) + (part.Left + offX);
        Pixel* d = target.Row(part.Top) + part.Left;
        switch (mode) {
        case TransferMode::Copy:
            if (n == targetStride && n == sourceStride) { // whole rows on both sides: one block
                // Source and target may be the same surface here, with overlapping ranges, so this
                // has to be memmove and not memcpy.
                std::memmove(d, s, n * rows * sizeof(Pixel));
                return;
            }
            // Rows go top-down, and memmove covers overlap within one row only. For a move inside
            // one surface, transferBlock sees to it that no row is overwritten before it has been
            // read.
            for (std::size_t r = 0; r < rows; ++r, s += sourceStride, d += targetStride)
                std::memmove(d, s, n * sizeof(Pixel));
            return;
        case TransferMode::Keyed:
            // A select rather than a branch per pixel: keyed pixels write back what is there.
            for (std::size_t r = 0; r < rows; ++r, s += sourceStride, d += targetStride)
                for (std::size_t i = 0; i < n; ++i) {
                    const Pixel p = s[i] & kRgbMask;
                    d[i] = p == key ? d[i] : p;
                }
            return;
        case TransferMode::Blend: {
            // The two weights add up to 255, so blending equal colours gives that colour back.
            const unsigned a = alpha, na = 255u - alpha;
            for (std::size_t r = 0; r < rows; ++r, s += sourceStride, d += targetStride)
                for (std::size_t i = 0; i < n; ++i) {
                    const Pixel sp = s[i], dp = d[i];
                    if ((sp & kRgbMask) == key) continue;
                    Pixel out = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        // Adding 127 rounds to the nearest value. With source 200, target 50 and
                        // alpha 64, the sum is 12800 + 9550 = 22350; plain division by 255 gives
                        // 87, with the 127 it gives 88. The largest sum, 255 * 255 + 127, yields
                        // 255, so a channel cannot spill into the next.
                        const unsigned c = (((sp >> shift) & 0xFFu) * a + ((dp >> shift) & 0xFFu) * na + 127u) / 255u;
                        out |= static_cast<Pixel>(c) << shift;
                    }
                    d[i] = out;
                }
            return;
        }
        }
    });
}

// Shared set-up of the three block transfers.
void transferBlock(Surface& target, const Clip& clip, TPoint destination, const Surface& source,
                   const TRect& sourceRect, TransferMode mode, Pixel key, std::uint8_t alpha) {
    // Source pixels outside the surface do not exist, so that part of the request is dropped and
    // the target under it keeps its content.
    const TRect visible = IntersectRect(sourceRect, source.Bounds());
    if (visible.IsEmpty()) return;
    // Target pixel (x, y) shows source pixel (x + offX, y + offY).
    const std::int64_t offX = std::int64_t{sourceRect.Left} - destination.X;
    const std::int64_t offY = std::int64_t{sourceRect.Top} - destination.Y;
    // The offsets come from the requested corner, not the visible one, so a cut source still lands
    // in its place. With sourceRect.Left = -5 and destination.X = 10, offX is -15 and the visible
    // edge 0 goes to target column 15.
    const TRect area = cutRect(std::int64_t{visible.Left} - offX, std::int64_t{visible.Top} - offY,
                               std::int64_t{visible.Right} - offX, std::int64_t{visible.Bottom} - offY,
                               drawable(target, clip));
    if (area.IsEmpty()) return;
    if (&target == &source && (clip.AsRegion() || mode != TransferMode::Copy)) {
        // Several clip rectangles, or pixel-by-pixel modes, could read pixels already written:
        // take a copy of the source part first.
        const TRect need = OffsetRect(area, static_cast<std::int32_t>(offX), static_cast<std::int32_t>(offY));
        // Only the part that will be read is copied. It lies inside the source because area was
        // derived from the visible rectangle.
        Surface copy(need.Width(), need.Height());
        for (std::int32_t y = need.Top; y < need.Bottom; ++y)
            std::memcpy(copy.Row(y - need.Top), source.Row(y) + need.Left, static_cast<std::size_t>(need.Width()) * sizeof(Pixel));
        // The copy starts at its own (0, 0), so the offsets are replaced: target column area.Left
        // must read column 0 of the copy.
        transfer(target, clip, area, copy, -std::int64_t{area.Left}, -std::int64_t{area.Top}, mode, key, alpha);
        return;
    }
    // By now a transfer within one surface is a plain copy under a simple clip. With offY = -1,
    // row 5 reads row 4; going top-down, row 4 would already hold what was in row 3, and one row
    // would be smeared downwards.
    if (&target == &source && offY < 0) {
        // Moving down within one surface: walk the rows bottom-up so none is read after it was written.
        for (std::int32_t y = area.Bottom - 1; y >= area.Top; --y)
            transfer(target, clip, {area.Left, y, area.Right, y + 1}, source, offX, offY, mode, key, alpha);
        return;
    }
    // For two surfaces the order does not matter. Within one surface offY is zero or positive
    // here, so a row reads itself or a row below it that is not yet written.
    transfer(target, clip, area, source, offX, offY, mode, key, alpha);
}

// One axis of a stretch: maps destination coordinate to source coordinate, or -1 outside.
struct StretchAxis {
    // Both ranges are kept as a lower edge and a length, whichever way they were given; the
    // direction survives only in mirror. The 64-bit lengths hold the distance between any two
    // 32-bit edges.
    std::int64_t destMin = 0, destCount = 0, sourceMin = 0, sourceCount = 0;
    bool mirror = false;

    static StretchAxis Make(std::int32_t d0, std::int32_t d1, std::int32_t s0, std::int32_t s1) {
        StretchAxis a;
        const std::int64_t dw = std::int64_t{d1} - d0, sw = std::int64_t{s1} - s0;
        a.destMin = std::min(d0, d1);
        a.destCount = dw < 0 ? -dw : dw;
        a.sourceMin = std::min(s0, s1);
        a.sourceCount = sw < 0 ? -sw : sw;
        // The picture is flipped only when one range runs backwards and the other does not. Two
        // reversals cancel out.
        a.mirror = (dw < 0) != (sw < 0);
        return a;
    }
    // Has to be tested before Map or MapRange is called, since both divide by destCount.
    bool Empty() const { return destCount == 0 || sourceCount == 0; }
    // Takes the source pixel under the centre of destination pixel i: floor((2i + 1) * sourceCount
    // / (2 * destCount)). Shrinking 8 to 4 picks 1, 3, 5, 7; enlarging 2 to 4 picks 0, 0, 1, 1.
    // MapRange must give the same values.
    std::int64_t Map(std::int64_t d, std::int64_t sourceLimit) const {
        std::int64_t i = d - destMin;
        if (mirror) i = destCount - 1 - i;
        std::int64_t j;
        if (destCount < kNarrow && sourceCount < kNarrow && i >= 0 && i < destCount) {
            // (2i + 1) * sourceCount stays below 2^64: the same quotient without 128-bit division.
            j = static_cast<std::int64_t>((2 * static_cast<std::uint64_t>(i) + 1) * static_cast<std::uint64_t>(sourceCount) /
                                          (2 * static_cast<std::uint64_t>(destCount)));
        } else {
            j = static_cast<std::int64_t>((Int128{2} * i + 1) * sourceCount / (Int128{2} * destCount));
        }
        const std::int64_t s = sourceMin + j;
        // The source rectangle may reach beyond the surface, so the mapped coordinate is checked
        // against the surface's size. Callers treat -1 as "leave the target pixel alone".
        return (s >= 0 && s < sourceLimit) ? s : -1;
    }
    // Map for every d of [d0, d1) (inside the destination), into out: stepped without a division
    // per entry where the products stay narrow.
    void MapRange(std::int64_t d0, std::int64_t d1, std::int64_t sourceLimit, std::int32_t* out) const {
        if (d0 >= d1) return;
        // The stepping below relies on products that fit in 64 bits and on indices inside the
        // destination; other ranges go entry by entry through Map.
        if (destCount >= kNarrow || sourceCount >= kNarrow || d0 < destMin || d1 > destMin + destCount) {
            for (std::int64_t d = d0; d < d1; ++d) *out++ = static_cast<std::int32_t>(Map(d, sourceLimit));
            return;
        }
        // The numerator grows by 2 * sourceCount from one pixel to the next, so quotient and
        // remainder are carried along instead of being divided anew. For 3 source pixels over 4,
        // den = 8 and step = 6; starting at q = 0, r = 3 the quotients run 0, 1, 1, 2, as Map
        // gives.
        const std::int64_t den = 2 * destCount, step = 2 * sourceCount;
        const std::int64_t qs = step / den, rs = step % den;
        std::int64_t i = d0 - destMin;
        if (mirror) i = destCount - 1 - i;
        const std::int64_t num = (2 * i + 1) * sourceCount;
        std::int64_t q = num / den, r = num % den;
        for (std::int64_t d = d0; d < d1; ++d) {
            const std::int64_t s = sourceMin + q;
            *out++ = (s >= 0 && s < sourceLimit) ? static_cast<std::int32_t>(s) : -1;
            // In a mirrored stretch i falls while d rises, so the step is taken away and a borrow
            // replaces the carry.
            if (mirror) {
                q -= qs;
                r -= rs;
                // Between steps r stays in [0, den). As rs is less than den, a single correction
                // is enough in either direction.
                if (r < 0) {
                    --q;
                    r += den;
                }
            } else {
                q += qs;
                r += rs;
                if (r >= den) {
                    ++q;
                    r -= den;
                }
            }
        }
    }
    // With both counts below 2^31, 2i + 1 is below 2^32 and its product with sourceCount below
    // 2^63, which also fits the signed arithmetic of MapRange. Raising this limit would break
    // that.
    static constexpr std::int64_t kNarrow = std::int64_t{1} << 31;
};

// Pixels of a thin line, with the visible range of steps worked out before the walk so that a
// line of any length costs at most the size of the drawable area.
template <class Plot>
void walkLine(TPoint from, TPoint to, const TRect& box, Plot&& plot) {
    // Works on the longer axis, one pixel per step, and computes the other coordinate directly
    // from the step number. Nothing accumulates, so a clipped line shows the same pixels as an
    // unclipped one.
    const std::int64_t dx = std::int64_t{to.X} - from.X, dy = std::int64_t{to.Y} - from.Y;
    const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const std::int64_t n = std::max(adx, ady);
    const std::int64_t last = n - 1; // the end point is left out
    // A line whose two ends are the same pixel has no steps and draws nothing.
    if (last < 0) return;
    const bool xMajor = adx >= ady;
    const std::int64_t major = xMajor ? adx : ady, minorDelta = xMajor ? dy : dx;
    const std::int64_t majorStep = xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -1 : 1);
    const std::int64_t majorStart = xMajor ? from.X : from.Y, minorStart = xMajor ? from.Y : from.X;
    const std::int64_t lo = xMajor ? box.Left : box.Top, hi = xMajor ? box.Right : box.Bottom;
    // Steps i with majorStart + i * majorStep in [lo, hi).
    std::int64_t first = 0, end = last + 1;
    // Solves for the steps whose major coordinate falls in the box. Going down from 10 with lo = 0
    // and hi = 8, first is 10 - 8 + 1 = 3, which is coordinate 7, and end is at most 11, whose
    // last step 10 is coordinate 0.
    if (majorStep > 0) {
        first = std::max(first, lo - majorStart);
        end = std::min(end, hi - majorStart);
    } else {
        first = std::max(first, majorStart - hi + 1);
        end = std::min(end, majorStart - lo + 1);
    }
    // i counts from the true start of the line even when the first steps are skipped, so a dash
    // pattern does not shift with the clip. Only the major axis has been limited; plot must check
    // the other coordinate itself.
    for (std::int64_t i = first; i < end; ++i) {
        const std::int64_t m = majorStart + i * majorStep;
        std::int64_t minor = minorStart;
        if (major != 0) {
            // Nearest pixel, halves rounded upwards.
            const Int128 num = Int128{2} * i * minorDelta + major;
            // Division truncates towards zero, so a negative inexact quotient is lowered by one to
            // get the floor. With major = 5, minorDelta = -2 and i = 2, num is -8 + 5 = -3; -3 /
            // 10 gives 0 and becomes -1, the pixel nearest to -0.8.
            Int128 q = num / (Int128{2} * major);
            if (num % (Int128{2} * major) != 0 && num < 0) --q;
            minor += static_cast<std::int64_t>(q);
        }
        if (xMajor)
            plot(i, m, minor);
        else
            plot(i, minor, m);
    }
}

// Tells whether step i of a line is inked. The tables are built in units of three pixels: Dash is
// 18 on and 6 off, Dot 3 on and 3 off, so step 20 of a dash is a gap and step 24 starts the next
// one. i must not be negative, as it indexes the table. Styles without a table are solid.
bool dashOn(PenStyle style, std::int64_t i) {
    static constexpr bool dash[24] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    static constexpr bool dot[6] = {1, 1, 1, 0, 0, 0};
    static constexpr bool dashDot[24] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    static constexpr bool dashDotDot[24] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    switch (style) {
    case PenStyle::Dash: return dash[i % 24];
    case PenStyle::Dot: return dot[i % 6];
    case PenStyle::DashDot: return dashDot[i % 24];
    case PenStyle::DashDotDot: return dashDotDot[i % 24];
    default: return true;
    }
}

// Carries the pen's rop2 along, so outlines filled as regions mix with the target the way thin
// lines do.
Brush penBrush(const Pen& pen) { return Brush::Solid(pen.color, pen.rop2); }

// The four sides of a one-pixel frame inside rect, without overlaps.
int frameSides(const TRect& r, TRect out[4]) {
    // The top and bottom rows own the corners and the side columns fill only the rows between, so
    // an XOR brush touches each pixel once. A 4 x 3 rectangle gives rows of 4 and 4 and columns of
    // 1 and 1, ten pixels in all. A one-row or one-column rectangle yields fewer sides.
    if (r.IsEmpty()) return 0;
    int n = 0;
    out[n++] = {r.Left, r.Top, r.Right, r.Top + 1};
    if (r.Bottom - 1 > r.Top) out[n++] = {r.Left, r.Bottom - 1, r.Right, r.Bottom};
    if (r.Bottom - 1 > r.Top + 1) {
        out[n++] = {r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1};
        if (r.Right - 1 > r.Left) out[n++] = {r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1};
    }
    return n;
}

// The outline box of a figure drawn with pen around rect (normalised), in 64 bits.
struct WideBox {
    // Right and bottom are exclusive, as in TRect. 64 bits leave room for a pen that pushes an
    // edge past the 32-bit range.
    std::int64_t l, t, r, b;
};
// Centres the pen on the border pixels of rect, with the odd pixel of an even width going right
// and down. An edge pair 10 and 20 becomes 9 and 21 for width 3, and 9 and 22 for width 4. An
// InsideFrame pen leaves the box alone, so its whole width falls inside.
WideBox outlineBox(const TRect& rect, const Pen& pen) {
    const std::int64_t w = std::max<std::int32_t>(pen.width, 1);
    if (pen.style == PenStyle::InsideFrame || w == 1) return {rect.Left, rect.Top, rect.Right, rect.Bottom};
    return {rect.Left - (w - 1) / 2, rect.Top - (w - 1) / 2, rect.Right + w / 2, rect.Bottom + w / 2};
}
TRect clampBox(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    return {Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(b)};
}

// Draws a figure given by a shape maker (box, corner width, corner height) -> Region over rows
// [first, last): the outline is the shape less its inset, the inside the inset shape.
template <class Shape>
void drawFigure(Surface& target, const Clip& clip, const TRect& rectIn, std::int64_t ew, std::int64_t eh,
                const Pen& pen, const Brush& brush, Shape&& shape) {
    const TRect rect = NormalizeRect(rectIn);
    const TRect box = drawable(target, clip);
    if (box.IsEmpty()) return;
    // The shape makers are given only the drawable rows, so a huge figure costs no more rows than
    // can be seen.
    const std::int64_t first = box.Top, last = box.Bottom;
    // Without a pen the fill stops one pixel short at the right and bottom edges.
    if (!pen.Draws()) {
        if (!brush.Draws()) return;
        const Region inside = shape(WideBox{rect.Left, rect.Top, std::int64_t{rect.Right} - 1, std::int64_t{rect.Bottom} - 1},
                                    ew, eh, first, last);
        FillRegion(target, clip, inside, brush);
        return;
    }
    const std::int64_t w = std::max<std::int32_t>(pen.width, 1);
    const WideBox outer = outlineBox(rect, pen);
    // How much the centred pen widened the box; it is the same in both directions. The corners
    // grow with it, so an ellipse, whose corner size equals its box, stays an ellipse: width 3
    // adds 2 to the box and 2 to ew.
    const std::int64_t grow = (outer.r - outer.l) - (std::int64_t{rect.Right} - rect.Left);
    const WideBox inner{outer.l + w, outer.t + w, outer.r - w, outer.b - w};
    const Region outerShape = shape(outer, ew + grow, eh + grow, first, last);
    // A pen as thick as half the box leaves no inside. The empty region then makes the outline
    // cover the whole outer shape and leaves the brush nothing to fill.
    const Region innerShape = inner.l < inner.r && inner.t < inner.b
                                  ? shape(inner, ew + grow - 2 * w, eh + grow - 2 * w, first, last)
                                  : Region();
    // The brush gets only the inside, not the area under the outline; a pen that mixes with the
    // target would otherwise mix with the fill.
    if (brush.Draws()) FillRegion(target, clip, innerShape, brush);
    if (pen.width <= 1 && pen.style != PenStyle::Solid && pen.style != PenStyle::InsideFrame && ew < 2 && eh < 2) {
        // A styled rectangle outline: dashes run around the frame.
        const TPoint pts[5] = {{rect.Left, rect.Top},
                               {rect.Right - 1, rect.Top},
                               {rect.Right - 1, rect.Bottom - 1},
                               {rect.Left, rect.Bottom - 1},
                               {rect.Left, rect.Top}};
        // Right - 1 and Bottom - 1 are the last pixels inside rect. Each line leaves out its end
        // point and the next one starts there, so the corners are drawn once.
        DrawPolyline(target, clip, pts, pen);
        return;
    }
    // The ring is built as one region before it is painted, so a mixing pen touches each of its
    // pixels once.
    FillRegion(target, clip, Region::Combine(outerShape, innerShape, CombineOp::Diff), penBrush(pen));
}

// One maker serves all three figures: corner size 0 gives a rectangle, the full box size an
// ellipse, anything between a rounded rectangle. Insetting by the pen can drive a corner size
// below zero, as 4 + 2 - 6 - 2 would, hence the floor at 0.
Region roundRectShape(const WideBox& b, std::int64_t ew, std::int64_t eh, std::int64_t first, std::int64_t last) {
    const TRect box = clampBox(b.l, b.t, b.r, b.b);
    return RoundRectRegion(box, std::max<std::int64_t>(ew, 0), std::max<std::int64_t>(eh, 0), first, last, false);
}

} // namespace

// ---- Pixels -------------------------------------------------------------------------------

bool SetPixel(Surface& target, const Clip& clip, TPoint p, Pixel color) {
    // Both tests are needed: the clip may reach beyond the surface, and At must not be given a
    // point outside it. False means nothing was written.
    if (!target.Bounds().Contains(p) || !clip.Contains(p)) return false;
    target.At(p.X, p.Y) = color & kRgbMask;
    return true;
}

// Reading heeds the surface's edges but takes no clip; a point outside gives no value rather than
// a colour that could be mistaken for a real one.
std::optional<Pixel> GetPixel(const Surface& source, TPoint p) {
    if (!source.Bounds().Contains(p)) return std::nullopt;
    return source.At(p.X, p.Y) & kRgbMask;
}

// ---- Areas --------------------------------------------------------------------------------

void FillRect(Surface& target, const Clip& clip, const TRect& rect, Pixel color) {
    FillRect(target, clip, rect, Brush::Solid(color));
}

// Tries the cheap cases first: a solid copy, then a pattern copy narrow enough to be laid out in
// advance. Other brushes, among them those that mix with the target, go through fillSpan row by
// row.
void FillRect(Surface& target, const Clip& clip, const TRect& rect, const Brush& brush) {
    if (!brush.Draws()) return;
    // The clip is applied later by ForEach, but its bounds may be larger than the surface, so the
    // surface cut has to be made here before any row is addressed.
    const TRect area = IntersectRect(rect, target.Bounds());
    if (area.IsEmpty()) return;
    const std::size_t stride = static_cast<std::size_t>(target.Width());
    if (brush.kind == Brush::Kind::Solid && brush.rop2 == R2_COPYPEN) {
        const Pixel color = brush.color & kRgbMask;
        clip.ForEach(area, [&](const TRect& part) {
            Pixel* row = target.Row(part.Top) + part.Left;
            const std::size_t n = static_cast<std::size_t>(part.Right - part.Left);
            if (n == stride) { // whole rows are one contiguous block
                fillPixels(row, n * static_cast<std::size_t>(part.Bottom - part.Top), color);
                return;
            }
            if (n == 1) { // a column, as of a frame
                for (std::int32_t y = part.Top; y < part.Bottom; ++y, row += stride) *row = color;
                return;
            }
            if (n < kShortRow) { // a call per row costs more than filling it in place
                for (std::int32_t y = part.Top; y < part.Bottom; ++y, row += stride)
                    for (std::size_t i = 0; i < n; ++i) row[i] = color;
                return;
            }
            for (std::int32_t y = part.Top; y < part.Bottom; ++y, row += stride) fillPixels(row, n, color);
        });
        return;
    }
    if (brush.kind == Brush::Kind::Pattern && brush.rop2 == R2_COPYPEN) {
        // Each pattern row is laid out once, long enough for the widest span at any phase, and
        // every target row is then a single copy out of it.
        const Surface& pat = *brush.pattern;
        const std::int32_t pw = pat.Width(), ph = pat.Height();
        const std::size_t span = static_cast<std::size_t>(area.Width());
        // Bounds the laid-out buffer to 4096 pixels per pattern row; wider areas are left to
        // fillSpan.
        if (span + static_cast<std::size_t>(pw) <= 4096) {
            // A part can start at any pattern column up to pw - 1 and be as wide as the area. For
            // a span of 100 and a pattern of 8 the row holds 108 pixels, and the furthest read
            // ends at 7 + 100 = 107.
            const std::size_t length = span + static_cast<std::size_t>(pw);
            std::vector<Pixel> expanded(static_cast<std::size_t>(ph) * length);
            for (std::int32_t py = 0; py < ph; ++py)
                for (std::size_t i = 0; i < length; ++i)
                    expanded[static_cast<std::size_t>(py) * length + i] = pat.At(static_cast<std::int32_t>(i % static_cast<std::size_t>(pw)), py) & kRgbMask;
            clip.ForEach(area, [&](const TRect& part) {
                const std::size_t n = static_cast<std::size_t>(part.Right - part.Left);
                // The phase is worked out for each part, not for the area, so the pattern runs on
                // unbroken across the parts of a clip.
                const std::size_t phase = static_cast<std::size_t>(floorMod(std::int64_t{part.Left} - brush.origin.X, pw));
                std::int32_t py = static_cast<std::int32_t>(floorMod(std::int64_t{part.Top} - brush.origin.Y, ph));
                Pixel* row = target.Row(part.Top) + part.Left;
                const std::size_t rows = static_cast<std::size_t>(part.Bottom - part.Top);
                // Whole rows of a contiguous block repeat every ph rows: lay out one period, then
                // copy what is done onto what follows.
                const std::size_t laidOut = n == stride ? std::min<std::size_t>(rows, static_cast<std::size_t>(ph)) : rows;
                for (std::size_t r = 0; r < laidOut; ++r, row += stride) {
                    std::memcpy(row, expanded.data() + static_cast<std::size_t>(py) * length + phase, n * sizeof(Pixel));
                    if (++py == ph) py = 0;
                }
                if (laidOut < rows) {
                    Pixel* block = target.Row(part.Top) + part.Left;
                    // One period is ph whole rows, after which the picture repeats. Copy lengths
                    // must be whole periods, save for the last one, or the pattern would slip.
                    const std::size_t period = laidOut * n, total = rows * n;
                    // Copy from the start, which stays in the first-level cache, in chunks of
                    // whole periods.
                    const std::size_t chunkLimit = std::max(period, std::size_t{4096} / period * period);
                    std::size_t done = period;
                    while (done < total) {
                        // A step never exceeds what is already done, so the two ranges cannot
                        // overlap and memcpy is allowed. With a period of 800 pixels the limit is
                        // 4096 / 800 * 800 = 4000, and the steps run 800, 1600, 3200, then 4000 at
                        // a time.
                        const std::size_t step = std::min({done / period * period, chunkLimit, total - done});
                        std::memcpy(block + done, block, step * sizeof(Pixel));
                        done += step;
                    }
                }
            });
            return;
        }
    }
    clip.ForEach(area, [&](const TRect& part) {
        for (std::int32_t y = part.Top; y < part.Bottom; ++y) fillSpan(target, y, part.Left, part.Right, brush);
    });
}

void FillRegion(Surface& target, const Clip& clip, const Region& area, const Brush& brush) {
    if (!brush.Draws() || area.IsEmpty()) return;
    const TRect box = drawable(target, clip);
    if (IntersectRect(box, area.Bounds()).IsEmpty()) return;
    for (const TRect& rc : area.Rects()) {
        // Leaving the loop here depends on the region listing its rectangles by ascending Top; in
        // any other order later rectangles would be lost. Those wholly above the box are merely
        // skipped.
        if (rc.Top >= box.Bottom) break;
        if (rc.Bottom <= box.Top) continue;
        FillRect(target, clip, rc, brush);
    }
}

void FrameRect(Surface& target, const Clip& clip, const TRect& rect, const Brush& brush) {
    TRect sides[4];
    const int n = frameSides(rect, sides);
    for (int i = 0; i < n; ++i) FillRect(target, clip, sides[i], brush);
}

// The same call made twice gives the colours back, which suits marks that are drawn and then taken
// away.
void XorRect(Surface& target, const Clip& clip, const TRect& rect, Pixel mask) {
    FillRect(target, clip, rect, Brush::Solid(mask, R2_XORPEN));
}

void InvertRect(Surface& target, const Clip& clip, const TRect& rect) { XorRect(target, clip, rect, kRgbMask); }

// Inverts those pixels of a one-pixel frame whose x + y is even: in row 4 a part starting at
// column 3 begins with column 4. As the choice depends on the surface and not on rect, drawing the
// same frame again restores the colours, and overlapping frames agree on the dots.
void DrawFocusRect(Surface& target, const Clip& clip, const TRect& rect) {
    TRect sides[4];
    const int n = frameSides(rect, sides);
    for (int i = 0; i < n; ++i) {
        const TRect area = IntersectRect(sides[i], target.Bounds());
        clip.ForEach(area, [&](const TRect& part) {
            for (std::int32_t y = part.Top; y < part.Bottom; ++y) {
                Pixel* row = target.Row(y);
                // Every other pixel, on a checkerboard fixed to the surface.
                for (std::int32_t x = part.Left + ((part.Left + y) & 1); x < part.Right; x += 2) row[x] ^= kRgbMask;
            }
        });
    }
}

// ---- Lines and figures --------------------------------------------------------------------

void DrawLine(Surface& target, const Clip& clip, TPoint from, TPoint to, const Pen& pen) {
    if (!pen.Draws()) return;
    const TRect box = drawable(target, clip);
    if (box.IsEmpty()) return;
    if (pen.width <= 1) {
        // box already is the bounds of the clip, so a clip without a region needs no further test;
        // a region may have holes inside its bounds and is asked for each pixel.
        const bool simpleClip = clip.AsRegion() == nullptr;
        walkLine(from, to, box, [&](std::int64_t i, std::int64_t x, std::int64_t y) {
            // walkLine has limited the longer axis only. A steep or distant line can still leave
            // the box sideways, and At must not see such a point.
            if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) return;
            const TPoint p{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
            if (!simpleClip && !clip.Contains(p)) return;
            if (!dashOn(pen.style, i)) return;
            Pixel& d = target.At(p.X, p.Y);
            d = pen.rop2 == R2_COPYPEN ? (pen.color & kRgbMask) : applyRop2(pen.color, d, pen.rop2);
        });
        return;
    }
    // A wide pen: a band of the pen's width along the line, with round ends centred on both
    // end points.
    const double half = static_cast<double>(pen.width) / 2.0;
    const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    auto dotAt = [&](TPoint c) {
        // The box of the round end, centred on the pixel: width 5 at column 10 covers columns 8 to
        // 12.
        const std::int64_t l = std::int64_t{c.X} - pen.width / 2, t = std::int64_t{c.Y} - pen.width / 2;
        return RoundRectRegion(clampBox(l, t, l + pen.width, t + pen.width), pen.width, pen.width, box.Top,
                               box.Bottom, false);
    };
    // The first dot is made before the length is looked at, so a wide pen leaves a dot where both
    // ends coincide, unlike a thin one, which draws nothing.
    Region shape = dotAt(from);
    if (length > 0) {
        // The line's normal, scaled to half the pen width; the length test above guards the
        // division. For a line from (0, 0) to (10, 0) and width 4 it is (0, 2), and the band runs
        // between y = 2 and y = -2.
        const double nx = -dy / length * half, ny = dx / length * half;
        auto at = [](double x, double y) {
            return TPoint{Clamp32(static_cast<std::int64_t>(std::lround(std::clamp(x, -4.0e9, 4.0e9)))),
                          Clamp32(static_cast<std::int64_t>(std::lround(std::clamp(y, -4.0e9, 4.0e9))))};
        };
        const TPoint band[4] = {at(from.X + nx, from.Y + ny), at(to.X + nx, to.Y + ny), at(to.X - nx, to.Y - ny),
                                at(from.X - nx, from.Y - ny)};
        shape = Region::Combine(shape, PolygonRegion(band, FillMode::Winding, box.Top, box.Bottom, false),
                                CombineOp::Or);
        shape = Region::Combine(shape, dotAt(to), CombineOp::Or);
    }
    // Band and ends overlap, so they are joined into one region first. Painted one after another,
    // an XOR pen would cancel itself where they meet.
    FillRegion(target, clip, shape, penBrush(pen));
}

void DrawPolyline(Surface& target, const Clip& clip, std::span<const TPoint> points, const Pen& pen) {
    // With a thin pen each segment leaves out its end point, which the next one draws as its
    // start; the very last point stays unpainted. Dash patterns start afresh at each segment,
    // because steps are counted from its own start. Fewer than two points draw nothing.
    for (std::size_t i = 1; i < points.size(); ++i) DrawLine(target, clip, points[i - 1], points[i], pen);
}

void DrawPolygon(Surface& target, const Clip& clip, std::span<const TPoint> points, FillMode mode, const Pen& pen,
                 const Brush& brush) {
    if (points.size() < 2) return;
    const TRect box = drawable(target, clip);
    if (box.IsEmpty()) return;
    // The fill goes first so that the outline lies on top of it along the edges.
    if (brush.Draws()) {
        const Region inside = PolygonRegion(points, mode, box.Top, box.Bottom, false);
        FillRegion(target, clip, inside, brush);
    }
    if (pen.Draws()) {
        DrawPolyline(target, clip, points, pen);
        // Closes the figure. If the caller repeated the first point at the end, this line has no
        // length and a thin pen adds nothing.
        DrawLine(target, clip, points.back(), points.front(), pen);
    }
}

void DrawRectangle(Surface& target, const Clip& clip, const TRect& rect, const Pen& pen, const Brush& brush) {
    drawFigure(target, clip, rect, 0, 0, pen, brush, roundRectShape);
}

void DrawRoundRect(Surface& target, const Clip& clip, const TRect& rect, std::int32_t cornerWidth,
                   std::int32_t cornerHeight, const Pen& pen, const Brush& brush) {
    // Negative corner sizes count as 0, which gives square corners.
    drawFigure(target, clip, rect, std::max(cornerWidth, 0), std::max(cornerHeight, 0), pen, brush, roundRectShape);
}

void DrawEllipse(Surface& target, const Clip& clip, const TRect& rect, const Pen& pen, const Brush& brush) {
    // The rectangle has to be put in order first, since its width and height serve as the corner
    // size. From reversed edges they would be negative, be raised to 0, and the ellipse would come
    // out as a rectangle. Their 64-bit forms hold even the widest box.
    const TRect n = NormalizeRect(rect);
    drawFigure(target, clip, n, n.Width64(), n.Height64(), pen, brush, roundRectShape);
}

// ---- Transfers ----------------------------------------------------------------------------

void CopyPixels(Surface& target, const Clip& clip, TPoint destination, const Surface& source,
                const TRect& sourceRect) {
    transferBlock(target, clip, destination, source, sourceRect, TransferMode::Copy, 0, 255);
}

void CopyPixelsKeyed(Surface& target, const Clip& clip, TPoint destination, const Surface& source,
                     const TRect& sourceRect, Pixel key) {
    // The key is masked because transfer compares it with masked pixels; a set top byte would keep
    // it from ever matching.
    transferBlock(target, clip, destination, source, sourceRect, TransferMode::Keyed, key & kRgbMask, 255);
}

void BlendPixels(Surface& target, const Clip& clip, TPoint destination, const Surface& source,
                 const TRect& sourceRect, std::uint8_t alpha, std::optional<Pixel> key) {
    if (alpha == 0) return;
    // No colour matches a key outside the RGB range, so "no key" is a key with the top bits set.
    const Pixel k = key ? (*key & kRgbMask) : 0xFF000000u;
    // Full opacity without a key needs no arithmetic and goes through the block copy. With a key
    // the blend loop is still needed to skip the keyed pixels.
    if (alpha == 255 && !key) {
        CopyPixels(target, clip, destination, source, sourceRect);
        return;
    }
    transferBlock(target, clip, destination, source, sourceRect, TransferMode::Blend, k, alpha);
}

// Resamples by nearest pixel. Both axes are mapped once into tables, then each clip part is
// painted by the cheapest method its columns allow: repeating the row above, copying runs,
// gathering through the table, or testing pixel by pixel.
void StretchPixels(Surface& target, const Clip& clip, const TRect& destRect, const Surface& sourceIn,
                   const TRect& sourceRect, std::optional<Pixel> key) {
    const StretchAxis ax = StretchAxis::Make(destRect.Left, destRect.Right, sourceRect.Left, sourceRect.Right);
    const StretchAxis ay = StretchAxis::Make(destRect.Top, destRect.Bottom, sourceRect.Top, sourceRect.Bottom);
    if (ax.Empty() || ay.Empty() || sourceIn.Empty()) return;
    const TRect area = cutRect(ax.destMin, ay.destMin, ax.destMin + ax.destCount, ay.destMin + ay.destCount,
                               drawable(target, clip));
    if (area.IsEmpty()) return;
    // Reading and writing one surface: read from a copy.
    Surface copy;
    const Surface* source = &sourceIn;
    if (&target == &sourceIn) {
        // The whole surface is copied and the source size is unchanged, so the mapping below holds
        // for the copy as well.
        copy = sourceIn;
        source = &copy;
    }
    // One allocation holds both tables, first a source column for each target column of area and
    // then a source row for each target row. Both are indexed relative to area, not to the
    // surface.
    std::vector<std::int32_t> columns(static_cast<std::size_t>(area.Width()) + static_cast<std::size_t>(area.Height()));
    ax.MapRange(area.Left, area.Right, source->Width(), columns.data());
    std::int32_t* const rows = columns.data() + area.Width();
    ay.MapRange(area.Top, area.Bottom, source->Height(), rows);
    const bool keyed = key.has_value();
    const Pixel k = keyed ? (*key & kRgbMask) : 0;
    clip.ForEach(area, [&](const TRect& part) {
        // Without a key, and with every column inside the source, a row that maps to the same
        // source row as the one above is a copy of it.
        const auto firstColumn = columns.begin() + (part.Left - area.Left);
        const bool allInside = std::find(firstColumn, firstColumn + (part.Right - part.Left), -1) ==
                               firstColumn + (part.Right - part.Left);
        const bool rowsRepeat = !keyed && allInside;
        // Where the mapped columns run on one by one (a small shrink or a plain copy), a row is a
        // few contiguous copies instead of a gather per pixel.
        struct Run {
            std::int32_t at, from, count;
        };
        std::vector<Run> runs;
        if (allInside) {
            const std::int32_t n = part.Right - part.Left;
            for (std::int32_t i = 0; i < n;) {
                const std::int32_t from = firstColumn[i];
                std::int32_t count = 1;
                while (i + count < n && firstColumn[i + count] == from + count) ++count;
                runs.push_back({part.Left + i, from, count});
                i += count;
                // Gives up once the runs average fewer than four pixels, as the overhead per run
                // would outweigh the copying. For a part 100 wide that is at the 26th run.
                if (runs.size() * 4 > static_cast<std::size_t>(n)) break;
            }
            // Needed again after the loop, which may have stopped early with only part of the row
            // covered; an incomplete list must not be used. Clearing it selects the gather below.
            // A part under four pixels wide ends up there too, since even one run counts as 4.
            if (runs.size() * 4 > static_cast<std::size_t>(n)) runs.clear();
        }
        std::int64_t previous = -1;
        for (std::int32_t y = part.Top; y < part.Bottom; ++y) {
            const std::int64_t sy = rows[y - area.Top];
            if (sy < 0) {
                // A row outside the source is not painted, so the row after it must not be copied
                // from it.
                previous = -1;
                continue;
            }
            Pixel* d = target.Row(y);
            // The row above belongs to this same part, because previous starts at -1 for each one,
            // and it has been painted in full, so it can stand in for another pass over the
            // source.
            if (rowsRepeat && sy == previous) {
                std::memcpy(d + part.Left, target.Row(y - 1) + part.Left,
                            static_cast<std::size_t>(part.Right - part.Left) * sizeof(Pixel));
                continue;
            }
            previous = sy;
            const Pixel* s = source->Row(static_cast<std::int32_t>(sy));
            if (!runs.empty()) {
                for (const Run& run : runs) {
                    // The promise that the two do not overlap holds because a stretch within one
                    // surface reads from the copy made above.
                    Pixel* __restrict out = d + run.at;
                    const Pixel* __restrict in = s + run.from;
                    const std::int32_t count = run.count;
                    if (keyed) {
                        for (std::int32_t i = 0; i < count; ++i)
                            if (const Pixel p = in[i] & kRgbMask; p != k) out[i] = p;
                    } else {
                        for (std::int32_t i = 0; i < count; ++i) out[i] = in[i] & kRgbMask;
                    }
                }
                continue;
            }
            if (allInside) {
                // Every column maps into the source: a plain gather.
                const std::int32_t* column = columns.data() + (part.Left - area.Left);
                Pixel* out = d + part.Left;
                const std::size_t n = static_cast<std::size_t>(part.Right - part.Left);
                if (keyed) {
                    for (std::size_t i = 0; i < n; ++i)
                        if (const Pixel p = s[column[i]] & kRgbMask; p != k) out[i] = p;
                } else {
                    for (std::size_t i = 0; i < n; ++i) out[i] = s[column[i]] & kRgbMask;
                }
                continue;
            }
            // Some columns fall outside the source here. They are skipped and the target shows
            // through, as it does for keyed pixels.
            for (std::int32_t x = part.Left; x < part.Right; ++x) {
                const std::int32_t sx = columns[static_cast<std::size_t>(x - area.Left)];
                if (sx < 0) continue;
                const Pixel p = s[sx] & kRgbMask;
                if (keyed && p == k) continue;
                d[x] = p;
            }
        }
    });
}

// Combines pattern, source and destination bit by bit. Codes with a simpler equivalent go to the
// fast fills and copies, and what is left runs through applyRop3 for each pixel.
void TernaryRop(Surface& target, const Clip& clip, const TRect& destRect, const Surface* sourceIn,
                TPoint sourceOrigin, const Brush& pattern, std::uint8_t rop) {
    const bool usesS = RopUsesSource(rop), usesP = RopUsesPattern(rop);
    if (rop == 0xAA) return; // the destination as it is
    if (usesP && !pattern.Draws()) return;
    TRect area = IntersectRect(destRect, drawable(target, clip));
    if (area.IsEmpty()) return;
    const std::int64_t offX = std::int64_t{sourceOrigin.X} - destRect.Left;
    const std::int64_t offY = std::int64_t{sourceOrigin.Y} - destRect.Top;
    if (usesS) {
        if (!sourceIn || sourceIn->Empty()) return;
        // Keeps only the target pixels that have a source pixel. With sourceOrigin.X = 2 and
        // destRect.Left = 10, offX is -8, so a source 5 wide covers target columns 8 to 12; cut to
        // the rectangle, 10 to 12 remain and read columns 2 to 4.
        area = cutRect(-offX, -offY, std::int64_t{sourceIn->Width()} - offX, std::int64_t{sourceIn->Height()} - offY,
                       area);
        if (area.IsEmpty()) return;
        // The result is the source alone. CopyPixels also deals with overlap when both are one
        // surface, so this comes before the full copy below.
        if (rop == 0xCC) {
            CopyPixels(target, clip, area.TopLeft(), *sourceIn,
                       OffsetRect(area, static_cast<std::int32_t>(offX), static_cast<std::int32_t>(offY)));
            return;
        }
    } else {
        // The ternary code alone decides the mix, so the brush's own rop2 is replaced by a plain
        // copy before the fill.
        Brush fill = pattern;
        fill.rop2 = R2_COPYPEN;
        switch (rop) {
        case 0xF0: FillRect(target, clip, area, fill); return;
        case 0x00: FillRect(target, clip, area, Pixel{0}); return;
        case 0xFF: FillRect(target, clip, area, kRgbMask); return;
        case 0x55: InvertRect(target, clip, area); return;
        default: break;
        }
    }
    Surface copy;
    const Surface* source = sourceIn;
    // The loop below writes while it reads, so a surface combined with itself is read from a copy.
    if (usesS && sourceIn == &target) {
        copy = *sourceIn;
        source = &copy;
    }
    clip.ForEach(area, [&](const TRect& part) {
        for (std::int32_t y = part.Top; y < part.Bottom; ++y) {
            Pixel* d = target.Row(y);
            // A code that ignores the source gets zeros instead. Its table gives the same result
            // for either source bit, so the value does not matter, and sourceIn may then be null.
            const Pixel* s = usesS ? source->Row(static_cast<std::int32_t>(y + offY)) : nullptr;
            for (std::int32_t x = part.Left; x < part.Right; ++x) {
                const Pixel p = usesP ? brushPixel(pattern, x, y) : 0;
                const Pixel sp = s ? s[x + offX] : 0;
                d[x] = applyRop3(p, sp, d[x], rop);
            }
        }
    });
}

// Paints one colour through a mask of coverage bytes, where 0 leaves the target, 255 replaces it
// and values between mix the two.
void BlendMask(Surface& target, const Clip& clip, TPoint origin, const CoverageMask& mask, Pixel color) {
    if (!mask.data || mask.width <= 0 || mask.height <= 0) return;
    const TRect area = cutRect(origin.X, origin.Y, std::int64_t{origin.X} + mask.width,
                               std::int64_t{origin.Y} + mask.height, drawable(target, clip));
    if (area.IsEmpty()) return;
    clip.ForEach(area, [&](const TRect& part) {
        for (std::int32_t y = part.Top; y < part.Bottom; ++y) {
            // Mask rows are pitch bytes apart, which need not equal the width. The cut above keeps
            // y - origin.Y and x - origin.X inside the mask.
            const std::uint8_t* m = mask.data + static_cast<std::ptrdiff_t>(y - origin.Y) * mask.pitch;
            Pixel* d = target.Row(y);
            for (std::int32_t x = part.Left; x < part.Right; ++x) {
                const unsigned c = m[x - origin.X];
                if (c == 0) continue;
                if (c == 255) {
                    d[x] = color & kRgbMask;
                    continue;
                }
                Pixel out = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    // Rounds to nearest as the blend in transfer does. Coverage 128 of a channel
                    // at 255 over 100 gives 32640 + 12700 + 127 = 45467, and 45467 / 255 = 178.
                    const unsigned v = (((color >> shift) & 0xFFu) * c + ((d[x] >> shift) & 0xFFu) * (255u - c) + 127u) / 255u;
                    out |= static_cast<Pixel>(v) << shift;
                }
                d[x] = out;
            }
        }
    });
}

} // namespace vb::raster
