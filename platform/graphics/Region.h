#pragma once
// Region: a set of pixels kept as y-x banded rectangles, as the classic desktop's regions are.
//
// The rectangles are sorted top to bottom, and left to right within a band. Every rectangle of a
// band has the band's Top and Bottom, rectangles of one band neither overlap nor touch, and two
// bands that touch vertically never have the same columns (they would have been merged). So the
// form is canonical: two regions covering the same pixels have the same rectangles, and equality
// is a comparison of the lists.
//
// Shapes are built from pixel centres: a polygon, ellipse or rounded rectangle covers the pixels
// whose centre (x + 0.5, y + 0.5) lies inside it. A polygon along the edges of (0, 0)-(W, H)
// therefore covers exactly the rectangle (0, 0, W, H).
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vb {

enum class FillMode { Alternate, Winding };
enum class CombineOp { And, Or, Xor, Diff, Copy };
// What a region holds: nothing, one rectangle, or more.
enum class RegionKind { Null, Simple, Complex };

class Region {
public:
    // The most rows with sloped or curved edges that one shape may need; larger shapes raise
    // EOutOfResources instead of building a region of that many bands.
    static constexpr std::int64_t kMaxShapeRows = std::int64_t{1} << 22;

    Region() = default;
    // An empty or reversed rectangle gives the empty region.
    static Region FromRect(const TRect& rect);
    // The union of the rectangles; empty and reversed ones add nothing.
    static Region FromRects(std::span<const TRect> rects);
    // The polygon closes itself (the last point joins the first). Fewer than three points, or no
    // area, give the empty region. Raises EOutOfResources beyond kMaxShapeRows sloped rows.
    static Region FromPolygon(std::span<const TPoint> points, FillMode mode);
    // The ellipse inscribed in box; a reversed box is normalised first.
    static Region FromEllipse(const TRect& box);
    // box with corners rounded by quarter ellipses of cornerWidth x cornerHeight (clamped to the
    // box); a corner size of 0 or 1 gives square corners.
    static Region FromRoundRect(const TRect& box, std::int32_t cornerWidth, std::int32_t cornerHeight);

    // a op b. Copy gives a (b is not read).
    static Region Combine(const Region& a, const Region& b, CombineOp op);

    // Moves the region. Returns false, and leaves the region unchanged, when a coordinate would
    // leave the 32-bit range.
    bool Offset(std::int32_t dx, std::int32_t dy);
    // Keeps only the part inside rect.
    void IntersectRect(const TRect& rect);

    bool Contains(TPoint p) const;
    // True when any pixel of rect lies in the region.
    bool Intersects(const TRect& rect) const;
    // The smallest rectangle around the region; all zero when empty.
    TRect Bounds() const { return bounds_; }
    const std::vector<TRect>& Rects() const { return rects_; }
    bool IsEmpty() const { return rects_.empty(); }
    bool IsRect() const { return rects_.size() == 1; }
    RegionKind Kind() const {
        return rects_.empty() ? RegionKind::Null : rects_.size() == 1 ? RegionKind::Simple : RegionKind::Complex;
    }
    // Number of pixels covered.
    std::int64_t Area() const;

    friend bool operator==(const Region& a, const Region& b) { return a.rects_ == b.rects_; }

private:
    friend class RegionBuilder;
    std::vector<TRect> rects_;
    TRect bounds_{};
};

} // namespace vb
