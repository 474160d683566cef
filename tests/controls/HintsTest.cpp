// Hints: the hint window after a pause on a control, closed by a key or by moving away, the
// application's Hint for controls and menu items, a status bar with AutoHint, and the stored
// ShowHint, ParentShowHint and Cursor.
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Hints.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuSystem.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

// Drives a form with two buttons and a status bar by simulated mouse moves, keys and clock steps,
// then checks the application's hint and whether a hint window is up. One button has ShowHint and
// the other does not, so the same moves show what depends on that flag and what does not. The
// OnHint handler logs the application's hint, and the first test compares the whole log near its
// end. The move and wait helpers pump messages before they return, so an expectation can follow
// them directly.
class HintsTest : public ControlsFixture {
protected:
    HintsTest() {
        button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(10, 10, 80, 25);
        // The part before the bar is what the hint window shows; the part after it goes to the
        // application's Hint and the status bar. The plain button's hint has no bar, so its whole
        // text serves there.
        button->SetHint("Save|Saves the document");
        button->SetShowHint(true);
        plain = new TButton(form);
        plain->SetParent(form);
        plain->SetBounds(100, 10, 80, 25);
        plain->SetHint("No window for this one");
        bar = new TStatusBar(form);
        bar->SetParent(form);
        bar->SetAutoHint(true);
        app->SetOnHint(TNotifyEvent::Bind<&HintsTest::hinted>(this));
    }
    void hinted(TObject*) { hints.push_back(app->Hint()); }
    void MoveTo(const TControl* control, int x, int y) {
        const TPoint p = control->ClientToScreen(Point(x, y));
        desktop->MoveMouse(p.X, p.Y);
        Pump();
    }
    // The pointer is tested first, so having no hint window at all counts as not shown.
    bool HintShown() { return app->HintWindow() && app->HintWindow()->Visible(); }
    void Wait(DWORD ms) {
        desktop->AdvanceTime(ms);
        Pump();
    }

    TButton* button;
    TButton* plain;
    TStatusBar* bar;
    std::vector<std::string> hints;
};

TEST_F(HintsTest, TheHintWindowOpensAfterAPauseAndClosesOnAKeyOrMovingAway) {
    ShowForm();
    MoveTo(button, 20, 12);
    EXPECT_EQ(app->Hint(), "Saves the document");
    EXPECT_EQ(bar->SimpleText(), "Saves the document");
    EXPECT_FALSE(HintShown());
    Wait(300);
    MoveTo(button, 22, 12); // the pause starts again
    // By now 600 ms have passed since the pointer came, but only 300 since it last moved, so the
    // window must still be closed. The next 250 make it 550 and it shows: the pause lies between
    // these two.
    Wait(300);
    EXPECT_FALSE(HintShown());
    Wait(250);
    ASSERT_TRUE(HintShown());
    EXPECT_EQ(app->HintWindow()->Text(), "Save");
    // Below the pointer, in the info colours with a frame.
    TRect r{};
    GetWindowRect(app->HintWindow()->Handle(), &r);
    const TPoint pointer = button->ClientToScreen(Point(22, 12));
    EXPECT_EQ(r.Left, pointer.X);
    EXPECT_EQ(r.Top, pointer.Y + 20);
    // Two pixels in from the left is past the frame; the left column at the same height is the
    // frame itself.
    EXPECT_EQ(Rgb(static_cast<TColor>(PixelToColor(desktop->Screen().At(r.Left + 2, r.Top + 2)))), Rgb(clInfoBk));
    EXPECT_EQ(Rgb(static_cast<TColor>(PixelToColor(desktop->Screen().At(r.Left, r.Top + 2)))), Rgb(clInfoText));
    // A key closes it, and it stays closed on the same control.
    Key(VK_SHIFT);
    EXPECT_FALSE(HintShown());
    MoveTo(button, 24, 12);
    Wait(1000);
    EXPECT_FALSE(HintShown());
    // Onto a control without ShowHint: the application's hint follows, no window.
    MoveTo(plain, 10, 10);
    EXPECT_EQ(app->Hint(), "No window for this one");
    Wait(1000);
    EXPECT_FALSE(HintShown());
    // Back: it opens again, and goes after the hide pause.
    MoveTo(button, 20, 12);
    Wait(600);
    EXPECT_TRUE(HintShown());
    // The window opened within the first 600 ms and must go by itself within these 2600, with the
    // pointer at rest.
    Wait(2600);
    EXPECT_FALSE(HintShown());
    // Moving away closes it at once.
    MoveTo(plain, 12, 12);
    MoveTo(button, 20, 12);
    Wait(600);
    ASSERT_TRUE(HintShown());
    MoveTo(form, 250, 150);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(app->Hint(), "");
    // Moves within one control, such as from 20 to 22 on the button, add no entry. The short
    // detour over the plain button gives the fourth and fifth.
    EXPECT_EQ(hints, (std::vector<std::string>{"Saves the document", "No window for this one", "Saves the document",
                                               "No window for this one", "Saves the document", ""}));
    // ParentShowHint: the form's ShowHint reaches the plain button.
    form->SetShowHint(true);
    EXPECT_TRUE(plain->ShowHint());
    MoveTo(plain, 12, 12);
    Wait(600);
    EXPECT_TRUE(HintShown());
    app->SetShowHint(false);
    // No pump or wait stands before this check, so the window must close within the call.
    EXPECT_FALSE(HintShown());
}

TEST_F(HintsTest, TheSelectedMenuItemsHintReachesTheStatusBar) {
    auto* menu = new TPopupMenu(form);
    for (const char* hint : {"Opens a file", "Closes the window"}) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(hint);
        item->SetHint(hint);
        menu->Items()->Add(item);
    }
    // With a panel present the hint goes to the first panel's text; without panels, as in the test
    // above, it goes to SimpleText.
    bar->Panels()->Add()->SetWidth(100);
    ShowForm();
    menu->Popup(200, 100);
    Pump();
    // The menu opens with no item selected, so the first Down lands on the first item.
    Key(VK_DOWN);
    EXPECT_EQ(app->Hint(), "Opens a file");
    EXPECT_EQ(bar->Panels()->Items(0)->Text(), "Opens a file");
    Key(VK_DOWN);
    EXPECT_EQ(bar->Panels()->Items(0)->Text(), "Closes the window");
    Key(VK_ESCAPE);
    EXPECT_FALSE(MenuSystem::Get().IsTracking());
    EXPECT_EQ(app->Hint(), "");
}

TEST_F(HintsTest, ShowHintCursorAndTheirParentsAreStored) {
    // This must be exactly what the writer produces, in its order and without properties it leaves
    // out, because the last check compares the whole text.
    const std::string text = R"(object Form2: TForm
  Left = 0
  Top = 0
  Caption = 'Hints'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ShowHint = True
  ClientHeight = 200
  ClientWidth = 300
  object Button1: TButton
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Caption = 'Go'
    Cursor = crHandPoint
    Hint = 'Go|Goes on'
    TabOrder = 0
  end
  object Panel1: TPanel
    Left = 8
    Top = 40
    Width = 185
    Height = 41
    Caption = 'Panel1'
    Cursor = -30
    ParentShowHint = False
    DoubleBuffered = True
    ParentBackground = False
    TabOrder = 1
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Hints.vfm", nullptr));
    auto* go = As<TButton>(read->FindComponent("Button1"));
    auto* panel = As<TWinControl>(read->FindComponent("Panel1"));
    ASSERT_TRUE(go && panel);
    // Neither child stores ShowHint. The button follows its parent and gets the form's True; the
    // panel's ParentShowHint = False cuts that link, so it stays False.
    EXPECT_TRUE(go->ShowHint());
    EXPECT_TRUE(go->ParentShowHint());
    EXPECT_FALSE(panel->ShowHint());
    EXPECT_EQ(go->Cursor(), crHandPoint);
    EXPECT_EQ(panel->Cursor(), -30);
    EXPECT_EQ(go->ShownCursor(), crHandPoint);
    EXPECT_EQ(As<TControl>(read.get())->ShownCursor(), crArrow);
    EXPECT_TRUE(panel->DoubleBuffered());
    EXPECT_FALSE(panel->ParentBackground());
    EXPECT_EQ(GetShortHint(go->Hint()), "Go");
    EXPECT_EQ(GetLongHint(go->Hint()), "Goes on");
    EXPECT_EQ(WriteComponent(read.get()), text);
}

} // namespace
} // namespace vb::test
