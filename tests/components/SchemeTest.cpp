// A change of the desktop's scheme while a bar popup is open: the bar built from system colours
// is painted anew, the menu stays open with its selection, and going back to classic gives the
// very pixels of before. In the contrast schemes every item's text reads at 7:1 or more on its
// background, selected and disabled items included.
#include "tests/components/PaintFixture.h"

#include "platform/graphics/ColorScheme.h"

#include <map>

namespace vb::painttest {
namespace {

SystemLook LookOf(const char* name) {
    SystemLook look;
    look.Colors = *BuiltInScheme(name);
    return look;
}

struct SchemeSwitch : PaintDesktop {
    TKvBarPopupMenu popup{nullptr};
    TMenuItem* first = nullptr;
    TMenuItem* disabled = nullptr;
    TMenuItem* checked = nullptr;

    SchemeSwitch() {
        first = AddItem(popup.Items(), "First");
        checked = AddItem(popup.Items(), "Checked");
        checked->SetChecked(true);
        AddItem(popup.Items(), "-", "Caption");
        disabled = AddItem(popup.Items(), "Disabled");
        disabled->SetEnabled(false);
        AddItem(popup.Items(), "Last");
        // A bar of system colours: it must follow the scheme.
        popup.Bar()->SetGradientStart(clBtnFace);
        popup.Bar()->SetGradientEnd(clBtnFace);
    }
    void HoverSlot(HWND window, int slot) {
        const TRect r = SlotRect(slot);
        TPoint p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        ClientToScreen(window, &p);
        desktop->MoveMouse(p.X, p.Y);
        Pump();
    }
};

TEST_F(SchemeSwitch, RepaintsTheOpenMenuAndItsBarAndKeepsEverythingElse) {
    const HWND window = Open(popup);
    HoverSlot(window, 1);
    ASSERT_EQ(MenuSystem::Get().Level(0).selected, 1);
    const Surface before = desktop->Screenshot();
    EXPECT_EQ(WindowPixel(window, 5, 5), Rgb(ClassicScheme().Colors[COLOR_BTNFACE]));

    desktop->SetLook(LookOf("dark"));
    Pump();
    const ColorScheme dark = *BuiltInScheme("dark");
    EXPECT_EQ(desktop->LookChanges(), 1u);
    ASSERT_EQ(MenuSystem::Get().LevelCount(), 1);
    EXPECT_EQ(MenuSystem::Get().Level(0).window, window);
    EXPECT_EQ(MenuSystem::Get().Level(0).selected, 1);
    EXPECT_TRUE(checked->Checked());
    EXPECT_TRUE(popup.BarProtected()->BufferValid());
    EXPECT_EQ(WindowPixel(window, 5, 5), dark.Colors[COLOR_BTNFACE]);  // the bar
    const TRect last = SlotRect(4);
    EXPECT_EQ(WindowPixel(window, last.Right - 3, last.Top + 1), dark.Colors[COLOR_MENU]);
    const TRect selected = SlotRect(1);
    EXPECT_EQ(WindowPixel(window, selected.Right - 3, selected.Top + 1), dark.Colors[COLOR_HIGHLIGHT]);

    // The same look again changes nothing; classic again gives the pixels of before.
    desktop->SetLook(LookOf("dark"));
    EXPECT_EQ(desktop->LookChanges(), 1u);
    desktop->SetLook(LookOf("classic"));
    Pump();
    const Surface& after = desktop->Screenshot();
    ASSERT_EQ(after.Width(), before.Width());
    int differing = 0;
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x) differing += after.At(x, y) != before.At(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(SchemeSwitch, AFontChangeMeasuresTheOpenMenuAgainAndKeepsItsSelection) {
    const HWND window = Open(popup);
    HoverSlot(window, 1);
    const TSize smallWindow = OuterSize(window);
    const TRect smallItem = SlotRect(4);

    SystemLook large;
    large.Fonts.Menu.Points = 16;
    desktop->SetLook(large);
    Pump();
    ASSERT_EQ(MenuSystem::Get().LevelCount(), 1);
    EXPECT_EQ(MenuSystem::Get().Level(0).window, window);
    EXPECT_EQ(MenuSystem::Get().Level(0).selected, 1);
    const TRect largeItem = SlotRect(4);
    EXPECT_GT(largeItem.Height(), smallItem.Height());
    EXPECT_GT(largeItem.Width(), smallItem.Width());
    EXPECT_GT(OuterSize(window).cy, smallWindow.cy);
    // The selected item is painted in its new rectangle, whole.
    const TRect selected = SlotRect(1);
    EXPECT_EQ(WindowPixel(window, selected.Right - 3, selected.Bottom - 2), Rgb(ClassicScheme().Colors[COLOR_HIGHLIGHT]));

    desktop->SetLook(SystemLook{});
    Pump();
    EXPECT_EQ(SlotRect(4), smallItem);
    EXPECT_EQ(OuterSize(window).cx, smallWindow.cx);
    EXPECT_EQ(OuterSize(window).cy, smallWindow.cy);
    EXPECT_EQ(MenuSystem::Get().Level(0).selected, 1);
}

TEST_F(SchemeSwitch, BarOfAClosedMenuIsPaintedInTheNewSchemeAtTheNextOpening) {
    // A popup that is on no form and not open hears nothing; the bar is buffered per opening
    // size, so the next opening with a freed buffer shows the new colours once the owner says so.
    Open(popup);
    CloseMenus();
    desktop->SetLook(LookOf("contrast-light"));
    popup.SystemLookChanged();
    const HWND window = Open(popup);
    EXPECT_EQ(WindowPixel(window, 5, 5), BuiltInScheme("contrast-light")->Colors[COLOR_BTNFACE]);
}

// The colour that stands out most from Background among the pixels of R, and its ratio.
double BestTextContrast(HWND window, TRect r, TColor background) {
    double best = 1;
    const HDC dc = GetDC(window);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) best = std::max(best, ContrastRatio(GetPixel(dc, x, y), background));
    ReleaseDC(window, dc);
    return best;
}

// The colour most pixels of R have.
TColor MostCommon(HWND window, TRect r) {
    std::map<TColor, int> counts;
    const HDC dc = GetDC(window);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) ++counts[GetPixel(dc, x, y)];
    ReleaseDC(window, dc);
    TColor most = 0;
    int n = 0;
    for (const auto& [c, k] : counts)
        if (k > n) std::tie(most, n) = std::tie(c, k);
    return most;
}

TEST_F(SchemeSwitch, TextOfEveryItemReadsAtSevenToOneInTheContrastSchemes) {
    for (const char* name : {"contrast-dark", "contrast-light"}) {
        SCOPED_TRACE(name);
        desktop->SetLook(LookOf(name));
        const ColorScheme scheme = *BuiltInScheme(name);
        for (int hovered : {0, 3}) {  // an enabled item selected, then the disabled one
            const HWND window = Open(popup);
            HoverSlot(window, hovered);
            ASSERT_EQ(MenuSystem::Get().Level(0).selected, hovered);
            for (int slot : {0, 1, 3, 4}) {
                SCOPED_TRACE(slot);
                // The caption column: right of the bar and of the check and image column.
                TRect r = SlotRect(slot);
                r.Left += popup.Bar()->Width() + popup.Bar()->Space() + 20;
                r.Right -= 4;
                const TColor background = MostCommon(window, r);
                EXPECT_EQ(background, scheme.Colors[slot == hovered ? COLOR_HIGHLIGHT : COLOR_MENU]);
                EXPECT_GE(BestTextContrast(window, r, background), 7.0);
            }
            CloseMenus();
        }
    }
}

} // namespace
} // namespace vb::painttest
