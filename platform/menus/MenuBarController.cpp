#include "platform/menus/private/MenuBarController.h"

#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuSystemRooms.h"
#include "platform/menus/private/MenuTools.h"

#include <algorithm>
#include <cctype>

namespace vb::menus {

using namespace MenuMetrics;

MenuBarController::~MenuBarController() {
    // The forms outlive the menu system only while the desktop goes: they lose their bars quietly.
    for (auto& [form, bar] : bars_)
        if (IsWindow(form)) SetMenuBarHook(form, MenuBarHook{});
    bars_.clear();
}

void MenuBarController::Attach(HWND form, TMainMenu* menu) {
    if (!IsWindow(form)) return;
    if (rooms_.tracker.Tracking() && rooms_.tracker.BarForm() == form) rooms_.tracker.CloseAll();
    if (!menu) {
        // Taking a bar away makes nothing (a form being destroyed does it).
        bars_.erase(form);
        SetMenuBarHook(form, MenuBarHook{});
        return;
    }
    rooms_.Owner();
    rooms_.Watch(menu);
    bars_[form] = Bar{menu, {}, -1, -1};
    MenuBarHook hook;
    hook.height = [this](HWND w, int width) { return height(w, width); };
    hook.paint = [this](HWND w, HDC dc, const TRect& bar) { paint(w, dc, bar); };
    hook.message = [this](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) { return message(w, m, wp, lp, r); };
    SetMenuBarHook(form, std::move(hook));
}

const MenuLayout* MenuBarController::Layout(HWND form) const {
    auto it = bars_.find(form);
    return it == bars_.end() ? nullptr : &it->second.layout;
}

TMainMenu* MenuBarController::MenuOf(HWND form) const {
    auto it = bars_.find(form);
    return it == bars_.end() ? nullptr : it->second.menu;
}

bool MenuBarController::Shows(const TMenu* menu) const {
    return std::any_of(bars_.begin(), bars_.end(), [&](const auto& b) { return b.second.menu == menu; });
}

int MenuBarController::Selected(HWND form) const {
    auto it = bars_.find(form);
    return it == bars_.end() ? -1 : it->second.selected;
}

void MenuBarController::SetSelected(HWND form, int slot) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return;
    Bar& bar = it->second;
    if (bar.selected == slot) return;
    const int old = bar.selected;
    bar.selected = slot;
    if (slot >= 0) bar.hot = -1;
    paintSlots(form, {old, slot});
    rooms_.TellSelectionChanged(-1);
}

void MenuBarController::setHot(HWND form, int slot) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return;
    Bar& bar = it->second;
    if (bar.hot == slot) return;
    const int old = bar.hot;
    bar.hot = slot;
    paintSlots(form, {old, slot});
}

void MenuBarController::ClearHotExcept(HWND window, bool nonClient) {
    for (auto& [form, bar] : bars_)
        if (bar.hot >= 0 && !(nonClient && window == form)) setHot(form, -1);
}

TRect MenuBarController::SlotScreenRect(HWND form, int slot) const {
    auto it = bars_.find(form);
    if (it == bars_.end() || slot < 0 || slot >= static_cast<int>(it->second.layout.slots.size())) return {};
    TRect window{};
    GetWindowRect(form, &window);
    return OffsetRect(it->second.layout.slots[static_cast<std::size_t>(slot)].rect, window.Left, window.Top);
}

int MenuBarController::SlotAt(HWND form, TPoint screen) const {
    if (!form) return -1;
    auto it = bars_.find(form);
    if (it == bars_.end()) return -1;
    TRect window{};
    GetWindowRect(form, &window);
    return it->second.layout.HitTest(Point(screen.X - window.Left, screen.Y - window.Top));
}

// ---- Painting ----

void MenuBarController::paintSlots(HWND form, std::vector<int> slots) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return;
    WindowDC dc(form, true);
    if (!dc.Get()) return;
    DcCanvas canvas(dc.Get());
    for (int slot : slots) paintSlot(form, canvas.Get(), slot);
}

void MenuBarController::paintSlot(HWND form, TCanvas* canvas, int slot) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return;
    const Bar& bar = it->second;
    if (slot < 0 || slot >= static_cast<int>(bar.layout.slots.size())) return;
    const MenuSlot s = bar.layout.slots[static_cast<std::size_t>(slot)];
    PrepareItemCanvas(canvas);
    DrawMenuItem(s.item, canvas, s.rect, MenuItemState(s.item, slot == bar.selected, slot == bar.hot, false, false));
}

int MenuBarController::height(HWND form, int width) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return 0;
    Bar& bar = it->second;
    const std::vector<TMenuItem*> items = ShownMenuItems(bar.menu->Items());
    MenuLayout layout = LayoutMenuBar(items, rooms_.cache.MeasureAll(bar.menu, items, true), width);
    // Keep the previous offset until the next paint tells where the bar lies.
    TRect barRect{};
    if (GetMenuBarRect(form, &barRect))
        for (MenuSlot& slot : layout.slots) slot.rect = OffsetRect(slot.rect, barRect.Left, barRect.Top);
    bar.layout = std::move(layout);
    bar.hot = std::min(bar.hot, static_cast<int>(bar.layout.slots.size()) - 1);
    return std::max(Scaled(kBarHeight), bar.layout.size.cy);
}

void MenuBarController::paint(HWND form, HDC dc, const TRect& barRect) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return;
    {
        Bar& bar = it->second;
        const std::vector<TMenuItem*> items = ShownMenuItems(bar.menu->Items());
        MenuLayout layout = LayoutMenuBar(items, rooms_.cache.MeasureAll(bar.menu, items, true), barRect.Width());
        for (MenuSlot& slot : layout.slots) slot.rect = OffsetRect(slot.rect, barRect.Left, barRect.Top);
        bar.layout = std::move(layout);
    }
    HBRUSH menuBrush = GetSysColorBrush(COLOR_MENU);
    FillRect(dc, &barRect, menuBrush);
    DcCanvas canvas(dc);
    const std::size_t count = it->second.layout.slots.size();
    for (std::size_t slot = 0; slot < count; ++slot) paintSlot(form, canvas.Get(), static_cast<int>(slot));
}

void MenuBarController::RedrawAll() {
    for (auto& [form, bar] : bars_) DrawMenuBar(form);
}

// ---- Input ----

bool MenuBarController::message(HWND form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return false;
    result = 0;
    switch (message) {
    case WM_NCMOUSEMOVE: {
        if (rooms_.tracker.Tracking()) return false;
        const TPoint screen = PointFromLParam(lParam);
        TRect window{};
        GetWindowRect(form, &window);
        setHot(form, it->second.layout.HitTest(Point(screen.X - window.Left, screen.Y - window.Top)));
        return true;
    }
    case WM_NCLBUTTONDOWN: {
        const TPoint screen = PointFromLParam(lParam);
        TRect window{};
        GetWindowRect(form, &window);
        const int slot = it->second.layout.HitTest(Point(screen.X - window.Left, screen.Y - window.Top));
        if (slot >= 0) Open(form, slot, false, true, false);
        return true;
    }
    case WM_SYSKEYDOWN:
        // Shift+F10 is the context menu's key (the window's default handling sends
        // WM_CONTEXTMENU); neither its press nor its release enters menu mode.
        contextF10_ = wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0;
        return false;
    case WM_SYSKEYUP:
        if (wParam == VK_F10 && contextF10_) {
            contextF10_ = false;
            return true;
        }
        return false;
    case WM_SYSCHAR: {
        const int slot = slotOfMnemonic(form, static_cast<char>(std::toupper(static_cast<int>(wParam & 0x7F))));
        if (slot < 0) return false; // the default handling asks again through SC_KEYMENU
        Open(form, slot, true, true, true);
        return true;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_KEYMENU) return false;
        // Alt or F10 alone (no character) enters menu mode; Alt+letter opens the bar item of that
        // mnemonic, and a letter that matches none beeps and leaves the keys to the form.
        if (lParam == 0) {
            EnterKeyboardMode(form);
        } else if (const int slot = slotOfMnemonic(form, static_cast<char>(std::toupper(static_cast<int>(lParam & 0x7F))));
                   slot >= 0) {
            Open(form, slot, true, true, true);
        } else {
            MessageBeep(0);
        }
        return true;
    default:
        return false;
    }
}

int MenuBarController::slotOfMnemonic(HWND form, char wanted) const {
    auto it = bars_.find(form);
    if (it == bars_.end() || wanted == 0) return -1;
    const MenuLayout& layout = it->second.layout;
    for (std::size_t s = 0; s < layout.slots.size(); ++s)
        if (MnemonicOf(layout.slots[s].item) == wanted) return static_cast<int>(s);
    return -1;
}

void MenuBarController::EnterKeyboardMode(HWND form) {
    auto it = bars_.find(form);
    if (it == bars_.end() || it->second.layout.slots.empty()) return;
    rooms_.tracker.CloseAll();
    rooms_.tracker.Begin(it->second.menu, form, true);
    keyboard_ = true;
    SetSelected(form, 0);
}

void MenuBarController::Key(UINT vk) {
    MenuTracker& tracker = rooms_.tracker;
    const HWND form = tracker.BarForm();
    if (!form) {
        tracker.CloseAll();
        return;
    }
    const int selected = Selected(form);
    switch (vk) {
    // A mirrored bar runs from the right: Left goes on to the next item.
    case VK_LEFT:
    case VK_RIGHT: {
        const auto it = bars_.find(form);
        const bool mirrored = it != bars_.end() && IsMirroredMenu(it->second.menu);
        Move((vk == VK_RIGHT) != mirrored ? +1 : -1);
        break;
    }
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
        if (selected >= 0) Open(form, selected, true, true, true);
        break;
    case VK_ESCAPE:
        tracker.CloseAll();
        break;
    case VK_MENU:
    case VK_F10:
        // The key that entered menu mode leaves it; its release is not the form's.
        tracker.CloseAll();
        tracker.SwallowKeyUp(vk);
        break;
    default:
        break;
    }
}

void MenuBarController::Character(char wanted) {
    const HWND form = rooms_.tracker.BarForm();
    const int slot = slotOfMnemonic(form, wanted);
    if (slot >= 0)
        Open(form, slot, true, true, true);
    else
        MessageBeep(0);
}

void MenuBarController::Move(int step) {
    const HWND form = rooms_.tracker.BarForm();
    auto it = bars_.find(form);
    if (it == bars_.end()) return;
    const Bar& bar = it->second;
    const int n = static_cast<int>(bar.layout.slots.size());
    if (n == 0) return;
    const int next = ((bar.selected < 0 ? 0 : bar.selected) + step + n) % n;
    if (rooms_.tracker.LevelCount() == 0 && keyboard_)
        SetSelected(form, next);
    else
        Open(form, next, true, false, true);
}

void MenuBarController::Open(HWND form, int slot, bool selectFirst, bool runCommand, bool keyboard) {
    auto it = bars_.find(form);
    if (it == bars_.end() || slot < 0 || slot >= static_cast<int>(it->second.layout.slots.size())) return;
    MenuTracker& tracker = rooms_.tracker;
    TMenuItem* item = it->second.layout.slots[static_cast<std::size_t>(slot)].item;
    const bool keyboardMode = keyboard_;
    if (tracker.Tracking() && tracker.BarForm() != form) tracker.CloseAll();
    tracker.CloseLevelsFrom(0);
    tracker.Begin(it->second.menu, form, keyboard);
    SetSelected(form, slot);
    keyboard_ = keyboardMode;
    if (!item->Enabled()) return;
    if (!HasSubMenu(item)) {
        if (runCommand) tracker.Execute(item);
        return;
    }
    const TRect r = SlotScreenRect(form, slot);
    if (tracker.OpenLevel(item, r, MenuTracker::Placement::Below)) {
        keyboard_ = false;
        if (selectFirst) tracker.SelectFirst(0);
    }
}

// ---- Changes of the items ----

void MenuBarController::ItemLeaving(TMenuItem* item) {
    for (auto& [form, bar] : bars_)
        if (item->Parent() == bar.menu->Items() && bar.layout.IndexOf(item) >= 0) {
            bar.layout = MenuLayout{};
            bar.hot = bar.selected = -1;
            rooms_.ScheduleRelayout();
        }
}

void MenuBarController::MenuDestroying(TMenu* menu) {
    for (auto it = bars_.begin(); it != bars_.end();) {
        if (it->second.menu == menu) {
            const HWND form = it->first;
            it = bars_.erase(it);
            SetMenuBarHook(form, MenuBarHook{});
        } else {
            ++it;
        }
    }
}

} // namespace vb::menus
