// Cut, copy and paste in the edit, the memo and the combo box's edit, by key and by call; the
// framework's Clipboard object.
#include "platform/forms/Clipbrd.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Memo.h"
#include "platform/forms/StdCtrls.h"
#include "tests/controls/ControlsFixture.h"

#include <string>

namespace vb::test {
namespace {

// The fixture puts an edit, a memo and a combo box on one form. Tests that treat them alike go
// through Of, which wraps one of them as an Editor, and Prepare, which gives it text, focus and a
// selection. The tests then act by key, method, message or mouse and compare the control's text
// and the clipboard.
class ClipboardEditingTest : public ControlsFixture {
protected:
    // The base fixture is constructed first, so form is already there. The controls do not overlap
    // (edit from 8 to 29, memo from 40 to 120, combo from 130), so a click in one cannot land on
    // another.
    ClipboardEditingTest() {
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 150, 21);
        memo = new TMemo(form);
        memo->SetParent(form);
        memo->SetBounds(8, 40, 150, 80);
        combo = new TComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(8, 130, 150, 21);
    }

    // One of the three, as the table names it.
    struct Editor {
        // The base type is enough for focus and class name; the text goes through closures bound
        // to the concrete control.
        TWinControl* control;
        std::function<std::string()> text;
        std::function<void(const std::string&)> setText;
    };
    // 0 is the edit, 1 the memo and any other number the combo box. Loops that stop below 2 leave
    // the combo box out.
    Editor Of(int kind) {
        switch (kind) {
        case 0: return {edit, [this] { return edit->Text(); }, [this](const std::string& t) { edit->SetText(t); }};
        case 1: return {memo, [this] { return memo->Text(); }, [this](const std::string& t) { memo->SetText(t); }};
        default: return {combo, [this] { return combo->Text(); }, [this](const std::string& t) { combo->SetText(t); }};
        }
    }
    // Focuses the control with Text in it and the last Count characters selected by keys.
    void Prepare(const Editor& e, const std::string& text, int count) {
        e.setText(text);
        // Focus must come before the keys, which go to the focused control.
        e.control->SetFocus();
        Pump();
        // Ctrl+End rather than End, so that in a memo of several lines the caret reaches the end
        // of the text and not just of its line.
        Key(VK_END, kmCtrl);
        // Each Shift+Left takes in one more character from the end: 5 in "Hello world" selects
        // "world". With 0 nothing is selected and the caret stays at the end.
        for (int i = 0; i < count; ++i) Key(VK_LEFT, kmShift);
    }
    static void SetClipboard(const std::string& text) { Clipboard()->SetAsText(text); }
    static std::string ClipboardNow() { return Clipboard()->AsText(); }

    TEdit* edit = nullptr;
    TMemo* memo = nullptr;
    TComboBox* combo = nullptr;
};

TEST_F(ClipboardEditingTest, EachKeyCutsCopiesOrPastesInEachEditor) {
    ShowForm();
    struct Case {
        const char* what;
        UINT key;
        KeyModifiers modifiers;
        const char* text;       // after, from "Hello world" with "world" selected
        const char* clipboard;  // after, from "PASTE"
    };
    const Case cases[] = {
        {"Ctrl+C", 'C', kmCtrl, "Hello world", "world"},
        {"Ctrl+Insert", VK_INSERT, kmCtrl, "Hello world", "world"},
        {"Ctrl+X", 'X', kmCtrl, "Hello ", "world"},
        {"Shift+Delete", VK_DELETE, kmShift, "Hello ", "world"},
        {"Ctrl+V", 'V', kmCtrl, "Hello PASTE", "PASTE"},
        {"Shift+Insert", VK_INSERT, kmShift, "Hello PASTE", "PASTE"},
        {"Delete", VK_DELETE, kmNone, "Hello ", "PASTE"},
        {"Ctrl+Shift+Insert does nothing", VK_INSERT, kmCtrl | kmShift, "Hello world", "PASTE"},
    };
    for (int kind = 0; kind < 3; ++kind) {
        const Editor e = Of(kind);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.control->ClassName()) + " " + c.what);
            // Set anew for each case, so a key that leaves the clipboard alone shows as "PASTE"
            // and one that copies shows as "world".
            SetClipboard("PASTE");
            Prepare(e, "Hello world", 5);
            Key(c.key, c.modifiers);
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(ClipboardNow(), c.clipboard);
        }
        SCOPED_TRACE(e.control->ClassName());
        Prepare(e, "Hello world", 0);
        Key('A', kmCtrl);
        Key('C', kmCtrl);
        EXPECT_EQ(ClipboardNow(), "Hello world");
        // Nothing selected: a copy or a cut leaves the clipboard.
        Prepare(e, "Hello world", 0);
        // The clipboard still holds the whole text from the Ctrl+A and Ctrl+C above; an empty cut
        // must neither clear it nor change the text.
        Key('X', kmCtrl);
        EXPECT_EQ(ClipboardNow(), "Hello world");
        EXPECT_EQ(e.text(), "Hello world");
    }
}

// Each call acts on the edit and then the memo. Both cut or copy the same word, so the clipboard
// reads the same whichever wrote last, and a paste leaves it as it was for the second control.
TEST_F(ClipboardEditingTest, TheMethodsAndMessagesDoWhatTheKeysDo) {
    ShowForm();
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* editText;
        const char* memoText;
        const char* clipboard;
    };
    const Case cases[] = {
        {"CopyToClipboard", [&] { edit->CopyToClipboard(), memo->CopyToClipboard(); }, "Hello world", "Hello world", "world"},
        {"CutToClipboard", [&] { edit->CutToClipboard(), memo->CutToClipboard(); }, "Hello ", "Hello ", "world"},
        {"PasteFromClipboard", [&] { edit->PasteFromClipboard(), memo->PasteFromClipboard(); }, "Hello PASTE", "Hello PASTE", "PASTE"},
        {"ClearSelection", [&] { edit->ClearSelection(), memo->ClearSelection(); }, "Hello ", "Hello ", "PASTE"},
        {"SelectAll, CopyToClipboard", [&] { edit->SelectAll(), edit->CopyToClipboard(); }, "Hello world", "Hello world", "Hello world"},
        {"WM_CUT", [&] { SendMessageA(edit->Handle(), WM_CUT, 0, 0), SendMessageA(memo->Handle(), WM_CUT, 0, 0); }, "Hello ", "Hello ", "world"},
        {"WM_PASTE", [&] { SendMessageA(edit->Handle(), WM_PASTE, 0, 0), SendMessageA(memo->Handle(), WM_PASTE, 0, 0); }, "Hello PASTE", "Hello PASTE", "PASTE"},
        {"WM_CLEAR", [&] { SendMessageA(edit->Handle(), WM_CLEAR, 0, 0), SendMessageA(memo->Handle(), WM_CLEAR, 0, 0); }, "Hello ", "Hello ", "PASTE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetClipboard("PASTE");
        // The memo is prepared first and so loses the focus to the edit, yet it must keep its
        // selection: the methods and messages work on a control without focus.
        Prepare(Of(1), "Hello world", 5);
        Prepare(Of(0), "Hello world", 5);
        c.call();
        EXPECT_EQ(edit->Text(), c.editText);
        EXPECT_EQ(memo->Text(), c.memoText);
        EXPECT_EQ(ClipboardNow(), c.clipboard);
    }
    // The combo box's edit answers the messages.
    SetClipboard("PASTE");
    Prepare(Of(2), "Hello world", 5);
    SendMessageA(combo->Handle(), WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardNow(), "world");
    // The copied "world" replaces the selected "world", so the text comes out unchanged.
    SendMessageA(combo->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(combo->Text(), "Hello world");
    // A drop-down list has no edit: nothing is pasted into it.
    combo->SetStyle(csDropDownList);
    // The clipboard still holds "world" here, and the box has no items whose text it could show.
    SendMessageA(combo->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(combo->Text(), "");
}

TEST_F(ClipboardEditingTest, ReadOnlyRefusesCutAndPasteButCopies) {
    ShowForm();
    // Read-only holds back the user's changes and the editing methods, not SetText: Prepare still
    // fills the control below.
    edit->SetReadOnly(true);
    memo->SetReadOnly(true);
    for (int kind = 0; kind < 2; ++kind) {
        const Editor e = Of(kind);
        SCOPED_TRACE(e.control->ClassName());
        SetClipboard("PASTE");
        Prepare(e, "Hello world", 5);
        // The first pair gives the list its element type, which lets the entries after it be plain
        // braces.
        for (const auto& [key, modifiers] : {std::pair{'X', kmCtrl}, {VK_DELETE, kmShift}, {'V', kmCtrl}, {VK_INSERT, kmShift}}) Key(key, modifiers);
        if (kind == 0) edit->CutToClipboard(), edit->PasteFromClipboard(), edit->ClearSelection();
        else memo->CutToClipboard(), memo->PasteFromClipboard(), memo->ClearSelection();
        EXPECT_EQ(e.text(), "Hello world");
        EXPECT_EQ(ClipboardNow(), "PASTE");
        // This copy finds "world" only if the refused commands also left the selection in place.
        Key('C', kmCtrl);
        EXPECT_EQ(ClipboardNow(), "world");
    }
}

// A single-line edit, the combo box's included, takes a paste up to the first line break, so a
// leading break yields nothing. The memo keeps all lines and reads back CR LF, CR and LF each as
// one "\n".
TEST_F(ClipboardEditingTest, APasteKeepsWithinMaxLengthAndLineBreaksAsEachControlDoes) {
    ShowForm();
    struct Case {
        const char* pasted;
        const char* edit;
        const char* memo;
    };
    const Case cases[] = {
        {"one\r\ntwo\rthree\nfour", "one", "one\ntwo\nthree\nfour"},
        {"\r\nafter a break", "", "\nafter a break"},
        {"tab\tkept", "tab\tkept", "tab\tkept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        SetClipboard(c.pasted);
        Prepare(Of(0), "", 0);
        Key('V', kmCtrl);
        EXPECT_EQ(edit->Text(), c.edit);
        Prepare(Of(2), "", 0);
        Key('V', kmCtrl);
        EXPECT_EQ(combo->Text(), c.edit);
        Prepare(Of(1), "", 0);
        Key('V', kmCtrl);
        EXPECT_EQ(memo->Text(), c.memo);
    }
    SetClipboard("one\r\ntwo");
    Prepare(Of(1), "", 0);
    memo->PasteFromClipboard();
    // CR LF counts as one break: two lines, with no empty one between them.
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Strings(1), "two");

    // MaxLength counts characters: the paste is cut at a character's end.
    edit->SetMaxLength(8);
    memo->SetMaxLength(8);
    combo->SetMaxLength(8);
    SetClipboard("PÄSTE");
    for (int kind = 0; kind < 3; ++kind) {
        const Editor e = Of(kind);
        SCOPED_TRACE(e.control->ClassName());
        Prepare(e, "Hello world", 5);
        Key('V', kmCtrl);
        EXPECT_EQ(e.text(), "Hello PÄ");
    }
}

// The primary selection follows the latest selection made in a control, with no copy command. The
// steps depend on each other: each middle click pastes what the control before it, or the box
// itself, offered last.
TEST_F(ClipboardEditingTest, ASelectionIsThePrimarySelectionAndAMiddleClickPastesIt) {
    ShowForm();
    Prepare(Of(0), "Hello world", 5);
    std::string primary;
    ASSERT_TRUE(GetPrimarySelectionText(primary));
    EXPECT_EQ(primary, "world");
    EXPECT_EQ(ClipboardNow(), "");  // the clipboard is apart
    memo->SetText("ab");
    // The click moves the focus from the edit to the memo and pastes in one go; the edit's "world"
    // is still on offer after it loses the focus.
    ClickAt(memo, 6, 6, MouseButton::Middle);
    EXPECT_TRUE(memo->Focused());
    EXPECT_EQ(memo->Text(), "worldab");
    // A drag in the memo selects and offers it.
    memo->SetFocus();
    Key('A', kmCtrl);
    ASSERT_TRUE(GetPrimarySelectionText(primary));
    EXPECT_EQ(primary, "worldab");
    // Emptied first, so that the result is the pasted text alone.
    edit->SetText("");
    ClickAt(edit, 6, 6, MouseButton::Middle);
    EXPECT_EQ(edit->Text(), "worldab");
    // The combo box's edit offers and pastes it too.
    Prepare(Of(2), "combo text", 4);
    ASSERT_TRUE(GetPrimarySelectionText(primary));
    EXPECT_EQ(primary, "text");
    // This empties the very control that offered "text", and the offer must outlast it for the
    // click to paste.
    combo->SetText("");
    ClickAt(combo, 6, 6, MouseButton::Middle);
    EXPECT_EQ(combo->Text(), "text");
}

// The first half covers the object itself: one instance, an empty string when there is no text,
// and both text formats from one assignment. The second half has a window hold the clipboard
// through the Windows calls.
TEST_F(ClipboardEditingTest, TheClipboardObjectNestsOpensAndRaisesWhenAnotherHoldsIt) {
    ShowForm();
    TClipboard* clipboard = Clipboard();
    EXPECT_EQ(Clipboard(), clipboard);
    EXPECT_FALSE(clipboard->HasFormat(CF_TEXT));
    EXPECT_EQ(clipboard->AsText(), "");
    clipboard->SetAsText("Grüße");
    EXPECT_TRUE(clipboard->HasFormat(CF_TEXT));
    EXPECT_TRUE(clipboard->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(clipboard->FormatCount(), 2);
    EXPECT_EQ(clipboard->Formats(0), CF_TEXT);
    EXPECT_EQ(clipboard->Formats(1), CF_UNICODETEXT);
    EXPECT_THROW(clipboard->Formats(2), EListError);
    // Opens are counted: after two, the first Close keeps the clipboard held, so a window's own
    // OpenClipboard fails until the second Close.
    clipboard->Open();
    clipboard->Open();
    clipboard->Clear();
    clipboard->Close();
    EXPECT_FALSE(OpenClipboard(edit->Handle()));  // still open after one Close
    clipboard->Close();
    EXPECT_FALSE(clipboard->HasFormat(CF_TEXT));

    // Opened past the object, whose own count knows nothing of it, so its next write has to fail.
    // If this open failed, the test below would mean nothing, hence the assert.
    ASSERT_TRUE(OpenClipboard(edit->Handle()));
    try {
        clipboard->SetAsText("x");
        ADD_FAILURE() << "no exception";
    } catch (const EClipboardException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open clipboard: another window has it open");
    }
    // Must be released before the Ctrl+C below, which needs to open the clipboard itself.
    CloseClipboard();
    // The edit window's copy names it the owner.
    Prepare(Of(0), "abc", 2);
    Key('C', kmCtrl);
    EXPECT_EQ(GetClipboardOwner(), edit->Handle());
}

// A plain TEST without the fixture, so no desktop has been set up and asking for the object raises
// instead of returning null.
TEST(ClipboardObjectWithoutDesktop, Raises) { EXPECT_THROW(Clipboard(), EInvalidOperation); }

} // namespace
} // namespace vb::test
