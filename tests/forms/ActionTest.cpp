// Actions driving menu items: what the item shows, what its click runs, and the update before its
// menu opens.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/ActnList.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Properties.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

// A form text links one menu item to an action, and these tests check what passes between the two.
// The form's handlers count their calls, and SaveUpdate copies dirty into the Enabled of the
// action that sent the event, so a test steers the item by setting dirty and then reads the
// counters. Each test registers the class, makes a desktop and only then creates and reads the
// form, since the text names handlers that registration provides.
class TActionTestForm : public TForm {
    VB_CLASS(TActionTestForm, TForm)
public:
    using TForm::TForm;
    void SaveExecute(TObject*) { ++saves; }
    void SaveUpdate(TObject* Sender) {
        ++updates;
        static_cast<TAction*>(Sender)->SetEnabled(dirty);
    }
    int saves = 0;
    int updates = 0;
    bool dirty = false;
};

// The initialiser of the static runs on the first call only, so every test can call this without
// registering the class again.
void registerActionTestForm() {
    static const bool registered = [] {
        RegisterClass<TActionTestForm, TForm>()
            .Method<&TActionTestForm::SaveExecute>("SaveExecute")
            .Method<&TActionTestForm::SaveUpdate>("SaveUpdate");
        return true;
    }();
    (void)registered;
}

// The handler names must match those given to Method above. The layout and order matter too,
// because the first test compares this text with the writer's output character for character.
const char* const kActionForm = R"(object Form1: TActionTestForm
  Left = 0
  Top = 0
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object ActionList1: TActionList
    Left = 8
    Top = 8
    object actSave: TAction
      Category = 'File'
      Caption = '&Save'
      Hint = 'Save the file'
      ImageIndex = 2
      ShortCut = 16467
      OnExecute = SaveExecute
      OnUpdate = SaveUpdate
    end
  end
  object PopupMenu1: TPopupMenu
    Left = 40
    Top = 8
    object File1: TMenuItem
      Caption = 'File'
      object Save1: TMenuItem
        Action = actSave
      end
    end
  end
end
)";

TEST(Actions, AnItemTakesItsLookFromTheActionAndRunsIt) {
    registerActionTestForm();
    auto desktop = CreateHeadlessDesktop();
    TActionTestForm form(nullptr);
    ReadComponent(&form, kActionForm, "Actions.vfm");
    auto* action = As<TAction>(form.FindComponent("actSave"));
    auto* item = As<TMenuItem>(form.FindComponent("Save1"));
    ASSERT_NE(action, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Action(), action);
    EXPECT_EQ(item->Caption(), "&Save");
    // The stored 16467 is 16384 for Ctrl plus 83, the code of the letter S.
    EXPECT_EQ(item->ShortCut(), TextToShortCut("Ctrl+S"));
    EXPECT_EQ(item->Hint(), "Save the file");
    EXPECT_EQ(item->ImageIndex(), 2);
    // The item stores only its link: written back, the file is the same.
    EXPECT_EQ(WriteComponent(&form), kActionForm);

    // Before the submenu opens (its parent hears of it), OnUpdate runs and disables the item.
    item->Parent()->Click();
    // dirty starts as false, so this one update switches the action off, and the item follows it.
    EXPECT_EQ(form.updates, 1);
    EXPECT_FALSE(item->Enabled());
    // A click on the disabled item must stop before OnExecute, which leaves saves at 0.
    item->Click();
    EXPECT_EQ(form.saves, 0);
    form.dirty = true;
    // Setting dirty tells the action nothing by itself. The parent's click runs SaveUpdate again,
    // and that carries the new value to the item.
    item->Parent()->Click();
    EXPECT_TRUE(item->Enabled());
    item->Click();
    EXPECT_EQ(form.saves, 1);

    // Changes of the action reach the item; Checked and Visible too.
    action->SetCaption("Save &as");
    action->SetChecked(true);
    action->SetVisible(false);
    EXPECT_EQ(item->Caption(), "Save &as");
    EXPECT_TRUE(item->Checked());
    EXPECT_FALSE(item->Visible());
}

TEST(Actions, APopupUpdatesItsItemsActionsBeforeItOpens) {
    registerActionTestForm();
    auto desktop = CreateHeadlessDesktop();
    TActionTestForm form(nullptr);
    ReadComponent(&form, kActionForm, "Actions.vfm");
    auto* popup = As<TPopupMenu>(form.FindComponent("PopupMenu1"));
    auto* file = As<TMenuItem>(form.FindComponent("File1"));
    auto* save = As<TMenuItem>(form.FindComponent("Save1"));
    // Move the item to the first level, where the popup's opening updates it.
    file->Remove(save);
    // Remove only detaches the item, so the same object can be placed directly under the popup's
    // root.
    popup->Items()->Add(save);
    form.dirty = true;
    popup->Popup(10, 10);
    EXPECT_EQ(form.updates, 1);
    EXPECT_TRUE(save->Enabled());
}

TEST(Actions, FreeingTheActionOrTheItemUnlinksThem) {
    registerActionTestForm();
    auto desktop = CreateHeadlessDesktop();
    TActionTestForm form(nullptr);
    ReadComponent(&form, kActionForm, "Actions.vfm");
    auto* action = As<TAction>(form.FindComponent("actSave"));
    auto* item = As<TMenuItem>(form.FindComponent("Save1"));
    // The item goes first here: the action must drop it from its clients, or it would keep a
    // pointer to a freed object.
    delete item;
    EXPECT_TRUE(action->Clients().empty());
    auto* other = new TMenuItem(&form);
    other->SetAction(action);
    // Now the action goes first, and the surviving item must lose its link.
    delete action;
    EXPECT_EQ(other->Action(), nullptr);
    EXPECT_EQ(other->Caption(), "&Save"); // it keeps what the action gave it
    // A form is a component but not an action, so the link is refused with an exception.
    EXPECT_THROW(other->SetAction(&form), EInvalidOperation);
    delete other;
}

} // namespace
} // namespace vb
