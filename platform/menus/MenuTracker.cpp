#include "platform/menus/private/MenuTracker.h"

#include "platform/core/Exceptions.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/private/MenuBarController.h"
#include "platform/menus/private/MenuMeasureCache.h"
#include "platform/menus/private/MenuOwnerWindow.h"
#include "platform/menus/private/MenuSystemObservers.h"
#include "platform/menus/private/MenuTools.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Monitors.h"

#include <algorithm>
#include <cctype>

namespace vb::menus {

using namespace MenuMetrics;

namespace {
constexpr UINT_PTR kSubmenuTimer = 0x5E1;
constexpr UINT_PTR kScrollTimer = 0x5E2;
constexpr UINT kScrollInterval = 100; // ms between two scroll steps while the pointer rests on an arrow
constexpr int kWheelNotch = 120;

bool isButtonDown(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_NCLBUTTONDOWN || m == WM_NCLBUTTONDBLCLK ||
           m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK || m == WM_NCRBUTTONDOWN || m == WM_MBUTTONDOWN ||
           m == WM_NCMBUTTONDOWN;
}
bool isButtonUp(UINT m) {
    return m == WM_LBUTTONUP || m == WM_NCLBUTTONUP || m == WM_RBUTTONUP || m == WM_NCRBUTTONUP || m == WM_MBUTTONUP ||
           m == WM_NCMBUTTONUP;
}
bool isKeyInput(UINT m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_CHAR || m == WM_SYSCHAR; }

// The procedure that watches the tracked menu's form: it sees the messages that end the menu,
// then hands every message to the form's own procedure.
struct FormWatch {
    MenuTracker* tracker;
    std::weak_ptr<int> token; // expires when the tracker stops watching
    const void* id;
    WNDPROC previous;
    LRESULT operator()(HWND h, UINT m, WPARAM w, LPARAM l) const {
        if (!token.expired()) {
            const bool ends = m == WM_CANCELMODE || m == WM_DESTROY || (m == WM_SHOWWINDOW && w == FALSE) ||
                              (m == WM_ACTIVATE && LOWORD(w) == WA_INACTIVE) || (m == WM_ACTIVATEAPP && w == FALSE);
            if (ends) tracker->Cancel();
        }
        return CallWindowProcA(previous, h, m, w, l);
    }
};

// Pos moved so that [pos, pos + size) lies inside [low, high), the low end winning.
int clampInto(int pos, int size, int low, int high) {
    if (std::int64_t{pos} + size > high) pos = static_cast<int>(std::max<std::int64_t>(INT32_MIN, std::int64_t{high} - size));
    return std::max(low, pos);
}
// The placement a native side that places menus itself is asked for: the same sides as the
// flipping below chooses first, and the adjustments it makes when the menu does not fit.
MenuPlacement NativePlacement(MenuTracker::Placement placement, TRect anchor, TPopupAlignment alignment, bool mirrored) {
    MenuPlacement p;
    switch (placement) {
    case MenuTracker::Placement::AtPoint:
        p.anchor = Bounds(anchor.Left, anchor.Top, 1, 1);
        p.anchorEdges = peTop | peLeft;
        p.gravity = static_cast<std::uint8_t>(peBottom | (alignment == paLeft ? peRight : alignment == paRight ? peLeft : peCentre));
        p.adjustments = adjFlipX | adjFlipY | adjSlideX | adjSlideY | adjResizeY;
        break;
    case MenuTracker::Placement::Beside:
        p.anchor = anchor;
        p.anchorEdges = static_cast<std::uint8_t>(peTop | (mirrored ? peLeft : peRight));
        p.gravity = static_cast<std::uint8_t>(peBottom | (mirrored ? peLeft : peRight));
        p.offset = {mirrored ? kBorder : -kBorder, -kBorder};
        p.adjustments = adjFlipX | adjSlideX | adjSlideY | adjResizeY;
        break;
    case MenuTracker::Placement::Below:
        p.anchor = anchor;
        p.anchorEdges = static_cast<std::uint8_t>(peBottom | (mirrored ? peRight : peLeft));
        p.gravity = static_cast<std::uint8_t>(peBottom | (mirrored ? peLeft : peRight));
        p.adjustments = adjFlipY | adjSlideX | adjSlideY | adjResizeY;
        break;
    }
    return p;
}

// Where a placement puts a window of the size before any adjustment.
TRect UnadjustedRect(const MenuPlacement& p, TSize size) {
    const std::int64_t px = (p.anchorEdges & peLeft)    ? p.anchor.Left
                            : (p.anchorEdges & peRight) ? p.anchor.Right
                                                        : (std::int64_t{p.anchor.Left} + p.anchor.Right) / 2;
    const std::int64_t py = (p.anchorEdges & peTop)      ? p.anchor.Top
                            : (p.anchorEdges & peBottom) ? p.anchor.Bottom
                                                         : (std::int64_t{p.anchor.Top} + p.anchor.Bottom) / 2;
    std::int64_t x = px + p.offset.X;
    std::int64_t y = py + p.offset.Y;
    if (p.gravity & peLeft) x -= size.cx;
    else if (!(p.gravity & peRight)) x -= size.cx / 2;
    if (p.gravity & peTop) y -= size.cy;
    else if (!(p.gravity & peBottom)) y -= size.cy / 2;
    return Bounds(Clamp32(x), Clamp32(y), size.cx, size.cy);
}
} // namespace

MenuTracker::~MenuTracker() = default; // the menu system stops tracking before its parts go

TPopupMenu* MenuTracker::popup() const { return barForm_ ? nullptr : As<TPopupMenu>(menu_); }

// ---- The open stack ----

void MenuTracker::Begin(TMenu* menu, HWND barForm, bool keyboard) {
    const HWND owner = owner_.Get();
    if (!menu_) {
        BOOL always = FALSE;
        SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &always, 0);
        keyboardCues_ = always != FALSE;
        wheelRest_ = 0;
    }
    if (keyboard) ShowKeyboardCues();
    // A menu that a press opens ignores that press's release (see buttonUp). The press is the
    // one being dispatched, or a button held down (a menu system made during the press did not
    // see it).
    openingClick_ = pressPending_;
    if (!openingClick_ && (GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0)) {
        openingClick_ = true;
        GetCursorPos(&pressPoint_);
    }
    menu_ = menu;
    barForm_ = barForm;
    across_ = nullptr;
    HWND context = barForm ? barForm : GetActiveWindow();
    if (context == owner || !IsWindow(context)) context = 0;
    if (context != watchedForm_) {
        unwatchForm();
        if (context) watchForm(context);
    }
    // Every mouse message comes to the menus while they are open, wherever the pointer is.
    if (GetCapture() != owner) SetCapture(owner);
    // Keys need a window to arrive at; without any, the owner window takes them meanwhile.
    if (!GetFocus() && !GetActiveWindow()) focusTaken_ = SetFocus(owner) != 0 || GetFocus() == owner;
}

bool MenuTracker::OpenLevel(TMenuItem* parent, TRect anchor, Placement placement) {
    // Handlers run below (the submenu notification, measuring) and may close or change the
    // menus, and even free Parent: ItemLeaving tells while this watch lasts.
    struct ParentWatch {
        MenuTracker& tracker;
        ParentWatch(MenuTracker& t, TMenuItem* item) : tracker(t) {
            tracker.notifying_ = item;
            tracker.notifiedGone_ = false;
        }
        ~ParentWatch() { tracker.notifying_ = nullptr; }
        ParentWatch(const ParentWatch&) = delete;
        ParentWatch& operator=(const ParentWatch&) = delete;
    } watch(*this, parent);
    TMenu* menu = menu_;
    auto stillThere = [&] { return !notifiedGone_ && menu_ && menu_ == menu && IsInTree(menu_, parent); };
    if (!parent->RootOfMenu()) {
        // A submenu's item hears of it first, as the framework tells an item with sub-items, so
        // that a program can fill the submenu now.
        parent->Click();
        if (!stillThere() || !parent->Visible()) return false;
    }
    std::vector<TMenuItem*> items = ShownMenuItems(parent);
    if (items.empty()) return false;
    std::vector<TSize> sizes = cache_.MeasureAll(menu, items, false);
    // A measure handler that ended the menu, or took its items away, leaves nothing to show.
    if (!stillThere() || ShownMenuItems(parent) != items) return false;
    MenuLayout layout = LayoutMenuLevel(items, sizes);
    // The level stays on the monitor it opens on: that of the popup point, or of the item it
    // hangs from (a bar item, the parent item). It flips and is cut within that monitor's work area.
    const TPoint at = placement == Placement::AtPoint
                          ? TPoint{anchor.Left, anchor.Top}
                          : TPoint{static_cast<int>((std::int64_t{anchor.Left} + anchor.Right) / 2),
                                   static_cast<int>((std::int64_t{anchor.Top} + anchor.Bottom) / 2)};
    const TRect work = WorkAreaAt(at);
    const TSize size = MenuLevel::WindowSizeFor(layout, work.Height());
    const int w = size.cx;
    const int h = size.cy;
    int x = 0;
    int y = 0;
    const bool mirrored = IsMirroredMenu(menu_);
    TPopupAlignment alignment = popup() ? popup()->Alignment() : paLeft;
    // A mirrored popup hangs from the point by its right edge (paLeft and paRight swap).
    if (mirrored && alignment != paCenter) alignment = alignment == paLeft ? paRight : paLeft;
    if (Desktop* desktop = Desktop::Current(); desktop && desktop->PlacesMenus()) {
        // The native side knows where the output's edges are and keeps the menu on it; the
        // level opens where it would without flipping and follows where it is put.
        const MenuPlacement native = NativePlacement(placement, anchor, alignment, mirrored);
        const TRect at = UnadjustedRect(native, {w, h});
        levels_.push_back(std::make_unique<MenuLevel>(parent, std::move(layout), at, work, owner_.Get(), keyboardCues_));
        desktop->SetMenuPlacement(levels_.back()->Window(), native);
        levelOpened();
        return true;
    }
    switch (placement) {
    case Placement::AtPoint: {
        x = alignment == paLeft ? anchor.Left : alignment == paRight ? anchor.Left - w : anchor.Left - w / 2;
        y = anchor.Top;
        if (std::int64_t{x} + w > work.Right) x = anchor.Left - w;
        if (mirrored && x < work.Left) x = anchor.Left;
        if (std::int64_t{y} + h > work.Bottom) y = anchor.Top - h;
        break;
    }
    case Placement::Beside:
        // anchor: the parent window's outer rectangle left/right with the item's top and bottom.
        // Submenus open to the right, those of a mirrored menu to the left; where there is no
        // room, to the other side.
        if (mirrored) {
            x = anchor.Left - w + kBorder;
            if (x < work.Left) x = anchor.Right - kBorder;
        } else {
            x = anchor.Right - kBorder;
            if (std::int64_t{x} + w > work.Right) x = anchor.Left - w + kBorder;
        }
        y = anchor.Top - kBorder;
        break;
    case Placement::Below:
        x = mirrored ? anchor.Right - w : anchor.Left;
        y = anchor.Bottom;
        if (std::int64_t{y} + h > work.Bottom && std::int64_t{anchor.Top} - h >= work.Top) y = anchor.Top - h;
        break;
    }
    x = clampInto(x, w, work.Left, work.Right);
    y = clampInto(y, h, work.Top, work.Bottom);
    levels_.push_back(
        std::make_unique<MenuLevel>(parent, std::move(layout), Bounds(x, y, w, h), work, owner_.Get(), keyboardCues_));
    levelOpened();
    return true;
}

void MenuTracker::levelOpened() {
    const int opened = static_cast<int>(levels_.size()) - 1;
    levels_.back()->SetSelectionListener([this, opened] { observers_.SelectionChanged(opened); });
    observers_.LevelOpened(opened);
}

void MenuTracker::selectOnBar(HWND form, int slot) {
    if (bars_.SetSelected(form, slot)) observers_.SelectionChanged(-1);
}

void MenuTracker::CloseLevelsFrom(std::size_t index) {
    cancelSubmenuTimer();
    if (index < levels_.size()) cancelScrollTimer();
    while (levels_.size() > index) {
        observers_.LevelClosing(static_cast<int>(levels_.size()) - 1);
        // Out of the stack first: the window's last messages find no level for it.
        std::unique_ptr<MenuLevel> level = std::move(levels_.back());
        levels_.pop_back();
        level.reset();
    }
}

void MenuTracker::releaseInput() {
    const HWND owner = owner_.Existing();
    if (GetCapture() == owner) ReleaseCapture();
    if (focusTaken_ && GetFocus() == owner) SetFocus(0);
    focusTaken_ = false;
}

void MenuTracker::CloseAll() {
    if (!menu_) return;
    TMenu* menu = menu_;
    const HWND barForm = barForm_;
    CloseLevelsFrom(0);
    menu_ = nullptr;
    barForm_ = 0;
    across_ = nullptr;
    openingClick_ = false;
    barKeyboard_ = false;
    unwatchForm();
    releaseInput();
    if (barForm) selectOnBar(barForm, -1);
    if (auto* p = As<TPopupMenu>(menu); p && !barForm) p->DoClose();
}

void MenuTracker::Stop() {
    CloseLevelsFrom(0);
    if (barForm_) selectOnBar(barForm_, -1);
    const bool wasTracking = menu_ != nullptr;
    menu_ = nullptr;
    barForm_ = 0;
    across_ = nullptr;
    openingClick_ = false;
    barKeyboard_ = false;
    unwatchForm();
    if (wasTracking) releaseInput();
}

void MenuTracker::Cancel() {
    if (Tracking()) CloseAll();
}

void MenuTracker::ShowKeyboardCues() {
    keyboardCues_ = true;
    for (const auto& level : levels_) level->SetKeyboardCues(true);
}

// ---- The watched form ----

void MenuTracker::watchForm(HWND form) {
    watchToken_ = std::make_shared<int>(0);
    watchedProc_ = GetWindowProc(form);
    watchedForm_ = form;
    SetWindowProc(form, FormWatch{this, watchToken_, watchToken_.get(), watchedProc_});
}

void MenuTracker::unwatchForm() {
    if (!watchedForm_) return;
    const HWND form = watchedForm_;
    const void* id = watchToken_.get();
    watchedForm_ = 0;
    watchToken_.reset();
    // Hands the form its own procedure back, unless someone subclassed it after us: then ours
    // stays in the chain and only passes messages on.
    if (IsWindow(form)) {
        const WNDPROC current = GetWindowProc(form);
        const FormWatch* ours = current.target<FormWatch>();
        if (ours && ours->id == id) SetWindowProc(form, watchedProc_);
    }
    watchedProc_ = {};
}

void MenuTracker::Execute(TMenuItem* item) {
    if (!item || !item->Enabled() || item->IsLine()) return;
    CloseAll();
    pendingCommand_ = item;
    owner_.PostRunCommand();
}

void MenuTracker::RunPendingCommand() {
    TMenuItem* item = pendingCommand_;
    pendingCommand_ = nullptr;
    if (item) item->Click();
}

void MenuTracker::selectIn(std::size_t index, int slot) {
    levels_[index]->Select(slot);
    scrolled(index);
}

bool MenuTracker::SelectItem(std::size_t index, int slot, bool open) {
    if (index >= levels_.size() || slot < 0 || slot >= static_cast<int>(levels_[index]->Layout().slots.size())) return false;
    CloseLevelsFrom(index + 1);
    selectIn(index, slot);
    return !open || openSubmenu(index, false);
}

void MenuTracker::SelectFirst(std::size_t index) {
    if (index < levels_.size()) levels_[index]->SelectStep(+1, true);
}

bool MenuTracker::openSubmenu(std::size_t index, bool selectFirst) {
    cancelSubmenuTimer();
    if (index >= levels_.size()) return false;
    MenuLevel& level = *levels_[index];
    TMenuItem* item = level.SelectedItem();
    if (!item || !item->Enabled() || !HasSubMenu(item)) return false;
    if (levels_.size() > index + 1 && levels_[index + 1]->Parent() == item) {
        if (selectFirst && levels_[index + 1]->Selected() < 0) SelectFirst(index + 1);
        return true;
    }
    CloseLevelsFrom(index + 1);
    TRect window{};
    GetWindowRect(level.Window(), &window);
    const TRect itemRect = level.SlotScreenRect(level.Selected());
    const TRect anchor = Rect(window.Left, itemRect.Top, window.Right, itemRect.Bottom);
    if (!OpenLevel(item, anchor, Placement::Beside)) return false;
    if (selectFirst) SelectFirst(levels_.size() - 1);
    return true;
}

// ---- Timers ----

void MenuTracker::startSubmenuTimer(std::size_t index) {
    cancelSubmenuTimer();
    timerWindow_ = levels_[index]->Window();
    timerItem_ = levels_[index]->SelectedItem();
    SetTimer(timerWindow_, kSubmenuTimer, MenuSystem::kSubmenuDelay, [this](HWND, UINT, UINT_PTR, DWORD) { submenuTimer(); });
}

void MenuTracker::cancelSubmenuTimer() {
    if (timerWindow_) KillTimer(timerWindow_, kSubmenuTimer);
    timerWindow_ = 0;
    timerItem_ = nullptr;
}

void MenuTracker::submenuTimer() {
    const HWND window = timerWindow_;
    TMenuItem* item = timerItem_;
    cancelSubmenuTimer();
    const int index = levelIndexOf(window);
    if (index < 0 || levels_[static_cast<std::size_t>(index)]->SelectedItem() != item) return;
    openSubmenu(static_cast<std::size_t>(index), false);
}

void MenuTracker::startScrollTimer(std::size_t index, int direction) {
    const HWND window = levels_[index]->Window();
    if (scrollWindow_ == window && scrollDirection_ == direction) return;
    cancelScrollTimer();
    scrollWindow_ = window;
    scrollDirection_ = direction;
    SetTimer(window, kScrollTimer, kScrollInterval, [this](HWND, UINT, UINT_PTR, DWORD) { scrollTimer(); });
}

void MenuTracker::cancelScrollTimer() {
    if (scrollWindow_) KillTimer(scrollWindow_, kScrollTimer);
    scrollWindow_ = 0;
    scrollDirection_ = 0;
}

void MenuTracker::scrollTimer() {
    const int index = levelIndexOf(scrollWindow_);
    TPoint pt{};
    GetCursorPos(&pt);
    if (index < 0) {
        cancelScrollTimer();
        return;
    }
    const std::size_t i = static_cast<std::size_t>(index);
    MenuLevel& level = *levels_[i];
    // The items move while the pointer rests on the arrow and there is more to show.
    if (level.ArrowAt(pt) != scrollDirection_ || !level.CanScroll(scrollDirection_)) {
        cancelScrollTimer();
        return;
    }
    level.ScrollBy(level.ScrollStep(scrollDirection_));
    scrolled(i);
    if (!level.CanScroll(scrollDirection_)) cancelScrollTimer();
}

// An item scrolled out of view lost its selection: its submenu closes.
void MenuTracker::scrolled(std::size_t index) {
    if (index + 1 >= levels_.size()) return;
    if (levels_[index + 1]->Parent() != levels_[index]->SelectedItem()) CloseLevelsFrom(index + 1);
}

void MenuTracker::wheel(TPoint pt, int delta) {
    if (levels_.empty()) return;
    int index = levelAt(pt);
    if (index < 0) index = static_cast<int>(levels_.size()) - 1;
    const std::size_t i = static_cast<std::size_t>(index);
    MenuLevel& level = *levels_[i];
    if (!level.Scrolls()) return;
    // One item per notch, as the toolkits' menus scroll; a notch away from the user shows the
    // items above.
    wheelRest_ += delta;
    while (wheelRest_ >= kWheelNotch || wheelRest_ <= -kWheelNotch) {
        const int direction = wheelRest_ > 0 ? -1 : +1;
        wheelRest_ += direction * kWheelNotch;
        level.ScrollBy(level.ScrollStep(direction));
    }
    scrolled(i);
}

// ---- Input ----

void MenuTracker::noteInput(const MSG& msg) {
    if (isKeyInput(msg.message)) {
        lastInputWasKey_ = true;
    } else if (isButtonDown(msg.message)) {
        lastInputWasKey_ = false;
        pressPending_ = true;
        pressPoint_ = msg.pt;
    } else if (isButtonUp(msg.message)) {
        pressPending_ = false;
    }
}

int MenuTracker::levelAt(TPoint screen) const {
    const HWND window = WindowFromPoint(screen);
    for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i)
        if (levels_[static_cast<std::size_t>(i)]->Window() == window) return i;
    return -1;
}

int MenuTracker::levelIndexOf(HWND window) const {
    for (std::size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i]->Window() == window) return static_cast<int>(i);
    return -1;
}

bool MenuTracker::Filter(const MSG& msg) {
    noteInput(msg);
    if (swallowKeyUp_) {
        const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
        if (up && msg.wParam == swallowKeyUp_) {
            swallowKeyUp_ = 0;
            return true;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) swallowKeyUp_ = 0;
    }
    if (!Tracking()) {
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE)
            bars_.ClearHotExcept(msg.hwnd, msg.message == WM_NCMOUSEMOVE);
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
    case WM_MOUSEWHEEL:
        wheel(msg.pt, GET_WHEEL_DELTA_WPARAM(msg.wParam));
        return true;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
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

void MenuTracker::mouseMove(TPoint pt) {
    if (openingClick_ && pt != pressPoint_) openingClick_ = false;
    const int index = levelAt(pt);
    if (index >= 0) {
        const std::size_t i = static_cast<std::size_t>(index);
        MenuLevel& level = *levels_[i];
        const int arrow = level.ArrowAt(pt);
        if (arrow != 0 && level.CanScroll(arrow))
            startScrollTimer(i, arrow);
        else if (scrollWindow_)
            cancelScrollTimer();
        const int slot = level.SlotAt(pt);
        if (slot >= 0 && !level.ItemAt(slot)->IsLine()) {
            if (level.Selected() != slot) {
                level.Select(slot);
                TMenuItem* item = level.SelectedItem();
                const bool ownSubmenuOpen = levels_.size() > i + 1 && levels_[i + 1]->Parent() == item;
                if (!ownSubmenuOpen) {
                    // Another item's submenu closes when the pointer settles here.
                    if (levels_.size() > i + 1) CloseLevelsFrom(i + 1);
                    if (item->Enabled() && HasSubMenu(item)) startSubmenuTimer(i);
                }
            }
        } else if (i + 1 == levels_.size()) {
            level.Select(-1);
            cancelSubmenuTimer();
        }
        return;
    }
    const int barSlot = bars_.SlotAt(barForm_, pt);
    if (barSlot >= 0) {
        if (barSlot != bars_.Selected(barForm_) && (!levels_.empty() || barKeyboard_))
            OpenBarItem(barForm_, barSlot, false, false, false);
        return;
    }
    // Outside every menu: the deepest level lets go of an item without an open submenu.
    cancelScrollTimer();
    if (!levels_.empty()) {
        levels_.back()->Select(-1);
        cancelSubmenuTimer();
    }
}

void MenuTracker::buttonDown(TPoint pt) {
    const int index = levelAt(pt);
    if (index >= 0) {
        const std::size_t i = static_cast<std::size_t>(index);
        MenuLevel& level = *levels_[i];
        const int slot = level.SlotAt(pt);
        if (slot >= 0 && !level.ItemAt(slot)->IsLine()) {
            level.Select(slot);
            openSubmenu(i, false);
        }
        return;
    }
    const int barSlot = bars_.SlotAt(barForm_, pt);
    if (barSlot >= 0) {
        if (barSlot == bars_.Selected(barForm_) && !levels_.empty())
            CloseAll();
        else
            OpenBarItem(barForm_, barSlot, false, true, false);
        return;
    }
    CloseAll();
}

void MenuTracker::buttonUp(TPoint pt, bool rightButton) {
    // The release of the press that opened the menu runs nothing where the press found no item
    // of it: the menu may lie under the pointer (moved over its bar item, opened at the mouse).
    if (openingClick_) {
        openingClick_ = false;
        return;
    }
    if (rightButton) {
        TPopupMenu* p = popup();
        if (!p || p->TrackButton() != tbRightButton) return;
    }
    const int index = levelAt(pt);
    if (index < 0) return;
    const MenuLevel& level = *levels_[static_cast<std::size_t>(index)];
    const int slot = level.SlotAt(pt);
    if (slot < 0) return;
    TMenuItem* item = level.ItemAt(slot);
    if (item->IsLine() || !item->Enabled() || HasSubMenu(item)) return;
    Execute(item);
}

void MenuTracker::key(UINT vk) {
    if (vk != VK_MENU && vk != VK_F10 && vk != VK_SHIFT && vk != VK_CONTROL) ShowKeyboardCues();
    if (vk == VK_MENU || vk == VK_F10) {
        // The key that opened menu mode leaves it, from a drop-down or the bar; its release is
        // not the form's.
        CloseAll();
        SwallowKeyUp(vk);
        return;
    }
    if (levels_.empty()) {
        barKey(vk);
        return;
    }
    const std::size_t last = levels_.size() - 1;
    MenuLevel& level = *levels_[last];
    switch (vk) {
    case VK_DOWN:
        level.SelectStep(+1, false);
        scrolled(last);
        break;
    case VK_UP:
        level.SelectStep(-1, false);
        scrolled(last);
        break;
    case VK_HOME:
        level.SelectStep(+1, true);
        scrolled(last);
        break;
    case VK_END:
        level.SelectStep(-1, true);
        scrolled(last);
        break;
    case VK_RIGHT:
    case VK_LEFT: {
        // Forward opens a submenu or goes on to the next column or bar item: Right, and Left in
        // a mirrored menu. Columns are found where they are shown.
        const bool forward = (vk == VK_RIGHT) != IsMirroredMenu(menu_);
        const int visual = vk == VK_RIGHT ? +1 : -1;
        const MenuLevel* before = &level;
        if (forward && openSubmenu(last, true)) break;
        // The submenu's notification may have closed or changed the menus.
        if (!Tracking() || levels_.size() <= last || levels_[last].get() != before) break;
        if (const int slot = level.SlotInNextColumn(visual); slot >= 0)
            selectIn(last, slot);
        else if (!forward && last > 0)
            CloseLevelsFrom(last);
        else if (barForm_)
            moveOnBar(forward ? +1 : -1);
        else if (last == 0 && across_)
            across_(visual);
        break;
    }
    case VK_RETURN:
        if (TMenuItem* item = level.SelectedItem()) {
            // A disabled item ends the menu and runs nothing.
            if (!item->Enabled())
                CloseAll();
            else if (HasSubMenu(item))
                openSubmenu(last, true);
            else
                Execute(item);
        }
        break;
    case VK_ESCAPE:
        if (last > 0) {
            CloseLevelsFrom(last);
        } else if (barForm_) {
            CloseLevelsFrom(0);
            barKeyboard_ = true;
        } else {
            CloseAll();
        }
        break;
    default:
        break;
    }
}

void MenuTracker::character(char32_t ch) {
    if (ch >= 0x80 || ch < 0x20) return;
    ShowKeyboardCues();
    const char wanted = static_cast<char>(std::toupper(static_cast<int>(ch)));
    if (levels_.empty()) {
        if (barForm_) barCharacter(wanted);
        return;
    }
    const std::size_t last = levels_.size() - 1;
    MenuLevel& level = *levels_[last];
    std::vector<int> matches;
    for (int s = 0; s < level.SlotCount(); ++s)
        if (MnemonicOf(level.ItemAt(s)) == wanted) matches.push_back(s);
    if (matches.empty()) return;
    if (matches.size() > 1) {
        auto next = std::upper_bound(matches.begin(), matches.end(), level.Selected());
        selectIn(last, next == matches.end() ? matches.front() : *next);
        return;
    }
    selectIn(last, matches.front());
    TMenuItem* item = level.SelectedItem();
    if (!item) return;
    if (!item->Enabled())
        CloseAll(); // a disabled item's mnemonic ends the menu and runs nothing
    else if (HasSubMenu(item))
        openSubmenu(last, true);
    else
        Execute(item);
}

// ---- Changes of the items ----

void MenuTracker::ApplyChanges() {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        MenuLevel& level = *levels_[i];
        TMenuItem* parent = level.Parent();
        const bool stillThere = IsInTree(menu_, parent) && (i == 0 || (parent->Visible() && HasSubMenu(parent)));
        std::vector<TMenuItem*> items;
        if (stillThere) items = ShownMenuItems(parent);
        if (items.empty()) {
            CloseLevelsFrom(i);
            if (i == 0) CloseAll();
            break;
        }
        level.Relayout(LayoutMenuLevel(items, cache_.MeasureAll(menu_, items, false)));
    }
}

void MenuTracker::ItemLeaving(TMenuItem* item) {
    if (notifying_ && IsInSubtree(item, notifying_)) notifiedGone_ = true;
    if (IsInSubtree(item, pendingCommand_)) pendingCommand_ = nullptr;
    if (IsInSubtree(item, timerItem_)) cancelSubmenuTimer();
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const MenuLevel& level = *levels_[i];
        bool shown = IsInSubtree(item, level.Parent());
        // The level shows the item itself (its sub-items are the next level's business).
        if (!shown && item->Parent() == level.Parent()) shown = level.Layout().IndexOf(item) >= 0;
        if (shown) {
            CloseLevelsFrom(i);
            if (i == 0) CloseAll();
            break;
        }
    }
}

void MenuTracker::MenuDestroying(TMenu* menu) {
    if (pendingCommand_ && IsInTree(menu, pendingCommand_)) pendingCommand_ = nullptr;
    if (menu_ == menu) Stop();
}

} // namespace vb::menus
