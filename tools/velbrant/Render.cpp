/*
 * Renders a form to pictures and a report: it reads the form on a headless desktop, shows it,
 * opens a menu and hovers items if asked, saves the pictures and describes windows, items and bar
 * while the menus are still open. Renderer drives these steps. BarEventCounter and MeasureRecorder
 * wrap the menu's handlers before it opens and put them back before the last handle counts are
 * taken. ReportOutput lets one series of writer calls produce text, values or both.
 */
#include "tools/velbrant/Render.h"

#include "platform/core/OutputFile.h"

#include "tools/velbrant/FormFile.h"
#include "drive/report/ReportWriter.h"
#include "drive/report/WindowReport.h"
#include "tools/velbrant/ToolError.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gdi/Bitmap.h"
#include "platform/look/SchemeChoice.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

namespace vb::tool {

using namespace report;
namespace {

using json = nlohmann::ordered_json;

// Counts the three bar events of a component. Handlers that were bound already run first, so
// the bar is painted exactly as it would be without the count; the counters change nothing.
class BarEventCounter {
public:
    // The earlier handlers are copied before any is replaced. The new ones capture this, so the
    // counter must stay where it is while installed, which is why it cannot be copied.
    explicit BarEventCounter(IVelbrantIntf* Intf)
        : intf_(Intf), before_(Intf->GetOnBeforeDrawBar()), advanced_(Intf->GetOnAdvancedBeforeDrawBar()),
          after_(Intf->GetOnAfterDrawBar()) {
        Intf->SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::FromCallable(
            [this](TObject* Sender, TCanvas* ACanvas, TRect ARect, bool& DefaultDraw) {
                if (before_) before_(Sender, ACanvas, ARect, DefaultDraw);
                ++beforeCount_;
            }));
        Intf->SetOnAdvancedBeforeDrawBar(TOnAdvancedBeforeDrawBarEvent::FromCallable(
            [this](TObject* Sender, TCanvas* ACanvas, TRect ARect, TBarParts& DrawParts) {
                if (advanced_) advanced_(Sender, ACanvas, ARect, DrawParts);
                ++advancedCount_;
            }));
        Intf->SetOnAfterDrawBar(
            TOnAfterDrawBarEvent::FromCallable([this](TObject* Sender, TCanvas* ACanvas, TRect ARect) {
                if (after_) after_(Sender, ACanvas, ARect);
                ++afterCount_;
            }));
    }
    // Puts the earlier handlers back through intf_, so the menu component must still be alive. In
    // runWithDesktop the counter is a local, so it goes before the Renderer frees the form, on an
    // exception too.
    ~BarEventCounter() {
        intf_->SetOnBeforeDrawBar(before_);
        intf_->SetOnAdvancedBeforeDrawBar(advanced_);
        intf_->SetOnAfterDrawBar(after_);
    }
    BarEventCounter(const BarEventCounter&) = delete;
    BarEventCounter& operator=(const BarEventCounter&) = delete;

    void Write(ReportWriter& W) const {
        W.BeginObject();
        W.Member("OnBeforeDrawBar", beforeCount_);
        W.Member("OnAdvancedBeforeDrawBar", advancedCount_);
        W.Member("OnAfterDrawBar", afterCount_);
        W.End();
    }

private:
    IVelbrantIntf* intf_;
    TOnBeforeDrawBarEvent before_;
    TOnAdvancedBeforeDrawBarEvent advanced_;
    TOnAfterDrawBarEvent after_;
    int beforeCount_ = 0;
    int advancedCount_ = 0;
    int afterCount_ = 0;
};

// Keeps the size each item was last measured at. Every item's measure handler is wrapped by one
// that calls it and notes the result. A popup component gives its items its own measure handler
// only when it opens, so the wrapper calls that handler where the component would install it.
// Each item's record is the data of its wrapper, so finding an item's size reads the item and
// its record; the records lie in blocks in the order of the items.
class MeasureRecorder {
public:
    // The component's own handlers are fetched before the walk, because wrap compares each item
    // with them. For a menu of another class both stay empty, and only an item's own handler is
    // called.
    explicit MeasureRecorder(TMenu* Menu) {
        if (auto* popup = dynamic_cast<TKvCustomBarPopupMenu*>(Menu)) {
            componentMeasure_ = popup->MeasureItemHandler();
            componentDraw_ = popup->AdvancedDrawItemHandler();
        }
        wrap(Menu->Items());
    }
    ~MeasureRecorder() {
        // Blocks are value-initialised, so the first record with a null item marks the end of the
        // used part; a full block ends at kBlock instead.
        for (const auto& block : blocks_)
            for (std::size_t i = 0; i < kBlock && block[i].item; ++i) block[i].item->SetOnMeasureItem(block[i].inner);
    }
    MeasureRecorder(const MeasureRecorder&) = delete;
    MeasureRecorder& operator=(const MeasureRecorder&) = delete;

    // The handler's code address tells whether the item still carries the wrapper, and only then
    // is its data read as a Record. Null means that the item is not wrapped, or that it was
    // wrapped but has not been measured yet.
    const TSize* Find(const TMenuItem* Item) const {
        const TMenuMeasureItemEvent& handler = Item->OnMeasureItem();
        if (handler.Code() != &measure) return nullptr;
        const auto* record = static_cast<const Record*>(handler.Data());
        return record->measured ? &record->size : nullptr;
    }

private:
    struct Record {
        TMenuItem* item = nullptr;
        TMenuMeasureItemEvent inner;
        TSize size{};
        bool measured = false;
    };
    static constexpr std::size_t kBlock = 1024;

    static void measure(void* Data, TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
        auto* record = static_cast<Record*>(Data);
        if (record->inner) record->inner(Sender, ACanvas, Width, Height);
        // Taken after the inner handler, which may change both values through the references.
        // Negative results are noted as 0, so -4 by 20 becomes 0 by 20, while the caller still
        // gets Width and Height as the handler left them.
        record->size = TSize{std::max(Width, 0), std::max(Height, 0)};
        record->measured = true;
    }

    // Visits every item below Parent, each before its own children, so submenus are wrapped before
    // they have ever opened.
    void wrap(TMenuItem* Parent) {
        for (int i = 0; i < Parent->Count(); ++i) {
            TMenuItem* item = Parent->Items(i);
            // used_ starts at kBlock, so the first item allocates the first block and item 1025
            // the second. Handlers keep pointers to their records, so records must never move:
            // when blocks_ grows, only the pointers to the arrays do.
            if (used_ == kBlock) {
                blocks_.push_back(std::make_unique<Record[]>(kBlock));
                used_ = 0;
            }
            Record& record = blocks_.back()[used_++];
            record.item = item;
            record.inner = item->OnMeasureItem();
            // An item's own measure handler comes first. The component's is used only when the
            // item has none and its advanced draw handler does not have the same code as the
            // component's. With neither, inner stays empty and the wrapper just notes the sizes it
            // was given.
            if (!record.inner && componentMeasure_ && !item->OnAdvancedDrawItem().SameCode(componentDraw_))
                record.inner = componentMeasure_;
            item->SetOnMeasureItem(TMenuMeasureItemEvent::FromParts(&measure, &record));
            wrap(item);
        }
    }

    std::vector<std::unique_ptr<Record[]>> blocks_;
    std::size_t used_ = kBlock;
    TMenuMeasureItemEvent componentMeasure_;
    TAdvancedMenuDrawItemEvent componentDraw_;
};

const char* SideName(TSide Side) { return Side == sRight ? "sRight" : "sLeft"; }

// The half is rounded down: Left 10 and Right 15 give 12. With a width of at least 1 the result is
// never Right itself, so the point lies inside the rectangle.
TPoint Centre(const TRect& R) { return {R.Left + (R.Right - R.Left) / 2, R.Top + (R.Bottom - R.Top) / 2}; }

// Where the report goes: its text to the file JsonPath (to Out for "-"), its values to a
// builder; either, both or neither. A file this made and an error left unfinished is removed
// again (TOutputFile); nothing that was there before is.
class ReportOutput {
public:
    // The members build on one another: text_ writes to the stream of file_, and tee_ refers to
    // text_. Their order of declaration has them destroyed in reverse, each before what it writes
    // to.
    ReportOutput(const std::string& JsonPath, std::ostream& Out, JsonValueBuilder* Values) : path_(JsonPath) {
        if (!path_.empty()) {
            std::ostream* to = &Out;
            if (path_ != "-") {
                file_.emplace(path_);
                to = &file_->Stream();
            }
            text_.emplace(*to);
        }
        if (text_ && Values) tee_.emplace(*text_, *Values);
        // The tee is used when text and values are both wanted, otherwise the one that is there.
        // With an empty path and null Values the writer is null, and callers must test for that.
        writer_ = tee_ ? static_cast<ReportWriter*>(&*tee_) : text_ ? static_cast<ReportWriter*>(&*text_) : Values;
    }
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // Null when nobody asked for the report.
    ReportWriter* Writer() const { return writer_; }

    // Ends the text; true when it went to a file.
    bool Finish() {
        // False also covers text sent to Out, where there is no file name to list. The text is
        // finished before Commit so that the file is complete when it is kept.
        if (!text_) return false;
        text_->Finish();
        if (!file_) return false;
        file_->Commit();
        return true;
    }

private:
    std::string path_;
    std::optional<TOutputFile> file_;
    std::optional<JsonTextWriter> text_;
    std::optional<ReportTee> tee_;
    ReportWriter* writer_ = nullptr;
};

// One render, from reading the form to the report.
class Renderer {
public:
    Renderer(const RenderOptions& Options, std::ostream& Out, std::ostream& Err, JsonValueBuilder* Values)
        : options_(Options), out_(Out), err_(Err), values_(Values) {}

    void Run() {
        checkOptions();
        {
            // The text's syntax is checked first: one that does not parse needs no desktop. The
            // components are made once the desktop is there, as a program makes them, and the
            // text goes once they are read.
            std::string fileText;
            if (!options_.FormText) fileText = ReadFileText(options_.FormPath);
            // A view, not a copy: it points into fileText or the options, so fileText has to live
            // until TFormFile has read it. The enclosing block ends only after that.
            const std::string_view text = options_.FormText ? std::string_view(*options_.FormText) : fileText;
            CheckFormSyntax(text, options_.FormPath);
            const std::string scheme = ChooseSchemeName(options_.Scheme, false);
            desktop_ =
                CreateHeadlessDesktop(DesktopOptions{options_.Screen.cx, options_.Screen.cy, options_.PixelsPerInch});
            UseScheme(*desktop_, scheme);
            app_ = std::make_unique<TApplication>();
            file_ = std::make_unique<TFormFile>(options_.FormPath, text, options_.Lenient, &err_);
        }
        runWithDesktop();
    }

    ~Renderer() {
        // Components go before the application object, and both before the desktop.
        file_.reset();
        app_.reset();
        desktop_.reset();
    }

private:
    void checkOptions() const {
        // Drop is tested for having a value, not for being non-zero, so --drop 0 counts as opening
        // a menu.
        const bool opens = !options_.MenuName.empty() || options_.Drop;
        if (!options_.MenuName.empty() && options_.Drop)
            throw EToolError("--menu and --drop exclude each other: open either a popup menu or a drop-down");
        if (options_.PopupAt && options_.MenuName.empty()) throw EToolError("--popup needs --menu NAME");
        if (options_.Drop && *options_.Drop < 0)
            throw EToolError("--drop " + std::to_string(*options_.Drop) + ": the index counts from 0");
        // These checks also serve later code: with no menu to open, Hover is empty and Flat, Alpha
        // and BarPngPath are unset, so runWithDesktop can use menu without a null test where those
        // options are given.
        if (!opens) {
            if (!options_.Hover.empty()) throw EToolError("--hover needs a menu to open (--menu or --drop)");
            if (options_.Flat || options_.Alpha) throw EToolError("--flat and --alpha need a menu to open (--menu or --drop)");
            if (!options_.BarPngPath.empty()) throw EToolError("--bar-png needs a menu to open (--menu or --drop)");
        }
        if (options_.Alpha && (*options_.Alpha < 0 || *options_.Alpha > 255))
            throw EToolError("--alpha " + std::to_string(*options_.Alpha) + ": the opacity lies between 0 and 255");
        if (options_.Screen.cx < 1 || options_.Screen.cy < 1 || options_.Screen.cx > kMaxWindowSide ||
            options_.Screen.cy > kMaxWindowSide)
            throw EToolError("--screen " + std::to_string(options_.Screen.cx) + "x" + std::to_string(options_.Screen.cy) +
                             ": each side lies between 1 and " + std::to_string(kMaxWindowSide));
    }

    void runWithDesktop() {
        for (const TUnboundMethod& m : file_->UnboundMethods()) err_ << "velbrant: " << UnboundMethodWarning(m) << "\n";
        // Counted after the form is read but before it is initialised and shown, so objects made
        // while reading are already in the "before" figures.
        const GdiCounts before = GdiObjectCounts();
        form_ = As<TForm>(file_->Root());
        if (!form_)
            throw EToolError(file_->Where(file_->Root()->Name()) + "the root object is a " + file_->Root()->ClassName() +
                             ", not a form");
        app_->InitializeForm(form_);
        form_->Show();
        pump();

        // menu is null only when neither --menu nor --drop was given. intf is null for that case
        // and for a menu that is no bar menu component; such a menu can still be opened and
        // reported, with null under "bar".
        TMenu* menu = findMenu();
        IVelbrantIntf* intf = menu ? GetMenuIntf(menu) : nullptr;
        if ((options_.Flat || options_.Alpha) && !intf)
            throw EToolError(file_->Where(menu->Name()) + menu->Name() + " is a " + menu->ClassName() +
                             ", not a bar menu component: --flat and --alpha need one");
        if (!options_.BarPngPath.empty() && !intf)
            throw EToolError(file_->Where(menu->Name()) + menu->Name() + " is a " + menu->ClassName() +
                             ", not a bar menu component: it has no bar buffer for --bar-png");

        // Without --effects the current setting is passed in again, so the scope changes nothing.
        const TMenuEffectsScope effects(options_.Effects.value_or(MenuEffects.Get()));
        if (intf) {
            if (options_.Flat) intf->SetFlatMenu(true);
            if (options_.Alpha) intf->SetMenuAlpha(static_cast<std::uint8_t>(*options_.Alpha));
        }
        // Both wrappers have to be in place before open, or the measuring and painting done on
        // opening would be missed. They come after the flat and alpha settings.
        std::unique_ptr<BarEventCounter> counter;
        if (intf) counter = std::make_unique<BarEventCounter>(intf);
        std::unique_ptr<MeasureRecorder> recorder;
        if (menu) recorder = std::make_unique<MeasureRecorder>(menu);

        if (menu) open(menu);
        // The items are hovered in the order given, each starting from the menus that the one
        // before left open.
        for (const std::string& name : options_.Hover) hover(menu, name);

        std::vector<std::string> written;
        if (!options_.PngPath.empty()) {
            // Taken after the last hover and before anything closes, so the picture and the report
            // show the same state.
            desktop_->SaveScreenshot(options_.PngPath);
            written.push_back(options_.PngPath);
        }
        // The bar buffer is read here because FreeDoubleBuffer drops it further down. A path is
        // listed only if its picture was really written.
        if (!options_.BarPngPath.empty() && writeBarPicture(intf)) written.push_back(options_.BarPngPath);

        // The report is written as the open menus are walked, while they are still open.
        ReportOutput output(options_.JsonPath, out_, values_);
        ReportWriter* w = output.Writer();
        if (w) {
            // This outermost object stays open across the closing of the menus and is ended only
            // after the handle counts, which are its last members.
            w->BeginObject();
            w->Key("form");
            w->BeginObject();
            w->Member("name", form_->Name());
            w->Member("class", form_->ClassName());
            w->Member("handle", form_->Handle());
            w->End();
            w->Member("scheme", desktop_->Look().Colors.Name);
            w->Key("opened");
            if (menu) {
                w->BeginObject();
                w->Member("menu", menu->Name());
                w->Member("class", menu->ClassName());
                w->Member("kind", options_.Drop ? "dropdown" : "popup");
                w->End();
            } else {
                w->Null();
            }
            w->Key("windows");
            writeWindows(*w, menu);
            w->Key("items");
            writeItems(*w, menu, recorder.get());
            w->Key("menu_bar");
            writeMenuBar(*w);
            w->Key("bar");
            if (intf)
                writeBar(*w, intf, *counter);
            else
                w->Null();
        }

        // Close everything again and drop the kept bar buffer, so that the counts show whether
        // anything was left behind.
        MenuSystem::Get().CloseAll();
        // Pumped so that messages left by the closing are handled before the buffer is freed and
        // the objects are counted.
        pump();
        if (intf) intf->FreeDoubleBuffer();
        pump();
        // The recorder can go only now, after writeItems has looked up its sizes. Both wrappers
        // must go while the menu they hooked into still exists.
        recorder.reset();
        counter.reset();
        if (w) {
            w->Key("handles_before");
            WriteCounts(*w, before);
            w->Key("handles");
            WriteCounts(*w, GdiObjectCounts());
            w->End();
        }
        if (output.Finish()) written.push_back(options_.JsonPath);
        // With "-" the report itself went to Out, and path names after it would spoil the JSON, so
        // none are printed, not even those of pictures.
        if (options_.JsonPath != "-")
            for (const std::string& path : written) out_ << path << "\n";
    }

    void pump() { desktop_->ProcessMessages(); }

    // The menu to open: the popup named by --menu, or the form's main menu for --drop.
    TMenu* findMenu() {
        if (!options_.MenuName.empty()) {
            TComponent* c = file_->Root()->FindComponent(options_.MenuName);
            if (!c) throw EToolError(file_->Where("") + "no component named " + options_.MenuName + " in " + form_->Name());
            // Tested before the popup cast so that a main menu gets the hint about --drop instead
            // of the general message.
            if (Is<TMainMenu>(c))
                throw EToolError(file_->Where(options_.MenuName) + c->Name() + " is a main menu (" + c->ClassName() +
                                 "): open its drop-downs with --drop N");
            auto* popup = As<TPopupMenu>(c);
            if (!popup)
                throw EToolError(file_->Where(options_.MenuName) + c->Name() + " is a " + c->ClassName() +
                                 ", not a popup menu");
            return popup;
        }
        if (options_.Drop) {
            if (!form_->Menu()) throw EToolError(file_->Where(form_->Name()) + form_->Name() + " has no main menu (Menu) for --drop");
            return form_->Menu();
        }
        return nullptr;
    }

    void open(TMenu* Menu) {
        MenuSystem& menus = MenuSystem::Get();
        if (auto* popup = As<TPopupMenu>(Menu)) {
            const TPoint at = options_.PopupAt.value_or(kDefaultPopupPoint);
            popup->Popup(at.X, at.Y);
            pump();
            // Popup gives no result that is looked at, so success is read from the state after
            // pumping: the menu must say it is open and there must be at least one level.
            if (!popup->IsOpen() || menus.LevelCount() == 0)
                throw EToolError(file_->Where(Menu->Name()) + Menu->Name() + " did not open: it shows no items");
            return;
        }
        const HWND formWindow = form_->Handle();
        const MenuLayout* bar = menus.BarLayout(formWindow);
        // A form without a bar layout counts as showing 0 items, so every index is refused. With 3
        // items shown, 0 to 2 pass and 3 is refused. The index counts the slots of the layout, not
        // the items of the menu.
        const int shown = bar ? static_cast<int>(bar->slots.size()) : 0;
        const int n = *options_.Drop;
        if (n >= shown)
            throw EToolError(file_->Where(Menu->Name()) + "--drop " + std::to_string(n) + ": the menu bar of " +
                             form_->Name() + " shows " + std::to_string(shown) + " item" + (shown == 1 ? "" : "s"));
        // The slot gives the item, which is checked for children before the click, since an item
        // without any would be chosen rather than opened.
        TMenuItem* top = bar->slots[static_cast<std::size_t>(n)].item;
        if (top->Count() == 0)
            throw EToolError(file_->Where(top->Name()) + "--drop " + std::to_string(n) + ": " + describe(top) +
                             " has no drop-down");
        const TPoint p = Centre(menus.BarItemScreenRect(formWindow, n));
        desktop_->Click(p.X, p.Y);
        pump();
        // Some open level is not enough: the first one must belong to the item clicked.
        if (menus.LevelCount() == 0 || menus.Level(0).parent != top)
            throw EToolError(file_->Where(top->Name()) + "the drop-down of " + describe(top) + " did not open" +
                             (top->Enabled() ? "" : ": the item is disabled"));
    }

    static std::string describe(const TMenuItem* Item) {
        return Item->Name().empty() ? "'" + Item->Caption() + "'" : Item->Name();
    }

    // Moves the pointer over an item, through the items whose submenus lead to it, and rests
    // there as long as a submenu takes to open.
    void hover(TMenu* Menu, const std::string& Name) {
        TComponent* c = file_->Root()->FindComponent(Name);
        if (!c) throw EToolError(file_->Where("") + "no component named " + Name + " in " + form_->Name());
        auto* target = As<TMenuItem>(c);
        if (!target) throw EToolError(file_->Where(Name) + Name + " is a " + c->ClassName() + ", not a menu item");

        MenuSystem& menus = MenuSystem::Get();
        const auto notInMenu = [&] {
            return EToolError(file_->Where(Name) + Name + " is not an item of the menu that is open (" + Menu->Name() + ")");
        };
        if (Is<TMainMenu>(Menu)) {
            // The pointer goes along the menu bar first when the item lies in another drop-down.
            TMenuItem* top = target;
            while (top->Parent() && top->Parent() != Menu->Items()) top = top->Parent();
            // The climb stops below this menu's root or where there is no parent left; the second
            // case means that the item belongs elsewhere.
            if (top->Parent() != Menu->Items()) throw notInMenu();
            // The bar is left alone when the right drop-down is open already and the target lies
            // inside it. A target on the bar itself is hovered here and needs nothing more.
            if (top == target || menus.LevelCount() == 0 || menus.Level(0).parent != top) hoverBarItem(top);
            if (top == target) return;
        }
        if (menus.LevelCount() == 0) throw EToolError(file_->Where(Name) + Name + " is not shown: no menu is open");
        // The path from the first open level down to the target.
        TMenuItem* first = menus.Level(0).parent;
        std::vector<TMenuItem*> path;
        TMenuItem* at = target;
        while (at && at != first && at->Parent()) {
            path.push_back(at);
            at = at->Parent();
        }
        if (at != first) throw notInMenu();
        std::reverse(path.begin(), path.end());
        for (TMenuItem* item : path) {
            // Looked up afresh for each item, because resting on the one before may have opened
            // the level that shows this one.
            const int index = levelShowing(item->Parent());
            const MenuLevelInfo level = MenuSystem::Get().Level(index);
            if (!level.window)
                throw EToolError(file_->Where(Name) + Name + " is not shown: the submenu of " + describe(item->Parent()) +
                                 " did not open" + (item->Parent()->Enabled() ? "" : " (the item is disabled)"));
            const int slot = level.layout->IndexOf(item);
            if (slot < 0)
                throw EToolError(file_->Where(item->Name()) + describe(item) +
                                 " is not shown (it is invisible, or a separator that the menu leaves out)");
            const TPoint p = Centre(MenuSystem::Get().OpenItemScreenRect(index, slot));
            // The move is pumped first so that the menu sees the pointer on the item before time
            // passes. The second pump handles what the elapsed delay brought, such as a submenu,
            // which the next item of the path depends on.
            desktop_->MoveMouse(p.X, p.Y);
            pump();
            desktop_->AdvanceTime(MenuSystem::kSubmenuDelay);
            pump();
        }
    }

    // Finds the slot by item, since hidden items make positions in the menu and on the bar differ.
    // A missing bar and an item not on it give the same error.
    void hoverBarItem(TMenuItem* Item) {
        const HWND formWindow = form_->Handle();
        const MenuLayout* bar = MenuSystem::Get().BarLayout(formWindow);
        const int slot = bar ? bar->IndexOf(Item) : -1;
        if (slot < 0) throw EToolError(file_->Where(Item->Name()) + describe(Item) + " is not shown on the menu bar");
        const TPoint p = Centre(MenuSystem::Get().BarItemScreenRect(formWindow, slot));
        desktop_->MoveMouse(p.X, p.Y);
        pump();
        desktop_->AdvanceTime(MenuSystem::kSubmenuDelay);
        pump();
    }

    // The open level that shows Parent's items, or -1.
    static int levelShowing(const TMenuItem* Parent) {
        MenuSystem& menus = MenuSystem::Get();
        for (int i = 0; i < menus.LevelCount(); ++i)
            if (menus.Level(i).parent == Parent) return i;
        return -1;
    }

    void writeWindows(ReportWriter& W, TMenu* Menu) {
        W.BeginArray();
        W.BeginObject();
        WriteWindowMembers(W, form_->Handle(), "form");
        W.End();
        MenuSystem& menus = MenuSystem::Get();
        // Every level gets the same kind, taken from the menu being tracked. Without a menu the
        // loop below normally has no levels, and the form's entry stands alone.
        const char* kind = Menu && Is<TMainMenu>(menus.TrackingMenu()) ? "dropdown" : "popup";
        for (int i = 0; i < menus.LevelCount(); ++i) {
            W.BeginObject();
            WriteWindowMembers(W, menus.Level(i).window, kind);
            W.Member("level", i);
            // The item whose submenu the window shows; null for a popup's first level.
            const TMenuItem* parent = menus.Level(i).parent;
            W.Key("parent");
            // A popup's first level has the menu's root as parent, which is no item of the form
            // text, so null is written instead of a name.
            if (parent && !parent->RootOfMenu())
                W.Value(parent->Name());
            else
                W.Null();
            W.End();
        }
        W.End();
    }

    static void writeItems(ReportWriter& W, TMenu* Menu, const MeasureRecorder* Recorder) {
        W.BeginArray();
        MenuSystem& menus = MenuSystem::Get();
        for (int i = 0; i < menus.LevelCount(); ++i) {
            const MenuLevelInfo level = menus.Level(i);
            for (std::size_t s = 0; s < level.layout->slots.size(); ++s) {
                const MenuSlot& slot = level.layout->slots[s];
                TMenuItem* item = slot.item;
                const TSize* measured = Recorder ? Recorder->Find(item) : nullptr;
                // The size last measured is preferred; an item without a record gets the size of
                // its slot. The two can differ, since the layout decides the slot's rectangle.
                const TSize size = measured ? *measured : TSize{slot.rect.Width(), slot.rect.Height()};
                WriteMenuItem(W, item, level.window, menus.OpenItemRect(i, static_cast<int>(s)), size,
                              ItemCarriesBar(Menu, item), i, level.selected == static_cast<int>(s));
            }
        }
        W.End();
    }

    void writeMenuBar(ReportWriter& W) {
        const MenuLayout* bar = MenuSystem::Get().BarLayout(form_->Handle());
        // No layout means that the form shows no menu bar, and the whole member is null instead of
        // an empty object.
        if (!bar) {
            W.Null();
            return;
        }
        W.BeginObject();
        W.Key("menu");
        if (form_->Menu())
            W.Value(form_->Menu()->Name());
        else
            W.Null();
        TRect rect{};
        GetMenuBarRect(form_->Handle(), &rect);
        W.Key("rect");
        WriteRect(W, rect);
        W.Key("items");
        W.BeginArray();
        for (const MenuSlot& slot : bar->slots) {
            W.BeginObject();
            W.Member("name", slot.item->Name());
            W.Member("caption", slot.item->Caption());
            W.Key("rect");
            WriteRect(W, slot.rect);
            W.End();
        }
        W.End();
        W.End();
    }

    static void writeBar(ReportWriter& W, IVelbrantIntf* Intf, const BarEventCounter& Counter) {
        // Must run while the menus are open and before the buffer is freed: BufferValid, the
        // buffer's size and the event counts describe the bar as it was painted. The size is
        // written as [width, height], or null without a buffer.
        TKvBarProtected* state = Intf->GetBarProtected();
        TBitmap* buffer = state->Buffer();
        TKvBar* bar = Intf->GetBar();
        W.BeginObject();
        W.Member("menu", Intf->GetMenu()->Name());
        W.Member("BarHeight", state->BarHeight());
        W.Member("BufferValid", state->BufferValid());
        W.Member("Measuring", state->Measuring());
        W.Key("buffer");
        if (buffer) {
            W.BeginArray();
            W.Value(buffer->Width());
            W.Value(buffer->Height());
            W.End();
        } else {
            W.Null();
        }
        W.Key("events");
        Counter.Write(W);
        W.Member("width", bar->Width());
        W.Member("side", SideName(bar->Side()));
        W.Member("visible", bar->Visible());
        W.Member("flat", Intf->GetFlatMenu());
        W.Member("alpha", Intf->GetMenuAlpha());
        W.Key("effects");
        W.BeginObject();
        W.Member("meDropShadow", MenuEffects.Contains(meDropShadow));
        W.Member("meCutCorners", MenuEffects.Contains(meCutCorners));
        W.End();
        W.End();
    }

    // A missing or empty buffer gives a warning, not an error: the render goes on, the report is
    // still written, and false keeps the path out of the list of files.
    bool writeBarPicture(IVelbrantIntf* Intf) {
        TBitmap* buffer = Intf->GetBarProtected()->Buffer();
        if (!buffer || buffer->Empty()) {
            err_ << "velbrant: warning: " << Intf->GetMenu()->Name()
                 << " has no bar buffer (no item with the bar was painted); " << options_.BarPngPath
                 << " is not written\n";
            return false;
        }
        SavePng(buffer->Pixels(), options_.BarPngPath);
        return true;
    }

    // Options, streams and builder belong to the caller and must outlive the Renderer; nothing
    // here copies them.
    const RenderOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    JsonValueBuilder* values_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<TFormFile> file_;
    // Points into the tree that file_ owns, so it is valid only as long as file_ is.
    TForm* form_ = nullptr;
};

} // namespace

// Without a builder, the report is made only when a JSON path is given.
void RenderToFiles(const RenderOptions& Options, std::ostream& Out, std::ostream& Err) {
    Renderer renderer(Options, Out, Err, nullptr);
    renderer.Run();
}

nlohmann::ordered_json Render(const RenderOptions& Options, std::ostream& Out, std::ostream& Err) {
    // Declared outside the block because the renderer writes into it. The block ends the renderer,
    // and so frees components, application and desktop, before the values are handed over.
    JsonValueBuilder values;
    {
        Renderer renderer(Options, Out, Err, &values);
        renderer.Run();
    }
    return values.Take();
}

} // namespace vb::tool
