// DrawGradient: one column per colour from the start colour toward the end colour.
#include "demo/Unit1.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

// Draws gradients into an 8 by 3 bitmap on a headless desktop, then reads back the pixels and the
// canvas brush. Column i of n takes each channel as start + (end - start) * i / n in whole
// numbers, so column 0 has the start colour and, unless both colours are equal, the end colour is
// not reached. SetUp fills the bitmap with a marker colour before each test, which lets the checks
// tell untouched pixels from painted ones.
struct DrawGradientTest : ::testing::Test {
    // Declared first, so it is built before the bitmap and destroyed after it.
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    TBitmap bitmap{8, 3};
    TCanvas* canvas = bitmap.Canvas();

    void SetUp() override { bitmap.Pixels().Fill(ColorToPixel(RGB(1, 2, 3))); }
    TColor At(int x, int y) { return PixelToColor(bitmap.Pixels().At(x, y)); }
};

TEST_F(DrawGradientTest, FourColumnsFromBlackToRedStopOneStepShortOfRed) {
    // Right and bottom are exclusive: columns 2 to 5 of rows 1 and 2 are painted. With n = 4, red
    // at i = 3 is 255 * 3 / 4 = 191.
    DrawGradient(canvas, Rect(2, 1, 6, 3), clBlack, clRed);
    const int reds[4] = {0, 63, 127, 191};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(At(2 + i, 1), RGB(static_cast<std::uint8_t>(reds[i]), 0, 0)) << "column " << i;
        EXPECT_EQ(At(2 + i, 2), At(2 + i, 1)) << "column " << i;
    }
    // Nothing outside the rectangle.
    for (const auto& [x, y] : {std::pair{1, 1}, {6, 1}, {2, 0}, {5, 0}}) EXPECT_EQ(At(x, y), RGB(1, 2, 3)) << x << "," << y;
    // The brush keeps the last colour used.
    EXPECT_EQ(canvas->Brush()->Color(), RGB(191, 0, 0));
}

TEST_F(DrawGradientTest, ChannelsFallAsWellAsRiseWithDivisionTowardZero) {
    // From white to (0, 128, 255) over 3 columns: red 255, 170, 85; green 255, 213, 171 (-254 / 3
    // truncates to -84, where rounding down would give 170).
    DrawGradient(canvas, Rect(0, 0, 3, 1), clWhite, RGB(0, 128, 255));
    EXPECT_EQ(At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(At(1, 0), RGB(170, 213, 255));
    EXPECT_EQ(At(2, 0), RGB(85, 171, 255));
}

TEST_F(DrawGradientTest, EqualColoursAfterResolvingSystemColoursFillOnce) {
    canvas->Brush()->SetStyle(bsClear);
    // The two arguments differ as values but are the same colour once resolved.
    DrawGradient(canvas, Rect(0, 0, 8, 3), clBtnFace, ColorToRGB(clBtnFace));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, 1), ColorToRGB(clBtnFace)) << x;
    EXPECT_EQ(canvas->Brush()->Color(), ColorToRGB(clBtnFace));
    EXPECT_EQ(canvas->Brush()->Style(), bsClear);
}

TEST_F(DrawGradientTest, AnEmptyOrInvertedRectanglePaintsNothingAndKeepsTheBrushStyle) {
    for (const TRect r : {Rect(4, 0, 4, 3), Rect(5, 0, 2, 3)}) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Brush()->SetColor(clLime);
        // Set again after the colour, so the check below starts from bsClear whatever SetColor
        // does to the style.
        canvas->Brush()->SetStyle(bsClear);
        DrawGradient(canvas, r, clBlack, clWhite);
        EXPECT_EQ(canvas->Brush()->Style(), bsClear);
        EXPECT_EQ(canvas->Brush()->Color(), clLime);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, 1), RGB(1, 2, 3)) << x;
    }
}

TEST_F(DrawGradientTest, ARectangleFarWiderThanTheCanvasPaintsItsVisibleColumnsAndEndsAtTheLastColour) {
    // Columns from -2^31 + 2 to 2^31 - 2: column i is at x = Left + i, so pixel x of the bitmap
    // shows column x - Left.
    const TRect r = Rect(-2147483646, 0, 2147483646, 3);
    // The width is 4294967292, too large for a 32-bit int, so it is computed in 64 bits.
    const long long n = static_cast<long long>(r.Right) - r.Left;
    DrawGradient(canvas, r, clBlack, clBlue);
    for (int x = 0; x < 8; ++x) {
        const long long i = x - static_cast<long long>(r.Left);
        // Pixel 0 shows column 2147483646, exactly half of n, so its blue is 127.5 cut to 127.
        EXPECT_EQ(At(x, 1), RGB(0, 0, static_cast<std::uint8_t>(255 * i / n))) << x;
    }
    // The last column falls just short of 255 and truncates to 254.
    EXPECT_EQ(canvas->Brush()->Color(), RGB(0, 0, static_cast<std::uint8_t>(255 * (n - 1) / n)));
}

TEST_F(DrawGradientTest, SystemColoursAreResolvedBeforeTheChannelsAreMixed) {
    DrawGradient(canvas, Rect(0, 0, 2, 1), clWindow, clWindowText);
    EXPECT_EQ(At(0, 0), ColorToRGB(clWindow));
    const TColor a = ColorToRGB(clWindow), b = ColorToRGB(clWindowText);
    // Column 1 of 2 adds half of each channel's difference, cut toward zero.
    EXPECT_EQ(At(1, 0), RGB(static_cast<std::uint8_t>(GetRValue(a) + (GetRValue(b) - GetRValue(a)) / 2),
                            static_cast<std::uint8_t>(GetGValue(a) + (GetGValue(b) - GetGValue(a)) / 2),
                            static_cast<std::uint8_t>(GetBValue(a) + (GetBValue(b) - GetBValue(a)) / 2)));
}

} // namespace
} // namespace vb
