#include "platform/menus/MenuSystem.h"

#include "platform/core/Exceptions.h"
#include "platform/menus/private/MenuSystemRooms.h"
#include "platform/menus/private/MenuTools.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <vector>

namespace vb {

namespace menus {

MenuSystemRooms::MenuSystemRooms() = default;

MenuSystemRooms::~MenuSystemRooms() {
    // The desktop is going away: nothing more is tracked or told.
    observers.clear();
    try {
        tracker.Stop();
    } catch (...) {
        // A handler that fails while the desktop goes has nobody left to tell.
    }
    for (TMenu* menu : watched_) menu->RemoveObserver(this);
    watched_.clear();
    if (desktop_ && filterId_ >= 0 && Desktop::Current() == desktop_) desktop_->RemoveMessageFilter(filterId_);
    filterId_ = -1;
    const HWND owner = owner_;
    owner_ = 0;
    if (owner && IsWindow(owner)) DestroyWindow(owner);
}

HWND MenuSystemRooms::Owner() {
    if (owner_ && IsWindow(owner_)) return owner_;
    Desktop* desktop = Desktop::Current();
    if (!desktop) throw EInvalidOperation(std::string("There is no desktop to show menus on") + kMakeADesktop);
    owner_ = CreateWindowExA(WS_EX_TOOLWINDOW, "VelbrantMenuOwner", "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0,
                             [this](HWND h, UINT m, WPARAM w, LPARAM l) { return ownerProc(h, m, w, l); });
    if (!owner_) throw EOutOfResources("Cannot create the menu owner window");
    if (filterId_ < 0) {
        desktop_ = desktop;
        filterId_ = desktop->AddMessageFilter([this](const MSG& msg) { return tracker.Filter(msg); });
    }
    return owner_;
}

namespace {
// Tells each observer; one removed by an earlier one's call is skipped.
template <class F>
void TellEach(const std::vector<TMenuSystemObserver*>& list, F call) {
    if (list.empty()) return;
    const std::vector<TMenuSystemObserver*> now = list;
    for (TMenuSystemObserver* o : now)
        if (std::find(list.begin(), list.end(), o) != list.end()) call(*o);
}
} // namespace

void MenuSystemRooms::TellLevelOpened(int level) {
    TellEach(observers, [&](TMenuSystemObserver& o) { o.MenuLevelOpened(level); });
}
void MenuSystemRooms::TellLevelClosing(int level) {
    TellEach(observers, [&](TMenuSystemObserver& o) { o.MenuLevelClosing(level); });
}
void MenuSystemRooms::TellSelectionChanged(int level) {
    TellEach(observers, [&](TMenuSystemObserver& o) { o.MenuSelectionChanged(level); });
}

HWND MenuSystemRooms::ExistingOwner() const { return owner_ && IsWindow(owner_) ? owner_ : 0; }

LRESULT MenuSystemRooms::ownerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case kRunCommand:
        tracker.RunPendingCommand();
        return 0;
    case WM_CANCELMODE:
        tracker.Cancel();
        return 0;
    case WM_CAPTURECHANGED:
        // Someone else took the mouse: the menus cannot go on.
        if (static_cast<HWND>(l) != h) tracker.Cancel();
        return 0;
    case WM_ACTIVATEAPP:
        if (w == FALSE) tracker.Cancel();
        return 0;
    case kRelayout:
        relayoutPosted_ = false;
        bars.RedrawAll();
        tracker.ApplyChanges();
        return 0;
    default:
        return DefWindowProcA(h, m, w, l);
    }
}

void MenuSystemRooms::Watch(TMenu* menu) {
    if (watched_.insert(menu).second) menu->AddObserver(this);
}

void MenuSystemRooms::ScheduleRelayout() {
    if (relayoutPosted_ || !owner_ || !IsWindow(owner_)) return;
    relayoutPosted_ = true;
    PostMessageA(owner_, kRelayout, 0, 0);
}

void MenuSystemRooms::MenuItemsChanged(TMenu* Menu) {
    cache.Forget(Menu);
    if (tracker.Menu() == Menu || bars.Shows(Menu)) ScheduleRelayout();
}

void MenuSystemRooms::MenuItemLeaving(TMenu* Menu, TMenuItem* Item) {
    cache.Forget(Menu, Item);
    tracker.ItemLeaving(Item);
    bars.ItemLeaving(Item);
}

void MenuSystemRooms::MenuDestroying(TMenu* Menu) {
    watched_.erase(Menu);
    cache.Forget(Menu);
    tracker.MenuDestroying(Menu);
    bars.MenuDestroying(Menu);
}

} // namespace menus

namespace {
// The address that names the menu system among the desktop's parts.
const char kMenuSystemPart = 0;
} // namespace

MenuSystem::MenuSystem() : rooms_(std::make_unique<menus::MenuSystemRooms>()) {}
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
    menus::MenuTracker& tracker = rooms_->tracker;
    tracker.CloseAll();
    rooms_->Watch(Menu);
    rooms_->cache.Forget(Menu);
    tracker.Begin(Menu, 0, tracker.LastInputWasKey());
    if (!tracker.OpenLevel(Menu->Items(), Rect(Screen.X, Screen.Y, Screen.X, Screen.Y), menus::MenuTracker::Placement::AtPoint))
        tracker.Stop();
}

void MenuSystem::AddObserver(TMenuSystemObserver* Observer) {
    auto& list = rooms_->observers;
    if (Observer && std::find(list.begin(), list.end(), Observer) == list.end()) list.push_back(Observer);
}
void MenuSystem::RemoveObserver(TMenuSystemObserver* Observer) { std::erase(rooms_->observers, Observer); }
HWND MenuSystem::TrackingBarForm() const { return rooms_->tracker.Tracking() ? rooms_->tracker.BarForm() : 0; }
int MenuSystem::BarSelected(HWND Form) const { return rooms_->bars.Selected(Form); }

void MenuSystem::CloseAll() { rooms_->tracker.CloseAll(); }
bool MenuSystem::IsTracking() const { return rooms_->tracker.Tracking(); }
TMenu* MenuSystem::TrackingMenu() const { return rooms_->tracker.Menu(); }
int MenuSystem::LevelCount() const { return rooms_->tracker.LevelCount(); }

MenuLevelInfo MenuSystem::Level(int Index) const {
    if (Index < 0 || Index >= LevelCount()) return {};
    const menus::MenuLevel& level = *rooms_->tracker.Level(static_cast<std::size_t>(Index));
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
    return rooms_->tracker.Level(static_cast<std::size_t>(Level))->SlotRect(Slot);
}

TRect MenuSystem::OpenItemScreenRect(int Level, int Slot) const {
    if (Level < 0 || Level >= LevelCount()) return {};
    return rooms_->tracker.Level(static_cast<std::size_t>(Level))->SlotScreenRect(Slot);
}

bool MenuSystem::FindOpenItem(const TMenuItem* Item, int& Level, int& Slot) const {
    if (!Item) return false;
    for (int i = LevelCount() - 1; i >= 0; --i) {
        const int slot = rooms_->tracker.Level(static_cast<std::size_t>(i))->Layout().IndexOf(Item);
        if (slot < 0) continue;
        Level = i;
        Slot = slot;
        return true;
    }
    return false;
}

HWND MenuSystem::OwnerWindow() { return rooms_->Owner(); }

void MenuSystem::AttachMenuBar(HWND Form, TMainMenu* Menu) { rooms_->bars.Attach(Form, Menu); }

const MenuLayout* MenuSystem::BarLayout(HWND Form) const { return rooms_->bars.Layout(Form); }

TRect MenuSystem::BarItemScreenRect(HWND Form, int Slot) const { return rooms_->bars.SlotScreenRect(Form, Slot); }

void MenuSystem::OpenBarItem(HWND Form, int Index, bool SelectFirst) {
    rooms_->bars.Open(Form, Index, SelectFirst, true, SelectFirst);
}

bool MenuSystem::DispatchShortCut(HWND Form, TShortCut ShortCut) {
    TMainMenu* menu = rooms_->bars.MenuOf(Form);
    if (!menu || rooms_->tracker.Tracking()) return false;
    return menu->IsShortCut(ShortCut);
}

// ---- The popup menu's calls that need a desktop ----
// They live beside the menu system, so that the item model knows no windows.

void TPopupMenu::Popup(int X, int Y) {
    popupPoint_ = Point(X, Y);
    Items()->InitiateActions(); // the items' actions update before the menu opens
    DoPopup(this);
    Items()->RebuildHandle();
    MenuSystem::Get().OpenPopup(this, popupPoint_);
}

void TPopupMenu::CloseMenu() {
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
