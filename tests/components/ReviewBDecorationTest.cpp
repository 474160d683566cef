// Flat frame details on real window state: where the diagonal lines along the cut corners begin
// and end, and that they lie over the two outlines.
#include "tests/components/PaintFixture.h"

#include <vector>

namespace vb::painttest {
namespace {

struct CornerPixel {
    const char* what;
    int x, fromRight, y, fromBottom;
    TColor color;
};

TSize WindowSize(HWND window) {
    TRect r{};
    GetWindowRect(window, &r);
    return {r.Width(), r.Height()};
}

struct FrameDetailTest : PaintDesktop {
    TKvBarPopupMenu popup{nullptr};

    void SetUp() override {
        PaintDesktop::SetUp();
        MenuEffects = TMenuEffects{};
        for (const char* caption : {"Cut", "Copy", "Paste", "Delete"}) AddItem(popup.Items(), caption);
        popup.SetFlatMenu(true);
    }
    void TearDown() override {
        MenuEffects = TMenuEffects{};
        PaintDesktop::TearDown();
    }
};

TEST_F(FrameDetailTest, DiagonalsStopBeforeTheirEndPointsAndLieOverTheOutlines) {
    MenuEffects = TMenuEffects{meCutCorners};
    const HWND window = Open(popup);
    const TSize size = WindowSize(window);
    const CornerPixel cases[] = {
        // Each line is drawn from its start to just before its end point.
        {"inner top-right line, end point", 1, 1, 13, 0, clBtnShadow},
        {"second top-right line, end point", 1, 1, 14, 0, clBtnShadow},
        {"inner bottom-left line, end point", 12, 0, 1, 1, clBtnShadow},
        {"second bottom-left line, end point", 13, 0, 1, 1, clBtnShadow},
        {"inner top-right line, last pixel", 2, 1, 12, 0, clBtnFace},
        {"second top-right line, last pixel", 2, 1, 13, 0, clBtnFace},
        {"inner bottom-left line, last pixel", 11, 0, 2, 1, clBtnFace},
        {"second bottom-left line, last pixel", 12, 0, 2, 1, clBtnFace},
        // The outer lines are painted over the inner outline.
        {"outer top-right line on the inner outline", 2, 1, 11, 0, clBtnShadow},
        {"outer top-right line on the inner top row", 12, 1, 1, 0, clBtnShadow},
        {"outer bottom-left line on the inner outline", 1, 0, 11, 1, clBtnShadow},
        {"outer bottom-left line on the inner bottom row", 10, 0, 2, 1, clBtnShadow},
        // The square corners keep the plain outlines.
        {"top-left corner", 0, 0, 0, 0, clBtnShadow},
        {"top-left inner corner", 1, 0, 1, 0, clBtnFace},
        {"bottom-right corner", 1, 1, 1, 1, clBtnShadow},
        {"bottom-right inner corner", 2, 1, 2, 1, clBtnFace},
    };
    for (const CornerPixel& c : cases) {
        const int x = c.fromRight ? size.cx - c.x : c.x;
        const int y = c.fromBottom ? size.cy - c.y : c.y;
        EXPECT_EQ(WindowPixel(window, x, y, true), Rgb(c.color)) << c.what << " at " << x << "," << y;
    }
}


// The frame comes after the bar slice of every item: where the diagonal of a cut corner crosses a
// right-hand bar in the client area, the line shows, also after the item under it repaints.
TEST_F(FrameDetailTest, TheFrameIsPaintedOverTheBarSliceOfEachItem) {
    MenuEffects = TMenuEffects{meCutCorners};
    popup.Bar()->SetSide(sRight);
    popup.Bar()->SetGradientStart(clRed);
    popup.Bar()->SetGradientEnd(clRed);
    const HWND window = Open(popup);
    const TSize size = WindowSize(window);
    TRect client{};
    GetClientRect(window, &client);
    TPoint origin{0, 0};
    ClientToScreen(window, &origin);
    TRect outer{};
    GetWindowRect(window, &outer);
    const int border = origin.X - outer.Left;
    ASSERT_GT(border, 0);
    ASSERT_LT(border, 12);

    auto expectDiagonalOverBar = [&](const char* when) {
        SCOPED_TRACE(when);
        // A pixel of the outer and of the inner diagonal inside the client area, and one beside
        // them that only the bar paints.
        const int k = border + 1;
        EXPECT_EQ(WindowPixel(window, size.cx - 13 + k, k, true), Rgb(clBtnShadow));
        EXPECT_EQ(WindowPixel(window, size.cx - 13 + k, 1 + k, true), Rgb(clBtnFace));
        EXPECT_EQ(WindowPixel(window, size.cx - 14 + k, 1 + k, true), Rgb(clBtnFace));
        EXPECT_EQ(WindowPixel(window, size.cx - 16 + k, 1 + k, true), clRed);
    };
    expectDiagonalOverBar("after opening");

    // Hovering the first item repaints it, and with it its slice of the bar.
    const TRect first = SlotRect(0);
    TPoint p{first.Left + 10, first.Top + first.Height() / 2};
    ClientToScreen(window, &p);
    desktop->MoveMouse(p.X, p.Y);
    Pump();
    expectDiagonalOverBar("after the first item repainted");
}

} // namespace
} // namespace vb::painttest
