#pragma once
// Drawing primitives on a Surface, with the classic desktop's pixel rules.
//
// Every primitive takes a clip, a rectangle or a Region in surface coordinates, and draws only
// where the clip, the surface and the figure meet: it clips first, returns early when nothing is
// left, then walks scanlines. Rectangles are half-open (Right and Bottom are not painted). Empty
// and reversed rectangles draw nothing unless a function says it normalises them; no input
// overflows, however large its coordinates.
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vb::raster {

// The part of a surface drawing may touch: a rectangle, or a region. A region clip refers to the
// region; it must outlive the call.
class Clip {
public:
    Clip(const TRect& rect) : rect_(rect) {}
    Clip(const Region& region) : region_(&region), rect_(region.Bounds()) {}

    TRect Bounds() const { return rect_; }
    const Region* AsRegion() const { return region_ && !region_->IsRect() ? region_ : nullptr; }
    bool Contains(TPoint p) const { return region_ ? region_->Contains(p) : rect_.Contains(p); }

    // Calls f(TRect) for each non-empty part of the clip inside area, top to bottom.
    template <class F>
    void ForEach(const TRect& area, F&& f) const {
        const TRect box = IntersectRect(rect_, area);
        if (box.IsEmpty()) return;
        if (!region_ || region_->IsRect()) {
            f(box);
            return;
        }
        for (const TRect& rc : region_->Rects()) {
            if (rc.Top >= box.Bottom) break;
            const TRect part = IntersectRect(rc, box);
            if (!part.IsEmpty()) f(part);
        }
    }

private:
    const Region* region_ = nullptr;
    TRect rect_;
};

// Binary raster operations (pen or brush P against destination D), with the classic codes.
enum Rop2 : std::uint8_t {
    R2_BLACK = 1, R2_NOTMERGEPEN, R2_MASKNOTPEN, R2_NOTCOPYPEN, R2_MASKPENNOT, R2_NOT, R2_XORPEN, R2_NOTMASKPEN,
    R2_MASKPEN, R2_NOTXORPEN, R2_NOP, R2_MERGENOTPEN, R2_COPYPEN, R2_MERGEPENNOT, R2_MERGEPEN, R2_WHITE
};

// How an area is filled. A pattern brush repeats its surface with pattern pixel (0, 0) at the
// brush origin (surface coordinates); an empty pattern draws nothing. A hollow brush draws nothing.
struct Brush {
    enum class Kind { Solid, Pattern, Hollow };
    Kind kind = Kind::Solid;
    Pixel color = 0;
    const Surface* pattern = nullptr;
    TPoint origin{};
    std::uint8_t rop2 = R2_COPYPEN;

    static Brush Solid(Pixel color, std::uint8_t rop2 = R2_COPYPEN) { return {Kind::Solid, color, nullptr, {}, rop2}; }
    static Brush Pattern(const Surface& pattern, TPoint origin = {}, std::uint8_t rop2 = R2_COPYPEN) {
        return {Kind::Pattern, 0, &pattern, origin, rop2};
    }
    static Brush Hollow() { return {Kind::Hollow, 0, nullptr, {}, R2_COPYPEN}; }
    bool Draws() const { return kind == Kind::Solid || (kind == Kind::Pattern && pattern && !pattern->Empty()); }
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null, InsideFrame };

// A pen of width 1 draws single pixels (styled pens repeat their dash pattern from the start of
// each line). Wider pens draw solid, with round ends that include the end point.
struct Pen {
    Pixel color = 0;
    std::int32_t width = 1;
    PenStyle style = PenStyle::Solid;
    std::uint8_t rop2 = R2_COPYPEN;

    bool Draws() const { return style != PenStyle::Null; }
};

// ---- Pixels -------------------------------------------------------------------------------

// False when p lies outside the surface or the clip.
bool SetPixel(Surface& target, const Clip& clip, TPoint p, Pixel color);
// Empty outside the surface.
std::optional<Pixel> GetPixel(const Surface& source, TPoint p);

// ---- Areas --------------------------------------------------------------------------------

void FillRect(Surface& target, const Clip& clip, const TRect& rect, Pixel color);
void FillRect(Surface& target, const Clip& clip, const TRect& rect, const Brush& brush);
void FillRegion(Surface& target, const Clip& clip, const Region& area, const Brush& brush);
// A one-pixel frame along the inside of rect.
void FrameRect(Surface& target, const Clip& clip, const TRect& rect, const Brush& brush);
// Every pixel XOR mask (InvertRect: mask $FFFFFF).
void XorRect(Surface& target, const Clip& clip, const TRect& rect, Pixel mask);
void InvertRect(Surface& target, const Clip& clip, const TRect& rect);
// A dotted frame inside rect that inverts every other pixel; drawing it again removes it.
void DrawFocusRect(Surface& target, const Clip& clip, const TRect& rect);

// ---- Lines and figures --------------------------------------------------------------------

// A line from `from` towards `to`; the end point itself is not painted (for width 1).
void DrawLine(Surface& target, const Clip& clip, TPoint from, TPoint to, const Pen& pen);
// Lines between consecutive points.
void DrawPolyline(Surface& target, const Clip& clip, std::span<const TPoint> points, const Pen& pen);
// The interior (pixel centres inside) in the brush, then the closed outline in the pen.
void DrawPolygon(Surface& target, const Clip& clip, std::span<const TPoint> points, FillMode mode, const Pen& pen,
                 const Brush& brush);
// The rectangle is normalised. A width-1 pen draws the outline on the first and last columns and
// rows of rect, the brush fills the inside. A null pen leaves the outline out, and the fill is one
// pixel smaller to the right and below, as on the classic desktop.
void DrawRectangle(Surface& target, const Clip& clip, const TRect& rect, const Pen& pen, const Brush& brush);
// As DrawRectangle, with corners rounded by quarter ellipses of cornerWidth x cornerHeight.
void DrawRoundRect(Surface& target, const Clip& clip, const TRect& rect, std::int32_t cornerWidth,
                   std::int32_t cornerHeight, const Pen& pen, const Brush& brush);
void DrawEllipse(Surface& target, const Clip& clip, const TRect& rect, const Pen& pen, const Brush& brush);

// ---- Transfers ----------------------------------------------------------------------------

// Copies source's pixels of sourceRect to target with sourceRect's top-left at destination. Only
// the part of sourceRect inside the source surface is copied: target pixels whose source lies
// outside keep their colour. target and source may be the same surface, overlapping or not.
void CopyPixels(Surface& target, const Clip& clip, TPoint destination, const Surface& source,
                const TRect& sourceRect);
// As CopyPixels, leaving out source pixels equal to key.
void CopyPixelsKeyed(Surface& target, const Clip& clip, TPoint destination, const Surface& source,
                     const TRect& sourceRect, Pixel key);
// Scales sourceRect onto destRect by nearest neighbour: destination pixel i of n takes source
// pixel floor((2i + 1) * m / 2n) of m. A reversed rectangle (Right < Left or Bottom < Top) mirrors
// that axis. Source pixels outside the source surface, and pixels equal to key, are not drawn.
void StretchPixels(Surface& target, const Clip& clip, const TRect& destRect, const Surface& source,
                   const TRect& sourceRect, std::optional<Pixel> key = std::nullopt);
// Blends source over target with a constant opacity (0 leaves target, 255 copies), rounding to
// the nearest value; pixels equal to key are left out.
void BlendPixels(Surface& target, const Clip& clip, TPoint destination, const Surface& source,
                 const TRect& sourceRect, std::uint8_t alpha, std::optional<Pixel> key = std::nullopt);

// Applies a ternary raster operation (the classic ROP3 byte: bit P*4 + S*2 + D of rop gives the
// result for pattern bit P, source bit S and destination bit D) to destRect. source may be null
// when rop does not read it; sourceOrigin is the source point under destRect's top-left. Where
// the source is read but lies outside the source surface, the target is left as it is.
void TernaryRop(Surface& target, const Clip& clip, const TRect& destRect, const Surface* source,
                TPoint sourceOrigin, const Brush& pattern, std::uint8_t rop);
constexpr bool RopUsesSource(std::uint8_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
constexpr bool RopUsesPattern(std::uint8_t rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }
constexpr bool RopUsesDestination(std::uint8_t rop) { return (((rop >> 1) ^ rop) & 0x55) != 0; }

// 8-bit coverage (0 = none, 255 = full), e.g. a rasterised glyph.
struct CoverageMask {
    const std::uint8_t* data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t pitch = 0; // bytes from one row to the next
};
// Blends color into target through mask, with the mask's top-left at origin.
void BlendMask(Surface& target, const Clip& clip, TPoint origin, const CoverageMask& mask, Pixel color);

} // namespace vb::raster
