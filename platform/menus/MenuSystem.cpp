#include "platform/menus/MenuSystem.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuPainter.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <unordered_map>

namespace vb {

using namespace MenuMetrics;

namespace {

constexpr UINT kRunCommand = WM_APP + 0x301;   // posted to the owner window: run the pending command
constexpr UINT kRelayout = WM_APP + 0x302;     // posted to the owner window: apply item changes
constexpr UINT_PTR kSubmenuTimer = 0x5E1;

// A canvas on a DC that someone else releases; the canvas lets go of the DC on every exit.
class DcCanvas {
public:
    explicit DcCanvas(HDC dc) { canvas_.SetHandle(dc); }
    ~DcCanvas() { canvas_.SetHandle(0); }
    DcCanvas(const DcCanvas&) = delete;
    DcCanvas& operator=(const DcCanvas&) = delete;
    TCanvas* Get() { return &canvas_; }

private:
    TCanvas canvas_;
};

// A client or whole-window DC, released on every exit.
class WindowDC {
public:
    WindowDC(HWND window, bool whole) : window_(window), dc_(whole ? GetWindowDC(window) : GetDC(window)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A memory DC for measuring, deleted on every exit.
class MemoryDC {
public:
    MemoryDC() : dc_(CreateCompatibleDC(0)) {}
    ~MemoryDC() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// What every item paint starts from: the system menu font and plain tools.
void prepareItemCanvas(TCanvas* canvas) {
    ApplySystemMenuFont(canvas->Font());
    canvas->Brush()->SetBitmap(nullptr);
    canvas->Brush()->SetColor(clMenu);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
}

bool hasSubMenu(const TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Visible()) return true;
    return false;
}

char mnemonicOf(const TMenuItem* item) {
    if (item->IsLine()) return 0;
    if (char c = GetHotkey(item->Caption())) return c;
    if (item->Caption().find('&') != std::string::npos) return 0; // only "&&" literals
    return item->Caption().empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(item->Caption()[0])));
}

TSize screenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

int clampInto(int pos, int size, int limit) {
    if (std::int64_t{pos} + size > limit) pos = limit - size;
    return std::max(0, pos);
}

bool isInTree(const TMenu* menu, const TMenuItem* item) {
    if (!menu || !item) return false;
    for (const TMenuItem* p = item; p; p = p->Parent())
        if (p == menu->Items()) return true;
    return false;
}

} // namespace

class MenuSystem::Impl {
public:
    struct Level {
        TMenuItem* parent = nullptr;
        HWND window = 0;
        MenuLayout layout;
        int selected = -1;
        bool fullPaint = true;
        std::vector<int> dirty;
    };
    struct Bar {
        TMainMenu* menu = nullptr;
        MenuLayout layout; // window coordinates
        int hot = -1;
        int selected = -1;
    };

    // ---- owner window and filter ----
    HWND ensureOwner() {
        if (owner_ && IsWindow(owner_)) return owner_;
        Desktop* desktop = Desktop::Current();
        if (!desktop) throw EInvalidOperation("There is no desktop to show menus on");
        owner_ = CreateWindowExA(WS_EX_TOOLWINDOW, "VelbrantMenuOwner", "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0,
                                 [this](HWND h, UINT m, WPARAM w, LPARAM l) { return ownerProc(h, m, w, l); });
        if (!owner_) throw EOutOfResources("Cannot create the menu owner window");
        desktop_ = desktop;
        filterId_ = desktop->AddMessageFilter([this](const MSG& msg) { return filter(msg); });
        return owner_;
    }

    LRESULT ownerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
        switch (m) {
        case kRunCommand: {
            TMenuItem* item = pendingCommand_;
            pendingCommand_ = nullptr;
            if (item) item->Click();
            return 0;
        }
        case kRelayout:
            relayoutPosted_ = false;
            applyChanges();
            return 0;
        case WM_DESTROY:
            // The desktop is going away: forget everything that lived on it.
            forgetDesktop();
            return 0;
        default:
            return DefWindowProcA(h, m, w, l);
        }
    }

    void forgetDesktop() {
        if (desktop_ && filterId_ >= 0 && Desktop::Current() == desktop_) desktop_->RemoveMessageFilter(filterId_);
        filterId_ = -1;
        desktop_ = nullptr;
        owner_ = 0;
        levels_.clear();
        bars_.clear();
        measured_.clear();
        menu_ = nullptr;
        barForm_ = 0;
        barKeyboard_ = false;
        pendingCommand_ = nullptr;
        relayoutPosted_ = false;
        focusTaken_ = false;
    }

    // ---- measuring ----
    TSize measure(TMenuItem* item, bool topLevel, TCanvas* canvas) {
        auto it = measured_.find(item);
        if (it != measured_.end()) return it->second;
        prepareItemCanvas(canvas);
        const TSize size = MeasureMenuItem(item, canvas, topLevel);
        measured_[item] = size;
        return size;
    }

    std::vector<TSize> measureAll(const std::vector<TMenuItem*>& items, bool topLevel) {
        MemoryDC dc;
        DcCanvas canvas(dc.Get());
        std::vector<TSize> sizes;
        sizes.reserve(items.size());
        for (TMenuItem* item : items) sizes.push_back(measure(item, topLevel, canvas.Get()));
        return sizes;
    }

    void forgetMeasures(const TMenuItem* root) {
        if (measured_.empty() || !root) return;
        std::vector<const TMenuItem*> stack{root};
        while (!stack.empty()) {
            const TMenuItem* item = stack.back();
            stack.pop_back();
            measured_.erase(item);
            for (int i = 0; i < item->Count(); ++i) stack.push_back(item->Items(i));
        }
    }

    // ---- levels ----
    enum class Placement { AtPoint, Beside, Below };

    bool openLevel(TMenuItem* parent, TRect anchor, Placement placement) {
        std::vector<TMenuItem*> items = ShownMenuItems(parent);
        if (items.empty()) return false;
        Level level;
        level.parent = parent;
        level.layout = LayoutMenuLevel(items, measureAll(items, false));
        const int w = Clamp32(std::int64_t{level.layout.size.cx} + 2 * kBorder);
        const int h = Clamp32(std::int64_t{level.layout.size.cy} + 2 * kBorder);
        const TSize screen = screenSize();
        int x = 0;
        int y = 0;
        switch (placement) {
        case Placement::AtPoint: {
            const TPopupAlignment alignment = popup() ? popup()->Alignment() : paLeft;
            x = alignment == paLeft ? anchor.Left : alignment == paRight ? anchor.Left - w : anchor.Left - w / 2;
            y = anchor.Top;
            if (std::int64_t{x} + w > screen.cx) x = anchor.Left - w;
            if (std::int64_t{y} + h > screen.cy) y = anchor.Top - h;
            break;
        }
        case Placement::Beside:
            // anchor: the parent window's outer rectangle left/right with the item's top and bottom.
            x = anchor.Right - kBorder;
            if (std::int64_t{x} + w > screen.cx) x = anchor.Left - w + kBorder;
            y = anchor.Top - kBorder;
            break;
        case Placement::Below:
            x = anchor.Left;
            y = anchor.Bottom;
            if (std::int64_t{y} + h > screen.cy && anchor.Top - h >= 0) y = anchor.Top - h;
            break;
        }
        x = clampInto(x, w, screen.cx);
        y = clampInto(y, h, screen.cy);
        const HWND owner = ensureOwner();
        level.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuWindowClass, "", WS_POPUP, x, y, w, h,
                                       owner, 0, 0,
                                       [this](HWND hw, UINT m, WPARAM wp, LPARAM lp) { return levelProc(hw, m, wp, lp); });
        if (!level.window) throw EOutOfResources("Cannot create a menu window");
        levels_.push_back(std::move(level));
        ShowWindow(levels_.back().window, SW_SHOWNOACTIVATE);
        return true;
    }

    Level* levelOf(HWND window) {
        for (Level& level : levels_)
            if (level.window == window) return &level;
        return nullptr;
    }

    int levelIndexOf(HWND window) const {
        for (std::size_t i = 0; i < levels_.size(); ++i)
            if (levels_[i].window == window) return static_cast<int>(i);
        return -1;
    }

    LRESULT levelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
        switch (m) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
            if (Level* level = levelOf(h)) {
                // Anything beyond the items whose selection changed (a new region, an uncovered
                // part) asks for the whole level.
                TRect dirty{};
                for (int slot : level->dirty)
                    if (slot >= 0 && slot < static_cast<int>(level->layout.slots.size()))
                        dirty = UnionRect(dirty, level->layout.slots[static_cast<std::size_t>(slot)].rect);
                if (UnionRect(dirty, ps.rcPaint) != dirty) level->fullPaint = true;
                paintLevel(*level);
            }
            return 0;
        }
        case WM_ERASEBKGND:
            return 1; // the items and the background are painted together
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcA(h, m, w, l);
        }
    }

    void paintLevel(Level& level) {
        const bool full = level.fullPaint || level.dirty.empty();
        std::vector<int> slots;
        if (full) {
            for (std::size_t i = 0; i < level.layout.slots.size(); ++i) slots.push_back(static_cast<int>(i));
        } else {
            slots = level.dirty;
        }
        level.fullPaint = false;
        level.dirty.clear();
        const HWND window = level.window;
        WindowDC dc(window, false);
        if (!dc.Get()) return;
        if (full) {
            TRect client{};
            GetClientRect(window, &client);
            HBRUSH menuBrush = GetSysColorBrush(COLOR_MENU);
            FillRect(dc.Get(), &client, menuBrush);
            for (TRect divider : level.layout.dividers) DrawEdge(dc.Get(), &divider, EDGE_ETCHED, BF_LEFT);
        }
        DcCanvas canvas(dc.Get());
        // Handlers may close or change the menus while painting: work from copies and check again.
        const MenuLayout layout = level.layout;
        const int selected = level.selected;
        for (int slot : slots) {
            if (slot < 0 || slot >= static_cast<int>(layout.slots.size())) continue;
            if (!levelOf(window)) return;
            TMenuItem* item = layout.slots[static_cast<std::size_t>(slot)].item;
            prepareItemCanvas(canvas.Get());
            DrawMenuItem(item, canvas.Get(), layout.slots[static_cast<std::size_t>(slot)].rect,
                         MenuItemState(item, slot == selected, false, false, false));
        }
    }

    void invalidateSlot(Level& level, int slot) {
        if (slot < 0 || slot >= static_cast<int>(level.layout.slots.size())) return;
        if (std::find(level.dirty.begin(), level.dirty.end(), slot) == level.dirty.end()) level.dirty.push_back(slot);
        const TRect r = level.layout.slots[static_cast<std::size_t>(slot)].rect;
        InvalidateRect(level.window, &r, FALSE);
    }

    void select(std::size_t index, int slot) {
        Level& level = levels_[index];
        if (level.selected == slot) return;
        const int old = level.selected;
        level.selected = slot;
        invalidateSlot(level, old);
        invalidateSlot(level, slot);
    }

    void closeLevelsFrom(std::size_t index) {
        cancelSubmenuTimer();
        while (levels_.size() > index) {
            const HWND window = levels_.back().window;
            levels_.pop_back();
            DestroyWindow(window);
        }
    }

    TMenuItem* selectedItem(std::size_t index) const {
        const Level& level = levels_[index];
        if (level.selected < 0 || level.selected >= static_cast<int>(level.layout.slots.size())) return nullptr;
        return level.layout.slots[static_cast<std::size_t>(level.selected)].item;
    }

    // Opens the submenu of the selected item of level index; returns true when one opened.
    bool openSubmenu(std::size_t index, bool selectFirst) {
        cancelSubmenuTimer();
        TMenuItem* item = selectedItem(index);
        if (!item || !item->Enabled() || !hasSubMenu(item)) return false;
        if (levels_.size() > index + 1 && levels_[index + 1].parent == item) {
            if (selectFirst && levels_[index + 1].selected < 0) selectStep(index + 1, +1, true);
            return true;
        }
        closeLevelsFrom(index + 1);
        const Level& level = levels_[index];
        TRect window{};
        GetWindowRect(level.window, &window);
        TPoint origin{0, 0};
        ClientToScreen(level.window, &origin);
        const TRect item_rect = OffsetRect(level.layout.slots[static_cast<std::size_t>(level.selected)].rect, origin.X, origin.Y);
        const TRect anchor = Rect(window.Left, item_rect.Top, window.Right, item_rect.Bottom);
        if (!openLevel(item, anchor, Placement::Beside)) return false;
        if (selectFirst) selectStep(levels_.size() - 1, +1, true);
        return true;
    }

    void startSubmenuTimer(std::size_t index) {
        cancelSubmenuTimer();
        timerWindow_ = levels_[index].window;
        timerItem_ = selectedItem(index);
        SetTimer(timerWindow_, kSubmenuTimer, kSubmenuDelay, [this](HWND, UINT, UINT_PTR, DWORD) { submenuTimer(); });
    }

    void cancelSubmenuTimer() {
        if (timerWindow_) KillTimer(timerWindow_, kSubmenuTimer);
        timerWindow_ = 0;
        timerItem_ = nullptr;
    }

    void submenuTimer() {
        const HWND window = timerWindow_;
        TMenuItem* item = timerItem_;
        cancelSubmenuTimer();
        const int index = levelIndexOf(window);
        if (index < 0 || selectedItem(static_cast<std::size_t>(index)) != item) return;
        openSubmenu(static_cast<std::size_t>(index), false);
    }

    // Moves the selection of a level by one step, skipping separators, wrapping around.
    void selectStep(std::size_t index, int step, bool fromEdge) {
        Level& level = levels_[index];
        const int n = static_cast<int>(level.layout.slots.size());
        if (n == 0) return;
        int slot = fromEdge || level.selected < 0 ? (step > 0 ? -1 : n) : level.selected;
        for (int tries = 0; tries < n; ++tries) {
            slot += step;
            if (slot >= n) slot = 0;
            if (slot < 0) slot = n - 1;
            if (!level.layout.slots[static_cast<std::size_t>(slot)].item->IsLine()) {
                select(index, slot);
                return;
            }
        }
    }

    // ---- tracking ----
    TPopupMenu* popup() const { return barForm_ ? nullptr : As<TPopupMenu>(menu_); }
    bool tracking() const { return menu_ != nullptr; }

    void beginTracking(TMenu* menu, HWND barForm) {
        const HWND owner = ensureOwner();
        menu_ = menu;
        barForm_ = barForm;
        // Every mouse message comes to the menus while they are open, wherever the pointer is.
        if (GetCapture() != owner) SetCapture(owner);
        // Keys need a window to arrive at; without any, the owner window takes them meanwhile.
        if (!GetFocus() && !GetActiveWindow()) focusTaken_ = SetFocus(owner) != 0 || GetFocus() == owner;
    }

    void releaseInput() {
        if (owner_ && GetCapture() == owner_) ReleaseCapture();
        if (focusTaken_ && owner_ && GetFocus() == owner_) SetFocus(0);
        focusTaken_ = false;
    }

    void closeAll() {
        if (!menu_) return;
        TMenu* menu = menu_;
        const HWND barForm = barForm_;
        closeLevelsFrom(0);
        menu_ = nullptr;
        barForm_ = 0;
        barKeyboard_ = false;
        releaseInput();
        if (barForm) setBarSelected(barForm, -1);
        if (auto* p = As<TPopupMenu>(menu); p && !barForm) p->DoClose();
    }

    void execute(TMenuItem* item) {
        if (!item || !item->Enabled() || item->IsLine()) return;
        closeAll();
        pendingCommand_ = item;
        PostMessageA(ensureOwner(), kRunCommand, 0, 0);
    }

    int levelAt(TPoint screen) const {
        const HWND window = WindowFromPoint(screen);
        for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i)
            if (levels_[static_cast<std::size_t>(i)].window == window) return i;
        return -1;
    }

    int slotAt(std::size_t index, TPoint screen) const {
        TPoint client = screen;
        ScreenToClient(levels_[index].window, &client);
        return levels_[index].layout.HitTest(client);
    }

    int barSlotAt(TPoint screen) const {
        if (!barForm_) return -1;
        auto it = bars_.find(barForm_);
        if (it == bars_.end()) return -1;
        TRect window{};
        GetWindowRect(barForm_, &window);
        return it->second.layout.HitTest(Point(screen.X - window.Left, screen.Y - window.Top));
    }

    bool filter(const MSG& msg) {
        if (!tracking()) {
            if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) clearHotExcept(msg.hwnd, msg.message == WM_NCMOUSEMOVE);
            return false;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            mouseMove(msg.pt);
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            buttonDown(msg.pt);
            return true;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            buttonUp(msg.pt, false);
            return true;
        case WM_RBUTTONUP:
        case WM_NCRBUTTONUP:
            buttonUp(msg.pt, true);
            return true;
        case WM_MBUTTONUP:
        case WM_NCMBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CONTEXTMENU:
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            key(static_cast<UINT>(msg.wParam));
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            character(static_cast<char32_t>(msg.wParam));
            return true;
        default:
            return false;
        }
    }

    void mouseMove(TPoint pt) {
        const int index = levelAt(pt);
        if (index >= 0) {
            const std::size_t i = static_cast<std::size_t>(index);
            const int slot = slotAt(i, pt);
            if (slot >= 0 && !levels_[i].layout.slots[static_cast<std::size_t>(slot)].item->IsLine()) {
                if (levels_[i].selected != slot) {
                    select(i, slot);
                    TMenuItem* item = selectedItem(i);
                    const bool ownSubmenuOpen = levels_.size() > i + 1 && levels_[i + 1].parent == item;
                    if (!ownSubmenuOpen) {
                        // Another item's submenu closes when the pointer settles here.
                        if (levels_.size() > i + 1) closeLevelsFrom(i + 1);
                        if (item->Enabled() && hasSubMenu(item)) startSubmenuTimer(i);
                    }
                }
            } else if (i + 1 == levels_.size()) {
                select(i, -1);
                cancelSubmenuTimer();
            }
            return;
        }
        const int barSlot = barSlotAt(pt);
        if (barSlot >= 0) {
            const Bar& bar = bars_[barForm_];
            if (barSlot != bar.selected && (!levels_.empty() || barKeyboard_)) openBar(barForm_, barSlot, false, false);
            return;
        }
        // Outside every menu: the deepest level lets go of an item without an open submenu.
        if (!levels_.empty()) {
            const std::size_t last = levels_.size() - 1;
            select(last, -1);
            cancelSubmenuTimer();
        }
    }

    void buttonDown(TPoint pt) {
        const int index = levelAt(pt);
        if (index >= 0) {
            const std::size_t i = static_cast<std::size_t>(index);
            const int slot = slotAt(i, pt);
            if (slot >= 0 && !levels_[i].layout.slots[static_cast<std::size_t>(slot)].item->IsLine()) {
                select(i, slot);
                openSubmenu(i, false);
            }
            return;
        }
        const int barSlot = barSlotAt(pt);
        if (barSlot >= 0) {
            if (barSlot == bars_[barForm_].selected && !levels_.empty())
                closeAll();
            else
                openBar(barForm_, barSlot, false, true);
            return;
        }
        closeAll();
    }

    void buttonUp(TPoint pt, bool rightButton) {
        if (rightButton) {
            TPopupMenu* p = popup();
            if (!p || p->TrackButton() != tbRightButton) return;
        }
        const int index = levelAt(pt);
        if (index < 0) return;
        const std::size_t i = static_cast<std::size_t>(index);
        const int slot = slotAt(i, pt);
        if (slot < 0) return;
        TMenuItem* item = levels_[i].layout.slots[static_cast<std::size_t>(slot)].item;
        if (item->IsLine() || !item->Enabled() || hasSubMenu(item)) return;
        execute(item);
    }

    void key(UINT vk) {
        if (levels_.empty()) {
            barKey(vk);
            return;
        }
        const std::size_t last = levels_.size() - 1;
        switch (vk) {
        case VK_DOWN:
            selectStep(last, +1, false);
            break;
        case VK_UP:
            selectStep(last, -1, false);
            break;
        case VK_HOME:
            selectStep(last, +1, true);
            break;
        case VK_END:
            selectStep(last, -1, true);
            break;
        case VK_RIGHT:
            if (!openSubmenu(last, true) && barForm_) moveBar(+1);
            break;
        case VK_LEFT:
            if (last > 0)
                closeLevelsFrom(last);
            else if (barForm_)
                moveBar(-1);
            break;
        case VK_RETURN:
            if (TMenuItem* item = selectedItem(last)) {
                if (hasSubMenu(item))
                    openSubmenu(last, true);
                else
                    execute(item);
            }
            break;
        case VK_ESCAPE:
            if (last > 0) {
                closeLevelsFrom(last);
            } else if (barForm_) {
                closeLevelsFrom(0);
                barKeyboard_ = true;
            } else {
                closeAll();
            }
            break;
        case VK_MENU:
        case VK_F10:
            closeAll();
            break;
        default:
            break;
        }
    }

    void character(char32_t ch) {
        if (ch >= 0x80 || ch < 0x20) return;
        const char wanted = static_cast<char>(std::toupper(static_cast<int>(ch)));
        if (levels_.empty()) {
            if (!barForm_) return;
            const Bar& bar = bars_[barForm_];
            for (std::size_t s = 0; s < bar.layout.slots.size(); ++s)
                if (mnemonicOf(bar.layout.slots[s].item) == wanted) {
                    openBar(barForm_, static_cast<int>(s), true, true);
                    return;
                }
            return;
        }
        const std::size_t last = levels_.size() - 1;
        const Level& level = levels_[last];
        std::vector<int> matches;
        for (std::size_t s = 0; s < level.layout.slots.size(); ++s)
            if (mnemonicOf(level.layout.slots[s].item) == wanted) matches.push_back(static_cast<int>(s));
        if (matches.empty()) return;
        if (matches.size() > 1) {
            auto next = std::upper_bound(matches.begin(), matches.end(), level.selected);
            select(last, next == matches.end() ? matches.front() : *next);
            return;
        }
        select(last, matches.front());
        TMenuItem* item = selectedItem(last);
        if (hasSubMenu(item))
            openSubmenu(last, true);
        else
            execute(item);
    }

    // ---- menu bars ----
    void setBarSelected(HWND form, int slot) {
        auto it = bars_.find(form);
        if (it == bars_.end()) return;
        Bar& bar = it->second;
        if (bar.selected == slot) return;
        const int old = bar.selected;
        bar.selected = slot;
        if (slot >= 0) bar.hot = -1;
        paintBarSlots(form, {old, slot});
    }

    void setBarHot(HWND form, int slot) {
        auto it = bars_.find(form);
        if (it == bars_.end()) return;
        Bar& bar = it->second;
        if (bar.hot == slot) return;
        const int old = bar.hot;
        bar.hot = slot;
        paintBarSlots(form, {old, slot});
    }

    void clearHotExcept(HWND window, bool nonClient) {
        for (auto& [form, bar] : bars_)
            if (bar.hot >= 0 && !(nonClient && window == form)) setBarHot(form, -1);
    }

    void paintBarSlots(HWND form, std::vector<int> slots) {
        auto it = bars_.find(form);
        if (it == bars_.end()) return;
        WindowDC dc(form, true);
        if (!dc.Get()) return;
        DcCanvas canvas(dc.Get());
        for (int slot : slots) paintBarSlot(form, canvas.Get(), slot);
    }

    void paintBarSlot(HWND form, TCanvas* canvas, int slot) {
        auto it = bars_.find(form);
        if (it == bars_.end()) return;
        const Bar& bar = it->second;
        if (slot < 0 || slot >= static_cast<int>(bar.layout.slots.size())) return;
        const MenuSlot s = bar.layout.slots[static_cast<std::size_t>(slot)];
        prepareItemCanvas(canvas);
        DrawMenuItem(s.item, canvas, s.rect, MenuItemState(s.item, slot == bar.selected, slot == bar.hot, false, false));
    }

    int barHeight(HWND form, int width) {
        auto it = bars_.find(form);
        if (it == bars_.end()) return 0;
        Bar& bar = it->second;
        const std::vector<TMenuItem*> items = ShownMenuItems(bar.menu->Items());
        MenuLayout layout = LayoutMenuBar(items, measureAll(items, true), width);
        // Keep the previous offset until the next paint tells where the bar lies.
        TRect barRect{};
        if (GetMenuBarRect(form, &barRect))
            for (MenuSlot& slot : layout.slots) slot.rect = OffsetRect(slot.rect, barRect.Left, barRect.Top);
        bar.layout = std::move(layout);
        bar.hot = std::min(bar.hot, static_cast<int>(bar.layout.slots.size()) - 1);
        return std::max(kBarHeight, bar.layout.size.cy);
    }

    void barPaint(HWND form, HDC dc, const TRect& barRect) {
        auto it = bars_.find(form);
        if (it == bars_.end()) return;
        {
            Bar& bar = it->second;
            const std::vector<TMenuItem*> items = ShownMenuItems(bar.menu->Items());
            MenuLayout layout = LayoutMenuBar(items, measureAll(items, true), barRect.Width());
            for (MenuSlot& slot : layout.slots) slot.rect = OffsetRect(slot.rect, barRect.Left, barRect.Top);
            bar.layout = std::move(layout);
        }
        HBRUSH menuBrush = GetSysColorBrush(COLOR_MENU);
        FillRect(dc, &barRect, menuBrush);
        DcCanvas canvas(dc);
        const std::size_t count = it->second.layout.slots.size();
        for (std::size_t slot = 0; slot < count; ++slot) paintBarSlot(form, canvas.Get(), static_cast<int>(slot));
    }

    bool barMessage(HWND form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        auto it = bars_.find(form);
        if (it == bars_.end()) return false;
        result = 0;
        switch (message) {
        case WM_NCMOUSEMOVE: {
            if (tracking()) return false;
            const TPoint screen = PointFromLParam(lParam);
            TRect window{};
            GetWindowRect(form, &window);
            setBarHot(form, it->second.layout.HitTest(Point(screen.X - window.Left, screen.Y - window.Top)));
            return true;
        }
        case WM_NCLBUTTONDOWN: {
            const TPoint screen = PointFromLParam(lParam);
            TRect window{};
            GetWindowRect(form, &window);
            const int slot = it->second.layout.HitTest(Point(screen.X - window.Left, screen.Y - window.Top));
            if (slot >= 0) openBar(form, slot, false, true);
            return true;
        }
        case WM_SYSKEYDOWN:
            if (wParam == VK_MENU) {
                altAlone_ = true;
                return false;
            }
            altAlone_ = false;
            if (wParam == VK_F10) {
                enterBarKeyboard(form);
                return true;
            }
            return false;
        case WM_SYSKEYUP:
            if (wParam == VK_MENU && altAlone_) {
                altAlone_ = false;
                enterBarKeyboard(form);
                return true;
            }
            return false;
        case WM_SYSCHAR: {
            altAlone_ = false;
            const char wanted = static_cast<char>(std::toupper(static_cast<int>(wParam & 0x7F)));
            const MenuLayout& layout = it->second.layout;
            for (std::size_t s = 0; s < layout.slots.size(); ++s)
                if (mnemonicOf(layout.slots[s].item) == wanted) {
                    openBar(form, static_cast<int>(s), true, true);
                    return true;
                }
            return false;
        }
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU) {
                enterBarKeyboard(form);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    void enterBarKeyboard(HWND form) {
        auto it = bars_.find(form);
        if (it == bars_.end() || it->second.layout.slots.empty()) return;
        closeAll();
        beginTracking(it->second.menu, form);
        barKeyboard_ = true;
        setBarSelected(form, 0);
    }

    void barKey(UINT vk) {
        if (!barForm_) {
            closeAll();
            return;
        }
        const int selected = bars_[barForm_].selected;
        switch (vk) {
        case VK_LEFT:
            moveBar(-1);
            break;
        case VK_RIGHT:
            moveBar(+1);
            break;
        case VK_DOWN:
        case VK_UP:
        case VK_RETURN:
            if (selected >= 0) openBar(barForm_, selected, true, true);
            break;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
            closeAll();
            break;
        default:
            break;
        }
    }

    void moveBar(int step) {
        const Bar& bar = bars_[barForm_];
        const int n = static_cast<int>(bar.layout.slots.size());
        if (n == 0) return;
        const int next = ((bar.selected < 0 ? 0 : bar.selected) + step + n) % n;
        if (levels_.empty() && barKeyboard_)
            setBarSelected(barForm_, next);
        else
            openBar(barForm_, next, true, false);
    }

    // Selects bar item slot and opens its drop-down; a command without sub-items runs when
    // runCommand is set.
    void openBar(HWND form, int slot, bool selectFirst, bool runCommand) {
        auto it = bars_.find(form);
        if (it == bars_.end() || slot < 0 || slot >= static_cast<int>(it->second.layout.slots.size())) return;
        TMenuItem* item = it->second.layout.slots[static_cast<std::size_t>(slot)].item;
        const bool keyboard = barKeyboard_;
        if (menu_ && barForm_ != form) closeAll();
        closeLevelsFrom(0);
        beginTracking(it->second.menu, form);
        setBarSelected(form, slot);
        barKeyboard_ = keyboard;
        if (!item->Enabled()) return;
        if (!hasSubMenu(item)) {
            if (runCommand) execute(item);
            return;
        }
        TRect window{};
        GetWindowRect(form, &window);
        const TRect r = OffsetRect(it->second.layout.slots[static_cast<std::size_t>(slot)].rect, window.Left, window.Top);
        if (openLevel(item, r, Placement::Below)) {
            barKeyboard_ = false;
            if (selectFirst) selectStep(0, +1, true);
        }
    }

    // ---- changes ----
    void scheduleRelayout() {
        if (relayoutPosted_ || !owner_ || !IsWindow(owner_)) return;
        relayoutPosted_ = true;
        PostMessageA(owner_, kRelayout, 0, 0);
    }

    void applyChanges() {
        for (auto& [form, bar] : bars_) DrawMenuBar(form);
        // Open levels show their items again; a level whose item went away closes.
        for (std::size_t i = 0; i < levels_.size(); ++i) {
            Level& level = levels_[i];
            TMenuItem* parent = level.parent;
            const bool stillThere = isInTree(menu_, parent) && (i == 0 || (parent->Visible() && hasSubMenu(parent)));
            if (!stillThere) {
                closeLevelsFrom(i);
                if (i == 0) closeAll();
                break;
            }
            TMenuItem* selected = selectedItem(i);
            std::vector<TMenuItem*> items = ShownMenuItems(parent);
            if (items.empty()) {
                closeLevelsFrom(i);
                if (i == 0) closeAll();
                break;
            }
            level.layout = LayoutMenuLevel(items, measureAll(items, false));
            level.selected = level.layout.IndexOf(selected);
            level.fullPaint = true;
            level.dirty.clear();
            TRect window{};
            GetWindowRect(level.window, &window);
            SetWindowPos(level.window, 0, 0, 0, level.layout.size.cx + 2 * kBorder, level.layout.size.cy + 2 * kBorder,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(level.window, nullptr, FALSE);
        }
    }

    void menuChanged(TMenu* menu) {
        forgetMeasures(menu->Items());
        const bool shown = menu_ == menu || std::any_of(bars_.begin(), bars_.end(), [&](const auto& b) { return b.second.menu == menu; });
        if (shown) scheduleRelayout();
    }

    void itemDestroyed(TMenuItem* item) {
        measured_.erase(item);
        if (pendingCommand_ == item) pendingCommand_ = nullptr;
        if (timerItem_ == item) cancelSubmenuTimer();
        for (std::size_t i = 0; i < levels_.size(); ++i) {
            const Level& level = levels_[i];
            if (level.parent == item || level.layout.IndexOf(item) >= 0) {
                closeLevelsFrom(i);
                if (i == 0) closeAll();
                break;
            }
        }
        for (auto& [form, bar] : bars_)
            if (bar.layout.IndexOf(item) >= 0) {
                bar.layout = MenuLayout{};
                bar.hot = bar.selected = -1;
                scheduleRelayout();
            }
    }

    // Ends tracking without telling anyone (the menu is going away, or nothing could open).
    void stopTracking() {
        closeLevelsFrom(0);
        if (barForm_) setBarSelected(barForm_, -1);
        menu_ = nullptr;
        barForm_ = 0;
        barKeyboard_ = false;
        releaseInput();
    }

    void menuDestroyed(TMenu* menu) {
        if (menu_ == menu) stopTracking();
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

    void attachMenuBar(HWND form, TMainMenu* menu) {
        if (!IsWindow(form)) return;
        ensureOwner();
        if (menu_ && barForm_ == form) closeAll();
        if (!menu) {
            bars_.erase(form);
            SetMenuBarHook(form, MenuBarHook{});
            return;
        }
        bars_[form] = Bar{menu, {}, -1, -1};
        MenuBarHook hook;
        hook.height = [this](HWND w, int width) { return barHeight(w, width); };
        hook.paint = [this](HWND w, HDC dc, const TRect& bar) { barPaint(w, dc, bar); };
        hook.message = [this](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) { return barMessage(w, m, wp, lp, r); };
        SetMenuBarHook(form, std::move(hook));
    }

    HWND owner_ = 0;
    Desktop* desktop_ = nullptr;
    int filterId_ = -1;
    TMenu* menu_ = nullptr;
    HWND barForm_ = 0;
    bool barKeyboard_ = false;
    bool altAlone_ = false;
    bool relayoutPosted_ = false;
    bool focusTaken_ = false;
    std::deque<Level> levels_; // a deque: open levels keep their address while others open
    std::map<HWND, Bar> bars_;
    std::unordered_map<const TMenuItem*, TSize> measured_;
    TMenuItem* pendingCommand_ = nullptr;
    HWND timerWindow_ = 0;
    TMenuItem* timerItem_ = nullptr;
};

namespace {
MenuSystem* gMenuSystem = nullptr; // the desktop's menu part, made on first use
}

MenuSystem::MenuSystem() : impl_(std::make_unique<Impl>()) {}
MenuSystem::~MenuSystem() = default;

MenuSystem& MenuSystem::Get() {
    if (!Desktop::Current()) throw EInvalidOperation("There is no desktop to show menus on");
    if (!gMenuSystem) {
        static MenuSystem instance;
        gMenuSystem = &instance;
    }
    return *gMenuSystem;
}

MenuSystem* MenuSystem::Instance() { return gMenuSystem; }

void MenuSystem::OpenPopup(TPopupMenu* Menu, TPoint Screen) {
    Impl& s = *impl_;
    s.closeAll();
    s.forgetMeasures(Menu->Items());
    s.beginTracking(Menu, 0);
    if (!s.openLevel(Menu->Items(), Rect(Screen.X, Screen.Y, Screen.X, Screen.Y), Impl::Placement::AtPoint)) s.stopTracking();
}

void MenuSystem::CloseAll() { impl_->closeAll(); }
bool MenuSystem::IsTracking() const { return impl_->tracking(); }
TMenu* MenuSystem::TrackingMenu() const { return impl_->menu_; }
int MenuSystem::LevelCount() const { return static_cast<int>(impl_->levels_.size()); }

MenuLevelInfo MenuSystem::Level(int Index) const {
    if (Index < 0 || Index >= LevelCount()) return {};
    const Impl::Level& level = impl_->levels_[static_cast<std::size_t>(Index)];
    return {level.parent, level.window, &level.layout, level.selected};
}

HWND MenuSystem::OwnerWindow() { return impl_->ensureOwner(); }

void MenuSystem::AttachMenuBar(HWND Form, TMainMenu* Menu) { impl_->attachMenuBar(Form, Menu); }

const MenuLayout* MenuSystem::BarLayout(HWND Form) const {
    auto it = impl_->bars_.find(Form);
    return it == impl_->bars_.end() ? nullptr : &it->second.layout;
}

void MenuSystem::OpenBarItem(HWND Form, int Index, bool SelectFirst) { impl_->openBar(Form, Index, SelectFirst, true); }

bool MenuSystem::DispatchShortCut(HWND Form, TShortCut ShortCut) {
    auto it = impl_->bars_.find(Form);
    if (it == impl_->bars_.end() || impl_->tracking()) return false;
    return it->second.menu->IsShortCut(ShortCut);
}

void MenuSystem::MenuChanged(TMenu* Menu) { impl_->menuChanged(Menu); }

void MenuSystem::UpdateItems(TMenu* Menu) {
    impl_->forgetMeasures(Menu->Items());
    impl_->menuChanged(Menu);
}

void MenuSystem::ItemDestroyed(TMenuItem* Item) { impl_->itemDestroyed(Item); }
void MenuSystem::MenuDestroyed(TMenu* Menu) { impl_->menuDestroyed(Menu); }

} // namespace vb
