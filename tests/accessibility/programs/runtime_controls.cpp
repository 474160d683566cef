// A form whose buttons make, move and free a control after the form is shown, on real X11
// windows with the accessibility bridge started: what atspi_runtime.py reads over the bus. "Add"
// makes the button "Made at run time" in the panel "Holder", "Move" moves it between the panel
// and the form, "Free" frees it.
#include "platform/accessibility/AccessibilityBridge.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/forms/Application.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"

#include <cstdio>
#include <exception>

using namespace vb;

namespace {

TButton* MakeButton(TForm* Form, const char* Caption, int Top) {
    auto* b = new TButton(Form);
    b->SetCaption(Caption);
    b->SetBounds(8, Top, 100, 28);
    b->SetParent(Form);
    return b;
}

} // namespace

int main() {
    try {
        auto desktop = CreateX11Desktop();
        TApplication app;
        app.SetTitle("Runtime Controls");
        auto* form = new TForm(&app);
        form->SetCaption("Runtime Controls");
        form->SetBounds(100, 100, 420, 260);
        auto* panel = new TPanel(form);
        panel->SetCaption("Holder");
        panel->SetBounds(140, 8, 260, 200);
        panel->SetParent(form);
        TButton* made = nullptr;
        MakeButton(form, "Add", 8)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) {
            if (made) return;
            made = new TButton(form);
            made->SetCaption("Made at run time");
            made->SetBounds(8, 160, 160, 28);
            made->SetParent(panel);
        }));
        MakeButton(form, "Move", 44)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) {
            if (made) made->SetParent(made->Parent() == panel ? static_cast<TWinControl*>(form) : panel);
        }));
        MakeButton(form, "Free", 80)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) {
            delete made;
            made = nullptr;
        }));
        form->Show();
        AccessibilityBridge::Start();
        app.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "runtime_controls: %s\n", e.what());
        return 1;
    }
    return 0;
}
