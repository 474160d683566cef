#include <velbrant/components/Velbrant.h>
#include <velbrant/platform/backends/headless/HeadlessBackend.h>
#include <velbrant/platform/forms/Application.h>
#include <velbrant/platform/forms/Form.h>

#include <cstdio>
#include <exception>

int main() {
    try {
        auto desktop = vb::CreateHeadlessDesktop(); // the one desktop (1024 x 768, in memory)
        vb::TApplication app;                       // the one application object
        vb::RegisterVelbrantClasses();              // form files may now name TKvBarPopupMenu, TKvBarMainMenu
        vb::TForm* form = nullptr;
        app.CreateForm(form);                       // reads the TForm built in with vb_embed_forms
        form->Show();
        auto* menu = vb::As<vb::TKvBarPopupMenu>(form->FindComponent("ToolMenu"));
        menu->Popup(100, 100);                      // returns at once; the message pump drives the menu
        app.ProcessMessages();
        desktop->SaveScreenshot("menu.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "form_program: %s\n", e.what());
        return 1;
    }
}
