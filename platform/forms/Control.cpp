/*
 * Implements the base behaviour of visual controls: windowless ones, painted by the window of
 * their parent, and windowed ones with a handle of their own. A window's messages enter at
 * MainWndProc; mouse messages go through mouseMessage to a graphic child or to the control itself,
 * the others straight to WndProc, which turns them into painting, focus, key and menu calls. Font,
 * colour, hint and cursor are inherited along the chain of parent_ pointers, and a change is
 * passed down by the Parent...Changed methods. Windows are made on demand by Handle and given up
 * by DestroyHandle, while the control object lives on. Event handlers may destroy the very window
 * being served, so the mouse code keeps the handle and asks IsWindow before it goes on.
 */
#include "platform/forms/Control.h"

#include "platform/forms/FormsObserver.h"

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeExit.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/core/Format.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/gdi/Canvas.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace vb {

// GetKeyState gives a negative value while the key is down. AltDown lets a caller that already
// knows of Alt from its message add it without asking the keyboard.
std::uint8_t KeyboardShiftState(bool AltDown) {
    std::uint8_t shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ShiftBit(TShiftStateFlag::ssShift);
    if (GetKeyState(VK_CONTROL) < 0) shift |= ShiftBit(TShiftStateFlag::ssCtrl);
    if (AltDown || GetKeyState(VK_MENU) < 0) shift |= ShiftBit(TShiftStateFlag::ssAlt);
    return shift;
}

// Shift, Ctrl and the buttons come from the message's own flags, but there is no MK_ flag for Alt,
// so it is asked from the keyboard. MK_SHIFT | MK_LBUTTON, for example, gives ssShift and ssLeft.
std::uint8_t MouseShiftState(WPARAM WParam) {
    std::uint8_t shift = 0;
    if (WParam & MK_SHIFT) shift |= ShiftBit(TShiftStateFlag::ssShift);
    if (WParam & MK_CONTROL) shift |= ShiftBit(TShiftStateFlag::ssCtrl);
    if (GetKeyState(VK_MENU) < 0) shift |= ShiftBit(TShiftStateFlag::ssAlt);
    if (WParam & MK_LBUTTON) shift |= ShiftBit(TShiftStateFlag::ssLeft);
    if (WParam & MK_RBUTTON) shift |= ShiftBit(TShiftStateFlag::ssRight);
    if (WParam & MK_MBUTTON) shift |= ShiftBit(TShiftStateFlag::ssMiddle);
    return shift;
}

// ---- TControl --------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), font_(std::make_unique<TFont>()) {
    // Every change of the font arrives in fontChanged, including the one ParentFontChanged makes
    // itself; followingParentFont_ tells the two apart.
    font_->OnChange = TNotifyEvent::Bind<&TControl::fontChanged>(this);
    margins_.OnChange = [this] {
        if (alignWithMargins_) requestAlign();
    };
    // Setting the current bounds again runs them through the new limits, so a control that is now
    // too large or too small is resized at once.
    constraints_.OnChange = [this] {
        if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Width(), Height());
    };
}

// A font changed directly stops following the parent's. One copied from the parent does not, or
// the first copy would end the inheritance.
void TControl::fontChanged(TObject*) {
    if (!followingParentFont_) parentFont_ = false;
    FontChanged();
}

void TControl::FontChanged() { Invalidate(); }

// While the colour is inherited it is read from the parent at each call, so color_ may be out of
// date then and must not be read in place of this method.
TColor TControl::Color() const {
    if (parentColor_ && parent_) return parent_->Color();
    return color_;
}

void TControl::SetParentColor(bool Value) {
    if (parentColor_ == Value) return;
    parentColor_ = Value;
    // The copy serves when following stops or the parent goes: Color() then falls back on color_.
    if (Value && parent_) color_ = parent_->Color();
    ParentColorChanged();
}

void TControl::SetParentFont(bool Value) {
    parentFont_ = Value;
    if (Value) ParentFontChanged();
}

// Copies the parent's font into this control's own font object. The flag has to be up during
// Assign, whose change event would otherwise clear parentFont_; the scope guard lowers it even
// when Assign throws.
void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    followingParentFont_ = true;
    const ScopeExit done([this] { followingParentFont_ = false; });
    font_->Assign(parent_->Font());
}

// A repaint is enough: Color() asks the parent, so no value has to be copied here.
void TControl::ParentColorChanged() {
    if (parentColor_) Invalidate();
}

// The search starts at the control itself, so a form gives itself; a control that stands in no
// form gives null.
TForm* TControl::GetParentForm() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (auto* form = As<TForm>(const_cast<TControl*>(c))) return form;
    return nullptr;
}

// Unlike the control's own visible flag, this needs every parent up the chain to be visible too.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

bool TControl::IsEnabled() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

bool TControl::ShowHint() const {
    if (parentShowHint_ && parent_) return parent_->ShowHint();
    return showHint_;
}

void TControl::SetShowHint(bool Value) {
    showHint_ = Value;
    parentShowHint_ = false;
}

// The screen-wide cursor wins over everything. Then each level from the control upwards gives its
// set cursor or else its class's default, so a control's own default comes before a cursor set on
// its parent.
TCursor TControl::ShownCursor() const {
    if (const TCursor all = Screen().Cursor(); all != crDefault) return all;
    for (const TControl* c = this; c; c = c->parent_) {
        if (c->cursor_ != crDefault) return c->cursor_;
        if (const TCursor own = c->DefaultCursor(); own != crDefault) return own;
    }
    return crArrow;
}

char32_t TControl::Accelerator() const { return MnemonicOf(caption_); }

bool TControl::DialogChar(char32_t) { return false; }

// The observers are told while the control is still in its parent's list. parent_ is null here
// when the parent was destroyed first, since ~TWinControl cuts its children loose.
TControl::~TControl() {
    Destroying();
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    NotifyControlRemoved(parent_, this, true);
    if (parent_) parent_->removeControl(this);
}

// Moves the control out of the old parent completely before it enters the new one. Setting the
// parent it already has does nothing; null only takes it out.
void TControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot be its own parent");
    if (parent_) {
        NotifyControlRemoved(parent_, this, false);
        parent_->removeControl(this);
    }
    // Must be set before insertControl, which may create this control's window at once, and
    // CreateWnd needs Parent() for that.
    parent_ = AParent;
    if (parent_) {
        parent_->insertControl(this);
        ParentFontChanged();
        ParentColorChanged();
        notePlacedByHand();
        if (!aligning_) parent_->alignInserted(this);
        NotifyControlInserted(parent_, this);
    }
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// A component that is not a windowed control is refused before anything changes, so the control
// keeps its old parent.
void TControl::SetParentComponent(TComponent* AParent) {
    if (!AParent) {
        SetParent(nullptr);
        return;
    }
    auto* parent = As<TWinControl>(AParent);
    if (!parent) throw EInvalidOperation(Format("Control '%s' cannot have %s as its parent", {Name(), std::string(AParent->ClassName())}));
    SetParent(parent);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Constraints hold while the file is read too: the designer keeps sizes within them.
    const TRect next = Bounds(ALeft, ATop, constraints_.ConstrainWidth(std::max(0, AWidth)),
                              constraints_.ConstrainHeight(std::max(0, AHeight)));
    const bool changed = next != bounds_;
    if (changed) {
        // The parent repaints what the control uncovers at its old place.
        if (parent_) parent_->Invalidate();
        bounds_ = next;
        Invalidate();
    }
    // The layout places controls with aligning_ set. Going on would record its placement as one
    // made by hand and ask for another layout from within the running one.
    if (aligning_) return;
    notePlacedByHand();
    if (changed && align_ != alNone) requestAlign();
}

void TControl::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    // A hidden control does not follow its anchors: shown again, it is placed by the next layout.
    if (parent_ && anchors_ != kDefaultAnchors) parent_->laidOut_ = false;
    if (parent_) parent_->Invalidate();
    // An aligned control takes or gives up its space when shown or hidden, and an auto-sized
    // parent may have to change its size, so only these cases need a layout.
    if (parent_ && (align_ != alNone || parent_->AutoSize())) parent_->Realign(this);
    NotifyControlChanged(this);
}

void TControl::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    EnabledChanged();
    Invalidate();
    NotifyControlChanged(this);
}

void TControl::SetCaption(const std::string& Value) {
    if (caption_ == Value) return;
    caption_ = Value;
    CaptionChanged();
    Invalidate();
    NotifyControlChanged(this);
}

// Choosing a colour ends the inheritance even when color_ already holds that value: the colour
// shown until now was the parent's, so the early return applies only to a control that was not
// following.
void TControl::SetColor(TColor Value) {
    const bool was = parentColor_;
    parentColor_ = false;
    if (color_ == Value && !was) return;
    color_ = Value;
    Invalidate();
    // The children are told of the new colour, and those that inherit it repaint themselves.
    if (auto* win = As<TWinControl>(this))
        for (int i = 0; i < win->ControlCount(); ++i) win->Controls(i)->ParentColorChanged();
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (popupMenu_ == Value) return;
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    popupMenu_ = nullptr; // kept only once the notification is, so that no reference outlives its component
    if (Value) FreeNotification(Value);
    popupMenu_ = Value;
}

// The menu is being freed: the pointer is dropped, or the next right click and the destructor
// would use a component that is gone.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

// Adds up the positions along the parents: a parent whose origin is (100, 50) and a control at
// (10, 20) give (110, 70). The sums are made in 64 bits, so extreme positions cannot overflow
// before Clamp32. Without a parent the control's own position counts as the origin.
TPoint TControl::ClientOrigin() const {
    if (!parent_) return {bounds_.Left, bounds_.Top};
    const TPoint p = parent_->ClientOrigin();
    return {Clamp32(std::int64_t{p.X} + bounds_.Left), Clamp32(std::int64_t{p.Y} + bounds_.Top)};
}

TPoint TControl::ClientToScreen(TPoint P) const {
    const TPoint o = ClientOrigin();
    return {Clamp32(std::int64_t{P.X} + o.X), Clamp32(std::int64_t{P.Y} + o.Y)};
}

TPoint TControl::ScreenToClient(TPoint P) const {
    const TPoint o = ClientOrigin();
    return {Clamp32(std::int64_t{P.X} - o.X), Clamp32(std::int64_t{P.Y} - o.Y)};
}

// A windowless control has no window to invalidate, so its rectangle is marked in the parent's. If
// the parent has no window yet nothing is done, and none is created for it.
void TControl::Invalidate() {
    if (!parent_ || !parent_->HandleAllocated()) return;
    const TRect r = bounds_;
    InvalidateRect(parent_->handle_, &r, TRUE);
}

void TControl::Click() {
    if (onClick_) onClick_(this);
}

void TControl::MouseDown(TMouseButton Button, std::uint8_t Shift, int X, int Y) {
    if (onMouseDown_) onMouseDown_(this, Button, Shift, X, Y);
}

void TControl::MouseMove(std::uint8_t Shift, int X, int Y) {
    if (onMouseMove_) onMouseMove_(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, std::uint8_t Shift, int X, int Y) {
    if (onMouseUp_) onMouseUp_(this, Button, Shift, X, Y);
}

void TControl::DblClick() {
    if (onDblClick_) onDblClick_(this);
}

// ---- TGraphicControl -------------------------------------------------------------------------

TCanvas* TGraphicControl::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>();
    return canvas_.get();
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    SetParentColor(true);
}

// Called here, while the canvas still exists; the base class destructors call it again at their
// own level.
TGraphicControl::~TGraphicControl() { Destroying(); }

// Lets Paint draw as if the control began at (0, 0): for a control at (30, 10) that point lands on
// (30, 10) of the parent. The origin moves before the clipping, because the clip rectangle is
// given in the moved coordinates. On leaving, the canvas lets go of DC first, then the saved state
// comes back.
void TGraphicControl::PaintOn(HDC DC) {
    const SavedDCState saved(DC);
    OffsetViewportOrgEx(DC, Left(), Top(), nullptr);
    IntersectClipRect(DC, 0, 0, Width(), Height());
    Canvas()->SetHandle(DC);
    const ScopeExit release([this] { canvas_->SetHandle(0); });
    Paint();
}

// ---- TCustomControl --------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

TCanvas* TCustomControl::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>();
    return canvas_.get();
}

TCustomControl::~TCustomControl() { Destroying(); }

void TCustomControl::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(ClientRect());
}

// The canvas holds DC only during Paint, and the guard detaches it even if Paint throws, since the
// DC ends with the paint message.
void TCustomControl::PaintWindow(HDC DC) {
    Canvas()->SetHandle(DC);
    const ScopeExit release([this] { canvas_->SetHandle(0); });
    Paint();
}

// ---- Finding controls ------------------------------------------------------------------------

namespace {
// Asks a window for the control behind it: a control's window procedure writes itself to the
// place LParam points at when WParam carries the mark; other windows leave it alone.
constexpr UINT kControlOfWindow = WM_APP + 0x320;
constexpr WPARAM kControlOfWindowMark = 0x56425743;  // "VBWC"
} // namespace

// SendMessageA returns only after the window has handled the message, so the address of a local
// variable may be passed. A window that is not a control leaves found null.
TWinControl* FindControl(HWND Handle) {
    if (!Handle || !IsWindow(Handle)) return nullptr;
    TWinControl* found = nullptr;
    SendMessageA(Handle, kControlOfWindow, kControlOfWindowMark, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The nearest control up the chain that has a menu decides. If that menu does not pop up by itself
// the search ends there with false, and the menus of parents further up are not tried.
bool TControl::DoContextPopup(TPoint Screen) {
    for (TControl* c = this; c; c = c->parent_) {
        TPopupMenu* menu = c->popupMenu_;
        if (!menu) continue;
        if (!menu->AutoPopup()) return false;
        // Set before the menu shows, so that its handlers can tell which control it was opened
        // for.
        menu->SetPopupComponent(c);
        menu->Popup(Screen.X, Screen.Y);
        return true;
    }
    return false;
}

// ---- TWinControl -----------------------------------------------------------------------------

namespace {
// The control that has the keyboard focus among Root and the controls inside it; Root when none.
TWinControl* focusedControlIn(TWinControl* Root) {
    const HWND focus = GetFocus();
    if (!focus) return Root;
    std::vector<TWinControl*> stack{Root};
    while (!stack.empty()) {
        TWinControl* c = stack.back();
        stack.pop_back();
        // HandleAllocated is asked first because Handle() would create a missing window just to
        // compare it.
        if (c->HandleAllocated() && c->Handle() == focus) return c;
        for (int i = 0; i < c->ControlCount(); ++i)
            if (auto* w = As<TWinControl>(c->Controls(i))) stack.push_back(w);
    }
    return Root;
}
} // namespace

namespace {

// A control is in its parent's lists once; looked for from the back, since an owner frees its
// controls last first.
template <typename T>
void EraseFromBack(std::vector<T*>& List, const T* Value) {
    const auto it = std::find(List.rbegin(), List.rend(), Value);
    // A reverse iterator's base() is one past the element it stands for. In {A, B, C} with B
    // found, it.base() is C and std::next(it).base() is B, the one to erase.
    if (it != List.rend()) List.erase(std::next(it).base());
}

} // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    padding_.OnChange = [this] { Realign(); };
}

TWinControl::~TWinControl() {
    Destroying();
    // Out of the parent's tab order while this is still a windowed control (the parent's
    // removeControl, from ~TControl, no longer sees one).
    if (TWinControl* parent = Parent()) EraseFromBack(parent->tabList_, static_cast<const TWinControl*>(this));
    // The children are not freed here, only cut loose. With parent_ null, their own destructors
    // will not call removeControl on this object later.
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
    tabList_.clear();
    // The window is freed even when a handler fails on the way; a control that is going cannot
    // report it.
    try {
        DestroyHandle();
    } catch (...) {
    }
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return controls_[static_cast<std::size_t>(Index)];
}

// Expects the control's parent_ to be set already. A new control goes last, which puts it in front
// of its siblings and at the end of the tab order; it gets a window at once if this one has one.
void TWinControl::insertControl(TControl* Control) {
    controls_.push_back(Control);
    if (auto* win = As<TWinControl>(Control)) {
        win->tabHint_ = tabList_.size();
        tabList_.push_back(win);
        if (handle_) win->Handle();
    }
    Control->Invalidate();
}

void TWinControl::removeControl(TControl* Control) {
    EraseFromBack(controls_, Control);
    // The others keep their places until the next layout, which fills the gap.
    laidOut_ = false;
    // Cleared so that the next mouse message is not sent to a control that is no longer here. The
    // hover code in mouseMessage relies on this to notice a control removed by a handler.
    if (Control == mouseControl_) mouseControl_ = nullptr;
    if (Control == hoverControl_) hoverControl_ = nullptr;
    if (auto* win = As<TWinControl>(Control)) {
        EraseFromBack(tabList_, static_cast<const TWinControl*>(win));
        // The window belongs under this parent's window, so it cannot be kept; the next call of
        // Handle makes a new one.
        win->DestroyHandle();
    }
    Invalidate();
}

// tabHint_ is the place where the control was last found. It is checked against the list before
// use, so code that reorders the list need not keep it up to date; a full search corrects it.
// Gives -1 without a parent.
int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->tabList_;
    if (tabHint_ < list.size() && list[tabHint_] == this) return static_cast<int>(tabHint_);
    // One out of place (a sibling before it went): most often just before.
    if (tabHint_ > 0 && tabHint_ - 1 < list.size() && list[tabHint_ - 1] == this) return static_cast<int>(--tabHint_);
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return -1;
    tabHint_ = static_cast<std::size_t>(it - list.begin());
    return static_cast<int>(tabHint_);
}

// While loading the value is only noted, because siblings may not exist yet; the parent's Loaded
// puts them in order, and a negative value becomes the largest int to sort last. Afterwards the
// control is moved at once, and a negative or too large value means the end.
void TWinControl::SetTabOrder(int Value) {
    if (ComponentState().Contains(csLoading)) {
        readTabOrder_ = Value < 0 ? std::numeric_limits<int>::max() : Value;
        return;
    }
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Counted in the list without this control: in A, B, C, setting A to 1 gives B, A, C.
    const std::size_t at = Value < 0 ? list.size() : std::min<std::size_t>(static_cast<std::size_t>(Value), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::Loaded() {
    // The children's stored orders may have gaps and repeats: their places follow the values, ties
    // in reading order. A child without one (a stand-in whose class stores none) keeps the place it
    // was made in, so a resave, which writes every other child's place, reads back the same.
    if (std::any_of(tabList_.begin(), tabList_.end(), [](const TWinControl* C) { return C->readTabOrder_ >= 0; })) {
        std::vector<TWinControl*> valued;
        for (TWinControl* c : tabList_)
            if (c->readTabOrder_ >= 0) valued.push_back(c);
        std::stable_sort(valued.begin(), valued.end(),
                         [](const TWinControl* A, const TWinControl* B) { return A->readTabOrder_ < B->readTabOrder_; });
        // Only the slots of children with a stored order are refilled, in sorted order. With A
        // (2), X (none), B (0), the sorted pair is B, A and the result is B, X, A. Each slot is
        // tested before it is overwritten, so there are exactly as many slots as values.
        std::size_t next = 0;
        for (TWinControl*& slot : tabList_)
            if (slot->readTabOrder_ >= 0) slot = valued[next++];
        // The stored orders are used up, so that another Loaded does not undo an order set since.
        for (std::size_t i = 0; i < tabList_.size(); ++i) {
            tabList_[i]->readTabOrder_ = -1;
            tabList_[i]->tabHint_ = i;
        }
    }
    TControl::Loaded();
    Realign();
}

bool TWinControl::CanFocus() const {
    if (!Showing() || !IsEnabled()) return false;
    const TForm* form = GetParentForm();
    return !form || form->Visible();
}

// The handle is tested first: for a control without a window, a null GetFocus() would otherwise
// compare equal.
bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

// Inside a form the focus goes through the form's active control, so that the form knows of it;
// the form itself, or a control without one, asks the system directly. The vb:: is needed because
// this method hides the function of the same name.
void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (TForm* form = GetParentForm(); form && form != this) {
        form->SetActiveControl(this);
        return;
    }
    vb::SetFocus(Handle());
}

// Lists each control before the controls inside it, siblings in their tab order, so Tab enters a
// container and then goes through its contents.
void TWinControl::collectTabOrder(std::vector<TWinControl*>& Out) const {
    for (TWinControl* c : tabList_) {
        Out.push_back(c);
        c->collectTabOrder(Out);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* Current, bool GoForward, bool CheckTabStop) const {
    std::vector<TWinControl*> order;
    collectTabOrder(order);
    if (order.empty()) return nullptr;
    const int n = static_cast<int>(order.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (order[static_cast<std::size_t>(i)] == Current) start = i;
    // An unknown Current starts just outside the list: forward from n - 1, so that the first step
    // gives 0, and backward from 0, so that it gives n - 1.
    if (start < 0) start = GoForward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        // The second modulo makes negative values wrap: with n = 4, start 0 and one step back, -1
        // % 4 is -1, and (-1 + 4) % 4 is 3. Step n comes round to Current itself, which is
        // returned only if no other control will do and it still qualifies.
        const int i = ((GoForward ? start + step : start - step) % n + n) % n;
        TWinControl* c = order[static_cast<std::size_t>(i)];
        if (c == Current && step < n) continue;
        if ((!CheckTabStop || c->TabStop()) && c->CanFocus()) return c;
    }
    return nullptr;
}

// Children that are hidden or disabled are passed over together with all they contain, and the
// first control that takes the character ends the search.
bool TWinControl::DialogChar(char32_t Key) {
    for (TControl* c : controls_)
        if (c->Showing() && c->IsEnabled() && c->DialogChar(Key)) return true;
    return false;
}

// The control's own font is brought up to date first, since the children copy theirs from it.
void TWinControl::ParentFontChanged() {
    TControl::ParentFontChanged();
    for (TControl* c : controls_) c->ParentFontChanged();
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    for (TControl* c : controls_) c->ParentFontChanged();
}

// The children are told even if this control has a colour of its own; each checks its own flag.
void TWinControl::ParentColorChanged() {
    TControl::ParentColorChanged();
    for (TControl* c : controls_) c->ParentColorChanged();
}

// Draws in list order, so later controls cover earlier ones; ControlAtPos and mouseMessage search
// from the back to match. Windowed children are left out because they paint in their own windows.
void TWinControl::PaintControls(HDC DC) {
    for (TControl* c : controls_) {
        auto* graphic = As<TGraphicControl>(c);
        if (!graphic || !graphic->Visible() || graphic->Width() <= 0 || graphic->Height() <= 0) continue;
        graphic->PaintOn(DC);
    }
}

// Taking the focus runs the handlers of both controls, and one of them may destroy this window.
// The caller must stop handling the press when this returns false.
bool TWinControl::FocusOnPress() {
    if (!IsEnabled()) return false;
    if (CanFocus() && !Focused()) SetFocus();
    return handle_ && IsWindow(handle_);
}

void TWinControl::KeyDown(UINT, std::uint8_t) {}
void TWinControl::KeyUp(UINT, std::uint8_t) {}
void TWinControl::KeyPress(char32_t) {}

// The handlers may replace Key or set it to 0 to swallow the character. The form's handler runs
// first under KeyPreview; if it gives 0 the control's own handler is not called.
bool TWinControl::keyPressEvents(char32_t& Key) {
    if (TForm* form = GetParentForm(); form && form != this && form->KeyPreview() && form->OnKeyPress()) {
        form->OnKeyPress()(form, Key);
        if (Key == 0) return false;
    }
    if (onKeyPress_) onKeyPress_(this, Key);
    return Key != 0;
}

// Finds the frontmost, innermost visible control at the point, disabled ones included. For a child
// at (30, 10) the point (50, 40) becomes (20, 30) before its own children are asked. Null means
// the bare area of this control.
TControl* TWinControl::ControlAtPos(TPoint Client) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || !c->BoundsRect().Contains(Client)) continue;
        if (auto* win = As<TWinControl>(c)) {
            if (TControl* deeper = win->ControlAtPos(Point(Client.X - c->Left(), Client.Y - c->Top()))) return deeper;
        }
        return c;
    }
    return nullptr;
}

void TWinControl::CreateParams(DWORD& Style, DWORD& ExStyle) {
    Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Visible()) Style |= WS_VISIBLE;
    if (!Enabled()) Style |= WS_DISABLED;
    if (tabStop_) Style |= WS_TABSTOP;
    ExStyle = 0;
}

void TWinControl::CreateWnd() {
    if (!Parent()) throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
    const HWND parent = Parent()->Handle();
    DWORD style = 0;
    DWORD exStyle = 0;
    CreateParams(style, exStyle);
    // The callback holds this pointer, so the window must not outlive the control; the destructor
    // sees to that through DestroyHandle.
    handle_ = CreateWindowExA(exStyle, ClassName(), Caption().c_str(), style, Left(), Top(), Width(), Height(), parent,
                              0, 0, [this](HWND H, UINT M, WPARAM W, LPARAM L) {
                                  if (!handle_) handle_ = H; // messages arrive before CreateWindowExA returns
                                  return MainWndProc(M, W, L);
                              });
    if (!handle_) throw EOutOfResources(Format("Cannot create the window of control '%s'", {Name()}));
    // Without CS_DBLCLKS the system sends no double-click messages, and mouseMessage would see two
    // plain presses.
    SetClassLongPtrA(handle_, GCL_STYLE, CS_DBLCLKS);
}

// A kept handle may be stale, since destroying a parent's window destroys the windows inside it.
// It is then dropped and a new window made, followed by those of the child controls.
HWND TWinControl::Handle() {
    if (handle_ && IsWindow(handle_)) return handle_;
    handle_ = 0;
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to show windows on") + kMakeADesktop);
    CreateWnd();
    for (TControl* c : controls_)
        if (auto* win = As<TWinControl>(c)) win->Handle();
    return handle_;
}

// handle_ is cleared before DestroyWindow, so that code run by the messages of the destruction no
// longer finds the dying window and a nested call returns at once.
void TWinControl::DestroyHandle() {
    if (!handle_) return;
    const HWND window = handle_;
    handle_ = 0;
    if (IsWindow(window)) DestroyWindow(window);
}

// The window is moved to the bounds as the base class kept them, which constraints may have
// changed from the arguments. The children are laid out again only when the client area differs,
// so a mere move costs no layout.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const TRect client = ClientRect();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (handle_) MoveWindow(handle_, Left(), Top(), Width(), Height(), TRUE);
    if (ClientRect() != client) Realign();
}

// The focus is passed on while the control is still shown, so that it does not stay with a hidden
// window. A form has no next control to give it to and is left out.
void TWinControl::SetVisible(bool Value) {
    if (!Value && Focused() && !Is<TForm>(this))
        if (TForm* form = GetParentForm()) form->FocusNextAfterLoss(this);
    TControl::SetVisible(Value);
    if (handle_) ShowWindow(handle_, Value ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TWinControl::SetEnabled(bool Value) {
    if (!Value && Focused())
        if (TForm* form = GetParentForm()) form->FocusNextAfterLoss(this);
    TControl::SetEnabled(Value);
    if (handle_) EnableWindow(handle_, Value ? TRUE : FALSE);
}

void TWinControl::SetCaption(const std::string& Value) {
    TControl::SetCaption(Value);
    if (handle_) SetWindowTextA(handle_, Value.c_str());
}

void TWinControl::Invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

// The window is asked first because a frame or menu bar shifts its client area, which the sum of
// the bounds does not know about; that sum serves only while there is no window.
TPoint TWinControl::ClientOrigin() const {
    if (handle_) {
        TPoint p{0, 0};
        if (vb::ClientToScreen(handle_, &p)) return p;
    }
    return TControl::ClientOrigin();
}

void TWinControl::PaintWindow(HDC DC) {
    TRect client{};
    GetClientRect(handle_, &client);
    const HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(DC, &client, brush);
    DeleteObject(brush);
}

bool TWinControl::IsShortCutKey(UINT Key, bool AltDown) {
    if (Parent()) return Parent()->IsShortCutKey(Key, AltDown);
    return false;
}

LRESULT TWinControl::DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam) {
    return DefWindowProcA(handle_, Msg, WParam, LParam);
}

namespace {

bool isMouseMessage(UINT Msg) {
    switch (Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// The default covers the left button's messages, and also WM_MOUSEMOVE, for which the caller does
// not use the button.
TMouseButton buttonOf(UINT Msg) {
    switch (Msg) {
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return mbRight;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return mbMiddle;
    default: return mbLeft;
    }
}

} // namespace

// Entry point for the window's messages. Each double-click message is numbered two above its
// press, so subtracting 2 turns one into the other.
LRESULT TWinControl::MainWndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (isMouseMessage(Msg)) return mouseMessage(Msg, WParam, LParam);
    // Double-clicks are for the client area: on the frame and the menu bar a second press stays one.
    if (Msg == WM_NCLBUTTONDBLCLK || Msg == WM_NCRBUTTONDBLCLK || Msg == WM_NCMBUTTONDBLCLK) Msg -= 2;
    // Another window took the capture, so the release will not arrive here; without this the
    // graphic child would go on receiving mouse messages as if still pressed.
    if (Msg == WM_CAPTURECHANGED && mouseControl_ && static_cast<HWND>(LParam) != handle_) mouseControl_ = nullptr;
    return WndProc(Msg, WParam, LParam);
}

// Gives a mouse message to the graphic child that holds the mouse or lies under it, otherwise to
// this control: first WndProc, then the MouseDown, MouseMove or MouseUp call.
LRESULT TWinControl::mouseMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    const TPoint p = PointFromLParam(LParam);
    const bool isDouble = Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK;
    const bool isDown = isDouble || Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN;
    const bool isUp = Msg == WM_LBUTTONUP || Msg == WM_RBUTTONUP || Msg == WM_MBUTTONUP;
    const TMouseButton button = buttonOf(Msg);
    std::uint8_t shift = MouseShiftState(WParam);
    if (isDouble) shift |= ShiftBit(TShiftStateFlag::ssDouble);

    // A windowless child under the mouse (or holding it) gets the message in its own coordinates.
    TGraphicControl* under = nullptr;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        auto* g = As<TGraphicControl>(*it);
        if (g && g->Visible() && g->IsEnabled() && g->BoundsRect().Contains(p)) {
            under = g;
            break;
        }
    }
    if (under != hoverControl_) {
        TControl* left = hoverControl_;
        // Stored before the handlers run, so that a message they cause does not report the same
        // change again.
        hoverControl_ = under;
        const HWND self = handle_;
        if (left) left->MouseLeave();
        if (!IsWindow(self)) return 0;
        if (under && hoverControl_ == under) static_cast<TControl*>(under)->MouseEnter();
        if (!IsWindow(self)) return 0;
        // Read again because a handler may have removed the control, in which case removeControl
        // has cleared hoverControl_.
        under = hoverControl_;
    }
    // A child that was pressed keeps receiving the mouse outside its rectangle until the last
    // button is up; x and y may then be negative or beyond its size.
    TGraphicControl* graphic = mouseControl_ ? mouseControl_ : under;
    if (graphic) {
        TControl* target = graphic;
        const int x = p.X - graphic->Left(), y = p.Y - graphic->Top();
        const HWND self = handle_;
        if (isDown) {
            if (!mouseControl_) {
                mouseControl_ = graphic;
                SetCapture(handle_);
            }
            target->MouseDown(button, shift, x, y);
            // If the MouseDown handler removed the child, mouseControl_ is null by now and graphic
            // must not be touched.
            if (isDouble && IsWindow(self) && mouseControl_ == graphic) target->DblClick();
        } else if (isUp) {
            const bool inside = graphic->ClientRect().Contains(Point(x, y));
            // The last button let go frees the mouse; a left release inside is a click.
            if (!(WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
                // The mouse is given up before Click, so a click handler that opens another window
                // does not run with the capture still held here.
                mouseControl_ = nullptr;
                if (GetCapture() == handle_) ReleaseCapture();
            }
            if (button == mbLeft && inside && target->clickEvents_) target->Click();
            if (IsWindow(self)) target->MouseUp(button, shift, x, y);
        } else {
            target->MouseMove(shift, x, y);
        }
        // The right release goes on, so that the window asks for the context menu.
        if (Msg == WM_RBUTTONUP && IsWindow(self)) return WndProc(Msg, WParam, LParam);
        return 0;
    }

    // The control's own handling first; a double-click reaches it as a press.
    const UINT own = isDouble ? Msg - 2 : Msg;
    const HWND self = handle_;
    // For a left release WndProc raises Click, so Click comes before MouseUp here, as it does for
    // graphic children.
    const LRESULT result = WndProc(own, WParam, LParam);
    if (!IsWindow(self) || handle_ != self) return result; // the handling destroyed the control
    // The control holds the mouse from a press to the last release, unless its own handling gave
    // it to another window (a list that drops down).
    const bool held = (WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    if (isDown && !GetCapture() && held) SetCapture(handle_);
    if (isUp && !held && GetCapture() == handle_) ReleaseCapture();
    if (isDown) {
        MouseDown(button, shift, p.X, p.Y);
        if (isDouble && IsWindow(self)) DblClick();
    } else if (isUp) {
        MouseUp(button, shift, p.X, p.Y);
    } else {
        MouseMove(shift, p.X, p.Y);
    }
    return result;
}

LRESULT TWinControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case kControlOfWindow:
        if (WParam != kControlOfWindowMark || !LParam) break;
        *reinterpret_cast<TWinControl**>(LParam) = this;
        return 0;
    case WM_ERASEBKGND:
        // Tells the system that the background is done: WM_PAINT fills the area itself, and
        // erasing it first would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle_, &ps);
        // Runs even if a paint handler throws. Without EndPaint the area would stay invalid and
        // the system would keep asking for it to be painted.
        const ScopeExit endPaint([&] { EndPaint(handle_, &ps); });
        if (dc) {
            // The control's own surface comes first, as the graphic children are drawn on top of
            // it in the same DC.
            PaintWindow(dc);
            PaintControls(dc);
        }
        return 0;
    }
    case WM_SETFOCUS:
        if (TForm* form = GetParentForm()) {
            if (form != this) form->ControlFocused(this);
            form->FocusEntered(this);
        }
        DoEnter();
        NotifyFocusChanged(this, true);
        return 0;
    case WM_KILLFOCUS:
        DoExit();
        NotifyFocusChanged(this, false);
        return 0;
    case WM_SETCURSOR:
        // Over the client area the control under the pointer (a graphic control, or this one)
        // chooses; the frame's edges keep the sizing arrows.
        if (static_cast<HWND>(WParam) == handle_ && static_cast<short>(LOWORD(static_cast<std::uintptr_t>(LParam))) == HTCLIENT) {
            TPoint screen{};
            GetCursorPos(&screen);
            const TControl* target = ControlAtPos(ScreenToClient(screen));
            ::vb::SetCursor(LoadCursorA(0, SystemCursorOf((target ? target : this)->ShownCursor())));
            // TRUE stops the default handling, which would set the cursor again.
            return TRUE;
        }
        break;
    case WM_CONTEXTMENU: {
        // From a right click (screen point) or from the keyboard (-1, Shift+F10 or the Apps key:
        // the focused control's menu, at its top-left corner).
        if (LParam == -1) {
            TWinControl* target = focusedControlIn(this);
            target->DoContextPopup(target->ClientToScreen(Point(0, 0)));
            return 0;
        }
        const TPoint screen = PointFromLParam(LParam);
        TControl* target = ControlAtPos(ScreenToClient(screen));
        if (!target) target = this;
        target->DoContextPopup(screen); // asks the parents too, so nothing is passed on
        return 0;
    }
    // A key passes shortcuts, the form's dialog keys, the form's OnKeyDown under KeyPreview, the
    // control's OnKeyDown, keyFilter_ and last KeyDown. A stage that uses the key returns, and a
    // handler that sets k to 0 ends the path. An Alt key that is no shortcut goes to the default
    // handling, which serves the menu bar.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const UINT key = static_cast<UINT>(WParam);
        const bool alt = Msg == WM_SYSKEYDOWN || (LParam & KF_ALTDOWN_BIT) != 0;
        if (IsShortCutKey(key, alt)) {
            // The key ran a command: the character the pump made of it is not typed (an
            // Alt+letter would otherwise reach the menu bar as a mnemonic that matches nothing).
            MSG typed;
            const UINT charMessage = Msg == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
            PeekMessageA(&typed, handle_, charMessage, charMessage, PM_REMOVE);
            return 0;
        }
        if (Msg == WM_KEYDOWN) {
            if (TForm* form = GetParentForm(); form && form->DialogKey(this, key)) return 0;
            UINT k = key;
            // With KeyPreview the form sees the key first.
            if (TForm* form = GetParentForm(); form && form != this && form->KeyPreview() && form->OnKeyDown())
                form->OnKeyDown()(form, k, KeyboardShiftState(false));
            if (k && onKeyDown_) onKeyDown_(this, k, KeyboardShiftState(false));
            if (k && keyFilter_ && keyFilter_(k)) return 0;
            if (k) KeyDown(k, KeyboardShiftState(false));
            return 0;
        }
        break;
    }
    case WM_KEYUP: {
        UINT k = static_cast<UINT>(WParam);
        const std::uint8_t shift = KeyboardShiftState(false);
        if (TForm* form = GetParentForm(); form && form != this && form->KeyPreview() && form->OnKeyUp())
            form->OnKeyUp()(form, k, shift);
        if (k && onKeyUp_) onKeyUp_(this, k, shift);
        if (k) KeyUp(k, shift);
        // Unlike a key press, the release also goes on to the default handling.
        break;
    }
    case WM_CHAR: {
        const auto ch = static_cast<char32_t>(WParam);
        // Tab, Return and Escape are typed only into a control that asks for them through
        // WantKeys: '\r', for example, needs wkReturn. For other controls the character is dropped
        // here.
        if (ch == '\t' || ch == '\r' || ch == 27) {
            char32_t typed = ch;
            if (WantKeys() & (ch == '\t' ? wkTab : ch == '\r' ? wkReturn : wkEscape))
                if (keyPressEvents(typed)) KeyPress(typed);
            return 0; // the dialog keys were handled as keys
        }
        // A control that takes no characters lets a plain letter serve as a mnemonic of the form's
        // controls; one with wkChars gets it typed instead.
        if (!(WantKeys() & wkChars)) {
            if (TForm* form = GetParentForm(); form && form->DialogChar(ch)) return 0;
        }
        char32_t typed = ch;
        if (keyPressEvents(typed)) KeyPress(typed);
        return 0;
    }
    case WM_SYSCHAR: {
        // Alt+mnemonic: the form's controls first, then the menu bar (the default passes it up).
        if (TForm* form = GetParentForm(); form && form->DialogChar(static_cast<char32_t>(WParam))) return 0;
        break;
    }
    case WM_LBUTTONUP:
        // A press dragged out of the control and released elsewhere still arrives here through the
        // capture, so the position is checked and no click is raised.
        if (Enabled() && ClientRect().Contains(PointFromLParam(LParam))) Click();
        break;
    case WM_MOUSEWHEEL:
        // A wheel the control has no use for turns its parent, as the platform's windows do.
        if (Parent() && Parent()->HandleAllocated()) return SendMessageA(Parent()->Handle(), Msg, WParam, LParam);
        break;
    default:
        break;
    }
    return DefaultHandler(Msg, WParam, LParam);
}

} // namespace vb
