// Static text: its border, its size fitted to the caption, its mnemonic, and what is stored.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StaticText.h"
#include "tests/controls/ControlsFixture.h"

namespace vb::test {
namespace {

// Checks a static text first through live controls and painted pixels, then through a form's text.
// The first case adds an edit, the text and a button to the fixture's form, shows it and sends a
// mnemonic. The second reads a form from text, looks at the object made, and writes it back to
// compare with the source.
class StaticTextTest : public ControlsFixture {};

TEST_F(StaticTextTest, ItFitsItsCaptionDrawsItsBorderAndItsMnemonicFocuses) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(100, 40, 120, 21);
    auto* text = new TStaticText(form);
    text->SetParent(form);
    text->SetBounds(10, 10, 5, 5);
    text->SetCaption("&Name");
    const int plain = text->Width();
    // The caption has replaced the width of 5 set above, so the control sizes itself.
    EXPECT_GT(plain, 20);
    text->SetBorderStyle(sbsSunken);
    // One pixel of border on the left and one on the right.
    EXPECT_EQ(text->Width(), plain + 2);
    text->SetFocusControl(edit);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(100, 100, 75, 25);
    // The button takes the focus first; if the edit already had it, Alt+N would prove nothing.
    form->SetActiveControl(button);
    ShowForm();
    EXPECT_EQ(Rgb(PixelAt(text, 0, 5)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(text, 5, 0)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(text, text->Width() - 1, 5)), Rgb(clBtnHighlight));
    bool ink = false;
    // The loops leave out the one pixel border, so only the caption can supply the ink.
    for (int x = 1; x < text->Width() - 1; ++x)
        for (int y = 1; y < text->Height() - 1; ++y) ink = ink || Rgb(PixelAt(text, x, y)) == Rgb(clWindowText);
    EXPECT_TRUE(ink);
    EXPECT_FALSE(edit->Focused());
    Key('N', kmAlt);
    EXPECT_TRUE(edit->Focused());
    // A focus control that goes is forgotten.
    delete edit;
    EXPECT_EQ(text->FocusControl(), nullptr);
}

TEST_F(StaticTextTest, ItIsStoredAsTheDesignerWritesIt) {
    const std::string textForm = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Static'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object StaticText1: TStaticText
    Left = 8
    Top = 8
    Width = 120
    Height = 17
    Alignment = taCenter
    AutoSize = False
    BorderStyle = sbsSingle
    Caption = '&Name'
    FocusControl = Edit1
    TabOrder = 0
  end
  object Edit1: TEdit
    Left = 8
    Top = 32
    Width = 121
    Height = 21
    TabOrder = 1
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(textForm, "Static.vfm", nullptr));
    auto* text = As<TStaticText>(read->FindComponent("StaticText1"));
    ASSERT_NE(text, nullptr);
    // Edit1 comes later in the text than the reference to it, so the link can only be settled once
    // Edit1 exists.
    EXPECT_EQ(text->FocusControl(), read->FindComponent("Edit1"));
    // AutoSize = False is read after Width, yet the stored 120 must survive.
    EXPECT_EQ(text->Width(), 120);
    EXPECT_EQ(WriteComponent(read.get()), textForm);
}

} // namespace
} // namespace vb::test
