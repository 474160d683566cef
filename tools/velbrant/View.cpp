#include "tools/velbrant/View.h"

#include "tools/velbrant/FormFile.h"
#include "tools/velbrant/ToolError.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/menus/Menus.h"
#include "platform/look/SchemeChoice.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#ifdef VB_HAVE_X11
#include "platform/backends/x11/X11Backend.h"
#endif

#include <cstdlib>
#include <memory>
#include <ostream>

namespace vb::tool {

#ifdef VB_HAVE_X11
namespace {

// The form's first popup menu, in the order the file lists its components.
TPopupMenu* FirstPopupMenu(TComponent* Root) {
    for (int i = 0; i < Root->ComponentCount(); ++i)
        if (auto* popup = As<TPopupMenu>(Root->Components(i))) return popup;
    return nullptr;
}

} // namespace

int View(const ViewOptions& Options, std::ostream& Out, std::ostream& Err) {
    const char* display = std::getenv("DISPLAY");
    if (Options.Display.empty() && (!display || !*display))
        throw EToolError("view needs an X display, and DISPLAY is not set");
    const std::string scheme = ChooseSchemeName(Options.Scheme, true);
    std::unique_ptr<Desktop> desktop;
    try {
        desktop = CreateX11Desktop({Options.Display});
        UseScheme(*desktop, scheme);
    } catch (const Exception& e) {
        throw EToolError("view: " + e.Message());
    }
    auto app = std::make_unique<TApplication>();
    auto file = std::make_unique<TFormFile>(Options.FormPath);
    for (const TUnboundMethod& m : file->UnboundMethods()) Err << "velbrant: " << UnboundMethodWarning(m) << "\n";
    TForm* form = As<TForm>(file->Root());
    if (!form)
        throw EToolError(file->Where(file->Root()->Name()) + "the root object is a " + file->Root()->ClassName() +
                         ", not a form");
    app->InitializeForm(form);
    // A right click opens the control's own popup menu, else the form's: its first popup menu
    // when it names none.
    TPopupMenu* popup = form->PopupMenu() ? form->PopupMenu() : FirstPopupMenu(form);
    if (!form->PopupMenu()) form->SetPopupMenu(popup);
    Out << "velbrant: showing " << form->Name() << (popup ? " (right click opens " + popup->Name() + ")" : std::string())
        << "; close its window to end\n"
        << std::flush;
    form->Show();
    app->Run();
    const bool lost = !X11BackendOf(*desktop)->Connected();
    // Components go before the application object, and both before the desktop.
    file.reset();
    app.reset();
    desktop.reset();
    if (lost) throw EToolError("view: the connection to the X display was lost");
    return 0;
}

#else

int View(const ViewOptions&, std::ostream&, std::ostream&) {
    throw EToolError("view needs the X11 backend, which this build of velbrant lacks");
}

#endif

} // namespace vb::tool
