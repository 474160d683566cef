/*
 * Builds the demo's main form in code and turns it into form-file text. BuildDemoForm sets up the
 * form, then hands a Builder to one function per part: the controls first, then the menus with the
 * image list between them, and a font dialog last. Menu items come from tables of specs, and
 * Builder binds each click handler from the action number in the spec. Components find each other
 * by name through the form, so a lookup works only after the component has been made. DemoFormText
 * owns the form it builds just long enough to write it out.
 */
#include "demo/art/DemoForm.h"

#include "demo/art/DemoArt.h"

#include "demo/Unit1.h"
#include "drive/builder/SharedMenus.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"

#include <initializer_list>
#include <memory>

namespace vb::demo_art {
namespace {

using builder::MenuItemSpec;

// What an item does when clicked (MenuItemSpec::action); New is what an item without one does.
namespace click {
// New has to stay first: its value 0 equals the default of MenuItemSpec::action, so a table row
// that leaves the action out is bound to MnuNewClick. A row that should do nothing must say None.
enum : int { New, None, Enabled, Exit, About, Download };
} // namespace click

// Binds each item's OnClick to the form's handler for its action; separators and items that get
// a submenu later have none.
class Builder : public builder::FormBuilder {
public:
    // The pointer is kept a second time as a TForm1, because the base class stores a plain TForm
    // and the handlers are members of TForm1.
    explicit Builder(TForm1* Form) : FormBuilder(Form), form_(Form) {}

    // An item with a submenu: no OnClick.
    TMenuItem* SubMenu(TMenuItem* Parent, const char* Name, const char* Caption) {
        // The table has a single row, so the last item that Items returns is the submenu's own
        // item, ready to be used as the Parent of further rows.
        return Items(Parent, {{Name, Caption, "", "", -1, click::None}});
    }
    // Hides the base version, which returns the form as a TForm; code holding a Builder gets the
    // type that Bind needs.
    TForm1* Form() const { return form_; }

protected:
    // Items calls this after the caption is set, which is what lets IsLine recognise a "-" row
    // here.
    void ItemMade(TMenuItem* Item, const MenuItemSpec& Spec) override {
        if (!Item->IsLine()) Item->SetOnClick(clickHandler(Spec.action));
    }

private:
    // None and unknown numbers fall through to the empty event, so the item ends up without a
    // handler.
    TNotifyEvent clickHandler(int What) const {
        switch (What) {
        case click::New: return TNotifyEvent::Bind<&TForm1::MnuNewClick>(form_);
        case click::Enabled: return TNotifyEvent::Bind<&TForm1::mnuEnabledClick>(form_);
        case click::Exit: return TNotifyEvent::Bind<&TForm1::Exit1Click>(form_);
        case click::About: return TNotifyEvent::Bind<&TForm1::About1Click>(form_);
        case click::Download: return TNotifyEvent::Bind<&TForm1::Downloadlatestversion1Click>(form_);
        default: break;
        }
        return {};
    }

    TForm1* form_;
};

using builder::SetFont;

// What all four menu components share.
template <class Menu>
void CommonSettings(Builder& B, Menu* Component, TImageList* Images) {
    // Images may be null: the first popup menu is made before the image list exists and receives
    // it later in BuildDemoForm.
    Component->SetImages(Images);
    Component->Separators()->SetCaptionColor(clGray);
    // All four menus report to the same handler, whose name mentions just the first of them.
    Component->SetOnAfterDrawBar(TOnAfterDrawBarEvent::Bind<&TForm1::KvBarPopupMenu1AfterDrawBar>(B.Form()));
}

// Called with null Images. The action goes along as a number from the click enum, since the shared
// menu code has no knowledge of this form's handlers.
void BuildPopupMenu1(Builder& B, TImageList* Images) {
    auto* menu = B.Make<TKvBarPopupMenu>("KvBarPopupMenu1");
    CommonSettings(B, menu, Images);
    builder::BuildToolMenu(B, menu, MakeCogPicture(), MakeEveningSkyPicture(), click::Enabled);
}

void BuildPopupMenu2(Builder& B, TImageList* Images) {
    auto* menu = B.Make<TKvBarPopupMenu>("KvBarPopupMenu2");
    CommonSettings(B, menu, Images);
    menu->SetAutoLineReduction(maManual);
    // The palette size is the second argument: 255 steps here against 36 for the smaller emblem of
    // the main menu.
    builder::StyleWideBar(menu->Bar(), MakeEmblemPicture(48, 255), MakeCheckerTile());
    builder::UseShortLineSeparators(*menu, "MS Sans Serif");

    B.Items(menu->Items(), {{"MenuItem1", "-", "Some submenus"}});
    TMenuItem* sample = B.SubMenu(menu->Items(), "MenuItem2", "Sample");
    sample->SetAutoLineReduction(maManual);
    // Names must be unique across the whole form, not just within one menu, because the form owns
    // every item; hence the running N numbers for the lines.
    B.Items(sample, {{"N3", "-", "SubMenu 1"},
                     {"Item11", "This is Item 1"},
                     {"Item21", "This is Item 2"},
                     {"N1", "-"},
                     {"Item22", "Some more items, Item 1", "", "Ctrl+1"},
                     {"SomemoreitemsItem21", "Some more items, Item 2", "", "Ctrl+2"},
                     {"SomemoreitemsItem31", "Some more items, Item 3", "", "Ctrl+3"},
                     {"N2", "-", "Getting tired?"},
                     {"PlahplahplahAgainitem1", "Plah plah plah. Again item"}});
    TMenuItem* custom = B.SubMenu(menu->Items(), "SampleCustomdrawnitems1", "Sample Custom drawn items");
    // The fifth value is an index into the list that AddCommandIcons fills, so 4 is the "replace"
    // icon, 12 the "star" and 15 the "web" one. Reordering kIconNames changes the pictures shown
    // here.
    B.Items(custom, {{"N18", "-", "Some custom drawn items"},
                     {"mnuCustom1", "Custom Drawn item", "", "", 4},
                     {"mnuCustom2", "Another custom drawn item", "", "", 5},
                     {"mnuCustom3", "Yet another item", "", "", 12},
                     {"mnuCustom4", "This is the last one! Really!", "", "", 15},
                     {"N19", "-", "You really believed that last one?"},
                     {"mnuCustom5", "Whee. Aren't these great?", "", "", 0},
                     {"mnuCustom6", "Cool Owner drawn items", "", "", 1},
                     {"mnuCustom7", "Now it's time say goodbye!", "", "", 14}});
    // The two lines get their own drawing handler, and no measuring handler as the items below do.
    for (const char* separator : {"N18", "N19"})
        B.Item(separator)->SetOnAdvancedDrawItem(
            TAdvancedMenuDrawItemEvent::Bind<&TForm1::N18AdvancedDrawItem>(B.Form()));
    // Looks up "mnuCustom1" to "mnuCustom7" from the table above. An eighth row would need the
    // bound raised, or it would be drawn like an ordinary item.
    for (int i = 1; i <= 7; ++i) {
        TMenuItem* item = B.Item(("mnuCustom" + std::to_string(i)).c_str());
        item->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::Bind<&TForm1::mnuCustom1AdvancedDrawItem>(B.Form()));
        item->SetOnMeasureItem(TMenuMeasureItemEvent::Bind<&TForm1::mnuCustom4MeasureItem>(B.Form()));
    }
    // The text rows spell out -1 and None because the action is the last field; without it they
    // would be bound to MnuNewClick.
    B.Items(menu->Items(), {{"MenuItem12", "-", "Copyright"},
                            {"ThisisdemoapplicationfortheVelbrant1", "This a is demo application for the Velbrant.", "",
                             "", -1, click::None},
                            {"NoticeItem1", demo_text::kNotice, "", "", -1, click::None},
                            {"WebAddressItem1", demo_text::kWebAddress, "", "", -1, click::None},
                            {"N5", "-"},
                            {"Exit1", "&Exit the Demo", "", "Alt+F4", -1, click::Exit}});
    // A spec has no field for the enabled state, so these rows are looked up and disabled once
    // they exist.
    for (const char* name : {"ThisisdemoapplicationfortheVelbrant1", "NoticeItem1", "WebAddressItem1"})
        B.Item(name)->SetEnabled(false);
}

// Returns the menu so that BuildDemoForm can attach it as the form's main menu; the form already
// owns it.
TKvBarMainMenu* BuildMainMenu(Builder& B, TImageList* Images) {
    auto* menu = B.Make<TKvBarMainMenu>("KvBarMainMenu1");
    CommonSettings(B, menu, Images);
    menu->SetBiDiMode(bdLeftToRight);
    menu->SetParentBiDiMode(false);
    builder::StyleMainMenu(menu, MakeEmblemPicture(32, 36), MakeStripeTile(), "Velbrant Demo");

    TMenuItem* file = B.SubMenu(menu->Items(), "MnuFile", "File");
    file->SetAutoLineReduction(maManual);
    // Rows without an action, such as Open and Save, are bound to MnuNewClick just as New is.
    // Exit2 shares its handler with Exit1 of the second popup menu, but needs a name of its own.
    B.Items(file, {{"N13", "-", "Load File"},
                   {"MnuNew", "New", "", "Ctrl+N", 10},
                   {"Open1", "Open", "", "Ctrl+O", 9},
                   {"N4", "-", "Save File"},
                   {"Save1", "Save", "", "Ctrl+S", 7},
                   {"SaveAs1", "Save As..."},
                   {"SaveCopyAs1", "Save Copy As..."},
                   {"N6", "-", "Close File"},
                   {"Close1", "Close", "", "", 8},
                   {"CloseAll1", "Close All"},
                   {"N7", "-", "Application"},
                   {"Exit2", "Exit", "", "", -1, click::Exit}});
    TMenuItem* edit = B.SubMenu(menu->Items(), "Testing2", "Edit");
    B.Items(edit, {{"N14", "-", "Editing"},
                   {"Cut1", "Cut", "", "Ctrl+X", 2},
                   {"Copy1", "Copy", "", "Ctrl+C", 3},
                   {"Paste1", "Paste", "", "Ctrl+V", 6},
                   {"Delete1", "Delete"},
                   {"N8", "-", "Selection"},
                   {"SelectAll1", "Select All", "", "Ctrl+A"}});
    TMenuItem* search = B.SubMenu(menu->Items(), "Search1", "Search");
    B.Items(search, {{"N15", "-", "Search"},
                     {"Find1", "Find...", "", "Ctrl+F", 5},
                     {"FindInFiles1", "Find in Files..."},
                     {"Replace1", "Replace...", "", "Ctrl+R", 4},
                     {"N9", "-"},
                     {"Searchagain1", "Search Again", "", "F3"}});
    TMenuItem* windows = B.SubMenu(menu->Items(), "View1", "Windows");
    // The "&" in a caption marks the next character as the access key, so these windows answer to
    // 1, 2 and 3.
    B.Items(windows, {{"Arrange1", "Arrange"},
                      {"Minimizeall1", "Minimize All"},
                      {"N12", "-", "Windows"},
                      {"Editor11", "&1 Editor", "", "", 11},
                      {"N2Images1", "&2 Images", "", "", 11},
                      {"N3Musicplayer1", "&3 Music player", "", "", 11}});
    TMenuItem* help = B.SubMenu(menu->Items(), "Help1", "Help");
    help->SetAutoLineReduction(maAutomatic);
    // FAQ1 has the caption "-", so it is a line and gets no click handler despite its name.
    B.Items(help, {{"N17", "-", "Help"}, {"Content1", "Content"}, {"Topic1", "Topic"}, {"Find2", "Find..."}, {"FAQ1", "-"}});
    TMenuItem* web = B.SubMenu(help, "Web1", "Web");
    B.Items(web, {{"N16", "-", "Web pages"},
                  {"FAQ2", "FAQ", "", "", 15},
                  {"Homepage1", "Homepage", "", "", 15},
                  {"N10", "-", "Download"},
                  {"Downloadlatestversion1", "Download latest version...", "", "", 13, click::Download}});
    B.Items(help, {{"N11", "-", "Copyright"}, {"About1", "About", "", "", 14, click::About}});
    return menu;
}

void BuildPopupMenu3(Builder& B, TImageList* Images) {
    auto* menu = B.Make<TKvBarPopupMenu>("KvBarPopupMenu3");
    CommonSettings(B, menu, Images);
    TKvBar* bar = menu->Bar();
    bar->BarPicture()->SetTransparent(false);
    bar->BarPicture()->SetOffsetY(-12);
    bar->BarBackPicture()->SetTransparent(false);
    SetFont(bar->BarCaption()->Font(), "Tahoma", -19, clWhite, {fsBold, fsItalic});
    builder::UseCaptionSeparators(menu->Separators());
    SetFont(menu->MenuFont(), "Times New Roman", -13, clWindowText, {fsItalic});
    menu->SetUseSystemFont(false);
    // Bound for this menu alone; the other three have just the handler that runs after the bar is
    // drawn.
    menu->SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::Bind<&TForm1::KvBarPopupMenu3BeforeDrawBar>(B.Form()));
    // The sentence runs on over several rows, each an item of its own. The rows other than the
    // lines N20 and N21 name no action, so they are bound to MnuNewClick.
    B.Items(menu->Items(), {{"Inthismenu1", "In this menu The bar has been drawn through"},
                            {"through1", "OnBeforeDrawBar event. Even though this"},
                            {"Eventhoughthisexampleispretty1", "example is pretty simple, it demonstrates the "},
                            {"simpleitdemonstratesthepower1", "power of using the events."},
                            {"N20", "-", "These work here too"},
                            {"Asyoucansee1", "As you can see, in the Velbrant Components"},
                            {"FormerNameItem1", demo_text::kFormerName},
                            {"youcandoalmostanythingyouwant1", "you can customize the menu bar completely,"},
                            {"iftheDefaultDrawdoesnt1", "if the DefaultDraw is not enough for you."},
                            {"N21", "-", demo_text::kMaker},
                            {"Virtuallyanythingispossible1", "\"Virtually anything is possible\"", "", "", 16}});
}

// Parent decides where the control appears and what Left and Top are measured from; ownership
// stays with the form, because Make creates the component there.
template <class T>
T* Control(Builder& B, const char* Name, TWinControl* Parent, int Left, int Top, int Width, int Height,
           const std::string& Caption) {
    T* c = B.Make<T>(Name);
    c->SetParent(Parent);
    // The caption first: a label that sizes itself to its text keeps the stored bounds.
    c->SetCaption(Caption);
    c->SetBounds(Left, Top, Width, Height);
    return c;
}

// The panels differ only in name, top, caption and tab order. Tops of 12, 100 and 188 with a
// height of 73 leave 15 pixels between them. The captions end in spaces, which hold the
// right-justified text off the edge.
TPanel* Panel(Builder& B, const char* Name, int Top, const char* Caption, int TabOrder) {
    auto* panel = Control<TPanel>(B, Name, B.Form(), 8, Top, 349, 73, Caption);
    panel->SetAlignment(TAlignment::taRightJustify);
    panel->SetTabOrder(TabOrder);
    return panel;
}

// Left and Top count from the corner of Parent, and TabOrder counts among the controls of that
// parent.
TCheckBox* CheckBox(Builder& B, const char* Name, TWinControl* Parent, int Left, int Top, int Width,
                    const char* Caption, int TabOrder, TNotifyEvent OnClick) {
    auto* box = Control<TCheckBox>(B, Name, Parent, Left, Top, Width, 17, Caption);
    box->SetTabOrder(TabOrder);
    box->SetOnClick(std::move(OnClick));
    return box;
}

void BuildControls(Builder& B) {
    TForm1* form = B.Form();
    auto* label1 = Control<TLabel>(B, "Label1", form, 368, 8, 105, 29, "Last menu bar drawn to doublebuffer:");
    label1->SetAutoSize(false);
    label1->SetWordWrap(true);
    // Set again now that auto-size is off, since a label that fits itself to its text may have
    // left the 105 x 29 given above.
    label1->SetBounds(368, 8, 105, 29);
    Control<TImage>(B, "Image1", form, 368, 44, 105, 301, "");
    auto* label2 = Control<TLabel>(B, "Label2", form, 12, 328, 213, 13, demo_text::kNotice);
    label2->SetEnabled(false);

    // Tab orders on the form run from 0 to 2 for the panels and 3 for Button1; inside each panel
    // they start again at 0.
    TPanel* panel1 = Panel(B, "Panel1", 12, "sample toolmenu (right click here)   ", 0);
    CheckBox(B, "CheckBox1", panel1, 12, 8, 165, "MainMenu menu bar visible", 0,
             TNotifyEvent::Bind<&TForm1::CheckBox1Click>(form));
    CheckBox(B, "CheckBox2", panel1, 12, 28, 69, "File menu", 1, TNotifyEvent::Bind<&TForm1::CheckBox2Click>(form));
    CheckBox(B, "CheckBox3", panel1, 12, 48, 97, "Remove \"New..\"", 2,
             TNotifyEvent::Bind<&TForm1::CheckBox3Click>(form));
    Panel(B, "Panel2", 100, "sample custom drawn items here (right click here)   ", 1);
    TPanel* panel3 = Panel(B, "Panel3", 188, "sample custom drawn bar here (right click here)   ", 2);
    auto* button2 = Control<TButton>(B, "Button2", panel3, 8, 40, 101, 25, "Change menu font");
    button2->SetTabOrder(0);
    button2->SetOnClick(TNotifyEvent::Bind<&TForm1::Button2Click>(form));
    CheckBox(B, "CheckBox4", panel3, 12, 16, 97, "Use System Font", 1, TNotifyEvent::Bind<&TForm1::CheckBox4Click>(form));
    auto* button1 = Control<TButton>(B, "Button1", form, 8, 268, 165, 25, "Free DoubleBuffer Resources");
    button1->SetTabOrder(3);
    button1->SetOnClick(TNotifyEvent::Bind<&TForm1::Button1Click>(form));
}

} // namespace

// The unique_ptr holds the form until the end, so an exception on the way deletes it along with
// the components it owns. After release the form belongs to Owner, or to the caller when Owner is
// null.
TForm1* BuildDemoForm(TComponent* Owner) {
    RegisterUnit1Classes();
    auto form = std::make_unique<TForm1>(Owner);
    form->SetName("Form1");
    form->SetCaption("Velbrant Demo");
    // The client area just encloses the rightmost column: Image1 ends at 368 + 105 = 473 across
    // and 44 + 301 = 345 down.
    form->SetClientWidth(474);
    form->SetClientHeight(347);
    form->SetPosition(poDefaultPosOnly);
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons(static_cast<TBorderIcons>(biSystemMenu) | static_cast<TBorderIcons>(biMinimize));
    form->SetColor(clBtnFace);
    SetFont(form->Font(), "Tahoma", -11, clWindowText, {});
    form->Font()->SetCharset(DEFAULT_CHARSET);
    form->SetOnCreate(TNotifyEvent::Bind<&TForm1::FormCreate>(form.get()));

    Builder b(form.get());
    BuildControls(b);
    // The components in the order the form stores them; the image list follows the first menu,
    // which names it as well.
    BuildPopupMenu1(b, nullptr);
    auto* images = b.Make<TImageList>("PopupMenuImages");
    AddCommandIcons(images);
    // Makes up for the null passed to BuildPopupMenu1, now that the list exists.
    As<TKvBarPopupMenu>(form->FindComponent("KvBarPopupMenu1"))->SetImages(images);
    BuildPopupMenu2(b, images);
    form->SetMenu(BuildMainMenu(b, images));
    BuildPopupMenu3(b, images);
    auto* fontDialog = b.Make<TFontDialog>("FontDialog1");
    SetFont(fontDialog->Font(), "MS Sans Serif", -11, clWindowText, {});
    fontDialog->SetMinFontSize(0);
    fontDialog->SetMaxFontSize(0);
    // Pairs each panel with the menu its right click opens. Both are looked up by name, so this
    // has to come after the controls and all three popup menus are made.
    for (const auto& [panel, menu] : {std::pair{"Panel1", "KvBarPopupMenu1"}, {"Panel2", "KvBarPopupMenu2"},
                                      {"Panel3", "KvBarPopupMenu3"}})
        As<TPanel>(form->FindComponent(panel))->SetPopupMenu(As<TPopupMenu>(form->FindComponent(menu)));
    return form.release();
}

std::string DemoFormText() {
    // With a null owner nobody else deletes the form, so it is taken over here and freed once the
    // text is written.
    std::unique_ptr<TForm1> form(BuildDemoForm(nullptr));
    return WriteComponent(form.get());
}

} // namespace vb::demo_art
