// Calls with arbitrary handles, coordinates and sizes never crash, overflow or leak.
#include "GdiTestSupport.h"

#include <limits>
#include <random>
#include <vector>

namespace vb {
namespace {

// Ignores the results of the random calls on purpose. The test passes if it gets through them all,
// the four shared objects can still be deleted and the counts return to the start.
TEST(Robustness, ArbitraryCallsLeaveNothingBehind) {
    const GdiCounts before = GdiObjectCounts();
    // The fixed seed repeats the same number sequence on each run. The order in which function
    // arguments are evaluated is up to the compiler, so another compiler may give the numbers to
    // different parameters.
    std::mt19937 rng(20261222);
    const int extremes[] = {0, 1, -1, 7, -7, 100, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                            std::numeric_limits<int>::max() - 1, 1 << 20};
    // About one value in four is an extreme; the others lie in -20 .. 59, which covers the inside
    // and the surroundings of both small bitmaps.
    auto coord = [&] {
        return (rng() % 4 == 0) ? extremes[rng() % std::size(extremes)] : static_cast<int>(rng() % 80) - 20;
    };
    {
        test::MemoryDC a(40, 30), b(17, 9);
        // The bitmap is deleted as soon as the brush exists, so the loop paints with a pattern
        // whose source handle is gone.
        const HBRUSH pattern = [&] {
            const HBITMAP bm = CreateBitmap(3, 2, 1, 32, nullptr);
            const HBRUSH br = CreatePatternBrush(bm);
            DeleteObject(bm);
            return br;
        }();
        const HPEN wide = CreatePen(PS_SOLID, 5, clRed);
        const HPEN dotted = CreatePen(PS_DOT, 1, clBlue);
        const HRGN region = CreateRectRgn(3, 3, 30, 20);
        // Two of the twelve entries are DCs, so about five in six picks for dc are a wrong kind,
        // zero or unknown.
        std::vector<HANDLE> handles = {a.dc(), b.dc(), pattern, wide, dotted, region, a.bitmap(), 0, 12345,
                                       GetStockObject(NULL_BRUSH), GetStockObject(NULL_PEN), GetStockObject(SYSTEM_FONT)};
        auto any = [&] { return handles[rng() % handles.size()]; };
        for (int i = 0; i < 4000; ++i) {
            const HDC dc = any();
            TRect r{coord(), coord(), coord(), coord()};
            switch (rng() % 18) {
            case 0: SelectObject(dc, any()); break;
            case 1: PatBlt(dc, coord(), coord(), coord(), coord(), rng() % 2 ? PATCOPY : PATINVERT); break;
            case 2: BitBlt(dc, coord(), coord(), coord(), coord(), any(), coord(), coord(), rng() % 2 ? SRCCOPY : SRCINVERT); break;
            case 3: StretchBlt(dc, coord(), coord(), coord(), coord(), any(), coord(), coord(), coord(), coord(), SRCCOPY); break;
            case 4: FillRect(dc, &r, any()); break;
            case 5: FrameRect(dc, &r, any()); break;
            case 6: DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE); break;
            case 7: MoveToEx(dc, coord(), coord(), nullptr); LineTo(dc, coord(), coord()); break;
            case 8: Rectangle(dc, coord(), coord(), coord(), coord()); break;
            case 9: RoundRect(dc, coord(), coord(), coord(), coord(), coord(), coord()); break;
            case 10: {
                const TPoint pts[] = {{coord(), coord()}, {coord(), coord()}, {coord(), coord()}};
                Polygon(dc, pts, 3);
                break;
            }
            case 11: SetWindowOrgEx(dc, coord(), coord(), nullptr); break;
            case 12: IntersectClipRect(dc, coord(), coord(), coord(), coord()); break;
            case 13: SelectClipRgn(dc, rng() % 2 ? HRGN{0} : region); break;
            case 14: ExtTextOutA(dc, coord(), coord(), ETO_CLIPPED, &r, "Text", 4, nullptr); break;
            case 15: DrawTextA(dc, "&Menu item", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE); break;
            // The moves add up over the loop, so case 13 selects the region at changing positions.
            case 16: OffsetRgn(region, coord(), coord()); break;
            case 17: SetPixel(dc, coord(), coord(), clRed); GetPixel(dc, coord(), coord()); break;
            }
        }
        // The loop may have left pattern or a pen selected in either DC. Stock objects take their
        // place first, since a selected object cannot be deleted.
        SelectObject(a.dc(), GetStockObject(WHITE_BRUSH));
        SelectObject(b.dc(), GetStockObject(WHITE_BRUSH));
        SelectObject(a.dc(), GetStockObject(BLACK_PEN));
        SelectObject(b.dc(), GetStockObject(BLACK_PEN));
        SelectObject(a.dc(), GetStockObject(SYSTEM_FONT));
        SelectObject(b.dc(), GetStockObject(SYSTEM_FONT));
        for (HGDIOBJ h : {HGDIOBJ{pattern}, HGDIOBJ{wide}, HGDIOBJ{dotted}, HGDIOBJ{region}}) EXPECT_TRUE(DeleteObject(h));
    }
    // Compared outside the block, once both MemoryDC objects have been destroyed.
    EXPECT_EQ(GdiObjectCounts(), before);
}

} // namespace
} // namespace vb
