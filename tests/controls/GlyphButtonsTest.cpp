// Speed buttons and bitmap buttons: groups that stay down, flat buttons, glyphs beside captions,
// the stock kinds, and storage.
#include "platform/forms/BitBtn.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/SpeedButton.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

// A 16 x 16 glyph: a red square on the transparent colour (teal, in the lower-left corner).
void FillGlyph(TBitmap* glyph, int images = 1) {
    // The images lie side by side in one strip: two of them make a bitmap of 32 x 16.
    glyph->SetSize(16 * images, 16);
    Surface& s = glyph->Pixels();
    s.Fill(0x008080);
    // Each square covers 4 to 11 both ways within its image, so the second one starts at x = 16 +
    // 4 = 20. Surface pixels hold red in the high byte, whereas Rgb gives it in the low one: the
    // 0xFF0000 written here is compared as 0x0000FF on the screen.
    for (int i = 0; i < images; ++i)
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x) s.At(i * 16 + x, y) = i == 0 ? 0xFF0000 : 0x0000FF;
}

// Adds a maker of speed buttons that write their clicks to a log. An entry holds the button's name
// and its state when OnClick ran, so one comparison checks the number, the order and the effect of
// the clicks.
class GlyphButtonsTest : public ControlsFixture {
protected:
    // Group 0, the default, means no group: such a button springs back up after a click.
    TSpeedButton* Speed(const char* name, int x, int group = 0) {
        auto* b = new TSpeedButton(form);
        b->SetName(name);
        b->SetParent(form);
        b->SetBounds(x, 10, 23, 22);
        b->SetGroupIndex(group);
        b->SetOnClick(TNotifyEvent::FromCallable([this](TObject* s) {
            // The cast needs no check, as this handler is given to speed buttons only.
            auto* button = static_cast<TSpeedButton*>(s);
            log.push_back(button->Name() + (button->Down() ? " down" : " up"));
        }));
        return b;
    }
    std::vector<std::string> log;
};

TEST_F(GlyphButtonsTest, AGroupKeepsOneSpeedButtonDown) {
    TSpeedButton* a = Speed("A", 10, 1);
    TSpeedButton* b = Speed("B", 40, 1);
    TSpeedButton* plain = Speed("Plain", 70);
    ShowForm();
    ClickAt(a, 5, 5);
    EXPECT_TRUE(a->Down());
    ClickAt(b, 5, 5);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    // Puts a second between two clicks on the same spot, so that they are not taken together as a
    // double click.
    desktop->AdvanceTime(1000);
    ClickAt(b, 5, 5); // without AllowAllUp the last one stays down
    EXPECT_TRUE(b->Down());
    // Set on B alone, yet A reports it too, because the setting belongs to the group.
    b->SetAllowAllUp(true);
    desktop->AdvanceTime(1000);
    ClickAt(b, 5, 5);
    EXPECT_FALSE(b->Down());
    EXPECT_TRUE(a->AllowAllUp()); // the group shares it
    ClickAt(plain, 5, 5);
    EXPECT_FALSE(plain->Down());
    plain->SetDown(true); // only a group's button stays down
    EXPECT_FALSE(plain->Down());
    // OnClick sees the group as the click left it.
    EXPECT_EQ(log, (std::vector<std::string>{"A down", "B down", "B down", "B up", "Plain up"}));
    // A press that leaves the button before it is let go is no click.
    const TPoint p = a->ClientToScreen(Point(5, 5));
    // A and B are both up by now, so a completed click here would put A down and add a sixth entry
    // to the log.
    desktop->MoveMouse(p.X, p.Y);
    desktop->PressButton();
    desktop->MoveMouse(p.X + 100, p.Y + 100);
    desktop->ReleaseButton();
    Pump();
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(GlyphButtonsTest, ASpeedButtonPaintsItsEdgeItsGlyphAndItsDownFace) {
    TSpeedButton* b = Speed("B", 10, 1);
    b->SetBounds(10, 10, 60, 26);
    FillGlyph(b->Glyph());
    b->SetCaption("Go");
    ShowForm();
    EXPECT_EQ(Rgb(PixelAt(b, 0, 0)), Rgb(clBtnHighlight)); // raised
    const GlyphLayout layout = b->ContentLayout();
    // The glyph is centred in the height of 26, so it starts at y = 5.
    EXPECT_EQ(layout.GlyphAt.Y, (26 - 16) / 2);
    EXPECT_LT(layout.GlyphAt.X + 16, layout.TextRect.Left); // the glyph left of the caption, 4 apart
    EXPECT_EQ(layout.TextRect.Left - (layout.GlyphAt.X + 16), 4);
    // 8 lies inside the red square, which runs from 4 to 11; 1 lies in the teal border, where the
    // button's face must show through.
    EXPECT_EQ(Rgb(PixelAt(b, layout.GlyphAt.X + 8, layout.GlyphAt.Y + 8)), 0x0000FFu); // the red square
    EXPECT_EQ(Rgb(PixelAt(b, layout.GlyphAt.X + 1, layout.GlyphAt.Y + 1)), Rgb(clBtnFace)); // transparent
    // Down: sunken, the face dithered, the glyph one pixel down and right.
    b->SetDown(true);
    Pump();
    EXPECT_EQ(Rgb(PixelAt(b, 0, 0)), Rgb(clBtnShadow));
    // Neighbouring pixels differ in a dithered face, while a plain one would give the same colour
    // twice.
    EXPECT_NE(Rgb(PixelAt(b, 3, 3)), Rgb(PixelAt(b, 4, 3)));
    // The layout was taken while the button was up. The square ends at 11, so 12 is red only if
    // the glyph has moved by one.
    EXPECT_EQ(Rgb(PixelAt(b, layout.GlyphAt.X + 12, layout.GlyphAt.Y + 12)), 0x0000FFu);
    // Disabled: the glyph embossed in the shadow colour.
    b->SetDown(false);
    // The group keeps its last button down until AllowAllUp is set, so the button is told to come
    // up once more after that.
    b->SetAllowAllUp(true);
    b->SetDown(false);
    b->SetEnabled(false);
    Pump();
    EXPECT_EQ(Rgb(PixelAt(b, layout.GlyphAt.X + 8, layout.GlyphAt.Y + 8)), Rgb(clBtnShadow));
}

TEST_F(GlyphButtonsTest, AFlatSpeedButtonShowsItsEdgeOnlyUnderTheMouse) {
    TSpeedButton* b = Speed("B", 50);
    b->SetFlat(true);
    ShowForm();
    // Without the mouse the corner pixel is plain face; the raised edge would make it the
    // highlight colour.
    EXPECT_EQ(Rgb(PixelAt(b, 0, 0)), Rgb(clBtnFace));
    const TPoint p = b->ClientToScreen(Point(5, 5));
    desktop->MoveMouse(p.X, p.Y);
    Pump();
    EXPECT_TRUE(b->MouseInControl());
    EXPECT_EQ(Rgb(PixelAt(b, 0, 0)), Rgb(clBtnHighlight));
    // 100 pixels to the right is well outside the button's width of 23, so the edge has to go
    // again.
    desktop->MoveMouse(p.X + 100, p.Y + 50);
    Pump();
    EXPECT_FALSE(b->MouseInControl());
    EXPECT_EQ(Rgb(PixelAt(b, 0, 0)), Rgb(clBtnFace));
}

TEST_F(GlyphButtonsTest, SpeedButtonsAreStoredAsTheDesignerWritesThem) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Tools'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object SpeedButton1: TSpeedButton
    Left = 8
    Top = 8
    Width = 23
    Height = 22
    AllowAllUp = True
    GroupIndex = 2
    Down = True
    Caption = 'B'
    Flat = True
    Layout = blGlyphTop
    Margin = 2
    NumGlyphs = 2
    Spacing = 0
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Tools.vfm", nullptr));
    auto* b = As<TSpeedButton>(read->FindComponent("SpeedButton1"));
    ASSERT_NE(b, nullptr);
    // A button without a group cannot stay down, so the text gives GroupIndex ahead of Down.
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(b->Layout(), blGlyphTop);
    std::string written = WriteComponent(read.get());
    // Caption comes where the control's properties have it.
    EXPECT_NE(written.find("Caption = 'B'"), std::string::npos);
    std::unique_ptr<TComponent> again(ReadComponentFromText(written, "Tools.vfm", nullptr));
    // The first output is not compared with the text above, because Caption changes its place.
    // What must hold is that reading the output and writing it again changes nothing.
    EXPECT_EQ(WriteComponent(again.get()), written);
    // A glyph is stored with the button and read back pixel for pixel.
    FillGlyph(b->Glyph(), 2);
    written = WriteComponent(read.get());
    EXPECT_NE(written.find("Glyph.Data = {"), std::string::npos);
    std::unique_ptr<TComponent> withGlyph(ReadComponentFromText(written, "Tools.vfm", nullptr));
    auto* copy = As<TSpeedButton>(withGlyph->FindComponent("SpeedButton1"));
    // NumGlyphs is 2, so the strip holds two images of 16 and is 32 wide.
    ASSERT_EQ(copy->Glyph()->Width(), 32);
    // x = 20 is the first column of the second image's square, which is blue. The mask drops the
    // top byte, which is no part of the colour.
    EXPECT_EQ(copy->Glyph()->Pixels().At(20, 8) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(GlyphButtonsTest, AStockBitBtnGetsItsCaptionResultGlyphAndDefault) {
    auto* ok = new TBitBtn(form);
    ok->SetName("OkButton");
    ok->SetParent(form);
    ok->SetBounds(10, 10, 75, 25);
    // Caption, result, default flag and glyph are all expected from this one call; nothing else
    // here sets them.
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(ok->NumGlyphs(), 2);
    auto* cancel = new TBitBtn(form);
    cancel->SetParent(form);
    cancel->SetBounds(100, 10, 75, 25);
    cancel->SetKind(bkCancel);
    EXPECT_TRUE(cancel->Cancel());
    ShowForm();
    // The green check left of the caption.
    const GlyphLayout layout = ok->ContentLayout();
    EXPECT_LT(layout.GlyphAt.X + 16, layout.TextRect.Left);
    // One pixel of the green is enough, so the test does not depend on the shape of the check
    // mark.
    bool green = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) green = green || Rgb(PixelAt(ok, layout.GlyphAt.X + x, layout.GlyphAt.Y + y)) == 0x008000u;
    EXPECT_TRUE(green);
    // Disabled, its second image: grey.
    ok->SetEnabled(false);
    Pump();
    // The flag starts afresh for the disabled button. The layout taken above still serves, since
    // only the image changes and not its place.
    green = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) green = green || Rgb(PixelAt(ok, layout.GlyphAt.X + x, layout.GlyphAt.Y + y)) == 0x008000u;
    EXPECT_FALSE(green);
    // The glyph above the caption.
    ok->SetLayout(blGlyphTop);
    const GlyphLayout top = ok->ContentLayout();
    // The + 1 lets the text begin right where the glyph ends: for whole numbers this is the same
    // as at most TextRect.Top.
    EXPECT_LT(top.GlyphAt.Y + 16, top.TextRect.Top + 1);
}

TEST_F(GlyphButtonsTest, TheCloseKindClosesItsForm) {
    auto* close = new TBitBtn(form);
    close->SetParent(form);
    close->SetBounds(10, 10, 75, 25);
    // No OnClick is set, so it is the kind alone that makes the click close the form.
    close->SetKind(bkClose);
    EXPECT_EQ(close->Caption(), "&Close");
    ShowForm();
    ClickAt(close, 20, 10);
    EXPECT_FALSE(form->Visible());
}

TEST_F(GlyphButtonsTest, WhatTheKindGivesIsNotStoredAndComesBackWhenRead) {
    // BitBtn1 names only its kind and leaves out caption, result and default flag. BitBtn2 has a
    // caption of its own, which does have to be stored.
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Ask'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object BitBtn1: TBitBtn
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Kind = bkYes
    NumGlyphs = 2
    TabOrder = 0
  end
  object BitBtn2: TBitBtn
    Left = 100
    Top = 8
    Width = 75
    Height = 25
    Caption = 'Stop it'
    Kind = bkAbort
    Layout = blGlyphRight
    Margin = 4
    NumGlyphs = 2
    Spacing = 2
    TabOrder = 1
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Ask.vfm", nullptr));
    auto* yes = As<TBitBtn>(read->FindComponent("BitBtn1"));
    auto* abort = As<TBitBtn>(read->FindComponent("BitBtn2"));
    ASSERT_TRUE(yes && abort);
    EXPECT_EQ(yes->Caption(), "&Yes");
    EXPECT_EQ(yes->ModalResult(), mrYes);
    EXPECT_TRUE(yes->Default());
    // In the text Caption stands before Kind, so setting the kind while reading must not put the
    // stock caption over one already read.
    EXPECT_EQ(abort->Caption(), "Stop it");
    EXPECT_EQ(abort->ModalResult(), mrAbort);
    // Compared in full: a caption or result that the kind supplies would show up here as an extra
    // line.
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
