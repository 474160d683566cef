#include "platform/menus/private/MenuBarController.h"

#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuMeasureCache.h"
#include "platform/menus/private/MenuTools.h"

#include <algorithm>
#include <cctype>

namespace vb::menus {

using namespace MenuMetrics;

// The hooks capture this controller, so windows that still exist must get an empty hook before it
// goes.
MenuBarController::~MenuBarController() {
    // The forms outlive the menu system only while the desktop goes: they lose their bars quietly.
    for (auto& [form, bar] : bars_)
        if (IsWindow(form)) SetMenuBarHook(form, MenuBarHook{});
    bars_.clear();
}

void MenuBarController::Attach(HWND Form, TMainMenu* Menu, MessageHandler OnMessage) {
    if (!IsWindow(Form)) return;
    if (!Menu) {
        // Taking a bar away makes nothing (a form being destroyed does it).
        bars_.erase(Form);
        SetMenuBarHook(Form, MenuBarHook{});
        return;
    }
    bars_[Form] = Bar{Menu, {}, -1, -1};
    MenuBarHook hook;
    hook.height = [this](HWND W, int Width) { return height(W, Width); };
    hook.paint = [this](HWND W, HDC DC, const TRect& BarRect) { paint(W, DC, BarRect); };
    hook.message = std::move(OnMessage);
    SetMenuBarHook(Form, std::move(hook));
}

const MenuLayout* MenuBarController::Layout(HWND Form) const {
    auto it = bars_.find(Form);
    return it == bars_.end() ? nullptr : &it->second.layout;
}

TMainMenu* MenuBarController::MenuOf(HWND Form) const {
    auto it = bars_.find(Form);
    return it == bars_.end() ? nullptr : it->second.menu;
}

bool MenuBarController::Shows(const TMenu* Menu) const {
    return std::any_of(bars_.begin(), bars_.end(), [&](const auto& B) { return B.second.menu == Menu; });
}

int MenuBarController::SlotCount(HWND Form) const {
    auto it = bars_.find(Form);
    return it == bars_.end() ? 0 : static_cast<int>(it->second.layout.slots.size());
}

TMenuItem* MenuBarController::ItemAt(HWND Form, int Slot) const {
    auto it = bars_.find(Form);
    if (it == bars_.end() || Slot < 0 || Slot >= static_cast<int>(it->second.layout.slots.size())) return nullptr;
    return it->second.layout.slots[static_cast<std::size_t>(Slot)].item;
}

int MenuBarController::Selected(HWND Form) const {
    auto it = bars_.find(Form);
    return it == bars_.end() ? -1 : it->second.selected;
}

bool MenuBarController::SetSelected(HWND Form, int Slot) {
    auto it = bars_.find(Form);
    if (it == bars_.end()) return false;
    Bar& bar = it->second;
    if (bar.selected == Slot) return false;
    const int old = bar.selected;
    bar.selected = Slot;
    if (Slot >= 0) bar.hot = -1;
    paintSlots(Form, {old, Slot});
    return true;
}

void MenuBarController::SetHot(HWND Form, int Slot) {
    auto it = bars_.find(Form);
    if (it == bars_.end()) return;
    Bar& bar = it->second;
    if (bar.hot == Slot) return;
    const int old = bar.hot;
    bar.hot = Slot;
    paintSlots(Form, {old, Slot});
}

void MenuBarController::ClearHotExcept(HWND Window, bool NonClient) {
    for (auto& [form, bar] : bars_)
        if (bar.hot >= 0 && !(NonClient && Window == form)) SetHot(form, -1);
}

TRect MenuBarController::SlotScreenRect(HWND Form, int Slot) const {
    auto it = bars_.find(Form);
    if (it == bars_.end() || Slot < 0 || Slot >= static_cast<int>(it->second.layout.slots.size())) return {};
    TRect window{};
    GetWindowRect(Form, &window);
    return OffsetRect(it->second.layout.slots[static_cast<std::size_t>(Slot)].rect, window.Left, window.Top);
}

int MenuBarController::SlotAt(HWND Form, TPoint Screen) const {
    if (!Form) return -1;
    auto it = bars_.find(Form);
    if (it == bars_.end()) return -1;
    TRect window{};
    GetWindowRect(Form, &window);
    return it->second.layout.HitTest(Point(Screen.X - window.Left, Screen.Y - window.Top));
}

int MenuBarController::SlotOfMnemonic(HWND Form, char Wanted) const {
    auto it = bars_.find(Form);
    if (it == bars_.end() || Wanted == 0) return -1;
    const MenuLayout& layout = it->second.layout;
    for (std::size_t s = 0; s < layout.slots.size(); ++s)
        if (MnemonicOf(layout.slots[s].item) == Wanted) return static_cast<int>(s);
    return -1;
}

// ---- Painting ----

void MenuBarController::paintSlots(HWND Form, std::vector<int> Slots) {
    auto it = bars_.find(Form);
    if (it == bars_.end()) return;
    WindowDC dc(Form, true);
    if (!dc.Get()) return;
    DcCanvas canvas(dc.Get());
    for (int slot : Slots) paintSlot(Form, canvas.Get(), slot);
}

void MenuBarController::paintSlot(HWND Form, TCanvas* Canvas, int Slot) {
    auto it = bars_.find(Form);
    if (it == bars_.end()) return;
    const Bar& bar = it->second;
    if (Slot < 0 || Slot >= static_cast<int>(bar.layout.slots.size())) return;
    const MenuSlot s = bar.layout.slots[static_cast<std::size_t>(Slot)];
    PrepareItemCanvas(Canvas);
    DrawMenuItem(s.item, Canvas, BarItemPaintRect(s.item, s.rect), MenuItemState(s.item, Slot == bar.selected, Slot == bar.hot, false, false));
}

int MenuBarController::height(HWND Form, int Width) {
    auto it = bars_.find(Form);
    if (it == bars_.end()) return 0;
    Bar& bar = it->second;
    const std::vector<TMenuItem*> items = ShownMenuItems(bar.menu->Items());
    MenuLayout layout = LayoutMenuBar(items, cache_.MeasureAll(bar.menu, items, true), Width);
    // Keep the previous offset until the next paint tells where the bar lies.
    TRect barRect{};
    if (GetMenuBarRect(Form, &barRect))
        for (MenuSlot& slot : layout.slots) slot.rect = OffsetRect(slot.rect, barRect.Left, barRect.Top);
    bar.layout = std::move(layout);
    bar.hot = std::min(bar.hot, static_cast<int>(bar.layout.slots.size()) - 1);
    return std::max(Scaled(kBarHeight), bar.layout.size.cy);
}

void MenuBarController::paint(HWND Form, HDC DC, const TRect& BarRect) {
    auto it = bars_.find(Form);
    if (it == bars_.end()) return;
    {
        Bar& bar = it->second;
        const std::vector<TMenuItem*> items = ShownMenuItems(bar.menu->Items());
        MenuLayout layout = LayoutMenuBar(items, cache_.MeasureAll(bar.menu, items, true), BarRect.Width());
        for (MenuSlot& slot : layout.slots) slot.rect = OffsetRect(slot.rect, BarRect.Left, BarRect.Top);
        bar.layout = std::move(layout);
    }
    HBRUSH menuBrush = GetSysColorBrush(COLOR_MENU);
    FillRect(DC, &BarRect, menuBrush);
    DcCanvas canvas(DC);
    const std::size_t count = it->second.layout.slots.size();
    for (std::size_t slot = 0; slot < count; ++slot) paintSlot(Form, canvas.Get(), static_cast<int>(slot));
}

void MenuBarController::RedrawAll() {
    for (auto& [form, bar] : bars_) DrawMenuBar(form);
}

// ---- Changes of the items ----

bool MenuBarController::ItemLeaving(TMenuItem* Item) {
    bool relayout = false;
    for (auto& [form, bar] : bars_)
        if (Item->Parent() == bar.menu->Items() && bar.layout.IndexOf(Item) >= 0) {
            bar.layout = MenuLayout{};
            bar.hot = bar.selected = -1;
            relayout = true;
        }
    return relayout;
}

void MenuBarController::MenuDestroying(TMenu* Menu) {
    for (auto it = bars_.begin(); it != bars_.end();) {
        if (it->second.menu == Menu) {
            const HWND form = it->first;
            it = bars_.erase(it);
            SetMenuBarHook(form, MenuBarHook{});
        } else {
            ++it;
        }
    }
}

} // namespace vb::menus
