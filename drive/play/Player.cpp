/*
 * Plays a parsed script against a running application, one step for each idle call. RunScript
 * hooks IdleDriver into the application's idle event and starts its loop; the driver hands the
 * next step to StepRunner, which turns it into desktop input, a time advance or a written file. A
 * step that throws is reported with its script line and ends the run with a failure status.
 * Script, application, desktop and options are held by reference and must outlive the run.
 */
#include "drive/play/Player.h"

#include "platform/core/OutputFile.h"

#include "drive/play/StateReport.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Windows.h"

#include <fstream>
#include <iostream>
#include <new>

namespace vb::play {
namespace {

// The modifier keys of a chord, in the order a person presses them.
struct ModifierKey {
    KeyModifiers modifier;
    UINT vk;
};
constexpr ModifierKey kModifierKeys[] = {{kmCtrl, VK_CONTROL}, {kmAlt, VK_MENU}, {kmShift, VK_SHIFT}};

// Carries out one step on the desktop. Input is queued; the application's pump handles it.
class StepRunner {
public:
    StepRunner(const Script& S, TApplication& App, Desktop& D, const PlayOptions& Options)
        : script_(S), app_(App), desktop_(D), options_(Options) {}

    void Run(const Step& Action) {
        Desktop& d = desktop_;
        switch (Action.Kind) {
        case StepKind::Move: d.MoveMouse(Action.At.X, Action.At.Y); break;
        case StepKind::Click: d.Click(Action.At.X, Action.At.Y, Action.Button); break;
        case StepKind::Down:
            // The pointer goes to the step's point first, so that the button changes there and not
            // where the last step left it.
            d.MoveMouse(Action.At.X, Action.At.Y);
            d.PressButton(Action.Button);
            break;
        case StepKind::Up:
            d.MoveMouse(Action.At.X, Action.At.Y);
            d.ReleaseButton(Action.Button);
            break;
        case StepKind::Wheel:
            d.MoveMouse(Action.At.X, Action.At.Y);
            // WHEEL_DELTA is 120, so 3 notches turn the wheel by 360 and -1 notch by -120.
            d.Wheel(Action.Notches * WHEEL_DELTA);
            break;
        case StepKind::Key: pressChord(Action.Key); break;
        case StepKind::Type: d.TypeText(Action.Text); break;
        case StepKind::Wait: d.AdvanceTime(Action.Milliseconds); break;
        case StepKind::Shot:
            d.SaveScreenshot(Action.Text);
            // Reached only when the save did not throw, so a failed shot's path is not printed.
            written(Action.Text);
            break;
        case StepKind::Dump: dump(Action.Text); break;
        }
    }

    std::string Where(const Step& Action) const { return script_.Path + ":" + std::to_string(Action.Line) + ": "; }

private:
    // Modifiers go down first and up last, as a person holds them around the key.
    void pressChord(const KeyChord& Chord) {
        Desktop& d = desktop_;
        // The modifiers down at this moment, passed along with each key event. Ctrl+Shift+X runs:
        // Ctrl down, Shift down, X down, X up, Shift up, Ctrl up.
        KeyModifiers held = kmNone;
        for (const ModifierKey& m : kModifierKeys) {
            // A modifier that is also the chord's main key, as in Ctrl+Ctrl, is left to the main
            // key, so it is not pressed twice.
            if (!(Chord.Modifiers & m.modifier) || m.vk == Chord.VirtualKey) continue;
            held |= m.modifier;
            d.KeyDown(m.vk, held);
        }
        d.KeyDown(Chord.VirtualKey, held);
        d.KeyUp(Chord.VirtualKey, held);
        for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys); ++it) {
            // Tests held and not the chord, so a modifier skipped above is not released without
            // having been pressed.
            if (!(held & it->modifier)) continue;
            held &= ~it->modifier;
            d.KeyUp(it->vk, held);
        }
    }

    void dump(const std::string& Path) {
        const nlohmann::ordered_json report = DescribeState(desktop_, app_);
        // The replace handler puts U+FFFD in place of bytes that are not UTF-8; the default
        // handler would throw and fail the step.
        const std::string text = report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        if (Path == "-") {
            std::ostream& out = options_.Out ? *options_.Out : std::cout;
            out << text;
            // Flushed so that a reader at the other end gets the report while the run goes on.
            out.flush();
            return;
        }
        WriteOutputFile(Path, text);
        written(Path);
    }

    void written(const std::string& Path) {
        if (options_.Out) *options_.Out << Path << "\n";
    }

    const Script& script_;
    TApplication& app_;
    Desktop& desktop_;
    // A reference even to RunScript's default argument is sound: that temporary lives until the
    // call returns.
    const PlayOptions& options_;
};

// Also false once the application is terminating, whatever the form's window shows.
bool mainFormOpen(TApplication& App) {
    TForm* form = App.MainForm();
    return form && !App.Terminated() && form->HandleAllocated() && IsWindowVisible(form->Handle());
}

// Runs the next step each time the application goes idle, in its own loop or a modal one.
class IdleDriver {
public:
    IdleDriver(const Script& S, TApplication& App, Desktop& D, const PlayOptions& Options)
        : script_(S), app_(App), options_(Options), runner_(S, App, D, Options) {}

    void OnIdle(TObject*, bool& Done) {
        // Idle calls may still come after the end, while loops unwind; they must not run further
        // steps.
        if (finished_) return;
        // The status stays kPlayDone here: closing the main form is a normal end, even with steps
        // left.
        if (!mainFormOpen(app_)) {
            finished_ = true;
            return;
        }
        // Tested on the idle call after the last step, when that step's input has been handled, so
        // its effects are not cut off by Terminate.
        if (next_ == script_.Steps.size()) {
            finish(kPlayDone);
            return;
        }
        // Counted before the step runs, so an idle call made during it would take the following
        // step and not repeat this one.
        const Step& step = script_.Steps[next_++];
        try {
            runner_.Run(step);
        } catch (const Exception& e) {
            fail(step, e.Message());
            return;
        } catch (const std::bad_alloc&) {
            fail(step, "out of memory");
            return;
        }
        // The step's input is waiting: handle it before the application may wait.
        Done = false;
    }

    int Status() const { return status_; }

private:
    void fail(const Step& Action, const std::string& Message) {
        if (options_.Err) *options_.Err << runner_.Where(Action) << Message << "\n";
        finish(kPlayStepFailed);
    }
    void finish(int Status) {
        // Set before Terminate, so that an idle call coming from there would already find the run
        // finished.
        finished_ = true;
        status_ = Status;
        app_.Terminate();
    }

    const Script& script_;
    TApplication& app_;
    const PlayOptions& options_;
    StepRunner runner_;
    std::size_t next_ = 0;
    bool finished_ = false;
    int status_ = kPlayDone;
};

// The application's idle handler as it was, put back when the run ends.
class IdleHandlerScope {
public:
    // saved_ takes the old handler before the body replaces it.
    IdleHandlerScope(TApplication& App, TIdleEvent Handler) : app_(App), saved_(App.OnIdle()) {
        App.SetOnIdle(std::move(Handler));
    }
    ~IdleHandlerScope() { app_.SetOnIdle(saved_); }
    IdleHandlerScope(const IdleHandlerScope&) = delete;
    IdleHandlerScope& operator=(const IdleHandlerScope&) = delete;

private:
    TApplication& app_;
    TIdleEvent saved_;
};

} // namespace

int RunScript(const Script& S, TApplication& App, Desktop& D, const PlayOptions& Options) {
    // Must outlive the scope below: the bound handler points at the driver, and the old handler is
    // back, also after an exception, before the driver goes.
    IdleDriver driver(S, App, D, Options);
    {
        IdleHandlerScope scope(App, TIdleEvent::Bind<&IdleDriver::OnIdle>(&driver));
        App.Run();
    }
    return driver.Status();
}

} // namespace vb::play
