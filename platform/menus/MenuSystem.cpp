#include "platform/menus/MenuSystem.h"

#include "platform/core/Exceptions.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/MenuPreparation.h"
#include "platform/menus/private/MenuLevel.h"
#include "platform/menus/private/MenuSystemParts.h"
#include "platform/menus/private/MenuTools.h"
#include "platform/windows/Windows.h"

#include <cstdint>
#include <vector>

namespace vb {

MenuSystem::Parts::Parts()
    : owner({[this](const MSG& Msg) { return tracker.Filter(Msg); }, [this] { tracker.RunPendingCommand(); },
             [this] {
                 bars.RedrawAll();
                 tracker.ApplyChanges();
                 observers.ItemsChanged();
             },
             [this] { tracker.Cancel(); }}) {}

MenuSystem::Parts::~Parts() {
    // The desktop is going away: nothing more is tracked or told.
    observers.Clear();
    try {
        tracker.Stop();
    } catch (...) {
        // A handler that fails while the desktop goes has nobody left to tell.
    }
    for (TMenu* menu : watched_) menu->RemoveObserver(this);
    watched_.clear();
}

void MenuSystem::Parts::Watch(TMenu* Menu) {
    if (watched_.insert(Menu).second) Menu->AddObserver(this);
}

void MenuSystem::Parts::MenuItemsChanged(TMenu* Menu) {
    if (auto kept = pictures.find(Menu); kept != pictures.end()) ++kept->second.changes;
    cache.Forget(Menu);
    if (tracker.Menu() == Menu || bars.Shows(Menu)) owner.ScheduleChanges();
}

void MenuSystem::Parts::MenuItemLeaving(TMenu* Menu, TMenuItem* Item) {
    cache.Forget(Menu, Item);
    tracker.ItemLeaving(Item);
    if (bars.ItemLeaving(Item)) owner.ScheduleChanges();
}

void MenuSystem::Parts::MenuDestroying(TMenu* Menu) {
    watched_.erase(Menu);
    pictures.erase(Menu);
    cache.Forget(Menu);
    tracker.MenuDestroying(Menu);
    bars.MenuDestroying(Menu);
}

namespace {
// The address that names the menu system among the desktop's parts.
const char kMenuSystemPart = 0;
} // namespace

MenuSystem::MenuSystem() : parts_(std::make_unique<Parts>()) {}
MenuSystem::~MenuSystem() = default;

MenuSystem& MenuSystem::Get() {
    Desktop* desktop = Desktop::Current();
    if (!desktop) throw EInvalidOperation(std::string("There is no desktop to show menus on") + kMakeADesktop);
    if (DesktopPart* part = desktop->Part(&kMenuSystemPart)) return static_cast<MenuSystem&>(*part);
    return static_cast<MenuSystem&>(desktop->AddPart(&kMenuSystemPart, std::unique_ptr<MenuSystem>(new MenuSystem())));
}

MenuSystem* MenuSystem::Instance() {
    Desktop* desktop = Desktop::Current();
    return desktop ? static_cast<MenuSystem*>(desktop->Part(&kMenuSystemPart)) : nullptr;
}

void MenuSystem::OpenPopup(TPopupMenu* Menu, TPoint Screen) {
    menus::MenuTracker& tracker = parts_->tracker;
    tracker.CloseAll();
    parts_->Watch(Menu);
    parts_->cache.Forget(Menu);
    tracker.Begin(Menu, 0, tracker.LastInputWasKey());
    if (!tracker.OpenLevel(Menu->Items(), Rect(Screen.X, Screen.Y, Screen.X, Screen.Y), menus::MenuTracker::Placement::AtPoint)) {
        tracker.Stop();
        return;
    }
    // The first picture of the level may be kept for the next opening, under a key of its own.
    Desktop* desktop = Desktop::Current();
    const menus::MenuLevel* level = tracker.Level(0);
    if (!desktop || desktop->PlacesMenus() || tracker.LevelCount() != 1 || tracker.Menu() != Menu || level->Scrolls() ||
        level->KeyboardCues())
        return;
    TRect outer{};
    if (!GetWindowRect(level->Window(), &outer)) return;
    Parts::KeptPicture& kept = parts_->pictures[Menu];
    kept.keptAt = kept.changes;
    kept.look = desktop->LookChanges();
    kept.size = {outer.Width(), outer.Height()};
    kept.key = ++parts_->lastPictureKey;
    desktop->SetPictureKey(level->Window(), kept.key);
}

std::uint64_t MenuSystem::ChangesOf(const TMenu* Menu) const {
    const auto kept = parts_->pictures.find(Menu);
    return kept == parts_->pictures.end() ? 0 : kept->second.changes;
}

void MenuSystem::PaintAhead(TPopupMenu* Menu) {
    Desktop* desktop = Desktop::Current();
    menus::MenuTracker& tracker = parts_->tracker;
    if (!Menu || !desktop || !desktop->KeepsPictures() || desktop->PlacesMenus() || tracker.Tracking()) return;
    parts_->Watch(Menu);
    const std::vector<TMenuItem*> items = ShownMenuItems(Menu->Items());
    if (items.empty()) return;
    parts_->cache.Forget(Menu);
    const std::vector<TSize> sizes = parts_->cache.MeasureAll(Menu, items, false);
    if (ShownMenuItems(Menu->Items()) != items) return;
    MenuLayout layout = LayoutMenuLevel(items, sizes);
    const TRect work = menus::WorkAreaAt({0, 0});
    const TSize size = menus::MenuLevel::WindowSizeFor(layout, work.Height());
    // A level that would scroll is left to its opening.
    if (std::int64_t{layout.size.cy} + 2 * MenuMetrics::kBorder > size.cy) return;
    menus::MenuLevel level(Menu->Items(), std::move(layout), Bounds(work.Left, work.Top, size.cx, size.cy), work,
                           parts_->owner.Get(), false, false);
    level.PaintHidden();
    if (!IsWindow(level.Window())) return;
    Parts::KeptPicture& kept = parts_->pictures[Menu];
    const std::uint64_t key = ++parts_->lastPictureKey;
    if (!desktop->KeepPicture(level.Window(), key)) return;
    kept.keptAt = kept.changes;
    kept.look = desktop->LookChanges();
    kept.size = size;
    kept.key = key;
}

void MenuSystem::ShowKeptPicture(TPopupMenu* Menu, TPoint Screen, std::uint64_t ChangesBefore) {
    const auto found = parts_->pictures.find(Menu);
    if (found == parts_->pictures.end() || !found->second.key) return;
    const Parts::KeptPicture& kept = found->second;
    // The opening's rebuild is one change; anything more (an action's update, OnPopup's own
    // changes, a change since the last opening) may show differently.
    if (ChangesBefore != kept.keptAt || kept.changes != ChangesBefore + 1) return;
    Desktop* desktop = Desktop::Current();
    const menus::MenuTracker& tracker = parts_->tracker;
    if (!desktop || desktop->PlacesMenus() || desktop->LookChanges() != kept.look || tracker.Tracking() ||
        tracker.LastInputWasKey())
        return;
    desktop->ShowKeptPicture(kept.key, tracker.PopupRect(Menu, Screen, kept.size));
}

void MenuSystem::OpenDropDown(TMenu* Menu, TMenuItem* Parent, TRect Anchor, bool Keyboard) {
    menus::MenuTracker& tracker = parts_->tracker;
    tracker.CloseAll();
    parts_->Watch(Menu);
    parts_->cache.Forget(Menu);
    tracker.Begin(Menu, 0, Keyboard || tracker.LastInputWasKey());
    if (!tracker.OpenLevel(Parent, Anchor, menus::MenuTracker::Placement::Below))
        tracker.Stop();
    else if (Keyboard)
        tracker.SelectFirst(0);
}

void MenuSystem::SetAcross(std::function<void(int Step)> Across) {
    if (parts_->tracker.Tracking()) parts_->tracker.SetAcross(std::move(Across));
}

void MenuSystem::AddObserver(TMenuSystemObserver* Observer) { parts_->observers.Add(Observer); }
void MenuSystem::RemoveObserver(TMenuSystemObserver* Observer) { parts_->observers.Remove(Observer); }
HWND MenuSystem::TrackingBarForm() const { return parts_->tracker.Tracking() ? parts_->tracker.BarForm() : 0; }
int MenuSystem::BarSelected(HWND Form) const { return parts_->bars.Selected(Form); }

void MenuSystem::CloseAll() { parts_->tracker.CloseAll(); }
bool MenuSystem::IsTracking() const { return parts_->tracker.Tracking(); }
TMenu* MenuSystem::TrackingMenu() const { return parts_->tracker.Menu(); }
int MenuSystem::LevelCount() const { return parts_->tracker.LevelCount(); }

MenuLevelInfo MenuSystem::Level(int Index) const {
    if (Index < 0 || Index >= LevelCount()) return {};
    const menus::MenuLevel& level = *parts_->tracker.Level(static_cast<std::size_t>(Index));
    MenuLevelInfo info;
    info.index = Index;
    info.parent = level.Parent();
    info.window = level.Window();
    info.layout = &level.Layout();
    info.selected = level.Selected();
    info.itemArea = level.ItemArea();
    info.scroll = level.ScrollOffset();
    info.scrolls = level.Scrolls();
    info.keyboardCues = level.KeyboardCues();
    return info;
}

TRect MenuSystem::OpenItemRect(int Level, int Slot) const {
    if (Level < 0 || Level >= LevelCount()) return {};
    return parts_->tracker.Level(static_cast<std::size_t>(Level))->SlotRect(Slot);
}

TRect MenuSystem::OpenItemScreenRect(int Level, int Slot) const {
    if (Level < 0 || Level >= LevelCount()) return {};
    return parts_->tracker.Level(static_cast<std::size_t>(Level))->SlotScreenRect(Slot);
}

bool MenuSystem::FindOpenItem(const TMenuItem* Item, int& Level, int& Slot) const {
    if (!Item) return false;
    for (int i = LevelCount() - 1; i >= 0; --i) {
        const int slot = parts_->tracker.Level(static_cast<std::size_t>(i))->Layout().IndexOf(Item);
        if (slot < 0) continue;
        Level = i;
        Slot = slot;
        return true;
    }
    return false;
}

HWND MenuSystem::OwnerWindow() { return parts_->owner.Get(); }

void MenuSystem::AttachMenuBar(HWND Form, TMainMenu* Menu) {
    if (!IsWindow(Form)) return;
    // Taking a bar away makes nothing (a form being destroyed does it). A bar shown is watched
    // before it first measures, so that a measure handler's changes are heard.
    if (Menu) {
        parts_->owner.Get();
        parts_->Watch(Menu);
    }
    parts_->tracker.AttachBar(Form, Menu);
}

const MenuLayout* MenuSystem::BarLayout(HWND Form) const { return parts_->bars.Layout(Form); }

TRect MenuSystem::BarItemScreenRect(HWND Form, int Slot) const { return parts_->bars.SlotScreenRect(Form, Slot); }

bool MenuSystem::SelectOpenItem(int Level, int Slot, bool OpenSubmenu) {
    if (Level < 0) return false;
    return parts_->tracker.SelectItem(static_cast<std::size_t>(Level), Slot, OpenSubmenu);
}

void MenuSystem::OpenBarItem(HWND Form, int Index, bool SelectFirst) {
    parts_->tracker.OpenBarItem(Form, Index, SelectFirst, true, SelectFirst);
}

bool MenuSystem::DispatchShortCut(HWND Form, TShortCut ShortCut) {
    TMainMenu* menu = parts_->bars.MenuOf(Form);
    if (!menu || parts_->tracker.Tracking()) return false;
    return menu->IsShortCut(ShortCut);
}

// ---- The popup menu's calls that need a desktop ----
// They live beside the menu system, so that the item model knows no windows.

void TPopupMenu::Popup(int X, int Y) {
    popupPoint_ = Point(X, Y);
    const MenuSystem* known = MenuSystem::Instance();
    const std::uint64_t changes = known ? known->ChangesOf(this) : 0;
    Items()->InitiateActions(); // the items' actions update before the menu opens
    DoPopup(this);
    Items()->RebuildHandle();
    MenuSystem& menus = MenuSystem::Get();
    // The first pixels, where the last opening's picture still holds; the opening follows.
    menus.ShowKeptPicture(this, popupPoint_, changes);
    menus.OpenPopup(this, popupPoint_);
}

void TPopupMenu::PaintAhead() {
    Desktop* desktop = Desktop::Current();
    if (!desktop || !desktop->KeepsPictures() || !PaintsItemsItself()) return;
    MenuSystem::Get().PaintAhead(this);
}

bool TPopupMenu::PaintsItemsItself() const {
    for (const TMenuItem* item : ShownMenuItems(Items()))
        if (ItemHasHandlers(item)) return false;
    return true;
}

void TPopupMenu::PopupBelow(const TRect& Anchor, bool Keyboard) {
    popupPoint_ = Point(Anchor.Left, Anchor.Bottom);
    Items()->InitiateActions();
    DoPopup(this);
    Items()->RebuildHandle();
    MenuSystem::Get().OpenDropDown(this, Items(), Anchor, Keyboard);
}

void TPopupMenu::CloseMenu() {
    // IsOpen is true only when an instance exists, so the pointer needs no test.
    if (IsOpen()) MenuSystem::Instance()->CloseAll();
}

bool TPopupMenu::IsOpen() const {
    MenuSystem* menus = MenuSystem::Instance();
    return menus && menus->TrackingMenu() == this;
}

HWND TPopupMenu::WindowHandle() const {
    if (!Desktop::Current()) return 0;
    return MenuSystem::Get().OwnerWindow();
}

} // namespace vb
