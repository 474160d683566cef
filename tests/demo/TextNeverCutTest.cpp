// The demo's third popup paints its items in a Times New Roman larger than the system font: each
// line is measured in that font, so "In this menu The bar has been drawn through" ends whole,
// before the column the shortcuts and arrows take.
#include "tests/demo/DemoFixture.h"

#include "platform/menus/MenuPainter.h"

namespace vb::demotest {
namespace {

class TextNeverCut : public DemoFixture {};

TEST_F(TextNeverCut, TheThirdPopupShowsItsLongestLineWhole) {
    TKvBarPopupMenu* menu = Find<TKvBarPopupMenu>("KvBarPopupMenu3");
    menu->Popup(100, 100);
    Pump();
    TMenuItem* line = Item("Inthismenu1");
    const MenuLevelInfo level = LevelOf(line->Parent());
    ASSERT_TRUE(level.window);
    const TRect slot = ClientRectOf(line);
    const int textLeft = slot.Left + menu->Bar()->Width() + menu->Bar()->Space();
    int inkRight = textLeft;
    const HDC dc = GetDC(level.window);
    for (int y = slot.Top; y < slot.Bottom; ++y)
        for (int x = textLeft; x < slot.Right; ++x)
            if (GetPixel(dc, x, y) != ColorToRGB(clMenu)) inkRight = std::max(inkRight, x + 1);
    ReleaseDC(level.window, dc);
    EXPECT_GT(inkRight, textLeft + 100);
    EXPECT_LE(inkRight, slot.Right - MenuMetrics::kRightColumn) << "the caption runs into the right column: cut";
}

} // namespace
} // namespace vb::demotest
