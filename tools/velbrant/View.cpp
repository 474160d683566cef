#include "tools/velbrant/View.h"

#include "tools/velbrant/FormFile.h"
#include "tools/velbrant/ToolError.h"

#include "platform/accessibility/AccessibilityBridge.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/menus/Menus.h"
#include "platform/look/SchemeChoice.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include "platform/backends/native/NativeDesktop.h"
#ifdef VB_HAVE_X11
#include "platform/backends/x11/X11Backend.h"
#endif

#include <cstdlib>
#include <memory>
#include <ostream>

namespace vb::tool {

namespace {

// The form's first popup menu, in the order the file lists its components.
TPopupMenu* FirstPopupMenu(TComponent* Root) {
    for (int i = 0; i < Root->ComponentCount(); ++i)
        if (auto* popup = As<TPopupMenu>(Root->Components(i))) return popup;
    return nullptr;
}

} // namespace

int View(const ViewOptions& Options, std::ostream& Out, std::ostream& Err) {
    const std::string scheme = ChooseSchemeName(Options.Scheme, true);
    std::unique_ptr<Desktop> desktop;
    try {
        if (!Options.Display.empty()) {
#ifdef VB_HAVE_X11
            desktop = CreateX11Desktop({Options.Display});
#else
            throw EToolError("view --display needs the X11 backend, which this build of velbrant lacks");
#endif
        } else {
            const BackendChoice choice = ChooseBackend();
            if (choice.kind == BackendKind::Headless)
                throw EToolError(choice.fromOverride ? "view needs real windows, and VELBRANT_BACKEND is headless"
                                                     : "view needs a display, and neither WAYLAND_DISPLAY nor DISPLAY is set");
            desktop = CreateDesktopOn(choice.kind);
        }
        UseScheme(*desktop, scheme);
    } catch (const EToolError&) {
        throw;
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
    AccessibilityBridge::Start();
    app->Run();
    const std::string lost = LostDisplay(*desktop);
    // Components go before the application object, and both before the desktop.
    file.reset();
    app.reset();
    desktop.reset();
    if (!lost.empty()) throw EToolError("view: " + lost);
    return 0;
}

} // namespace vb::tool
