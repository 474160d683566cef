// Forms and controls in form files, and forms that the application creates from the
// descriptions built into the program.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Properties.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vb {
namespace {

// Forms are built in code or read from text, written out again and compared, down to the links
// between their components and the messages for bad input. The handlers append to Log, which shows
// the order of events, the caption at creation and the name of the sender. The fixture registers
// the class before each test and holds the desktop for the whole test. Forms are locals of the
// test body or belong to an application that is, so they are gone before the desktop is.
class TTestMainForm : public TForm {
    VB_CLASS(TTestMainForm, TForm)
public:
    using TForm::TForm;
    void FormCreate(TObject*) { Log.push_back("FormCreate " + Caption()); }
    void MnuNewClick(TObject* Sender) { Log.push_back("MnuNewClick " + As<TComponent>(Sender)->Name()); }
    std::vector<std::string> Log;
};

// Reading creates a TTestMainForm from the class name in the text and binds its handlers by name,
// so both must be registered beforehand.
void registerFormTestClasses() {
    static const bool registered = [] {
        RegisterClass<TTestMainForm, TForm>()
            .Method<&TTestMainForm::FormCreate>("FormCreate")
            .Method<&TTestMainForm::MnuNewClick>("MnuNewClick");
        return true;
    }();
    (void)registered;
}

class FormClasses : public ::testing::Test {
protected:
    void SetUp() override { registerFormTestClasses(); }
    // The fixture's members are constructed before SetUp runs and destroyed after the test body
    // has ended.
    std::unique_ptr<Desktop> desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>());
};

// Draws a gradient and then converts the bitmap: colors 0 gives 24 bits without a palette, any
// other count gives 8 bits with that many palette entries. The red part wraps, so x = 7 gives 280
// % 256 = 24.
void paint(TBitmap& b, int w, int h, int colors) {
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Pixels().At(x, y) = ColorToPixel(RGB(static_cast<std::uint8_t>((x * 40) % 256), 0, static_cast<std::uint8_t>(y * 9)));
    b.SetPixelFormat(colors ? pf8bit : pf24bit);
    if (colors) {
        std::vector<Pixel> palette;
        for (int i = 0; i < colors; ++i) palette.push_back(static_cast<Pixel>(i * 0x010203));
        // Three colors make the palette 0, 0x010203 and 0x020406, all different, so a lost or
        // swapped entry would show in the written text.
        b.SetPalette(palette);
    }
}

TEST_F(FormClasses, AFormWithMenusImagesAndPicturesWritesReadsAndWritesAgainIdentically) {
    TTestMainForm form(nullptr);
    form.SetName("Form1");
    form.SetCaption("Velbrant Demo");
    form.SetClientWidth(474);
    form.SetClientHeight(347);
    form.SetBorderStyle(bsSingle);
    form.SetPosition(poDefaultPosOnly);
    form.SetOnCreate(TNotifyEvent::Bind<&TTestMainForm::FormCreate>(&form));
    auto* images = new TImageList(&form);
    images->SetName("PopupMenuImages");
    for (int i = 0; i < 17; ++i) {
        std::vector<bool> mask(256, false);
        // Each image marks a different one of its 16 * 16 mask bits, so images stored in the wrong
        // order or with another's mask could not pass as equal.
        mask[static_cast<std::size_t>(i)] = true;
        images->AddPixels(Surface(16, 16, static_cast<Pixel>(0x102030 * i)), mask);
    }
    auto* popup = new TPopupMenu(&form);
    popup->SetName("Popup1");
    popup->SetImages(images);
    auto* mainMenu = new TMainMenu(&form);
    mainMenu->SetName("MainMenu1");
    form.SetMenu(mainMenu);
    // The casts are needed because a braced list in a range loop must have one element type.
    for (TMenu* menu : {static_cast<TMenu*>(popup), static_cast<TMenu*>(mainMenu)})
        for (int i = 0; i < 4; ++i) {
            auto* item = new TMenuItem(&form);
            // All the items belong to the form, so their names must differ across both menus:
            // Popup1Item2 and MainMenu1Item2.
            item->SetName(std::string(menu->Name()) + "Item" + std::to_string(i));
            item->SetCaption(i == 0 ? "-" : "Item " + std::to_string(i));
            item->SetImageIndex(i);
            item->SetOnClick(TNotifyEvent::Bind<&TTestMainForm::MnuNewClick>(&form));
            // The popup's item gets a palette of 36 colours, the main menu's item a 24-bit
            // picture, so both bitmap formats pass through the file.
            if (i == 2) paint(*item->Bitmap(), 32, 32, i == 2 && menu == popup ? 36 : 0);
            menu->Items()->Add(item);
            if (i == 3) {
                auto* sub = new TMenuItem(&form);
                sub->SetName(std::string(menu->Name()) + "Sub");
                sub->SetCaption("Sub");
                // A picture only two rows high with three colours covers a small bitmap and a
                // short palette inside a submenu.
                paint(*sub->Bitmap(), 16, 2, 3);
                item->Add(sub);
            }
        }
    auto* panel = new TWinControl(&form);
    panel->SetName("Panel1");
    // The constructor's argument only makes the form the owner, which frees the panel. The parent,
    // which places it on the form, is set separately.
    panel->SetParent(&form);
    panel->SetBounds(8, 12, 349, 73);
    panel->SetPopupMenu(popup);

    const std::string first = WriteComponent(&form);
    // No owner is passed, so the pointer frees the form that was read and all it owns.
    std::unique_ptr<TComponent> back(ReadComponentFromText(first, "written.vfm", nullptr));
    ASSERT_TRUE(Is<TTestMainForm>(back.get()));
    const std::string second = WriteComponent(back.get());
    EXPECT_EQ(second, first);
    // Writing must not change the form, so a second writing gives the same text.
    EXPECT_EQ(WriteComponent(back.get()), second);

    auto* read = As<TTestMainForm>(back.get());
    EXPECT_EQ(read->ClientWidth(), 474);
    // The file stores links as names. They must lead to the components of the new form, not to
    // those of the form that was written.
    EXPECT_EQ(read->Menu(), read->FindComponent("MainMenu1"));
    auto* readPanel = As<TWinControl>(read->FindComponent("Panel1"));
    ASSERT_NE(readPanel, nullptr);
    EXPECT_EQ(readPanel->Parent(), read);
    EXPECT_EQ(readPanel->PopupMenu(), read->FindComponent("Popup1"));
    auto* picture = As<TMenuItem>(read->FindComponent("Popup1Item2"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Bitmap()->PixelFormat(), pf8bit);
    EXPECT_EQ(picture->Bitmap()->Palette().size(), 36u);
    EXPECT_EQ(As<TImageList>(read->FindComponent("PopupMenuImages"))->Count(), 17);
    // The client size is stored, the outer size and the visibility are not.
    EXPECT_NE(first.find("\n  ClientHeight = 347\n"), std::string::npos);
    // The line break and the two spaces limit the search to the form's own properties: ClientWidth
    // does not match, nor does the panel's Width, which is indented further.
    EXPECT_EQ(first.find("\n  Width ="), std::string::npos);
    EXPECT_EQ(first.find("Visible"), std::string::npos);
}

TEST_F(FormClasses, GenericFormsReadAsTForm) {
    const char* text = "object Form1: TForm\n  Caption = 'Generic'\n  ClientHeight = 100\n  ClientWidth = 200\n"
                       "  object Menu1: TMainMenu\n  end\nend\n";
    std::unique_ptr<TComponent> form(ReadComponentFromText(text, "generic.vfm", nullptr));
    ASSERT_TRUE(Is<TForm>(form.get()));
    EXPECT_EQ(As<TForm>(form.get())->Caption(), "Generic");
    std::string path = ::testing::TempDir() + "vb_generic_form.vfm";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(path) << text;
    std::unique_ptr<TForm> fromFile(CreateFormFromFile(path, nullptr));
    EXPECT_EQ(fromFile->ClientWidth(), 200);
    std::ofstream(path) << "object Menu1: TMainMenu\nend\n";
    // The file is valid as a component, but its root is a menu and not a form.
    EXPECT_THROW(CreateFormFromFile(path, nullptr), EReadError);
    std::remove(path.c_str());
}

TEST_F(FormClasses, CreateFormReadsTheDescriptionBuiltIntoTheProgram) {
    TApplication app;
    // This must come before CreateForm, which uses the installed reader to fill the new form.
    UseBuiltInFormDescriptions(app);
    TTestMainForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Caption(), "Velbrant Demo");
    EXPECT_EQ(form->ClientWidth(), 474);
    // The set is stored as bits, so the two icons are joined with an or.
    EXPECT_EQ(form->BorderIcons(), static_cast<TBorderIcons>(biSystemMenu) | static_cast<TBorderIcons>(biMinimize));
    EXPECT_EQ(form->Menu(), form->FindComponent("MainMenu1"));
    // OnCreate ran after reading, with the stored caption in place.
    EXPECT_EQ(form->Log, std::vector<std::string>{"FormCreate Velbrant Demo"});
    auto* check = As<TControl>(form->FindComponent("CheckBox1"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Parent(), form->FindComponent("Panel1"));
    // The click runs a handler that only the description has bound, and the log shows that the
    // check box was passed as the sender.
    check->Click();
    EXPECT_EQ(form->Log.back(), "MnuNewClick CheckBox1");
    // The built-in text is what writing the form gives.
    const TFormResource* resource = FindFormResource("TTestMainForm");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(WriteComponent(form), std::string(resource->Text));
}

TEST_F(FormClasses, BadControlFiles) {
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"  ClientWidth = 100000\n",
         "f.vfm:2: Invalid property value 100000 for Form1.ClientWidth: the value must lie between 0 and 16384"},
        {"  Menu = Popup1\n  object Popup1: TPopupMenu\n  end\n",
         "f.vfm:2: Invalid property value Popup1 for Form1.Menu: Popup1 is a TPopupMenu, not a TMainMenu"},
        {"  object P: TPopupMenu\n    object C: TControl\n    end\n  end\n",
         "f.vfm:3: Cannot place C in P: Control 'C' cannot have TPopupMenu as its parent"},
        {"  object C: TControl\n    object M: TMainMenu\n    end\n  end\n",
         "f.vfm:3: A TMainMenu cannot be placed in C (TControl)"},
        {"  BorderIcons = [biSystemMenu, biClose]\n",
         "f.vfm:2: Invalid property value [biSystemMenu, biClose] for Form1.BorderIcons: biClose is not a TBorderIcon value"},
    };
    // A form on the screen must not notice the failed reads.
    TForm shown(nullptr);
    ReadComponent(&shown, "object Shown: TForm\n  Caption = 'On screen'\n  object Menu1: TMainMenu\n  end\nend\n",
                  "shown.vfm");
    shown.Show();
    // The form needs a real window, or the checks after the loop would have nothing to lose.
    ASSERT_TRUE(shown.HandleAllocated());
    const std::string shownText = WriteComponent(&shown);
    for (const Case& c : cases) {
        // Each case gets a form of its own, so nothing from one failed read can affect the next.
        TForm form(nullptr);
        try {
            ReadComponent(&form, std::string("object Form1: TForm\n") + c.body + "end\n", "f.vfm");
            // This records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.body;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Some cases fail after components were made, such as Popup1 in the second. A failed read
        // must take them back and leave the form empty.
        EXPECT_EQ(form.ComponentCount(), 0);
        EXPECT_EQ(form.ControlCount(), 0);
    }
    EXPECT_TRUE(shown.HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(shown.Handle()));
    // The text taken before the loop is compared again, which shows that no property or child of
    // the visible form has changed.
    EXPECT_EQ(WriteComponent(&shown), shownText);
}

} // namespace
} // namespace vb
