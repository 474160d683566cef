/*
 * Builds a popup menu in code, without a form description, shows it on a small in-memory desktop
 * and saves the screen as popup.png.
 */
#include <velbrant/components/Velbrant.h>
#include <velbrant/platform/backends/headless/HeadlessBackend.h>
#include <velbrant/platform/forms/Application.h>
#include <velbrant/platform/forms/Form.h>

#include <cstdio>
#include <exception>

int main() {
    try {
        auto desktop = vb::CreateHeadlessDesktop({.width = 240, .height = 140});
        vb::TApplication app;
        auto* form = new vb::TForm(&app);       // owned and freed by the application
        // The form is passed as the menu's owner, so the menu is not deleted here either.
        auto* menu = new vb::TKvBarPopupMenu(form);
        menu->Bar()->SetGradientStart(vb::clNavy);
        menu->Bar()->BarCaption()->SetCaption("Files");
        menu->Separators()->SetSeparatorStyle(vb::ssCaption); // separators show their caption
        menu->AddItem("&Open...", "Ctrl+O", -1, [] { std::puts("open"); });
        menu->AddItem("&Save", "Ctrl+S");
        menu->AddSeparator("Clipboard");
        menu->AddItem("Cu&t", "Ctrl+X");
        menu->AddItem("&Copy", "Ctrl+C");
        menu->Popup(20, 20);
        // Popup returns before the menu is finished; handling the messages drives it, so the
        // screenshot has to come after this call.
        app.ProcessMessages();
        desktop->SaveScreenshot("popup.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "code_program: %s\n", e.what());
        return 1;
    }
}
