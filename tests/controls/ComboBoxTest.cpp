// The combo box: its items and choice as stored, the keys, typing, and the list that drops down
// in a popup window under the mouse and the keys.
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

class ComboBoxTest : public ControlsFixture {
protected:
    TComboBox* Make(TComboBoxStyle style, int count = 5) {
        auto* combo = new TComboBox(form);
        combo->SetName("Combo");
        combo->SetParent(form);
        combo->SetBounds(10, 10, 145, 21);
        combo->SetStyle(style);
        const char* names[] = {"Apple", "Banana", "Cherry", "Damson", "Elder", "Fig", "Grape", "Hazel", "Ivy", "Juniper"};
        for (int i = 0; i < count; ++i) combo->Items()->Add(names[i % 10]);
        auto note = [this](const char* what) { return TNotifyEvent::FromCallable([this, what](TObject*) { log.push_back(what); }); };
        combo->SetOnClick(note("click"));
        combo->SetOnSelect(note("select"));
        combo->SetOnChange(note("change"));
        combo->SetOnDropDown(note("dropdown"));
        combo->SetOnCloseUp(note("closeup"));
        return combo;
    }
    void Focus(TComboBox* combo) {
        ShowForm();
        combo->SetFocus();
        Pump();
    }
    // A point of the list's window, on the screen.
    TPoint ListPoint(TComboBox* combo, int index) {
        const TRect r = combo->ListItemRect(index);
        TPoint p = Point(r.Left + 10, r.Top + r.Height() / 2);
        ClientToScreen(combo->ListHandle(), &p);
        return p;
    }
    TColor ListPixel(TComboBox* combo, int index) {
        // At the row's right end, past its text.
        const TRect r = combo->ListItemRect(index);
        TPoint p = Point(r.Right - 3, r.Top + r.Height() / 2);
        ClientToScreen(combo->ListHandle(), &p);
        return static_cast<TColor>(PixelToColor(desktop->Screen().At(p.X, p.Y)));
    }
    std::vector<std::string> log;
};

TEST_F(ComboBoxTest, ItemsTheChoiceAndTheTextAreStoredAsTheDesignerWritesThem) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Choices'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object ComboBox1: TComboBox
    Left = 8
    Top = 8
    Width = 145
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    ItemIndex = 1
    TabOrder = 0
    Text = 'Two'
    Items.Strings = (
      'One'
      'Two'
      'Three')
  end
  object ComboBox2: TComboBox
    Left = 8
    Top = 40
    Width = 145
    Height = 21
    DropDownCount = 12
    MaxLength = 20
    Sorted = True
    TabOrder = 1
    Text = 'typed'
    Items.Strings = (
      'a'
      'b')
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Choices.vfm", nullptr));
    auto* list = As<TComboBox>(read->FindComponent("ComboBox1"));
    auto* edit = As<TComboBox>(read->FindComponent("ComboBox2"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(list->ItemIndex(), 1); // read before its items
    EXPECT_EQ(list->Text(), "Two");
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_EQ(edit->Text(), "typed");
    EXPECT_EQ(WriteComponent(read.get()), text);
    // In code: choosing sets the text; a drop-down list takes only an item's text.
    list->SetItemIndex(2);
    EXPECT_EQ(list->Text(), "Three");
    list->SetText("one");
    EXPECT_EQ(list->ItemIndex(), 0);
    list->SetText("nothing of it");
    EXPECT_EQ(list->ItemIndex(), 0);
    list->SetItemIndex(-1);
    EXPECT_EQ(list->Text(), "");
    // A sorted box keeps its items in order.
    edit->Items()->Add("B0");
    edit->Items()->Add("0");
    EXPECT_EQ(edit->Items()->Lines(), (std::vector<std::string>{"0", "a", "b", "B0"}));
}

TEST_F(ComboBoxTest, TheArrowsChooseAndRaiseClickAndSelect) {
    TComboBox* combo = Make(csDropDownList);
    Focus(combo);
    Key(VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "Apple");
    EXPECT_EQ(log, (std::vector<std::string>{"click", "select"}));
    Key(VK_END);
    EXPECT_EQ(combo->Text(), "Elder");
    Key(VK_DOWN); // at the end: nothing happens
    Key(VK_UP);
    EXPECT_EQ(combo->Text(), "Damson");
    log.clear();
    // A typed character chooses the next item that starts with it; without OnSelect, OnChange comes.
    combo->SetOnSelect({});
    desktop->TypeText("b");
    Pump();
    EXPECT_EQ(combo->Text(), "Banana");
    EXPECT_EQ(log, (std::vector<std::string>{"click", "change"}));
    // Focused, the choice shows selected.
    const TRect text = combo->TextRect();
    EXPECT_EQ(Rgb(PixelAt(combo, text.Left + 2, text.Top + 2)), Rgb(clHighlight));
}

TEST_F(ComboBoxTest, ADropDownBoxIsEditedLikeAnEditBox) {
    TComboBox* combo = Make(csDropDown);
    Focus(combo);
    Key(VK_DOWN);
    EXPECT_EQ(combo->Text(), "Apple");
    EXPECT_EQ(combo->SelText(), "Apple");
    log.clear();
    desktop->TypeText("Av");
    Pump();
    EXPECT_EQ(combo->Text(), "Av");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"change", "change"}));
    Key(VK_LEFT);
    desktop->TypeText("pricot");
    Key(VK_BACK);
    Pump();
    EXPECT_EQ(combo->Text(), "Aprico" "v");
    Key(VK_HOME, kmShift);
    Key(VK_DELETE);
    EXPECT_EQ(combo->Text(), "v");
    combo->SetMaxLength(3);
    desktop->TypeText("wxyz");
    Pump();
    EXPECT_EQ(combo->Text(), "wxv"); // typed before the v, cut at three characters
}

TEST_F(ComboBoxTest, TheListDropsDownUnderTheBoxAndTheMouseChoosesInIt) {
    TComboBox* combo = Make(csDropDownList);
    combo->SetItemIndex(1);
    ShowForm();
    ClickAt(combo, combo->ButtonRect().Left + 5, 8);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown"}));
    // Right below the box, as wide as it, one row per item; the chosen one is marked.
    TRect window{};
    GetWindowRect(combo->ListHandle(), &window);
    const TPoint below = combo->ClientToScreen(Point(0, combo->Height()));
    EXPECT_EQ(window.Left, below.X);
    EXPECT_EQ(window.Top, below.Y);
    EXPECT_EQ(window.Width(), combo->Width());
    EXPECT_EQ(window.Height(), 5 * combo->ItemHeight() + 2);
    EXPECT_EQ(combo->ListMark(), 1);
    EXPECT_EQ(Rgb(ListPixel(combo, 1)), Rgb(clHighlight));
    EXPECT_EQ(Rgb(ListPixel(combo, 2)), Rgb(clWindow));
    // The mouse marks, a click chooses and closes.
    const TPoint p = ListPoint(combo, 3);
    desktop->MoveMouse(p.X, p.Y);
    Pump();
    EXPECT_EQ(combo->ListMark(), 3);
    EXPECT_EQ(Rgb(ListPixel(combo, 3)), Rgb(clHighlight));
    desktop->Click(p.X, p.Y);
    Pump();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "Damson");
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "click", "select", "closeup"}));
    // A press outside closes it unchanged.
    log.clear();
    desktop->AdvanceTime(1000);
    ClickAt(combo, 20, 8);
    ASSERT_TRUE(combo->DroppedDown());
    desktop->AdvanceTime(1000);
    ClickAt(form, 250, 150);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "closeup"}));
}

TEST_F(ComboBoxTest, TheKeysDropTheListMoveTheMarkAndChooseOrCancel) {
    TComboBox* combo = Make(csDropDownList, 20);
    Focus(combo);
    Key(VK_DOWN, kmAlt);
    ASSERT_TRUE(combo->DroppedDown());
    // Twenty items show eight at a time, with a scroll bar.
    TRect window{};
    GetWindowRect(combo->ListHandle(), &window);
    EXPECT_EQ(window.Height(), 8 * combo->ItemHeight() + 2);
    for (int i = 0; i < 10; ++i) Key(VK_DOWN);
    EXPECT_EQ(combo->ListMark(), 9);
    EXPECT_EQ(combo->ListTop(), 2);
    EXPECT_EQ(combo->ItemIndex(), -1);
    Key(VK_RETURN);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 9);
    log.clear();
    Key(VK_F4);
    Key(VK_UP);
    Key(VK_ESCAPE);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 9);
    EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "closeup"}));
    // Leaving the box closes its list.
    auto* other = new TComboBox(form);
    other->SetParent(form);
    other->SetBounds(10, 100, 100, 21);
    Key(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    other->SetFocus();
    Pump();
    EXPECT_FALSE(combo->DroppedDown());
}

} // namespace
} // namespace vb::test
