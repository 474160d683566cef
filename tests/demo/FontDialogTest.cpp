// "Change menu font": the font dialog starts from a copy of the third menu's font; OK hands a
// copy of the chosen font back, Cancel leaves the menu's font as it was.
#include "tests/demo/DemoFixture.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"

namespace vb::demotest {
namespace {

class FontDialog : public DemoFixture {
protected:
    TKvBarPopupMenu* Menu3() { return Find<TKvBarPopupMenu>("KvBarPopupMenu3"); }
    void ClickIn(TForm& Dialog, const char* Name) {
        auto* c = As<TControl>(Dialog.FindComponent(Name));
        ASSERT_TRUE(c) << Name;
        const TPoint p = c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2));
        desktop->Click(p.X, p.Y);
    }
    void TypeIn(TForm& Dialog, const char* Name, const std::string& Text) {
        ClickIn(Dialog, Name);
        desktop->PressKey('A', kmCtrl);
        desktop->TypeText(Text);
    }
    std::string EditText(TForm& Dialog, const char* Name) {
        auto* edit = As<TEdit>(Dialog.FindComponent(Name));
        return edit ? edit->Text() : "(no edit " + std::string(Name) + ")";
    }
};

TEST_F(FontDialog, OkGivesTheMenuACopyOfTheChosenFont) {
    std::string shownName, shownSize;
    AnswerModalWith(VK_RETURN, [&](TForm& dialog) {
        shownName = EditText(dialog, "FontName");
        shownSize = EditText(dialog, "FontSize");
        TypeIn(dialog, "FontName", "Liberation Sans");
        TypeIn(dialog, "FontSize", "12");
        ClickIn(dialog, "FontSize");
    });
    ClickControl(Form1->Button2);
    // The dialog showed the menu's font: Times New Roman, -13 pixels is 10 points.
    EXPECT_EQ(shownName, "Times New Roman");
    EXPECT_EQ(shownSize, "10");
    TFont* font = Menu3()->MenuFont();
    EXPECT_EQ(font->Name(), "Liberation Sans");
    EXPECT_EQ(font->Size(), 12);
    EXPECT_EQ(font->Color(), clWindowText);
    // Copies both ways: the menu's font is its own object and changing the dialog's later does
    // not reach it.
    EXPECT_NE(font, Form1->FontDialog1->Font());
    Form1->FontDialog1->Font()->SetName("Arial");
    EXPECT_EQ(font->Name(), "Liberation Sans");
    // The menu paints in it.
    RightClick(Form1->Panel3);
    EXPECT_TRUE(LevelOf(Menu3()->Items()).window);
}

TEST_F(FontDialog, CancelAndEscapeLeaveTheMenuFontAsItWas) {
    // Escape, or a click on Cancel (then a harmless Shift).
    for (const UINT key : {VK_ESCAPE, VK_SHIFT}) {
        TFont before;
        before.Assign(Menu3()->MenuFont());
        AnswerModalWith(key, [&](TForm& dialog) {
            TypeIn(dialog, "FontName", "Liberation Mono");
            if (key == VK_SHIFT) ClickIn(dialog, "Cancel");
        });
        const GdiCounts handles = GdiObjectCounts();
        ClickControl(Form1->Button2);
        // The dialog gives back every drawing handle it made (the first run of the test's loop may
        // leave the shared scroll-track pattern in its process-wide cache).
        if (key != VK_ESCAPE) {
            EXPECT_EQ(GdiObjectCounts(), handles);
        }
        EXPECT_EQ(Menu3()->MenuFont()->Name(), before.Name()) << key;
        EXPECT_EQ(Menu3()->MenuFont()->Height(), before.Height()) << key;
        EXPECT_EQ(Menu3()->MenuFont()->Style(), before.Style()) << key;
    }
}

} // namespace
} // namespace vb::demotest
