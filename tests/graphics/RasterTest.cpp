/*
 * Checks the software drawing routines pixel by pixel on small in-memory surfaces. A test fills a
 * surface with a background colour, draws through a clip (a rectangle or a region), and compares
 * the result with a text picture, a list of points or a formula worked out for each pixel.
 * Rectangles are half-open throughout: the left and top edges belong to them, the right and bottom
 * edges do not. Many cases use coordinates near the limits of int, where plain 32-bit differences
 * would overflow.
 */
#include "platform/graphics/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace vb::raster {
namespace {

// Neither colour is 0, so a black pixel shows up as '?' in a picture and cannot pass for
// background or ink.
constexpr Pixel kBack = 0x00101010;
constexpr Pixel kInk = 0x00FF0000;

// A surface drawn as text: '.' for kBack, '#' for kInk, '?' for anything else.
std::vector<std::string> picture(const Surface& s) {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < s.Height(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < s.Width(); ++x) {
            const Pixel p = s.At(x, y);
            row += p == kBack ? '.' : p == kInk ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Pixels of a given colour, as points.
std::vector<TPoint> pointsOf(const Surface& s, Pixel p) {
    // Points come out row by row, left to right; a list compared with the result has to be in the
    // same order.
    std::vector<TPoint> out;
    for (std::int32_t y = 0; y < s.Height(); ++y)
        for (std::int32_t x = 0; x < s.Width(); ++x)
            if (s.At(x, y) == p) out.push_back({x, y});
    return out;
}

Pen inkPen() { return Pen{kInk, 1, PenStyle::Solid, R2_COPYPEN}; }

TEST(Raster, PixelsWithBoundsChecks) {
    Surface s(4, 3, kBack);
    // The result says whether the pixel was painted. On a 4 x 3 surface (3, 2) is the last pixel
    // and x = 4 is already outside.
    EXPECT_TRUE(SetPixel(s, s.Bounds(), {3, 2}, kInk));
    EXPECT_FALSE(SetPixel(s, s.Bounds(), {4, 2}, kInk));
    EXPECT_FALSE(SetPixel(s, s.Bounds(), {-1, 0}, kInk));
    EXPECT_FALSE(SetPixel(s, TRect{0, 0, 2, 2}, {3, 2}, kBack)); // outside the clip
    EXPECT_EQ(GetPixel(s, {3, 2}), kInk);
    // Reading outside the surface gives no value instead of some default colour.
    EXPECT_EQ(GetPixel(s, {INT_MAX, INT_MIN}), std::nullopt);
}

TEST(Raster, FillRectClipsToSurfaceAndClip) {
    Surface s(6, 4, kBack);
    // What is painted is the overlap of clip, rectangle and surface: columns 1 to 5 (the surface
    // ends at 6) and rows 1 and 2 (the clip ends at 3).
    FillRect(s, TRect{1, 0, 100, 3}, TRect{-50, 1, 50, 50}, kInk);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"......", ".#####", ".#####", "......"}));
    // Reversed, empty and far-away rectangles draw nothing.
    Surface t(6, 4, kBack);
    // A reversed rectangle counts as empty here and is not turned round, unlike in DrawRectangle
    // below.
    for (TRect rc : {TRect{5, 0, 1, 4}, TRect{0, 4, 6, 0}, TRect{2, 2, 2, 2}, TRect{INT_MIN, INT_MIN, INT_MIN + 1, 0},
                     TRect{INT_MAX - 1, 0, INT_MAX, 4}})
        FillRect(t, t.Bounds(), rc, kInk);
    EXPECT_EQ(pointsOf(t, kInk).size(), 0u);
}

TEST(Raster, FillWithARegionClip) {
    Surface s(6, 4, kBack);
    // The two blocks touch only at a distance, so filling the bounding box of the region instead
    // of its parts would show at once.
    const Region clip = Region::FromRects(std::vector<TRect>{{0, 0, 2, 2}, {4, 2, 6, 4}});
    FillRect(s, clip, s.Bounds(), kInk);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"##....", "##....", "....##", "....##"}));
}

TEST(Raster, PatternIsAlignedToTheBrushOrigin) {
    // 2 x 2 pattern: ink at (0, 0) only.
    Surface pattern(2, 2, kBack);
    pattern.At(0, 0) = kInk;
    Surface s(5, 3, kBack);
    // With origin (1, 0) the ink falls where x - 1 and y are both even: columns 1 and 3 in rows 0
    // and 2.
    FillRect(s, s.Bounds(), s.Bounds(), Brush::Pattern(pattern, {1, 0}));
    EXPECT_EQ(picture(s), (std::vector<std::string>{".#.#.", ".....", ".#.#."}));
    // Negative origins wrap the same way.
    Surface t(5, 3, kBack);
    // x + 3 and y + 2 are even for the same pixels as before, so the picture must be identical.
    FillRect(t, t.Bounds(), t.Bounds(), Brush::Pattern(pattern, {-3, -2}));
    EXPECT_EQ(picture(t), picture(s));
    // An 8 x 8 checker pattern fills exactly where x and y are both even or both odd.
    Surface checker(8, 8, kBack);
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0) checker.At(x, y) = kInk;
    // Starts as 0, which is neither pattern colour, so a pixel the fill misses fails the check.
    Surface big(48, 20, 0);
    FillRect(big, big.Bounds(), {3, 2, 45, 19}, Brush::Pattern(checker));
    for (std::int32_t y = 2; y < 19; ++y)
        for (std::int32_t x = 3; x < 45; ++x) ASSERT_EQ(big.At(x, y), (x + y) % 2 == 0 ? kInk : kBack);
}

TEST(Raster, PatternFillsOfWholeRowsAndPartsAgree) {
    // Whole-width fills take a faster path than partial ones; both must give the pattern's pixel
    // at (x - origin.X) mod w, (y - origin.Y) mod h.
    Surface pattern(4, 3);
    // Gives the twelve pattern pixels the distinct values 1 to 12, so a wrong row or column cannot
    // go unnoticed.
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 4; ++x) pattern.At(x, y) = static_cast<Pixel>(y * 4 + x + 1);
    for (TPoint origin : {TPoint{0, 0}, TPoint{3, 5}, TPoint{-7, -2}}) {
        // The whole surface, whole rows from row 4 down, and a part that begins and ends inside
        // the rows.
        for (TRect area : {TRect{0, 0, 37, 29}, TRect{0, 4, 37, 29}, TRect{5, 3, 30, 20}}) {
            Surface s(37, 29, kBack);
            FillRect(s, s.Bounds(), area, Brush::Pattern(pattern, origin));
            for (std::int32_t y = 0; y < 29; ++y)
                for (std::int32_t x = 0; x < 37; ++x) {
                    // The remainder in C++ takes the sign of the dividend, hence the + 4 and the
                    // second % 4. For x = 0 and origin.X = 3: -3 % 4 = -3, plus 4 is 1, so pattern
                    // column 1.
                    const Pixel expected = area.Contains({x, y}) ? pattern.At(((x - origin.X) % 4 + 4) % 4, ((y - origin.Y) % 3 + 3) % 3) : kBack;
                    ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
                }
        }
    }
}

TEST(Raster, FrameRectIsOnePixelInside) {
    Surface s(6, 5, kBack);
    // The rectangle ends at 5, so the frame's last column and row are 4.
    FrameRect(s, s.Bounds(), {1, 1, 5, 5}, Brush::Solid(kInk));
    EXPECT_EQ(picture(s), (std::vector<std::string>{"......", ".####.", ".#..#.", ".#..#.", ".####."}));
    // A one-pixel-high frame, XORed, toggles each pixel once.
    Surface t(4, 1, kBack);
    // Top and bottom edge are the same row here. Painting it twice would XOR the ink away again
    // and leave the background.
    FrameRect(t, t.Bounds(), {0, 0, 4, 1}, Brush::Solid(kBack ^ kInk, R2_XORPEN));
    EXPECT_EQ(picture(t), (std::vector<std::string>{"####"}));
}

TEST(Raster, InvertAndFocusRectUndoThemselves) {
    Surface s(9, 7, kBack);
    // A line of ink across the area makes the undo checks work on mixed contents, not on one flat
    // colour.
    for (std::int32_t x = 0; x < 9; ++x) s.At(x, 3) = kInk;
    const Surface before = s;
    InvertRect(s, s.Bounds(), {1, 1, 8, 6});
    // Only the low 24 bits flip: 0x00101010 becomes 0x00EFEFEF and the top byte stays 0.
    EXPECT_EQ(s.At(1, 1), kBack ^ 0x00FFFFFFu);
    EXPECT_EQ(s.At(0, 0), kBack);
    InvertRect(s, s.Bounds(), {1, 1, 8, 6});
    EXPECT_EQ(s, before);
    // The focus rectangle also toggles pixels, so drawing it a second time at the same place
    // removes it.
    DrawFocusRect(s, s.Bounds(), {1, 1, 8, 6});
    EXPECT_NE(s, before);
    EXPECT_EQ(s.At(2, 2), kBack); // inside is untouched
    EXPECT_NE(s.At(1, 1), kBack);
    EXPECT_EQ(s.At(2, 1), kBack); // every other pixel
    DrawFocusRect(s, s.Bounds(), {1, 1, 8, 6});
    EXPECT_EQ(s, before);
}

// One line and the pixels it must paint, listed in any order, since the test sorts them.
struct LineCase {
    TPoint from, to;
    std::vector<TPoint> pixels;
};

// The start is painted and the end is not, so direction matters: (5, 1) to (1, 1) paints column 5
// but not column 1. Equal ends paint nothing. From (0, 0) to (4, 2) the exact heights are 0, 0.5,
// 1 and 1.5, and the halves go down to the next row: 0, 1, 1, 2. The last line starts off the
// surface and still passes through the same pixels once it enters.
TEST(Raster, LinesLeaveOutTheirEndPoint) {
    const LineCase cases[] = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5, 1}, {1, 1}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {{3, 3}, {3, 3}, {}},
        {{-3, -3}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const LineCase& c : cases) {
        Surface s(6, 5, kBack);
        DrawLine(s, s.Bounds(), c.from, c.to, inkPen());
        std::vector<TPoint> expected = c.pixels;
        // Sorts by row and then by column, the order in which pointsOf scans the surface.
        std::sort(expected.begin(), expected.end(), [](TPoint a, TPoint b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
        EXPECT_EQ(pointsOf(s, kInk), expected) << c.from.X << "," << c.from.Y << " -> " << c.to.X << "," << c.to.Y;
    }
}

TEST(Raster, CutCornerDiagonalsTouchTheCorners) {
    // The diagonals of a flat menu frame: (W - 13, 0) to (W, 13) paints (W - 13 + i, i) for i < 13.
    const std::int32_t W = 30, H = 20;
    Surface s(W, H, kBack);
    DrawLine(s, s.Bounds(), {W - 13, 0}, {W, 13}, inkPen());
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(s.At(W - 13 + i, i), kInk) << i;
    // The total rules out stray pixels beside the diagonal, which the loop above would not see.
    EXPECT_EQ(pointsOf(s, kInk).size(), 13u);
}

TEST(Raster, HugeLinesCostOnlyTheirVisiblePart) {
    Surface s(50, 50, kBack);
    // The extent is 2^32 - 1 in each direction, too large for a 32-bit difference, and stepping
    // through it pixel by pixel would take over four thousand million steps.
    DrawLine(s, s.Bounds(), {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, inkPen());
    EXPECT_EQ(s.At(10, 10), kInk);
    EXPECT_EQ(s.At(49, 49), kInk);
    DrawLine(s, s.Bounds(), {INT_MAX, 0}, {INT_MIN, 0}, inkPen());
    EXPECT_EQ(s.At(0, 0), kInk);
    EXPECT_EQ(s.At(49, 0), kInk);
    Pen wide = inkPen();
    // A width of 5 centred on row 25 covers rows 23 to 27, so both ends of that span are checked,
    // and row 29 stays clear.
    wide.width = 5;
    DrawLine(s, s.Bounds(), {INT_MIN, 25}, {INT_MAX, 25}, wide);
    EXPECT_EQ(s.At(20, 23), kInk);
    EXPECT_EQ(s.At(20, 27), kInk);
    EXPECT_EQ(s.At(20, 29), kBack);
}

TEST(Raster, DashedLines) {
    Surface s(30, 1, kBack);
    Pen dot = inkPen();
    dot.style = PenStyle::Dot;
    // Dots are three pixels on and three off, counted from the start of the line. Twelve pixels
    // make two full periods, and the other 18 stay background.
    DrawLine(s, s.Bounds(), {0, 0}, {12, 0}, dot);
    EXPECT_EQ(picture(s)[0], "###...###..." + std::string(18, '.'));
}

TEST(Raster, RectangleWithPenAndBrush) {
    Surface s(7, 6, kBack);
    // The pen takes columns 1 to 5 and rows 1 to 4. The brush colour is neither background nor
    // ink, so the inside prints as '?'.
    DrawRectangle(s, s.Bounds(), {1, 1, 6, 5}, Pen{kInk, 1, PenStyle::Solid, R2_COPYPEN}, Brush::Solid(0x00000077));
    EXPECT_EQ(picture(s), (std::vector<std::string>{".......", ".#####.", ".#???#.", ".#???#.", ".#####.", "......."}));
    // Reversed corners are normalised.
    Surface t(7, 6, kBack);
    DrawRectangle(t, t.Bounds(), {6, 5, 1, 1}, Pen{kInk, 1, PenStyle::Solid, R2_COPYPEN}, Brush::Solid(0x00000077));
    EXPECT_EQ(t, s);
    // Without a pen the fill is one pixel smaller to the right and below.
    Surface u(7, 6, kBack);
    DrawRectangle(u, u.Bounds(), {1, 1, 6, 5}, Pen{0, 1, PenStyle::Null, R2_COPYPEN}, Brush::Solid(kInk));
    EXPECT_EQ(picture(u), (std::vector<std::string>{".......", ".####..", ".####..", ".####..", ".......", "......."}));
    // A hollow brush leaves the inside.
    Surface v(7, 6, kBack);
    DrawRectangle(v, v.Bounds(), {1, 1, 6, 5}, inkPen(), Brush::Hollow());
    EXPECT_EQ(picture(v), (std::vector<std::string>{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
}

TEST(Raster, WidePensAroundRectangles) {
    // A one-pixel outline of {5, 5, 15, 15} lies on columns 5 and 14. Three pixels centred on
    // these cover 4 to 6 and 13 to 15, which gives outer 4..16 and inner 7..13. InsideFrame grows
    // inwards only, covering 5 to 7 and 12 to 14, so inner is 8..12.
    struct Case {
        PenStyle style;
        TRect outer, inner; // outline covers outer less inner
    } cases[] = {
        {PenStyle::Solid, {4, 4, 16, 16}, {7, 7, 13, 13}},       // centred on the one-pixel outline
        {PenStyle::InsideFrame, {5, 5, 15, 15}, {8, 8, 12, 12}}, // kept inside the rectangle
    };
    for (const Case& c : cases) {
        Surface s(20, 20, kBack);
        DrawRectangle(s, s.Bounds(), {5, 5, 15, 15}, Pen{kInk, 3, c.style, R2_COPYPEN}, Brush::Solid(0x00000077));
        for (std::int32_t y = 0; y < 20; ++y)
            for (std::int32_t x = 0; x < 20; ++x) {
                // The inner rectangle lies within the outer one, so it has to be tested first.
                const Pixel expected = c.inner.Contains({x, y}) ? 0x00000077 : c.outer.Contains({x, y}) ? kInk : kBack;
                ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
            }
    }
}

TEST(Raster, LinesHonourARegionClip) {
    Surface s(10, 1, kBack);
    const Region clip = Region::FromRects(std::vector<TRect>{{0, 0, 3, 1}, {6, 0, 8, 1}});
    // The line itself covers pixels 0 to 9; the region lets through 0 to 2 and 6 to 7.
    DrawLine(s, clip, {0, 0}, {10, 0}, inkPen());
    EXPECT_EQ(picture(s)[0], "###...##..");
}

TEST(Raster, RoundRectOutlineAndPatternFill) {
    // Both checker colours differ from the black pen and from the background, so outline, fill and
    // bare corner can be told apart.
    Surface checker(8, 8, 0x0000FF);
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0) checker.At(x, y) = 0x00FFFF;
    Surface s(32, 40, kBack);
    DrawRoundRect(s, s.Bounds(), {0, 0, 32, 40}, 32, 5, Pen{0, 1, PenStyle::Solid, R2_COPYPEN},
                  Brush::Pattern(checker));
    // The corners are cut, the middle of each side is outline, the inside is the pattern.
    EXPECT_EQ(s.At(0, 0), kBack);
    EXPECT_EQ(s.At(31, 39), kBack);
    EXPECT_EQ(s.At(16, 0), 0u);
    EXPECT_EQ(s.At(16, 39), 0u);
    EXPECT_EQ(s.At(0, 20), 0u);
    EXPECT_EQ(s.At(31, 20), 0u);
    // 16 + 20 is even and 17 + 20 is odd, so the two neighbours show both checker colours, aligned
    // to (0, 0). The symmetry check below compares only background against painted, because
    // mirroring x to 31 - x swaps odd and even and with them the checker colours.
    EXPECT_EQ(s.At(16, 20), 0x00FFFFu);
    EXPECT_EQ(s.At(17, 20), 0x0000FFu);
    // Left-right symmetric.
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(s.At(x, y) == kBack, s.At(31 - x, y) == kBack) << x << "," << y;
}

TEST(Raster, PolygonFillAndOutline) {
    Surface s(8, 8, kBack);
    // The slanted side runs along x + y = 6, and a pixel is filled when its centre lies inside.
    // For (4, 0) the centre is (4.5, 0.5) with sum 5, which is inside; for (0, 5) it is (0.5, 5.5)
    // with sum 6, which is on the edge.
    const TPoint tri[] = {{0, 0}, {6, 0}, {0, 6}};
    DrawPolygon(s, s.Bounds(), tri, FillMode::Alternate, Pen{0, 1, PenStyle::Null, R2_COPYPEN}, Brush::Solid(kInk));
    EXPECT_EQ(s.At(0, 0), kInk);
    EXPECT_EQ(s.At(4, 0), kInk);
    EXPECT_EQ(s.At(0, 4), kInk);
    EXPECT_EQ(s.At(0, 5), kBack); // its centre lies on the slanted edge, which is not inside
    EXPECT_EQ(s.At(5, 5), kBack);
    Surface t(8, 8, kBack);
    DrawPolygon(t, t.Bounds(), tri, FillMode::Alternate, inkPen(), Brush::Hollow());
    // Every vertex is painted (each side leaves out its end, the next side starts there).
    EXPECT_EQ(t.At(0, 0), kInk);
    EXPECT_EQ(t.At(6, 0), kInk);
    EXPECT_EQ(t.At(0, 6), kInk);
}

TEST(Raster, CopyOnlyTransfersTheSourceInsideTheSurface) {
    Surface src(4, 3, kInk);
    Surface dst(6, 5, kBack);
    // Source rectangle hangs out to the left and below: only the inside part lands.
    CopyPixels(dst, dst.Bounds(), {1, 1}, src, {-2, 1, 3, 6});
    // Source columns -2 and -1 do not exist, so the first real one, column 0, lands at 1 + 2 = 3.
    // Source rows 1 and 2 land on rows 1 and 2, and the rows past the source's end change nothing.
    EXPECT_EQ(picture(dst), (std::vector<std::string>{"......", "...###", "...###", "......", "......"}));
    // Destination edges clip as well.
    Surface d2(3, 3, kBack);
    // Source columns 0 and 1 fall off the left edge, columns 2 and 3 land on 0 and 1, and only
    // source row 0 fits, on row 2.
    CopyPixels(d2, d2.Bounds(), {-2, 2}, src, src.Bounds());
    EXPECT_EQ(picture(d2), (std::vector<std::string>{"...", "...", "##."}));
    // Reversed and far-away rectangles copy nothing.
    Surface d3(3, 3, kBack);
    CopyPixels(d3, d3.Bounds(), {0, 0}, src, {3, 3, 0, 0});
    CopyPixels(d3, d3.Bounds(), {INT_MAX, INT_MIN}, src, src.Bounds());
    // Source (0, 0) would land at 0 - INT_MIN = 2^31, one more than an int can hold, so the offset
    // has to be worked out in a wider type.
    CopyPixels(d3, d3.Bounds(), {0, 0}, src, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_EQ(pointsOf(d3, kInk).size(), 0u); // the last one puts source (0, 0) far outside
}

TEST(Raster, CopyWithinOneSurfaceIsOverlapSafe) {
    // Shifts in both directions on each axis: a fixed copying order would overwrite source pixels
    // before reading them for some of these.
    for (TPoint shift : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}, TPoint{2, 2}, TPoint{-2, -1}}) {
        Surface s(8, 8);
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t x = 0; x < 8; ++x) s.At(x, y) = static_cast<Pixel>(y * 8 + x);
        const Surface before = s;
        // A 4 x 4 block two pixels from every edge, so no shift here pushes it off the surface.
        const TRect from{2, 2, 6, 6};
        for (bool regionClip : {false, true}) {
            // The first pass has changed the surface, so the second one needs the original
            // contents again.
            s = before;
            // Three parts with a gap at column 3 below row 4. Copying part by part is the risk:
            // with shift (0, 1) the top part writes row 3, and the lower parts then need the old
            // row 3 for their row 4.
            const Region clip = Region::FromRects(std::vector<TRect>{{0, 0, 8, 4}, {0, 4, 3, 8}, {4, 4, 8, 8}});
            if (regionClip)
                CopyPixels(s, clip, {from.Left + shift.X, from.Top + shift.Y}, s, from);
            else
                CopyPixels(s, s.Bounds(), {from.Left + shift.X, from.Top + shift.Y}, s, from);
            for (std::int32_t y = 0; y < 8; ++y)
                for (std::int32_t x = 0; x < 8; ++x) {
                    const bool inDest = x >= from.Left + shift.X && x < from.Right + shift.X &&
                                        y >= from.Top + shift.Y && y < from.Bottom + shift.Y;
                    const bool clipped = regionClip && !clip.Contains({x, y});
                    // Always read from the untouched copy. Pixels outside the destination, and
                    // those the region holds back, keep their old value, including the source
                    // block itself.
                    const Pixel expected = inDest && !clipped ? before.At(x - shift.X, y - shift.Y) : before.At(x, y);
                    ASSERT_EQ(s.At(x, y), expected) << shift.X << "," << shift.Y << " at " << x << "," << y;
                }
        }
    }
}

TEST(Raster, KeyedCopyLeavesTheKeyOut) {
    Surface src(3, 1, kInk);
    src.At(1, 0) = 0x00123456;
    Surface dst(3, 1, kBack);
    // The middle source pixel equals the key, so the background stays visible there.
    CopyPixelsKeyed(dst, dst.Bounds(), {0, 0}, src, src.Bounds(), 0x00123456);
    EXPECT_EQ(picture(dst), (std::vector<std::string>{"#.#"}));
}

TEST(Raster, StretchNearestNeighbour) {
    Surface src(2, 2);
    src.At(0, 0) = 1;
    src.At(1, 0) = 2;
    src.At(0, 1) = 3;
    src.At(1, 1) = 4;
    Surface dst(4, 4, kBack);
    // A target pixel takes the source pixel under its centre, (2 * i + 1) * 2 / 8 rounded down: i
    // = 1 gives 6 / 8 = 0 and i = 2 gives 10 / 8 = 1, so each source pixel becomes a 2 x 2 block.
    StretchPixels(dst, dst.Bounds(), dst.Bounds(), src, src.Bounds());
    const Pixel expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y), expected[y][x]);
    // Shrinking 6 -> 3 takes the middle of each pair of source columns: 1, 3, 5.
    Surface row(6, 1);
    for (std::int32_t x = 0; x < 6; ++x) row.At(x, 0) = static_cast<Pixel>(x);
    Surface small(3, 1, kBack);
    // (2 * i + 1) * 6 / 6 gives 1, 3 and 5 for i = 0, 1 and 2.
    StretchPixels(small, small.Bounds(), small.Bounds(), row, row.Bounds());
    EXPECT_EQ(small.At(0, 0), 1u);
    EXPECT_EQ(small.At(1, 0), 3u);
    EXPECT_EQ(small.At(2, 0), 5u);
    // A reversed destination mirrors.
    Surface mirrored(6, 1, kBack);
    StretchPixels(mirrored, mirrored.Bounds(), {6, 0, 0, 1}, row, row.Bounds());
    for (std::int32_t x = 0; x < 6; ++x) EXPECT_EQ(mirrored.At(x, 0), static_cast<Pixel>(5 - x));
    // With a key, keyed source pixels stay out.
    Surface keyed(4, 4, kBack);
    // Value 4 fills the bottom right quarter in the unkeyed stretch above, so that is the quarter
    // left as background.
    StretchPixels(keyed, keyed.Bounds(), keyed.Bounds(), src, src.Bounds(), Pixel{4});
    EXPECT_EQ(keyed.At(3, 3), kBack);
    EXPECT_EQ(keyed.At(0, 0), 1u);
}

TEST(Raster, StretchMatchesTheMappingUnderClipsAndEdges) {
    // The clip has gaps between its parts, so rows are cut into pieces that start in the middle of
    // the mapping.
    const Region clip = Region::FromRects(std::vector<TRect>{{0, 0, 40, 6}, {3, 6, 9, 40}, {12, 9, 40, 40}});
    // In the case from 34 to 32 columns the mapping is (2 * i + 1) * 34 / 64. It gives 7 for i = 7
    // but 9 for i = 8, and 24 for i = 23 but 26 for i = 24: columns 8 and 25 are dropped, and
    // those between follow one another.
    struct Case {
        std::int32_t sourceWidth, sourceHeight;
        TRect dest, source;
    } cases[] = {
        {5, 4, {0, 0, 20, 20}, {0, 0, 5, 4}},    // enlarge
        {5, 4, {2, 1, 5, 18}, {0, 0, 5, 4}},     // shrink across, enlarge down
        {5, 4, {0, 0, 20, 20}, {-2, 1, 7, 3}},   // source partly outside
        {5, 4, {19, 20, 0, 0}, {0, 0, 5, 4}},    // mirrored both ways
        {5, 4, {3, 0, 8, 30}, {0, 0, 5, 4}},     // the same width: rows copied whole
        {34, 20, {0, 0, 32, 21}, {0, 0, 34, 20}}, // a small shrink across: runs of columns
        {34, 20, {32, 21, 0, 0}, {0, 0, 34, 20}}, // the same, mirrored
        {34, 20, {1, 2, 38, 9}, {0, 0, 34, 20}},  // a small enlargement across, a shrink down
    };
    for (const Case& c : cases) {
        Surface src(c.sourceWidth, c.sourceHeight);
        for (std::int32_t y = 0; y < c.sourceHeight; ++y)
            for (std::int32_t x = 0; x < c.sourceWidth; ++x) src.At(x, y) = static_cast<Pixel>(y * c.sourceWidth + x + 1);
        for (const bool keyed : {false, true}) {
            // Sources are numbered from 1, so exactly one pixel of each carries the key.
            const Pixel key = 7;
            Surface s(40, 40, kBack);
            if (keyed) StretchPixels(s, clip, c.dest, src, c.source, key);
            else StretchPixels(s, clip, c.dest, src, c.source);
            const TRect d = NormalizeRect(c.dest), sr = NormalizeRect(c.source);
            // Mirrored only if exactly one of the two rectangles is reversed; reversing both
            // cancels out.
            const bool mx = (c.dest.Right < c.dest.Left) != (c.source.Right < c.source.Left);
            const bool my = (c.dest.Bottom < c.dest.Top) != (c.source.Bottom < c.source.Top);
            for (std::int32_t y = 0; y < 40; ++y)
                for (std::int32_t x = 0; x < 40; ++x) {
                    Pixel expected = kBack;
                    if (d.Contains({x, y}) && clip.Contains({x, y})) {
                        std::int64_t i = x - d.Left, j = y - d.Top;
                        if (mx) i = d.Width() - 1 - i;
                        if (my) j = d.Height() - 1 - j;
                        // Worked out in 64 bits, with the source's left edge added after the
                        // division so that a negative edge does not disturb the rounding. For the
                        // source from -2 to 7 over 20 columns, i = 3 gives -2 + 63 / 40 = -1,
                        // which is outside and stays background, and i = 4 gives -2 + 81 / 40 = 0.
                        const std::int64_t sx = sr.Left + (2 * i + 1) * sr.Width() / (2 * d.Width());
                        const std::int64_t sy = sr.Top + (2 * j + 1) * sr.Height() / (2 * d.Height());
                        if (sx >= 0 && sx < c.sourceWidth && sy >= 0 && sy < c.sourceHeight)
                            expected = src.At(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy));
                        if (keyed && expected == key) expected = kBack;
                    }
                    ASSERT_EQ(s.At(x, y), expected) << x << "," << y << " case " << (&c - cases) << (keyed ? " keyed" : "");
                }
        }
    }
}

TEST(Raster, StretchWithHugeRectanglesDoesNotOverflow) {
    Surface src(4, 4, kInk);
    Surface dst(8, 8, kBack);
    // Target column 0 is i = 2^31 here, so (2 * i + 1) * width is (2^32 + 1) * (2^32 - 1) = 2^64 -
    // 1, beyond even a signed 64-bit integer. The test asks only that the calls return; it checks
    // no pixels.
    StretchPixels(dst, dst.Bounds(), {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, src, {INT_MIN, 0, INT_MAX, 4});
    StretchPixels(dst, dst.Bounds(), {0, 0, 8, 8}, src, {INT_MAX, INT_MAX, INT_MIN, INT_MIN});
    SUCCEED();
}

TEST(Raster, BlendWithConstantOpacity) {
    Surface src(1, 1, 0x00FF8000);
    Surface dst(1, 1, 0x00000080);
    BlendPixels(dst, dst.Bounds(), {0, 0}, src, src.Bounds(), 128);
    // (255 * 128 + 0 * 127 + 127) / 255 = 128; (128 * 128 + 127) / 255 = 64; (128 * 127 + 127) / 255 = 64.
    EXPECT_EQ(dst.At(0, 0), 0x00804040u);
    Surface same(1, 1, 0x00000080);
    // The ends of the range are exact: opacity 0 leaves the target as it was, and 255 gives the
    // source colour without a rounding error.
    BlendPixels(same, same.Bounds(), {0, 0}, src, src.Bounds(), 0);
    EXPECT_EQ(same.At(0, 0), 0x00000080u);
    BlendPixels(same, same.Bounds(), {0, 0}, src, src.Bounds(), 255);
    EXPECT_EQ(same.At(0, 0), 0x00FF8000u);
}

TEST(Raster, TernaryRops) {
    Surface src(2, 1);
    src.At(0, 0) = 0x00F0F0F0;
    src.At(1, 0) = 0x000F0F0F;
    // In a rop code the bit numbered 4 * pattern + 2 * source + destination is the result for that
    // combination of bits. 0x88 has bits 3 and 7 set, the two where source and destination are
    // both 1, whatever the pattern. The inverting codes are expected to leave the top byte 0.
    struct Case {
        std::uint8_t rop;
        Pixel expected0, expected1;
    } cases[] = {
        {0xCC, 0x00F0F0F0, 0x000F0F0F}, // source copy
        {0x33, 0x000F0F0F, 0x00F0F0F0}, // not source
        {0x88, 0x00F00000, 0x000F0000}, // source and destination
        {0xEE, 0x00FFF0F0, 0x00FF0F0F}, // source or destination
        {0x66, 0x000FF0F0, 0x00F00F0F}, // source xor destination
        {0xF0, 0x00000077, 0x00000077}, // pattern copy
        {0x5A, 0x00FF0077, 0x00FF0077}, // pattern xor destination
        {0x55, 0x0000FFFF, 0x0000FFFF}, // invert
        {0x00, 0x00000000, 0x00000000},
        {0xFF, 0x00FFFFFF, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        Surface dst(2, 1, 0x00FF0000);
        TernaryRop(dst, dst.Bounds(), dst.Bounds(), &src, {0, 0}, Brush::Solid(0x00000077), c.rop);
        EXPECT_EQ(dst.At(0, 0), c.expected0) << int(c.rop);
        EXPECT_EQ(dst.At(1, 0), c.expected1) << int(c.rop);
    }
    // Where the source lies outside its surface, the target keeps its pixels.
    Surface dst(3, 1, 0x00FF0000);
    TernaryRop(dst, dst.Bounds(), dst.Bounds(), &src, {-1, 0}, Brush::Solid(0), 0x33);
    EXPECT_EQ(dst.At(0, 0), 0x00FF0000u);
    // With the source starting at -1, target pixel 1 reads source pixel 0 and pixel 2 reads source
    // pixel 1, each inverted by 0x33.
    EXPECT_EQ(dst.At(1, 0), 0x000F0F0Fu);
    EXPECT_EQ(dst.At(2, 0), 0x00F0F0F0u);
}

TEST(Raster, CoverageMaskBlends) {
    const std::uint8_t cov[] = {0, 128, 255, 7};
    Surface s(3, 1, 0);
    // Placed at -1, the mask loses its first value and pixel 0 gets 128. White over black then
    // gives the coverage itself: (255 * 128 + 127) / 255 = 128 = 0x80, in each channel.
    BlendMask(s, s.Bounds(), {-1, 0}, CoverageMask{cov, 4, 1, 4}, 0x00FFFFFF);
    EXPECT_EQ(s.At(0, 0), 0x00808080u);
    EXPECT_EQ(s.At(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(s.At(2, 0), 0x00070707u);
}

} // namespace
} // namespace vb::raster
