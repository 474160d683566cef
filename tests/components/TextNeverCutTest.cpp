// Text is never cut: an item painted in a menu font larger than the system font is measured in
// it, and a captioned separator is as high as its caption's line at any density and font.
#include "tests/components/PaintFixture.h"

#include "platform/menus/MenuPainter.h"

namespace vb::painttest {
namespace {

// The rows and columns of R holding pixels other than Paper (empty when there are none).
TRect InkBounds(HWND window, TRect r, TColor paper) {
    TRect ink{r.Right, r.Bottom, r.Left, r.Top};
    const HDC dc = GetDC(window);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (GetPixel(dc, x, y) != paper) {
                ink.Left = std::min(ink.Left, x);
                ink.Top = std::min(ink.Top, y);
                ink.Right = std::max(ink.Right, x + 1);
                ink.Bottom = std::max(ink.Bottom, y + 1);
            }
    ReleaseDC(window, dc);
    return ink;
}

TEST_F(PaintDesktop, AnItemInALargerMenuFontGrowsToItAndOneInASmallerKeepsItsSize) {
    TKvBarPopupMenu large{nullptr};
    TMenuItem* item = AddItem(large.Items(), "In this menu the bar has been drawn through");
    large.MenuFont()->SetName("Liberation Serif");
    large.MenuFont()->SetHeight(-20);
    large.SetUseSystemFont(false);
    HWND window = Open(large);
    const TRect slot = SlotRect(0);
    // The caption's ink ends before the shortcut column, and the row holds the whole line.
    const TRect caption = Rect(slot.Left + large.Bar()->Width() + large.Bar()->Space(), slot.Top, slot.Right, slot.Bottom);
    const TRect ink = InkBounds(window, caption, Rgb(clMenu));
    EXPECT_LE(ink.Right, slot.Right - MenuMetrics::kRightColumn);
    EXPECT_GT(ink.Top, slot.Top);
    EXPECT_LT(ink.Bottom, slot.Bottom);
    const int grownWidth = slot.Width(), grownHeight = slot.Height();
    CloseMenus();

    // With the system font the same item is smaller: the growth came from the menu font.
    large.SetUseSystemFont(true);
    Open(large);
    EXPECT_LT(SlotRect(0).Width(), grownWidth);
    EXPECT_LT(SlotRect(0).Height(), grownHeight);
    const TSize system{SlotRect(0).Width(), SlotRect(0).Height()};
    CloseMenus();

    // A smaller menu font never shrinks the item.
    large.MenuFont()->SetHeight(-8);
    large.SetUseSystemFont(false);
    Open(large);
    EXPECT_EQ(SlotRect(0).Width(), system.cx);
    EXPECT_EQ(SlotRect(0).Height(), system.cy);
    (void)item;
}

struct SeparatorCase {
    const char* name;
    int ppi;
    TSeparatorStyle style;
    int fontHeight;  // of the separators' own font (ssCaption) or the menu font; 0: system font
};

class CaptionedSeparator : public ::testing::TestWithParam<SeparatorCase> {
protected:
    std::unique_ptr<Desktop> desktop = [] {
        DesktopOptions o;
        o.pixelsPerInch = GetParam().ppi;
        return CreateHeadlessDesktop(o);
    }();
    void SetUp() override { InitKvLayeredWindows(); }
    void TearDown() override {
        if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
        desktop->ProcessMessages();
    }
};

TEST_P(CaptionedSeparator, ShowsItsWholeCaption) {
    const SeparatorCase c = GetParam();
    TKvBarPopupMenu menu{nullptr};
    menu.Bar()->SetVisible(false);
    AddItem(menu.Items(), "Item");
    AddItem(menu.Items(), "-", "Edit gjpqy");
    AddItem(menu.Items(), "Item");
    menu.Separators()->SetSeparatorStyle(c.style);
    menu.Separators()->SetCaptionColor(clWhite);
    if (c.fontHeight) {
        menu.Separators()->Font()->SetHeight(c.fontHeight);
        menu.Separators()->SetUseSystemFont(false);
        menu.MenuFont()->SetHeight(c.fontHeight);
        menu.SetUseSystemFont(false);
    }
    menu.Popup(50, 50);
    desktop->ProcessMessages();
    MenuSystem& menus = MenuSystem::Get();
    ASSERT_EQ(menus.LevelCount(), 1);
    const HWND window = menus.Level(0).window;
    const TRect separator = menus.Level(0).layout->slots.at(1).rect;
    EXPECT_GE(separator.Height(), MulDiv(14, c.ppi, 96));

    // The caption's ink lies inside the separator with a row to spare above and below.
    const TColor paper = c.style == ssCaption ? clWhite : Rgb(clBtnFace);
    const TRect ink = InkBounds(window, separator, paper);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GT(ink.Top, separator.Top) << "cut at the top";
    EXPECT_LT(ink.Bottom, separator.Bottom) << "cut at the bottom";
}

INSTANTIATE_TEST_SUITE_P(
    Densities, CaptionedSeparator,
    ::testing::Values(SeparatorCase{"Normal96", 96, ssNormal, 0}, SeparatorCase{"Caption96", 96, ssCaption, 0},
                      SeparatorCase{"Normal192", 192, ssNormal, 0}, SeparatorCase{"Caption192", 192, ssCaption, 0},
                      SeparatorCase{"LargeFontCaption96", 96, ssCaption, -24},
                      SeparatorCase{"LargeFontNormal144", 144, ssNormal, -30}),
    [](const ::testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vb::painttest
