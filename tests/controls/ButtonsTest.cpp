// Buttons and check boxes by mouse and keyboard: clicks, Space, Return, Escape, Tab order and
// mnemonics, and how they look.
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuSystem.h"
#include "tests/controls/ControlsFixture.h"

#include <string>

namespace vb::test {
namespace {

// One form with a check box inside a panel and two buttons beside it. All three report to the same
// handler, so the names in clicks also give the order of events across controls. The form is the
// owner passed to each control, so the raw pointers here are never deleted by the test.
class ButtonsTest : public ControlsFixture {
protected:
    ButtonsTest() {
        panel = new TPanel(form);
        panel->SetName("Panel1");
        // The order of the SetParent calls gives the tab order the tests start from: on the form
        // the panel is 0, the OK button 1 and the cancel button 2. The check box is ordered inside
        // the panel.
        panel->SetParent(form);
        panel->SetBounds(8, 8, 200, 80);
        check = new TCheckBox(form);
        check->SetName("CheckBox1");
        check->SetParent(panel);
        check->SetBounds(12, 8, 120, 17);
        check->SetCaption("&Visible bar");
        check->SetOnClick(TNotifyEvent::Bind<&ButtonsTest::clicked>(this));
        ok = new TButton(form);
        ok->SetName("OkButton");
        ok->SetParent(form);
        ok->SetBounds(8, 100, 75, 25);
        ok->SetCaption("&Apply");
        ok->SetDefault(true);
        ok->SetOnClick(TNotifyEvent::Bind<&ButtonsTest::clicked>(this));
        cancel = new TButton(form);
        cancel->SetName("CancelButton");
        cancel->SetParent(form);
        cancel->SetBounds(90, 100, 75, 25);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetOnClick(TNotifyEvent::Bind<&ButtonsTest::clicked>(this));
    }
    // The cast is unchecked, so bind this only to events whose sender is a component.
    void clicked(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); }

    TPanel* panel = nullptr;
    TCheckBox* check = nullptr;
    TButton* ok = nullptr;
    TButton* cancel = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(ButtonsTest, AClickTogglesTheCheckBoxAndRaisesOnClickOnce) {
    ShowForm();
    ClickAt(check, 5, 8);
    EXPECT_TRUE(check->Checked());
    EXPECT_TRUE(check->Focused());
    ClickAt(check, 60, 8); // on the caption
    EXPECT_FALSE(check->Checked());
    EXPECT_EQ(clicks, (std::vector<std::string>{"CheckBox1", "CheckBox1"}));
    // Pressed inside and released outside: nothing.
    const TPoint in = check->ClientToScreen(Point(5, 8));
    // Press and release are sent separately because Click would do both at one point. The release
    // lies 300 to the right, far outside the box, which is 120 wide.
    desktop->MoveMouse(in.X, in.Y);
    desktop->PressButton();
    desktop->MoveMouse(in.X + 300, in.Y + 100);
    desktop->ReleaseButton();
    Pump();
    EXPECT_FALSE(check->Checked());
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonsTest, SettingCheckedInCodeRaisesOnClickButReadingDoesNot) {
    check->SetChecked(true);
    EXPECT_EQ(clicks, std::vector<std::string>{"CheckBox1"});
    // The value is already true, so nothing changes, no event is raised and the count stays at 1.
    check->SetChecked(true);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonsTest, SpaceReturnAndEscapeWorkTheFocusedDefaultAndCancelButtons) {
    ShowForm();
    ASSERT_TRUE(check->Focused()); // the first in tab order
    Key(VK_SPACE);
    EXPECT_TRUE(check->Checked());
    Key(VK_RETURN); // the default button
    Key(VK_ESCAPE); // the cancel button
    EXPECT_EQ(clicks, (std::vector<std::string>{"CheckBox1", "OkButton", "CancelButton"}));
    cancel->SetFocus();
    Pump();
    Key(VK_RETURN); // a focused button takes Return itself
    Key(VK_SPACE);
    EXPECT_EQ(clicks.back(), "CancelButton");
    // Three clicks from before, plus one for Return and one for Space on the cancel button, make
    // 5.
    EXPECT_EQ(clicks.size(), 5u);
}

TEST_F(ButtonsTest, TabAndShiftTabFollowTheTabOrderAndSkipWhatCannotHaveTheFocus) {
    ShowForm();
    EXPECT_EQ(panel->TabOrder(), 0);
    EXPECT_EQ(ok->TabOrder(), 1);
    // Moving the cancel button to 0 shifts the others up instead of swapping: the panel goes from
    // 0 to 1.
    cancel->SetTabOrder(0);
    EXPECT_EQ(cancel->TabOrder(), 0);
    EXPECT_EQ(panel->TabOrder(), 1);
    // Order: Cancel, Panel1 (no tab stop) > CheckBox1, OkButton.
    form->SetActiveControl(cancel);
    Pump();
    Key(VK_TAB);
    EXPECT_TRUE(check->Focused());
    Key(VK_TAB);
    EXPECT_TRUE(ok->Focused());
    Key(VK_TAB);
    EXPECT_TRUE(cancel->Focused()); // round again
    Key(VK_TAB, kmShift);
    EXPECT_TRUE(ok->Focused());
    check->SetEnabled(false);
    // Going back from the OK button, the disabled check box is passed over, and the panel holds
    // nothing else to stop at, so the focus lands on the cancel button.
    Key(VK_TAB, kmShift);
    EXPECT_TRUE(cancel->Focused());
    EXPECT_TRUE(clicks.empty());
    // Disabling or hiding the focused control moves the focus on.
    cancel->SetEnabled(false);
    Pump();
    EXPECT_TRUE(ok->Focused());
    // The check box has to be enabled again before the OK button is hidden. With the cancel button
    // still disabled, no control could otherwise take the focus.
    check->SetEnabled(true);
    ok->SetVisible(false);
    Pump();
    EXPECT_TRUE(check->Focused());
}

TEST_F(ButtonsTest, AltMnemonicClicksTheControlAndPlainKeysWorkWhereNoTextIsTyped) {
    ShowForm();
    Key('A', kmAlt);
    EXPECT_EQ(clicks, std::vector<std::string>{"OkButton"});
    EXPECT_TRUE(ok->Focused());
    // This step relies on the OK button having the focus from Alt+A. In an edit the same key would
    // be typed as text.
    Key('V'); // the focused button takes no characters: the plain mnemonic works
    EXPECT_TRUE(check->Checked());
    EXPECT_TRUE(check->Focused());
    Key('Q', kmAlt); // nobody's mnemonic: nothing
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonsTest, ControlMnemonicsGoBeforeTheMenuBarAndLabelsFocusTheirControl) {
    auto* menu = new TMainMenu(form);
    // The first caption shares the letter A with the OK button, to set up a conflict. The E of the
    // second belongs to no control, so only the menu bar can answer it.
    for (const char* caption : {"&Apply menu", "&Edit"}) {
        auto* top = new TMenuItem(menu);
        top->SetCaption(caption);
        auto* sub = new TMenuItem(menu);
        sub->SetCaption("Item");
        top->Add(sub);
        menu->Items()->Add(top);
    }
    form->SetMenu(menu);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetTop(150);
    label->SetCaption("&Options:");
    label->SetFocusControl(cancel);
    ShowForm();
    Key('A', kmAlt); // the button's, not the menu's
    EXPECT_EQ(clicks, std::vector<std::string>{"OkButton"});
    EXPECT_FALSE(MenuSystem::Get().IsTracking());
    Key('O', kmAlt); // the label focuses its control without clicking it
    EXPECT_TRUE(cancel->Focused());
    EXPECT_EQ(clicks.size(), 1u);
    Key('E', kmAlt); // no control has it: the menu bar
    EXPECT_TRUE(MenuSystem::Get().IsTracking());
    // Two presses are needed, as usual in Windows: the first closes the dropped menu and the
    // second leaves the bar.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    EXPECT_FALSE(MenuSystem::Get().IsTracking());
}

TEST_F(ButtonsTest, APressedButtonLooksPushedInWhileTheMouseIsOverIt) {
    ShowForm();
    const TPoint in = ok->ClientToScreen(Point(20, 12));
    // The pixel is one in from the corner because this is the default button, whose dark frame
    // takes the outermost row and column.
    EXPECT_EQ(Rgb(PixelAt(ok, 1, 1)), Rgb(clBtnHighlight));
    desktop->MoveMouse(in.X, in.Y);
    desktop->PressButton();
    Pump();
    EXPECT_TRUE(ok->Pressed());
    EXPECT_EQ(Rgb(PixelAt(ok, 1, 1)), Rgb(clBtnShadow));
    desktop->MoveMouse(in.X, in.Y + 100); // dragged off: raised again
    Pump();
    EXPECT_FALSE(ok->Pressed());
    EXPECT_EQ(Rgb(PixelAt(ok, 1, 1)), Rgb(clBtnHighlight));
    // The mouse button has been held down all along, so coming back over the control makes the
    // release count as a click. The drag outside adds none.
    desktop->MoveMouse(in.X, in.Y);
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(clicks, std::vector<std::string>{"OkButton"});
}

TEST_F(ButtonsTest, TheCheckBoxShowsItsTickAndFocusRectangleInTheSystemColours) {
    ShowForm();
    const TRect box = check->BoxRect();
    // Box inside: window colour; the tick's middle pixel appears once checked.
    EXPECT_EQ(Rgb(PixelAt(check, box.Left + 3, box.Top + 3)), Rgb(clWindow));
    EXPECT_EQ(Rgb(PixelAt(check, box.Left + 6, box.Top + 8)), Rgb(clWindow));
    check->SetChecked(true);
    // PixelAt reads the screen as last composed, so without this the old, unticked pixel would be
    // compared.
    Pump();
    EXPECT_EQ(Rgb(PixelAt(check, box.Left + 6, box.Top + 8)), Rgb(clWindowText));
    // The sunken edge: shadow at the top-left, highlight at the bottom-right.
    EXPECT_EQ(Rgb(PixelAt(check, box.Left, box.Top)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(check, box.Right - 1, box.Bottom - 1)), Rgb(clBtnHighlight));
    // Disabled: a grey tick on the button face.
    check->SetEnabled(false);
    Pump();
    EXPECT_EQ(Rgb(PixelAt(check, box.Left + 6, box.Top + 8)), Rgb(clBtnShadow));
    EXPECT_EQ(Rgb(PixelAt(check, box.Left + 3, box.Top + 3)), Rgb(clBtnFace));
}

TEST_F(ButtonsTest, TheDefaultButtonHasADarkFrameUntilAnotherButtonHasTheFocus) {
    ShowForm();
    // Row 12 is the middle of a button 25 high, so column 0 there shows the left edge clear of the
    // corners. The check box has the focus at this point, which leaves the frame with the default
    // button.
    EXPECT_EQ(Rgb(PixelAt(ok, 0, 12)), Rgb(clWindowFrame));
    EXPECT_EQ(Rgb(PixelAt(cancel, 0, 12)), Rgb(clBtnHighlight));
    cancel->SetFocus();
    Pump();
    EXPECT_EQ(Rgb(PixelAt(cancel, 0, 12)), Rgb(clWindowFrame));
    EXPECT_NE(Rgb(PixelAt(ok, 0, 12)), Rgb(clWindowFrame));
}

} // namespace
} // namespace vb::test
