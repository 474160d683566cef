/*
 * Draws a line of text on a surface with its background, underline and strike-out, and tells where
 * parts of the text's frame land. DrawText places ASCII text glyph by glyph from cached advances
 * and hands other or right-to-left text to DrawShaped. Both first fix the extent, then cut the
 * clip into a ClipList, fill the cell, blit the glyphs and add the lines; that order matters
 * because each step paints over the one before. Frame coordinates run along and across the text,
 * and a rotation about the reference point turns them into pixels, in integers for quarter turns
 * and in doubles otherwise.
 */
#include "platform/text/TextRender.h"

#include "platform/text/private/FontInternals.h"
#include "platform/text/TextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace vb {

using namespace text_detail;

namespace {

// Device coordinates are computed in 64 bits: a reference point near the 32-bit limits plus an
// offset along the text must not overflow.
struct Box64 {
    // Right and Bottom are exclusive, as the fill loops stop before them.
    std::int64_t Left, Top, Right, Bottom;
};

// The clip as disjoint rectangles inside the surface. A few rectangles (the usual case: one)
// are kept in place, more go to the heap.
class ClipList {
public:
    // Everything is cut to the surface's bounds first, so the row and column writes of the fill
    // and blit calls need no further bounds check. A clip with a list of rectangles that all miss
    // the bounds leaves this empty and nothing is drawn, while a clip without a list gives the one
    // bounding rectangle. Rectangles that overlap are not merged here; the caller has to pass
    // disjoint ones, or partly covered pixels would be blended twice.
    ClipList(const Surface& target, const TextClip& clip) {
        TRect bounds = target.Bounds();
        if (clip.HasRect()) bounds = IntersectRect(bounds, NormalizeRect(clip.Rect()));
        if (bounds.IsEmpty()) return;
        if (!clip.HasRects()) {
            add(bounds);
            return;
        }
        for (const TRect& r : clip.Rects()) {
            TRect c = IntersectRect(bounds, r);
            if (!c.IsEmpty()) add(c);
        }
    }
    bool Empty() const { return count_ == 0; }
    std::span<const TRect> Rects() const {
        // The span points into this object, so it may not outlive the list.
        return count_ <= kInline ? std::span<const TRect>(inline_.data(), count_) : std::span<const TRect>(more_);
    }

private:
    static constexpr std::size_t kInline = 4;
    void add(const TRect& r) {
        if (count_ < kInline) {
            inline_[count_++] = r;
            return;
        }
        // The fifth rectangle moves the list to the heap: the four inline ones are copied once,
        // then it is appended. From then on more_ holds the complete list and Rects() no longer
        // looks at inline_.
        if (count_ == kInline) more_.assign(inline_.begin(), inline_.end());
        more_.push_back(r);
        ++count_;
    }
    std::array<TRect, kInline> inline_{};
    std::vector<TRect> more_;
    std::size_t count_ = 0;
};

// Blends per colour channel with the levels of a subpixel glyph (red, green, blue).
inline Pixel BlendChannels(Pixel dst, Pixel src, const std::uint8_t* levels) {
    // Works like Blend, but each channel has its own level: levels[0] weighs red at bit 16,
    // levels[1] green at bit 8 and levels[2] blue at bit 0.
    auto channel = [&](int shift, unsigned a) {
        int d = static_cast<int>((dst >> shift) & 0xFF), s = static_cast<int>((src >> shift) & 0xFF);
        return static_cast<Pixel>(d + ((s - d) * static_cast<int>(a) + (s > d ? 127 : -127)) / 255) << shift;
    };
    return channel(16, levels[0]) | channel(8, levels[1]) | channel(0, levels[2]);
}

// Moves each channel from dst towards src by a/255. Adding or subtracting 127 makes the truncating
// division round to nearest in both directions: from 0 to 255 at level 128 it is (32640 + 127) /
// 255 = 128, and from 255 to 0 it is 255 - 128 = 127. Level 0 gives dst and level 255 gives src
// exactly. The bits above the three channels come out as zero.
inline Pixel Blend(Pixel dst, Pixel src, unsigned a) {
    auto channel = [&](int shift) {
        int d = static_cast<int>((dst >> shift) & 0xFF), s = static_cast<int>((src >> shift) & 0xFF);
        return static_cast<Pixel>(d + ((s - d) * static_cast<int>(a) + (s > d ? 127 : -127)) / 255) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

void FillBox(Surface& target, const ClipList& clip, const Box64& box, Pixel color) {
    for (const TRect& c : clip.Rects()) {
        // The limits are compared in 64 bits and cut to the clip before anything is narrowed, so a
        // box far outside the surface ends up empty instead of wrapping round into it.
        std::int64_t x0 = std::max<std::int64_t>(box.Left, c.Left), x1 = std::min<std::int64_t>(box.Right, c.Right);
        std::int64_t y0 = std::max<std::int64_t>(box.Top, c.Top), y1 = std::min<std::int64_t>(box.Bottom, c.Bottom);
        if (x0 >= x1 || y0 >= y1) continue;
        for (std::int64_t y = y0; y < y1; ++y) {
            Pixel* row = target.Row(static_cast<std::int32_t>(y));
            std::fill(row + x0, row + x1, color);
        }
    }
}

// Fills a convex quadrilateral: every pixel whose centre lies inside.
void FillQuad(Surface& target, const ClipList& clip, const double (&xs)[4], const double (&ys)[4], Pixel color) {
    double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    // A NaN or infinite corner has to be turned away before the casts below, which are undefined
    // for such values.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return;
    for (const TRect& c : clip.Rects()) {
        // Row y has its centre at y + 0.5, so rounding up after taking off a half finds the first
        // row whose centre is not above the edge. A shape from 2.5 to 4.5 covers rows 2 and 3, and
        // one that starts at 4.5 begins with row 4, so neighbours neither overlap nor leave a gap.
        std::int64_t y0 = std::max<std::int64_t>(c.Top, static_cast<std::int64_t>(std::ceil(minY - 0.5)));
        std::int64_t y1 = std::min<std::int64_t>(c.Bottom, static_cast<std::int64_t>(std::ceil(maxY - 0.5)));
        for (std::int64_t y = y0; y < y1; ++y) {
            // The limits start out crossed, so a row that no edge crosses is recognised by left >
            // right.
            double yc = static_cast<double>(y) + 0.5, left = 1e300, right = -1e300;
            for (int i = 0; i < 4; ++i) {
                double ax = xs[i], ay = ys[i], bx = xs[(i + 1) % 4], by = ys[(i + 1) % 4];
                // Only an edge with the centre line between its ends counts. A horizontal edge
                // always fails this test, which keeps by - ay from being zero in the division.
                if ((yc < ay) == (yc < by)) continue;
                double x = ax + (yc - ay) * (bx - ax) / (by - ay);
                left = std::min(left, x);
                right = std::max(right, x);
            }
            if (left > right) continue;
            std::int64_t x0 = std::max<std::int64_t>(c.Left, static_cast<std::int64_t>(std::ceil(left - 0.5)));
            std::int64_t x1 = std::min<std::int64_t>(c.Right, static_cast<std::int64_t>(std::ceil(right - 0.5)));
            if (x0 >= x1) continue;
            Pixel* row = target.Row(static_cast<std::int32_t>(y));
            std::fill(row + x0, row + x1, color);
        }
    }
}

// Fills the part of the text frame [u0, u1) along and [v0, v1) across.
void FillFrameRect(Surface& target, const ClipList& clip, const Font::Impl& font, TPoint ref, std::int64_t u0,
                   std::int64_t u1, std::int64_t v0, std::int64_t v1, Pixel color) {
    if (u0 >= u1 || v0 >= v1 || clip.Empty()) return;
    if (font.Quarter >= 0) {
        // For a quarter turn Cos and Sin are whole numbers, -1, 0 or 1, so the corners are exact
        // and the result is an upright box. With c = 0, s = 1 and the reference point (100, 100),
        // u from 0 to 50 and v from 0 to 12 give the corners (100, 100) and (112, 50). The turn
        // can swap the corners, hence the min and max below.
        const std::int64_t c = static_cast<std::int64_t>(font.Cos), s = static_cast<std::int64_t>(font.Sin);
        std::int64_t xa = ref.X + u0 * c + v0 * s, ya = ref.Y - u0 * s + v0 * c;
        std::int64_t xb = ref.X + u1 * c + v1 * s, yb = ref.Y - u1 * s + v1 * c;
        FillBox(target, clip, {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)}, color);
        return;
    }
    double xs[4], ys[4];
    // The corners go round the rectangle in order, because FillQuad takes each neighbouring pair
    // as an edge.
    const double us[4] = {static_cast<double>(u0), static_cast<double>(u1), static_cast<double>(u1), static_cast<double>(u0)};
    const double vs[4] = {static_cast<double>(v0), static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(v1)};
    for (int i = 0; i < 4; ++i) {
        xs[i] = ref.X + us[i] * font.Cos + vs[i] * font.Sin;
        ys[i] = ref.Y - us[i] * font.Sin + vs[i] * font.Cos;
    }
    FillQuad(target, clip, xs, ys, color);
}

// Draws the glyph's spans; a glyph wholly inside a clip rectangle skips the per-span clipping.
void Blit(Surface& target, const ClipList& clip, const GlyphImage& img, std::int64_t x, std::int64_t y, Pixel color) {
    if (img.Spans.empty()) return;
    // Left and Top shift the image from the glyph's origin to its top left pixel.
    const std::int64_t gx = x + img.Left, gy = y + img.Top;
    for (const TRect& c : clip.Rects()) {
        std::int64_t x0 = std::max<std::int64_t>(gx, c.Left), x1 = std::min<std::int64_t>(gx + img.Width, c.Right);
        std::int64_t y0 = std::max<std::int64_t>(gy, c.Top), y1 = std::min<std::int64_t>(gy + img.Height, c.Bottom);
        if (x0 >= x1 || y0 >= y1) continue;
        if (x0 == gx && x1 == gx + img.Width && y0 == gy && y1 == gy + img.Height) {
            // The whole glyph is visible: no span needs cutting.
            Pixel* const origin = target.Row(static_cast<std::int32_t>(gy)) + gx;
            const std::size_t stride = static_cast<std::size_t>(target.Width());
            // Fully covered pixels can be written from a flat list of offsets. It is used only
            // while the list stays short and an offset is sure to fit in 32 bits.
            const bool byOffsets = img.FullPixels <= kMaxOffsetPixels &&
                                   static_cast<std::uint64_t>(img.Height) * stride < (std::uint64_t{1} << 32);
            if (byOffsets) {
                // The offsets hold for one stride only: row 2, column 3 is 203 on a surface 100
                // wide and 403 on one 200 wide. The image remembers the stride they were made for,
                // and a surface of another width rebuilds them. Drawing therefore changes the
                // image, although it is passed as const.
                if (img.OffsetStride != static_cast<std::int64_t>(stride)) {
                    img.FullOffsets.clear();
                    img.FullOffsets.reserve(static_cast<std::size_t>(img.FullPixels));
                    for (const GlyphSpan& span : img.Spans)
                        if (span.Full)
                            for (std::int32_t col = span.Left; col < span.Right; ++col)
                                img.FullOffsets.push_back(static_cast<std::uint32_t>(static_cast<std::size_t>(span.Row) * stride + col));
                    img.OffsetStride = static_cast<std::int64_t>(stride);
                }
                for (const std::uint32_t offset : img.FullOffsets) origin[offset] = color;
                // Without partly covered pixels the offsets have drawn the whole glyph, so the
                // pass over the spans is skipped.
                if (!img.HasPartial) continue;
            }
            for (const GlyphSpan& span : img.Spans) {
                Pixel* const dst = origin + static_cast<std::size_t>(span.Row) * stride;
                if (span.Full) {
                    // The offsets have already written the full spans; they are filled here only
                    // when the offsets were not used.
                    if (!byOffsets)
                        for (std::int32_t col = span.Left; col < span.Right; ++col) dst[col] = color;
                    continue;
                }
                // An image with Channels holds three levels per pixel, hence the factor 3 in its
                // row and column steps; one without is blended from its single Coverage level.
                if (!img.Channels.empty()) {
                    const std::uint8_t* levels = img.Channels.data() + static_cast<std::size_t>(span.Row) * img.Width * 3;
                    for (std::int32_t col = span.Left; col < span.Right; ++col)
                        dst[col] = BlendChannels(dst[col], color, levels + 3 * col);
                    continue;
                }
                const std::uint8_t* src = img.Coverage.data() + static_cast<std::size_t>(span.Row) * img.Width;
                for (std::int32_t col = span.Left; col < span.Right; ++col) dst[col] = Blend(dst[col], color, src[col]);
            }
            continue;
        }
        // The glyph is cut by this rectangle, so each span is trimmed to it. Stopping at the first
        // row past the bottom relies on the spans being sorted by row.
        for (const GlyphSpan& span : img.Spans) {
            const std::int64_t row = gy + span.Row;
            if (row < y0) continue;
            if (row >= y1) break;
            const std::int64_t left = std::max(gx + span.Left, x0), right = std::min(gx + span.Right, x1);
            if (left >= right) continue;
            Pixel* dst = target.Row(static_cast<std::int32_t>(row));
            if (span.Full) {
                std::fill(dst + left, dst + right, color);
                continue;
            }
            if (!img.Channels.empty()) {
                const std::uint8_t* levels = img.Channels.data() + static_cast<std::size_t>(span.Row) * img.Width * 3;
                for (std::int64_t col = left; col < right; ++col)
                    dst[col] = BlendChannels(dst[col], color, levels + 3 * (col - gx));
                continue;
            }
            const std::uint8_t* src = img.Coverage.data() + static_cast<std::size_t>(span.Row) * img.Width;
            for (std::int64_t col = left; col < right; ++col) dst[col] = Blend(dst[col], color, src[col - gx]);
        }
    }
}

// A glyph of a font turned by another angle than a quarter: Along and Across are its origin in
// the text's frame, which lands between pixels; the image rendered for the nearest quarter-pixel
// phase is drawn.
void BlitTurned(Surface& target, const ClipList& clip, Font::Impl& impl, const CharGlyph& glyph, TPoint ref,
                std::int64_t along, std::int64_t across, Pixel color) {
    const double x = ref.X + static_cast<double>(along) * impl.Cos + static_cast<double>(across) * impl.Sin;
    const double y = ref.Y - static_cast<double>(along) * impl.Sin + static_cast<double>(across) * impl.Cos;
    // Written as a negated test so that NaN fails it too. The limit keeps the conversions to
    // 64-bit integers further down in range.
    if (!(std::abs(x) < 1e12 && std::abs(y) < 1e12)) return;
    double fx = std::floor(x), fy = std::floor(y);
    // The fraction is rounded to a phase and may round up to a whole pixel. With four phases, 10.9
    // gives 3.6, rounded to 4, which becomes phase 0 of pixel 11; without the carry the image
    // would be asked for a phase that does not exist.
    int px = static_cast<int>(std::lround((x - fx) * kPhases)), py = static_cast<int>(std::lround((y - fy) * kPhases));
    if (px == kPhases) {
        px = 0;
        fx += 1;
    }
    if (py == kPhases) {
        py = 0;
        fy += 1;
    }
    Blit(target, clip, impl.Image(glyph, px, py), static_cast<std::int64_t>(fx), static_cast<std::int64_t>(fy), color);
}

// The underline and the strike-out line of a text Width long (negative: it runs backwards).
void DrawTextLines(Surface& target, const ClipList& clip, const Font::Impl& impl, TPoint ref, std::int64_t width,
                   Pixel color) {
    const FontMetrics& m = impl.Metrics;
    // Backward text has a negative width; ordering the ends keeps FillFrameRect from taking the
    // line for an empty one.
    const std::int64_t u0 = std::min<std::int64_t>(0, width), u1 = std::max<std::int64_t>(0, width);
    if (impl.Request.Underline)
        FillFrameRect(target, clip, impl, ref, u0, u1, m.UnderlineTop, m.UnderlineTop + m.UnderlineThickness, color);
    if (impl.Request.StrikeOut)
        FillFrameRect(target, clip, impl, ref, u0, u1, m.StrikeOutTop, m.StrikeOutTop + m.StrikeOutThickness, color);
}

} // namespace

namespace {

// Shaped text: glyphs in visual order at their shaped positions.
TSize DrawShaped(Surface& target, Font::Impl& impl, TPoint ref, std::string_view text, const TextPaint& paint,
                 const TextClip& clip) {
    const FontMetrics& m = impl.Metrics;
    const ShapedLine& line = impl.Shape(text, paint.RightToLeft);
    // With advances given, each cluster starts where the advances of the clusters before it end.
    std::vector<std::int64_t> shift;
    // Pens, offsets and shifts are in 64ths of a pixel here, while the given advances are whole
    // pixels, hence the factors of 64.
    std::int64_t pen = line.Pen;
    if (!paint.Advances.empty()) {
        shift.assign(line.Chars.size(), 0);
        std::int64_t at = 0;
        std::uint32_t current = UINT32_MAX;
        for (const ShapedGlyph& g : line.Glyphs) {
            // Only the first glyph of a cluster sets its shift, and the rest keep their places
            // relative to it. This needs the glyphs of a cluster to be adjacent, or its advances
            // would be added twice. The starting value UINT32_MAX makes the first glyph open a
            // cluster.
            if (g.Cluster == current) continue;
            current = g.Cluster;
            // If the cluster before was given 10 pixels and this glyph was shaped at 576, the
            // shift is 640 - 576 = 64 and the glyph is drawn at 640, pixel 10.
            shift[current] = at * 64 - g.Pen;
            // A cluster is named by its first character, so its characters are found by walking on
            // from there in logical order, even when the glyphs run right to left. Characters past
            // the end of the given advances keep their shaped ones.
            for (std::size_t k = current; k < line.Chars.size() && line.ClusterOf[k] == current; ++k)
                at += k < paint.Advances.size() ? std::int64_t{paint.Advances[k]} : line.Chars[k].Advance;
        }
        pen = at * 64;
    }
    const std::int64_t width = RoundPixels(pen);
    const TSize extent{Clamp32(width), m.Height};

    ClipList clips(target, clip);
    // The extent is returned even when nothing is visible, so a caller can measure through a clip
    // that hides the text.
    if (clips.Empty()) return extent;
    if (paint.Opaque)
        FillFrameRect(target, clips, impl, ref, std::min<std::int64_t>(0, width), std::max<std::int64_t>(0, width), 0,
                      m.Height, ColorToPixel(ColorToRGB(paint.Background)));

    const Pixel color = ColorToPixel(ColorToRGB(paint.Color));
    for (const ShapedGlyph& g : line.Glyphs) {
        const CharGlyph glyph{g.Slot, g.Index, 0};
        // The sum is rounded once, after the shift is added, so the fractions of pen and offset do
        // not each bring their own rounding error.
        const std::int64_t origin = g.Pen + g.OffsetAlong + (shift.empty() ? 0 : shift[g.Cluster]);
        const std::int64_t along = RoundPixels(origin);
        // Across is counted from the top of the cell, so the baseline lies at Ascent.
        const std::int64_t across = std::int64_t{m.Ascent} + RoundPixels(g.OffsetAcross);
        if (impl.Quarter >= 0) {
            const std::int64_t c = static_cast<std::int64_t>(impl.Cos), s = static_cast<std::int64_t>(impl.Sin);
            Blit(target, clips, impl.Image(glyph, 0, 0), ref.X + along * c + across * s, ref.Y - along * s + across * c,
                 color);
            continue;
        }
        BlitTurned(target, clips, impl, glyph, ref, along, across, color);
    }
    DrawTextLines(target, clips, impl, ref, width, color);
    return extent;
}

} // namespace

TSize DrawText(Surface& target, const Font& font, TPoint ref, std::string_view text, const TextPaint& paint,
               const TextClip& clip) {
    Font::Impl& impl = font.Internals();
    // The cache is trimmed before the first lookup, so no glyph reference taken below is held
    // across this call.
    impl.TrimCache();
    if (paint.RightToLeft || !IsAsciiText(text)) return DrawShaped(target, impl, ref, text, paint, clip);
    const FontMetrics& m = impl.Metrics;

    // The pen positions are worked out twice (the cell fill needs the extent before the first
    // glyph); cached advances make that cheaper than keeping them.
    auto advanceOf = [&](std::size_t index, const CharGlyph& g) -> std::int64_t {
        // Given advances are matched by character index; once they run out, the glyph's own
        // advance is used.
        return index < paint.Advances.size() ? paint.Advances[index] : g.Advance;
    };
    // The full 64-bit pen places the background and the lines; only the returned extent is
    // clamped.
    std::int64_t pen = 0;
    {
        std::size_t index = 0;
        for (std::size_t i = 0; i < text.size(); ++index) pen += advanceOf(index, impl.Lookup(NextCodePoint(text, i)));
    }
    const TSize extent{Clamp32(pen), m.Height};

    ClipList clips(target, clip);
    if (clips.Empty()) return extent;

    if (paint.Opaque)
        FillFrameRect(target, clips, impl, ref, std::min<std::int64_t>(0, pen), std::max<std::int64_t>(0, pen), 0,
                      m.Height, ColorToPixel(ColorToRGB(paint.Background)));

    const Pixel color = ColorToPixel(ColorToRGB(paint.Color));
    std::int64_t position = 0;
    std::size_t index = 0;
    if (impl.Quarter >= 0) {
        const std::int64_t c = static_cast<std::int64_t>(impl.Cos), s = static_cast<std::int64_t>(impl.Sin);
        for (std::size_t i = 0; i < text.size(); ++index) {
            const char32_t cp = NextCodePoint(text, i);
            const CharGlyph& g = impl.Lookup(cp);
            // This is the frame rotation applied to (position, Ascent), the glyph's origin on the
            // baseline. For upright text, c = 1 and s = 0, it comes to ref.X + position and ref.Y
            // + Ascent.
            std::int64_t x = ref.X + position * c + std::int64_t{m.Ascent} * s;
            std::int64_t y = ref.Y - position * s + std::int64_t{m.Ascent} * c;
            // The origin is worked out before position moves on, so an advance affects only the
            // glyphs after it.
            position += advanceOf(index, g);
            Blit(target, clips, impl.UprightImage(cp, g), x, y, color);
        }
    } else {
        for (std::size_t i = 0; i < text.size(); ++index) {
            const CharGlyph& g = impl.Lookup(NextCodePoint(text, i));
            BlitTurned(target, clips, impl, g, ref, position, m.Ascent, color);
            position += advanceOf(index, g);
        }
    }

    DrawTextLines(target, clips, impl, ref, pen, color);
    return extent;
}

// Uses the same rotation as the drawing calls. Quarter turns stay in integers and are exact; other
// angles round to the nearest pixel, and both are clamped to 32 bits.
TPoint TextFramePoint(const Font& font, TPoint ref, std::int32_t along, std::int32_t across) {
    const Font::Impl& impl = font.Internals();
    if (impl.Quarter >= 0) {
        const std::int64_t c = static_cast<std::int64_t>(impl.Cos), s = static_cast<std::int64_t>(impl.Sin);
        return {Clamp32(ref.X + std::int64_t{along} * c + std::int64_t{across} * s),
                Clamp32(ref.Y - std::int64_t{along} * s + std::int64_t{across} * c)};
    }
    return {Clamp32(std::llround(ref.X + along * impl.Cos + across * impl.Sin)),
            Clamp32(std::llround(ref.Y - along * impl.Sin + across * impl.Cos))};
}

TRect TextCellBounds(const Font& font, TPoint ref, TSize extent) {
    const Font::Impl& impl = font.Internals();
    // A turned cell reaches its extremes at its corners, so the smallest and largest of the four
    // rotated ones bound it.
    const double us[4] = {0, static_cast<double>(extent.cx), static_cast<double>(extent.cx), 0};
    const double vs[4] = {0, 0, static_cast<double>(extent.cy), static_cast<double>(extent.cy)};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        double x = ref.X + us[i] * impl.Cos + vs[i] * impl.Sin, y = ref.Y - us[i] * impl.Sin + vs[i] * impl.Cos;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Edges round outwards so that the rectangle holds the whole cell. The small tolerance absorbs
    // floating-point noise: a right edge of 20.0000000001 stays 20 instead of growing to 21.
    auto lo = [](double v) { return Clamp32(static_cast<std::int64_t>(std::floor(v + 1e-9))); };
    auto hi = [](double v) { return Clamp32(static_cast<std::int64_t>(std::ceil(v - 1e-9))); };
    return {lo(minX), lo(minY), hi(maxX), hi(maxY)};
}

// The ends may come in either order: from 30 to 10 fills the same 20 pixels as from 10 to 30, and
// equal ends fill nothing. The fill is as high as the whole cell.
void FillTextCell(Surface& target, const Font& font, TPoint ref, std::int32_t from, std::int32_t to, TColor color,
                  const TextClip& clip) {
    const Font::Impl& impl = font.Internals();
    ClipList clips(target, clip);
    FillFrameRect(target, clips, impl, ref, std::min(from, to), std::max(from, to), 0, impl.Metrics.Height,
                  ColorToPixel(ColorToRGB(color)));
}

// Draws the line whether or not the font was requested with one. Its place and thickness come from
// the font's metrics, so it lines up with the lines DrawText draws.
void DrawTextLine(Surface& target, const Font& font, TPoint ref, std::int32_t from, std::int32_t to, TextLine line,
                  TColor color, const TextClip& clip) {
    const Font::Impl& impl = font.Internals();
    const FontMetrics& m = impl.Metrics;
    ClipList clips(target, clip);
    std::int64_t top = line == TextLine::Underline ? m.UnderlineTop : m.StrikeOutTop;
    std::int64_t thickness = line == TextLine::Underline ? m.UnderlineThickness : m.StrikeOutThickness;
    FillFrameRect(target, clips, impl, ref, std::min(from, to), std::max(from, to), top, top + thickness,
                  ColorToPixel(ColorToRGB(color)));
}

} // namespace vb
