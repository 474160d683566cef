// The font colour of caption-band separators for each choice of font: the separators' own font,
// the component's menu font, or the system menu font in the colour of the item's state.
#include "tests/components/PaintFixture.h"

#include <set>

namespace vb::painttest {
namespace {

// Finds out which font drew a separator's caption by reading the painted pixels back. The fixture
// gives each possible font its own colour, the test switches the two font flags and opens the
// menu, and ColoursOf gathers the distinct exact colours of a rectangle in client coordinates, its
// right and bottom edges excluded.
std::set<TColor> ColoursOf(HWND window, TRect r) {
    std::set<TColor> colours;
    const HDC dc = GetDC(window);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) colours.insert(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return colours;
}

struct BandFontTest : PaintDesktop {
    TKvBarPopupMenu popup{nullptr};

    void SetUp() override {
        PaintDesktop::SetUp();
        AddItem(popup.Items(), "Cut");
        AddItem(popup.Items(), "-", "Edit");
        AddItem(popup.Items(), "Copy");
        popup.Separators()->SetSeparatorStyle(ssCaption);
        popup.Separators()->SetCaptionColor(clGray);
        popup.Separators()->Font()->SetColor(clRed);
        popup.MenuFont()->SetColor(clBlue);
    }
};

// With separatorsSystemFont false the text is red whatever componentSystemFont says; with it true,
// the second flag picks blue or the system colour. Rgb resolves clMenuText first, because pixels
// hold plain RGB values.
TEST_F(BandFontTest, CaptionBandTextColourFollowsTheFontInUse) {
    struct Case {
        const char* name;
        bool separatorsSystemFont, componentSystemFont;
        TColor text;
    } cases[] = {
        {"separators' font", false, true, clRed},
        {"separators' font over the menu font", false, false, clRed},
        {"the component's menu font", true, false, clBlue},
        {"the system menu font", true, true, Rgb(clMenuText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup.Separators()->SetUseSystemFont(c.separatorsSystemFont);
        popup.SetUseSystemFont(c.componentSystemFont);
        const HWND window = Open(popup);
        TRect client{};
        GetClientRect(window, &client);
        // Slot 1 is the separator, added second in SetUp.
        const TRect slot = SlotRect(1);
        const std::set<TColor> band = ColoursOf(window, Rect(33, slot.Top, client.Right, slot.Bottom));
        EXPECT_TRUE(band.count(Rgb(clGray)));
        EXPECT_TRUE(band.count(c.text));
        // Finding the expected colour is not enough: when blue is expected, red and the menu text
        // colour must both be missing from the band.
        for (TColor other : {TColor{clRed}, TColor{clBlue}, Rgb(clMenuText)})
            if (other != c.text) {
                EXPECT_FALSE(band.count(other)) << std::hex << other;
            }
        CloseMenus();
    }
}

} // namespace
} // namespace vb::painttest
