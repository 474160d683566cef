#include <velbrant/components/Velbrant.h>
#include <velbrant/platform/backends/x11/X11Backend.h>
#include <velbrant/platform/forms/Application.h>
#include <velbrant/platform/forms/Dialogs.h>
#include <velbrant/platform/forms/Form.h>

#include <cstdio>
#include <exception>

int main() {
    try {
        auto desktop = vb::CreateX11Desktop();  // the one desktop: real windows on $DISPLAY
        vb::TApplication app;                   // the one application object
        auto* form = new vb::TForm(&app);       // owned and freed by the application
        form->SetCaption("My program");
        form->SetBounds(100, 100, 400, 300);
        auto* menu = new vb::TKvBarMainMenu(form);
        menu->Bar()->SetGradientStart(vb::clNavy);
        menu->Bar()->BarCaption()->SetCaption("My program");
        vb::TMenuItem* file = menu->AddItem("&File"); // its drop-down carries the bar
        file->AddItem("&Hello", "Ctrl+H", -1, [] { vb::ShowMessage("Hello from a bar menu"); });
        file->AddSeparator();
        file->AddItem("E&xit", "Alt+F4", -1, [form] { form->Close(); });
        form->SetMenu(menu);
        auto* popup = new vb::TKvBarPopupMenu(form); // a right click on the form opens it
        popup->Bar()->BarCaption()->SetCaption("Edit");
        popup->AddItem("Cu&t", "Ctrl+X");
        popup->AddItem("&Copy", "Ctrl+C");
        form->SetPopupMenu(popup);
        form->Show();
        app.Run();                              // until the form is closed: the first form shown is the main form
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_program: %s\n", e.what());
        return 1;
    }
}
