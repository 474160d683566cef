#include "platform/menus/private/MenuBarController.h"

#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuMeasureCache.h"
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

void MenuBarController::Attach(HWND form, TMainMenu* menu, MessageHandler onMessage) {
    if (!IsWindow(form)) return;
    if (!menu) {
        // Taking a bar away makes nothing (a form being destroyed does it).
        bars_.erase(form);
        SetMenuBarHook(form, MenuBarHook{});
        return;
    }
    bars_[form] = Bar{menu, {}, -1, -1};
    MenuBarHook hook;
    hook.height = [this](HWND w, int width) { return height(w, width); };
    hook.paint = [this](HWND w, HDC dc, const TRect& bar) { paint(w, dc, bar); };
    hook.message = std::move(onMessage);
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

int MenuBarController::SlotCount(HWND form) const {
    auto it = bars_.find(form);
    return it == bars_.end() ? 0 : static_cast<int>(it->second.layout.slots.size());
}

TMenuItem* MenuBarController::ItemAt(HWND form, int slot) const {
    auto it = bars_.find(form);
    if (it == bars_.end() || slot < 0 || slot >= static_cast<int>(it->second.layout.slots.size())) return nullptr;
    return it->second.layout.slots[static_cast<std::size_t>(slot)].item;
}

int MenuBarController::Selected(HWND form) const {
    auto it = bars_.find(form);
    return it == bars_.end() ? -1 : it->second.selected;
}

bool MenuBarController::SetSelected(HWND form, int slot) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return false;
    Bar& bar = it->second;
    if (bar.selected == slot) return false;
    const int old = bar.selected;
    bar.selected = slot;
    if (slot >= 0) bar.hot = -1;
    paintSlots(form, {old, slot});
    return true;
}

void MenuBarController::SetHot(HWND form, int slot) {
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
        if (bar.hot >= 0 && !(nonClient && window == form)) SetHot(form, -1);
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

int MenuBarController::SlotOfMnemonic(HWND form, char wanted) const {
    auto it = bars_.find(form);
    if (it == bars_.end() || wanted == 0) return -1;
    const MenuLayout& layout = it->second.layout;
    for (std::size_t s = 0; s < layout.slots.size(); ++s)
        if (MnemonicOf(layout.slots[s].item) == wanted) return static_cast<int>(s);
    return -1;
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
    DrawMenuItem(s.item, canvas, BarItemPaintRect(s.item, s.rect), MenuItemState(s.item, slot == bar.selected, slot == bar.hot, false, false));
}

int MenuBarController::height(HWND form, int width) {
    auto it = bars_.find(form);
    if (it == bars_.end()) return 0;
    Bar& bar = it->second;
    const std::vector<TMenuItem*> items = ShownMenuItems(bar.menu->Items());
    MenuLayout layout = LayoutMenuBar(items, cache_.MeasureAll(bar.menu, items, true), width);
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
        MenuLayout layout = LayoutMenuBar(items, cache_.MeasureAll(bar.menu, items, true), barRect.Width());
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

// ---- Changes of the items ----

bool MenuBarController::ItemLeaving(TMenuItem* item) {
    bool relayout = false;
    for (auto& [form, bar] : bars_)
        if (item->Parent() == bar.menu->Items() && bar.layout.IndexOf(item) >= 0) {
            bar.layout = MenuLayout{};
            bar.hot = bar.selected = -1;
            relayout = true;
        }
    return relayout;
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
