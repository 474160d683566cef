// The memo: its lines as stored, typing and the keys that move, word wrap, the scroll bars, the
// mouse, and what it paints.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Memo.h"
#include "platform/forms/StdCtrls.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

class MemoTest : public ControlsFixture {
protected:
    TMemo* Make(int w = 185, int h = 89) {
        auto* memo = new TMemo(form);
        memo->SetName("Memo1");
        memo->SetParent(form);
        memo->SetBounds(10, 10, w, h);
        memo->SetOnChange(TNotifyEvent::FromCallable([this](TObject*) { ++changes; }));
        return memo;
    }
    void Focus(TMemo* memo) {
        ShowForm();
        memo->SetFocus();
        Pump();
    }
    void Type(const std::string& text) {
        desktop->TypeText(text);
        Pump();
    }
    int changes = 0;
};

TEST_F(MemoTest, LinesAreStoredAndWrittenBackAsRead) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Notes'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object Memo1: TMemo
    Left = 8
    Top = 8
    Width = 185
    Height = 89
    Lines.Strings = (
      'Memo1'
      ''
      'The third line')
    TabOrder = 0
  end
  object Memo2: TMemo
    Left = 8
    Top = 100
    Width = 185
    Height = 89
    Color = clInfoBk
    Alignment = taCenter
    MaxLength = 200
    ReadOnly = True
    ScrollBars = ssBoth
    TabOrder = 1
    WantReturns = False
    WantTabs = True
    WordWrap = False
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Notes.vfm", nullptr));
    auto* memo = As<TMemo>(read->FindComponent("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text(), "Memo1\n\nThe third line");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    auto* other = As<TMemo>(read->FindComponent("Memo2"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->ScrollBars(), ssBoth);
    EXPECT_EQ(other->Lines()->Count(), 0);
    EXPECT_EQ(WriteComponent(read.get()), text);
    // Lines set by the program show as the text; the text set shows as lines.
    other->Lines()->Add("one");
    other->Lines()->Add("two");
    EXPECT_EQ(other->Text(), "one\ntwo");
    other->SetText("a\r\nb\rc\n");
    EXPECT_EQ(other->Lines()->Lines(), (std::vector<std::string>{"a", "b", "c", ""}));
}

TEST_F(MemoTest, TypingEditsTheLinesAndTheKeysMoveAndSelect) {
    TMemo* memo = Make();
    Focus(memo);
    Type("abcde");
    Key(VK_RETURN);
    Type("abcdef");
    EXPECT_EQ(memo->Lines()->Lines(), (std::vector<std::string>{"abcde", "abcdef"}));
    EXPECT_EQ(changes, 12);
    Key(VK_BACK);
    EXPECT_EQ(memo->Text(), "abcde\nabcde");
    // Up and Down keep the column; Home and End go to the row's ends, with Ctrl to the text's.
    Key(VK_UP);
    EXPECT_EQ(memo->CaretPos(), Point(5, 0));
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_DOWN);
    EXPECT_EQ(memo->CaretPos(), Point(3, 1));
    Key(VK_HOME, kmShift);
    EXPECT_EQ(memo->SelText(), "abc");
    Type("W");
    EXPECT_EQ(memo->Text(), "abcde\nWde");
    Key(VK_HOME, kmCtrl);
    Key(VK_END, kmShift);
    EXPECT_EQ(memo->SelText(), "abcde");
    Key(VK_DELETE);
    Key(VK_DELETE); // the line break
    EXPECT_EQ(memo->Lines()->Lines(), (std::vector<std::string>{"Wde"}));
    Key('A', kmCtrl);
    EXPECT_EQ(memo->SelLength(), 3);
    // Tab leaves the memo unless it wants tabs; then it is typed.
    memo->SetWantTabs(true);
    Key(VK_END, kmCtrl);
    Key(VK_TAB);
    EXPECT_EQ(memo->Text(), "Wde\t");
    EXPECT_TRUE(memo->Focused());
    // ReadOnly: the caret moves, the text stays.
    memo->SetReadOnly(true);
    Type("x");
    Key(VK_BACK);
    Key(VK_HOME);
    EXPECT_EQ(memo->Text(), "Wde\t");
    EXPECT_EQ(memo->SelStart(), 0);
    // MaxLength cuts what is typed, not what the program sets.
    memo->SetReadOnly(false);
    memo->SetMaxLength(6);
    Type("abcdef");
    EXPECT_EQ(memo->Text(), "abWde\t");
    memo->SetText("a longer text than six");
    EXPECT_EQ(memo->Text(), "a longer text than six");
}

TEST_F(MemoTest, ReturnGoesToTheDefaultButtonWithoutWantReturns) {
    TMemo* memo = Make();
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetBounds(200, 160, 75, 25);
    ok->SetDefault(true);
    int clicks = 0;
    ok->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++clicks; }));
    memo->SetWantReturns(false);
    Focus(memo);
    Type("a");
    Key(VK_RETURN);
    EXPECT_EQ(memo->Text(), "a");
    EXPECT_EQ(clicks, 1);
}

TEST_F(MemoTest, LongLinesWrapAtSpacesUnlessTheMemoScrollsAcross) {
    TMemo* memo = Make(120, 89);
    memo->SetText("the quick brown fox jumps over the lazy dog");
    ShowForm();
    const auto& rows = memo->Rows();
    ASSERT_GT(rows.size(), 2u);
    const std::string& text = memo->Text();
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        // Each row but the last ends after a space, and the next starts a word.
        EXPECT_EQ(text[static_cast<std::size_t>(rows[i].End - 1)], ' ');
        EXPECT_EQ(rows[i + 1].Start, rows[i].End);
        EXPECT_NE(text[static_cast<std::size_t>(rows[i + 1].Start)], ' ');
    }
    EXPECT_EQ(rows.back().End, static_cast<int>(text.size()));
    // A word longer than the row is cut within itself.
    memo->SetText(std::string(60, 'w'));
    EXPECT_GT(memo->Rows().size(), 1u);
    // Without wrap, or with a bar across, each line is one row.
    memo->SetWordWrap(false);
    EXPECT_EQ(memo->Rows().size(), 1u);
    memo->SetWordWrap(true);
    memo->SetScrollBars(ssHorizontal);
    EXPECT_EQ(memo->Rows().size(), 1u);
    EXPECT_FALSE(memo->HorzScrollBar().Thumb.IsEmpty());
    memo->SetFocus();
    Pump();
    Key(VK_END);
    EXPECT_GT(memo->ScrollX(), 0); // the caret is kept in view
}

TEST_F(MemoTest, TheScrollBarsTheKeysAndTheWheelScrollTheRows) {
    TMemo* memo = Make(185, 89);
    memo->SetScrollBars(ssVertical);
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + (i < 29 ? "\n" : "");
    memo->SetText(text);
    Focus(memo);
    const int visible = memo->VisibleRows();
    ASSERT_LT(visible, 30);
    EXPECT_EQ(memo->TopRow(), 0);
    for (int i = 0; i < visible; ++i) Key(VK_DOWN);
    EXPECT_EQ(memo->TopRow(), 1); // the caret went one row past the view
    Key(VK_NEXT);
    EXPECT_EQ(memo->CaretPos().Y, visible + visible - 1);
    Key(VK_END, kmCtrl);
    EXPECT_EQ(memo->TopRow(), 30 - visible);
    // The bar's arrow, its track, and the wheel.
    const ScrollBarLayout bar = memo->VertScrollBar();
    ClickAt(memo, bar.Less.Left + 4, bar.Less.Top + 4);
    EXPECT_EQ(memo->TopRow(), 30 - visible - 1);
    ClickAt(memo, bar.Less.Left + 4, bar.Less.Bottom + 2);
    EXPECT_EQ(memo->TopRow(), 30 - visible - 1 - visible);
    const TPoint p = memo->ClientToScreen(Point(30, 30));
    desktop->MoveMouse(p.X, p.Y);
    desktop->Wheel(120);
    Pump();
    EXPECT_EQ(memo->TopRow(), std::max(0, 30 - 2 * visible - 1 - 3));
}

TEST_F(MemoTest, TheMousePlacesTheCaretSelectsAndPicksWords) {
    TMemo* memo = Make();
    memo->SetText("alpha beta\ngamma delta");
    ShowForm();
    const int h = memo->RowHeight();
    const TRect text = memo->TextRect();
    ClickAt(memo, text.Left + 2, text.Top + h + h / 2);
    EXPECT_TRUE(memo->Focused());
    EXPECT_EQ(memo->CaretPos(), Point(0, 1));
    // A drag from there to the end of the first row selects across the line break.
    const TPoint a = memo->ClientToScreen(Point(text.Left + 2, text.Top + h + h / 2));
    const TPoint b = memo->ClientToScreen(Point(text.Right - 2, text.Top + h / 2));
    desktop->AdvanceTime(1000);
    desktop->MoveMouse(a.X, a.Y);
    desktop->PressButton();
    desktop->MoveMouse(b.X, b.Y);
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(memo->SelText(), "\n");
    EXPECT_EQ(memo->SelStart(), 10);
    // A double-click picks the word under the mouse.
    desktop->AdvanceTime(1000);
    ClickAt(memo, text.Left + 2 + 2, text.Top + h / 2);
    ClickAt(memo, text.Left + 2 + 2, text.Top + h / 2);
    EXPECT_EQ(memo->SelText(), "alpha");
}

TEST_F(MemoTest, ItPaintsTheTextTheSelectionAndTheCaret) {
    TMemo* memo = Make();
    memo->SetText("MMMM\nMMMM");
    Focus(memo);
    const TRect text = memo->TextRect();
    const int h = memo->RowHeight();
    auto inkIn = [&](TRect r, TColor color) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (Rgb(PixelAt(memo, x, y)) == Rgb(color)) return true;
        return false;
    };
    EXPECT_EQ(Rgb(PixelAt(memo, 0, 0)), Rgb(clBtnShadow)); // the sunken edge
    EXPECT_TRUE(inkIn({text.Left, text.Top, text.Left + 30, text.Top + h}, clWindowText));
    EXPECT_TRUE(inkIn({text.Left, text.Top + h, text.Left + 30, text.Top + 2 * h}, clWindowText));
    EXPECT_FALSE(inkIn({text.Left, text.Top + 2 * h, text.Right, text.Bottom}, clWindowText));
    // The caret at the start: a line in the font's colour.
    const TRect caret = memo->CaretRect();
    EXPECT_EQ(Rgb(PixelAt(memo, caret.Left, caret.Top + 2)), Rgb(clWindowText));
    Key(VK_END, kmShift);
    EXPECT_TRUE(inkIn({text.Left, text.Top, text.Left + 30, text.Top + h}, clHighlight));
    EXPECT_FALSE(inkIn({text.Left, text.Top + h, text.Left + 30, text.Top + 2 * h}, clHighlight));
}

} // namespace
} // namespace vb::test
