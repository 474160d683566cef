// Edits and list boxes by keyboard and mouse.
#include "platform/core/Exceptions.h"
#include "platform/forms/StdCtrls.h"
#include "tests/controls/ControlsFixture.h"

#include <string>

namespace vb::test {
namespace {

class EditListTest : public ControlsFixture {
protected:
    EditListTest() {
        edit = new TEdit(form);
        edit->SetName("Edit1");
        edit->SetParent(form);
        edit->SetBounds(8, 8, 150, 21);
        edit->SetOnChange(TNotifyEvent::Bind<&EditListTest::changed>(this));
        list = new TListBox(form);
        list->SetName("ListBox1");
        list->SetParent(form);
        list->SetBounds(8, 40, 150, 82);
        list->SetOnClick(TNotifyEvent::Bind<&EditListTest::picked>(this));
        std::vector<std::string> lines;
        for (int i = 0; i < 30; ++i) lines.push_back("Line " + std::to_string(i));
        lines.push_back("Zebra");
        list->SetItems(lines);
    }
    void changed(TObject*) { ++changes; }
    void picked(TObject*) { ++picks; }

    TEdit* edit = nullptr;
    TListBox* list = nullptr;
    int changes = 0;
    int picks = 0;
};

TEST_F(EditListTest, TypingEditsTheTextAtTheCaretAndSelectionsAreReplaced) {
    ShowForm();
    ASSERT_TRUE(edit->Focused());
    desktop->TypeText("Tahoma");
    Pump();
    EXPECT_EQ(edit->Text(), "Tahoma");
    EXPECT_EQ(changes, 6);
    Key(VK_HOME);
    Key(VK_DELETE);
    Key(VK_END);
    Key(VK_BACK);
    EXPECT_EQ(edit->Text(), "ahom");
    Key(VK_LEFT, kmShift);
    Key(VK_LEFT, kmShift);
    EXPECT_EQ(edit->SelText(), "om");
    desktop->TypeText("é!");
    Pump();
    EXPECT_EQ(edit->Text(), "ahé!");
    Key(VK_LEFT);
    Key(VK_LEFT); // over the two-byte character as one
    Key(VK_BACK);
    EXPECT_EQ(edit->Text(), "aé!");
    Key('A', kmCtrl);
    EXPECT_EQ(edit->SelLength(), static_cast<int>(edit->Text().size()));
    edit->SetMaxLength(3);
    desktop->TypeText("12345");
    Pump();
    EXPECT_EQ(edit->Text(), "123");
    edit->SetReadOnly(true);
    desktop->TypeText("x");
    Pump();
    EXPECT_EQ(edit->Text(), "123");
}

TEST_F(EditListTest, WithKeyPreviewTheFormSeesKeysFirstAndCanTakeThem) {
    struct Preview {
        std::vector<UINT> seen;
        void key(TObject*, UINT& k, std::uint8_t) {
            seen.push_back(k);
            if (k == VK_HOME) k = 0;
        }
    } preview;
    form->SetKeyPreview(true);
    form->SetOnKeyDown(TKeyEvent::Bind<&Preview::key>(&preview));
    edit->SetText("abc");
    ShowForm();
    Key(VK_END);
    Key(VK_HOME); // taken by the form: the caret stays at the end
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(preview.seen, (std::vector<UINT>{VK_END, VK_HOME}));
    form->SetKeyPreview(false);
    Key(VK_HOME);
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(preview.seen.size(), 2u);
}

TEST_F(EditListTest, OnKeyPressSeesEachCharacterFirstTheFormsWithKeyPreview) {
    struct Typed {
        std::u32string form, edit;
        void atForm(TObject*, char32_t& k) {
            form.push_back(k);
            if (k == 'x') k = 0;       // taken: nobody else sees it
            else if (k == 'a') k = 'A'; // changed on its way to the edit
        }
        void atEdit(TObject*, char32_t& k) {
            edit.push_back(k);
            if (k == '!') k = 0;
        }
    } typed;
    form->SetOnKeyPress(TKeyPressEvent::Bind<&Typed::atForm>(&typed));
    edit->SetOnKeyPress(TKeyPressEvent::Bind<&Typed::atEdit>(&typed));
    ShowForm();
    ASSERT_TRUE(edit->Focused());
    // Without KeyPreview only the edit's own handler sees the characters.
    desktop->TypeText("ab!");
    Pump();
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(typed.edit, U"ab!");
    EXPECT_TRUE(typed.form.empty());
    edit->SetText("");
    typed.edit.clear();
    form->SetKeyPreview(true);
    desktop->TypeText("axb");
    Pump();
    EXPECT_EQ(typed.form, U"axb");
    EXPECT_EQ(typed.edit, U"Ab");
    EXPECT_EQ(edit->Text(), "Ab");
}

TEST_F(EditListTest, AClickPlacesTheCaretAndTabIntoTheEditSelectsAll) {
    edit->SetText("abcdef");
    ShowForm();
    ClickAt(edit, 3, 10); // before the first character
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 0);
    ClickAt(edit, 140, 10); // past the end
    EXPECT_EQ(edit->SelStart(), 6);
    Key(VK_TAB);
    EXPECT_TRUE(list->Focused());
    Key(VK_TAB);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelLength(), 6);
    // The focused edit shows its caret and selection in the highlight colour.
    EXPECT_EQ(Rgb(PixelAt(edit, 4, 10)), Rgb(clHighlight));
}

TEST_F(EditListTest, ListKeysMoveTheSelectionAndKeepItInView) {
    ShowForm();
    list->SetFocus();
    Pump();
    const int lines = list->VisibleLines();
    EXPECT_EQ(lines, (82 - 4) / list->ItemHeight());
    Key(VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 0);
    Key(VK_END);
    EXPECT_EQ(list->ItemIndex(), 30);
    EXPECT_EQ(list->TopIndex(), 31 - lines);
    Key(VK_HOME);
    EXPECT_EQ(list->TopIndex(), 0);
    Key(VK_NEXT);
    EXPECT_EQ(list->ItemIndex(), lines - 1);
    Key('Z');
    EXPECT_EQ(list->Item(list->ItemIndex()), "Zebra");
    Key('L');
    EXPECT_EQ(list->ItemIndex(), 0); // the next line starting with L, wrapping round
    EXPECT_EQ(picks, 6);
    // Up at the top and Home again change nothing and raise nothing.
    Key(VK_UP);
    Key(VK_HOME);
    EXPECT_EQ(picks, 6);
}

TEST_F(EditListTest, ClicksSelectLinesAndTheScrollBarAndWheelScroll) {
    ShowForm();
    const int h = list->ItemHeight();
    ClickAt(list, 20, 2 + 2 * h + 1);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(list->Focused());
    // The selected line is drawn in the highlight colour.
    EXPECT_EQ(Rgb(PixelAt(list, 60, 2 + 2 * h + 1)), Rgb(clHighlight));
    const TRect bar = list->ScrollBarRect();
    ASSERT_FALSE(bar.IsEmpty());
    ClickAt(list, bar.Left + 4, bar.Bottom - 4); // the down arrow
    EXPECT_EQ(list->TopIndex(), 1);
    ClickAt(list, bar.Left + 4, bar.Bottom - 20); // the track below the thumb: a page
    EXPECT_EQ(list->TopIndex(), 1 + list->VisibleLines());
    ClickAt(list, bar.Left + 4, bar.Top + 4); // the up arrow
    EXPECT_EQ(list->TopIndex(), list->VisibleLines());
    const TPoint inside = list->ClientToScreen(Point(20, 20));
    desktop->MoveMouse(inside.X, inside.Y);
    desktop->Wheel(WHEEL_DELTA);
    Pump();
    EXPECT_EQ(list->TopIndex(), list->VisibleLines() - 3);
    EXPECT_EQ(picks, 1); // scrolling selects nothing
    // Dragging the thumb to the bottom of the track shows the last lines.
    list->SetTopIndex(0);
    Pump();
    const TPoint thumb = list->ClientToScreen(Point(bar.Left + 8, bar.Top + 16 + 3));
    desktop->MoveMouse(thumb.X, thumb.Y);
    desktop->PressButton();
    desktop->MoveMouse(thumb.X, thumb.Y + 500);
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(list->TopIndex(), list->Count() - list->VisibleLines());
    // All lines fit: no scroll bar.
    list->SetItems({"One", "Two"});
    EXPECT_TRUE(list->ScrollBarRect().IsEmpty());
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(EditListTest, AMultipleSelectionListTakesCtrlAndShiftWithClicksAndKeys) {
    list->SetMultiSelect(true);
    ShowForm();
    auto clickLine = [&](int index, KeyModifiers modifiers = kmNone) {
        const TRect r = list->ItemRect(index);
        const TPoint p = list->ClientToScreen(Point(r.Left + 5, r.Top + 2));
        desktop->Click(p.X, p.Y, MouseButton::Left, modifiers);
        Pump();
    };
    auto selected = [&] {
        std::vector<int> lines;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Selected(i)) lines.push_back(i);
        return lines;
    };
    clickLine(1);
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    clickLine(3, kmCtrl);
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list->ItemIndex(), 3);
    clickLine(5, kmShift); // from the last line clicked
    EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5}));
    clickLine(1, static_cast<KeyModifiers>(kmShift | kmCtrl)); // added to what was
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 4, 5}));
    clickLine(4, kmCtrl); // taken away
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(list->SelCount(), 4);
    // Every selected line shows selected; the others not.
    for (int i : {1, 2, 5, 4, 0}) {
        const TRect r = list->ItemRect(i);
        EXPECT_EQ(Rgb(PixelAt(list, r.Right - 3, r.Top + r.Height() / 2)), Rgb(list->Selected(i) ? clHighlight : clWindow)) << i;
    }
    // A plain click selects one line again; the keys move and select, Shift extends.
    clickLine(2);
    EXPECT_EQ(selected(), (std::vector<int>{2}));
    Key(VK_DOWN);
    EXPECT_EQ(selected(), (std::vector<int>{3}));
    Key(VK_DOWN, kmShift);
    Key(VK_DOWN, kmShift);
    EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5}));
    // Ctrl moves the focus only; Ctrl+Space toggles its line.
    Key(VK_DOWN, kmCtrl);
    Key(VK_DOWN, kmCtrl);
    EXPECT_EQ(list->ItemIndex(), 7);
    EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5}));
    Key(VK_SPACE, kmCtrl);
    EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5, 7}));
    // Without ExtendedSelect a click toggles.
    list->SetExtendedSelect(false);
    clickLine(4);
    EXPECT_EQ(selected(), (std::vector<int>{3, 5, 7}));
    // Back to one selection: only ItemIndex is selected.
    list->SetMultiSelect(false);
    EXPECT_EQ(selected(), (std::vector<int>{4}));
    EXPECT_THROW(list->Selected(1000), EListError);
}

} // namespace
} // namespace vb::test
