// The framework's menus, menu items and image lists in form files.
#include "TestClasses.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

namespace vb::test {
namespace {

// A main menu that, like the bar menu components, does its work in Loaded.
class TLoadingMainMenu : public TMainMenu {
    VB_CLASS(TLoadingMainMenu, TMainMenu)
public:
    using TMainMenu::TMainMenu;
    void Loaded() override {
        // The inherited step comes first; the count and the loading flag below describe the menu
        // after it.
        TMainMenu::Loaded();
        // A lambda cannot call itself by name, so it is held in a std::function and captured by
        // reference. The item passed in is not counted, only what lies below it. For MainMenu1
        // that is 2 at the top, 2 under MnuFile and 1 under Help1, 5 together.
        std::function<int(TMenuItem*)> count = [&](TMenuItem* item) {
            int n = item->Count();
            for (int i = 0; i < item->Count(); ++i) n += count(item->Items(i));
            return n;
        };
        ItemsAtLoaded = count(Items());
        LoadingAtLoaded = ComponentState().Contains(csLoading);
    }
    // Both starting values are the opposite of what the test expects, so a Loaded that is not
    // called makes it fail.
    int ItemsAtLoaded = -1;
    bool LoadingAtLoaded = true;
};

// Supplies the handlers that the menu texts name. Two of them record calls for the tests to check,
// and the two drawing handlers exist to be bound.
class TMenuTestForm : public TTestForm {
    VB_CLASS(TMenuTestForm, TTestForm)
public:
    using TTestForm::TTestForm;
    // Sender has to be a component, as its name is read without a null check.
    void MnuNewClick(TObject* Sender) { Clicks.push_back(As<TComponent>(Sender)->Name()); }
    void MenuChange(TObject*, TMenuItem*, bool) { ++Changes; }
    // The empty body is enough, since what matters is the parameter list: it fits
    // OnAdvancedDrawItem, and BadMenuFiles uses the same method to show that OnClick refuses it.
    void CustomDraw(TObject*, TCanvas*, TRect, TOwnerDrawState) {}
    void CustomMeasure(TObject*, TCanvas*, int&, int&) {}
    std::vector<std::string> Clicks;
    int Changes = 0;
};

void registerMenuTestClasses() {
    // Goes before the classes below because TMenuTestForm is registered with TTestForm as its
    // parent.
    RegisterTestClasses();
    static const bool registered = [] {
        RegisterClass<TLoadingMainMenu, TMainMenu>();
        // A handler can be named in a form file by the string given here, and the method's type
        // comes along with it, which lets the reader compare parameter lists.
        RegisterClass<TMenuTestForm, TTestForm>()
            .Method<&TMenuTestForm::MnuNewClick>("MnuNewClick")
            .Method<&TMenuTestForm::MenuChange>("MenuChange")
            .Method<&TMenuTestForm::CustomDraw>("CustomDraw")
            .Method<&TMenuTestForm::CustomMeasure>("CustomMeasure");
        return true;
    }();
    (void)registered;
}

// Written exactly as the writer prints it, since the test compares the whole text. Popup1 names
// Images1 before that object appears, so the reference has to wait until the list is read. A
// ShortCut is the Ctrl flag plus the key code: 16472 = 16384 + 88, which is Ctrl+X.
const char* const kMenus = R"(object Form1: TMenuTestForm
  Settings.CaptionColor = clGray
  Settings.Font.Name = 'Tahoma'
  Settings.Font.Height = -11
  Settings.Font.Color = clWindowText
  Settings.Font.Style = []
  object Popup1: TPopupMenu
    AutoLineReduction = maManual
    Images = Images1
    OwnerDraw = True
    OnChange = MenuChange
    Alignment = paCenter
    MenuAnimation = [maLeftToRight, maTopToBottom]
    TrackButton = tbLeftButton
    object mnuEditingLine: TMenuItem
      Caption = '-'
      Hint = 'Edit'
    end
    object mnuCut: TMenuItem
      Caption = 'Cut'
      ImageIndex = 2
      ShortCut = 16472
      OnClick = MnuNewClick
    end
    object mnuSelectionLine: TMenuItem
      Caption = '-'
      Enabled = False
      Hint = 'Selection'
    end
    object mnuEnabled: TMenuItem
      Caption = 'Enabled'
      Checked = True
      ShortCut = 16453
      OnClick = MnuNewClick
    end
    object mnuCustom1: TMenuItem
      Caption = 'Custom Drawn item'
      ImageIndex = 4
      OnAdvancedDrawItem = CustomDraw
      OnMeasureItem = CustomMeasure
    end
  end
  object Images1: TImageList
  end
  object MainMenu1: TLoadingMainMenu
    BiDiMode = bdRightToLeft
    ParentBiDiMode = False
    AutoMerge = True
    object MnuFile: TMenuItem
      AutoLineReduction = maManual
      Caption = 'File'
      object N13: TMenuItem
        Caption = '-'
        Hint = 'Load File'
      end
      object MnuNew: TMenuItem
        Caption = 'New'
        ImageIndex = 10
        ShortCut = 16462
        OnClick = MnuNewClick
      end
    end
    object Help1: TMenuItem
      Break = mbBarBreak
      Caption = 'Help'
      GroupIndex = 3
      RadioItem = True
      Visible = False
      object About1: TMenuItem
        Caption = 'About'
        OnClick = MnuNewClick
      end
    end
  end
end
)";

TEST(MenuStream, MenusItemsAndImageListsRoundTrip) {
    registerMenuTestClasses();
    TMenuTestForm form(nullptr);
    ReadComponent(&form, kMenus, "menus.vfm");
    // Has to come before the caption is changed further down, or the text would no longer match.
    EXPECT_EQ(WriteComponent(&form), kMenus);

    auto* popup = As<TPopupMenu>(form.FindComponent("Popup1"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Items()->Count(), 5);
    EXPECT_EQ(popup->Images(), form.FindComponent("Images1"));
    EXPECT_EQ(popup->AutoLineReduction(), maManual);
    // The animation values are bit flags, so the set in the file is the bitwise or of its members.
    EXPECT_EQ(popup->MenuAnimation(), static_cast<TMenuAnimation>(maLeftToRight) | static_cast<TMenuAnimation>(maTopToBottom));
    // No change notification reached OnChange while the menu was loading.
    EXPECT_EQ(form.Changes, 0);
    auto* cut = As<TMenuItem>(form.FindComponent("mnuCut"));
    ASSERT_NE(cut, nullptr);
    // The parent is the menu itself, not the root item that Items() returns, while the owner is
    // the form. The writer depends on both: the parent decides the nesting, the owner whether the
    // item is written.
    EXPECT_EQ(cut->GetParentComponent(), popup);
    EXPECT_EQ(cut->Owner(), &form);
    EXPECT_EQ(cut->ShortCut(), TextToShortCut("Ctrl+X"));
    EXPECT_FALSE(As<TMenuItem>(form.FindComponent("mnuSelectionLine"))->Enabled());
    // Proves that the name in the file was bound to the method of this form, and that the item
    // passes itself as Sender.
    cut->Click();
    EXPECT_EQ(form.Clicks, std::vector<std::string>{"mnuCut"});
    EXPECT_TRUE(As<TMenuItem>(form.FindComponent("mnuCustom1"))->OnAdvancedDrawItem());
    popup->Items()->Items(0)->SetCaption("Changed");
    // Together with the zero above, this shows that the handler was attached all along and held
    // back only during loading.
    EXPECT_EQ(form.Changes, 1);

    auto* mainMenu = As<TLoadingMainMenu>(form.FindComponent("MainMenu1"));
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_EQ(mainMenu->ItemsAtLoaded, 5);
    EXPECT_FALSE(mainMenu->LoadingAtLoaded);
    // About1 lies two levels down, so the search has to climb through Help1 to reach the menu.
    EXPECT_EQ(As<TMenuItem>(form.FindComponent("About1"))->GetParentMenu(), mainMenu);
}

TEST(MenuStream, ItemsOfAnotherOwnerAreNotWritten) {
    registerMenuTestClasses();
    TMenuTestForm form(nullptr);
    form.SetName("Form1");
    // The form given as owner deletes the menu, so the raw pointers here need no cleanup.
    auto* popup = new TPopupMenu(&form);
    popup->SetName("Popup1");
    auto* mine = new TMenuItem(&form);
    mine->SetName("Mine");
    popup->Items()->Add(mine);
    popup->Items()->Add(new TMenuItem(popup)); // owned by the menu: not part of the form
    // The Settings lines appear although nothing was set, while the item owned by the popup leaves
    // no trace.
    EXPECT_EQ(WriteComponent(&form), "object Form1: TMenuTestForm\n"
                                     "  Settings.CaptionColor = clGray\n"
                                     "  Settings.Font.Name = 'Tahoma'\n"
                                     "  Settings.Font.Height = -11\n"
                                     "  Settings.Font.Color = clWindowText\n"
                                     "  Settings.Font.Style = []\n"
                                     "  object Popup1: TPopupMenu\n"
                                     "    object Mine: TMenuItem\n"
                                     "    end\n"
                                     "  end\n"
                                     "end\n");
}

TEST(MenuStream, BadMenuFiles) {
    registerMenuTestClasses();
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"  object I: TMenuItem\n  end\n", "menus.vfm:2: Cannot place I in Form1: A menu item cannot be a child of TMenuTestForm"},
        {"  object P: TPopupMenu\n    object I: TMenuItem\n      ShortCut = 65536\n    end\n  end\n",
         "menus.vfm:4: Invalid property value 65536 for I.ShortCut: the value must lie between 0 and 65535"},
        {"  object P: TPopupMenu\n    Images = P\n  end\n",
         "menus.vfm:3: Invalid property value P for P.Images: P is a TPopupMenu, not a TCustomImageList"},
        {"  object P: TPopupMenu\n    object I: TMenuItem\n      OnClick = CustomDraw\n    end\n  end\n",
         "menus.vfm:4: Method CustomDraw referenced by I.OnClick has an incompatible parameter list"},
        {"  object L: TImageList\n    Width = 0\n  end\n",
         "menus.vfm:3: Invalid property value 0 for L.Width: the value must lie between 1 and 256"},
    };
    for (const Case& c : cases) {
        // A new form for each case, so that components from one failed read cannot influence the
        // next.
        TMenuTestForm form(nullptr);
        std::string text = std::string("object Form1: TMenuTestForm\n") + c.body + "end\n";
        try {
            ReadComponent(&form, text, "menus.vfm");
            ADD_FAILURE() << text;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A failed read must take back what it had already created. In the last case the image
        // list existed before its Width was refused, yet the form ends up with no components.
        EXPECT_EQ(form.ComponentCount(), 0);
    }
}

} // namespace
} // namespace vb::test
