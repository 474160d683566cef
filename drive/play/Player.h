#pragma once
// The player: runs a script (Script.h) on a program's own application and desktop, feeding the
// desktop the input a person would give.
//
// A program that wants a --play option of its own creates its desktop, its application and its
// main form as it always does, reads the script (ReadScript: a bad line raises EScriptError, to
// be reported with exit status 2 before anything runs) and hands over to RunScript instead of
// calling Application->Run():
//
//     const play::Script script = play::ReadScript(path);   // before the form is even made
//     ...
//     Application->CreateForm(Form1);
//     return play::RunScript(script, *Application, *desktop, {&std::cout, &std::cerr});
//
// RunScript shows the main form and runs the application. Each time the application goes idle
// (its own loop, or a modal loop such as a message box or a dialog's Execute), the next step
// runs; the application's pump then handles what the step caused until it is idle again. After
// the last step the run ends (the application terminates). When the main form closes first, the
// run ends there and the remaining steps are not run.
#include "drive/play/Script.h"

#include <iosfwd>

namespace vb {
class Desktop;
class TApplication;
} // namespace vb

namespace vb::play {

struct PlayOptions {
    // Every file a shot or dump step writes is printed here, one path a line; null prints none.
    // "dump -" writes its report here (to standard output when Out is null).
    std::ostream* Out = nullptr;
    // The message of a step that failed ("SCRIPT:LINE: Cannot create file ..."); null prints none.
    std::ostream* Err = nullptr;
};

// The exit status of a run.
inline constexpr int kPlayDone = 0;         // every step ran, or the main form closed
inline constexpr int kPlayStepFailed = 1;   // a step could not be done (a file not written)
inline constexpr int kPlayBadScript = 2;    // the script did not parse (ReadScript's EScriptError)

// Runs Script on App (whose main form is made already) and D, which must be the current desktop.
// Returns kPlayDone or kPlayStepFailed; a failed step ends the run there.
int RunScript(const Script& S, TApplication& App, Desktop& D, const PlayOptions& Options = {});

} // namespace vb::play
