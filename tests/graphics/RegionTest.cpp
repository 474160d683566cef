/*
 * Checks regions from the outside: each case builds them from rectangles, polygons, ellipses or
 * rounded rectangles, combines, moves or clips them, and compares the outcome with literals or
 * with a region built another way. The pixels helper samples a box through Contains and so shows
 * what is covered, while expectCanonical walks Rects and shows how it is stored. Comparing with ==
 * relies on equal pixel sets having one stored form. Rectangles are half-open: the right column
 * and the bottom row lie outside.
 */
#include "platform/core/Exceptions.h"
#include "platform/graphics/Region.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vb {
namespace {

// The pixel set of a region inside box, row by row, as '#' and '.'.
std::vector<std::string> pixels(const Region& r, const TRect& box) {
    std::vector<std::string> rows;
    for (std::int32_t y = box.Top; y < box.Bottom; ++y) {
        std::string row;
        for (std::int32_t x = box.Left; x < box.Right; ++x) row += r.Contains({x, y}) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Checks the banded form: sorted bands, disjoint non-touching rects in a band, no mergeable bands.
void expectCanonical(const Region& r) {
    // A failed ASSERT leaves only this helper; the test that called it carries on. An empty region
    // skips the loop and must then report TRect{} as its bounds.
    const auto& rects = r.Rects();
    TRect bounds{};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        ASSERT_FALSE(rects[i].IsEmpty());
        // The fold starts from the empty rectangle, so for a region away from the origin it needs
        // UnionRect to leave an empty operand out.
        bounds = UnionRect(bounds, rects[i]);
        if (i == 0) continue;
        const TRect& a = rects[i - 1];
        const TRect& b = rects[i];
        // Comparing neighbours is enough to order the whole list. An equal Top means the same
        // band, where a gap of at least one column is required: right edge 5 followed by left edge
        // 5 fails. Bands may touch, as with bottom 4 followed by top 4.
        if (a.Top == b.Top) {
            ASSERT_EQ(a.Bottom, b.Bottom);
            ASSERT_LT(a.Right, b.Left) << "rects of a band must neither overlap nor touch";
        } else {
            ASSERT_LE(a.Bottom, b.Top);
        }
    }
    EXPECT_EQ(r.Bounds(), bounds);
}

TEST(Region, EmptyAndReversedRectanglesGiveTheEmptyRegion) {
    // In order: all zero, no width, no height, left beyond right, top beyond bottom. FromRect does
    // not swap reversed edges, unlike FromEllipse further down.
    for (TRect rc : {TRect{}, TRect{5, 5, 5, 9}, TRect{5, 5, 9, 5}, TRect{9, 0, 5, 4}, TRect{0, 9, 4, 5}}) {
        Region r = Region::FromRect(rc);
        EXPECT_TRUE(r.IsEmpty());
        EXPECT_EQ(r.Kind(), RegionKind::Null);
        EXPECT_EQ(r.Bounds(), TRect{});
        EXPECT_FALSE(r.Contains({5, 5}));
    }
}

TEST(Region, SingleRectangle) {
    Region r = Region::FromRect({1, 2, 5, 7});
    EXPECT_EQ(r.Kind(), RegionKind::Simple);
    EXPECT_EQ(r.Bounds(), (TRect{1, 2, 5, 7}));
    EXPECT_TRUE(r.Contains({1, 2}));
    EXPECT_TRUE(r.Contains({4, 6}));
    EXPECT_FALSE(r.Contains({5, 6}));
    EXPECT_FALSE(r.Contains({4, 7}));
    EXPECT_EQ(r.Area(), 20);
}

TEST(Region, UnionWithItselfMovedByFourFour) {
    const std::int32_t W = 20, H = 10;
    Region a = Region::FromRect({0, 0, W, H});
    Region b = a;
    ASSERT_TRUE(b.Offset(4, 4));
    Region u = Region::Combine(a, b, CombineOp::Or);
    expectCanonical(u);
    // Rows 0-3 come from a alone, rows 4-9 span both (columns 0-23), rows 10-13 come from b alone.
    // A new band starts where the covered columns change.
    const std::vector<TRect> expected = {{0, 0, W, 4}, {0, 4, W + 4, H}, {4, H, W + 4, H + 4}};
    EXPECT_EQ(u.Rects(), expected);
    EXPECT_EQ(u.Bounds(), (TRect{0, 0, W + 4, H + 4}));
    EXPECT_EQ(u.Kind(), RegionKind::Complex);
}

struct CombineCase {
    const char* name;
    CombineOp op;
    std::vector<std::string> expected; // over (0,0)-(6,4)
};

TEST(Region, CombineOperations) {
    // a = columns 0-3 rows 0-2, b = columns 2-5 rows 1-3.
    const Region a = Region::FromRect({0, 0, 4, 3});
    const Region b = Region::FromRect({2, 1, 6, 4});
    // Diff keeps what is in a but not in b, so row 1 leaves columns 0-1. Copy ignores b, so row 3,
    // which only b covers, stays empty.
    const CombineCase cases[] = {
        {"and", CombineOp::And, {"......", "..##..", "..##..", "......"}},
        {"or", CombineOp::Or, {"####..", "######", "######", "..####"}},
        {"xor", CombineOp::Xor, {"####..", "##..##", "##..##", "..####"}},
        {"diff", CombineOp::Diff, {"####..", "##....", "##....", "......"}},
        {"copy", CombineOp::Copy, {"####..", "####..", "####..", "......"}},
    };
    for (const CombineCase& c : cases) {
        const Region r = Region::Combine(a, b, c.op);
        EXPECT_EQ(pixels(r, {0, 0, 6, 4}), c.expected) << c.name;
        expectCanonical(r);
    }
}

TEST(Region, CombineKeepsTheCanonicalForm) {
    // Two halves of one rectangle join into one rectangle; equal pixel sets compare equal.
    const Region left = Region::FromRect({0, 0, 5, 10});
    const Region right = Region::FromRect({5, 0, 10, 10});
    const Region whole = Region::Combine(left, right, CombineOp::Or);
    EXPECT_EQ(whole, Region::FromRect({0, 0, 10, 10}));
    EXPECT_TRUE(whole.IsRect());
    const Region top = Region::FromRect({0, 0, 10, 5});
    const Region bottom = Region::FromRect({0, 5, 10, 10});
    // The seam now runs between rows: bands 0-4 and 5-9 have equal columns and must merge, or ==
    // would see two rectangles against one.
    EXPECT_EQ(Region::Combine(top, bottom, CombineOp::Or), whole);
    // Removing everything leaves the empty region.
    EXPECT_TRUE(Region::Combine(whole, Region::FromRect({-1, -1, 11, 11}), CombineOp::Diff).IsEmpty());
    // A xor with itself is empty.
    EXPECT_TRUE(Region::Combine(whole, whole, CombineOp::Xor).IsEmpty());
}

TEST(Region, FromRectsIsTheUnion) {
    // The first two overlap in pixel (2,2), the third stands apart, and the last two, without
    // width and reversed, must add nothing.
    const std::vector<TRect> rects = {{0, 0, 3, 3}, {2, 2, 5, 5}, {10, 0, 12, 1}, {7, 7, 7, 9}, {4, 0, 1, 9}};
    const Region r = Region::FromRects(rects);
    expectCanonical(r);
    Region expected;
    for (const TRect& rc : rects) expected = Region::Combine(expected, Region::FromRect(rc), CombineOp::Or);
    EXPECT_EQ(r, expected);
    EXPECT_EQ(r.Area(), 9 + 9 - 1 + 2);
}

TEST(Region, PolygonOfARectangleCoversExactlyTheRectangle) {
    const std::int32_t W = 37, H = 23;
    const TPoint pts[] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        const Region r = Region::FromPolygon(pts, mode);
        EXPECT_EQ(r, Region::FromRect({0, 0, W, H}));
    }
}

TEST(Region, CutCornerPolygon) {
    const std::int32_t W = 40, H = 30;
    // The first point is repeated at the end, and that extra edge of no length must not change the
    // fill. The 45-degree cuts run through pixel centres: such a tie counts as outside on the
    // right edge and inside on the left.
    const TPoint pts[] = {{0, 0}, {W - 12, 0}, {W, 12}, {W, H}, {12, H}, {0, H - 12}, {0, 0}};
    const Region r = Region::FromPolygon(pts, FillMode::Alternate);
    expectCanonical(r);
    EXPECT_EQ(r.Bounds(), (TRect{0, 0, W, H}));
    for (std::int32_t y = 0; y < H; ++y) {
        // Top-right cut: row y < 12 ends before column W - 12 + y.
        const std::int32_t right = y < 12 ? W - 12 + y : W;
        // Bottom-left cut: row y >= H - 12 starts at column y - (H - 12).
        const std::int32_t left = y >= H - 12 ? y - (H - 12) : 0;
        for (std::int32_t x = -1; x <= W; ++x)
            EXPECT_EQ(r.Contains({x, y}), x >= left && x < right) << "pixel " << x << "," << y;
    }
    // The square corners stay square.
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_TRUE(r.Contains({W - 1, H - 1}));
    EXPECT_FALSE(r.Contains({W - 1, 0}));
    EXPECT_FALSE(r.Contains({0, H - 1}));
}

TEST(Region, PolygonFillModes) {
    // A five-pointed star drawn in one stroke: its centre is outside with Alternate, inside with
    // Winding.
    const TPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    // From (50,50) to the right two edges are crossed, both running downwards: an even count, so
    // outside for Alternate, but a winding of 2, so inside for Winding. At (50,10), in the upper
    // tip, it is one edge, and both modes agree.
    const Region alt = Region::FromPolygon(star, FillMode::Alternate);
    const Region win = Region::FromPolygon(star, FillMode::Winding);
    EXPECT_FALSE(alt.Contains({50, 50}));
    EXPECT_TRUE(win.Contains({50, 50}));
    EXPECT_TRUE(alt.Contains({50, 10}));
    EXPECT_TRUE(win.Contains({50, 10}));
    EXPECT_EQ(Region::Combine(alt, win, CombineOp::Diff), Region());
    expectCanonical(alt);
    expectCanonical(win);
}

TEST(Region, DegeneratePolygons) {
    const std::vector<std::vector<TPoint>> cases = {
        {},
        {{1, 1}},
        {{1, 1}, {5, 5}},
        {{0, 0}, {10, 0}, {20, 0}},   // flat
        {{0, 0}, {5, 5}, {10, 10}},   // a line
        {{3, 0}, {3, 10}, {3, 5}},    // vertical, no area
    };
    for (const auto& pts : cases) EXPECT_TRUE(Region::FromPolygon(pts, FillMode::Alternate).IsEmpty()) << pts.size();
}

TEST(Region, HugePolygonsAreRefusedOrCheap) {
    // A huge axis-aligned polygon is a single band, whatever its size.
    const TPoint big[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    // The width is INT_MAX - INT_MIN = 4294967295, which does not fit 32 signed bits, so
    // differences of coordinates need a wider type.
    const Region r = Region::FromPolygon(big, FillMode::Winding);
    EXPECT_EQ(r, Region::FromRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
    // A huge sloped one would need billions of bands.
    const TPoint tri[] = {{0, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    EXPECT_THROW(Region::FromPolygon(tri, FillMode::Alternate), EOutOfResources);
}

TEST(Region, Ellipse) {
    const Region e = Region::FromEllipse({0, 0, 10, 6});
    expectCanonical(e);
    EXPECT_EQ(pixels(e, {0, 0, 10, 6}), (std::vector<std::string>{"..######..", ".########.", "##########",
                                                                   "##########", ".########.", "..######.."}));
    // Symmetric left-right and top-bottom.
    const Region big = Region::FromEllipse({0, 0, 41, 27});
    for (std::int32_t y = 0; y < 27; ++y)
        for (std::int32_t x = 0; x < 41; ++x) {
            ASSERT_EQ(big.Contains({x, y}), big.Contains({40 - x, y}));
            ASSERT_EQ(big.Contains({x, y}), big.Contains({x, 26 - y}));
        }
    EXPECT_EQ(Region::FromEllipse({10, 10, 0, 0}), Region::FromEllipse({0, 0, 10, 10}));
}

TEST(Region, RoundRectCornersAndClamping) {
    // The corner sizes are full widths of the corner ellipse: 4 means a radius of 2, so the
    // straight edges begin at column 2 and row 2.
    const Region rr = Region::FromRoundRect({0, 0, 12, 8}, 4, 4);
    EXPECT_FALSE(rr.Contains({0, 0}));
    EXPECT_FALSE(rr.Contains({11, 7}));
    EXPECT_TRUE(rr.Contains({2, 0}));
    EXPECT_TRUE(rr.Contains({0, 2}));
    EXPECT_TRUE(rr.Contains({6, 4}));
    // Corners of 0 or 1 are square; oversized corners are clamped to the box.
    EXPECT_EQ(Region::FromRoundRect({0, 0, 12, 8}, 1, 1), Region::FromRect({0, 0, 12, 8}));
    EXPECT_EQ(Region::FromRoundRect({0, 0, 12, 8}, 100, 100), Region::FromEllipse({0, 0, 12, 8}));
}

TEST(Region, OffsetComputesWideAndRefusesToWrap) {
    Region r = Region::FromRect({0, 0, 10, 10});
    EXPECT_TRUE(r.Offset(-5, 7));
    EXPECT_EQ(r.Bounds(), (TRect{-5, 7, 5, 17}));
    const Region before = r;
    // From (-5,7)-(5,17), the first call overflows Right and the second underflows Left. In the
    // third, Top would fit at INT_MAX - 3 but Bottom would reach INT_MAX + 7, so both edges need
    // the check.
    EXPECT_FALSE(r.Offset(INT_MAX, 0));
    EXPECT_FALSE(r.Offset(INT_MIN, 0));
    EXPECT_FALSE(r.Offset(0, INT_MAX - 10));
    EXPECT_EQ(r, before);
    Region empty;
    EXPECT_TRUE(empty.Offset(INT_MAX, INT_MAX));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Region, IntersectRectAndIntersects) {
    const TPoint pts[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    Region u = Region::Combine(Region::FromPolygon(pts, FillMode::Alternate), Region::FromRect({10, 10, 30, 30}),
                               CombineOp::Or);
    EXPECT_TRUE(u.Intersects({25, 25, 26, 26}));
    // This box lies inside Bounds, (0,0)-(30,30), but beside both squares, so a test against the
    // bounds alone would say yes. The next one has no width and meets nothing, although it lies
    // within the region.
    EXPECT_FALSE(u.Intersects({25, 0, 30, 5}));
    EXPECT_FALSE(u.Intersects({25, 25, 25, 26}));
    u.IntersectRect({15, 0, 40, 15});
    expectCanonical(u);
    // What is left is columns 15-19 in rows 0-9 and columns 15-29 in rows 10-14.
    EXPECT_EQ(u, Region::FromRects(std::vector<TRect>{{15, 0, 20, 10}, {15, 10, 30, 15}}));
    u.IntersectRect({100, 100, 200, 200});
    EXPECT_TRUE(u.IsEmpty());
}

TEST(Region, ContainsOnAComplexRegion) {
    // Two rectangles share a band with a gap at columns 2-3, and rows 2-4 have no band, so a
    // lookup must cope with holes in both directions.
    const Region r = Region::FromRects(std::vector<TRect>{{0, 0, 2, 2}, {4, 0, 6, 2}, {1, 5, 3, 6}});
    EXPECT_EQ(pixels(r, {0, 0, 6, 6}),
              (std::vector<std::string>{"##..##", "##..##", "......", "......", "......", ".##..."}));
}

} // namespace
} // namespace vb
