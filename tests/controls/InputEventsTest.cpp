// The input events every control has: the mouse (press, move, release, double-click) with its
// coordinates and the keys held, key releases, and the focus coming and going; stored and read.
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Properties.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/StdCtrls.h"
#include "platform/core/Format.h"
#include "tests/controls/ControlsFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace vb::test {
namespace {

// Records the events that controls raise under simulated input as lines of text and compares them
// in order, so a missing, extra or misplaced event shows up. Recorder binds its handlers to a
// control with Listen, adds one line per event and hands the log over with Take. Each line starts
// with the sender's name, so the controls under test must be named. The key preview test uses a
// second recorder for the form, and the last test's form class carries its own, reached through
// methods that stored text names.
std::string shiftText(std::uint8_t shift) {
    std::string s;
    // The order here fixes the order in the text: Shift and Left together give [Shift+Left]
    // however they were set, and no flags give [].
    const std::pair<TShiftStateFlag, const char*> names[] = {
        {TShiftStateFlag::ssShift, "Shift"}, {TShiftStateFlag::ssAlt, "Alt"},     {TShiftStateFlag::ssCtrl, "Ctrl"},
        {TShiftStateFlag::ssLeft, "Left"},   {TShiftStateFlag::ssRight, "Right"}, {TShiftStateFlag::ssMiddle, "Middle"},
        {TShiftStateFlag::ssDouble, "Double"}};
    for (const auto& [flag, name] : names)
        if (shift & ShiftBit(flag)) s += s.empty() ? name : std::string("+") + name;
    return "[" + s + "]";
}

const char* buttonText(TMouseButton b) { return b == mbLeft ? "left" : b == mbRight ? "right" : "middle"; }

// Writes down every event it hears, by the sender's name.
class Recorder {
public:
    // A line reads, for example, Subject down left [Shift+Left] 5,6: sender, event, button, keys
    // held, and the coordinates as the event gave them.
    void Down(TObject* Sender, TMouseButton Button, std::uint8_t Shift, int X, int Y) {
        Log.push_back(name(Sender) + " down " + buttonText(Button) + " " + shiftText(Shift) + " " + xy(X, Y));
    }
    void Up(TObject* Sender, TMouseButton Button, std::uint8_t Shift, int X, int Y) {
        Log.push_back(name(Sender) + " up " + buttonText(Button) + " " + shiftText(Shift) + " " + xy(X, Y));
    }
    void Move(TObject* Sender, std::uint8_t Shift, int X, int Y) {
        Log.push_back(name(Sender) + " move " + shiftText(Shift) + " " + xy(X, Y));
    }
    void Click(TObject* Sender) { Log.push_back(name(Sender) + " click"); }
    void DblClick(TObject* Sender) { Log.push_back(name(Sender) + " dblclick"); }
    void Enter(TObject* Sender) { Log.push_back(name(Sender) + " enter"); }
    void Exit(TObject* Sender) { Log.push_back(name(Sender) + " exit"); }
    void KeyUp(TObject* Sender, UINT& Key, std::uint8_t Shift) {
        Log.push_back(name(Sender) + " keyup " + std::to_string(Key) + " " + shiftText(Shift));
        // Key is a reference, so zero tells the caller that the key is taken. The line is logged
        // first and keeps the real code.
        if (Swallow) Key = 0;
    }
    // The handlers point to this recorder, so it must outlive any event the control can still
    // raise. Windowless controls fail the cast below and get the mouse events alone, as they have
    // no focus or keys to report.
    void Listen(TControl* c) {
        c->SetOnMouseDown(TMouseEvent::Bind<&Recorder::Down>(this));
        c->SetOnMouseUp(TMouseEvent::Bind<&Recorder::Up>(this));
        c->SetOnMouseMove(TMouseMoveEvent::Bind<&Recorder::Move>(this));
        c->SetOnClick(TNotifyEvent::Bind<&Recorder::Click>(this));
        c->SetOnDblClick(TNotifyEvent::Bind<&Recorder::DblClick>(this));
        if (auto* w = As<TWinControl>(c)) {
            w->SetOnEnter(TNotifyEvent::Bind<&Recorder::Enter>(this));
            w->SetOnExit(TNotifyEvent::Bind<&Recorder::Exit>(this));
            w->SetOnKeyUp(TKeyEvent::Bind<&Recorder::KeyUp>(this));
        }
    }
    // Emptying the log means the next check sees only what came since; calls that ignore the
    // result just discard earlier lines.
    std::vector<std::string> Take() { return std::exchange(Log, {}); }
    std::vector<std::string> Log;
    bool Swallow = false;

private:
    // The cast is unchecked, so a sender must be a component.
    static std::string name(TObject* o) { return static_cast<TComponent*>(o)->Name(); }
    static std::string xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

class InputEventsTest : public ControlsFixture {
protected:
    // The form owns the control even when another parent is given, so FindComponent on the form
    // finds it. The bounds count from the parent.
    template <class T>
    T* Put(const char* name, int x, int y, int w, int h, TWinControl* parent = nullptr) {
        auto* c = new T(form);
        c->SetName(name);
        c->SetParent(parent ? parent : form);
        c->SetBounds(x, y, w, h);
        return c;
    }
    // The point is in the control's own coordinates and may lie outside it.
    void MoveTo(const TControl* c, int x, int y, KeyModifiers m = kmNone) {
        const TPoint p = c->ClientToScreen(Point(x, y));
        desktop->MoveMouse(p.X, p.Y, m);
        Pump();
    }
    Recorder rec;
};

struct MouseCase {
    const char* kind;
    std::function<TControl*(InputEventsTest&)> make;
};

// Every kind gets the same name and the same gestures, so one expected log serves them all, apart
// from the click that some do not raise.
TEST_F(InputEventsTest, EveryKindOfControlReportsTheMouseInItsOwnCoordinates) {
    // Windowed and windowless controls alike; the windowless ones get the mouse from their parent.
    const std::vector<std::pair<const char*, std::function<TControl*()>>> kinds = {
        {"button", [&] { return Put<TButton>("Subject", 20, 30, 80, 40); }},
        {"edit", [&] { return Put<TEdit>("Subject", 20, 30, 80, 40); }},
        {"panel", [&] { return Put<TPanel>("Subject", 20, 30, 80, 40); }},
        {"check box", [&] { return Put<TCheckBox>("Subject", 20, 30, 80, 40); }},
        {"list box", [&] { return Put<TListBox>("Subject", 20, 30, 80, 40); }},
        {"label", [&] {
             auto* l = Put<TLabel>("Subject", 20, 30, 80, 40);
             // With AutoSize on, the label could shrink to its text and leave the test points
             // outside it.
             l->SetAutoSize(false);
             return l;
         }},
        {"paint box", [&] { return Put<TPaintBox>("Subject", 20, 30, 80, 40); }},
        {"shape in a panel", [&] {
             // The panel at 10,10 and the shape at 10,20 inside it add up to 20,30, where the
             // other kinds stand. The log must still count from the shape's own corner.
             auto* panel = Put<TPanel>("Holder", 10, 10, 200, 150);
             return Put<TShape>("Subject", 10, 20, 80, 40, panel);
         }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        TControl* c = make();
        rec.Listen(c);
        ShowForm();
        MoveTo(c, 5, 6);
        // Shift goes with this call alone: the press reports [Shift+Left], the moves after it
        // [Left], and the release [], since its button no longer counts as held.
        desktop->PressButton(MouseButton::Left, kmShift);
        Pump();
        MoveTo(c, 100, 7); // outside: the control that was pressed keeps the mouse
        MoveTo(c, 9, 8);
        desktop->ReleaseButton(MouseButton::Left);
        Pump();
        std::vector<std::string> log = rec.Take();
        std::erase(log, "Subject enter"); // a press focuses the windowed controls that can have it
        // The click comes before the release is reported. The 100 lies beyond the width of 80 and
        // must arrive unclipped.
        const std::vector<std::string> expected = {
            "Subject move [] 5,6",       "Subject down left [Shift+Left] 5,6", "Subject move [Left] 100,7",
            "Subject move [Left] 9,8",   "Subject click",                      "Subject up left [] 9,8"};
        if (Is<TButton>(c) || Is<TCheckBox>(c)) {
            // Buttons click on their release too, from their own handling.
            EXPECT_EQ(log, expected);
        } else if (Is<TListBox>(c) || Is<TEdit>(c)) {
            // A list box and an edit take no click on release.
            std::vector<std::string> noClick = expected;
            std::erase(noClick, "Subject click");
            EXPECT_EQ(log, noClick);
        } else {
            EXPECT_EQ(log, expected);
        }
        // A right click, and a double-click: the second press says so and is followed by OnDblClick.
        ClickAt(c, 3, 4, MouseButton::Right);
        rec.Take();
        ClickAt(c, 3, 4);
        ClickAt(c, 3, 4);
        log = rec.Take();
        // Clicks differ by kind and moves only say how the pointer got there. Without them one log
        // fits all: the second press carries Double, and OnDblClick falls between it and its
        // release.
        std::erase_if(log, [](const std::string& s) { return s.find(" move ") != std::string::npos || s == "Subject click"; });
        EXPECT_EQ(log, (std::vector<std::string>{"Subject down left [Left] 3,4", "Subject up left [] 3,4",
                                                 "Subject down left [Left+Double] 3,4", "Subject dblclick",
                                                 "Subject up left [] 3,4"}));
        form->Hide();
        // The next round makes another Subject on the same form, so this one has to go first.
        delete c;
        // Only the shape's round leaves a Holder; its child is already deleted at this point.
        if (TComponent* holder = form->FindComponent("Holder")) delete holder;
        // Hiding and deleting can add lines, such as an exit, which must not leak into the next
        // kind's log.
        rec.Take();
    }
}

TEST_F(InputEventsTest, TheRightAndMiddleButtonsAreReportedAsThemselves) {
    auto* paint = Put<TPaintBox>("Box", 10, 10, 50, 50);
    auto* panel = Put<TPanel>("Panel", 100, 10, 50, 50);
    rec.Listen(paint);
    rec.Listen(panel);
    ShowForm();
    // One windowless and one windowed control, held to the same log.
    for (TControl* c : std::vector<TControl*>{paint, panel}) {
        MoveTo(c, 2, 2);
        rec.Take();
        desktop->PressButton(MouseButton::Right, kmCtrl);
        desktop->ReleaseButton(MouseButton::Right, kmCtrl);
        desktop->PressButton(MouseButton::Middle);
        desktop->ReleaseButton(MouseButton::Middle);
        Pump();
        const std::string n = c->Name();
        // A button's own flag is set on its press and gone on its release, while Ctrl stays
        // because both calls pass it. Neither button raises a click.
        EXPECT_EQ(rec.Take(), (std::vector<std::string>{n + " down right [Ctrl+Right] 2,2", n + " up right [Ctrl] 2,2",
                                                        n + " down middle [Middle] 2,2", n + " up middle [] 2,2"}));
    }
}

TEST_F(InputEventsTest, EnterAndExitFollowTheFocusThroughContainers) {
    auto* outside = Put<TEdit>("Outside", 10, 10, 80, 21);
    auto* panel = Put<TPanel>("Panel", 10, 40, 200, 100);
    auto* first = Put<TEdit>("First", 10, 10, 80, 21, panel);
    auto* second = Put<TEdit>("Second", 10, 40, 80, 21, panel);
    // First in the tab order, so this edit gets the focus when the form shows.
    outside->SetTabOrder(0);
    for (TControl* c : std::vector<TControl*>{outside, panel, first, second}) rec.Listen(c);
    ShowForm();
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"Outside enter"}));
    Key(VK_TAB);
    // Entering goes from the outside in, the panel before its edit. The Tab press moves the focus,
    // so its release is heard by the newly focused edit.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"Outside exit", "Panel enter", "First enter", "First keyup 9 []"}));
    Key(VK_TAB);
    // The focus stays inside the panel, so the panel reports nothing.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"First exit", "Second enter", "Second keyup 9 []"}));
    ClickAt(outside, 3, 3);
    std::vector<std::string> log = rec.Take();
    // The click also logs mouse lines for this edit; only its enter matters here.
    std::erase_if(log, [](const std::string& s) { return s.find("Outside ") == 0 && s != "Outside enter"; });
    // Leaving goes from the inside out, and the new control enters last.
    EXPECT_EQ(log, (std::vector<std::string>{"Second exit", "Panel exit", "Outside enter"}));
    // Another form taking the focus and giving it back raises neither.
    auto* other = new TForm(app.get());
    other->SetBounds(400, 300, 100, 100);
    other->Show();
    Pump();
    other->Hide();
    Pump();
    EXPECT_TRUE(outside->Focused());
    EXPECT_EQ(rec.Take(), std::vector<std::string>{});
}

TEST_F(InputEventsTest, KeyUpComesToTheFormFirstWithKeyPreviewAndCanBeTaken) {
    auto* edit = Put<TEdit>("Edit", 10, 10, 80, 21);
    // A separate log for the form shows which of the two heard a key.
    Recorder formRec;
    form->SetKeyPreview(true);
    form->SetOnKeyUp(TKeyEvent::Bind<&Recorder::KeyUp>(&formRec));
    rec.Listen(edit);
    ShowForm();
    rec.Take();
    desktop->KeyDown('A', kmShift);
    desktop->KeyUp('A', kmShift);
    Pump();
    EXPECT_EQ(formRec.Take(), (std::vector<std::string>{"Form1 keyup 65 [Shift]"}));
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"Edit keyup 65 [Shift]"}));
    // From here the form's handler sets the key to 0. B is still logged once by the form but must
    // not reach the edit, which also proves that the form hears it first.
    formRec.Swallow = true;
    Key('B');
    EXPECT_EQ(formRec.Take().size(), 1u);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{});
}

// A form whose published methods stored events name.
class TEventsForm : public TForm {
    VB_CLASS(TEventsForm, TForm)
public:
    using TForm::TForm;
    // The sender is passed on unchanged, so lines name the control that raised the event and not
    // this form.
    void Down(TObject* S, TMouseButton B, std::uint8_t Sh, int X, int Y) { rec.Down(S, B, Sh, X, Y); }
    void Up(TObject* S, TMouseButton B, std::uint8_t Sh, int X, int Y) { rec.Up(S, B, Sh, X, Y); }
    void Move(TObject* S, std::uint8_t Sh, int X, int Y) { rec.Move(S, Sh, X, Y); }
    void Double(TObject* S) { rec.DblClick(S); }
    void Entered(TObject* S) { rec.Enter(S); }
    void Exited(TObject* S) { rec.Exit(S); }
    void Released(TObject* S, UINT& K, std::uint8_t Sh) { rec.KeyUp(S, K, Sh); }
    Recorder rec;
};

TEST_F(InputEventsTest, TheEventsAreStoredAndReadBackBoundToTheFormsMethods) {
    // The static makes registration run once per process, even if the test repeats. It has to come
    // before the read, which looks up the class and the method names in the stored text.
    static const bool registered = [] {
        RegisterClass<TEventsForm, TForm>()
            .Method<&TEventsForm::Down>("Down")
            .Method<&TEventsForm::Up>("Up")
            .Method<&TEventsForm::Move>("Move")
            .Method<&TEventsForm::Double>("Double")
            .Method<&TEventsForm::Entered>("Entered")
            .Method<&TEventsForm::Exited>("Exited")
            .Method<&TEventsForm::Released>("Released");
        return true;
    }();
    (void)registered;
    const std::string text = R"(object EventsForm: TEventsForm
  Left = 0
  Top = 0
  Caption = 'Events'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  ClientHeight = 200
  ClientWidth = 300
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 25
    Height = 13
    Caption = 'Label'
    OnDblClick = Double
    OnMouseDown = Down
    OnMouseMove = Move
    OnMouseUp = Up
  end
  object Edit1: TEdit
    Left = 8
    Top = 40
    Width = 121
    Height = 21
    OnEnter = Entered
    OnExit = Exited
    OnKeyUp = Released
    TabOrder = 0
    Text = 'Edit1'
  end
end
)";
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "Events.vfm", app.get()));
    auto* f = As<TEventsForm>(read.get());
    ASSERT_NE(f, nullptr);
    // Compared before the form is shown, so showing it cannot affect the text.
    EXPECT_EQ(WriteComponent(f), text);
    auto* label = As<TLabel>(f->FindComponent("Label1"));
    ASSERT_NE(label, nullptr);
    f->Show();
    Pump();
    // The edit is the only control here that can take the focus, so it has it from the start.
    EXPECT_EQ(f->rec.Take(), (std::vector<std::string>{"Edit1 enter"}));
    Key('X');
    const TPoint p = label->ClientToScreen(Point(2, 3));
    desktop->Click(p.X, p.Y);
    // The same point again with no time advanced between, so this press counts as the second of a
    // double-click.
    desktop->Click(p.X, p.Y);
    Pump();
    std::vector<std::string> log = f->rec.Take();
    std::erase_if(log, [](const std::string& s) { return s.find(" move ") != std::string::npos; });
    // No click line appears because the text binds no OnClick, and no Edit1 exit because pressing
    // a label leaves the focus where it is.
    EXPECT_EQ(log, (std::vector<std::string>{"Edit1 keyup 88 []", "Label1 down left [Left] 2,3", "Label1 up left [] 2,3",
                                             "Label1 down left [Left+Double] 2,3", "Label1 dblclick",
                                             "Label1 up left [] 2,3"}));
}

} // namespace
} // namespace vb::test
