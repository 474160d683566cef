// Message boxes and modal loops: how they end, what they block, the exception display.
#include "platform/core/Exceptions.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuSystem.h"
#include "tests/controls/ControlsFixture.h"

#include <string>

namespace vb::test {
namespace {

// Opens message boxes and modal dialogs and answers them from steps run when the message loop is
// idle, since the call that opens a box does not return until it closes. The fixture's button
// opens a box through say, and RunSteps turns the outer loop until a step sets finished or the
// application terminates; while a box is open, the following steps run from its nested loop. The
// control declared here throws on each WM_PAINT and serves the test of failing paint handlers.
class TFailingControl : public TCustomControl {
    VB_CLASS(TFailingControl, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    // Tells a single failed paint from a loop that keeps sending the message.
    int paints = 0;

protected:
    // Fails before it begins painting, so nothing validates the window.
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override {
        if (Msg == WM_PAINT) {
            ++paints;
            throw EInvalidOperation("Cannot paint");
        }
        return TCustomControl::WndProc(Msg, WParam, LParam);
    }
};

class ModalTest : public ControlsFixture {
protected:
    ModalTest() {
        // Message boxes take the application's title as their caption, which is checked below.
        app->SetTitle("Velbrant Demo");
        button = new TButton(form);
        button->SetName("Button1");
        button->SetParent(form);
        button->SetBounds(8, 8, 120, 25);
        button->SetCaption("Say it");
        button->SetOnClick(TNotifyEvent::Bind<&ModalTest::say>(this));
    }
    // The second counter moves only after ShowMessage has come back, so it shows that the nested
    // loop really ended and control returned to the handler. The text is read at the click, so a
    // test can change it between boxes.
    void say(TObject*) {
        ++says;
        ShowMessage(text);
        ++returned;
    }
    // Installs the steps and runs the outer loop. A step that clicks the button stays inside
    // HandleMessage as long as the box is open, and the steps after it are run by the box's own
    // loop. The last step must set finished, unless the steps end the application; otherwise the
    // loop is left only when HandleMessage returns false. Resetting the flag here lets a test call
    // this more than once.
    void RunSteps(std::vector<std::function<void()>> steps) {
        OnIdleSteps(std::move(steps));
        finished = false;
        while (app->HandleMessage() && !app->Terminated() && !finished) {
        }
    }

    TButton* button = nullptr;
    std::string text = "You clicked item \"&1 Editor\"";
    int says = 0;
    int returned = 0;
    bool finished = false;
};

TEST_F(ModalTest, AMessageBoxWithoutAnyInputToComeEndsInsteadOfHanging) {
    // No steps, timers or keys are waiting, so the box could never be answered. ShowMessage must
    // notice this and return, with the text still recorded.
    ShowMessage("Nobody reads this");
    EXPECT_EQ(app->ShownMessages(), std::vector<std::string>{"Nobody reads this"});
    EXPECT_EQ(ModalForm(), nullptr);
}

TEST_F(ModalTest, EachWayOfClosingTheMessageBoxEndsItAndTheProgramGoesOn) {
    struct Case {
        const char* name;
        // Gets the desktop for input and the box itself, because the two mouse cases need its
        // position.
        std::function<void(Desktop&, TForm&)> close;
    };
    const Case cases[] = {
        {"Return", [](Desktop& d, TForm&) { d.PressKey(VK_RETURN); }},
        {"Escape", [](Desktop& d, TForm&) { d.PressKey(VK_ESCAPE); }},
        {"Space", [](Desktop& d, TForm&) { d.PressKey(VK_SPACE); }},
        {"Alt+F4", [](Desktop& d, TForm&) { d.PressKey(VK_F4, kmAlt); }},
        {"click OK",
         [](Desktop& d, TForm& box) {
             auto* ok = As<TControl>(box.FindComponent("OK"));
             // The offset is relative to the button and is turned into screen coordinates, which
             // is what Click takes.
             const TPoint p = ok->ClientToScreen(Point(10, 10));
             d.Click(p.X, p.Y);
         }},
        {"close button",
         [](Desktop& d, TForm& box) {
             // The close button sits at the right end of the caption.
             d.Click(box.Left() + box.Width() - 12, box.Top() + 10);
         }},
    };
    ShowForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same fixture serves all the cases and its counter keeps growing, so each pass
        // compares with its own starting value.
        const int before = returned;
        TForm* seen = nullptr;
        // The first step opens the box with a real click, the second runs while it is open and
        // closes it, and the third runs once the handler has returned.
        RunSteps({[&] {
                 const TPoint p = button->ClientToScreen(Point(10, 10));
                 desktop->Click(p.X, p.Y);
             },
             [&] {
                 seen = ModalForm();
                 // A failed ASSERT inside a lambda leaves only that lambda; the test itself goes
                 // on, and the last step still ends the loop.
                 ASSERT_NE(seen, nullptr);
                 EXPECT_EQ(seen->Caption(), "Velbrant Demo");
                 // The box keeps input away by disabling the form's window, so closing it must
                 // enable the window again, as checked after the loop.
                 EXPECT_FALSE(IsWindowEnabled(form->Handle()));
                 c.close(*desktop, *seen);
             },
             [&] { finished = true; }});
        EXPECT_EQ(returned, before + 1);
        EXPECT_EQ(ModalForm(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    }
    EXPECT_EQ(app->ShownMessages().size(), std::size(cases));
}

TEST_F(ModalTest, TimersRunWhileTheBoxIsOpen) {
    ShowForm();
    int ticks = 0;
    // The timer belongs to no window, so its callback has to be dispatched by the box's loop. A
    // loop that handled only its own form's messages would never reach the third tick.
    const UINT_PTR timer = SetTimer(0, 0, 250, [&](HWND, UINT, UINT_PTR, DWORD) {
        // The third tick answers the box.
        if (++ticks == 3) desktop->PressKey(VK_RETURN);
    });
    const DWORD start = desktop->Now();
    ShowMessage("Wait for it");
    // The callback holds a reference to the local counter, so the timer must not outlive this
    // test.
    KillTimer(0, timer);
    EXPECT_EQ(ticks, 3);
    // Three ticks of 250 ms make exactly 750 on the desktop's clock.
    EXPECT_EQ(desktop->Now() - start, 750u);
    EXPECT_EQ(ModalForm(), nullptr);
}

TEST_F(ModalTest, TheBoxIsCentredShowsTheTextAsItIsAndSplitsLines) {
    // Mixes the three kinds of line break. CR LF must count as one, giving four lines and not
    // five, and the ampersand must stay visible instead of marking a shortcut letter.
    text = "First line\r\nSecond & third\rFourth\nFifth";
    TForm* box = nullptr;
    std::string shown;
    ShowForm();
    RunSteps({[&] { button->Click(); },
         [&] {
             box = ModalForm();
             ASSERT_NE(box, nullptr);
             auto* label = As<TLabel>(box->FindComponent("Message"));
             ASSERT_NE(label, nullptr);
             // Copied while the box is open, because the label is not to be touched after the box
             // has closed.
             shown = label->Caption();
             const TSize screen = desktop->ScreenSize();
             // One pixel of slack allows for halving odd sizes.
             EXPECT_NEAR(box->Left() + box->Width() / 2, screen.cx / 2, 1);
             EXPECT_NEAR(box->Top() + box->Height() / 2, screen.cy / 2, 1);
             EXPECT_EQ(label->Height(), 4 * 13); // four lines
             desktop->PressKey(VK_RETURN);
         },
         [&] { finished = true; }});
    EXPECT_EQ(shown, "First line\nSecond & third\nFourth\nFifth");
    // The record keeps the text as it was passed in; only the label has its line breaks made
    // uniform.
    EXPECT_EQ(app->ShownMessages().back(), text);

    // A line wider than three quarters of the screen wraps.
    text = std::string(60, 'W') + " " + std::string(60, 'W') + " " + std::string(60, 'W');
    int width = 0;
    int height = 0;
    RunSteps({[&] { button->Click(); },
              [&] {
                  auto* label = As<TLabel>(ModalForm()->FindComponent("Message"));
                  width = label->Width();
                  height = label->Height();
                  desktop->PressKey(VK_ESCAPE);
              },
              [&] { finished = true; }});
    EXPECT_LE(width, desktop->ScreenSize().cx * 3 / 4);
    EXPECT_GE(height, 2 * 13);
}

TEST_F(ModalTest, WhileTheBoxIsOpenTheFormBelowTakesNoInput) {
    auto* other = new TButton(form);
    other->SetParent(form);
    other->SetBounds(8, 60, 120, 25);
    int otherClicks = 0;
    // Bind needs an object and a member function, so this small struct carries a reference to the
    // count. It has to stay alive while the button can still be clicked.
    struct Counter {
        int& n;
        void hit(TObject*) { ++n; }
    } counter{otherClicks};
    other->SetOnClick(TNotifyEvent::Bind<&Counter::hit>(&counter));
    ShowForm();
    RunSteps({[&] { button->Click(); },
         [&] {
             const TPoint p = other->ClientToScreen(Point(10, 10));
             desktop->Click(p.X, p.Y);
         },
         [&] {
             // A step of its own, so that the click has been handled by now. The box must still be
             // open: the click neither reached the button nor closed the box.
             EXPECT_NE(ModalForm(), nullptr);
             desktop->PressKey(VK_ESCAPE);
         },
         [&] { finished = true; }});
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(returned, 1);
}

TEST_F(ModalTest, AnExceptionFromAHandlerIsShownInABoxAndTheProgramKeepsRunning) {
    struct Thrower {
        void fail(TObject*) { throw EInvalidOperation("The bar cannot be drawn"); }
    } thrower;
    // Replaces the fixture's handler, so the box seen below comes from the application's exception
    // display and not from say.
    button->SetOnClick(TNotifyEvent::Bind<&Thrower::fail>(&thrower));
    ShowForm();
    bool boxSeen = false;
    RunSteps({[&] {
             const TPoint p = button->ClientToScreen(Point(10, 10));
             desktop->Click(p.X, p.Y);
         },
         [&] {
             boxSeen = ModalForm() != nullptr;
             desktop->PressKey(VK_RETURN);
         },
         [&] { finished = true; }});
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(app->ShownMessages(), std::vector<std::string>{"The bar cannot be drawn"});
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(app->Terminated());
}

TEST_F(ModalTest, AnExceptionFromAMenuItemShowsItsBoxAndTheMenuBarIsBlockedMeanwhile) {
    struct Thrower {
        void fail(TObject*) { throw EInvalidOperation("Cut failed"); }
    } thrower;
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(menu);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* cut = new TMenuItem(menu);
    cut->SetCaption("Cut");
    // Ctrl+X runs the item without opening the menu, so no menu is being tracked when the box
    // appears.
    cut->SetShortCut(ShortCut('X', ShiftBit(TShiftStateFlag::ssCtrl)));
    cut->SetOnClick(TNotifyEvent::Bind<&Thrower::fail>(&thrower));
    file->Add(cut);
    form->SetMenu(menu);
    ShowForm();
    TRect bar{};
    // The rectangle is relative to the window's corner, so the form's Left and Top are added
    // before clicking.
    ASSERT_TRUE(GetMenuBarRect(form->Handle(), &bar));
    // Starts as true so that the check below fails if the step that reads it is never reached.
    bool trackedDuringBox = true;
    RunSteps({[&] { desktop->PressKey('X', kmCtrl); },
              [&] {
                  ASSERT_NE(ModalForm(), nullptr);
                  // The form below is disabled: its menu bar does not open.
                  desktop->Click(form->Left() + bar.Left + 10, form->Top() + bar.Top + 5);
              },
              [&] {
                  trackedDuringBox = MenuSystem::Get().IsTracking();
                  desktop->PressKey(VK_RETURN);
              },
              [&] { finished = true; }});
    EXPECT_FALSE(trackedDuringBox);
    EXPECT_EQ(app->ShownMessages(), std::vector<std::string>{"Cut failed"});
    EXPECT_EQ(ModalForm(), nullptr);
    // Afterwards the menu bar works again.
    desktop->Click(form->Left() + bar.Left + 10, form->Top() + bar.Top + 5);
    Pump();
    EXPECT_TRUE(MenuSystem::Get().IsTracking());
}

TEST_F(ModalTest, APaintHandlerThatFailsIsShownOnceAndDoesNotSpinTheLoop) {
    auto* failing = new TFailingControl(form);
    failing->SetParent(form);
    failing->SetBounds(8, 100, 50, 50);
    // Showing the form inside a step makes the first paint, and its exception, happen within the
    // running loop.
    RunSteps({[&] { form->Show(); },
              [&] {
                  ASSERT_NE(ModalForm(), nullptr);
                  desktop->PressKey(VK_RETURN);
              },
              [&] { finished = true; }});
    EXPECT_EQ(app->ShownMessages(), std::vector<std::string>{"Cannot paint"});
    // The window is left invalid, so WM_PAINT would stay due. One paint means the loop did not
    // deliver it again, neither behind the box nor after it.
    EXPECT_EQ(failing->paints, 1);
    EXPECT_FALSE(app->Terminated());
}

TEST_F(ModalTest, ClosingTheMainFormFromInsideAModalLoopEndsBothLoops) {
    app->CreateForm(form); // the main form now
    ShowForm();
    // No step sets finished: closing the main form must terminate the application, which ends the
    // box's loop first and then the loop in RunSteps.
    RunSteps({[&] { button->Click(); }, [&] { form->Close(); }});
    EXPECT_TRUE(app->Terminated());
    // The handler ran to its end, so ShowMessage returned normally even though the box was never
    // answered.
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(ModalForm(), nullptr);
}

TEST_F(ModalTest, AnExceptionInsideAModalDialogShowsItsBoxOverTheDialogWhichStaysOpen) {
    struct Thrower {
        void fail(TObject*) { throw EInvalidOperation("Inner failure"); }
    } thrower;
    auto* dialog = new TForm(app.get());
    dialog->SetName("Dialog");
    auto* broken = new TButton(dialog);
    broken->SetParent(dialog);
    // The dialog's only control, so it has the focus and the Space key presses it.
    broken->SetOnClick(TNotifyEvent::Bind<&Thrower::fail>(&thrower));
    std::vector<std::string> seen;
    // OnIdleSteps is used directly because ShowModal below brings its own loop.
    OnIdleSteps({[&] { desktop->PressKey(VK_SPACE); },
                 [&] {
                     seen.push_back(ModalForm()->Name());
                     desktop->PressKey(VK_RETURN);
                 },
                 [&] {
                     // With the message box gone, the dialog is the innermost modal form again;
                     // Alt+F4 then closes it and gives mrCancel.
                     seen.push_back(ModalForm()->Name());
                     desktop->PressKey(VK_F4, kmAlt);
                 },
                 [&] { seen.push_back("still open"); }}); // reached only if Alt+F4 failed
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(seen, (std::vector<std::string>{"MessageForm", "Dialog"}));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(app->ShownMessages(), std::vector<std::string>{"Inner failure"});
}

TEST_F(ModalTest, ShowModalReturnsTheButtonsModalResult) {
    auto* dialog = new TForm(app.get());
    dialog->SetName("Dialog");
    auto* yes = new TButton(dialog);
    yes->SetName("Yes");
    yes->SetParent(dialog);
    yes->SetModalResult(mrYes);
    TModalResult result = mrNone;
    OnIdleSteps({[&] {
        EXPECT_TRUE(dialog->Modal());
        EXPECT_TRUE(dialog->FormState() & static_cast<TFormState>(fsModal));
        // Clicking a button with a modal result hands that result to the dialog and ends its loop.
        yes->Click();
    }});
    result = dialog->ShowModal();
    EXPECT_EQ(result, mrYes);
    EXPECT_FALSE(dialog->Modal());
    EXPECT_FALSE(dialog->Visible());
    // A form that is already visible cannot be shown modally, hence the Show before the call that
    // must throw.
    EXPECT_THROW(
        {
            dialog->Show();
            dialog->ShowModal();
        },
        EInvalidOperation);
}

} // namespace
} // namespace vb::test
