/*
 * Covers fonts, brushes, pens and the canvas that draws with them. The tool tests check
 * attributes, change notices and GDI handles, which are made on request and replaced after a
 * change. The canvas tests attach a TCanvas to a memory DC, or use a bitmap's own, then draw and
 * inspect the pixels or the DC's state. Several take GdiObjectCounts around an inner block, so the
 * objects must be destroyed before the counts are compared.
 */
#include "GdiTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/GraphicsObjects.h"

#include <cstring>
#include <limits>
#include <vector>

namespace vb {
namespace {

using test::CountColor;
using test::InkBounds;
using test::MemoryDC;

TEST(Font, DefaultsAndSizeHeightConversion) {
    TFont f;
    EXPECT_EQ(f.Name(), "Tahoma");
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Color(), clWindowText);
    EXPECT_EQ(f.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(f.Pitch(), fpDefault);
    EXPECT_TRUE(f.Style().Empty());
    struct Case {
        int size, height;
    };
    // Height is minus size times 96 / 72, rounded: size 8 gives -10.67, so -11, and back 11 * 72 /
    // 96 = 8.25, so 8. Each size must survive the trip there and back.
    for (const Case c : {Case{8, -11}, {9, -12}, {10, -13}, {12, -16}, {24, -32}, {0, 0}}) {
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height) << c.size;
        EXPECT_EQ(f.Size(), c.size) << c.size;
    }
    EXPECT_EQ(MulDiv(-11, 72, 96), -8);
    EXPECT_EQ(MulDiv(3, 1, 2), 2) << "halves round away from zero";
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    // A zero divisor gives -1, while a product too large for an int is expected to stop at the
    // largest int.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(std::numeric_limits<int>::max(), 4, 1), std::numeric_limits<int>::max()) << "no overflow";
}

TEST(Font, OnChangeFiresOnEachChangeAndOnceOnAssign) {
    TFont f;
    int changes = 0;
    f.OnChange = TNotifyEvent::FromCallable([&](TObject* sender) {
        EXPECT_EQ(sender, &f);
        ++changes;
    });
    // Six setters, each with a value that differs from the default, so each must fire once.
    f.SetName("Arial");
    f.SetHeight(-13);
    f.SetStyle({fsBold, fsItalic});
    f.SetColor(clRed);
    f.SetCharset(ANSI_CHARSET);
    f.SetPitch(fpFixed);
    EXPECT_EQ(changes, 6);
    f.SetColor(clRed);
    EXPECT_EQ(changes, 6) << "setting the same value changes nothing";

    TFont other;
    other.SetName("Times New Roman");
    other.SetStyle({fsUnderline, fsStrikeOut});
    other.SetColor(clBlue);
    other.SetSize(14);
    other.SetCharset(RUSSIAN_CHARSET);
    other.SetPitch(fpVariable);
    // All six attributes differ here, yet the count may rise by one only, from 6 to 7.
    f.Assign(&other);
    EXPECT_EQ(changes, 7);
    EXPECT_TRUE(f.SameAs(other));
    EXPECT_EQ(f.Name(), "Times New Roman");
    EXPECT_EQ(f.Height(), other.Height());
    EXPECT_EQ(f.Color(), clBlue);
    EXPECT_EQ(f.Style(), (TFontStyles{fsUnderline, fsStrikeOut}));
    EXPECT_EQ(f.Charset(), RUSSIAN_CHARSET);
    EXPECT_EQ(f.Pitch(), fpVariable);
    TBrush brush;
    // A brush has no font attributes to copy, so the assignment is refused.
    EXPECT_THROW(f.Assign(&brush), EConvertError);
}

TEST(Font, HandleIsMadeOnceAndReplacedAfterAChange) {
    const GdiCounts before = GdiObjectCounts();
    {
        TFont f;
        EXPECT_FALSE(f.HandleAllocated());
        // The first request makes the handle and the second must return the same one.
        const HFONT h = f.Handle();
        EXPECT_EQ(f.Handle(), h);
        LOGFONTA lf{};
        GetObjectA(h, sizeof lf, &lf);
        EXPECT_STREQ(lf.lfFaceName, "Tahoma");
        EXPECT_EQ(lf.lfHeight, -11);
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        // Changing an attribute drops the handle at once; the next Handle() call builds one that
        // has the new weight.
        f.SetStyle({fsBold});
        EXPECT_FALSE(f.HandleAllocated());
        GetObjectA(f.Handle(), sizeof lf, &lf);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(GdiObjectCounts().font - before.font, 1) << "the old handle is gone";
    }
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST(Font, LogFontCutsLongNamesWithoutSplittingCharacters) {
    // lfFaceName has room for 32 bytes including the closing zero, which leaves 31 for the name.
    TFont f;
    f.SetName(std::string(40, 'N'));
    EXPECT_EQ(std::strlen(f.LogFont().lfFaceName), 31u);
    // 15 two-byte characters plus "x" make 31 bytes; one more two-byte character does not fit.
    std::string name = "x";
    for (int i = 0; i < 16; ++i) name += "\xC3\xA9";
    f.SetName(name);
    const std::string cut = f.LogFont().lfFaceName;
    EXPECT_EQ(cut.size(), 31u);
    EXPECT_EQ(cut, name.substr(0, 31));
    // The two bytes stand in a literal of their own: an 'a' right after \xA9 would be read as a
    // further hex digit.
    f.SetName("\xC3\xA9" + std::string(30, 'a'));  // 32 bytes: the cut falls between characters
    EXPECT_EQ(std::strlen(f.LogFont().lfFaceName), 31u);
    f.SetName(std::string(30, 'a') + "\xC3\xA9");  // the cut would split the last character
    EXPECT_EQ(std::string(f.LogFont().lfFaceName), std::string(30, 'a'));
}

TEST(BrushAndPen, AttributesHandlesAndAssign) {
    const GdiCounts before = GdiObjectCounts();
    {
        TBrush b;
        EXPECT_EQ(b.Color(), clWhite);
        EXPECT_EQ(b.Style(), bsSolid);
        // A clear brush or pen uses a stock object, so the handle can be compared directly with
        // the one from GetStockObject.
        b.SetStyle(bsClear);
        EXPECT_EQ(b.Handle(), GetStockObject(NULL_BRUSH));
        b.SetColor(clBtnFace);
        EXPECT_EQ(b.Style(), bsSolid) << "a colour makes a clear brush solid again";
        LOGBRUSH lb{};
        GetObjectA(b.Handle(), sizeof lb, &lb);
        // clBtnFace names a system colour, while the brush object holds the real one, hence the
        // conversion.
        EXPECT_EQ(lb.lbColor, ColorToRGB(clBtnFace));
        TBrush copy;
        copy.Assign(&b);
        EXPECT_EQ(copy.Color(), clBtnFace);

        TPen p;
        EXPECT_EQ(p.Color(), clBlack);
        EXPECT_EQ(p.Width(), 1);
        // Zero is raised to the smallest width, 1.
        p.SetWidth(0);
        EXPECT_EQ(p.Width(), 1);
        p.SetStyle(psDot);
        p.SetColor(clRed);
        LOGPEN lp{};
        GetObjectA(p.Handle(), sizeof lp, &lp);
        EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
        EXPECT_EQ(lp.lopnColor, clRed);
        p.SetStyle(psClear);
        EXPECT_EQ(p.Handle(), GetStockObject(NULL_PEN));
    }
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST(Canvas, OnAnyDcAndReleasesEverythingWhenDetached) {
    const GdiCounts before = GdiObjectCounts();
    {
        MemoryDC m(20, 20, clWhite);
        TCanvas canvas;
        // No DC is attached yet, so drawing has to raise instead of doing nothing.
        EXPECT_THROW(canvas.FillRect({0, 0, 1, 1}), EInvalidOperation);
        canvas.SetHandle(m.dc());
        canvas.Brush()->SetColor(clRed);
        // The right and bottom edges are outside the rectangle: 4 x 4 = 16 pixels.
        canvas.FillRect({2, 2, 6, 6});
        EXPECT_EQ(CountColor(m.pixels(), {2, 2, 6, 6}, clRed), 16);
        // Tools are selected while drawing: changing one takes it out of the DC first.
        canvas.Brush()->SetColor(clBlue);
        canvas.FillRect({0, 0, 1, 1});
        EXPECT_EQ(m.at(0, 0), clBlue);
        canvas.Pen()->SetColor(clLime);
        // The pen draws the outline, so (10, 10) is lime, and the brush fills the inside, so (12,
        // 12) is blue.
        canvas.Rectangle(10, 10, 15, 15);
        EXPECT_EQ(m.at(10, 10), clLime);
        EXPECT_EQ(m.at(12, 12), clBlue);
        canvas.Font()->SetHeight(-13);
        EXPECT_GT(canvas.TextWidth("Text"), 0);
        // Detaching must put the stock tools back into the DC. GDI refuses to delete an object
        // that is still selected, so without this the counts below would not match.
        canvas.SetHandle(0);
        EXPECT_EQ(GetCurrentObject(m.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(GetCurrentObject(m.dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
    }
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST(Canvas, BrushStyleSetsTheBackgroundMode) {
    MemoryDC m(4, 4);
    TCanvas canvas;
    canvas.SetHandle(m.dc());
    canvas.Brush()->SetColor(clYellow);
    // The mode and colour matter for text: a solid brush gives its colour as the background, a
    // clear one lets the destination show through.
    EXPECT_EQ(GetBkMode(canvas.Handle()), OPAQUE);
    EXPECT_EQ(GetBkColor(canvas.Handle()), clYellow);
    canvas.Brush()->SetStyle(bsClear);
    EXPECT_EQ(GetBkMode(canvas.Handle()), TRANSPARENT);
    canvas.Font()->SetColor(clHighlightText);
    EXPECT_EQ(GetTextColor(canvas.Handle()), ColorToRGB(clHighlightText));
    canvas.SetHandle(0);
}

TEST(Canvas, LinesPolygonsAndPixels) {
    MemoryDC m(20, 20, clWhite);
    TCanvas canvas;
    canvas.SetHandle(m.dc());
    canvas.MoveTo(1, 1);
    // Paints y from 1 to 7, seven pixels, yet moves the pen to (1, 8).
    canvas.LineTo(1, 8);
    EXPECT_EQ(canvas.PenPos(), (TPoint{1, 8}));
    EXPECT_EQ(CountColor(m.pixels(), {1, 0, 2, 20}, clBlack), 7) << "the end point is not painted";
    canvas.SetPixel(5, 5, clRed);
    EXPECT_EQ(canvas.Pixel(5, 5), clRed);
    // x = 50 is outside the 20 pixel wide surface.
    EXPECT_EQ(canvas.Pixel(50, 5), CLR_INVALID);
    canvas.Brush()->SetColor(clBlue);
    // Without an outline only the fill is tested. The slanted side runs where x + y = 29, so (11,
    // 11) lies inside and (18, 18) outside.
    canvas.Pen()->SetStyle(psClear);
    const std::vector<TPoint> tri{{10, 10}, {19, 10}, {10, 19}};
    canvas.Polygon(tri);
    EXPECT_EQ(m.at(11, 11), clBlue);
    EXPECT_EQ(m.at(18, 18), clWhite);
    EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 20, 20}));
    canvas.SetHandle(0);
}

TEST(Canvas, PenModeMixesFiguresWithTheDestination) {
    MemoryDC m(10, 10, 0x00FF00);
    TCanvas canvas;
    canvas.SetHandle(m.dc());
    canvas.Pen()->SetMode(pmXor);
    canvas.Pen()->SetColor(0x0000FF);
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 0);
    // 0x00FF00 xor 0x0000FF is 0x00FFFF; the same xor once more gives 0x00FF00 back. Both lines
    // pass x = 2, as the first paints 0 to 4 and the second 5 to 1.
    EXPECT_EQ(m.at(2, 0), 0x00FFFFu);
    canvas.LineTo(0, 0);  // the same line again takes it away, except the far end point
    EXPECT_EQ(m.at(2, 0), 0x00FF00u);
    EXPECT_EQ(GetROP2(canvas.Handle()), R2_XORPEN);
    canvas.Pen()->SetMode(pmCopy);
    EXPECT_EQ(GetROP2(canvas.Handle()), R2_COPYPEN);
    EXPECT_EQ(GetDeviceCaps(canvas.Handle(), LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(canvas.Handle(), HORZRES), 10);
    canvas.SetHandle(0);
}

TEST(Canvas, CopyRectTransfersOnlyThePartInsideTheSource) {
    // The bar buffer is 8 x 10; the item asks for rows 6 to 14, which reach past its bottom.
    TBitmap buffer(8, 10);
    buffer.Canvas()->Brush()->SetColor(clRed);
    buffer.Canvas()->FillRect({0, 0, 8, 10});
    MemoryDC window(30, 30, clWhite);
    TCanvas item;
    item.SetHandle(window.dc());
    struct Case {
        TRect dest, source, expectedInk;
    };
    // Only source pixels that exist are copied, and they keep their offset. In the second case
    // rows -3 to -1 are missing, so the ink starts 3 rows down; in the third, 4 missing columns
    // move the left edge from 10 to 14.
    const Case cases[] = {
        {{0, 6, 8, 14}, {0, 6, 8, 14}, {0, 6, 8, 10}},     // past the bottom
        {{20, 0, 28, 5}, {0, -3, 8, 2}, {20, 3, 28, 5}},   // above the top
        {{10, 10, 20, 12}, {-4, 0, 6, 2}, {14, 10, 20, 12}}, // left of the left edge
        {{5, 20, 13, 30}, {0, 0, 8, 10}, {5, 20, 13, 30}},  // the whole buffer
    };
    for (const Case& c : cases) {
        // Wiped for each case, because InkBounds would also find what the previous copy left.
        window.pixels().Fill(ColorToPixel(clWhite));
        item.CopyRect(c.dest, buffer.Canvas(), c.source);
        EXPECT_EQ(InkBounds(window.pixels(), ColorToPixel(clWhite)), c.expectedInk) << c.dest.Left << "," << c.dest.Top;
        // The red count must equal the whole area, which rules out holes inside the bounds.
        EXPECT_EQ(CountColor(window.pixels(), c.expectedInk, clRed), c.expectedInk.Width() * c.expectedInk.Height());
    }
    item.SetHandle(0);
}

TEST(Canvas, RoundRectWithAPatternBrush) {
    TBitmap* pattern = AllocPatternBitmap(clRed, clYellow);
    EXPECT_EQ(pattern, AllocPatternBitmap(clRed, clYellow)) << "the pattern is shared";
    // ASSERT ends the test here on a wrong size, before the loops read 8 x 8 pixels.
    ASSERT_EQ(pattern->Width(), 8);
    ASSERT_EQ(pattern->Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pattern->Pixels().At(x, y), ColorToPixel((x + y) % 2 == 0 ? clYellow : clRed)) << x << "," << y;

    // Counted only now, as the shared pattern stays alive after the block and must not show up as
    // a difference.
    const GdiCounts before = GdiObjectCounts();
    {
        TBitmap bar(32, 80);
        TCanvas* c = bar.Canvas();
        c->Brush()->SetColor(clBtnFace);
        c->FillRect({0, 0, 32, 80});
        c->Brush()->SetBitmap(pattern);
        c->Pen()->SetColor(clBlack);
        // The corner ellipse is 32 wide and 10 high, so the curves meet at the middle of the top
        // edge, where (16, 0) is still outline.
        c->RoundRect(0, 0, 32, 80, 32, 80 / 8);
        const Surface& s = bar.Pixels();
        EXPECT_EQ(s.At(16, 0), ColorToPixel(clBlack)) << "outline";
        EXPECT_EQ(s.At(0, 40), ColorToPixel(clBlack));
        EXPECT_EQ(s.At(0, 0), ColorToPixel(ColorToRGB(clBtnFace))) << "rounded corner left untouched";
        // The pattern repeats every 8 pixels from (0, 0): (10, 40) falls on (2, 0), an even sum
        // and so yellow, and (11, 40) on (3, 0), which is red.
        EXPECT_EQ(s.At(10, 40), ColorToPixel(clYellow)) << "pattern from the brush origin";
        EXPECT_EQ(s.At(11, 40), ColorToPixel(clRed));
    }
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST(Canvas, TextOutUsesFontColourAndMovesThePen) {
    TBitmap b(100, 30);
    TCanvas* c = b.Canvas();
    // A clear brush leaves the white background alone, so the ink found below is the text only.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clRed);
    c->TextOut(3, 4, "Menu");
    const TSize size = c->TextExtent("Menu");
    // The pen moves right by the width of the text and stays on the same y.
    EXPECT_EQ(c->PenPos(), (TPoint{3 + size.cx, 4}));
    const TRect ink = InkBounds(b.Pixels(), 0xFFFFFF);
    EXPECT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.Left, 3);
    EXPECT_LE(ink.Right, 3 + size.cx);
    EXPECT_GT(CountColor(b.Pixels(), ink, clRed), 0);
    // TextRect with a solid brush fills the rectangle and clips to it.
    c->Brush()->SetColor(clLime);
    c->TextRect({50, 5, 70, 12}, 50, 5, "Clipped text");
    // The fill ends at 70, and text running on past it would push the bound further. The max
    // allows for "Menu" itself reaching beyond 70.
    EXPECT_EQ(InkBounds(b.Pixels(), 0xFFFFFF).Right, std::max(ink.Right, 70));
}

} // namespace
} // namespace vb
