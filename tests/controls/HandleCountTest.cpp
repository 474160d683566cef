// Controls and dialogs give back every drawing handle they make.
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "tests/controls/ControlsFixture.h"

namespace vb::test {
namespace {

// Counts the GDI objects, puts a form full of controls through painting, a focus change, a font
// dialog and a message box, destroys it all and counts again. The two totals must match. The
// fixture's own form exists at both counts and so cancels out.
TEST_F(ControlsFixture, EveryControlAndDialogReleasesItsDrawingHandles) {
    const GdiCounts before = GdiObjectCounts();
    {
        auto* f = new TForm(app.get());
        f->SetClientWidth(400);
        f->SetClientHeight(300);
        auto* panel = new TPanel(f);
        panel->SetParent(f);
        panel->SetBounds(8, 8, 200, 80);
        panel->SetCaption("Panel");
        auto* check = new TCheckBox(panel);
        check->SetParent(panel);
        check->SetCaption("&Check");
        auto* button = new TButton(f);
        button->SetParent(f);
        button->SetBounds(8, 100, 80, 25);
        button->SetCaption("&Button");
        button->SetDefault(true);
        auto* label = new TLabel(f);
        label->SetParent(f);
        label->SetTop(140);
        label->SetCaption("Label");
        label->SetEnabled(false);
        auto* image = new TImage(f);
        image->SetParent(f);
        image->SetBounds(220, 8, 100, 100);
        // Using the canvas makes the image create a bitmap, one more handle that has to go with
        // the form.
        image->Canvas()->Brush()->SetColor(clRed);
        image->Canvas()->FillRect(Rect(0, 0, 50, 50));
        auto* edit = new TEdit(f);
        edit->SetParent(f);
        edit->SetBounds(8, 160, 120, 21);
        edit->SetText("text");
        auto* list = new TListBox(f);
        list->SetParent(f);
        list->SetBounds(8, 190, 120, 60);
        // Twenty lines do not fit in 60 pixels, so the scroll bar is painted too.
        for (int i = 0; i < 20; ++i) list->Add("Line " + std::to_string(i));
        f->Show();
        Pump();
        desktop->PressKey(VK_TAB);
        Pump();
        auto* dialog = new TFontDialog(f);
        // The steps are set up first because Execute does not return until the dialog closes; they
        // run from its loop when it is idle.
        OnIdleSteps({[&] { desktop->TypeText("Lib"); }, [&] { desktop->PressKey(VK_RETURN); }});
        EXPECT_TRUE(dialog->Execute());
        // Without steps the next box has no input to wait for and ends by itself.
        app->SetOnIdle({});
        ShowMessage("Nobody answers");
        f->DoDestroy();
        // The application owns the form, but it is deleted here so that its handles are gone
        // before the second count.
        delete f;
        Pump();
    }
    const GdiCounts after = GdiObjectCounts();
    // Only the totals are compared; the breakdown tells which kind of handle differs.
    EXPECT_EQ(after.Total(), before.Total()) << "dc " << after.dc << ", font " << after.font << ", brush "
                                             << after.brush << ", pen " << after.pen << ", region " << after.region
                                             << ", bitmap " << after.bitmap;
}

} // namespace
} // namespace vb::test
