// The font dialog driven as a user drives it: typing, lists, OK, Cancel, Escape, size bounds.
#include "platform/forms/Dialogs.h"
#include "platform/forms/StdCtrls.h"
#include "tests/controls/ControlsFixture.h"

#include <string>

namespace vb::test {
namespace {

// Drives a modal font dialog from inside its own Execute call. The tests queue lambdas through the
// fixture's Execute, which hands them to OnIdleSteps before the dialog opens, so they run while it
// is up and the checks after the call see what it left. The constructor gives the dialog a known
// font, against which a taken choice and a dropped one can be told apart. Steps reach controls by
// name through Find and send keys and clicks through the desktop. A step has to close the dialog,
// or Execute has input still to wait for.
class FontDialogTest : public ControlsFixture {
protected:
    FontDialogTest() : dialog(new TFontDialog(form)) {
        dialog->Font()->SetName("Times New Roman");
        // A negative height counts character pixels. At 96 pixels per inch, 13 * 72 / 96 = 9.75,
        // which the dialog is expected to show as size 10.
        dialog->Font()->SetHeight(-13);
        dialog->Font()->SetStyle(TFontStyles{}.Include(fsItalic));
        dialog->Font()->SetColor(clRed);
    }
    // Looks in whichever form is modal at the moment of the call, so it is of use only inside a
    // step. EXPECT_NE notes a missing form but does not stop, hence the null test before the
    // lookup.
    template <class T>
    T* Find(const char* name) {
        TForm* box = ModalForm();
        EXPECT_NE(box, nullptr);
        return box ? As<T>(box->FindComponent(name)) : nullptr;
    }
    // Runs Execute with the steps fed from OnIdle.
    bool Execute(std::vector<std::function<void()>> steps) {
        // The steps have to be queued first: dialog->Execute returns only once the dialog is
        // closed, so nothing after it could feed the dialog.
        OnIdleSteps(std::move(steps));
        return dialog->Execute();
    }
    // Names no control: the text goes to whatever has the focus, so a test must move the focus
    // first when it wants another field.
    void Type(const std::string& text) { desktop->TypeText(text); }

    TFontDialog* dialog;
};

TEST_F(FontDialogTest, TheDialogShowsTheFontAndItsControlsByName) {
    ShowForm();
    // Set at the end of the step. A failed ASSERT leaves only the lambda, not the test, so this
    // flag shows that the checks were all reached.
    bool checked = false;
    const bool result = Execute({[&] {
        TForm* box = ModalForm();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Caption(), "Font");
        EXPECT_TRUE(box->Modal());
        auto* name = Find<TEdit>("FontName");
        auto* names = Find<TListBox>("FontNameList");
        auto* style = Find<TListBox>("FontStyle");
        auto* size = Find<TEdit>("FontSize");
        ASSERT_TRUE(name && names && style && size && Find<TButton>("OK") && Find<TButton>("Cancel"));
        EXPECT_EQ(name->Text(), "Times New Roman");
        EXPECT_GE(names->ItemIndex(), 0);
        EXPECT_EQ(names->Item(names->ItemIndex()), "Times New Roman");
        EXPECT_GT(names->Count(), 3);
        EXPECT_GE(names->IndexOf("Tahoma"), 0);
        EXPECT_EQ(style->Item(style->ItemIndex()), "Italic");
        EXPECT_EQ(size->Text(), "10");
        EXPECT_TRUE(name->Focused());
        checked = true;
        desktop->PressKey(VK_ESCAPE);
    }});
    EXPECT_TRUE(checked);
    EXPECT_FALSE(result);
    EXPECT_EQ(dialog->Font()->Name(), "Times New Roman");
}

TEST_F(FontDialogTest, TypingSelectsTheFirstFamilyThatStartsWithItAndOkTakesIt) {
    ShowForm();
    // No focus is set first, because the dialog opens with FontName focused. The typed text has to
    // replace the name shown there, or nothing would start with it.
    const bool result = Execute({[&] { Type("taho"); },
                                 [&] {
                                     // Read in a step of its own, so the dialog has had its turn
                                     // to handle the typed letters.
                                     auto* names = Find<TListBox>("FontNameList");
                                     ASSERT_NE(names, nullptr);
                                     ASSERT_GE(names->ItemIndex(), 0);
                                     EXPECT_EQ(names->Item(names->ItemIndex()), "Tahoma");
                                     desktop->PressKey(VK_TAB); // to the style list
                                     desktop->PressKey(VK_HOME); // Regular
                                     desktop->PressKey(VK_DOWN); // Bold
                                     desktop->PressKey(VK_TAB);
                                 },
                                 [&] {
                                     // Two Tabs lead from FontName through the style list to here,
                                     // so the name list is no stop on the way. Typing must replace
                                     // the old 10 for the size to come out as 14.
                                     EXPECT_TRUE(Find<TEdit>("FontSize")->Focused());
                                     Type("14");
                                     desktop->PressKey(VK_RETURN);
                                 }});
    EXPECT_TRUE(result);
    EXPECT_EQ(dialog->Font()->Name(), "Tahoma");
    EXPECT_TRUE(dialog->Font()->Style().Contains(fsBold));
    // The style list holds one choice at a time, so picking Bold drops the Italic set by the
    // constructor.
    EXPECT_FALSE(dialog->Font()->Style().Contains(fsItalic));
    EXPECT_EQ(dialog->Font()->Size(), 14);
    EXPECT_EQ(dialog->Font()->Color(), clRed); // kept
}

TEST_F(FontDialogTest, CancelEscapeAndClosingLeaveTheFontAsItWas) {
    ShowForm();
    // Four ways out that must all count as Cancel. The click needs screen coordinates, because the
    // desktop knows nothing of the button's own.
    const std::function<void(TForm&)> closers[] = {
        [&](TForm&) {
            auto* cancel = Find<TButton>("Cancel");
            const TPoint p = cancel->ClientToScreen(Point(10, 10));
            desktop->Click(p.X, p.Y);
        },
        [&](TForm&) { desktop->PressKey(VK_ESCAPE); },
        [&](TForm&) { desktop->PressKey(VK_F4, kmAlt); },
        [&](TForm& box) { box.Close(); },
    };
    for (const auto& close : closers) {
        // "Ta" is typed first so that there is a pending change to lose; without it the font would
        // stay the same even if closing wrongly applied the choice.
        const bool result = Execute({[&] { Type("Ta"); }, [&] { close(*ModalForm()); }});
        EXPECT_FALSE(result);
        EXPECT_EQ(dialog->Font()->Name(), "Times New Roman");
        EXPECT_EQ(dialog->Font()->Height(), -13);
        // The same dialog runs again in the next pass, so no modal form may stay behind.
        EXPECT_EQ(ModalForm(), nullptr);
    }
}

TEST_F(FontDialogTest, TypedSizesOutsideTheBoundsAreRefusedWithAMessage) {
    dialog->SetMinFontSize(8);
    dialog->SetMaxFontSize(12);
    ShowForm();
    struct Case {
        const char* typed;
        const char* message; // empty: accepted
    };
    // Both bounds are inclusive: 8 and 12 pass, 7 and 13 do not. The refused cases run first and
    // leave the size at 10; the accepted ones then change it for the passes after them.
    const Case cases[] = {
        {"7", "Size must be between 8 and 12 points."},
        {"13", "Size must be between 8 and 12 points."},
        {"big", "Size must be a number."},
        {"", "Size must be a number."},
        {"12", ""},
        {"8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The list of messages grows over the passes, so each pass compares with the count it
        // started from.
        const std::size_t before = app->ShownMessages().size();
        const bool result = Execute({[&] {
                                         auto* size = Find<TEdit>("FontSize");
                                         size->SetFocus();
                                         size->SelectAll();
                                         // An empty string has no key to type, so the selected
                                         // text is deleted instead.
                                         if (*c.typed) Type(c.typed);
                                         else desktop->PressKey(VK_DELETE);
                                         desktop->PressKey(VK_RETURN);
                                     },
                                     [&] {
                                         // An accepted size has closed the dialog in the step
                                         // before, so there is no modal form to look at here.
                                         if (!*c.message) return;
                                         // The message box is open on top of the dialog.
                                         EXPECT_EQ(ModalForm()->Name(), "MessageForm");
                                         desktop->PressKey(VK_RETURN);
                                     },
                                     [&] {
                                         // A refusal leaves the dialog open under the message.
                                         // Escape then ends it, which is why Execute returns false
                                         // for these cases.
                                         if (!*c.message) return;
                                         EXPECT_EQ(ModalForm()->Name(), "FontDialog");
                                         desktop->PressKey(VK_ESCAPE);
                                     }});
        EXPECT_EQ(result, !*c.message);
        if (*c.message) {
            ASSERT_EQ(app->ShownMessages().size(), before + 1);
            EXPECT_EQ(app->ShownMessages().back(), c.message);
        } else {
            EXPECT_EQ(dialog->Font()->Size(), std::stoi(c.typed));
        }
    }
}

TEST_F(FontDialogTest, TheSizeListHoldsTheStandardSizesWithinTheBounds) {
    dialog->SetMinFontSize(10);
    dialog->SetMaxFontSize(20);
    ShowForm();
    std::vector<std::string> sizes;
    Execute({[&] {
        sizes = Find<TListBox>("FontSizeList")->Lines();
        desktop->PressKey(VK_ESCAPE);
    }});
    // Both bounds belong to the list, and it keeps the standard steps between them: 13 and 15 are
    // not offered.
    EXPECT_EQ(sizes, (std::vector<std::string>{"10", "11", "12", "14", "16", "18", "20"}));
}

TEST_F(FontDialogTest, WithoutAnyInputToComeExecuteEndsAsCancelled) {
    // Calls the dialog directly with no steps queued. It has to give up by itself rather than wait
    // for input that cannot come.
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->Font()->Name(), "Times New Roman");
}

} // namespace
} // namespace vb::test
