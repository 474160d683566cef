// The combo box: its items and choice as stored, the keys, typing, and the list that drops down
// in a popup window under the mouse and the keys.
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/gdi/Canvas.h"
#include "tests/controls/ControlsFixture.h"

#include <algorithm>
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

TEST_F(ComboBoxTest, AFormFreedWhileTheListIsDownRunsNoHandler) {
    TComboBox* combo = Make(csDropDownList);
    Focus(combo);
    Key(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    log.clear();
    delete form;
    form = nullptr;
    Pump();
    EXPECT_EQ(log, std::vector<std::string>{});
}

// ---- The simple and owner-drawn styles ---------------------------------------------------------

TEST_F(ComboBoxTest, ASimpleBoxShowsItsListUnderTheEditAlways) {
    TComboBox* combo = Make(csSimple, 10);
    combo->SetBounds(10, 10, 145, 100);
    combo->SetItemIndex(1);
    Focus(combo);
    // No button: the edit goes across, the list fills the rest of the height.
    EXPECT_TRUE(combo->ButtonRect().IsEmpty());
    const TRect list = combo->SimpleListRect();
    const TRect rows = combo->SimpleRowsRect();
    EXPECT_EQ(list.Top, combo->TextRect().Bottom + 2);
    EXPECT_EQ(list.Bottom, 100);
    const int h = combo->ItemHeight();
    // Ten items do not fit: a scroll bar stands at the right.
    EXPECT_EQ(rows.Right, 145 - 2 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(combo->SimpleItemRect(2), (TRect{rows.Left, rows.Top + 2 * h, rows.Right, rows.Top + 3 * h}));
    // The chosen item shows selected, the others in the window's colour, the edit's right end too.
    auto rowPixel = [&](int index) {
        const TRect r = combo->SimpleItemRect(index);
        return Rgb(PixelAt(combo, r.Right - 3, r.Top + r.Height() / 2));
    };
    EXPECT_EQ(rowPixel(1), Rgb(clHighlight));
    EXPECT_EQ(rowPixel(0), Rgb(clWindow));
    EXPECT_EQ(Rgb(PixelAt(combo, 145 - 5, combo->TextRect().Top + 3)), Rgb(clWindow));
    // A click in the list chooses.
    ClickAt(combo, rows.Left + 10, combo->SimpleItemRect(3).Top + 2);
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(combo->Text(), "Damson");
    EXPECT_EQ(log, (std::vector<std::string>{"click", "select"}));
    EXPECT_EQ(rowPixel(3), Rgb(clHighlight));
    EXPECT_EQ(rowPixel(1), Rgb(clWindow));
    // The arrows choose and keep the choice in view; nothing drops down.
    for (int i = 0; i < 5; ++i) Key(VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 8);
    EXPECT_LE(combo->SimpleItemRect(8).Bottom, rows.Bottom);
    EXPECT_GT(combo->SimpleTop(), 0);
    Key(VK_DOWN, kmAlt);
    Key(VK_F4);
    EXPECT_FALSE(combo->DroppedDown());
    // The wheel scrolls the list, not the choice.
    const TPoint p = combo->ClientToScreen(Point(20, rows.Top + 5));
    desktop->MoveMouse(p.X, p.Y);
    desktop->Wheel(WHEEL_DELTA);
    Pump();
    EXPECT_EQ(combo->SimpleTop(), 1);
    EXPECT_EQ(combo->ItemIndex(), 8);
    // The edit is typed in as in a drop-down box.
    combo->SelectAll();
    desktop->TypeText("Fo");
    Pump();
    EXPECT_EQ(combo->Text(), "Fo");
    EXPECT_EQ(combo->ItemIndex(), -1);
}

// Paints item i in its own colour, the item under the mark in the brush the box set for it.
class OwnerDrawnComboTest : public ComboBoxTest {
protected:
    static constexpr TColor kColors[] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua, clMaroon, clNavy};
    TComboBox* MakeDrawn(TComboBoxStyle style) {
        TComboBox* combo = Make(style, 8);
        combo->SetOnDrawItem(TDrawItemEvent::FromCallable([this](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
            auto* box = As<TComboBox>(control);
            drawn.push_back({index, state.Bits()});
            if (!state.Contains(odSelected)) box->Canvas()->Brush()->SetColor(kColors[index % 8]);
            box->Canvas()->FillRect(rect);
        }));
        return combo;
    }
    TColor ListCentre(TComboBox* combo, int index) {
        const TRect r = combo->ListItemRect(index);
        TPoint p = Point(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
        ClientToScreen(combo->ListHandle(), &p);
        return static_cast<TColor>(PixelToColor(desktop->Screen().At(p.X, p.Y)));
    }
    struct Drawn {
        int Index;
        std::uint32_t State;
    };
    std::vector<Drawn> drawn;
};

TEST_F(OwnerDrawnComboTest, TheProgramPaintsEachItemOfAFixedListAndTheBox) {
    TComboBox* combo = MakeDrawn(csOwnerDrawFixed);
    combo->SetItemHeight(18);
    combo->SetItemIndex(2);
    auto* other = new TComboBox(form);
    other->SetParent(form);
    other->SetBounds(10, 150, 100, 21);
    ShowForm();
    other->SetFocus();
    Pump();
    // The box: item 2, told it is the box's own part.
    const TRect band = InflateRect(combo->TextRect(), -1, -1);
    EXPECT_EQ(Rgb(PixelAt(combo, band.Left + 5, band.Top + band.Height() / 2)), Rgb(clBlue));
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().Index, 2);
    EXPECT_EQ(drawn.back().State, TOwnerDrawState(odComboBoxEdit).Bits());
    // Focused, the box's item is selected: the brush comes as the highlight.
    combo->SetFocus();
    Pump();
    EXPECT_EQ(Rgb(PixelAt(combo, band.Left + 5, band.Top + band.Height() / 2)), Rgb(clHighlight));
    EXPECT_EQ(drawn.back().State, (TOwnerDrawState{odComboBoxEdit, odSelected, odFocused}.Bits()));
    drawn.clear();
    Key(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    // Rows of ItemHeight, each painted by the program; the marked one selected and focused.
    TRect window{};
    GetWindowRect(combo->ListHandle(), &window);
    EXPECT_EQ(window.Height(), 8 * 18 + 2);
    EXPECT_EQ(combo->ListItemRect(3), (TRect{1, 1 + 3 * 18, 145 - 1, 1 + 4 * 18}));
    for (int i : {0, 1, 3, 7}) EXPECT_EQ(Rgb(ListCentre(combo, i)), Rgb(kColors[i])) << i;
    EXPECT_EQ(Rgb(ListCentre(combo, 2)), Rgb(clHighlight));
    const auto marked = std::find_if(drawn.begin(), drawn.end(), [](const Drawn& d) {
        return d.Index == 2 && !(d.State & TOwnerDrawState(odComboBoxEdit).Bits());
    });
    ASSERT_NE(marked, drawn.end());
    EXPECT_EQ(marked->State, (TOwnerDrawState{odSelected, odFocused}.Bits()));
    Key(VK_DOWN);
    EXPECT_EQ(Rgb(ListCentre(combo, 2)), Rgb(clBlue));
    EXPECT_EQ(Rgb(ListCentre(combo, 3)), Rgb(clHighlight));
    Key(VK_RETURN);
    EXPECT_EQ(combo->ItemIndex(), 3);
    // Without a handler the text is drawn on the prepared brush.
    combo->SetOnDrawItem({});
    combo->SetItemIndex(-1);
    Key(VK_F4);
    EXPECT_EQ(Rgb(ListPixel(combo, 5)), Rgb(clWindow));
}

TEST_F(OwnerDrawnComboTest, AVariableListAsksEachItemsHeight) {
    TComboBox* combo = MakeDrawn(csOwnerDrawVariable);
    combo->SetDropDownCount(4);
    int measured = 0;
    combo->SetOnMeasureItem(TMeasureItemEvent::FromCallable([&](TWinControl*, int index, int& height) {
        ++measured;
        EXPECT_EQ(height, combo->ItemHeight());
        height = 10 + 4 * index;
    }));
    ShowForm();
    ClickAt(combo, 20, 8);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(measured, 8); // once each
    // As high as the first four rows: 10 + 14 + 18 + 22.
    TRect window{};
    GetWindowRect(combo->ListHandle(), &window);
    EXPECT_EQ(window.Height(), 64 + 2);
    EXPECT_EQ(combo->ListItemRect(2), (TRect{1, 25, 145 - 1 - GetSystemMetrics(SM_CXVSCROLL), 43}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Rgb(ListCentre(combo, i)), Rgb(kColors[i])) << i;
    // Scrolled to the end, the taller rows show as far as they fit.
    for (int i = 0; i < 7; ++i) Key(VK_DOWN);
    EXPECT_EQ(combo->ListMark(), 6);
    EXPECT_EQ(combo->ListTop(), 5); // items 5 and 6 are 30 + 34 high, just the 64 of the list
    const TRect last = combo->ListItemRect(6);
    EXPECT_EQ(last.Height(), 34);
    EXPECT_LE(last.Bottom, 65);
    // A click on a tall row chooses it.
    const TPoint p = ListPoint(combo, 6);
    desktop->Click(p.X, p.Y);
    Pump();
    EXPECT_EQ(combo->ItemIndex(), 6);
    EXPECT_EQ(measured, 8);
    // New items are measured again.
    combo->Items()->Add("Kiwi");
    EXPECT_EQ(combo->ItemHeights(8), 42);
    EXPECT_EQ(measured, 17);
}

TEST_F(ComboBoxTest, TheOwnerDrawnStylesAreStoredAsTheDesignerWritesThem) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Drawn'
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
    Height = 22
    Style = csOwnerDrawFixed
    ItemHeight = 16
    TabOrder = 0
    Items.Strings = (
      'One'
      'Two')
  end
  object ComboBox2: TComboBox
    Left = 8
    Top = 40
    Width = 145
    Height = 22
    Style = csOwnerDrawVariable
    ItemHeight = 13
    TabOrder = 1
  end
  object ComboBox3: TComboBox
    Left = 8
    Top = 72
    Width = 145
    Height = 97
    Style = csSimple
    TabOrder = 2
    Text = 'ComboBox3'
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Drawn.vfm", nullptr));
    EXPECT_EQ(As<TComboBox>(read->FindComponent("ComboBox1"))->Style(), csOwnerDrawFixed);
    EXPECT_EQ(As<TComboBox>(read->FindComponent("ComboBox1"))->ItemHeight(), 16);
    EXPECT_EQ(As<TComboBox>(read->FindComponent("ComboBox2"))->Style(), csOwnerDrawVariable);
    EXPECT_EQ(As<TComboBox>(read->FindComponent("ComboBox3"))->Style(), csSimple);
    EXPECT_EQ(WriteComponent(read.get()), text);
}

// The keys of each style, from a chosen item 3 of 20 (the list closed unless Open).
TEST_F(ComboBoxTest, TheKeysOfEachStyle) {
    struct Case {
        TComboBoxStyle Style;
        bool Open;
        UINT Key;
        KeyModifiers Modifiers;
        int Index;     // ItemIndex afterwards
        int Mark;      // the list's mark afterwards (-1: closed)
    };
    const Case cases[] = {
        {csDropDownList, false, VK_DOWN, kmNone, 4, -1},
        {csDropDownList, false, VK_UP, kmNone, 2, -1},
        {csDropDownList, false, VK_NEXT, kmNone, 10, -1},
        {csDropDownList, false, VK_PRIOR, kmNone, 0, -1},
        {csDropDownList, false, VK_HOME, kmNone, 0, -1},
        {csDropDownList, false, VK_END, kmNone, 19, -1},
        {csDropDownList, false, VK_RIGHT, kmNone, 4, -1},
        {csDropDownList, false, VK_F4, kmNone, 3, 3},
        {csDropDownList, false, VK_DOWN, kmAlt, 3, 3},
        {csDropDownList, true, VK_DOWN, kmNone, 3, 4},
        {csDropDownList, true, VK_NEXT, kmNone, 3, 10},
        {csDropDownList, true, VK_END, kmNone, 3, 19},
        {csDropDownList, true, VK_HOME, kmNone, 3, 0},
        {csDropDownList, true, VK_ESCAPE, kmNone, 3, -1},
        {csDropDownList, true, VK_UP, kmAlt, 3, -1},
        {csDropDownList, true, VK_F4, kmNone, 3, -1},
        {csDropDown, false, VK_DOWN, kmNone, 4, -1},
        {csDropDown, false, VK_HOME, kmNone, 3, -1}, // the caret goes home
        {csDropDown, false, VK_F4, kmNone, 3, 3},
        {csDropDown, true, VK_DOWN, kmNone, 3, 4},
        {csDropDown, true, VK_HOME, kmNone, 3, 3}, // the edit's caret, not the mark
        {csSimple, false, VK_DOWN, kmNone, 4, -1},
        {csSimple, false, VK_UP, kmNone, 2, -1},
        {csSimple, false, VK_F4, kmNone, 3, -1},
        {csSimple, false, VK_DOWN, kmAlt, 3, -1},
        {csOwnerDrawFixed, false, VK_END, kmNone, 19, -1},
        {csOwnerDrawFixed, true, VK_DOWN, kmNone, 3, 4},
        {csOwnerDrawVariable, false, VK_DOWN, kmNone, 4, -1},
        {csOwnerDrawVariable, true, VK_PRIOR, kmNone, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.Style << " open " << c.Open << " key " << c.Key << " mods " << c.Modifiers);
        TComboBox* combo = Make(c.Style, 20);
        if (c.Style == csSimple) combo->SetHeight(150);
        combo->SetItemIndex(3);
        Focus(combo);
        if (c.Open) {
            Key(VK_F4);
            ASSERT_TRUE(combo->DroppedDown());
        }
        Key(c.Key, c.Modifiers);
        EXPECT_EQ(combo->ItemIndex(), c.Index);
        EXPECT_EQ(combo->DroppedDown(), c.Mark >= 0);
        if (c.Mark >= 0) {
            EXPECT_EQ(combo->ListMark(), c.Mark);
        }
        combo->SetDroppedDown(false);
        delete combo;
        Pump();
    }
    // Enter takes the mark; typing in a drop-down list goes to the next item with that letter.
    TComboBox* combo = Make(csDropDownList, 20);
    Focus(combo);
    Key(VK_F4);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 1);
    desktop->TypeText("c");
    Pump();
    EXPECT_EQ(combo->ItemIndex(), 2);
    desktop->TypeText("c");
    Pump();
    EXPECT_EQ(combo->ItemIndex(), 12); // Cherry, then the next C after it
}

} // namespace
} // namespace vb::test
