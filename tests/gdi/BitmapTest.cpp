/*
 * Exercises TBitmap in memory: resizing, size limits, transparency, drawing onto another bitmap,
 * copying, palettes and the release of GDI objects. Several tests share the picture from
 * paintPicture and count colours on a white target, so the expected numbers follow from its 13
 * red, 2 lime and 1 blue pixels. Pixels are written directly through Pixels() or through the
 * bitmap's Canvas, and both must show the same image.
 */
#include "GdiTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"

#include <limits>

namespace vb {
namespace {

using test::CountColor;

// A 4 x 4 picture: red with a green lower-left pixel (the automatic transparent colour) and a
// blue centre.
void paintPicture(TBitmap& b) {
    b.SetSize(4, 4);
    b.Pixels().Fill(ColorToPixel(clRed));
    b.Pixels().At(0, 3) = ColorToPixel(clLime);
    b.Pixels().At(1, 1) = ColorToPixel(clBlue);
    // A second lime pixel away from the corner shows that transparency goes by colour, not by
    // position.
    b.Pixels().At(3, 0) = ColorToPixel(clLime);
}

TEST(Bitmap, EmptyResizeKeepsPixelsAndFillsWhite) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    b.SetSize(3, 2);
    b.Pixels().At(2, 1) = 0x123456;
    // Going from 3 x 2 to 5 x 4 keeps (2, 1), which lies in the old area, while (4, 3) and (0, 3)
    // are new and must be white.
    b.SetWidth(5);
    b.SetHeight(4);
    EXPECT_EQ(b.Pixels().At(2, 1), 0x123456u);
    EXPECT_EQ(b.Pixels().At(4, 3), 0xFFFFFFu);
    EXPECT_EQ(b.Pixels().At(0, 3), 0xFFFFFFu);
    // One zero side is enough to make the bitmap empty, yet the height of 4 is kept.
    b.SetWidth(0);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Height(), 4);
}

TEST(Bitmap, AbsurdSizesRaiseAndChangeNothing) {
    TBitmap b(2, 2);
    // Negative sides, a width that is too large although the area is only 1048576 pixels, and
    // products that overflow: 70000 x 70000 is 4900000000, beyond 32 bits.
    const std::pair<int, int> sizes[] = {{-1, 2}, {2, -5}, {1 << 20, 1}, {70000, 70000},
                                         {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
    for (auto [w, h] : sizes) {
        EXPECT_THROW(b.SetSize(w, h), EOutOfResources) << w << " x " << h;
        EXPECT_EQ(b.Width(), 2);
        EXPECT_EQ(b.Height(), 2);
    }
    EXPECT_THROW(TBitmap(-3, 3), EOutOfResources);
    // With a height of 2 the valid rows are 0 and 1.
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
    EXPECT_NE(b.ScanLine(1), nullptr);
}

TEST(Bitmap, TransparentColourIsTheLowerLeftPixelOrTheFixedOne) {
    TBitmap b;
    EXPECT_EQ(b.TransparentColor(), clNone);
    paintPicture(b);
    EXPECT_EQ(b.TransparentMode(), tmAuto);
    EXPECT_EQ(b.TransparentColor(), clLime);
    // Setting a colour also switches the mode to fixed; clDefault switches it back, and the corner
    // pixel counts again.
    b.SetTransparentColor(clBlue);
    EXPECT_EQ(b.TransparentMode(), tmFixed);
    EXPECT_EQ(b.TransparentColor(), clBlue);
    b.SetTransparentColor(clDefault);
    EXPECT_EQ(b.TransparentMode(), tmAuto);
    EXPECT_EQ(b.TransparentColor(), clLime);
}

TEST(Bitmap, DrawAndStretchDrawHonourTransparency) {
    TBitmap picture;
    paintPicture(picture);
    struct Case {
        bool transparent;
        bool stretch;
        int limeCount, whiteCount;
    };
    // Draw covers 16 of the 100 white pixels, StretchDraw 8 x 8 = 64, where each source pixel
    // becomes 2 x 2. So 2 lime pixels turn into 8, and with transparency on they stay white: 100 -
    // 64 + 8 = 44.
    const Case cases[] = {
        {false, false, 2, 100 - 16},
        {true, false, 0, 100 - 16 + 2},
        {false, true, 2 * 4, 100 - 64},
        {true, true, 0, 100 - 64 + 2 * 4},
    };
    for (const Case& c : cases) {
        // A new target for each case, since the counts assume an all-white start.
        TBitmap target(10, 10);
        picture.SetTransparent(c.transparent);
        if (c.stretch)
            target.Canvas()->StretchDraw({1, 1, 9, 9}, &picture);
        else
            target.Canvas()->Draw(3, 3, &picture);
        const Surface& s = target.Pixels();
        EXPECT_EQ(CountColor(s, s.Bounds(), clLime), c.limeCount) << c.transparent << c.stretch;
        EXPECT_EQ(CountColor(s, s.Bounds(), clWhite), c.whiteCount) << c.transparent << c.stretch;
        EXPECT_EQ(CountColor(s, s.Bounds(), clBlue), c.stretch ? 4 : 1);
    }
    // Both clip to the target, at any position.
    TBitmap small(3, 3);
    picture.SetTransparent(false);
    // Source pixel (2, 2) lands on (0, 0) and (3, 3) on (1, 1), so (2, 2) of the target stays
    // white.
    small.Canvas()->Draw(-2, -2, &picture);
    EXPECT_EQ(small.Pixels().At(0, 0), ColorToPixel(clRed));
    EXPECT_EQ(small.Pixels().At(2, 2), 0xFFFFFFu);
    // From here on nothing is compared: the calls only have to return. Adding the picture size to
    // the largest int, or taking the width from the smallest to the largest, would overflow an
    // int.
    small.Canvas()->Draw(std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), &picture);
    small.Canvas()->StretchDraw({std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max(), 3}, &picture);
    TBitmap empty;
    small.Canvas()->Draw(0, 0, &empty);
    small.Canvas()->Draw(0, 0, nullptr);
}

TEST(Bitmap, AssignIsADeepCopyWithFormatPaletteAndTransparency) {
    TBitmap a;
    paintPicture(a);
    a.SetPixelFormat(pf4bit);
    a.SetTransparent(true);
    a.SetTransparentColor(clRed);
    TBitmap b;
    // The empty rectangle paints nothing; it is there to make the canvas work before Assign
    // replaces the pixels.
    b.Canvas()->FillRect({0, 0, 0, 0});  // b has a DC before the copy
    b.Assign(&a);
    EXPECT_EQ(b.Pixels(), a.Pixels());
    EXPECT_EQ(b.PixelFormat(), pf4bit);
    EXPECT_EQ(b.Palette(), a.Palette());
    EXPECT_EQ(b.Palette().size(), 16u);
    EXPECT_TRUE(b.Transparent());
    EXPECT_EQ(b.TransparentColor(), clRed);
    // The copy is independent, and its canvas draws on the new pixels.
    b.Canvas()->Brush()->SetColor(clBlack);
    // Painting b black must leave a red, which fails if the two share pixels, and must show in b,
    // which fails if its canvas still draws on the old ones.
    b.Canvas()->FillRect({0, 0, 4, 4});
    EXPECT_EQ(a.Pixels().At(2, 2), ColorToPixel(clRed));
    EXPECT_EQ(b.Pixels().At(2, 2), 0u);
    b.Assign(nullptr);
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, PaletteFormatsBringPixelsToTheirPalette) {
    TBitmap b(2, 1);
    // Dark grey has to go to black and light grey to white, the nearer of the two palette entries.
    // The format change rewrites the pixels at once, not just when saving.
    b.Pixels().At(0, 0) = 0x202020;
    b.Pixels().At(1, 0) = 0xE0E0E0;
    b.SetPixelFormat(pf1bit);
    EXPECT_EQ(b.Pixels().At(0, 0), 0x000000u);
    EXPECT_EQ(b.Pixels().At(1, 0), 0xFFFFFFu);
    EXPECT_EQ(b.Palette().size(), 2u);
    b.SetPixelFormat(pf24bit);
    EXPECT_TRUE(b.Palette().empty());
}

TEST(Bitmap, HandleAndCanvasAreReleasedWithTheBitmap) {
    // Taken before the inner block, so the comparison after it covers everything the bitmap and
    // its canvas made.
    const GdiCounts before = GdiObjectCounts();
    {
        TBitmap b(5, 5);
        b.Canvas()->Brush()->SetColor(clRed);
        b.Canvas()->FillRect({0, 0, 5, 5});
        const HBITMAP h = b.Handle();
        EXPECT_EQ(SurfaceOfBitmap(h), &b.Pixels()) << "the handle shares the pixels";
        EXPECT_FALSE(DeleteObject(h)) << "selected into the canvas's DC";
        // Resizing keeps the canvas drawing on the whole bitmap.
        b.SetSize(10, 10);
        b.Canvas()->FillRect({0, 0, 10, 10});
        // (9, 9) lies outside the old 5 x 5 area, so it turns red only if the canvas follows the
        // resize.
        EXPECT_EQ(b.Pixels().At(9, 9), ColorToPixel(clRed));
        EXPECT_EQ(b.Canvas()->ClipRect(), (TRect{0, 0, 10, 10}));
    }
    EXPECT_EQ(GdiObjectCounts(), before);
}

} // namespace
} // namespace vb
