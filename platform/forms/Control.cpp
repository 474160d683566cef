#include "platform/forms/Control.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/forms/Form.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>
#include <vector>

namespace vb {

std::uint8_t KeyboardShiftState(bool AltDown) {
    std::uint8_t shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ShiftBit(TShiftStateFlag::ssShift);
    if (GetKeyState(VK_CONTROL) < 0) shift |= ShiftBit(TShiftStateFlag::ssCtrl);
    if (AltDown || GetKeyState(VK_MENU) < 0) shift |= ShiftBit(TShiftStateFlag::ssAlt);
    return shift;
}

// ---- TControl --------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
    font_->OnChange = TNotifyEvent::Bind<&TControl::fontChanged>(this);
}

TControl::~TControl() {
    Destroying();
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    if (parent_) parent_->removeControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot be its own parent");
    if (parent_) parent_->removeControl(this);
    parent_ = AParent;
    if (parent_) parent_->insertControl(this);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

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
    const TRect next = Bounds(ALeft, ATop, std::max(0, AWidth), std::max(0, AHeight));
    if (next == bounds_) return;
    if (parent_) parent_->Invalidate();
    bounds_ = next;
    Invalidate();
}

void TControl::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    if (parent_) parent_->Invalidate();
}

void TControl::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    Invalidate();
}

void TControl::SetCaption(const std::string& Value) {
    if (caption_ == Value) return;
    caption_ = Value;
    Invalidate();
}

void TControl::SetColor(TColor Value) {
    if (color_ == Value) return;
    color_ = Value;
    Invalidate();
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (popupMenu_ == Value) return;
    if (popupMenu_) RemoveFreeNotification(popupMenu_);
    popupMenu_ = Value;
    if (popupMenu_) FreeNotification(popupMenu_);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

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

void TControl::Invalidate() {
    if (!parent_ || !parent_->HandleAllocated()) return;
    const TRect r = bounds_;
    InvalidateRect(parent_->handle_, &r, TRUE);
}

void TControl::Click() {
    if (onClick_) onClick_(this);
}

bool TControl::DoContextPopup(TPoint Screen) {
    for (TControl* c = this; c; c = c->parent_) {
        TPopupMenu* menu = c->popupMenu_;
        if (!menu) continue;
        if (!menu->AutoPopup()) return false;
        menu->SetPopupComponent(c);
        menu->Popup(Screen.X, Screen.Y);
        return true;
    }
    return false;
}

// ---- TWinControl -----------------------------------------------------------------------------

namespace {
// The control that has the keyboard focus among Root and the controls inside it; Root when none.
TWinControl* focusedControlIn(TWinControl* root) {
    const HWND focus = GetFocus();
    if (!focus) return root;
    std::vector<TWinControl*> stack{root};
    while (!stack.empty()) {
        TWinControl* c = stack.back();
        stack.pop_back();
        if (c->HandleAllocated() && c->Handle() == focus) return c;
        for (int i = 0; i < c->ControlCount(); ++i)
            if (auto* w = As<TWinControl>(c->Controls(i))) stack.push_back(w);
    }
    return root;
}
} // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    Destroying();
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
    DestroyHandle();
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return controls_[static_cast<std::size_t>(Index)];
}

void TWinControl::insertControl(TControl* Control) {
    controls_.push_back(Control);
    if (auto* win = As<TWinControl>(Control); win && handle_) win->Handle();
    Control->Invalidate();
}

void TWinControl::removeControl(TControl* Control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), Control), controls_.end());
    if (auto* win = As<TWinControl>(Control)) win->DestroyHandle();
    Invalidate();
}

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
    ExStyle = 0;
}

void TWinControl::CreateWnd() {
    if (!Parent()) throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
    const HWND parent = Parent()->Handle();
    DWORD style = 0;
    DWORD exStyle = 0;
    CreateParams(style, exStyle);
    handle_ = CreateWindowExA(exStyle, ClassName(), Caption().c_str(), style, Left(), Top(), Width(), Height(), parent,
                              0, 0, [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                                  if (!handle_) handle_ = h; // messages arrive before CreateWindowExA returns
                                  return WndProc(m, w, l);
                              });
    if (!handle_) throw EOutOfResources(Format("Cannot create the window of control '%s'", {Name()}));
}

HWND TWinControl::Handle() {
    if (handle_ && IsWindow(handle_)) return handle_;
    handle_ = 0;
    if (!Desktop::Current()) throw EInvalidOperation("There is no desktop to show windows on");
    CreateWnd();
    for (TControl* c : controls_)
        if (auto* win = As<TWinControl>(c)) win->Handle();
    return handle_;
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    const HWND window = handle_;
    handle_ = 0;
    if (IsWindow(window)) DestroyWindow(window);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (handle_) MoveWindow(handle_, Left(), Top(), Width(), Height(), TRUE);
}

void TWinControl::SetVisible(bool Value) {
    TControl::SetVisible(Value);
    if (handle_) ShowWindow(handle_, Value ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TWinControl::SetCaption(const std::string& Value) {
    TControl::SetCaption(Value);
    if (handle_) SetWindowTextA(handle_, Value.c_str());
}

void TWinControl::Invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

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

LRESULT TWinControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle_, &ps);
        if (dc) PaintWindow(dc);
        EndPaint(handle_, &ps);
        return 0;
    }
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
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (IsShortCutKey(static_cast<UINT>(WParam), Msg == WM_SYSKEYDOWN || (LParam & KF_ALTDOWN_BIT) != 0)) {
            // The key ran a command: the character the pump made of it is not typed (an
            // Alt+letter would otherwise reach the menu bar as a mnemonic that matches nothing).
            MSG typed;
            const UINT charMessage = Msg == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
            PeekMessageA(&typed, handle_, charMessage, charMessage, PM_REMOVE);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (Enabled()) {
            const TPoint client = PointFromLParam(LParam);
            if (ClientRect().Contains(client)) Click();
        }
        break;
    default:
        break;
    }
    return DefaultHandler(Msg, WParam, LParam);
}

} // namespace vb
