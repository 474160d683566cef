#include "platform/forms/Form.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
constexpr UINT kFreeForm = WM_APP + 0x310; // posted to itself: free the form (caFree)
}

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    pixelsPerInch_ = GetScreenPixelsPerInch();
    SetVisible(false);
    bounds_ = Rect(0, 0, clientWidth_, clientHeight_);
}

TForm::~TForm() {
    Destroying();
    if (menu_) {
        RemoveFreeNotification(menu_);
        menu_->SetWindowHandle(0);
        if (HandleAllocated())
            if (MenuSystem* menus = MenuSystem::Instance()) menus->AttachMenuBar(handle_, nullptr);
    }
    DestroyHandle();
}

void TForm::SetClientWidth(int Value) {
    clientWidth_ = std::max(0, Value);
    adjustWindowSize();
}

void TForm::SetClientHeight(int Value) {
    clientHeight_ = std::max(0, Value);
    adjustWindowSize();
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    if (HandleAllocated()) {
        DWORD style = 0;
        DWORD exStyle = 0;
        CreateParams(style, exStyle);
        SetWindowLongA(handle_, GWL_STYLE, static_cast<LONG>(style));
        SetWindowLongA(handle_, GWL_EXSTYLE, static_cast<LONG>(exStyle));
        adjustWindowSize();
    }
}

void TForm::SetBorderIcons(TBorderIcons Value) {
    if (borderIcons_ == Value) return;
    borderIcons_ = Value;
    if (HandleAllocated()) {
        DWORD style = 0;
        DWORD exStyle = 0;
        CreateParams(style, exStyle);
        SetWindowLongA(handle_, GWL_STYLE, static_cast<LONG>(style));
    }
}

void TForm::SetMenu(TMainMenu* Value) {
    if (menu_ == Value) return;
    if (menu_) {
        RemoveFreeNotification(menu_);
        menu_->SetWindowHandle(0);
    }
    menu_ = Value;
    if (menu_) FreeNotification(menu_);
    attachMenu();
}

void TForm::attachMenu() {
    if (!HandleAllocated()) return;
    MenuSystem::Get().AttachMenuBar(handle_, menu_);
    if (menu_) menu_->SetWindowHandle(handle_);
    adjustWindowSize();
}

void TForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == menu_) {
        menu_ = nullptr;
        if (HandleAllocated())
            if (MenuSystem* menus = MenuSystem::Instance()) menus->AttachMenuBar(handle_, nullptr);
        adjustWindowSize();
    }
}

void TForm::CreateParams(DWORD& Style, DWORD& ExStyle) {
    ExStyle = 0;
    const bool sysMenu = (borderIcons_ & static_cast<TBorderIcons>(biSystemMenu)) != 0;
    switch (borderStyle_) {
    case bsNone:
        Style = WS_POPUP;
        break;
    case bsSingle:
        Style = WS_OVERLAPPED | WS_CAPTION;
        break;
    case bsSizeable:
        Style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        Style = WS_POPUP | WS_CAPTION;
        ExStyle = WS_EX_DLGMODALFRAME;
        break;
    case bsToolWindow:
        Style = WS_OVERLAPPED | WS_CAPTION;
        ExStyle = WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        Style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
        ExStyle = WS_EX_TOOLWINDOW;
        break;
    }
    if (borderStyle_ != bsNone && sysMenu) Style |= WS_SYSMENU;
    if (borderStyle_ != bsNone && borderStyle_ != bsDialog && borderStyle_ != bsToolWindow &&
        borderStyle_ != bsSizeToolWin) {
        if (borderIcons_ & static_cast<TBorderIcons>(biMinimize)) Style |= WS_MINIMIZEBOX;
        if (borderIcons_ & static_cast<TBorderIcons>(biMaximize)) Style |= WS_MAXIMIZEBOX;
    }
    Style |= WS_CLIPCHILDREN;
}

void TForm::CreateWnd() {
    DWORD style = 0;
    DWORD exStyle = 0;
    CreateParams(style, exStyle);
    int x = Left();
    int y = Top();
    if (position_ == poDefault || position_ == poDefaultPosOnly) x = y = CW_USEDEFAULT;
    // The first WM_SIZE reports the provisional size: the asked client size must survive it.
    sizing_ = true;
    handle_ = CreateWindowExA(exStyle, ClassName(), Caption().c_str(), style, x, y, std::max(1, Width()),
                              std::max(1, Height()), 0, 0, 0,
                              [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                                  if (!handle_) handle_ = h; // messages arrive before CreateWindowExA returns
                                  return WndProc(m, w, l);
                              });
    if (!handle_) {
        sizing_ = false;
        throw EOutOfResources("Cannot create the form's window");
    }
    if (menu_) {
        MenuSystem::Get().AttachMenuBar(handle_, menu_);
        menu_->SetWindowHandle(handle_);
    }
    sizing_ = false;
    adjustWindowSize();
    TRect window{};
    GetWindowRect(handle_, &window);
    if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
        position_ == poOwnerFormCenter) {
        const int sx = GetSystemMetrics(SM_CXSCREEN);
        const int sy = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(handle_, 0, std::max(0, (sx - window.Width()) / 2), std::max(0, (sy - window.Height()) / 2), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(handle_, &window);
    }
    bounds_ = window;
}

void TForm::adjustWindowSize() {
    if (!HandleAllocated() || sizing_) {
        if (!HandleAllocated()) bounds_ = Bounds(bounds_.Left, bounds_.Top, clientWidth_, clientHeight_);
        return;
    }
    sizing_ = true;
    // The non-client area depends on the style and the menu bar: grow the window until the client
    // area has the asked size (the bar may wrap when the width changes, hence twice).
    for (int pass = 0; pass < 2; ++pass) {
        TRect window{};
        TRect client{};
        GetWindowRect(handle_, &window);
        GetClientRect(handle_, &client);
        const int w = window.Width() - client.Width() + clientWidth_;
        const int h = window.Height() - client.Height() + clientHeight_;
        if (w == window.Width() && h == window.Height()) break;
        SetWindowPos(handle_, 0, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    TRect window{};
    GetWindowRect(handle_, &window);
    bounds_ = window;
    sizing_ = false;
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!HandleAllocated()) {
        TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    MoveWindow(handle_, ALeft, ATop, std::max(0, AWidth), std::max(0, AHeight), TRUE);
    TRect window{};
    TRect client{};
    GetWindowRect(handle_, &window);
    GetClientRect(handle_, &client);
    bounds_ = window;
    clientWidth_ = client.Width();
    clientHeight_ = client.Height();
}

TPoint TForm::ClientOrigin() const {
    if (handle_) {
        TPoint p{0, 0};
        if (vb::ClientToScreen(handle_, &p)) return p;
    }
    return {bounds_.Left, bounds_.Top};
}

void TForm::SetVisible(bool Value) {
    TControl::SetVisible(Value);
    if (!Value) {
        if (HandleAllocated()) ShowWindow(handle_, SW_HIDE);
        return;
    }
    if (!Desktop::Current()) return; // shown once a desktop exists
    Handle();
    ShowWindow(handle_, SW_SHOW);
    SetActiveWindow(handle_);
    SetFocus(handle_);
    if (onShow_) onShow_(this);
}

void TForm::Show() {
    SetVisible(true);
    if (HandleAllocated()) BringWindowToTop(handle_);
}

void TForm::Hide() { SetVisible(false); }

void TForm::Close() {
    TCloseAction action = caHide;
    if (onClose_) onClose_(this, action);
    if (action == caNone) return;
    TApplication* app = Application();
    if (app && app->MainForm() == this) {
        app->Terminate();
        return;
    }
    if (action == caMinimize) {
        if (HandleAllocated()) ShowWindow(handle_, SW_MINIMIZE);
        return;
    }
    Hide();
    if (action == caFree && HandleAllocated()) PostMessageA(handle_, kFreeForm, 0, 0);
}

void TForm::DoDestroy() {
    if (destroyFired_) return;
    destroyFired_ = true;
    if (onDestroy_) onDestroy_(this);
}

void TForm::DoCreate() {
    if (onCreate_) onCreate_(this);
}

bool TForm::IsShortCutKey(UINT Key, bool AltDown) {
    MenuSystem* menus = MenuSystem::Instance();
    if (menus && menus->IsTracking()) return false;
    if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) return false;
    const TShortCut shortCut = ShortCut(static_cast<std::uint16_t>(Key), KeyboardShiftState(AltDown));
    if (menu_ && menu_->IsShortCut(shortCut)) return true;
    if (PopupMenu() && PopupMenu()->IsShortCut(shortCut)) return true;
    return false;
}

LRESULT TForm::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_CLOSE:
        Close();
        return 0;
    case kFreeForm:
        DoDestroy();
        delete this;
        return 0;
    case WM_SIZE:
        if (!sizing_ && handle_) {
            TRect window{};
            GetWindowRect(handle_, &window);
            if (window.Width() == bounds_.Width() && window.Height() == bounds_.Height()) {
                // Only the non-client area changed (the menu bar came, went or wrapped): the form
                // keeps its client size and the window follows.
                adjustWindowSize();
            } else {
                TRect client{};
                GetClientRect(handle_, &client);
                clientWidth_ = client.Width();
                clientHeight_ = client.Height();
                bounds_ = window;
            }
        }
        break;
    case WM_MOVE:
        if (handle_) {
            TRect window{};
            GetWindowRect(handle_, &window);
            bounds_ = window;
        }
        break;
    case WM_DESTROY:
        if (menu_) menu_->SetWindowHandle(0);
        break;
    default:
        break;
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}

} // namespace vb
