// Group boxes, radio buttons and radio groups: painted, driven by mouse and keys, and stored.
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/GroupControls.h"
#include "tests/controls/ControlsFixture.h"

namespace vb::test {
namespace {

// Checks group boxes, radio buttons and radio groups by the pixels they paint, by their answer to
// mouse and keys, and by a round trip through the form's text. Pixel positions are relative to the
// control and are read once ShowForm has put the form up. The storage test reads a text, looks at
// the state that came out, and writes it back for an exact comparison. The one thing the fixture
// adds is a click counter, which tells a user's click from a change made in code.
class GroupControlsTest : public ControlsFixture {
public:
    // Has to be public: each TEST_F body is in a derived class, and C++ does not let it form
    // &GroupControlsTest::GroupClick from a protected member.
    void GroupClick(TObject*) { ++groupClicks; }
    int groupClicks = 0;
};

TEST_F(GroupControlsTest, AGroupBoxFramesItsChildrenBelowItsCaption) {
    auto* group = new TGroupBox(form);
    group->SetParent(form);
    group->SetBounds(10, 10, 150, 100);
    group->SetCaption("Options");
    auto* inside = new TPanel(form);
    inside->SetParent(group);
    // The panel fills whatever room the group box leaves its children. Without a bevel its yellow
    // reaches the edges, so it marks that area exactly.
    inside->SetAlign(alClient);
    inside->SetBevelOuter(bvNone);
    inside->SetColor(clYellow);
    ShowForm();
    const TRect area = group->AlignRect();
    EXPECT_EQ(inside->BoundsRect(), area);
    EXPECT_EQ(area.Left, 2);
    EXPECT_GT(area.Top, 8);
    // The etched frame: shadow outside, light inside, at half the caption's height.
    const int half = area.Top / 2;
    // The frame is two pixels thick on each side: columns 0 and 1 at the left, 148 and 149 at the
    // right of a box 150 wide.
    EXPECT_EQ(Rgb(PixelAt(group, 0, 60)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(group, 1, 60)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(group, 148, 60)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(group, 149, 60)), Rgb(clBtnHighlight));
    // x = 120 is well to the right of the short caption, where the top line is unbroken. Above
    // that line, at y = 0, the form's colour shows.
    EXPECT_EQ(Rgb(PixelAt(group, 120, half)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(group, 3, 0)), Rgb(form->Color()));
    EXPECT_EQ(Rgb(PixelAt(group, 75, 60)), Rgb(clYellow));
    // The caption breaks the frame's top line.
    bool text = false;
    // Looks along the row just under the frame's shadow line, where only the caption's letters can
    // have the text colour.
    for (int x = 9; x < 40; ++x) text = text || Rgb(PixelAt(group, x, half + 1)) == Rgb(clWindowText);
    EXPECT_TRUE(text);
}

TEST_F(GroupControlsTest, RadioButtonsCheckOneOfTheirGroupByMouseSpaceAndArrows) {
    TRadioButton* buttons[3];
    // No group object is needed: buttons with the same parent form one group.
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new TRadioButton(form);
        buttons[i]->SetParent(form);
        buttons[i]->SetBounds(10, 10 + 20 * i, 100, 17);
        buttons[i]->SetCaption("Choice " + std::to_string(i));
    }
    buttons[0]->SetChecked(true);
    ShowForm();
    // Tab stops only at the checked button; the arrows reach the others.
    EXPECT_TRUE(buttons[0]->TabStop());
    EXPECT_FALSE(buttons[1]->TabStop());
    // The dot of the checked one, the window colour inside the others.
    const TRect c = buttons[0]->CircleRect();
    // The three buttons have the same size, so the centre found for the first serves for all of
    // them.
    const int cx = (c.Left + c.Right) / 2, cy = (c.Top + c.Bottom) / 2;
    EXPECT_EQ(Rgb(PixelAt(buttons[0], cx, cy)), Rgb(clWindowText));
    EXPECT_EQ(Rgb(PixelAt(buttons[1], cx, cy)), Rgb(clWindow));
    ClickAt(buttons[2], 40, 8);
    EXPECT_TRUE(buttons[2]->Checked());
    EXPECT_FALSE(buttons[0]->Checked());
    EXPECT_TRUE(buttons[2]->Focused());
    EXPECT_EQ(Rgb(PixelAt(buttons[2], cx, cy)), Rgb(clWindowText));
    EXPECT_EQ(Rgb(PixelAt(buttons[0], cx, cy)), Rgb(clWindow));
    // Arrows move and check, wrapping round.
    Key(VK_DOWN);
    EXPECT_TRUE(buttons[0]->Checked());
    EXPECT_TRUE(buttons[0]->Focused());
    // From button 2, Down wrapped round to 0. Up now wraps back to 2, and the next Up goes to 1.
    Key(VK_UP);
    EXPECT_TRUE(buttons[2]->Checked());
    Key(VK_UP);
    EXPECT_TRUE(buttons[1]->Checked());
    EXPECT_FALSE(buttons[2]->Checked());
}

TEST_F(GroupControlsTest, ARadioGroupMakesAButtonForEachItemInColumns) {
    auto* group = new TRadioGroup(form);
    group->SetParent(form);
    group->SetBounds(10, 10, 210, 105);
    group->SetOnClick(TNotifyEvent::Bind<&GroupControlsTest::GroupClick>(this));
    group->Items()->SetLines({"Red", "Green", "Blue", "Black"});
    group->SetColumns(2);
    ShowForm();
    ASSERT_EQ(group->Buttons().size(), 4u);
    // Two rows of two; the second column starts half the width on.
    const TRect first = group->Buttons()[0]->BoundsRect(), third = group->Buttons()[2]->BoundsRect();
    EXPECT_EQ(first.Left, 8);
    // The columns are 100 apart, not 105, so 10 of the 210 pixels are kept out of them.
    EXPECT_EQ(third.Left, 8 + 100);
    // Items run down a column before the next one begins: of the four, item 2 is the first in the
    // second column.
    EXPECT_EQ(third.Top, first.Top);
    EXPECT_EQ(group->Buttons()[1]->Top(), first.Bottom);
    // -1 means that no button is checked, which is how a group starts.
    EXPECT_EQ(group->ItemIndex(), -1);
    ClickAt(group->Buttons()[3], 30, 5);
    EXPECT_EQ(group->ItemIndex(), 3);
    EXPECT_EQ(groupClicks, 1);
    // Setting the index in code moves the check but is no click, so the counter stays at 1.
    group->SetItemIndex(1);
    EXPECT_TRUE(group->Buttons()[1]->Checked());
    EXPECT_FALSE(group->Buttons()[3]->Checked());
    EXPECT_EQ(groupClicks, 1);
    // The buttons follow the item list: taking out "Black" removes its button as well.
    group->Items()->Delete(3);
    EXPECT_EQ(group->Buttons().size(), 3u);
}

TEST_F(GroupControlsTest, TheyAreStoredAsTheDesignerWritesThem) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Groups'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 137
    Height = 81
    Caption = 'Size'
    TabOrder = 0
    object RadioButton1: TRadioButton
      Left = 8
      Top = 24
      Width = 113
      Height = 17
      Caption = 'Small'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object RadioButton2: TRadioButton
      Left = 8
      Top = 48
      Width = 113
      Height = 17
      Caption = 'Large'
      TabOrder = 1
    end
  end
  object RadioGroup1: TRadioGroup
    Left = 152
    Top = 8
    Width = 137
    Height = 81
    Caption = 'Colour'
    Columns = 2
    ItemIndex = 1
    Items.Strings = (
      'Red'
      'Green'
      'Blue')
    TabOrder = 1
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Groups.vfm", nullptr));
    auto* group = As<TRadioGroup>(read->FindComponent("RadioGroup1"));
    ASSERT_NE(group, nullptr);
    // ItemIndex stands before Items.Strings in the text, so it is read while there are no items
    // yet. The group has to keep the 1 until the buttons exist.
    EXPECT_EQ(group->ItemIndex(), 1);
    ASSERT_EQ(group->Buttons().size(), 3u);
    EXPECT_TRUE(group->Buttons()[1]->Checked());
    EXPECT_TRUE(As<TRadioButton>(read->FindComponent("RadioButton1"))->Checked());
    // The group's own buttons must not be written as child objects: the text has only the item
    // strings, and the buttons are made from those.
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
