#pragma once
// TPoint, TSize and TRect. Right and Bottom of a rectangle are exclusive.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace vb {

// Wraps a wide result to 32 bits, as the original platform's 32-bit integer arithmetic does.
constexpr std::int32_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
// Clamps a wide result into the 32-bit range, for geometry that must not wrap.
constexpr std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend constexpr bool operator==(TPoint, TPoint) = default;
};

struct TSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend constexpr bool operator==(TSize, TSize) = default;
};

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    // Width and height wrap like the platform's; use the 64-bit forms for loop bounds.
    constexpr std::int32_t Width() const { return Wrap32(std::int64_t{Right} - Left); }
    constexpr std::int32_t Height() const { return Wrap32(std::int64_t{Bottom} - Top); }
    constexpr std::int64_t Width64() const { return std::int64_t{Right} - Left; }
    constexpr std::int64_t Height64() const { return std::int64_t{Bottom} - Top; }
    // Empty when it covers no pixel: zero or negative width or height.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { return {l, t, r, b}; }
constexpr TRect Bounds(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) {
    return {l, t, Clamp32(std::int64_t{l} + w), Clamp32(std::int64_t{t} + h)};
}
constexpr TPoint Point(std::int32_t x, std::int32_t y) { return {x, y}; }

// The common part of a and b; an empty rectangle (all zero) when they do not overlap.
constexpr TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}
// The smallest rectangle holding both; an empty operand is ignored.
constexpr TRect UnionRect(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}
// Moves a rectangle; coordinates wrap to 32 bits like the platform's OffsetRect.
constexpr TRect OffsetRect(const TRect& r, std::int32_t dx, std::int32_t dy) {
    return {Wrap32(std::int64_t{r.Left} + dx), Wrap32(std::int64_t{r.Top} + dy), Wrap32(std::int64_t{r.Right} + dx),
            Wrap32(std::int64_t{r.Bottom} + dy)};
}
constexpr TRect InflateRect(const TRect& r, std::int32_t dx, std::int32_t dy) {
    return {Wrap32(std::int64_t{r.Left} - dx), Wrap32(std::int64_t{r.Top} - dy), Wrap32(std::int64_t{r.Right} + dx),
            Wrap32(std::int64_t{r.Bottom} + dy)};
}
// Swaps reversed edges so that Left <= Right and Top <= Bottom.
constexpr TRect NormalizeRect(const TRect& r) {
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

} // namespace vb
