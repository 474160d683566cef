// Controls and forms around menus: the automatic popup through the control tree, references that
// clear themselves, closing forms, and a desktop that goes away under an open menu.
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"
#include "tests/menus/MenuTestFixture.h"

#include <gtest/gtest.h>

using namespace vb;
using namespace vb::test;

namespace {

// Only brings in the inherited constructors, to give the tests a plain child control that can hold
// a popup menu of its own.
class Panel : public TWinControl {
public:
    using TWinControl::TWinControl;
};

} // namespace

TEST_F(MenuFixture, RightClickOnAChildUsesItsOwnPopupOrTheNearestParents) {
    auto* form = new TForm(&owner);
    form->SetBounds(50, 50, 300, 200);
    auto* panel = new Panel(&owner);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 120, 60);
    auto* formMenu = new TPopupMenu(&owner);
    AddItems(formMenu->Items(), {"Form item"});
    auto* panelMenu = new TPopupMenu(&owner);
    AddItems(panelMenu->Items(), {"Panel item"});
    form->SetPopupMenu(formMenu);
    form->Show();
    Pump();
    const TPoint inPanel = panel->ClientToScreen(Point(20, 20));
    desktop->Click(inPanel.X, inPanel.Y, MouseButton::Right);
    Pump();
    EXPECT_TRUE(formMenu->IsOpen()); // the panel has none: its parent's opens
    // PopupComponent names the control whose menu was used, here the form, although the click
    // landed on the panel.
    EXPECT_EQ(formMenu->PopupComponent(), form);
    formMenu->CloseMenu();
    panel->SetPopupMenu(panelMenu);
    desktop->Click(inPanel.X, inPanel.Y, MouseButton::Right);
    Pump();
    EXPECT_TRUE(panelMenu->IsOpen());
    EXPECT_EQ(panelMenu->PopupComponent(), panel);
    TRect r{};
    GetWindowRect(Menus().Level(0).window, &r);
    EXPECT_EQ(r.TopLeft(), inPanel);
    // References clear when the menu goes away, also while it is open.
    delete panelMenu;
    // The menu is still open when it is deleted, so its end has to clear the panel's reference and
    // stop the tracking as well.
    EXPECT_EQ(panel->PopupMenu(), nullptr);
    EXPECT_FALSE(Menus().IsTracking());
}

TEST_F(MenuFixture, OnCloseDecidesWhatClosingAFormDoes) {
    auto* form = new TForm(&owner);
    form->Show();
    Pump();
    // The handler captures this variable by reference, so assigning to it below changes what the
    // next Close does without setting a new handler.
    TCloseAction answer = caNone;
    form->SetOnClose(TCloseEvent::FromCallable([&](TObject*, TCloseAction& action) { action = answer; }));
    form->Close();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    answer = caHide;
    form->Close();
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

TEST_F(MenuFixture, MenuBarGoesWhenTheMainMenuIsFreed) {
    auto* form = new TForm(&owner);
    auto* menu = new TMainMenu(&owner);
    AddItems(menu->Items(), {"&File"});
    form->SetMenu(menu);
    form->SetClientHeight(100);
    form->Show();
    Pump();
    TRect bar{};
    EXPECT_TRUE(GetMenuBarRect(form->Handle(), &bar));
    delete menu;
    Pump();
    EXPECT_EQ(form->Menu(), nullptr);
    EXPECT_FALSE(GetMenuBarRect(form->Handle(), &bar));
    TRect client{};
    // The bar lies outside the client area, so when it goes the window must lose its rows; the
    // client height stays at 100.
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.Height(), 100);
}

TEST_F(MenuFixture, ADesktopThatGoesAwayTakesTheOpenMenuWithIt) {
    auto* popup = new TPopupMenu(&owner);
    AddItems(popup->Items(), {"A", "B"});
    popup->Popup(10, 10);
    Pump();
    ASSERT_TRUE(popup->IsOpen());
    // The popup belongs to owner and outlives the desktop its window was on. It has to drop the
    // handle here, and Popup then throws until there is a desktop again.
    desktop.reset();
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(popup->WindowHandle(), 0u);
    EXPECT_THROW(popup->Popup(10, 10), EInvalidOperation);
    // A new desktop starts with no menu open.
    desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>());
    popup->Popup(10, 10);
    EXPECT_EQ(Menus().LevelCount(), 1);
}

TEST(ImageList, AddMaskedCutsAStripAndGetBitmapFillsTheBackground) {
    TComponent owner(nullptr);
    TImageList list(&owner);
    // With cells 2 wide, the 6 by 2 strip gives three images. Strip pixel (2,0) is pixel (0,0) of
    // image 1, so that image alone gets a transparent spot, at mask index 0.
    list.SetWidth(2);
    list.SetHeight(2);
    TBitmap strip(6, 2);
    strip.Pixels().Fill(ColorToPixel(clRed));
    strip.Pixels().At(2, 0) = ColorToPixel(clFuchsia);
    EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.ImageMask(1)[0]);
    EXPECT_FALSE(list.ImageMask(1)[1]);
    TBitmap out;
    list.SetBkColor(clBlue);
    ASSERT_TRUE(list.GetBitmap(1, &out));
    EXPECT_EQ(PixelToColor(out.Pixels().At(0, 0)), clBlue);
    EXPECT_EQ(PixelToColor(out.Pixels().At(1, 0)), clRed);
    // An index out of range is a false result for GetBitmap but an EListError for Delete.
    EXPECT_FALSE(list.GetBitmap(9, &out));
    TBitmap mask(2, 2);
    mask.Pixels().Fill(ColorToPixel(clBlack));
    // White marks the transparent pixels. Masks are stored row by row, so (1,1) is index 1 * 2 + 1
    // = 3; the first image added here gets index 3, after the three from before.
    mask.Pixels().At(1, 1) = ColorToPixel(clWhite);
    EXPECT_EQ(list.Add(&strip, &mask), 3);
    EXPECT_TRUE(list.ImageMask(3)[3]);
    EXPECT_FALSE(list.ImageMask(3)[0]);
    EXPECT_THROW(list.SetWidth(0), EInvalidOperation);
    EXPECT_THROW(list.Delete(7), EListError);
    list.SetWidth(4); // a new size clears the list
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(MenuFixture, ShiftF10OpensTheAutomaticPopupAtTheFocusedControlsTopLeft) {
    auto* form = new TForm(&owner);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    auto* popup = new TPopupMenu(&owner);
    AddItems(popup->Items(), {"Context"});
    form->SetPopupMenu(popup);
    form->Show();
    Pump();
    Key(VK_F10, kmShift);
    ASSERT_TRUE(popup->IsOpen());
    TRect r{};
    GetWindowRect(Menus().Level(0).window, &r);
    // A key press carries no mouse position, so the menu opens at the client origin of the form,
    // the control in focus here.
    EXPECT_EQ(r.TopLeft(), form->ClientToScreen(Point(0, 0)));
}
