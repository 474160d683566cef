/*
 * Replays a parsed script on an application's main form. RunScript shows the form, then hands each
 * step to a StepRunner, which turns it into calls on the Desktop; the message pump runs after each
 * step, so the form has reacted before the next one begins. Screenshots and state dumps are steps
 * too and so show the result of the steps before them. A step that throws ends the run, with its
 * place in the script written to Err.
 */
#include "tools/play/Player.h"

#include "tools/play/StateReport.h"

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

    void Run(const Step& step) {
        Desktop& d = desktop_;
        switch (step.Kind) {
        case StepKind::Move: d.MoveMouse(step.At.X, step.At.Y); break;
        case StepKind::Click: d.Click(step.At.X, step.At.Y, step.Button); break;
        case StepKind::Down:
            d.MoveMouse(step.At.X, step.At.Y);
            d.PressButton(step.Button);
            break;
        case StepKind::Up:
            d.MoveMouse(step.At.X, step.At.Y);
            d.ReleaseButton(step.Button);
            break;
        case StepKind::Wheel:
            d.MoveMouse(step.At.X, step.At.Y);
            // The script counts in notches, the desktop in wheel units of WHEEL_DELTA a notch.
            d.Wheel(step.Notches * WHEEL_DELTA);
            break;
        case StepKind::Key: pressChord(step.Key); break;
        case StepKind::Type: d.TypeText(step.Text); break;
        case StepKind::Wait: d.AdvanceTime(step.Milliseconds); break;
        case StepKind::Shot:
            d.SaveScreenshot(step.Text);
            written(step.Text);
            break;
        case StepKind::Dump: dump(step.Text); break;
        }
    }

    std::string Where(const Step& step) const { return script_.Path + ":" + std::to_string(step.Line) + ": "; }

private:
    // Modifiers go down first and up last, as a person holds them around the key.
    void pressChord(const KeyChord& chord) {
        Desktop& d = desktop_;
        KeyModifiers held = kmNone;
        // Ctrl+Shift+S sends Ctrl down with {Ctrl}, Shift down with {Ctrl, Shift}, then S. Each
        // KeyDown already counts its own key in held, and each KeyUp in the second loop no longer
        // does.
        for (const ModifierKey& m : kModifierKeys) {
            // A chord whose key is itself a modifier must not press that key twice.
            if (!(chord.Modifiers & m.modifier) || m.vk == chord.VirtualKey) continue;
            held |= m.modifier;
            d.KeyDown(m.vk, held);
        }
        d.KeyDown(chord.VirtualKey, held);
        d.KeyUp(chord.VirtualKey, held);
        for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys); ++it) {
            if (!(held & it->modifier)) continue;
            held &= ~it->modifier;
            d.KeyUp(it->vk, held);
        }
    }

    void dump(const std::string& path) {
        const nlohmann::ordered_json report = DescribeState(desktop_, app_);
        // The replace handler writes U+FFFD for bytes that are not UTF-8, where the default
        // handler would throw and fail the step.
        const std::string text = report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        if (path == "-") {
            std::ostream& out = options_.Out ? *options_.Out : std::cout;
            out << text;
            out.flush();
            return;
        }
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) throw EFCreateError("Cannot create file \"" + path + "\"");
        file << text;
        // Flushing here brings a write error out as an exception; the destructor would drop it.
        if (!file.flush()) throw EFCreateError("Cannot write file \"" + path + "\"");
        written(path);
    }

    void written(const std::string& path) {
        if (options_.Out) *options_.Out << path << "\n";
    }

    // Held by reference, so all four must outlive the runner.
    const Script& script_;
    TApplication& app_;
    Desktop& desktop_;
    const PlayOptions& options_;
};

// A step may close or hide the form or end the application, so all of these are tested again
// before each step.
bool mainFormOpen(TApplication& App) {
    TForm* form = App.MainForm();
    return form && !App.Terminated() && form->HandleAllocated() && IsWindowVisible(form->Handle());
}

} // namespace

int RunScript(const Script& S, TApplication& App, Desktop& D, const PlayOptions& Options) {
    StepRunner runner(S, App, D, Options);
    if (App.MainForm() && App.ShowMainForm()) App.MainForm()->Show();
    App.ProcessMessages();
    for (const Step& step : S.Steps) {
        // Closing the form is a normal end: the remaining steps are skipped and the result is
        // still kPlayDone.
        if (!mainFormOpen(App)) break;
        try {
            runner.Run(step);
        } catch (const Exception& e) {
            if (Options.Err) *Options.Err << runner.Where(step) << e.Message() << "\n";
            return kPlayStepFailed;
        } catch (const std::bad_alloc&) {
            if (Options.Err) *Options.Err << runner.Where(step) << "out of memory\n";
            return kPlayStepFailed;
        }
        App.ProcessMessages();
    }
    return kPlayDone;
}

} // namespace vb::play
