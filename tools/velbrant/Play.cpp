/*
 * Plays a script against a form on a headless desktop. The script is parsed before anything else
 * is made; then come desktop, scheme, application and form file, in that order, and the form is
 * initialised before the script's steps run.
 */
#include "tools/velbrant/Play.h"

#include "tools/velbrant/FormFile.h"
#include "tools/velbrant/ToolError.h"

#include "drive/play/Player.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/look/SchemeChoice.h"

#include <memory>
#include <ostream>
#include <sstream>

namespace vb::tool {

int PlayForm(const PlayFormOptions& Options, std::ostream& Out, std::ostream& Err) {
    play::Script script;
    try {
        // A script that does not parse ends here, before there is a desktop or application to take
        // down.
        script = play::ReadScript(Options.ScriptPath);
    } catch (const play::EScriptError& e) {
        Err << "velbrant: " << e.Message() << "\n";
        return play::kPlayBadScript;
    }
    // Components go before the application object, and both before the desktop.
    const std::string scheme = ChooseSchemeName(Options.Scheme, false);
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop(DesktopOptions{Options.Screen.cx, Options.Screen.cy, Options.PixelsPerInch});
    UseScheme(*desktop, scheme);
    auto app = std::make_unique<TApplication>();
    std::unique_ptr<TFormFile> file;
    // Declared after the three owners, so it is destroyed before them, also when a throw below
    // leaves the function.
    struct Teardown {
        std::unique_ptr<TFormFile>& file;
        std::unique_ptr<TApplication>& app;
        ~Teardown() {
            file.reset();
            app.reset();
        }
    } teardown{file, app};

    file = std::make_unique<TFormFile>(Options.FormPath);
    for (const TUnboundMethod& m : file->UnboundMethods()) Err << "velbrant: " << UnboundMethodWarning(m) << "\n";
    auto* form = As<TForm>(file->Root());
    if (!form)
        throw EToolError(file->Where(file->Root()->Name()) + "the root object is a " + file->Root()->ClassName() +
                         ", not a form");
    app->InitializeForm(form);
    // Messages are collected so that the prefix is written only when there is some text.
    std::ostringstream failure;
    const int status = play::RunScript(script, *app, *desktop, {&Out, &failure});
    if (!failure.str().empty()) Err << "velbrant: " << failure.str();
    return status;
}

} // namespace vb::tool
