/*
 * Checks the drawing calls by their results: a test draws into a small bitmap of known colour,
 * then reads pixels, return values or bounding boxes back and compares them with figures worked
 * out by hand. MemoryDC supplies the DC and its bitmap, CountColor and InkBounds measure what was
 * drawn, and a surface DC stands in where drawing goes through a window's clip. Rectangles here
 * leave out their right and bottom edges, so {5, 8, 30, 12} covers columns 5 to 29. Tables of
 * cases run one body over many modes, and objects made by a test are deleted after they are
 * deselected.
 */
#include "GdiTestSupport.h"

#include <functional>
#include <limits>
#include <vector>

namespace vb {
namespace {

using test::CountColor;
using test::MemoryDC;

// With BF_TOP alone the edge is two rows deep: row 8 takes the outer colour, row 9 the inner one.
// Columns 5 to 29 are drawn, and the odd background colour shows up a pixel too many on either
// side or in rows 7 and 10.
TEST(Drawing, EtchedTopEdgeIsShadowThenHighlightAcrossTheWholeWidth) {
    MemoryDC m(40, 20, 0x123456);
    TRect r{5, 8, 30, 12};
    ASSERT_TRUE(DrawEdge(m.dc(), &r, EDGE_ETCHED, BF_TOP));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 5 && x < 30;
        EXPECT_EQ(m.at(x, 8), inside ? shadow : 0x123456u) << x;
        EXPECT_EQ(m.at(x, 9), inside ? highlight : 0x123456u) << x;
        EXPECT_EQ(m.at(x, 7), 0x123456u);
        EXPECT_EQ(m.at(x, 10), 0x123456u);
    }
    EXPECT_EQ(r, (TRect{5, 8, 30, 12})) << "the rectangle is left alone without BF_ADJUST";
}

TEST(Drawing, EdgesOnAllSides) {
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct Case {
        UINT edge;
        // Expected colours of the two one-pixel rings: the outer lies in rows and columns 0 and 9,
        // the inner in 1 and 8. TL is the top and left side, BR the bottom and right.
        COLORREF outerTL, outerBR, innerTL, innerBR;
    };
    const Case cases[] = {
        {EDGE_RAISED, light, dark, hi, shadow},
        {EDGE_SUNKEN, shadow, hi, dark, light},
        {EDGE_ETCHED, shadow, hi, hi, shadow},
        {EDGE_BUMP, light, dark, dark, light},
    };
    for (const Case& c : cases) {
        MemoryDC m(10, 10, 0x000001);
        TRect r{0, 0, 10, 10};
        ASSERT_TRUE(DrawEdge(m.dc(), &r, c.edge, BF_RECT | BF_MIDDLE | BF_ADJUST));
        // BF_ADJUST takes both rings off each side, so 0..10 becomes 2..8: the area left for
        // content.
        EXPECT_EQ(r, (TRect{2, 2, 8, 8})) << c.edge;
        EXPECT_EQ(m.at(0, 0), c.outerTL) << c.edge;
        EXPECT_EQ(m.at(5, 0), c.outerTL) << c.edge;
        EXPECT_EQ(m.at(0, 5), c.outerTL) << c.edge;
        EXPECT_EQ(m.at(9, 0), c.outerBR) << "top-right corner belongs to the right side";
        EXPECT_EQ(m.at(0, 9), c.outerBR) << "bottom-left corner belongs to the bottom side";
        EXPECT_EQ(m.at(9, 5), c.outerBR) << c.edge;
        EXPECT_EQ(m.at(5, 9), c.outerBR) << c.edge;
        EXPECT_EQ(m.at(1, 1), c.innerTL) << c.edge;
        EXPECT_EQ(m.at(5, 1), c.innerTL) << c.edge;
        EXPECT_EQ(m.at(8, 5), c.innerBR) << c.edge;
        EXPECT_EQ(m.at(5, 8), c.innerBR) << c.edge;
        EXPECT_EQ(m.at(5, 5), face) << "BF_MIDDLE fills with the button face";
    }
}

TEST(Drawing, PatBltAndFillRectFillExactlyTheRectangle) {
    MemoryDC m(20, 20, 0xFFFFFF);
    const HBRUSH red = CreateSolidBrush(clRed);
    const HGDIOBJ old = SelectObject(m.dc(), red);
    struct Case {
        const char* what;
        // The lambdas hold m by reference and run later, in the loop below, so m has to outlive
        // the table.
        std::function<void()> draw;
        // The area expected to change after clipping to the 20 x 20 bitmap, not always the one
        // asked for.
        TRect rect;
        COLORREF color;
    };
    const std::vector<Case> cases = {
        {"PatBlt PATCOPY", [&] { PatBlt(m.dc(), 2, 3, 5, 4, PATCOPY); }, {2, 3, 7, 7}, clRed},
        {"PatBlt negative size", [&] { PatBlt(m.dc(), 7, 7, -5, -4, PATCOPY); }, {2, 3, 7, 7}, clRed},
        {"PatBlt BLACKNESS", [&] { PatBlt(m.dc(), 0, 0, 3, 3, BLACKNESS); }, {0, 0, 3, 3}, clBlack},
        {"PatBlt WHITENESS", [&] { PatBlt(m.dc(), 0, 0, 3, 3, WHITENESS); }, {0, 0, 3, 3}, clWhite},
        {"FillRect brush", [&] {
             // The right edge, 25, lies past the bitmap, so the fill ends at column 19: 10 x 2 =
             // 20 pixels are expected.
             TRect r{10, 10, 25, 12};
             const HBRUSH b = CreateSolidBrush(clBlue);
             FillRect(m.dc(), &r, b);
             DeleteObject(b);
         },
         {10, 10, 20, 12}, clBlue},
        {"FillRect system colour + 1", [&] {
             // A system colour index plus one may stand in for a brush handle; the one added keeps
             // index 0 apart from a null handle.
             TRect r{1, 15, 4, 17};
             FillRect(m.dc(), &r, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
         },
         {1, 15, 4, 17}, GetSysColor(COLOR_HIGHLIGHT)},
    };
    for (const Case& c : cases) {
        m.pixels().Fill(0xFFFFFF);
        c.draw();
        const int area = c.rect.Width() * c.rect.Height();
        EXPECT_EQ(CountColor(m.pixels(), c.rect, c.color), area) << c.what;
        // White is also the background, so a count over the whole bitmap would take in the 391
        // untouched pixels besides the 9 of the case.
        if (c.color != clWhite) {
            EXPECT_EQ(CountColor(m.pixels(), m.pixels().Bounds(), c.color), area) << c.what << ": nothing outside";
        }
    }
    // A reversed rectangle fills nothing with FillRect.
    m.pixels().Fill(0xFFFFFF);
    // Unlike PatBlt, which takes a negative size as running left and up from its start (7 - 5 = 2,
    // 7 - 4 = 3), FillRect does not swap the edges.
    TRect reversed{8, 8, 2, 2};
    FillRect(m.dc(), &reversed, red);
    EXPECT_EQ(CountColor(m.pixels(), m.pixels().Bounds(), clRed), 0);
    // The brush must leave the DC before it is deleted, so the earlier one is selected back first.
    SelectObject(m.dc(), old);
    DeleteObject(red);
}

TEST(Drawing, FrameRectIsOnePixelInsideTheRectangle) {
    MemoryDC m(12, 12, 0xFFFFFF);
    const HBRUSH b = CreateSolidBrush(clBlack);
    TRect r{2, 3, 9, 10};
    FrameRect(m.dc(), &r, b);
    DeleteObject(b);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inRect = r.Contains({x, y});
            // The frame is drawn inside the rectangle: its last column is 9 - 1 = 8 and its last
            // row 10 - 1 = 9. The interior must keep its white.
            const bool edge = inRect && (x == 2 || x == 8 || y == 3 || y == 9);
            EXPECT_EQ(m.at(x, y), edge ? clBlack : clWhite) << x << "," << y;
        }
}

TEST(Drawing, LinesLeaveTheirEndPointOut) {
    MemoryDC m(10, 10, 0xFFFFFF);
    MoveToEx(m.dc(), 1, 1, nullptr);
    LineTo(m.dc(), 6, 1);
    TPoint p{};
    GetCurrentPositionEx(m.dc(), &p);
    // The position moves to the end point although that pixel stays undrawn, so a following LineTo
    // starts there and paints it. Here columns 1 to 5 are black, five pixels.
    EXPECT_EQ(p, (TPoint{6, 1}));
    EXPECT_EQ(CountColor(m.pixels(), {1, 1, 6, 2}, clBlack), 5);
    EXPECT_EQ(m.at(6, 1), clWhite);
}

TEST(Drawing, OriginsAndClipMoveAndCutDrawing) {
    MemoryDC m(20, 20, 0xFFFFFF);
    const HBRUSH b = CreateSolidBrush(clRed);
    // The window origin moves logical (5, 5) to device (0, 0).
    SetWindowOrgEx(m.dc(), 5, 5, nullptr);
    TRect r{5, 5, 8, 8};
    FillRect(m.dc(), &r, b);
    EXPECT_EQ(CountColor(m.pixels(), {0, 0, 3, 3}, clRed), 9);
    SetWindowOrgEx(m.dc(), 0, 0, nullptr);
    // A clip region in device coordinates cuts the fill.
    m.pixels().Fill(0xFFFFFF);
    // The region is 2 columns by 10 rows, so of the 400 pixels filled below 20 turn red.
    const HRGN clip = CreateRectRgn(10, 10, 12, 20);
    SelectClipRgn(m.dc(), clip);
    DeleteObject(clip);  // the DC keeps its own copy
    TRect all{0, 0, 20, 20};
    FillRect(m.dc(), &all, b);
    EXPECT_EQ(CountColor(m.pixels(), m.pixels().Bounds(), clRed), 20);
    TRect box{};
    EXPECT_EQ(GetClipBox(m.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (TRect{10, 10, 12, 20}));
    // This narrows the present clip instead of replacing it: {10, 10, 12, 20} cut with {0, 0, 11,
    // 15} leaves {10, 10, 11, 15}.
    IntersectClipRect(m.dc(), 0, 0, 11, 15);
    EXPECT_EQ(GetClipBox(m.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (TRect{10, 10, 11, 15}));
    // A null region takes the clip away, and the box grows back to the whole bitmap.
    SelectClipRgn(m.dc(), 0);
    EXPECT_EQ(GetClipBox(m.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (TRect{0, 0, 20, 20}));
    DeleteObject(b);
}

TEST(Drawing, BitBltCopiesOnlyWhatLiesInsideTheSource) {
    MemoryDC src(4, 4, clRed);
    MemoryDC dst(10, 10, clWhite);
    // The source block (2, 2)-(8, 8) reaches past the 4 x 4 source: only its 2 x 2 part is copied.
    ASSERT_TRUE(BitBlt(dst.dc(), 1, 1, 6, 6, src.dc(), 2, 2, SRCCOPY));
    EXPECT_EQ(CountColor(dst.pixels(), dst.pixels().Bounds(), clRed), 4);
    EXPECT_EQ(CountColor(dst.pixels(), {1, 1, 3, 3}, clRed), 4);
    // Negative source positions: the part left of and above the source keeps the destination.
    dst.pixels().Fill(ColorToPixel(clWhite));
    // Source (0, 0) lands at (0 + 2, 0 + 1) = (2, 1), so the 4 x 4 source covers (2, 1)-(6, 5), 16
    // pixels.
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 6, 6, src.dc(), -2, -1, SRCCOPY));
    EXPECT_EQ(CountColor(dst.pixels(), {2, 1, 6, 5}, clRed), 16);
    EXPECT_EQ(CountColor(dst.pixels(), dst.pixels().Bounds(), clRed), 16);
}

TEST(Drawing, RasterOperationsCombineSourcePatternAndDestination) {
    struct Case {
        DWORD rop;
        // The three values share no bits, so each result shows which operands went into it:
        // SRCINVERT gives F0 ^ 0F = FF, PATINVERT 00FF00 ^ 00000F = 00FF0F, and MERGECOPY, source
        // and brush, nothing.
        COLORREF expected;  // source $0000F0, destination $00000F, brush $00FF00
    };
    const Case cases[] = {
        {SRCCOPY, 0x0000F0}, {SRCPAINT, 0x0000FF}, {SRCAND, 0x000000}, {SRCINVERT, 0x0000FF},
        {NOTSRCCOPY, 0xFFFF0F}, {DSTINVERT, 0xFFFFF0}, {PATCOPY, 0x00FF00}, {PATINVERT, 0x00FF0F},
        {MERGECOPY, 0x000000}, {BLACKNESS, 0x000000}, {WHITENESS, 0xFFFFFF},
    };
    MemoryDC src(2, 2, 0x0000F0);
    for (const Case& c : cases) {
        // Operations such as DSTINVERT read the destination, so each case needs a fresh one.
        MemoryDC dst(2, 2, 0x00000F);
        const HBRUSH b = CreateSolidBrush(0x00FF00);
        const HGDIOBJ old = SelectObject(dst.dc(), b);
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(dst.at(1, 1), c.expected) << std::hex << c.rop;
        SelectObject(dst.dc(), old);
        DeleteObject(b);
    }
}

TEST(Drawing, StretchBltScalesAndMirrors) {
    MemoryDC src(2, 1, clWhite);
    src.pixels().At(0, 0) = ColorToPixel(clRed);
    src.pixels().At(1, 0) = ColorToPixel(clBlue);
    MemoryDC dst(4, 2, clBlack);
    // Twice the width and twice the height: red fills columns 0 and 1, blue columns 2 and 3, in
    // both rows.
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), clRed);
    EXPECT_EQ(dst.at(1, 1), clRed);
    EXPECT_EQ(dst.at(2, 0), clBlue);
    EXPECT_EQ(dst.at(3, 1), clBlue);
    // A negative width mirrors.
    ASSERT_TRUE(StretchBlt(dst.dc(), 4, 0, -4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
    // The block starts at 4 and runs left over columns 3 to 0, so the first source pixel, red,
    // ends up on the right.
    EXPECT_EQ(dst.at(0, 0), clBlue);
    EXPECT_EQ(dst.at(3, 0), clRed);
}

TEST(Drawing, SurfaceDcDrawsWithinItsClipAndRemembersItsWindow) {
    Surface backing(30, 20, 0xFFFFFF);
    const Region visible = Region::FromRect({0, 0, 15, 20});
    // The origin shifts device coordinates, while the clip is given in surface coordinates. The
    // fill below therefore spans surface columns 5 to 24 before the clip cuts it at 15, not at 5 +
    // 15.
    const HDC dc = CreateSurfaceDC(&backing, {5, 2}, visible, 77);
    EXPECT_EQ(WindowOfDC(dc), 77u);
    EXPECT_EQ(GetObjectType(dc), OBJ_DC);
    const HBRUSH b = CreateSolidBrush(clRed);
    TRect r{0, 0, 20, 3};
    FillRect(dc, &r, b);
    // Device (0, 0) is surface (5, 2); the fill stops at the clip's right edge, column 15.
    EXPECT_EQ(test::InkBounds(backing, 0xFFFFFF), (TRect{5, 2, 15, 5}));
    // The window system narrows the clip.
    SetSurfaceDCClip(dc, Region::FromRect({0, 0, 8, 20}));
    // The earlier ink has to go first, or InkBounds would still report the wider fill.
    backing.Fill(0xFFFFFF);
    FillRect(dc, &r, b);
    EXPECT_EQ(test::InkBounds(backing, 0xFFFFFF), (TRect{5, 2, 8, 5}));
    // Without a target nothing is drawn and nothing fails.
    RetargetSurfaceDC(dc, nullptr, {});
    EXPECT_EQ(FillRect(dc, &r, b), 1);
    DeleteObject(b);
    EXPECT_TRUE(DeleteSurfaceDC(dc));
    // Zero means no window: a deleted DC gives it, and so does a memory DC below.
    EXPECT_EQ(WindowOfDC(dc), 0u);
    const HDC memory = CreateCompatibleDC(0);
    EXPECT_EQ(WindowOfDC(memory), 0u);
    EXPECT_EQ(GetObjectType(memory), OBJ_MEMDC);
    DeleteDC(memory);
}

TEST(Drawing, PixelsReadBackAndClipToTheTarget) {
    MemoryDC m(4, 4, clWhite);
    EXPECT_EQ(SetPixel(m.dc(), 1, 2, clRed), clRed);
    EXPECT_EQ(GetPixel(m.dc(), 1, 2), clRed);
    EXPECT_EQ(SetPixel(m.dc(), 4, 0, clRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc(), -1, 0), CLR_INVALID);
    // The row is far outside, and an offset of 4 x 1000000000 would not fit a 32-bit int, so the
    // bounds have to be tested before such an offset is used.
    EXPECT_EQ(GetPixel(m.dc(), 0, 1000000000), CLR_INVALID);
}

// No pixels are compared; the calls have to return without a crash. Signed overflow is undefined
// in C++, and these arguments provoke it wherever plain int sums are used: the origin alone turns
// big into big - small, about twice the int range.
TEST(Drawing, HugeCoordinatesNeverOverflow) {
    MemoryDC m(8, 8, clWhite);
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    SetWindowOrgEx(m.dc(), small, small, nullptr);
    TRect r{big - 1, big - 1, big, big};
    FillRect(m.dc(), &r, GetStockObject(BLACK_BRUSH));
    PatBlt(m.dc(), big, big, big, big, BLACKNESS);
    Rectangle(m.dc(), small, small, big, big);
    MoveToEx(m.dc(), small, big, nullptr);
    LineTo(m.dc(), big, small);
    TRect e{small, small, big, big};
    DrawEdge(m.dc(), &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
    BitBlt(m.dc(), big, small, big, big, m.dc(), small, big, SRCCOPY);
    // A negative source size asks for mirroring, and the lowest int has no positive counterpart,
    // so simply negating it would overflow.
    StretchBlt(m.dc(), small, small, big, big, m.dc(), big, big, small, small, SRCCOPY);
    SUCCEED();
}

TEST(Drawing, RegionHandlesFollowTheClassicResults) {
    const GdiCounts before = GdiObjectCounts();
    const HRGN a = CreateRectRgn(0, 0, 10, 10);
    const HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into a region that exists already, so an empty one is made to receive the
    // results.
    const HRGN dest = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int type;
        TRect box;
    };
    // The box alone does not tell shapes apart: RGN_DIFF leaves an L whose box is still all of a,
    // hence the type beside it. RGN_COPY takes a and ignores b.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(dest, a, b, c.mode), c.type) << c.mode;
        TRect box{};
        EXPECT_EQ(GetRgnBox(dest, &box), c.type);
        EXPECT_EQ(box, c.box) << c.mode;
    }
    EXPECT_EQ(CombineRgn(dest, a, b, 99), ERROR);
    EXPECT_EQ(CombineRgn(dest, a, 0, RGN_OR), ERROR);
    // The move changes a itself, to (3, 4)-(13, 14), which makes (3, 4) its first point and puts
    // column 2 outside.
    EXPECT_EQ(OffsetRgn(a, 3, 4), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(a, 3, 4));
    EXPECT_FALSE(PtInRegion(a, 2, 4));
    EXPECT_EQ(OffsetRgn(a, std::numeric_limits<int>::max(), 0), ERROR) << "no wrap-around";
    // The cut-corner polygon of a flat menu window.
    const int W = 100, H = 50;
    // The top-right and bottom-left corners are cut by 12 pixels, the other two stay square. The
    // last point repeats the first to close the outline.
    const TPoint pts[] = {{0, 0}, {W - 12, 0}, {W, 12}, {W, H}, {12, H}, {0, H - 12}, {0, 0}};
    const HRGN poly = CreatePolygonRgn(pts, 7, ALTERNATE);
    EXPECT_TRUE(PtInRegion(poly, 0, 0));
    EXPECT_TRUE(PtInRegion(poly, W - 1, H - 1));
    EXPECT_FALSE(PtInRegion(poly, W - 1, 0));
    EXPECT_FALSE(PtInRegion(poly, 0, H - 1));
    EXPECT_EQ(CreatePolygonRgn(pts, 7, 3), 0u) << "unknown fill mode";
    EXPECT_EQ(RegionOfHandle(poly)->Bounds(), (TRect{0, 0, W, H}));
    const HRGN copy = CreateRegionHandle(*RegionOfHandle(poly));
    EXPECT_TRUE(EqualRgn(copy, poly));
    // With these five deleted the counts must equal those at the start, so the refused calls above
    // may not leave an object behind.
    for (HRGN h : {a, b, dest, poly, copy}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(RegionOfHandle(poly), nullptr);
    EXPECT_EQ(GdiObjectCounts(), before);
}

} // namespace
} // namespace vb
