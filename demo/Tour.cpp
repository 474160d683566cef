/*
 * Drives the application by scripted input, saves a picture after each named step and ends with an
 * HTML page of them. The steps are lists of small phases, and the application's idle event starts
 * one phase per call, so the input of one is handled before the next begins. next_ and phase_ hold
 * the place between calls, also when a modal loop makes them. Later steps rely on the menus, check
 * boxes and dialogs as earlier ones left them, so their order matters. An exception in a phase is
 * kept, ends the loop and is raised again from Run.
 */
#include "demo/Tour.h"

#include "demo/Unit1.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <exception>
#include <filesystem>
#include <functional>

namespace vb {
namespace {

namespace fs = std::filesystem;

using Phase = std::function<void()>;

// An empty name marks a step that takes no picture. phases is not fixed once planned: later adds
// to the step that is running.
struct Step {
    std::string name;  // file name without .png
    std::string text;
    std::vector<Phase> phases;
};

// Covers text and double-quoted attribute values, which is what writeIndex needs; a single quote
// passes unchanged, so no attribute may be put in single quotes. Some step texts contain double
// quotes, which would otherwise end the alt attribute early.
std::string htmlEscape(const std::string& S) {
    std::string out;
    for (char c : S) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Good for one Run: plan appends to steps_, and neither the position nor the pictures are reset.
class Tour {
public:
    Tour(TApplication& App, Desktop& D, const fs::path& Folder) : app_(App), desktop_(D), folder_(Folder) {}

    TourResult Run() {
        fs::create_directories(folder_);
        plan();
        app_.SetOnIdle(TIdleEvent::Bind<&Tour::idle>(this));
        // The handler is bound to this object, which RunTour makes as a temporary, so it has to
        // come off on every way out, the throws below included.
        struct Restore {
            TApplication& app;
            ~Restore() { app.SetOnIdle({}); }
        } restore{app_};
        app_.Run();
        // This goes first: a failure also stops the tour short, and the check below would hide its
        // cause behind the general message.
        if (failure_) std::rethrow_exception(failure_);
        // Exit may end the loop before another idle call can count the last step as done, so
        // having started all its phases is enough: with 25 steps, next_ 24 and phase_ 2. A form
        // closed during the third step leaves next_ at 2, and the message says step 3 of 25.
        const bool finished = next_ >= steps_.size() ||
                              (next_ + 1 == steps_.size() && phase_ == steps_.back().phases.size());
        if (!finished)
            throw EInvalidOperation("The tour ended early, at step " + std::to_string(next_ + 1) + " of " +
                                    std::to_string(steps_.size()));
        // Reached only by a finished tour; one that fails leaves the pictures taken so far and
        // writes no index.
        result_.index = writeIndex();
        return result_;
    }

private:
    // ---- The steps -----------------------------------------------------------------------------

    void plan() {
        // The phases run after plan has returned. They may still use f because it refers to the
        // form itself; a local value captured the same way would be gone. Menu items go by name,
        // as their places are known only once the menu is open.
        TForm1& f = *Form1;
        add("01-form", "The demo's window as it opens: three panels, check boxes and buttons, the main menu, and "
                       "the preview of the last bar (still empty).",
            {[] {}});
        add("02-toolmenu", "A right click on the first panel opens the tool menu (KvBarPopupMenu1): a stretched "
                           "evening sky over a gradient, the cog picture, the caption read upwards; Copy is hovered.",
            {[&] { rightClick(f.Panel1); }, [&] { hover("mnuCopy"); }});
        add("03-toolmenu-search", "The same menu with Search hovered; its bar, fresh in the buffer, shows in the preview.",
            {[&] { hover("mnuSearch"); }});
        add("04-sample-submenu", "The second panel's menu (KvBarPopupMenu2): checkerboard over a gradient and the "
                                 "emblem; its submenu Sample is open with an item hovered.",
            {[&] { key(VK_ESCAPE); }, [&] { rightClick(f.Panel2); }, [&] { hover("MenuItem2"); },
             [&] { hover("SomemoreitemsItem21"); }});
        add("05-custom-items", "Sample Custom drawn items: items and separators painted by the demo itself, with a "
                               "gradient to each item's own colour when selected.",
            {[&] { hover("SampleCustomdrawnitems1"); }, [&] { hover("mnuCustom3"); }});
        add("06-custom-items-last", "Another custom drawn item selected: its gradient runs to teal.",
            {[&] { hover("mnuCustom7"); }});
        add("07-pattern-bar", "The third panel's menu (KvBarPopupMenu3): the bar drawn entirely by the demo (a "
                              "rounded rectangle in a red and yellow pattern) and captioned separators.",
            {[&] { key(VK_ESCAPE); }, [&] { key(VK_ESCAPE); }, [&] { rightClick(f.Panel3); },
             [&] { hover("Asyoucansee1"); }});
        add("08-main-file", "The main menu's File drop-down, its bar on the right with the emblem and the striped "
                            "background; Open is hovered.",
            {[&] { key(VK_ESCAPE); }, [&] { clickBar(0); }, [&] { hover("Open1"); }});
        add("09-main-edit", "The Edit drop-down: only the first visible drop-down carries the bar.",
            {[&] { hoverBar(1); }, [&] { hover("Copy1"); }});
        add("10-main-windows", "The Windows drop-down with its mnemonic items.", {[&] { hoverBar(3); }, [&] { hover("Editor11"); }});
        add("11-main-help-web", "Help, then Web: a submenu with captioned separators.",
            {[&] { hoverBar(4); }, [&] { hover("Web1"); }, [&] { hover("Downloadlatestversion1"); }});
        // Three Escapes: one for the Web submenu, one for the Help drop-down, one for the menu bar
        // itself.
        add("12-checkbox1", "\"MainMenu menu bar visible\" checked: the File drop-down has no bar.",
            {[&] { key(VK_ESCAPE); }, [&] { key(VK_ESCAPE); }, [&] { key(VK_ESCAPE); }, [&] { click(f.CheckBox1); },
             [&] { clickBar(0); }, [&] { hover("Open1"); }});
        // CheckBox1 is clicked again to undo the step before, so the picture shows one setting
        // alone. With File hidden, position 0 on the bar is Edit, hence the item hovered is one of
        // Edit's.
        add("13-checkbox2", "Checked again off, then \"File menu\" checked: File is hidden, Edit is the first "
                            "drop-down and carries the bar.",
            {[&] { key(VK_ESCAPE); }, [&] { key(VK_ESCAPE); }, [&] { click(f.CheckBox1); }, [&] { click(f.CheckBox2); },
             [&] { clickBar(0); }, [&] { hover("Cut1"); }});
        add("14-checkbox3", "\"File menu\" off and 'Remove \"New..\"' checked: File is back without New, its bar "
                            "measured again.",
            {[&] { key(VK_ESCAPE); }, [&] { key(VK_ESCAPE); }, [&] { click(f.CheckBox2); }, [&] { click(f.CheckBox3); },
             [&] { clickBar(0); }, [&] { hover("Open1"); }});
        add("15-checkbox4", "\"Use System Font\" checked: \"Change menu font\" is disabled and the third panel's "
                            "menu uses the system font.",
            {[&] { key(VK_ESCAPE); }, [&] { key(VK_ESCAPE); }, [&] { click(f.CheckBox3); }, [&] { click(f.CheckBox4); },
             [&] { rightClick(f.Panel3); }, [&] { hover("through1"); }});
        // Unchecking CheckBox4 matters further on as well: while it is checked Button2 is
        // disabled, and the font dialog step has to click that button.
        add("16-button1", "\"Use System Font\" off again, then \"Free DoubleBuffer Resources\": every bar buffer is "
                          "freed and the preview is cleared.",
            {[&] { key(VK_ESCAPE); }, [&] { click(f.CheckBox4); }, [&] { click(f.Button1); }});
        add("17-enabled-off", "\"Enabled\" clicked in the tool menu: reopened, it has no bar, no first separator, and "
                              "its separators named by the handler lose their captions.",
            {[&] { rightClick(f.Panel1); }, [&] { clickItem("mnuEnabled"); }, [&] { rightClick(f.Panel1); },
             [&] { hover("mnuCut"); }});
        add("18-enabled-on", "\"Enabled\" clicked again: the bar and every caption are back, \"Selection\" too, "
                             "which started disabled.",
            {[&] { clickItem("mnuEnabled"); }, [&] { rightClick(f.Panel1); }, [&] { hover("mnuSelectAll"); }});
        add("19-font-dialog", "\"Change menu font\" opens the font dialog with the third menu's font.",
            {[&] { key(VK_ESCAPE); }, [&] { click(f.Button2); }});
        add("20-font-dialog-choice", "A family and a size typed in the dialog, the style set back to Regular.",
            {[&] { chooseFont("Liberation Sans", "9"); }});
        add("21-font-chosen", "OK: the third panel's menu in the chosen font.",
            {[&] { pressDialogButton("OK"); }, [&] { rightClick(f.Panel3); }, [&] { hover("Asyoucansee1"); }});
        add("22-about", "Help, About: the about box with its two lines.",
            {[&] { key(VK_ESCAPE); }, [&] { clickBar(4); }, [&] { clickItem("About1"); }});
        add("23-cut", "The tool menu's Cut clicked: the message names the item's caption.",
            {[&] { key(VK_RETURN); }, [&] { rightClick(f.Panel1); }, [&] { clickItem("mnuCut"); }});
        // checkLaunch is a phase of its own, so the click has been handled before it looks, and a
        // missing launch ends the tour before the picture.
        add("24-download", "Help, Web, \"Download latest version...\": the address goes to the desktop's opener as "
                           "an argument vector (recorded here, not run): " +
                               std::string("xdg-open ") + demo_text::kDownloadAddress + ".",
            {[&] { key(VK_RETURN); }, [&] { clickBar(4); }, [&] { hover("Web1"); },
             [&] { clickItem("Downloadlatestversion1"); }, [&] { checkLaunch(); }});
        // The last step: File, Exit closes the form and ends the run.
        add("", "", {[&] { clickBar(0); }, [&] { clickItem("Exit2"); }});
    }

    void add(std::string Name, std::string Text, std::vector<Phase> Phases) {
        steps_.push_back({std::move(Name), std::move(Text), std::move(Phases)});
    }

    // ---- Running -------------------------------------------------------------------------------

    // Runs whenever the application (or a modal loop inside it) has nothing left to do: the step
    // before is complete, so its picture is taken; then the next phase's input goes in.
    void idle(TObject*, bool& Done) {
        // Asks for another idle call even when no message arrives, without which the tour would
        // stand still between phases.
        Done = false;
        // Calls can still come after a failure while the loops wind down; they give no more input
        // and only repeat the request to end.
        if (failure_) {
            app_.Terminate();
            return;
        }
        try {
            if (next_ >= steps_.size()) {
                app_.Terminate();
                return;
            }
            Step& step = steps_[next_];
            // The count is read afresh on each call, since a hover in the last phase adds one
            // more: 02-toolmenu is planned with two phases but its picture comes after three.
            if (phase_ == step.phases.size()) {
                if (!step.name.empty()) shoot(step);
                ++next_;
                phase_ = 0;
                return;
            }
            // A copy, because later inserts into this same vector and may move the function while
            // it runs. phase_ goes up before the call, so it already points behind the running
            // phase when later uses it.
            const Phase phase = step.phases[phase_++];
            phase();
        } catch (...) {
            failure_ = std::current_exception();
            app_.Terminate();
        }
    }

    void shoot(const Step& Shot) {
        const fs::path path = folder_ / (Shot.name + ".png");
        desktop_.SaveScreenshot(path.string());
        result_.shots.push_back({path.string(), Shot.text});
    }

    std::string writeIndex() {
        const fs::path path = folder_ / "index.html";
        TOutputFile file(path.string());
        std::ostream& out = file.Stream();
        out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            << "<title>Velbrant Demo: the tour</title>\n"
            << "<style>body{font-family:sans-serif;margin:2em;background:#f4f4f4}"
               "figure{margin:0 0 2.5em 0}img{border:1px solid #999;max-width:100%}"
               "figcaption{margin:.4em 0;max-width:60em}</style>\n</head>\n<body>\n"
            << "<h1>Velbrant Demo: the tour</h1>\n";
        int n = 0;
        for (const TourShot& shot : result_.shots) {
            // Only the bare file name goes in, so the folder can be moved as a whole:
            // out/01-form.png becomes 01-form.png. Inside the loop this name hides the output
            // file.
            const std::string file = fs::path(shot.file).filename().string();
            out << "<figure id=\"" << htmlEscape(fs::path(shot.file).stem().string()) << "\">\n"
                << "<figcaption>" << ++n << ". " << htmlEscape(shot.text) << "</figcaption>\n"
                << "<img src=\"" << htmlEscape(file) << "\" alt=\"" << htmlEscape(shot.text) << "\">\n</figure>\n";
        }
        out << "</body>\n</html>\n";
        file.Commit();
        return path.string();
    }

    // ---- Input ---------------------------------------------------------------------------------

    static TPoint centre(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

    TPoint controlPoint(TControl* Control, int X, int Y) { return Control->ClientToScreen(Point(X, Y)); }

    void click(TControl* Control) {
        const TPoint p = controlPoint(Control, Control->Width() / 2, Control->Height() / 2);
        desktop_.Click(p.X, p.Y);
    }
    // A right click on a panel, in its empty part left of the caption.
    void rightClick(TControl* Control) {
        const TPoint p = controlPoint(Control, Control->Width() * 2 / 3, Control->Height() - 10);
        desktop_.Click(p.X, p.Y, MouseButton::Right);
    }
    void key(UINT Key) { desktop_.PressKey(Key); }

    TMenuItem* item(const std::string& Name) {
        auto* found = As<TMenuItem>(Form1->FindComponent(Name));
        if (!found) throw EInvalidOperation("The tour names a menu item " + Name + " that the form does not have");
        return found;
    }
    // Finds the open level whose parent is the item's parent, then asks its layout for the item's
    // slot. An item whose menu is closed raises the same error as one the menu leaves out, so an
    // earlier phase has to open the menu.
    TRect itemRect(const std::string& Name) {
        TMenuItem* target = item(Name);
        MenuSystem& menus = MenuSystem::Get();
        for (int i = 0; i < menus.LevelCount(); ++i) {
            const MenuLevelInfo level = menus.Level(i);
            if (level.parent != target->Parent()) continue;
            const int slot = level.layout->IndexOf(target);
            if (slot < 0) break;
            return menus.OpenItemScreenRect(i, slot);
        }
        throw EInvalidOperation("The tour expected the menu item " + Name + " to be shown");
    }
    // Runs Then once the input of this phase has been handled, before the step's next phase.
    void later(Phase Then) {
        // Call it only from a running phase, as next_ must name the current step. In
        // 04-sample-submenu the third phase runs with phase_ at 3, so the wait goes in at index 3
        // and the last hover moves to 4.
        std::vector<Phase>& phases = steps_[next_].phases;
        phases.insert(phases.begin() + static_cast<std::ptrdiff_t>(phase_), std::move(Then));
    }
    // The pointer onto an item; once the menu has seen it, the submenu delay passes.
    void hover(const std::string& Name) {
        const TPoint p = centre(itemRect(Name));
        desktop_.MoveMouse(p.X, p.Y);
        later([this] { desktop_.AdvanceTime(MenuSystem::kSubmenuDelay); });
    }
    void clickItem(const std::string& Name) {
        const TPoint p = centre(itemRect(Name));
        desktop_.Click(p.X, p.Y);
    }
    TPoint barPoint(int Index) {
        const HWND window = Form1->Handle();
        const TRect item = MenuSystem::Get().BarItemScreenRect(window, Index);
        if (item.IsEmpty())
            throw EInvalidOperation("The tour expected item " + std::to_string(Index) + " on the menu bar");
        return centre(item);
    }
    void clickBar(int Index) {
        const TPoint p = barPoint(Index);
        desktop_.Click(p.X, p.Y);
    }
    void hoverBar(int Index) {
        // Moving along the bar changes the drop-down once one is open, which is why the steps
        // using this follow 08-main-file.
        const TPoint p = barPoint(Index);
        desktop_.MoveMouse(p.X, p.Y);
        later([this] { desktop_.AdvanceTime(MenuSystem::kSubmenuDelay); });
    }

    // The font dialog: the family typed into FontName, the style chosen in FontStyle, the size
    // typed into FontSize.
    static TForm* modalFormIn(TComponent* Owner) {
        // Searches depth first, from the last component to the first. A form is tested before what
        // it owns, so an outer modal form wins over one nested in it; with none the result is
        // null.
        for (int i = Owner->ComponentCount() - 1; i >= 0; --i) {
            TComponent* c = Owner->Components(i);
            if (auto* form = As<TForm>(c); form && form->Modal()) return form;
            if (TForm* inner = modalFormIn(c)) return inner;
        }
        return nullptr;
    }
    TForm* openDialog() {
        TForm* dialog = modalFormIn(&app_);
        if (!dialog) throw EInvalidOperation("The tour expected a dialog to be open");
        return dialog;
    }
    TControl* dialogControl(const char* Name) {
        auto* c = As<TControl>(openDialog()->FindComponent(Name));
        if (!c) throw EInvalidOperation(std::string("The open dialog has no control named ") + Name);
        return c;
    }
    void typeInto(const char* Name, const std::string& Text) {
        TControl* c = dialogControl(Name);
        click(c);
        // Ctrl+A selects what the field holds so that the typing replaces it: a size of 10 becomes
        // 9, not a mix of both.
        desktop_.PressKey('A', kmCtrl);
        desktop_.TypeText(Text);
    }
    // The family and size typed, the style list put back to its first entry (Regular).
    void chooseFont(const std::string& Family, const std::string& Size) {
        typeInto("FontName", Family);
        click(dialogControl("FontStyle"));
        // The click gives the list the focus but may also pick the entry under the pointer; Home
        // then moves to the first one.
        desktop_.PressKey(VK_HOME);
        typeInto("FontSize", Size);
    }
    void pressDialogButton(const char* Name) { click(dialogControl(Name)); }

    void checkLaunch() {
        // Needs the headless backend, which records launches; a desktop without it fails here too.
        // One recorded launch is enough, and its address is not compared.
        HeadlessBackend* headless = HeadlessBackendOf(desktop_);
        if (!headless || headless->Launches().empty())
            throw EInvalidOperation("The download command did not reach the desktop's opener");
    }

    TApplication& app_;
    Desktop& desktop_;
    fs::path folder_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    // Number of phases of the current step already started, those added by later included.
    std::size_t phase_ = 0;
    std::exception_ptr failure_;
    TourResult result_;
};

} // namespace

TourResult RunTour(TApplication& App, Desktop& D, const std::string& Folder) { return Tour(App, D, Folder).Run(); }

} // namespace vb
