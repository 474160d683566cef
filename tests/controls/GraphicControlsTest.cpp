// Labels, images and panels on real pixels.
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Canvas.h"
#include "platform/menus/MenuSystem.h"
#include "tests/controls/ControlsFixture.h"

namespace vb::test {
namespace {

// Checks graphic controls by what they paint and how they measure themselves. A test builds its
// controls on the fixture's form, shows it where pixels are needed, and pumps messages after a
// change so that the repaint is done before PixelAt reads it. Both sides of a colour comparison go
// through Rgb, so that system colours can be compared with painted ones. Measuring and the passing
// on of fonts and colours are checked without a window being shown.
class GraphicControlsTest : public ControlsFixture {};

TEST_F(GraphicControlsTest, AnEmptyImageGetsABitmapOfItsOwnSizeOnFirstUseAndClearsAgain) {
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(150, 10, 105, 151);
    ShowForm();
    EXPECT_EQ(image->Picture()->Graphic(), nullptr);
    // Asking for the canvas is what creates the bitmap; reading Picture above did not. Its size
    // comes from the control's bounds, 105 by 151.
    TCanvas* canvas = image->Canvas();
    ASSERT_NE(image->Picture()->Graphic(), nullptr);
    EXPECT_EQ(image->Picture()->Width(), 105);
    EXPECT_EQ(image->Picture()->Height(), 151);
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 105, 151));
    canvas->Brush()->SetColor(clBlue);
    // Blue covers only the corner of the red, so (5, 5) must read blue and (60, 100) red. A
    // picture drawn shifted or scaled could fail one of the two.
    canvas->FillRect(Rect(0, 0, 20, 30));
    Pump(); // drawing on the canvas repaints the image
    EXPECT_EQ(Rgb(PixelAt(image, 5, 5)), Rgb(clBlue));
    EXPECT_EQ(Rgb(PixelAt(image, 60, 100)), Rgb(clRed));
    image->Picture()->SetGraphic(nullptr);
    Pump();
    EXPECT_TRUE(image->Picture()->Empty());
    // With no graphic the image paints nothing of its own, and the form's colour shows through.
    EXPECT_EQ(Rgb(PixelAt(image, 5, 5)), Rgb(form->Color()));
    // A picture larger than the control is cut; Stretch scales it; Center centres a small one.
    TBitmap small(10, 10);
    small.Canvas()->Brush()->SetColor(clLime);
    small.Canvas()->FillRect(Rect(0, 0, 10, 10));
    image->Picture()->SetGraphic(&small);
    image->SetCenter(true);
    Pump();
    // (105 - 10) / 2 is 47 and (151 - 10) / 2 is 70, both rounded down; adding the picture's 10
    // gives 57 and 80.
    EXPECT_EQ(image->DestRect(), Rect(47, 70, 57, 80));
    EXPECT_EQ(Rgb(PixelAt(image, 50, 75)), Rgb(clLime));
    EXPECT_EQ(Rgb(PixelAt(image, 5, 5)), Rgb(form->Color()));
    image->SetStretch(true);
    Pump();
    // Center is still on, but Stretch fills the whole control, so the corner that showed the form
    // a moment ago is lime.
    EXPECT_EQ(Rgb(PixelAt(image, 5, 5)), Rgb(clLime));
    image->SetProportional(true);
    // The smaller ratio wins: 105 / 10 against 151 / 10 gives 105 by 105. Center is still set and
    // halves the 46 spare rows, so the top is 23 and the bottom 128. DestRect is computed on
    // demand, so no Pump is needed.
    EXPECT_EQ(image->DestRect(), Rect(0, 23, 105, 128));
}

TEST_F(GraphicControlsTest, LabelsSizeThemselvesWrapAndEmbossWhenDisabled) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetLeft(10);
    label->SetTop(10);
    label->SetCaption("Free DoubleBuffer");
    const int oneLine = label->Height();
    EXPECT_GT(label->Width(), 60);
    EXPECT_EQ(oneLine, 13);
    label->SetAlignment(taRightJustify);
    // A right-justified label keeps its right edge when its text changes, so Left has to move
    // along with Width.
    const int right = label->Left() + label->Width();
    label->SetCaption("Free");
    EXPECT_EQ(label->Left() + label->Width(), right); // grows and shrinks to the left
    auto* wrapped = new TLabel(form);
    wrapped->SetParent(form);
    // AutoSize goes off before the bounds are set, so that the 105 by 29 box survives the caption.
    wrapped->SetAutoSize(false);
    wrapped->SetBounds(10, 40, 105, 29);
    wrapped->SetWordWrap(true);
    wrapped->SetCaption("Last menu bar drawn to doublebuffer:");
    EXPECT_EQ(wrapped->Height(), 29);
    // With WordWrap on, sizing keeps the width and fits the height: two lines of 13 make 26, down
    // from 29.
    wrapped->SetAutoSize(true);
    EXPECT_EQ(wrapped->Width(), 105);
    EXPECT_EQ(wrapped->Height(), 2 * oneLine);
    // Disabled text: highlight one pixel down and right of the shadow-coloured text.
    auto* notice = new TLabel(form);
    notice->SetParent(form);
    notice->SetLeft(10);
    notice->SetTop(100);
    // Upright strokes leave the highlight visible beside the shadow text, where a wide glyph could
    // cover much of it.
    notice->SetCaption("|||");
    notice->SetEnabled(false);
    ShowForm();
    int shadow = 0;
    int highlight = 0;
    for (int y = 0; y < notice->Height(); ++y)
        for (int x = 0; x < notice->Width(); ++x) {
            const std::uint32_t c = Rgb(PixelAt(notice, x, y));
            shadow += c == Rgb(clBtnShadow);
            highlight += c == Rgb(clBtnHighlight);
        }
    EXPECT_GT(shadow, 10);
    EXPECT_GT(highlight, 10);
}

TEST_F(GraphicControlsTest, PanelsDrawTheirBevelAndCaptionAndOpenTheirPopupOnARightClick) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(8, 12, 280, 73);
    // The three trailing blanks count in the right-justified width and push the visible text away
    // from the bevel.
    panel->SetCaption("sample toolmenu (right click here)   ");
    panel->SetAlignment(taRightJustify);
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Cut");
    menu->Items()->Add(item);
    panel->SetPopupMenu(menu);
    ShowForm();
    EXPECT_EQ(Rgb(PixelAt(panel, 0, 0)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(panel, 279, 72)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(panel, 279, 0)), Rgb(clBtnShadow)); // the top-right corner is the bottom's
    // The caption ends three blanks before the right bevel; nothing is drawn at the left.
    int inkRight = 0;
    int inkLeft = 0;
    // The rows lie around the middle of the 73-pixel panel, where the caption is drawn. The
    // columns start at 2 and stop before 270 to keep clear of the bevel.
    for (int y = 25; y < 50; ++y) {
        for (int x = 150; x < 270; ++x) inkRight += Rgb(PixelAt(panel, x, y)) == Rgb(clWindowText);
        for (int x = 2; x < 60; ++x) inkLeft += Rgb(PixelAt(panel, x, y)) == Rgb(clWindowText);
    }
    EXPECT_GT(inkRight, 20);
    EXPECT_EQ(inkLeft, 0);
    ClickAt(panel, 40, 40, MouseButton::Right);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->PopupComponent(), panel);
    menu->CloseMenu();
    // Lowered bevels swap the colours.
    panel->SetBevelOuter(bvLowered);
    Pump();
    EXPECT_EQ(Rgb(PixelAt(panel, 0, 0)), Rgb(clBtnShadow));
}

TEST_F(GraphicControlsTest, ParentFontAndParentColorFollowTheParentUntilSetOwn) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* check = new TCheckBox(form);
    // The form owns the check box but the panel is its parent, and fonts and colours come down
    // through parents: form, panel, check box.
    check->SetParent(panel);
    form->Font()->SetName("Arial");
    EXPECT_EQ(panel->Font()->Name(), "Arial");
    EXPECT_EQ(check->Font()->Name(), "Arial");
    // Changing one attribute makes the whole font the check box's own, so it keeps the name Arial
    // when the form's font changes next.
    check->Font()->SetHeight(-20);
    EXPECT_FALSE(check->ParentFont());
    form->Font()->SetName("Times New Roman");
    EXPECT_EQ(check->Font()->Name(), "Arial");
    EXPECT_EQ(panel->Font()->Name(), "Times New Roman");
    panel->SetColor(clYellow);
    EXPECT_EQ(check->Color(), clYellow);
    // Turning ParentFont back on takes the parent's present font at once, without waiting for its
    // next change.
    check->SetParentFont(true);
    EXPECT_EQ(check->Font()->Name(), "Times New Roman");
}

} // namespace
} // namespace vb::test
