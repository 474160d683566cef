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
// The delta of one full wheel notch; smaller deltas add up in wheelRest_.
constexpr int kWheelNotch = 120;

bool isButtonDown(UINT M) {
    return M == WM_LBUTTONDOWN || M == WM_LBUTTONDBLCLK || M == WM_NCLBUTTONDOWN || M == WM_NCLBUTTONDBLCLK ||
           M == WM_RBUTTONDOWN || M == WM_RBUTTONDBLCLK || M == WM_NCRBUTTONDOWN || M == WM_MBUTTONDOWN ||
           M == WM_NCMBUTTONDOWN;
}
bool isButtonUp(UINT M) {
    return M == WM_LBUTTONUP || M == WM_NCLBUTTONUP || M == WM_RBUTTONUP || M == WM_NCRBUTTONUP || M == WM_MBUTTONUP ||
           M == WM_NCMBUTTONUP;
}
bool isKeyInput(UINT M) { return M == WM_KEYDOWN || M == WM_SYSKEYDOWN || M == WM_CHAR || M == WM_SYSCHAR; }

// The procedure that watches the tracked menu's form: it sees the messages that end the menu,
// then hands every message to the form's own procedure.
struct FormWatch {
    MenuTracker* tracker;
    std::weak_ptr<int> token; // expires when the tracker stops watching
    const void* id;
    WNDPROC previous;
    LRESULT operator()(HWND H, UINT M, WPARAM W, LPARAM L) const {
        if (!token.expired()) {
            const bool ends = M == WM_CANCELMODE || M == WM_DESTROY || (M == WM_SHOWWINDOW && W == FALSE) ||
                              (M == WM_ACTIVATE && LOWORD(W) == WA_INACTIVE) || (M == WM_ACTIVATEAPP && W == FALSE);
            if (ends) tracker->Cancel();
        }
        return CallWindowProcA(previous, H, M, W, L);
    }
};

// Pos moved so that [Pos, Pos + Size) lies inside [Low, High), the low end winning.
int clampInto(int Pos, int Size, int Low, int High) {
    if (std::int64_t{Pos} + Size > High) Pos = static_cast<int>(std::max<std::int64_t>(INT32_MIN, std::int64_t{High} - Size));
    return std::max(Low, Pos);
}
// The placement a native side that places menus itself is asked for: the same sides as the
// flipping below chooses first, and the adjustments it makes when the menu does not fit.
MenuPlacement NativePlacement(MenuTracker::Placement Placement, TRect Anchor, TPopupAlignment Alignment, bool Mirrored) {
    MenuPlacement p;
    switch (Placement) {
    case MenuTracker::Placement::AtPoint:
        p.anchor = Bounds(Anchor.Left, Anchor.Top, 1, 1);
        p.anchorEdges = peTop | peLeft;
        p.gravity = static_cast<std::uint8_t>(peBottom | (Alignment == paLeft ? peRight : Alignment == paRight ? peLeft : peCentre));
        p.adjustments = adjFlipX | adjFlipY | adjSlideX | adjSlideY | adjResizeY;
        break;
    case MenuTracker::Placement::Beside:
        p.anchor = Anchor;
        p.anchorEdges = static_cast<std::uint8_t>(peTop | (Mirrored ? peLeft : peRight));
        p.gravity = static_cast<std::uint8_t>(peBottom | (Mirrored ? peLeft : peRight));
        p.offset = {Mirrored ? kBorder : -kBorder, -kBorder};
        p.adjustments = adjFlipX | adjSlideX | adjSlideY | adjResizeY;
        break;
    case MenuTracker::Placement::Below:
        p.anchor = Anchor;
        p.anchorEdges = static_cast<std::uint8_t>(peBottom | (Mirrored ? peRight : peLeft));
        p.gravity = static_cast<std::uint8_t>(peBottom | (Mirrored ? peLeft : peRight));
        p.adjustments = adjFlipY | adjSlideX | adjSlideY | adjResizeY;
        break;
    }
    return p;
}

// Where a placement puts a window of the size before any adjustment.
TRect UnadjustedRect(const MenuPlacement& P, TSize Size) {
    const std::int64_t px = (P.anchorEdges & peLeft)    ? P.anchor.Left
                            : (P.anchorEdges & peRight) ? P.anchor.Right
                                                        : (std::int64_t{P.anchor.Left} + P.anchor.Right) / 2;
    const std::int64_t py = (P.anchorEdges & peTop)      ? P.anchor.Top
                            : (P.anchorEdges & peBottom) ? P.anchor.Bottom
                                                         : (std::int64_t{P.anchor.Top} + P.anchor.Bottom) / 2;
    std::int64_t x = px + P.offset.X;
    std::int64_t y = py + P.offset.Y;
    if (P.gravity & peLeft) x -= Size.cx;
    else if (!(P.gravity & peRight)) x -= Size.cx / 2;
    if (P.gravity & peTop) y -= Size.cy;
    else if (!(P.gravity & peBottom)) y -= Size.cy / 2;
    return Bounds(Clamp32(x), Clamp32(y), Size.cx, Size.cy);
}
} // namespace

MenuTracker::~MenuTracker() = default; // the menu system stops tracking before its parts go

// Null while a menu bar is tracked, so the popup's alignment and track button do not apply there.
TPopupMenu* MenuTracker::popup() const { return barForm_ ? nullptr : As<TPopupMenu>(menu_); }

// ---- The open stack ----

void MenuTracker::Begin(TMenu* AMenu, HWND ABarForm, bool Keyboard) {
    const HWND owner = owner_.Get();
    if (!menu_) {
        BOOL always = FALSE;
        SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &always, 0);
        keyboardCues_ = always != FALSE;
        wheelRest_ = 0;
    }
    if (Keyboard) ShowKeyboardCues();
    // A menu that a press opens ignores that press's release (see buttonUp). The press is the
    // one being dispatched, or a button held down (a menu system made during the press did not
    // see it).
    openingClick_ = pressPending_;
    if (!openingClick_ && (GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0)) {
        openingClick_ = true;
        GetCursorPos(&pressPoint_);
    }
    menu_ = AMenu;
    barForm_ = ABarForm;
    across_ = nullptr;
    HWND context = ABarForm ? ABarForm : GetActiveWindow();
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

namespace {

// A popup level at a point: hung by its left edge, right edge or middle (Alignment, already
// swapped for a mirrored menu), flipped where it does not fit, and kept inside the work area.
TRect atPointRect(TPoint At, TSize Size, const TRect& Work, TPopupAlignment Alignment, bool Mirrored) {
    const int w = Size.cx;
    const int h = Size.cy;
    int x = Alignment == paLeft ? At.X : Alignment == paRight ? At.X - w : At.X - w / 2;
    int y = At.Y;
    if (std::int64_t{x} + w > Work.Right) x = At.X - w;
    if (Mirrored && x < Work.Left) x = At.X;
    if (std::int64_t{y} + h > Work.Bottom) y = At.Y - h;
    return Bounds(clampInto(x, w, Work.Left, Work.Right), clampInto(y, h, Work.Top, Work.Bottom), w, h);
}

} // namespace

TRect MenuTracker::PopupRect(const TPopupMenu* AMenu, TPoint Screen, TSize Size) const {
    const bool mirrored = IsMirroredMenu(AMenu);
    TPopupAlignment alignment = AMenu ? AMenu->Alignment() : paLeft;
    if (mirrored && alignment != paCenter) alignment = alignment == paLeft ? paRight : paLeft;
    return atPointRect(Screen, Size, WorkAreaAt(Screen), alignment, mirrored);
}

bool MenuTracker::OpenLevel(TMenuItem* Parent, TRect Anchor, Placement APlacement) {
    // Handlers run below (the submenu notification, measuring) and may close or change the
    // menus, and even free Parent: ItemLeaving tells while this watch lasts.
    struct ParentWatch {
        MenuTracker& tracker;
        ParentWatch(MenuTracker& T, TMenuItem* Item) : tracker(T) {
            tracker.notifying_ = Item;
            tracker.notifiedGone_ = false;
        }
        ~ParentWatch() { tracker.notifying_ = nullptr; }
        ParentWatch(const ParentWatch&) = delete;
        ParentWatch& operator=(const ParentWatch&) = delete;
    } watch(*this, Parent);
    TMenu* menu = menu_;
    auto stillThere = [&] { return !notifiedGone_ && menu_ && menu_ == menu && IsInTree(menu_, Parent); };
    if (!Parent->RootOfMenu()) {
        // A submenu's item hears of it first, as the framework tells an item with sub-items, so
        // that a program can fill the submenu now.
        Parent->Click();
        if (!stillThere() || !Parent->Visible()) return false;
    }
    std::vector<TMenuItem*> items = ShownMenuItems(Parent);
    if (items.empty()) return false;
    std::vector<TSize> sizes = cache_.MeasureAll(menu, items, false);
    // A measure handler that ended the menu, or took its items away, leaves nothing to show.
    if (!stillThere() || ShownMenuItems(Parent) != items) return false;
    MenuLayout layout = LayoutMenuLevel(items, sizes);
    // The level stays on the monitor it opens on: that of the popup point, or of the item it
    // hangs from (a bar item, the parent item). It flips and is cut within that monitor's work area.
    const TPoint at = APlacement == Placement::AtPoint
                          ? TPoint{Anchor.Left, Anchor.Top}
                          : TPoint{static_cast<int>((std::int64_t{Anchor.Left} + Anchor.Right) / 2),
                                   static_cast<int>((std::int64_t{Anchor.Top} + Anchor.Bottom) / 2)};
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
        const MenuPlacement native = NativePlacement(APlacement, Anchor, alignment, mirrored);
        const TRect at = UnadjustedRect(native, {w, h});
        levels_.push_back(std::make_unique<MenuLevel>(Parent, std::move(layout), at, work, owner_.Get(), keyboardCues_));
        desktop->SetMenuPlacement(levels_.back()->Window(), native);
        levelOpened();
        return true;
    }
    switch (APlacement) {
    case Placement::AtPoint: {
        const TRect r = atPointRect({Anchor.Left, Anchor.Top}, {w, h}, work, alignment, mirrored);
        x = r.Left;
        y = r.Top;
        break;
    }
    case Placement::Beside:
        // anchor: the parent window's outer rectangle left/right with the item's top and bottom.
        // Submenus open to the right, those of a mirrored menu to the left; where there is no
        // room, to the other side.
        if (mirrored) {
            x = Anchor.Left - w + kBorder;
            if (x < work.Left) x = Anchor.Right - kBorder;
        } else {
            x = Anchor.Right - kBorder;
            if (std::int64_t{x} + w > work.Right) x = Anchor.Left - w + kBorder;
        }
        y = Anchor.Top - kBorder;
        break;
    case Placement::Below:
        x = mirrored ? Anchor.Right - w : Anchor.Left;
        y = Anchor.Bottom;
        if (std::int64_t{y} + h > work.Bottom && std::int64_t{Anchor.Top} - h >= work.Top) y = Anchor.Top - h;
        break;
    }
    x = clampInto(x, w, work.Left, work.Right);
    y = clampInto(y, h, work.Top, work.Bottom);
    levels_.push_back(
        std::make_unique<MenuLevel>(Parent, std::move(layout), Bounds(x, y, w, h), work, owner_.Get(), keyboardCues_));
    levelOpened();
    return true;
}

void MenuTracker::levelOpened() {
    const int opened = static_cast<int>(levels_.size()) - 1;
    levels_.back()->SetSelectionListener([this, opened] { observers_.SelectionChanged(opened); });
    observers_.LevelOpened(opened);
}

void MenuTracker::selectOnBar(HWND Form, int Slot) {
    if (bars_.SetSelected(Form, Slot)) observers_.SelectionChanged(-1);
}

void MenuTracker::CloseLevelsFrom(std::size_t Index) {
    cancelSubmenuTimer();
    if (Index < levels_.size()) cancelScrollTimer();
    while (levels_.size() > Index) {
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
    // Remembered as well as applied, since OpenLevel passes the flag to levels opened later.
    keyboardCues_ = true;
    for (const auto& level : levels_) level->SetKeyboardCues(true);
}

// ---- The watched form ----

void MenuTracker::watchForm(HWND Form) {
    watchToken_ = std::make_shared<int>(0);
    watchedProc_ = GetWindowProc(Form);
    watchedForm_ = Form;
    SetWindowProc(Form, FormWatch{this, watchToken_, watchToken_.get(), watchedProc_});
}

void MenuTracker::unwatchForm() {
    if (!watchedForm_) return;
    const HWND form = watchedForm_;
    // Taken before the token is reset and used only for comparison, never dereferenced.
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

void MenuTracker::Execute(TMenuItem* Item) {
    if (!Item || !Item->Enabled() || Item->IsLine()) return;
    CloseAll();
    pendingCommand_ = Item;
    owner_.PostRunCommand();
}

void MenuTracker::RunPendingCommand() {
    TMenuItem* item = pendingCommand_;
    // Cleared before the click, because Click may free the item or lead to another command being
    // chosen.
    pendingCommand_ = nullptr;
    if (item) item->Click();
}

void MenuTracker::selectIn(std::size_t Index, int Slot) {
    levels_[Index]->Select(Slot);
    scrolled(Index);
}

bool MenuTracker::SelectItem(std::size_t Index, int Slot, bool Open) {
    if (Index >= levels_.size() || Slot < 0 || Slot >= static_cast<int>(levels_[Index]->Layout().slots.size())) return false;
    CloseLevelsFrom(Index + 1);
    selectIn(Index, Slot);
    return !Open || openSubmenu(Index, false);
}

void MenuTracker::SelectFirst(std::size_t Index) {
    if (Index < levels_.size()) levels_[Index]->SelectStep(+1, true);
}

bool MenuTracker::openSubmenu(std::size_t Index, bool SelectFirstItem) {
    cancelSubmenuTimer();
    if (Index >= levels_.size()) return false;
    MenuLevel& level = *levels_[Index];
    TMenuItem* item = level.SelectedItem();
    if (!item || !item->Enabled() || !HasSubMenu(item)) return false;
    if (levels_.size() > Index + 1 && levels_[Index + 1]->Parent() == item) {
        if (SelectFirstItem && levels_[Index + 1]->Selected() < 0) SelectFirst(Index + 1);
        return true;
    }
    CloseLevelsFrom(Index + 1);
    TRect window{};
    GetWindowRect(level.Window(), &window);
    const TRect itemRect = level.SlotScreenRect(level.Selected());
    const TRect anchor = Rect(window.Left, itemRect.Top, window.Right, itemRect.Bottom);
    if (!OpenLevel(item, anchor, Placement::Beside)) return false;
    if (SelectFirstItem) SelectFirst(levels_.size() - 1);
    return true;
}

// ---- Timers ----

void MenuTracker::startSubmenuTimer(std::size_t Index) {
    cancelSubmenuTimer();
    timerWindow_ = levels_[Index]->Window();
    timerItem_ = levels_[Index]->SelectedItem();
    SetTimer(timerWindow_, kSubmenuTimer, MenuSystem::kSubmenuDelay, [this](HWND, UINT, UINT_PTR, DWORD) { submenuTimer(); });
}

void MenuTracker::cancelSubmenuTimer() {
    if (timerWindow_) KillTimer(timerWindow_, kSubmenuTimer);
    timerWindow_ = 0;
    timerItem_ = nullptr;
}

void MenuTracker::submenuTimer() {
    // Copied before the cancel, which clears both and makes the timer fire once only. The window
    // is looked up again because its level may have closed, and nothing opens if the selection has
    // moved on.
    const HWND window = timerWindow_;
    TMenuItem* item = timerItem_;
    cancelSubmenuTimer();
    const int index = levelIndexOf(window);
    if (index < 0 || levels_[static_cast<std::size_t>(index)]->SelectedItem() != item) return;
    openSubmenu(static_cast<std::size_t>(index), false);
}

void MenuTracker::startScrollTimer(std::size_t Index, int Direction) {
    const HWND window = levels_[Index]->Window();
    if (scrollWindow_ == window && scrollDirection_ == Direction) return;
    cancelScrollTimer();
    scrollWindow_ = window;
    scrollDirection_ = Direction;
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
void MenuTracker::scrolled(std::size_t Index) {
    if (Index + 1 >= levels_.size()) return;
    if (levels_[Index + 1]->Parent() != levels_[Index]->SelectedItem()) CloseLevelsFrom(Index + 1);
}

void MenuTracker::wheel(TPoint Pt, int Delta) {
    if (levels_.empty()) return;
    int index = levelAt(Pt);
    if (index < 0) index = static_cast<int>(levels_.size()) - 1;
    const std::size_t i = static_cast<std::size_t>(index);
    MenuLevel& level = *levels_[i];
    if (!level.Scrolls()) return;
    // One item per notch, as the toolkits' menus scroll; a notch away from the user shows the
    // items above.
    wheelRest_ += Delta;
    while (wheelRest_ >= kWheelNotch || wheelRest_ <= -kWheelNotch) {
        const int direction = wheelRest_ > 0 ? -1 : +1;
        wheelRest_ += direction * kWheelNotch;
        level.ScrollBy(level.ScrollStep(direction));
    }
    scrolled(i);
}

// ---- Input ----

void MenuTracker::noteInput(const MSG& Msg) {
    if (isKeyInput(Msg.message)) {
        lastInputWasKey_ = true;
    } else if (isButtonDown(Msg.message)) {
        lastInputWasKey_ = false;
        pressPending_ = true;
        pressPoint_ = Msg.pt;
    } else if (isButtonUp(Msg.message)) {
        pressPending_ = false;
    }
}

int MenuTracker::levelAt(TPoint Screen) const {
    const HWND window = WindowFromPoint(Screen);
    for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i)
        if (levels_[static_cast<std::size_t>(i)]->Window() == window) return i;
    return -1;
}

int MenuTracker::levelIndexOf(HWND Window) const {
    for (std::size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i]->Window() == Window) return static_cast<int>(i);
    return -1;
}

bool MenuTracker::Filter(const MSG& Msg) {
    noteInput(Msg);
    if (swallowKeyUp_) {
        const bool up = Msg.message == WM_KEYUP || Msg.message == WM_SYSKEYUP;
        if (up && Msg.wParam == swallowKeyUp_) {
            swallowKeyUp_ = 0;
            return true;
        }
        if (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN) swallowKeyUp_ = 0;
    }
    if (!Tracking()) {
        if (Msg.message == WM_MOUSEMOVE || Msg.message == WM_NCMOUSEMOVE)
            bars_.ClearHotExcept(Msg.hwnd, Msg.message == WM_NCMOUSEMOVE);
        return false;
    }
    switch (Msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        mouseMove(Msg.pt);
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
        buttonDown(Msg.pt);
        return true;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        buttonUp(Msg.pt, false);
        return true;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        buttonUp(Msg.pt, true);
        return true;
    case WM_MOUSEWHEEL:
        wheel(Msg.pt, GET_WHEEL_DELTA_WPARAM(Msg.wParam));
        return true;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CONTEXTMENU:
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        key(static_cast<UINT>(Msg.wParam));
        return true;
    case WM_CHAR:
    case WM_SYSCHAR:
        character(static_cast<char32_t>(Msg.wParam));
        return true;
    default:
        return false;
    }
}

void MenuTracker::mouseMove(TPoint Pt) {
    if (openingClick_ && Pt != pressPoint_) openingClick_ = false;
    const int index = levelAt(Pt);
    if (index >= 0) {
        const std::size_t i = static_cast<std::size_t>(index);
        MenuLevel& level = *levels_[i];
        const int arrow = level.ArrowAt(Pt);
        if (arrow != 0 && level.CanScroll(arrow))
            startScrollTimer(i, arrow);
        else if (scrollWindow_)
            cancelScrollTimer();
        const int slot = level.SlotAt(Pt);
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
    const int barSlot = bars_.SlotAt(barForm_, Pt);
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

void MenuTracker::buttonDown(TPoint Pt) {
    const int index = levelAt(Pt);
    if (index >= 0) {
        const std::size_t i = static_cast<std::size_t>(index);
        MenuLevel& level = *levels_[i];
        const int slot = level.SlotAt(Pt);
        if (slot >= 0 && !level.ItemAt(slot)->IsLine()) {
            level.Select(slot);
            openSubmenu(i, false);
        }
        return;
    }
    const int barSlot = bars_.SlotAt(barForm_, Pt);
    if (barSlot >= 0) {
        if (barSlot == bars_.Selected(barForm_) && !levels_.empty())
            CloseAll();
        else
            OpenBarItem(barForm_, barSlot, false, true, false);
        return;
    }
    CloseAll();
}

void MenuTracker::buttonUp(TPoint Pt, bool RightButton) {
    // The release of the press that opened the menu runs nothing where the press found no item
    // of it: the menu may lie under the pointer (moved over its bar item, opened at the mouse).
    if (openingClick_) {
        openingClick_ = false;
        return;
    }
    if (RightButton) {
        TPopupMenu* p = popup();
        if (!p || p->TrackButton() != tbRightButton) return;
    }
    const int index = levelAt(Pt);
    if (index < 0) return;
    const MenuLevel& level = *levels_[static_cast<std::size_t>(index)];
    const int slot = level.SlotAt(Pt);
    if (slot < 0) return;
    TMenuItem* item = level.ItemAt(slot);
    if (item->IsLine() || !item->Enabled() || HasSubMenu(item)) return;
    Execute(item);
}

void MenuTracker::key(UINT Vk) {
    if (Vk != VK_MENU && Vk != VK_F10 && Vk != VK_SHIFT && Vk != VK_CONTROL) ShowKeyboardCues();
    if (Vk == VK_MENU || Vk == VK_F10) {
        // The key that opened menu mode leaves it, from a drop-down or the bar; its release is
        // not the form's.
        CloseAll();
        SwallowKeyUp(Vk);
        return;
    }
    if (levels_.empty()) {
        barKey(Vk);
        return;
    }
    const std::size_t last = levels_.size() - 1;
    MenuLevel& level = *levels_[last];
    switch (Vk) {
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
        const bool forward = (Vk == VK_RIGHT) != IsMirroredMenu(menu_);
        const int visual = Vk == VK_RIGHT ? +1 : -1;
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

void MenuTracker::character(char32_t Ch) {
    if (Ch >= 0x80 || Ch < 0x20) return;
    ShowKeyboardCues();
    const char wanted = static_cast<char>(std::toupper(static_cast<int>(Ch)));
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

void MenuTracker::ItemLeaving(TMenuItem* Item) {
    if (notifying_ && IsInSubtree(Item, notifying_)) notifiedGone_ = true;
    if (IsInSubtree(Item, pendingCommand_)) pendingCommand_ = nullptr;
    if (IsInSubtree(Item, timerItem_)) cancelSubmenuTimer();
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const MenuLevel& level = *levels_[i];
        bool shown = IsInSubtree(Item, level.Parent());
        // The level shows the item itself (its sub-items are the next level's business).
        if (!shown && Item->Parent() == level.Parent()) shown = level.Layout().IndexOf(Item) >= 0;
        if (shown) {
            CloseLevelsFrom(i);
            if (i == 0) CloseAll();
            break;
        }
    }
}

void MenuTracker::MenuDestroying(TMenu* AMenu) {
    if (pendingCommand_ && IsInTree(AMenu, pendingCommand_)) pendingCommand_ = nullptr;
    if (menu_ == AMenu) Stop();
}

} // namespace vb::menus
