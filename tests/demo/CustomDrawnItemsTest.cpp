// The items and separators the demo paints itself, in the submenu "Sample Custom drawn items" of
// KvBarPopupMenu2, read back from the screen after opening it with the mouse.
#include "tests/demo/DemoFixture.h"

#include "platform/gdi/Canvas.h"
#include "platform/menus/ImageList.h"

namespace vb::demotest {
namespace {

class CustomDrawnItems : public DemoFixture {
protected:
    // Opens KvBarPopupMenu2 and its submenu of custom drawn items.
    void OpenCustomItems() {
        Find<TKvBarPopupMenu>("KvBarPopupMenu2")->Popup(60, 40);
        Pump();
        Hover(Item("SampleCustomdrawnitems1"));
        ASSERT_TRUE(LevelOf(Item("SampleCustomdrawnitems1")).window) << "the submenu did not open";
    }
    // Columns of an item's row Y where the colour differs from the gradient's run: text or image.
    static bool IsGreyish(TColor c) {
        return std::abs(GetRValue(c) - GetGValue(c)) < 12 && std::abs(GetGValue(c) - GetBValue(c)) < 12;
    }
    // Whether any pixel of the item in the columns [X0, X1) and all its rows is darker than Level.
    bool HasInk(const TMenuItem* item, int X0, int X1, int Level = 100) {
        const TRect r = ScreenRect(item);
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left + X0; x < r.Left + X1; ++x) {
                const TColor c = ScreenPixel(x, y);
                if (GetRValue(c) < Level && GetGValue(c) < Level) return true;
            }
        return false;
    }
};

TEST_F(CustomDrawnItems, TheItemsKeepTheirOwnSizeAndColours) {
    OpenCustomItems();
    for (int i = 1; i <= 7; ++i) {
        const TRect r = ClientRectOf(Item("mnuCustom" + std::to_string(i)));
        EXPECT_EQ(r.Height(), 32) << i;
        EXPECT_GE(r.Width(), 300) << i;
    }
    const TColor tags[7] = {clBlack, clRed, clGreen, clNavy, clPurple, clOlive, clTeal};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Item("mnuCustom" + std::to_string(i + 1))->Tag(), tags[i]);
}

TEST_F(CustomDrawnItems, AnItemNotSelectedRunsFromWhiteToButtonFaceWithItsCaptionAt38) {
    OpenCustomItems();
    TMenuItem* item = Item("mnuCustom1");
    const TRect r = ClientRectOf(item);
    const int w = r.Width();
    // Column 0 is white; the last one is one step short of the button face colour.
    EXPECT_EQ(ItemPixel(item, 0, 1), clWhite);
    const TColor face = ColorToRGB(clBtnFace);
    const TColor last = ItemPixel(item, w - 1, 1);
    EXPECT_NEAR(GetRValue(last), GetRValue(face), 1);
    EXPECT_NEAR(GetGValue(last), GetGValue(face), 1);
    // The image at x = 8, centred vertically: its pixels, where its mask is opaque.
    auto* images = Find<TImageList>("PopupMenuImages");
    const Surface& icon = images->ImagePixels(item->ImageIndex());
    const std::vector<bool>& mask = images->ImageMask(item->ImageIndex());
    int compared = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!mask[static_cast<std::size_t>(y) * 16 + x]) {
                EXPECT_EQ(ItemPixel(item, 8 + x, 8 + y), PixelToColor(icon.At(x, y))) << x << "," << y;
                ++compared;
            }
    EXPECT_GT(compared, 40);
    // The caption (menu text colour, dark) starts at 38: ink there, none between image and caption.
    EXPECT_FALSE(HasInk(item, 25, 38));
    EXPECT_TRUE(HasInk(item, 38, 60));
    // Nothing dark far right, beyond the caption.
    EXPECT_FALSE(HasInk(item, w - 60, w));
}

TEST_F(CustomDrawnItems, ASelectedItemHasAGreyFrameAndAGradientToItsTagWithTheCaptionAtTheRight) {
    OpenCustomItems();
    TMenuItem* item = Item("mnuCustom1"); // Tag clBlack
    Hover(item);
    const TRect r = ClientRectOf(item);
    const int w = r.Width(), h = r.Height();
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}})
        EXPECT_EQ(ItemPixel(item, x, y), clGray) << x << "," << y;
    // Between frame and gradient one pixel of what was there before.
    EXPECT_EQ(ItemPixel(item, 2, 2), clWhite);
    // The gradient darkens to black at the right: column w - 3 is one step short of it.
    const TColor end = ItemPixel(item, w - 3, 2);
    EXPECT_LT(GetRValue(end), 4);
    // The caption, in the highlight text colour, ends at the gradient's right edge: light text
    // over the dark end; nothing of it at the left, where the image sits on white.
    const TColor text = ColorToRGB(clHighlightText);
    bool textAtRight = false;
    for (int y = 2; y < h - 2; ++y)
        for (int x = w - 30; x < w - 2; ++x)
            if (ItemPixel(item, x, y) == text) textAtRight = true;
    EXPECT_TRUE(textAtRight);
    EXPECT_FALSE(HasInk(item, 30, 100));
}

TEST_F(CustomDrawnItems, EachSelectedItemEndsInItsOwnColour) {
    OpenCustomItems();
    for (int i = 2; i <= 7; ++i) {
        TMenuItem* item = Item("mnuCustom" + std::to_string(i));
        Hover(item);
        const TRect r = ClientRectOf(item);
        const TColor tag = static_cast<TColor>(item->Tag());
        const TColor end = ItemPixel(item, r.Width() - 3, r.Height() - 3);
        EXPECT_NEAR(GetRValue(end), GetRValue(tag), 2) << i;
        EXPECT_NEAR(GetGValue(end), GetGValue(tag), 2) << i;
        EXPECT_NEAR(GetBValue(end), GetBValue(tag), 2) << i;
    }
}

TEST_F(CustomDrawnItems, AnItemWithoutAnImageDrawsNone) {
    Item("mnuCustom2")->SetImageIndex(-1);
    OpenCustomItems();
    TMenuItem* item = Item("mnuCustom2");
    // The columns of the image are plain gradient: every row of a column the same colour.
    for (int x = 8; x < 24; ++x) {
        const TColor top = ItemPixel(item, x, 0);
        for (int y = 1; y < 32; ++y) EXPECT_EQ(ItemPixel(item, x, y), top) << x << "," << y;
    }
    // The item above still has its image.
    EXPECT_TRUE(HasInk(Item("mnuCustom1"), 8, 24));
}

TEST_F(CustomDrawnItems, TheCustomSeparatorsShowTheirHintOverAGreyLine) {
    OpenCustomItems();
    for (const char* name : {"N18", "N19"}) {
        TMenuItem* line = Item(name);
        const TRect r = ClientRectOf(line);
        ASSERT_FALSE(r.IsEmpty()) << name;
        // The component measured them (they have no measure handler): a separator with a caption.
        EXPECT_GT(r.Height(), 8) << name;
        const int w = r.Width(), mid = r.Height() / 2;
        EXPECT_EQ(ItemPixel(line, 0, 0), clWhite) << name;
        // The line runs from the left edge to 10 pixels before the hint; the hint ends 10 pixels
        // before the right edge.
        TCanvas canvas;
        const HDC dc = GetDC(LevelOf(line->Parent()).window);
        canvas.SetHandle(dc);
        const int t = canvas.TextWidth(line->Hint());
        canvas.SetHandle(0);
        ReleaseDC(LevelOf(line->Parent()).window, dc);
        const int lineEnd = w - (t + 20);
        EXPECT_EQ(ItemPixel(line, 0, mid), clGray) << name;
        EXPECT_EQ(ItemPixel(line, lineEnd - 1, mid), clGray) << name;
        EXPECT_NE(ItemPixel(line, lineEnd, mid), clGray) << name;
        EXPECT_TRUE(HasInk(line, w - t - 10, w - 10)) << name;
        EXPECT_FALSE(HasInk(line, w - 10, w)) << name;
        EXPECT_FALSE(HasInk(line, lineEnd + 1, w - t - 12)) << name;
    }
}

} // namespace
} // namespace vb::demotest
