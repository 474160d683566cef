// The default item painter and measuring, on the pixels of a bitmap canvas.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/Gdi.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vb;

namespace {

constexpr TColor kPaper = RGB(1, 2, 3); // never a colour the painter uses

// Paints into a bitmap without a desktop, so it brings its own drawing state (first made, last freed).
struct PainterFixture {
    DrawingState drawing;
    TComponent owner{nullptr};
    TPopupMenu* menu = new TPopupMenu(&owner);
    TMenuItem* item = new TMenuItem(&owner);
    TBitmap bitmap{200, 40};

    // The whole bitmap starts in the paper colour, so each pixel the painter touches can be told
    // from one it left alone. The menu font is set here because some tests measure text on this
    // canvas themselves and compare it with the painter's sizes.
    PainterFixture() {
        item->SetCaption("&Open");
        menu->Items()->Add(item);
        bitmap.Canvas()->Brush()->SetColor(kPaper);
        bitmap.Canvas()->FillRect(Rect(0, 0, 200, 40));
        ApplySystemMenuFont(bitmap.Canvas()->Font());
    }
    TColor At(int x, int y) { return PixelToColor(bitmap.Pixels().At(x, y)); }
    // Right and Bottom are exclusive, so a full count equals width times height. The wanted colour
    // goes through ColorToRGB because system colours such as clMenu are symbolic, while pixels
    // hold plain RGB values.
    int CountColour(const TRect& r, TColor c) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += At(x, y) == ColorToRGB(c);
        return n;
    }
};

} // namespace

TEST(MenuPainter, StateColoursFillTheItemRectangleOnly) {
    struct Case {
        TOwnerDrawState state;
        TColor background;
    };
    const Case cases[] = {{{}, clMenu}, {{odSelected}, clHighlight}};
    for (const Case& c : cases) {
        PainterFixture f;
        // With exclusive right and bottom edges the last painted pixel is (149, 21), which is why
        // that corner is tested.
        const TRect r = Rect(10, 5, 150, 22);
        DrawMenuItem(f.item, f.bitmap.Canvas(), r, c.state);
        EXPECT_EQ(f.At(10, 5), ColorToRGB(c.background));
        EXPECT_EQ(f.At(149, 21), ColorToRGB(c.background));
        // Nothing outside R.
        EXPECT_EQ(f.CountColour(Rect(0, 0, 200, 5), kPaper), 200 * 5);
        // Together the four strips cover everything outside the rectangle: rows 0 to 4, rows 22 to
        // 39, and the parts to the left and right of it, each 22 - 5 = 17 rows high.
        EXPECT_EQ(f.CountColour(Rect(0, 22, 200, 40), kPaper), 200 * 18);
        EXPECT_EQ(f.CountColour(Rect(0, 5, 10, 22), kPaper), 10 * 17);
        EXPECT_EQ(f.CountColour(Rect(150, 5, 200, 22), kPaper), 50 * 17);
        // The caption is drawn in the state's text colour.
        const TColor text = c.state.Contains(odSelected) ? clHighlightText : clMenuText;
        // This is only a lower bound, as the exact number of text pixels depends on how the font
        // is rendered.
        EXPECT_GT(f.CountColour(r, text), 10);
    }
}

TEST(MenuPainter, SeparatorIsAnEtchedLine) {
    PainterFixture f;
    f.item->SetCaption("-");
    const TRect r = Rect(0, 10, 100, 10 + MenuMetrics::kSeparatorHeight);
    DrawMenuItem(f.item, f.bitmap.Canvas(), r, {});
    const int line = 10 + MenuMetrics::kSeparatorLineOffset;
    // Both ends and the middle are sampled, so the line has to span the full width: shadow colour
    // on its row, highlight right below it and plain menu colour above.
    for (int x : {0, 50, 99}) {
        EXPECT_EQ(f.At(x, line), ColorToRGB(clBtnShadow));
        EXPECT_EQ(f.At(x, line + 1), ColorToRGB(clBtnHighlight));
        EXPECT_EQ(f.At(x, line - 1), ColorToRGB(clMenu));
    }
}

TEST(MenuPainter, DisabledItemsAreEmbossedUnlessSelected) {
    PainterFixture f;
    f.item->SetEnabled(false);
    const TRect r = Rect(0, 0, 150, 17);
    // Embossed text is made of highlight and shadow pixels and uses none of the normal text
    // colour.
    DrawMenuItem(f.item, f.bitmap.Canvas(), r, MenuItemState(f.item, false, false, false, false));
    EXPECT_GT(f.CountColour(r, clBtnHighlight), 5);
    EXPECT_GT(f.CountColour(r, clBtnShadow), 5);
    EXPECT_EQ(f.CountColour(r, clMenuText), 0);
    // A second fixture brings an untouched bitmap, so highlight pixels left by the first drawing
    // cannot enter the counts.
    PainterFixture g;
    g.item->SetEnabled(false);
    DrawMenuItem(g.item, g.bitmap.Canvas(), r, MenuItemState(g.item, true, false, false, false));
    EXPECT_GT(g.CountColour(r, clGrayText), 5);
    EXPECT_EQ(g.CountColour(r, clBtnHighlight), 0);
}

TEST(MenuPainter, OwnerDrawHandlerReplacesThePaintingAndFindsTheStateColours) {
    PainterFixture f;
    f.menu->SetOwnerDraw(true);
    int calls = 0;
    // The handler checks the canvas as it finds it: the brush and font must already carry the
    // selection colours and the menu font before the call. The colours are compared as symbolic
    // values, not as resolved RGB.
    f.item->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
        [&](TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state) {
            ++calls;
            EXPECT_EQ(sender, f.item);
            EXPECT_EQ(rect, Rect(1, 2, 30, 19));
            EXPECT_TRUE(state.Contains(odSelected));
            EXPECT_EQ(canvas->Brush()->Color(), clHighlight);
            EXPECT_EQ(canvas->Font()->Color(), clHighlightText);
            EXPECT_EQ(canvas->Font()->Name(), "Tahoma");
        }));
    DrawMenuItem(f.item, f.bitmap.Canvas(), Rect(1, 2, 30, 19), {odSelected});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.CountColour(Rect(0, 0, 200, 40), kPaper), 200 * 40); // the painter drew nothing
    // Without OwnerDraw (and no image list) the handler is not the framework's business.
    f.menu->SetOwnerDraw(false);
    // The handler is still attached, so the unchanged call count shows that the menu's setting
    // decides and not the handler's presence.
    DrawMenuItem(f.item, f.bitmap.Canvas(), Rect(1, 2, 30, 19), {odSelected});
    EXPECT_EQ(calls, 1);
}

TEST(MenuPainter, PlainDrawItemHandlerGetsTheSelection) {
    PainterFixture f;
    auto* images = new TImageList(&f.owner);
    f.menu->SetImages(images); // an image list makes the items owner-drawn too
    std::vector<bool> selections;
    f.item->SetOnDrawItem(TMenuDrawItemEvent::FromCallable(
        [&](TObject*, TCanvas*, TRect, bool selected) { selections.push_back(selected); }));
    // This handler receives a plain bool, so the state set has to be reduced to whether it
    // contains odSelected: true for this call, false for the next.
    DrawMenuItem(f.item, f.bitmap.Canvas(), Rect(0, 0, 50, 17), {odSelected});
    DrawMenuItem(f.item, f.bitmap.Canvas(), Rect(0, 0, 50, 17), {});
    EXPECT_EQ(selections, (std::vector<bool>{true, false}));
}

TEST(MenuPainter, DefaultSizeGrowsWithCaptionShortcutAndImages) {
    PainterFixture f;
    TCanvas* canvas = f.bitmap.Canvas();
    const TSize plain = DefaultMenuItemSize(f.item, canvas, false);
    EXPECT_GE(plain.cy, MenuMetrics::kMinItemHeight);
    f.item->SetShortCut(TextToShortCut("Ctrl+O"));
    const TSize withShortCut = DefaultMenuItemSize(f.item, canvas, false);
    // The width must grow by more than the gap, since the shortcut text itself needs room after
    // it. The height stays the same because both texts share one line.
    EXPECT_GT(withShortCut.cx, plain.cx + MenuMetrics::kShortCutGap);
    EXPECT_EQ(withShortCut.cy, plain.cy);
    f.item->SetCaption("-");
    // The shortcut is still set here, but a separator keeps its fixed height.
    EXPECT_EQ(DefaultMenuItemSize(f.item, canvas, false).cy, MenuMetrics::kSeparatorHeight);
    f.item->SetCaption("&Open");
    const TSize bar = DefaultMenuItemSize(f.item, canvas, true);
    EXPECT_EQ(bar.cy, MenuMetrics::kBarHeight);
    // The shortcut adds nothing on a bar, although it is still set. The width is the caption
    // without its ampersand plus the padding on both sides.
    EXPECT_EQ(bar.cx, canvas->TextWidth("Open") + 2 * MenuMetrics::kBarItemPadding);
    auto* images = new TImageList(&f.owner);
    images->SetWidth(24);
    images->SetHeight(24);
    f.menu->SetImages(images);
    const TSize tall = DefaultMenuItemSize(f.item, canvas, false);
    // The height is the image's 24 plus 2. The width grows by only 8, not 24, because 16 pixels
    // for an image are already reserved without a list. The item has no image index set, so the
    // list's size alone decides.
    EXPECT_EQ(tall.cy, 26);
    EXPECT_EQ(tall.cx, withShortCut.cx + 8);
}

TEST(MenuPainter, MeasureHandlerSeesTheDefaultSizeInOut) {
    PainterFixture f;
    f.menu->SetOwnerDraw(true);
    // The size is taken before the handler is attached, so it can serve as the reference inside
    // the handler.
    const TSize standard = DefaultMenuItemSize(f.item, f.bitmap.Canvas(), false);
    f.item->SetOnMeasureItem(TMenuMeasureItemEvent::FromCallable([&](TObject* sender, TCanvas*, int& w, int& h) {
        EXPECT_EQ(sender, f.item);
        EXPECT_EQ(w, standard.cx);
        EXPECT_EQ(h, standard.cy);
        w += 100;
        // A negative height is not passed on: the result below has height 0, while the widened
        // width is kept as the handler left it.
        h = -5;
    }));
    EXPECT_EQ(MeasureMenuItem(f.item, f.bitmap.Canvas(), false), (TSize{standard.cx + 100, 0}));
}

TEST(MenuPainter, ImageListDrawsMaskedAndDisabledImages) {
    DrawingState drawing;
    TComponent owner(nullptr);
    TImageList list(&owner);
    list.SetWidth(4);
    list.SetHeight(4);
    Surface image(4, 4, ColorToPixel(clBlack));
    // One flag for each pixel of the 4 by 4 image, where true means transparent.
    std::vector<bool> mask(16, false);
    mask[0] = true; // top-left pixel transparent
    EXPECT_EQ(list.AddPixels(image, mask), 0);
    TBitmap target(10, 10);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(Rect(0, 0, 10, 10));
    // Drawn at (2, 2), the image covers pixels 2 to 5 both ways. The masked corner leaves the
    // white background showing, and (5, 5) is the last pixel it reaches.
    list.Draw(target.Canvas(), 2, 2, 0, true);
    EXPECT_EQ(PixelToColor(target.Pixels().At(2, 2)), clWhite);
    EXPECT_EQ(PixelToColor(target.Pixels().At(3, 2)), clBlack);
    EXPECT_EQ(PixelToColor(target.Pixels().At(5, 5)), clBlack);
    list.Draw(target.Canvas(), 2, 2, 7, true); // out of range: nothing
    TBitmap grey(10, 10);
    grey.Canvas()->Brush()->SetColor(clBtnFace);
    grey.Canvas()->FillRect(Rect(0, 0, 10, 10));
    // A disabled image is drawn as a shadow shape over a highlight copy moved one pixel down and
    // right. Pixel (6, 6) lies outside the image's own area, so only that moved copy can colour
    // it, and the masked corner keeps the background.
    list.Draw(grey.Canvas(), 2, 2, 0, false);
    EXPECT_EQ(PixelToColor(grey.Pixels().At(3, 3)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelToColor(grey.Pixels().At(6, 6)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelToColor(grey.Pixels().At(2, 2)), ColorToRGB(clBtnFace));
}

TEST(MenuPainterLooks, CheckMarksInactiveTextAndDefaultItems) {
    struct Case {
        const char* what;
        std::function<void(TMenuItem*)> setup;
        TOwnerDrawState state;
        TColor ink;
    };
    // Each case names the colour its ink is expected in. An inactive menu greys the text of an
    // item that is itself enabled.
    const Case cases[] = {
        {"inactive menu", [](TMenuItem*) {}, {odInactive}, clGrayText},
        {"checked", [](TMenuItem* i) { i->SetChecked(true); }, {}, clMenuText},
        {"radio", [](TMenuItem* i) { i->SetRadioItem(true); i->SetChecked(true); }, {}, clMenuText},
    };
    for (const Case& c : cases) {
        PainterFixture f;
        c.setup(f.item);
        DrawMenuItem(f.item, f.bitmap.Canvas(), Rect(0, 0, 150, 18), c.state);
        EXPECT_GT(f.CountColour(Rect(0, 0, 150, 18), c.ink), 5) << c.what;
        // The check column holds ink only when the item is checked.
        const int inColumn = f.CountColour(Rect(0, 0, 20, 18), c.ink);
        if (f.item->Checked())
            EXPECT_GT(inColumn, 4) << c.what;
        else
            EXPECT_EQ(inColumn, 0) << c.what;
    }
    PainterFixture f;
    const int plain = DefaultMenuItemSize(f.item, f.bitmap.Canvas(), false).cx;
    f.item->SetDefault(true);
    EXPECT_GT(DefaultMenuItemSize(f.item, f.bitmap.Canvas(), false).cx, plain); // bold caption
}

TEST(MenuItemBitmap, CreatedEmptyOnFirstReadAndPaintedWithoutAnImageList) {
    PainterFixture f;
    EXPECT_FALSE(f.item->HasBitmap());
    TBitmap* bitmap = f.item->Bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(f.item->Bitmap(), bitmap); // kept
    EXPECT_FALSE(f.item->HasBitmap());   // an empty one counts as none
    TBitmap picture(16, 16);
    picture.Pixels().Fill(ColorToPixel(clRed));
    // The item copies the picture's content into the bitmap it already has, so a pointer obtained
    // earlier stays valid and the local picture remains the test's own.
    f.item->SetBitmap(&picture);
    EXPECT_TRUE(f.item->HasBitmap());
    EXPECT_EQ(f.item->Bitmap(), bitmap); // copied into, never replaced
    DrawMenuItem(f.item, f.bitmap.Canvas(), Rect(0, 0, 150, 20), {});
    // The picture is 16 by 16, so 8 pixels past the margin is its middle. In a row 20 high, y = 10
    // hits it wherever it fits vertically.
    EXPECT_EQ(f.At(MenuMetrics::kImageMargin + 8, 10), clRed);
}
