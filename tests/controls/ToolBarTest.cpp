// The tool bar: its buttons' places, flat and raised faces, images and captions, check buttons
// and groups, the menus a button opens through the menu system, and storage.
#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/ToolBar.h"
#include "platform/graphics/Surface.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

class ToolBarTest : public ControlsFixture {
protected:
    ToolBarTest() : bar(new TToolBar(form)) { bar->SetParent(form); }
    TToolButton* AddButton(const char* caption, TToolButtonStyle style = tbsButton) {
        auto* b = new TToolButton(form);
        b->SetCaption(caption);
        b->SetStyle(style);
        b->SetLeft(10000); // placed after the others
        b->SetParent(bar);
        b->SetOnClick(TNotifyEvent::Bind<&ToolBarTest::clicked>(this));
        return b;
    }
    void clicked(TObject* sender) { clicks.push_back(static_cast<TControl*>(sender)->Caption()); }
    void Click(TToolButton* b, int x = -1, int y = -1) {
        ClickAt(bar, b->Left() + (x < 0 ? b->Width() / 2 : x), b->Top() + (y < 0 ? b->Height() / 2 : y));
    }
    TMenuItem* Item(TMenuItem* parent, const char* caption) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        item->SetOnClick(TNotifyEvent::Bind<&ToolBarTest::itemClicked>(this));
        parent->Add(item);
        return item;
    }
    void itemClicked(TObject* sender) { clicks.push_back("item " + static_cast<TMenuItem*>(sender)->Caption()); }

    TToolBar* bar;
    std::vector<std::string> clicks;
};

TEST_F(ToolBarTest, ButtonsStandInARowAndFlatOnesShowAnEdgeOnlyUnderThePointer) {
    TToolButton* a = AddButton("A");
    TToolButton* gap = AddButton("", tbsSeparator);
    TToolButton* line = AddButton("", tbsDivider);
    TToolButton* drop = AddButton("D", tbsDropDown);
    ShowForm();
    EXPECT_EQ(bar->BoundsRect(), Rect(0, 0, 300, 29));
    EXPECT_EQ(a->BoundsRect(), Rect(0, 0, 23, 22));
    EXPECT_EQ(gap->BoundsRect(), Rect(23, 0, 31, 22));
    EXPECT_EQ(line->BoundsRect(), Rect(31, 0, 39, 22));
    EXPECT_EQ(drop->BoundsRect(), Rect(39, 0, 75, 22));
    EXPECT_EQ(drop->ArrowRect(), Rect(23, 0, 36, 22));
    // Flat: no edge until the pointer comes.
    EXPECT_EQ(Rgb(PixelAt(bar, 0, 10)), Rgb(clBtnFace));
    EXPECT_EQ(Rgb(PixelAt(bar, 34, 10)), Rgb(clBtnShadow)); // the divider's etched line
    EXPECT_EQ(Rgb(PixelAt(bar, 35, 10)), Rgb(clBtnHighlight));
    const TPoint p = bar->ClientToScreen(Point(10, 10));
    desktop->MoveMouse(p.X, p.Y);
    Pump();
    EXPECT_TRUE(a->Hot());
    EXPECT_EQ(Rgb(PixelAt(bar, 0, 10)), Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(bar, 22, 10)), Rgb(clBtnShadow));
    // Raised bars always show it.
    bar->SetFlat(false);
    Pump();
    EXPECT_EQ(Rgb(PixelAt(bar, 39, 10)), Rgb(clBtnFace)); // EDGE_RAISED's outer light
    EXPECT_EQ(Rgb(PixelAt(bar, 40, 10)), Rgb(clBtnHighlight));
    // Captions widen every button to the widest and go below the images.
    a->SetCaption("Longer caption");
    bar->SetShowCaptions(true);
    EXPECT_GT(a->Width(), 60);
    EXPECT_EQ(drop->Width(), a->Width() + 13);
}

TEST_F(ToolBarTest, ClicksCheckButtonsAndGroups) {
    TToolButton* plain = AddButton("Plain");
    TToolButton* bold = AddButton("Bold", tbsCheck);
    TToolButton* left = AddButton("Left", tbsCheck);
    TToolButton* right = AddButton("Right", tbsCheck);
    left->SetGrouped(true);
    right->SetGrouped(true);
    ShowForm();
    Click(plain);
    Click(bold);
    EXPECT_TRUE(bold->Down());
    Click(bold);
    EXPECT_FALSE(bold->Down());
    Click(left);
    EXPECT_TRUE(left->Down());
    Click(right);
    EXPECT_TRUE(right->Down());
    EXPECT_FALSE(left->Down());
    Click(right); // a group keeps one down unless AllowAllUp
    EXPECT_TRUE(right->Down());
    right->SetAllowAllUp(true);
    Click(right);
    EXPECT_FALSE(right->Down());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Plain", "Bold", "Bold", "Left", "Right", "Right", "Right"}));
    // A press that leaves the button before the release is no click.
    const TPoint p = bar->ClientToScreen(Point(plain->Left() + 5, 5));
    desktop->MoveMouse(p.X, p.Y);
    desktop->PressButton();
    Pump();
    EXPECT_TRUE(plain->Pressed());
    desktop->MoveMouse(p.X, p.Y + 100);
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(clicks.size(), 7u);
    // Images of the bar's list, centred.
    auto* images = new TImageList(form);
    images->SetWidth(16);
    images->SetHeight(16);
    images->AddPixels(Surface(16, 16, ColorToPixel(clRed)), {});
    bar->SetImages(images);
    plain->SetImageIndex(0);
    Pump();
    EXPECT_EQ(Rgb(PixelAt(bar, plain->Left() + 11, 11)), Rgb(clRed));
}

TEST_F(ToolBarTest, MenusDropDownBelowTheirButtons) {
    auto* popup = new TPopupMenu(form);
    Item(popup->Items(), "Recent");
    auto* mainMenu = new TMainMenu(form);
    TMenuItem* file = Item(mainMenu->Items(), "&File");
    Item(file, "Open");
    Item(file, "Save");
    TMenuItem* help = Item(mainMenu->Items(), "Help");
    TToolButton* drop = AddButton("Open", tbsDropDown);
    drop->SetDropdownMenu(popup);
    TToolButton* fileButton = AddButton("");
    fileButton->SetMenuItem(file);
    TToolButton* helpButton = AddButton("");
    helpButton->SetMenuItem(help);
    EXPECT_EQ(fileButton->Caption(), "&File");
    ShowForm();
    // The main part of a drop-down button clicks; its arrow drops the menu below it.
    Click(drop, 5);
    EXPECT_FALSE(MenuSystem::Get().IsTracking());
    Click(drop, drop->Width() - 4);
    ASSERT_TRUE(popup->IsOpen());
    TRect level{};
    GetWindowRect(MenuSystem::Get().Level(0).window, &level);
    const TPoint below = drop->ClientToScreen(Point(0, drop->Height()));
    EXPECT_EQ(level.Left, below.X);
    EXPECT_EQ(level.Top, below.Y);
    EXPECT_TRUE(drop->Pressed());
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(MenuSystem::Get().IsTracking());
    EXPECT_FALSE(drop->Pressed());
    // A menu item with sub-items drops them; one without is clicked.
    Click(fileButton);
    ASSERT_TRUE(MenuSystem::Get().IsTracking());
    EXPECT_EQ(MenuSystem::Get().Level(0).parent, file);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    Click(helpButton);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Open", "item Recent", "item &File", "item Save", "item Help"}));
    // Alt+mnemonic of a shown caption opens the item's menu with its first item selected.
    bar->SetShowCaptions(true);
    Pump();
    desktop->PressKey('F', kmAlt);
    Pump();
    ASSERT_TRUE(MenuSystem::Get().IsTracking());
    EXPECT_EQ(MenuSystem::Get().Level(0).selected, 0);
    Key(VK_ESCAPE);
}

// Where the buttons of a bar of a given width stand: Wrapable wraps what does not fit, Wrap
// ends a row in any case, a separator may stand past the end.
TEST_F(ToolBarTest, ButtonsWrapIntoRows) {
    struct Case {
        int Width;
        bool Wrapable;
        int WrapAfter; // the button whose Wrap is set, -1 for none
        std::vector<TPoint> Places; // of the five buttons: 23, 23, separator 8, 23, 23
        int Rows;
    };
    const Case cases[] = {
        {300, true, -1, {{0, 0}, {23, 0}, {46, 0}, {54, 0}, {77, 0}}, 1},
        {90, true, -1, {{0, 0}, {23, 0}, {46, 0}, {54, 0}, {0, 22}}, 2},
        {60, true, -1, {{0, 0}, {23, 0}, {46, 0}, {0, 22}, {23, 22}}, 2}, // the separator past the end
        {30, true, -1, {{0, 0}, {0, 22}, {23, 22}, {0, 44}, {0, 66}}, 4},
        {10, true, -1, {{0, 0}, {0, 22}, {23, 22}, {0, 44}, {0, 66}}, 4},
        {100, false, -1, {{0, 0}, {23, 0}, {46, 0}, {54, 0}, {77, 0}}, 1},
        {300, true, 1, {{0, 0}, {23, 0}, {0, 22}, {8, 22}, {31, 22}}, 2},
        {300, false, 3, {{0, 0}, {23, 0}, {46, 0}, {54, 0}, {0, 22}}, 2},
        {300, true, 4, {{0, 0}, {23, 0}, {46, 0}, {54, 0}, {77, 0}}, 1}, // after the last: nothing
    };
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < 5; ++i) buttons.push_back(AddButton("", i == 2 ? tbsSeparator : tbsButton));
    bar->SetAlign(alNone);
    ShowForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width << " wrapable " << c.Wrapable << " wrap " << c.WrapAfter);
        for (int i = 0; i < 5; ++i) buttons[static_cast<std::size_t>(i)]->SetWrap(i == c.WrapAfter);
        bar->SetWrapable(c.Wrapable);
        bar->SetWidth(c.Width);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->BoundsRect().TopLeft(), c.Places[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(bar->RowCount(), c.Rows);
        EXPECT_EQ(bar->Height(), 29); // without AutoSize the bar keeps its height
    }
}

TEST_F(ToolBarTest, AnAutoSizedBarGrowsWithItsRowsAndAResizeWrapsAgain) {
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < 6; ++i) buttons.push_back(AddButton(""));
    bar->SetAutoSize(true);
    auto* below = new TPanel(form);
    below->SetParent(form);
    below->SetAlign(alClient);
    ShowForm();
    EXPECT_EQ(bar->Height(), 22);
    EXPECT_EQ(bar->RowCount(), 1);
    // The form narrows: the aligned bar with it, its buttons wrap, it grows.
    form->SetClientWidth(60);
    Pump();
    EXPECT_EQ(bar->Width(), 60);
    EXPECT_EQ(bar->RowCount(), 3);
    EXPECT_EQ(bar->Height(), 66);
    EXPECT_EQ(below->Top(), 66); // the controls aligned after it make room
    EXPECT_EQ(buttons[2]->BoundsRect(), Rect(0, 22, 23, 44));
    // The second row is painted: a hot button there shows its edge.
    const TPoint p = bar->ClientToScreen(Point(buttons[3]->Left() + 5, buttons[3]->Top() + 5));
    desktop->MoveMouse(p.X, p.Y);
    Pump();
    EXPECT_TRUE(buttons[3]->Hot());
    EXPECT_EQ(Rgb(PixelAt(bar, buttons[3]->Left(), buttons[3]->Top() + 10)), Rgb(clBtnHighlight));
    form->SetClientWidth(300);
    Pump();
    EXPECT_EQ(bar->RowCount(), 1);
    EXPECT_EQ(bar->Height(), 22);
    EXPECT_EQ(below->Top(), 22);
}

TEST_F(ToolBarTest, TheKeysMoveTheHotButtonPressItAndOpenItsMenu) {
    auto* popup = new TPopupMenu(form);
    Item(popup->Items(), "Recent");
    Item(popup->Items(), "Older");
    auto* mainMenu = new TMainMenu(form);
    TMenuItem* file = Item(mainMenu->Items(), "&File");
    Item(file, "Open");
    TToolButton* a = AddButton("A");
    AddButton("", tbsSeparator);
    TToolButton* off = AddButton("Off");
    off->SetEnabled(false);
    TToolButton* drop = AddButton("D", tbsDropDown);
    drop->SetDropdownMenu(popup);
    TToolButton* fileButton = AddButton("");
    fileButton->SetMenuItem(file);
    auto* edit = new TComboBox(form);
    edit->SetParent(form);
    edit->SetBounds(10, 100, 100, 21);
    ShowForm();
    // No tab stop by default: the focus goes past it.
    EXPECT_FALSE(bar->TabStop());
    EXPECT_EQ(form->ActiveControl(), edit);
    bar->SetFocus();
    Pump();
    // With the focus the first key makes the first button hot; the keys skip separators and
    // disabled buttons, round the ends.
    EXPECT_EQ(bar->HotButton(), nullptr);
    Key(VK_RIGHT);
    EXPECT_EQ(bar->HotButton(), a);
    EXPECT_EQ(Rgb(PixelAt(bar, a->Left(), a->Top() + 10)), Rgb(clBtnHighlight));
    Key(VK_RIGHT);
    EXPECT_EQ(bar->HotButton(), drop);
    EXPECT_FALSE(a->Hot());
    Key(VK_RIGHT);
    EXPECT_EQ(bar->HotButton(), fileButton);
    Key(VK_RIGHT);
    EXPECT_EQ(bar->HotButton(), a);
    Key(VK_LEFT);
    EXPECT_EQ(bar->HotButton(), fileButton);
    Key(VK_HOME);
    EXPECT_EQ(bar->HotButton(), a);
    // Return and Space press it.
    Key(VK_RETURN);
    Key(VK_SPACE);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "A"}));
    // Down opens the hot button's menu with its first item selected.
    Key(VK_END);
    Key(VK_LEFT);
    EXPECT_EQ(bar->HotButton(), drop);
    Key(VK_DOWN);
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(MenuSystem::Get().Level(0).selected, 0);
    EXPECT_TRUE(drop->Pressed());
    // In the open menu Right goes on to the next button's menu, and round the ends back.
    Key(VK_RIGHT);
    ASSERT_TRUE(MenuSystem::Get().IsTracking());
    EXPECT_EQ(MenuSystem::Get().Level(0).parent, file);
    EXPECT_EQ(MenuSystem::Get().Level(0).selected, 0);
    EXPECT_FALSE(drop->Pressed());
    EXPECT_TRUE(fileButton->Pressed());
    EXPECT_EQ(bar->HotButton(), fileButton);
    Key(VK_RIGHT);
    ASSERT_TRUE(popup->IsOpen());
    Key(VK_LEFT);
    EXPECT_EQ(MenuSystem::Get().Level(0).parent, file);
    Key(VK_RETURN);
    EXPECT_FALSE(MenuSystem::Get().IsTracking());
    EXPECT_EQ(clicks.back(), "item Open");
    EXPECT_FALSE(fileButton->Pressed());
    // The focus goes: no button stays hot.
    edit->SetFocus();
    Pump();
    EXPECT_EQ(bar->HotButton(), nullptr);
    // A tab stop bar takes the focus by Tab.
    bar->SetTabStop(true);
    Key(VK_TAB);
    EXPECT_EQ(form->ActiveControl(), bar);
    EXPECT_EQ(bar->HotButton(), a);
}

TEST_F(ToolBarTest, ItIsStoredAsTheDesignerWritesIt) {
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Tools'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object ToolBar1: TToolBar
    Left = 0
    Top = 0
    Width = 300
    Height = 29
    Caption = 'ToolBar1'
    ButtonWidth = 25
    Flat = False
    Images = ImageList1
    TabOrder = 0
    Wrapable = False
    object ToolButton2: TToolButton
      Left = 33
      Top = 0
      Caption = 'Bold'
      Down = True
      ImageIndex = 1
      Wrap = True
      Style = tbsCheck
    end
    object ToolButton1: TToolButton
      Left = 0
      Top = 0
      Caption = 'New'
      DropdownMenu = PopupMenu1
      ImageIndex = 0
      Style = tbsDropDown
    end
    object ToolButton3: TToolButton
      Left = 38
      Top = 0
      Width = 8
      Caption = 'ToolButton3'
      Style = tbsSeparator
    end
  end
  object ImageList1: TImageList
    Left = 8
    Top = 40
  end
  object PopupMenu1: TPopupMenu
    Left = 40
    Top = 40
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Tools.vfm", nullptr));
    auto* stored = As<TToolBar>(read->FindComponent("ToolBar1"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->ButtonCount(), 3);
    // Ordered by their stored places, laid out from them.
    EXPECT_EQ(stored->Buttons(0)->Name(), "ToolButton1");
    EXPECT_EQ(stored->Buttons(1)->Left(), 38);
    EXPECT_NE(stored->Buttons(0)->DropdownMenu(), nullptr);
    EXPECT_EQ(stored->Images(), read->FindComponent("ImageList1"));
    EXPECT_FALSE(stored->Wrapable());
    EXPECT_TRUE(stored->Buttons(1)->Wrap());
    EXPECT_EQ(stored->Buttons(2)->BoundsRect(), Rect(0, 22, 8, 44)); // after the Wrap
    // The places written are the laid-out ones.
    std::string expected = text;
    expected.replace(expected.find("      Left = 33"), 15, "      Left = 38");
    expected.replace(expected.find("      Left = 38\n      Top = 0\n      Width = 8"), 29, "      Left = 0\n      Top = 22");
    EXPECT_EQ(WriteComponent(read.get()), expected);
}

} // namespace
} // namespace vb::test
