// The demo in each built-in scheme: its form and its toolmenu in the scheme's colours, every
// caption of the toolmenu at 7:1 or more in the contrast schemes, and classic, even after a trip
// through the others, the very pixels the demo always showed.
#include "tests/demo/DemoFixture.h"

#include "platform/forms/ExtCtrls.h"
#include "platform/graphics/ColorScheme.h"

#include <map>
#include <tuple>

namespace vb::demotest {
namespace {

// Paints the running demo in one built-in scheme after another and compares pixels of the
// desktop's screenshot with the colours the scheme itself lists. LookOf turns a scheme name into a
// look, SetLook hands it to the desktop, and Pump runs before any pixel is read so that pending
// repaints are done. The expected colours come from CurrentColorScheme, fetched after the switch.
// The tests that compare menu colours open the toolmenu anew for each scheme and close it
// afterwards, while the last test leaves it open through every switch.
SystemLook LookOf(const std::string& Name) {
    SystemLook look;
    look.Colors = *BuiltInScheme(Name);
    return look;
}

class Schemes : public DemoFixture {
protected:
    // Looked up while the fixture is constructed, right after DemoFixture's own constructor, so
    // the form has to exist by then.
    TKvBarPopupMenu* toolmenu = Find<TKvBarPopupMenu>("KvBarPopupMenu1");

    // The toolmenu from a right click on the first panel, Copy selected.
    void OpenToolmenu() {
        RightClick(Find<TPanel>("Panel1"));
        Hover(Item("mnuCopy"));
        ASSERT_TRUE(LevelOf(toolmenu->Items()).window);
    }
    // The caption column of a shown item: right of the bar and of the image column.
    TRect CaptionColumn(const TMenuItem* Item) {
        TRect r = ScreenRect(Item);
        r.Left += toolmenu->Bar()->Width() + toolmenu->Bar()->Space() + 20;
        r.Right -= 4;
        return r;
    }
    // Counts the pixels in R by colour and returns the most frequent one, which is a caption's
    // background as long as the letters cover less than the space around them. On a tie the lowest
    // colour value wins, since the map is sorted and only a larger count replaces the leader. An
    // empty R gives 0.
    TColor MostCommon(const TRect& R) {
        const Surface& screen = desktop->Screenshot();
        std::map<TColor, int> counts;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) ++counts[PixelToColor(screen.At(x, y))];
        TColor most = 0;
        int n = 0;
        for (const auto& [c, k] : counts)
            if (k > n) std::tie(most, n) = std::tie(c, k);
        return most;
    }
    // Takes the one pixel that stands out most, because smoothed letter edges blend into the
    // background and would drag an average down. It starts at 1, the ratio of a colour to itself,
    // so a column with no caption in it fails the 7:1 check.
    double BestContrast(const TRect& R, TColor Background) {
        const Surface& screen = desktop->Screenshot();
        double best = 1;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) best = std::max(best, ContrastRatio(PixelToColor(screen.At(x, y)), Background));
        return best;
    }
};

TEST_F(Schemes, EachPaintsTheFormAndTheToolmenuInItsColours) {
    for (const std::string& name : BuiltInSchemeNames()) {
        SCOPED_TRACE(name);
        desktop->SetLook(LookOf(name));
        Pump();
        const ColorScheme& scheme = CurrentColorScheme();
        ASSERT_EQ(scheme.Name, name);
        const TPoint face = Form1->ClientToScreen(Point(3, 3));
        EXPECT_EQ(ScreenPixel(face.X, face.Y), scheme.Colors[COLOR_BTNFACE]);
        OpenToolmenu();
        const TRect copy = ScreenRect(Item("mnuCopy")), paste = ScreenRect(Item("mnuPaste"));
        // Both samples lie near the right end of the row and one pixel below its top, on the
        // background and not on letters. Copy is the hovered row, Paste an unselected one.
        EXPECT_EQ(ScreenPixel(copy.Right - 4, copy.Top + 1), scheme.Colors[COLOR_HIGHLIGHT]);
        EXPECT_EQ(ScreenPixel(paste.Right - 4, paste.Top + 1), scheme.Colors[COLOR_MENU]);
        MenuSystem::Get().CloseAll();
        Pump();
    }
}

TEST_F(Schemes, TheToolmenuCaptionsReadAtSevenToOneInTheContrastSchemes) {
    for (const char* name : {"contrast-dark", "contrast-light"}) {
        SCOPED_TRACE(name);
        desktop->SetLook(LookOf(name));
        Pump();
        OpenToolmenu();
        const ColorScheme& scheme = CurrentColorScheme();
        for (const char* item : {"mnuCut", "mnuCopy", "mnuPaste", "mnuSelectAll", "mnuSearch", "mnuReplace", "mnuEnabled",
                                 "mnuProperties"}) {
            SCOPED_TRACE(item);
            const TRect r = CaptionColumn(Item(item));
            // The contrast is taken against the background really painted, and the next check ties
            // that colour to the scheme.
            const TColor background = MostCommon(r);
            EXPECT_EQ(background, scheme.Colors[std::string(item) == "mnuCopy" ? COLOR_HIGHLIGHT : COLOR_MENU]);
            EXPECT_GE(BestContrast(r, background), 7.0);
        }
        MenuSystem::Get().CloseAll();
        Pump();
    }
}

// Every edge of the panels' bevels stands out from the face and from the window colour (3:1, as
// any outline must), and so do all four 3-D colours a bevel or a sunken edge is drawn in.
TEST_F(Schemes, EveryBevelEdgeShowsInTheContrastSchemes) {
    for (const char* name : {"contrast-dark", "contrast-light"}) {
        SCOPED_TRACE(name);
        desktop->SetLook(LookOf(name));
        Pump();
        const ColorScheme& scheme = CurrentColorScheme();
        const TColor face = scheme.Colors[COLOR_BTNFACE], window = scheme.Colors[COLOR_WINDOW];
        for (const int index : {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DLIGHT, COLOR_3DDKSHADOW}) {
            SCOPED_TRACE(index);
            EXPECT_GE(ContrastRatio(scheme.Colors[index], face), 3.0);
            EXPECT_GE(ContrastRatio(scheme.Colors[index], window), 3.0);
        }
        for (const char* panel : {"Panel1", "Panel2", "Panel3"}) {
            SCOPED_TRACE(panel);
            const TControl* p = Find<TPanel>(panel);
            const TPoint a = Form1->ClientToScreen(Point(p->Left(), p->Top()));
            const int w = p->Width(), h = p->Height();
            // The outermost pixel of each side, hence the - 1 at the right and bottom. A panel at
            // screen (10, 20) of 90 x 40 is sampled at (10, 40), (40, 20), (99, 40) and (40, 59).
            const struct {
                const char* edge;
                TPoint at;
            } edges[] = {{"left", {a.X, a.Y + h / 2}},
                         {"top", {a.X + w / 3, a.Y}},
                         {"right", {a.X + w - 1, a.Y + h / 2}},
                         {"bottom", {a.X + w / 3, a.Y + h - 1}}};
            for (const auto& e : edges) {
                SCOPED_TRACE(e.edge);
                const TColor edge = ScreenPixel(e.at.X, e.at.Y);
                EXPECT_GE(ContrastRatio(edge, face), 3.0);
                EXPECT_GE(ContrastRatio(edge, window), 3.0);
            }
        }
    }
}

TEST_F(Schemes, ClassicAfterEveryOtherSchemeIsThePictureOfBefore) {
    OpenToolmenu();
    // Held as a Surface of its own, not as a reference, since the switches below repaint the
    // screen.
    const Surface before = desktop->Screenshot();
    const int selected = LevelOf(toolmenu->Items()).selected;
    for (const std::string& name : BuiltInSchemeNames()) {
        desktop->SetLook(LookOf(name));
        Pump();
    }
    desktop->SetLook(LookOf("classic"));
    Pump();
    const Surface& after = desktop->Screenshot();
    // Sizes must match before the loop, which reads both pictures with the bounds of the second.
    ASSERT_EQ(after.Width(), before.Width());
    ASSERT_EQ(after.Height(), before.Height());
    int differing = 0;
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x) differing += after.At(x, y) != before.At(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(LevelOf(toolmenu->Items()).selected, selected);
}

} // namespace
} // namespace vb::demotest
