// The form's frame: fixed size, the caption's icons and buttons, the system menu, closing.
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuSystem.h"
#include "tests/controls/ControlsFixture.h"

namespace vb::test {
namespace {

// Drives the form's frame from outside, with hit tests, clicks and keys at screen points measured
// from the window's outer corners. The constructor gives the fixture's form a caption, a reduced
// set of border icons and a close handler that counts, and a test then shows the form before it
// probes it. Results are read back as hit codes, caption pixels, the state of the system menu and
// the number of closes. The last test leaves that form alone and places a second one.
class FormFrameTest : public ControlsFixture {
protected:
    FormFrameTest() {
        form->SetCaption("Velbrant Demo");
        // biMaximize is left out on purpose: with minimise present the maximise button still takes
        // its place in the caption, but greyed, and the tests below depend on that.
        form->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu) | static_cast<TBorderIcons>(biMinimize));
        form->SetOnClose(TCloseEvent::Bind<&FormFrameTest::closing>(this));
    }
    // The close action is left as it came in, so a close hides the form and ShowForm can bring it
    // back for the next way of closing.
    void closing(TObject*, TCloseAction&) { ++closes; }
    // A screen point at an offset from the form's outer top-left or top-right corner.
    TPoint FromTopLeft(int dx, int dy) { return {form->Left() + dx, form->Top() + dy}; }
    // The 1 is taken off because Left + Width is already outside: at Left 0 and Width 306, dx 0
    // gives x 305, the frame's last column.
    TPoint FromTopRight(int dx, int dy) { return {form->Left() + form->Width() - 1 - dx, form->Top() + dy}; }
    LRESULT HitAt(TPoint p) { return SendMessageA(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y)); }

    int closes = 0;
};

TEST_F(FormFrameTest, ASingleBorderIsFixedAndTheCaptionShowsTheIconsTheBorderIconsAsk) {
    ShowForm();
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(HitAt(FromTopLeft(1, 60)), HTBORDER); // not a sizing edge
    EXPECT_EQ(HitAt(FromTopLeft(10, 12)), HTSYSMENU);
    EXPECT_EQ(HitAt(FromTopRight(10, 12)), HTCLOSE);
    EXPECT_EQ(HitAt(FromTopRight(28, 12)), HTMAXBUTTON);
    EXPECT_EQ(HitAt(FromTopRight(44, 12)), HTMINBUTTON);
    EXPECT_EQ(HitAt(FromTopRight(80, 12)), HTCAPTION);
    // The maximise button is greyed: its glyph is in the shadow colour, the minimise one black.
    desktop->Screenshot();
    // Counts the glyph pixels in one column of the caption, 14 rows from dy 5 to 18. A larger dx
    // lies further left, since it is measured from the right edge.
    auto column = [&](int dx) {
        int dark = 0;
        int grey = 0;
        for (int dy = 5; dy < 19; ++dy) {
            const TPoint p = FromTopRight(dx, dy);
            const std::uint32_t c = Rgb(static_cast<TColor>(PixelToColor(desktop->Screen().At(p.X, p.Y))));
            dark += c == Rgb(clBtnText);
            grey += c == Rgb(clBtnShadow);
        }
        return std::pair{dark, grey};
    };
    int maxDark = 0, maxGrey = 0, minDark = 0;
    // Columns 22 to 33 lie around the maximise button hit at 28, and 38 to 49 below around the
    // minimise button hit at 44.
    for (int dx = 22; dx < 34; ++dx) {
        maxDark += column(dx).first;
        maxGrey += column(dx).second;
    }
    for (int dx = 38; dx < 50; ++dx) minDark += column(dx).first;
    EXPECT_EQ(maxDark, 0);
    EXPECT_GT(maxGrey, 10);
    EXPECT_GT(minDark, 6);
    // Clicking the greyed maximise button does nothing.
    desktop->Click(FromTopRight(28, 12).X, FromTopRight(28, 12).Y);
    Pump();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(closes, 0);
}

TEST_F(FormFrameTest, TheCloseButtonAltF4AndTheSystemMenuCloseTheForm) {
    ShowForm();
    const TPoint close = FromTopRight(10, 12);
    desktop->Click(close.X, close.Y);
    Pump();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form->Visible());
    ShowForm();
    Key(VK_F4, kmAlt);
    EXPECT_EQ(closes, 2);
    ShowForm();
    const TPoint icon = FromTopLeft(10, 12);
    desktop->Click(icon.X, icon.Y);
    Pump();
    MenuSystem& menus = MenuSystem::Get();
    ASSERT_TRUE(menus.IsTracking());
    EXPECT_EQ(menus.TrackingMenu(), form->SystemMenu());
    // Items are taken by position: 3 is minimise, 4 maximise and 6 close, with the separator
    // counted at 5.
    TMenuItem* closeItem = form->SystemMenu()->Items()->Items(6);
    EXPECT_EQ(closeItem->Caption(), "&Close");
    EXPECT_FALSE(form->SystemMenu()->Items()->Items(4)->Enabled()); // no maximise
    EXPECT_TRUE(form->SystemMenu()->Items()->Items(3)->Enabled());
    // C is the mnemonic in "&Close", so it picks the item while the menu is tracking.
    Key('C');
    EXPECT_FALSE(menus.IsTracking());
    EXPECT_EQ(closes, 3);
    // Alt+Space opens it from the keyboard, with a control focused.
    auto* button = new TButton(form);
    button->SetParent(form);
    ShowForm();
    ASSERT_TRUE(button->Focused());
    Key(VK_SPACE, kmAlt);
    EXPECT_TRUE(menus.IsTracking());
    Key(VK_ESCAPE);
    EXPECT_FALSE(menus.IsTracking());
    // Escape ends the menu alone; the count stays at the three closes made above.
    EXPECT_EQ(closes, 3);
    EXPECT_TRUE(form->Visible());
}

TEST_F(FormFrameTest, ADefaultPositionKeepsTheStoredSizeAtTheHeadlessPlace) {
    auto* placed = new TForm(app.get());
    placed->SetBorderStyle(bsSingle);
    placed->SetPosition(poDefaultPosOnly);
    // Both halves of these bounds are given up: the position to poDefaultPosOnly, the 10 by 10
    // size to the client sizes set next. Calling SetBounds last would lose the client size.
    placed->SetBounds(200, 150, 10, 10);
    placed->SetClientWidth(474);
    placed->SetClientHeight(347);
    placed->Show();
    Pump();
    EXPECT_EQ(placed->ClientWidth(), 474);
    EXPECT_EQ(placed->ClientHeight(), 347);
    EXPECT_EQ(placed->Left(), 0);
    EXPECT_EQ(placed->Top(), 0);
}

} // namespace
} // namespace vb::test
