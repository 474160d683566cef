#include "tools/velbrant/View.h"

#include "tools/velbrant/FileWatch.h"
#include "tools/velbrant/FormFile.h"
#include "tools/velbrant/ToolError.h"

#include "platform/accessibility/AccessibilityBridge.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/look/SchemeChoice.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include "platform/backends/native/NativeDesktop.h"
#ifdef VB_HAVE_X11
#include "platform/backends/x11/X11Backend.h"
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>

namespace vb::tool {

namespace {

// The form's first popup menu, in the order the file lists its components.
TPopupMenu* FirstPopupMenu(TComponent* Root) {
    for (int i = 0; i < Root->ComponentCount(); ++i)
        if (auto* popup = As<TPopupMenu>(Root->Components(i))) return popup;
    return nullptr;
}

// The menus open on the form, by the names of what shows them, to be opened again on the next
// form read from the same file.
struct OpenMenus {
    std::string popup;   // the popup menu's name; empty for a drop-down of the menu bar
    TPoint point;        // where the popup opened
    int barIndex = -1;   // the bar item whose drop-down is open
    // For each open level, the name of its selected item (empty for none or an item without a
    // name); an item with the next level open is the one whose submenu shows.
    std::vector<std::string> selected;

    bool Any() const { return !popup.empty() || barIndex >= 0; }
};

OpenMenus NoteOpenMenus(TForm* Form) {
    OpenMenus open;
    MenuSystem* menus = MenuSystem::Instance();
    if (!menus || !menus->IsTracking() || menus->LevelCount() == 0) return open;
    if (auto* popup = As<TPopupMenu>(menus->TrackingMenu())) {
        if (popup->Owner() != Form || popup->Name().empty()) return open;
        open.popup = popup->Name();
        open.point = popup->PopupPoint();
    } else if (Form->HandleAllocated() && menus->TrackingBarForm() == Form->Handle()) {
        open.barIndex = menus->BarSelected(Form->Handle());
    }
    for (int i = 0; i < menus->LevelCount(); ++i) {
        const MenuLevelInfo level = menus->Level(i);
        std::string name;
        if (level.selected >= 0 && level.layout && level.selected < static_cast<int>(level.layout->slots.size()))
            name = level.layout->slots[static_cast<std::size_t>(level.selected)].item->Name();
        open.selected.push_back(name);
    }
    return open;
}

void ReopenMenus(TForm* Form, const OpenMenus& Open) {
    if (!Open.Any()) return;
    MenuSystem& menus = MenuSystem::Get();
    if (!Open.popup.empty()) {
        auto* popup = As<TPopupMenu>(Form->FindComponent(Open.popup));
        if (!popup) return;
        popup->Popup(Open.point.X, Open.point.Y);
    } else {
        menus.OpenBarItem(Form->Handle(), Open.barIndex, false);
    }
    // Each level as it was: its item selected, and the submenu that was open opened again.
    for (std::size_t i = 0; i < Open.selected.size(); ++i) {
        const auto* item = As<TMenuItem>(Open.selected[i].empty() ? nullptr : Form->FindComponent(Open.selected[i]));
        int level = -1, slot = -1;
        if (!item || !menus.FindOpenItem(item, level, slot) || level != static_cast<int>(i)) return;
        if (!menus.SelectOpenItem(level, slot, i + 1 < Open.selected.size())) return;
    }
}

// Shows the form of a file, and with --watch the file's next good version in its place.
class Viewer {
public:
    Viewer(const ViewOptions& Options, TApplication& App, std::ostream& Out, std::ostream& Err)
        : options_(Options), app_(App), out_(Out), err_(Err) {}
    ~Viewer() {
        // The form goes before the watch that could replace it.
        file_.reset();
    }

    // Reads the file and shows its form; the reader's errors pass through.
    void ShowFirst() {
        std::string text = ReadFileText(options_.FormPath);
        auto file = std::make_unique<TFormFile>(options_.FormPath, text);
        lastText_ = std::move(text);
        TForm* form = show(std::move(file));
        TPopupMenu* popup = form->PopupMenu();
        out_ << "velbrant: showing " << form->Name() << (popup ? " (right click opens " + popup->Name() + ")" : std::string())
             << (options_.Watch ? "; reloading when the file changes" : "") << "; close its window to end\n"
             << std::flush;
    }

    // Reads the file again when its content changed; a file that does not read leaves the form
    // on screen as it was, and says why.
    void Reload() {
        std::string text;
        std::unique_ptr<TFormFile> file;
        try {
            text = ReadFileText(options_.FormPath);
            if (text == lastText_) return;
            lastText_ = text;
            file = std::make_unique<TFormFile>(options_.FormPath, text);
            checkForm(*file);
        } catch (const EFOpenError& e) {
            // Deleted and not yet written again: the next save shows.
            if (!std::filesystem::exists(options_.FormPath)) return;
            lastText_.clear();
            err_ << "velbrant: " << e.Message() << "; still showing the last form that read\n" << std::flush;
            return;
        } catch (const Exception& e) {
            err_ << "velbrant: " << e.Message() << "; still showing the last form that read\n" << std::flush;
            return;
        } catch (const std::bad_alloc&) {
            err_ << "velbrant: " << options_.FormPath << ": out of memory; still showing the last form that read\n"
                 << std::flush;
            return;
        }
        TForm* old = As<TForm>(file_->Root());
        const OpenMenus open = NoteOpenMenus(old);
        const TPoint place{old->Left(), old->Top()};
        if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
        // The old form goes first, so that the new one is the application's main form.
        file_.reset();
        TForm* form = show(std::move(file), &place);
        ReopenMenus(form, open);
        out_ << "velbrant: reloaded " << options_.FormPath << " (" << form->Name() << ")\n" << std::flush;
    }

private:
    void checkForm(const TFormFile& File) const {
        if (!As<TForm>(File.Root()))
            throw EToolError(File.Where(File.Root()->Name()) + "the root object is a " + File.Root()->ClassName() +
                             ", not a form");
    }

    TForm* show(std::unique_ptr<TFormFile> File, const TPoint* Place = nullptr) {
        checkForm(*File);
        for (const TUnboundMethod& m : File->UnboundMethods()) err_ << "velbrant: " << UnboundMethodWarning(m) << "\n";
        file_ = std::move(File);
        TForm* form = As<TForm>(file_->Root());
        app_.InitializeForm(form);
        // A right click opens the control's own popup menu, else the form's: its first popup menu
        // when it names none.
        if (!form->PopupMenu()) form->SetPopupMenu(FirstPopupMenu(form));
        // A form read again stays where the first one was put (by the user, or the window manager).
        if (Place) form->SetBounds(Place->X, Place->Y, form->Width(), form->Height());
        form->Show();
        return form;
    }

    const ViewOptions& options_;
    TApplication& app_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<TFormFile> file_;
    std::string lastText_; // the text last read, good or not
};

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
    auto viewer = std::make_unique<Viewer>(Options, *app, Out, Err);
    viewer->ShowFirst();
    if (Options.Watch) {
        // An editor's save is a few writes close together: the form is read once they settle.
        Viewer* v = viewer.get();
        desktop->AddWatch(std::make_unique<FileWatch>(Options.FormPath, std::chrono::milliseconds(150), [v] { v->Reload(); }));
    }
    AccessibilityBridge::Start();
    app->Run();
    const std::string lost = LostDisplay(*desktop);
    // Components go before the application object, and both before the desktop.
    viewer.reset();
    app.reset();
    desktop.reset();
    if (!lost.empty()) throw EToolError("view: " + lost);
    return 0;
}

} // namespace vb::tool
