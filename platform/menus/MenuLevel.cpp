#include "platform/menus/private/MenuLevel.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/private/MenuTools.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vb::menus {

using namespace MenuMetrics;

TSize MenuLevel::WindowSizeFor(const MenuLayout& ALayout, int AreaHeight) {
    const int w = Clamp32(std::int64_t{ALayout.size.cx} + 2 * kBorder);
    int h = Clamp32(std::int64_t{ALayout.size.cy} + 2 * kBorder);
    // A level that does not fit the work area is cut to it and scrolls; it keeps room for the two
    // arrow strips and one item line whatever the area.
    if (h > AreaHeight) h = std::max(AreaHeight, 2 * kBorder + 2 * kScrollArrowHeight + kMinItemHeight);
    return {w, h};
}

MenuLevel::MenuLevel(TMenuItem* AParent, MenuLayout ALayout, TRect AWindow, TRect AWorkArea, HWND Owner, bool AKeyboardCues,
                     bool Shown)
    : parent_(AParent), layout_(std::move(ALayout)), workArea_(AWorkArea), keyboardCues_(AKeyboardCues) {
    // A menu window's surface is made filled with the menu colour.
    createdColor_ = GetSysColor(COLOR_MENU);
    window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuWindowClass, "", WS_POPUP, AWindow.Left, AWindow.Top,
                              AWindow.Width(), AWindow.Height(), Owner, 0, 0,
                              [this](HWND H, UINT M, WPARAM W, LPARAM L) { return proc(H, M, W, L); });
    if (!window_) throw EOutOfResources("Cannot create a menu window");
    fitWindow(AWindow.Height());
    if (Shown) ShowWindow(window_, SW_SHOWNOACTIVATE);
}

void MenuLevel::PaintHidden() {
    // A hidden window is not painted by the pump: its frame and client are asked for here.
    SendMessageA(window_, WM_NCPAINT, 1, 0);
    if (window_) SendMessageA(window_, WM_PAINT, 0, 0);
}

MenuLevel::~MenuLevel() {
    // window_ is cleared first, so a WM_PAINT that arrives while the window is being destroyed
    // fails the test in proc and paints nothing.
    const HWND window = window_;
    window_ = 0;
    if (window) DestroyWindow(window);
}

TMenuItem* MenuLevel::ItemAt(int Slot) const {
    if (Slot < 0 || Slot >= SlotCount()) return nullptr;
    return layout_.slots[static_cast<std::size_t>(Slot)].item;
}

TMenuItem* MenuLevel::SelectedItem() const { return ItemAt(selected_); }

void MenuLevel::fitWindow(int OuterHeight) {
    clientHeight_ = std::max(0, OuterHeight - 2 * kBorder);
    TRect client{};
    if (GetClientRect(window_, &client)) clientHeight_ = client.Height();
    scrolls_ = layout_.size.cy > clientHeight_;
    scroll_ = scrolls_ ? std::clamp(scroll_, 0, maxScroll()) : 0;
}

// ---- Scrolling ----

TRect MenuLevel::ItemArea() const {
    const int width = layout_.size.cx;
    if (!scrolls_) return Rect(0, 0, width, clientHeight_);
    return Rect(0, kScrollArrowHeight, width, std::max(kScrollArrowHeight, clientHeight_ - kScrollArrowHeight));
}

int MenuLevel::maxScroll() const {
    if (!scrolls_) return 0;
    return std::max(0, layout_.size.cy - ItemArea().Height());
}

bool MenuLevel::CanScroll(int Direction) const {
    if (!scrolls_ || Direction == 0) return false;
    return Direction < 0 ? scroll_ > 0 : scroll_ < maxScroll();
}

bool MenuLevel::ScrollBy(int Pixels) {
    if (!scrolls_) return false;
    const int next = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{scroll_} + Pixels, 0, maxScroll()));
    if (next == scroll_) return false;
    scroll_ = next;
    // Nothing stays selected where it cannot be seen.
    if (selected_ >= 0) {
        const TRect r = SlotRect(selected_);
        const TRect area = ItemArea();
        if (r.Top < area.Top || r.Bottom > area.Bottom) {
            selected_ = -1;
            if (selectionListener_) selectionListener_();
        }
    }
    fullPaint_ = true;
    dirty_.clear();
    InvalidateRect(window_, nullptr, FALSE);
    return true;
}

void MenuLevel::ScrollIntoView(int Slot) {
    if (!scrolls_ || Slot < 0 || Slot >= SlotCount()) return;
    const TRect r = layout_.slots[static_cast<std::size_t>(Slot)].rect;
    const int height = ItemArea().Height();
    int next = scroll_;
    if (r.Top < next) next = r.Top;
    else if (r.Bottom > std::int64_t{next} + height) next = r.Bottom - height;
    ScrollBy(next - scroll_);
}

int MenuLevel::ScrollStep(int Direction) const {
    if (!scrolls_ || Direction == 0) return 0;
    const int height = ItemArea().Height();
    int step = 0;
    if (Direction > 0) {
        // Just enough to show the next item below the view whole.
        const std::int64_t edge = std::int64_t{scroll_} + height;
        std::int64_t best = -1;
        for (const MenuSlot& s : layout_.slots)
            if (s.rect.Bottom > edge && (best < 0 || s.rect.Bottom < best)) best = s.rect.Bottom;
        step = best < 0 ? 0 : static_cast<int>(best - edge);
    } else {
        int best = -1;
        for (const MenuSlot& s : layout_.slots)
            if (s.rect.Top < scroll_ && s.rect.Top > best) best = s.rect.Top;
        step = best < 0 ? 0 : scroll_ - best;
    }
    return Direction > 0 ? std::max(step, 1) : -std::max(step, 1);
}

// ---- Geometry ----

TRect MenuLevel::SlotRect(int Slot) const {
    if (Slot < 0 || Slot >= SlotCount()) return {};
    const TRect r = layout_.slots[static_cast<std::size_t>(Slot)].rect;
    return scrolls_ ? OffsetRect(r, 0, kScrollArrowHeight - scroll_) : r;
}

TRect MenuLevel::SlotScreenRect(int Slot) const {
    if (Slot < 0 || Slot >= SlotCount()) return {};
    TPoint origin{0, 0};
    ClientToScreen(window_, &origin);
    return OffsetRect(SlotRect(Slot), origin.X, origin.Y);
}

bool MenuLevel::Contains(TPoint Screen) const { return WindowFromPoint(Screen) == window_; }

int MenuLevel::SlotAt(TPoint Screen) const {
    TPoint client = Screen;
    ScreenToClient(window_, &client);
    if (!scrolls_) return layout_.HitTest(client);
    const TRect area = ItemArea();
    if (client.Y < area.Top || client.Y >= area.Bottom) return -1;
    return layout_.HitTest(Point(client.X, client.Y - kScrollArrowHeight + scroll_));
}

int MenuLevel::ArrowAt(TPoint Screen) const {
    if (!scrolls_) return 0;
    TPoint client = Screen;
    ScreenToClient(window_, &client);
    if (client.X < 0 || client.X >= layout_.size.cx) return 0;
    const TRect area = ItemArea();
    if (client.Y >= 0 && client.Y < area.Top) return -1;
    if (client.Y >= area.Bottom && client.Y < clientHeight_) return +1;
    return 0;
}

// ---- Selection ----

void MenuLevel::Select(int Slot) {
    if (Slot >= SlotCount()) Slot = -1;
    if (Slot >= 0) ScrollIntoView(Slot);
    if (selected_ == Slot) return;
    const int old = selected_;
    selected_ = Slot;
    invalidateSlot(old);
    invalidateSlot(Slot);
    if (selectionListener_) selectionListener_();
}

bool MenuLevel::SelectStep(int Step, bool FromEdge) {
    const int n = SlotCount();
    if (n == 0) return false;
    int slot = FromEdge || selected_ < 0 ? (Step > 0 ? -1 : n) : selected_;
    for (int tries = 0; tries < n; ++tries) {
        slot += Step;
        if (slot >= n) slot = 0;
        if (slot < 0) slot = n - 1;
        if (!layout_.slots[static_cast<std::size_t>(slot)].item->IsLine()) {
            Select(slot);
            return true;
        }
    }
    return false;
}

int MenuLevel::SlotInNextColumn(int Direction) const {
    if (selected_ < 0 || Direction == 0) return -1;
    const TRect from = layout_.slots[static_cast<std::size_t>(selected_)].rect;
    // The nearest column on that side: the closest left edge.
    bool found = false;
    int column = 0;
    for (const MenuSlot& s : layout_.slots) {
        const int left = s.rect.Left;
        const bool beyond = Direction > 0 ? left > from.Left : left < from.Left;
        if (beyond && (!found || (Direction > 0 ? left < column : left > column))) {
            column = left;
            found = true;
        }
    }
    if (!found) return -1;
    // In it, the command nearest to the selected item's height.
    int best = -1;
    std::int64_t bestDistance = 0;
    for (std::size_t i = 0; i < layout_.slots.size(); ++i) {
        const MenuSlot& s = layout_.slots[i];
        if (s.rect.Left != column || s.item->IsLine()) continue;
        const std::int64_t distance = std::llabs(std::int64_t{s.rect.Top} - from.Top);
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

void MenuLevel::Relayout(MenuLayout ALayout) {
    TMenuItem* selected = SelectedItem();
    layout_ = std::move(ALayout);
    selected_ = layout_.IndexOf(selected);
    const TSize size = WindowSizeFor(layout_, workArea_.Height());
    SetWindowPos(window_, 0, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    fitWindow(size.cy);
    fullPaint_ = true;
    dirty_.clear();
    InvalidateRect(window_, nullptr, FALSE);
}

void MenuLevel::SetKeyboardCues(bool Value) {
    if (keyboardCues_ == Value) return;
    keyboardCues_ = Value;
    fullPaint_ = true;
    dirty_.clear();
    InvalidateRect(window_, nullptr, FALSE);
}

// ---- Painting ----

void MenuLevel::invalidateSlot(int Slot) {
    if (Slot < 0 || Slot >= SlotCount()) return;
    const TRect r = IntersectRect(SlotRect(Slot), ItemArea());
    if (r.IsEmpty()) return;
    if (std::find(dirty_.begin(), dirty_.end(), Slot) == dirty_.end()) dirty_.push_back(Slot);
    InvalidateRect(window_, &r, FALSE);
}

LRESULT MenuLevel::proc(HWND H, UINT M, WPARAM W, LPARAM L) {
    switch (M) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(H, &ps);
        EndPaint(H, &ps);
        if (H == window_) paint(ps.rcPaint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the items and the background are painted together
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // The menu being shown may keep pictures of its look (a bar buffer); the level itself
        // keeps its items and selection and paints whole again.
        if (H == window_) {
            if (TMenu* menu = parent_ ? parent_->GetParentMenu() : nullptr) menu->SystemLookChanged();
            fullPaint_ = true;
            untouched_ = false;
            dirty_.clear();
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SIZE:
        // A native side that places menus itself may cut a tall level to the output: it scrolls.
        if (H == window_ && HIWORD(L) != clientHeight_) {
            fitWindow(HIWORD(L) + 2 * kBorder);
            fullPaint_ = true;
            untouched_ = false;
            dirty_.clear();
            InvalidateRect(H, nullptr, FALSE);
        }
        return DefWindowProcA(H, M, W, L);
    default:
        return DefWindowProcA(H, M, W, L);
    }
}

void MenuLevel::paint(const TRect& Asked) {
    // Anything beyond the items whose selection changed (a new region, an uncovered part) asks
    // for the whole level.
    TRect dirtyArea{};
    for (int slot : dirty_)
        if (slot >= 0 && slot < SlotCount()) dirtyArea = UnionRect(dirtyArea, IntersectRect(SlotRect(slot), ItemArea()));
    if (UnionRect(dirtyArea, Asked) != dirtyArea) fullPaint_ = true;

    const bool full = fullPaint_ || dirty_.empty();
    std::vector<int> slots;
    const TRect area = ItemArea();
    if (full) {
        slots.reserve(layout_.slots.size());
        for (int i = 0; i < SlotCount(); ++i)
            if (!scrolls_ || !IntersectRect(SlotRect(i), area).IsEmpty()) slots.push_back(i);
    } else {
        slots = dirty_;
    }
    fullPaint_ = false;
    dirty_.clear();
    const HWND window = window_;
    WindowDC dc(window, false);
    if (!dc.Get()) return;
    const bool fresh = untouched_ && GetSysColor(COLOR_MENU) == createdColor_;
    untouched_ = false;
    if (full) {
        TRect client{};
        GetClientRect(window, &client);
        if (!fresh) FillRect(dc.Get(), &client, GetSysColorBrush(COLOR_MENU));
        if (scrolls_) paintArrows(dc.Get());
    }
    // A scrolling level's items are clipped to the area between the arrows.
    SavedDCState saved(dc.Get());
    if (scrolls_) IntersectClipRect(dc.Get(), area.Left, area.Top, area.Right, area.Bottom);
    if (full)
        for (TRect divider : layout_.dividers) {
            TRect r = scrolls_ ? Rect(divider.Left, area.Top, divider.Right, area.Bottom) : divider;
            DrawEdge(dc.Get(), &r, EDGE_ETCHED, BF_LEFT);
        }
    {
        DcCanvas canvas(dc.Get());
        // Handlers may close or change the menus while painting: work from copies and check again.
        const std::weak_ptr<int> alive = life_;
        const MenuLayout layout = layout_;
        const int selected = selected_;
        const bool noAccel = !keyboardCues_;
        const int dy = scrolls_ ? kScrollArrowHeight - scroll_ : 0;
        for (int slot : slots) {
            if (slot < 0 || slot >= static_cast<int>(layout.slots.size())) continue;
            if (alive.expired()) return;
            TMenuItem* item = layout.slots[static_cast<std::size_t>(slot)].item;
            PrepareItemCanvas(canvas.Get());
            DrawMenuItem(item, canvas.Get(), OffsetRect(layout.slots[static_cast<std::size_t>(slot)].rect, 0, dy),
                         MenuItemState(item, slot == selected, false, false, noAccel));
        }
    }
}

void MenuLevel::paintArrows(HDC DC) {
    const TRect area = ItemArea();
    const int cx = layout_.size.cx / 2;
    const HBRUSH enabled = GetSysColorBrush(COLOR_MENUTEXT);
    const HBRUSH grayed = GetSysColorBrush(COLOR_GRAYTEXT);
    // A 7 x 4 triangle in the middle of each strip, grey where the items cannot move further.
    const int upTop = (area.Top - 4) / 2;
    const int downTop = area.Bottom + (clientHeight_ - area.Bottom - 4) / 2;
    for (int row = 0; row < 4; ++row) {
        TRect up = Rect(cx - row, upTop + row, cx + row + 1, upTop + row + 1);
        FillRect(DC, &up, CanScroll(-1) ? enabled : grayed);
        TRect down = Rect(cx - 3 + row, downTop + row, cx + 4 - row, downTop + row + 1);
        FillRect(DC, &down, CanScroll(+1) ? enabled : grayed);
    }
}

} // namespace vb::menus
