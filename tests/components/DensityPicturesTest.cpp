// Pictures at the screen's density: image-list images, check marks and submenu arrows keep their
// pixels below 144 pixels per inch, grow sharply by a whole factor (192) and smoothly by 1.5
// (144); the bar's Width and Space scale with a Scaled form as its controls do.
#include "tests/components/PaintFixture.h"

#include "platform/forms/Form.h"
#include "platform/menus/ImageList.h"

#include <cmath>
#include <map>
#include <set>

namespace vb::painttest {
namespace {

// Opens popup menus on a headless desktop created at 96, 144 or 192 pixels per inch and checks the
// pixels they paint. The fixture builds the desktop before a test body runs; the body opens a
// menu, has the messages processed so that it is painted, then reads its window with GetPixel.
// Expected sizes follow from the density: 16 pixels stay 16 at 96, and become 24 at 144 and 32 at
// 192. The last test, outside the fixture, scales a form and reads the bar's measures instead.
class DensityPictures : public ::testing::TestWithParam<int> {
protected:
    std::unique_ptr<Desktop> desktop = [] {
        DesktopOptions o;
        o.pixelsPerInch = GetParam();
        return CreateHeadlessDesktop(o);
    }();
    void SetUp() override { InitKvLayeredWindows(); }
    void TearDown() override {
        if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
        desktop->ProcessMessages();
    }
    // Counts the pixels of each colour in r, whose right and bottom edges are excluded. A colour
    // that does not occur has no entry, so at() throws for it and count() gives 0.
    static std::map<TColor, int> ColoursIn(HWND window, const TRect& r) {
        std::map<TColor, int> colours;
        const HDC dc = GetDC(window);
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) ++colours[GetPixel(dc, x, y)];
        ReleaseDC(window, dc);
        return colours;
    }
};

TEST_P(DensityPictures, ImagesGrowWithTheScreenSharplyForWholeFactorsAndSmoothlyElse) {
    const int ppi = GetParam();
    // Seven columns red, nine blue, the red's top seven rows transparent: the edges fall between
    // screen pixels at 1.5.
    Surface pixels(16, 16, ColorToPixel(clRed));
    std::vector<bool> mask(256, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (x >= 7) pixels.At(x, y) = ColorToPixel(clBlue);
            mask[static_cast<std::size_t>(y * 16 + x)] = x < 7 && y < 7;
        }
    TImageList images(nullptr);
    images.AddPixels(pixels, mask);
    TKvBarPopupMenu menu(nullptr);
    menu.Bar()->SetVisible(false);
    menu.SetImages(&images);
    TMenuItem* item = AddItem(menu.Items(), "Picture");
    item->SetImageIndex(0);
    menu.Popup(50, 50);
    desktop->ProcessMessages();
    const MenuLevelInfo level = MenuSystem::Get().Level(0);
    const TRect slot = level.layout->slots.at(0).rect;

    const int side = ppi >= 144 ? 16 * ppi / 96 : 16;
    // The cell starts 2 pixels inside the slot and is centred vertically; the exact counts below
    // hold only if it matches the painted image pixel for pixel.
    const TRect cell = Bounds(slot.Left + 2, slot.Top + (slot.Height() - side) / 2, side, side);
    const std::map<TColor, int> colours = ColoursIn(level.window, cell);
    const TColor menuColour = Rgb(clMenu);
    if (ppi == 144) {
        EXPECT_GT(colours.size(), 3u) << "red, blue and the menu blend where they meet";
        EXPECT_GT(colours.at(clBlue), 0);
    } else {
        // k is 1 at 96 and 2 at 192. Red, corner and blue cover 63 + 49 + 144 = 256 pixels, or 252
        // + 196 + 576 = 1024 at 192, the whole 32 by 32 cell.
        const int k = side / 16;
        EXPECT_EQ(colours.size(), 3u);
        EXPECT_EQ(colours.at(clRed), 7 * 9 * k * k);
        EXPECT_EQ(colours.at(menuColour), 7 * 7 * k * k) << "the transparent corner";
        EXPECT_EQ(colours.at(clBlue), 9 * 16 * k * k);
    }
    // Nothing beyond the scaled cell in the image column.
    EXPECT_EQ(ColoursIn(level.window, Bounds(cell.Right, cell.Top, 1, cell.Height())).count(clBlue), 0u);
}

TEST_P(DensityPictures, TheSubmenuArrowIsTheClassicOneAtTheDensity) {
    const int ppi = GetParam();
    TKvBarPopupMenu menu(nullptr);
    menu.Bar()->SetVisible(false);
    TMenuItem* parent = AddItem(menu.Items(), "More");
    AddItem(parent, "Inside");
    menu.Popup(50, 50);
    desktop->ProcessMessages();
    const MenuLevelInfo level = MenuSystem::Get().Level(0);
    const TRect slot = level.layout->slots.at(0).rect;
    const TRect column = Rect(slot.Right - MulDiv(16, ppi, 96), slot.Top, slot.Right, slot.Bottom);
    // Starts inside out, so the first inked pixel sets all four edges; with no ink at all the
    // width stays negative and the checks fail.
    TRect ink{column.Right, column.Bottom, column.Left, column.Top};
    const HDC dc = GetDC(level.window);
    for (int y = column.Top; y < column.Bottom; ++y)
        for (int x = column.Left; x < column.Right; ++x)
            if (GetPixel(dc, x, y) != Rgb(clMenu)) {
                ink.Left = std::min(ink.Left, x), ink.Top = std::min(ink.Top, y);
                ink.Right = std::max(ink.Right, x + 1), ink.Bottom = std::max(ink.Bottom, y + 1);
            }
    ReleaseDC(level.window, dc);
    // At 144 the height is 10.5, which lround takes to 11, and the width is 6; at 192 they are 14
    // and 8.
    const int width = ppi >= 144 ? static_cast<int>(std::lround(4 * ppi / 96.0)) : 4;
    const int height = ppi >= 144 ? static_cast<int>(std::lround(7 * ppi / 96.0)) : 7;
    EXPECT_EQ(ink.Width(), width);
    EXPECT_EQ(ink.Height(), height);
}

INSTANTIATE_TEST_SUITE_P(Screens, DensityPictures, ::testing::Values(96, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

TEST(BarScaling, TheBarsWidthAndSpaceScaleWithAScaledForm) {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    std::unique_ptr<TForm> form(new TForm(nullptr));
    auto* popup = new TKvBarPopupMenu(form.get());
    popup->Bar()->SetWidth(32);
    popup->Bar()->SetSpace(3);
    form->ScaleBy(192, 96);
    EXPECT_EQ(popup->Bar()->Width(), 64);
    EXPECT_EQ(popup->Bar()->Space(), 6);
    form->ScaleBy(96, 96);
    EXPECT_EQ(popup->Bar()->Width(), 64);
    // Scaling starts from the current values: 64 becomes 48, and 6 becomes 4.5.
    form->ScaleBy(3, 4);
    EXPECT_EQ(popup->Bar()->Width(), 48);
    EXPECT_EQ(popup->Bar()->Space(), 5);  // 4.5 rounds away from zero, as the controls' sizes do
}

} // namespace
} // namespace vb::painttest
