/*
 * Turns a form's properties into a top-level window and carries it through showing, focus, modal
 * running and closing. Setters store the wanted state and touch the window if there is one;
 * CreateWnd later builds it from what was stored. The asked client size and the outer bounds_ are
 * kept side by side, and adjustWindowSize brings the window into line with the first, with sizing_
 * telling WM_SIZE to stay out of it. WndProc leads close, system command and size messages to the
 * same methods that code calls. ShowModal pumps messages until a result is set and neither
 * OnCloseQuery nor OnClose refuses it.
 */
#include "platform/forms/Form.h"

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeExit.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormsObserver.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuPreparation.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
constexpr UINT kFreeForm = WM_APP + 0x310; // posted to itself: free the form (caFree)
}

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetParentFont(false);
    pixelsPerInch_ = GetScreenPixelsPerInch();
    SetVisible(false);
    // Without a window there is no frame to measure, so the outer bounds start out equal to the
    // client size; CreateWnd replaces them with the real ones.
    bounds_ = Rect(0, 0, clientWidth_, clientHeight_);
    // An icon can be changed in place, without a new one being set on the form; this hook brings
    // such changes to the window.
    icon_->OnChange = TNotifyEvent::Bind<&TForm::iconChanged>(this);
}

void TForm::iconChanged(TObject*) { UpdateCaptionIcon(); }

// Feeds two places: the window manager gets the icon in its usable sizes, and the caption gets one
// small image. A form without an icon borrows the application's. Before the window exists nothing
// is done, and CreateWnd calls this again.
void TForm::UpdateCaptionIcon() {
    if (!HandleAllocated()) return;
    const TIcon* icon = !icon_->Empty() ? icon_.get() : nullptr;
    if (!icon)
        if (TApplication* app = Application(); app && !app->Icon()->Empty()) icon = app->Icon();
    // The window manager shows every size the icon has (up to 256 pixels a side).
    std::vector<NativeIconImage> sizes;
    for (int i = 0; icon && i < icon->ImageCount(); ++i) {
        const DecodedImage& d = icon->Image(i);
        const int w = d.pixels.Width(), h = d.pixels.Height();
        if (w <= 0 || h <= 0 || w > 256 || h > 256) continue;
        NativeIconImage n{w, h, {}};
        n.argb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                // An image without an alpha plane is opaque.
                const std::uint32_t a = d.alpha.empty() ? 0xFFu : d.alpha[at];
                // Alpha goes into the top byte and the mask clears whatever the pixel had there:
                // opaque 0xFF0000 becomes 0xFFFF0000.
                n.argb.push_back(a << 24 | (d.pixels.At(x, y) & 0xFFFFFFu));
            }
        sizes.push_back(std::move(n));
    }
    // Called with an empty list as well, so that the window hears of an icon that was taken away.
    SetWindowIcons(handle_, std::move(sizes));
    if (!icon) {
        SetWindowCaptionIcon(handle_, Surface(), {});
        return;
    }
    // The image nearest the caption's 16 pixels, scaled down to them when larger.
    const DecodedImage& image = icon->Image(icon->ImageNearest(kCaptionIconSize));
    const int w = image.pixels.Width(), h = image.pixels.Height();
    const int side = std::max(w, h);
    if (side <= kCaptionIconSize) {
        SetWindowCaptionIcon(handle_, image.pixels, image.alpha);
        return;
    }
    // Dividing by the longer side keeps the proportions: 64 by 32 becomes 16 by 8. A very flat
    // image, such as 100 by 2, would round down to no rows at all, hence the minimum of 1.
    const int sw = std::max(1, w * kCaptionIconSize / side), sh = std::max(1, h * kCaptionIconSize / side);
    Surface scaled(sw, sh);
    std::vector<std::uint8_t> alpha;
    if (!image.alpha.empty()) alpha.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            // Takes the nearest source pixel without blending: from 64 columns to 16, column 5
            // reads column 20. Since x is below sw, fx stays below w.
            const int fx = x * w / sw, fy = y * h / sh;
            scaled.At(x, y) = image.pixels.At(fx, fy);
            if (!alpha.empty())
                alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x)] =
                    image.alpha[static_cast<std::size_t>(fy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(fx)];
        }
    SetWindowCaptionIcon(handle_, scaled, alpha);
}

// The menu is let go before the window is destroyed, and its notification is removed so that it
// does not call a dead form when it is freed later. No exception may leave a destructor, as that
// would end the program, so both risky steps swallow theirs.
TForm::~TForm() {
    Destroying();
    systemMenu_.reset();
    if (menu_) {
        RemoveFreeNotification(menu_);
        menu_->SetWindowHandle(0);
        // The window goes with its hook whatever happens here, so a failure (out of memory) is
        // not one that tearing down could report.
        if (HandleAllocated()) try {
                if (MenuSystem* menus = MenuSystem::Instance()) menus->AttachMenuBar(handle_, nullptr);
            } catch (...) {
            }
    }
    try {
        DestroyHandle();
    } catch (...) {
        // The window is freed all the same (see ~TWinControl).
    }
}

// The latest request wins: clearing outerSizeAsked_ drops an outer size given earlier through
// SetBounds. A negative value counts as 0.
void TForm::SetClientWidth(int Value) {
    clientWidth_ = std::max(0, Value);
    outerSizeAsked_ = false;
    adjustWindowSize();
    Realign();
}

void TForm::SetClientHeight(int Value) {
    clientHeight_ = std::max(0, Value);
    outerSizeAsked_ = false;
    adjustWindowSize();
    Realign();
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    if (HandleAllocated()) {
        // Before the window exists storing the style is enough. Afterwards the frame may change
        // its thickness, so the window is resized around the same client area.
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
        // The extended style is not written, since CreateParams derives it from the border style
        // alone.
        SetWindowLongA(handle_, GWL_STYLE, static_cast<LONG>(style));
    }
}

// The form refers to the menu and does not take ownership. The old menu is released first, so that
// it no longer names this window. A null Value goes through attachMenu as well, which takes the
// bar away.
void TForm::SetMenu(TMainMenu* Value) {
    if (menu_ == Value) return;
    if (menu_) {
        RemoveFreeNotification(menu_);
        menu_->SetWindowHandle(0);
    }
    menu_ = nullptr; // kept only once the notification is, so that no reference outlives its component
    if (Value) FreeNotification(Value);
    menu_ = Value;
    attachMenu();
}

void TForm::attachMenu() {
    if (!HandleAllocated()) return;
    MenuSystem::Get().AttachMenuBar(handle_, menu_);
    if (menu_) menu_->SetWindowHandle(handle_);
    // The bar takes its room from the client area: with 200 pixels asked and a bar of 20, the
    // window has to grow by 20.
    adjustWindowSize();
}

// Drops the form's references to a component that is being freed; a pointer kept here would
// dangle. The dying menu itself is not called any more, just the bar is removed and the window
// fitted again.
void TForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == activeControl_) activeControl_ = nullptr;
    if (Operation == opRemove && AComponent == menu_) {
        menu_ = nullptr;
        if (HandleAllocated())
            if (MenuSystem* menus = MenuSystem::Instance()) menus->AttachMenuBar(handle_, nullptr);
        adjustWindowSize();
    }
}

// Derives both styles from the border style and icons alone, so it can run before the window
// exists and again when either of them changes.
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
    // This leaves bsSingle and bsSizeable as the styles that can have minimize and maximize boxes.
    if (borderStyle_ != bsNone && borderStyle_ != bsDialog && borderStyle_ != bsToolWindow &&
        borderStyle_ != bsSizeToolWin) {
        if (borderIcons_ & static_cast<TBorderIcons>(biMinimize)) Style |= WS_MINIMIZEBOX;
        if (borderIcons_ & static_cast<TBorderIcons>(biMaximize)) Style |= WS_MAXIMIZEBOX;
    }
    // Keeps the form's own painting from drawing over its child windows.
    Style |= WS_CLIPCHILDREN;
}

// Goes from a provisional window to the final one in a fixed order: icon and menu bar, then the
// size, then the position. The bar has to be there before the size is worked out, and the size
// before the window can be centred.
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
                              [this](HWND H, UINT M, WPARAM W, LPARAM L) {
                                  if (!handle_) handle_ = H; // messages arrive before CreateWindowExA returns
                                  return MainWndProc(M, W, L);
                              });
    if (!handle_) {
        // Left set, the flag would make the form ignore later size changes, for instance after a
        // second attempt to create the window.
        sizing_ = false;
        throw EOutOfResources("Cannot create the form's window");
    }
    // Without this class style Windows sends no double-click messages.
    SetClassLongPtrA(handle_, GCL_STYLE, CS_DBLCLKS);
    UpdateCaptionIcon();
    if (menu_) {
        MenuSystem::Get().AttachMenuBar(handle_, menu_);
        menu_->SetWindowHandle(handle_);
    }
    if (outerSizeAsked_) {
        // Bounds set before the window existed: the window has that outer size, the client area
        // what is left of it.
        SetWindowPos(handle_, 0, 0, 0, std::max(1, Width()), std::max(1, Height()),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // With an outer size of 300 by 200 and a frame that takes 8 and 27, the client size
        // becomes 292 by 173. The adjustWindowSize below then finds nothing to change.
        TRect client{};
        GetClientRect(handle_, &client);
        clientWidth_ = client.Width();
        clientHeight_ = client.Height();
        outerSizeAsked_ = false;
    }
    sizing_ = false;
    adjustWindowSize();
    TRect window{};
    GetWindowRect(handle_, &window);
    if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
        position_ == poOwnerFormCenter) {
        const int sx = GetSystemMetrics(SM_CXSCREEN);
        const int sy = GetSystemMetrics(SM_CYSCREEN);
        // A 400 by 300 window on a 1024 by 768 screen goes to 312, 234. A window larger than the
        // screen starts at 0, which keeps its caption within reach.
        SetWindowPos(handle_, 0, std::max(0, (sx - window.Width()) / 2), std::max(0, (sy - window.Height()) / 2), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(handle_, &window);
    }
    bounds_ = window;
}

// Makes the window fit clientWidth_ and clientHeight_, and then reads bounds_ back from it.
// Without a window, bounds_ takes the client size itself.
void TForm::adjustWindowSize() {
    if (!HandleAllocated() || sizing_) {
        if (!HandleAllocated()) bounds_ = Bounds(bounds_.Left, bounds_.Top, clientWidth_, clientHeight_);
        return;
    }
    // SetWindowPos sends WM_SIZE, whose handler would otherwise store the size of a half-finished
    // step as the asked one, or call this method again.
    sizing_ = true;
    // The non-client area depends on the style and the menu bar: grow the window until the client
    // area has the asked size (the bar may wrap when the width changes, hence twice).
    for (int pass = 0; pass < 2; ++pass) {
        TRect window{};
        TRect client{};
        GetWindowRect(handle_, &window);
        GetClientRect(handle_, &client);
        // The difference between window and client is what the frame and bar take: a 408 wide
        // window with a 400 wide client, asked for 500, becomes 508 wide.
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
        // Until the window exists Width and Height are the client size; a new size asked now is
        // the outer size the window opens with.
        if (AWidth != Width() || AHeight != Height()) outerSizeAsked_ = true;
        TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // WM_SIZE may already be handled during this call. The stored client size then matches the one
    // read below, and the controls are not aligned a second time.
    MoveWindow(handle_, ALeft, ATop, std::max(0, AWidth), std::max(0, AHeight), TRUE);
    TRect window{};
    TRect client{};
    GetWindowRect(handle_, &window);
    GetClientRect(handle_, &client);
    // Read back from the window rather than taken from the arguments, because the size it really
    // got may differ from the one asked.
    bounds_ = window;
    const bool resized = client.Width() != clientWidth_ || client.Height() != clientHeight_;
    clientWidth_ = client.Width();
    clientHeight_ = client.Height();
    if (resized) Realign();
}

// Without a window, or when the conversion fails, the outer corner stands in for the client
// corner.
TPoint TForm::ClientOrigin() const {
    if (handle_) {
        TPoint p{0, 0};
        if (vb::ClientToScreen(handle_, &p)) return p;
    }
    return {bounds_.Left, bounds_.Top};
}

// Showing goes from the window state to the window, its activation and the focus, and OnShow comes
// last, so its handler finds the form on screen. A minimized form stops early, without focus or
// OnShow. With no desktop, just the flag is kept.
void TForm::SetVisible(bool Value) {
    TControl::SetVisible(Value);
    if (!Value) {
        if (HandleAllocated()) ShowWindow(handle_, SW_HIDE);
        NotifyFormStateChanged(this);
        return;
    }
    if (!Desktop::Current()) return; // shown once a desktop exists
    // Called for its effect: it makes sure that the window exists before the steps below use it.
    Handle();
    if (windowState_ == wsMinimized) {
        applyWindowState();
        NotifyFormStateChanged(this);
        return;
    }
    applyWindowState();
    ShowWindow(handle_, SW_SHOW);
    SetActiveWindow(handle_);
    focusActiveControl();
    NotifyFormStateChanged(this);
    if (TApplication* app = Application()) {
        app->FormShown(this);
        // Left for idle time so that the form appears without waiting for its menus; PrepareMenus
        // sets the flag that ends the asking.
        if (!menusPrepared_) app->PrepareMenusWhenIdle(this);
    }
    if (onShow_) onShow_(this);
}

void TForm::SetWindowState(TWindowState Value) {
    if (windowState_ == Value) return;
    // Saved when leaving the normal state and not between the others: a form that goes from
    // maximized to minimized must still remember its normal bounds and not the work area.
    if (windowState_ == wsNormal) restored_ = BoundsRect();
    windowState_ = Value;
    // A hidden or still loading form just records the state; SetVisible applies it when the form
    // is shown.
    if (HandleAllocated() && Visible() && !ComponentState().Contains(csLoading)) {
        applyWindowState();
        if (Value != wsMinimized) {
            ShowWindow(handle_, SW_SHOW);
            focusActiveControl();
        }
        NotifyFormStateChanged(this);
    }
}

// Maximized fills the work area of the screen and minimized hides the window (the window manager
// keeps it on the task bar); normal gives back the bounds the form had before.
void TForm::applyWindowState() {
    if (!HandleAllocated() || applyingState_) return;
    // The calls below send messages that can lead back here. The scope object clears the flag even
    // when one of them throws.
    applyingState_ = true;
    const ScopeExit done([this] { applyingState_ = false; });
    switch (windowState_) {
    case wsMaximized: {
        // An empty restored_ means that no normal bounds are saved yet, so the present ones are
        // taken before SetBounds replaces them.
        if (restored_.Width() <= 0) restored_ = BoundsRect();
        TRect work{};
        if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || work.Width() <= 0)
            work = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        SetBounds(work.Left, work.Top, work.Width(), work.Height());
        break;
    }
    case wsMinimized:
        if (restored_.Width() <= 0) restored_ = BoundsRect();
        ShowWindow(handle_, SW_MINIMIZE);
        break;
    case wsNormal:
        if (restored_.Width() > 0) SetBounds(restored_.Left, restored_.Top, restored_.Width(), restored_.Height());
        // SetVisible comes through here each time the form is shown. Bounds left in restored_
        // would throw a form that was moved in the meantime back to its old place.
        restored_ = {0, 0, 0, 0};
        break;
    }
}

// The form's own two menus are collected first, so the limit on the number cannot leave them out.
// A menu that is both assigned to the form and among its components is prepared once.
void TForm::PrepareMenus() {
    menusPrepared_ = true;
    std::vector<TMenu*> menus;
    auto add = [&](TMenu* AMenu) {
        if (AMenu && std::find(menus.begin(), menus.end(), AMenu) == menus.end()) menus.push_back(AMenu);
    };
    add(Menu());
    add(PopupMenu());
    for (int i = 0; i < ComponentCount() && static_cast<int>(menus.size()) < kMaxPreparedMenus; ++i)
        add(As<TMenu>(Components(i)));
    for (TMenu* menu : menus) menu->PrepareForShowing();
    // Where the desktop keeps pictures of menus, a popup's first opening can show one at once.
    for (TMenu* menu : menus)
        if (auto* popup = As<TPopupMenu>(menu)) popup->PaintAhead();
}

// Tries the active control, then the next tab stop, then a control that is no tab stop, and at
// last the form itself, so that keys still have somewhere to go.
void TForm::focusActiveControl() {
    if (!HandleAllocated() || !Visible()) return;
    TWinControl* target = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
    if (!target) target = FindNextControl(nullptr, true, true);
    if (!target) target = FindNextControl(nullptr, true, false);
    const HWND focus = GetFocus();
    // Setting the same focus again could run focus handling for no change.
    if (target && target->HandleAllocated() && focus == target->Handle()) return;
    vb::SetFocus(target ? target->Handle() : handle_);
}

// Naming the form itself means no active control. For a hidden form the choice is just stored, and
// focusActiveControl acts on it when the form is shown.
void TForm::SetActiveControl(TWinControl* Control) {
    if (Control == this) Control = nullptr;
    if (Control && Control->GetParentForm() != this)
        throw EInvalidOperation("Cannot focus a control of another form");
    if (activeControl_ != Control) {
        if (activeControl_) RemoveFreeNotification(activeControl_);
        activeControl_ = nullptr;
        if (Control) FreeNotification(Control);
        activeControl_ = Control;
    }
    if (Control && HandleAllocated() && Visible() && Control->CanFocus()) vb::SetFocus(Control->Handle());
}

// Records where the focus has gone and does not move it, unlike SetActiveControl, which may set it
// too.
void TForm::ControlFocused(TWinControl* Control) {
    if (activeControl_ == Control) return;
    if (activeControl_) RemoveFreeNotification(activeControl_);
    activeControl_ = nullptr; // kept only once the notification is, so that no reference outlives its component
    if (Control) FreeNotification(Control);
    activeControl_ = Control;
}

namespace {
// The windowed controls from Control up to the form, the form left out.
std::vector<HWND> focusChain(TWinControl* Control, const TForm* Form) {
    std::vector<HWND> chain;
    for (TWinControl* c = Control; c && c != Form; c = c->Parent())
        if (c->HandleAllocated()) chain.push_back(c->Handle());
    return chain;
}
} // namespace

// Compares the chains of both controls, so that a container holding the old and the new focus gets
// no event. From edit A in panel P to edit B in panel Q, OnExit goes to A and P, then OnEnter to Q
// and B. If both edits are in P, P hears nothing.
void TForm::FocusEntered(TWinControl* Control) {
    // The control that had the focus may be gone by now, in which case there is nothing to leave.
    const HWND previous = enteredWindow_ && IsWindow(enteredWindow_) ? enteredWindow_ : 0;
    const HWND next = Control && Control != this && Control->HandleAllocated() ? Control->Handle() : 0;
    if (previous == next) return;
    // Stored before the events, so that a handler which moves the focus is compared with the new
    // control and not with the old one.
    enteredWindow_ = next;
    const std::vector<HWND> left = focusChain(previous ? FindControl(previous) : nullptr, this);
    const std::vector<HWND> entered = focusChain(Control, this);
    auto contains = [](const std::vector<HWND>& Chain, HWND H) { return std::find(Chain.begin(), Chain.end(), H) != Chain.end(); };
    // Each control is looked up again before its event: a handler may free the others.
    for (HWND h : left)
        if (!contains(entered, h))
            if (TWinControl* c = FindControl(h); c && c->OnExit()) c->OnExit()(c);
    // Backwards through the chain, so a container is entered before the control inside it.
    for (auto it = entered.rbegin(); it != entered.rend(); ++it)
        if (!contains(left, *it))
            if (TWinControl* c = FindControl(*it); c && c->OnEnter()) c->OnEnter()(c);
}

// The search can come back to Control itself when it finds no other. The form's window then takes
// the focus, so that keyboard input is not lost.
void TForm::FocusNextAfterLoss(TWinControl* Control) {
    TWinControl* next = FindNextControl(Control, true, true);
    if (next && next != Control) {
        SetActiveControl(next);
    } else {
        ControlFocused(nullptr);
        if (HandleAllocated()) vb::SetFocus(handle_);
    }
}

void TForm::SelectNext(TWinControl* Current, bool GoForward, bool CheckTabStop) {
    if (TWinControl* next = FindNextControl(Current, GoForward, CheckTabStop)) SetActiveControl(next);
}

namespace {
// Searches the whole tree and keeps the last match: of two default buttons, the one later in child
// order wins, and one inside a container replaces one found before it. Nesting deeper than 64
// levels is not searched.
TButtonControl* findButton(const TWinControl* Parent, bool Cancel, int Depth) {
    TButtonControl* found = nullptr;
    if (Depth > 64) return nullptr;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* c = Parent->Controls(i);
        if (auto* button = As<TButton>(c); button && (Cancel ? button->Cancel() : button->Default())) found = button;
        if (auto* win = As<TWinControl>(c))
            if (TButtonControl* deeper = findButton(win, Cancel, Depth + 1)) found = deeper;
    }
    return found;
}
} // namespace

TButtonControl* TForm::DefaultButton() const { return findButton(this, false, 0); }
TButtonControl* TForm::CancelButton() const { return findButton(this, true, 0); }

// Returns true when the key has been used here, false when it should go on to the control. A
// control can claim Tab, Enter, Escape or the arrows for itself through WantKeys, and that is
// checked before the form acts; Ctrl+Tab is handled ahead of that check.
bool TForm::DialogKey(TWinControl* Control, UINT Key) {
    const unsigned wants = Control ? Control->WantKeys() : 0;
    // GetKeyState gives a negative value while the key is down, since the top bit is set.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    auto press = [](TButtonControl* Button) {
        // A missing, hidden or disabled button reports the key as unused instead of swallowing it.
        if (!Button || !Button->Showing() || !Button->IsEnabled()) return false;
        Button->Click();
        return true;
    };
    switch (Key) {
    case VK_TAB:
        if (ctrl) {
            // Ctrl+Tab turns the pages of the page control the focus is in.
            for (TControl* c = Control; c; c = c->Parent())
                if (auto* pages = As<TPageControl>(c)) {
                    pages->SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
                    return true;
                }
            return false;
        }
        if (wants & wkTab) return false;
        // With the focus on the form itself there is no current control, so the search starts from
        // the beginning.
        SelectNext(Control == this ? nullptr : Control, GetKeyState(VK_SHIFT) >= 0, true);
        return true;
    case VK_RETURN:
        if (wants & wkReturn) return false;
        // A focused button takes Enter for itself, ahead of the form's default button.
        if (auto* focused = As<TButton>(Control)) return press(focused);
        return press(DefaultButton());
    case VK_ESCAPE:
        if (wants & wkEscape) return false;
        return press(CancelButton());
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if ((wants & wkArrows) || !Control || Control == this || !Control->Parent()) return false;
        // Arrows move among the siblings, as in a group of buttons.
        const bool forward = Key == VK_RIGHT || Key == VK_DOWN;
        TWinControl* next = nullptr;
        const auto& list = Control->Parent()->TabList();
        const int n = static_cast<int>(list.size());
        const int at = Control->TabOrder();
        for (int step = 1; step < n && !next; ++step) {
            // Wraps round at both ends. With 4 siblings, one step back from 0 gives (-1 % 4 + 4) %
            // 4 = 3; the extra n is needed because % keeps the negative sign.
            TWinControl* c = list[static_cast<std::size_t>(((forward ? at + step : at - step) % n + n) % n)];
            if (c->TabStop() && c->CanFocus()) next = c;
        }
        if (next) SetActiveControl(next);
        return true;
    }
    default:
        return false;
    }
}

namespace {
// Starts at 1 so that 0 is free for the separator, which carries no command.
enum SystemCommand : std::uintptr_t { kRestore = 1, kMove, kSize, kMinimize, kMaximize, kClose };
}

// Built on first use and then kept. It is stored once it is complete, so an exception on the way
// leaves no half-built menu behind.
TPopupMenu* TForm::SystemMenu() {
    if (systemMenu_) return systemMenu_.get();
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    const struct {
        const char* caption;
        SystemCommand command;
    } entries[] = {{"&Restore", kRestore}, {"&Move", kMove},         {"&Size", kSize},  {"Mi&nimize", kMinimize},
                   {"Ma&ximize", kMaximize}, {"-", SystemCommand{}}, {"&Close", kClose}};
    for (const auto& e : entries) {
        auto* item = new TMenuItem(menu.get());
        item->SetCaption(e.caption);
        item->SetTag(static_cast<std::intptr_t>(e.command));
        if (e.command != SystemCommand{}) item->SetOnClick(TNotifyEvent::Bind<&TForm::systemMenuCommand>(this));
        if (e.command == kClose) {
            item->SetShortCut(ShortCut(static_cast<std::uint16_t>(VK_F4), ShiftBit(TShiftStateFlag::ssAlt)));
            item->SetDefault(true);
        }
        menu->Items()->Add(item);
    }
    systemMenu_ = std::move(menu);
    return systemMenu_.get();
}

void TForm::ShowSystemMenu() {
    if (!HandleAllocated()) return;
    TPopupMenu* menu = SystemMenu();
    const bool sizeable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin;
    // The menu is reused, so its items are set anew from the form's present state before each
    // opening.
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* item = menu->Items()->Items(i);
        switch (static_cast<SystemCommand>(item->Tag())) {
        // A modal form has the other windows disabled, and minimizing it would hide the one window
        // that can still be used.
        case kMinimize: item->SetEnabled((borderIcons_ & static_cast<TBorderIcons>(biMinimize)) && !Modal()); break;
        case kMaximize: item->SetEnabled((borderIcons_ & static_cast<TBorderIcons>(biMaximize)) && sizeable); break;
        case kRestore: item->SetEnabled(windowState_ != wsNormal); break;
        case kMove:
        case kSize: item->SetEnabled(false); break;
        default: break;
        }
    }
    // Below the icon: at the frame's inner left edge, under the caption.
    TRect window{};
    GetWindowRect(handle_, &window);
    const TPoint client = ClientOrigin();
    TRect bar{};
    // With a menu bar the popup starts at the bar's top, because the client area begins below the
    // bar. The bar's rectangle is relative to the window, hence the sum.
    const int top = GetMenuBarRect(handle_, &bar) ? window.Top + bar.Top : client.Y;
    menu->Popup(client.X, top);
}

void TForm::systemMenuCommand(TObject* Sender) {
    auto* item = As<TMenuItem>(static_cast<TComponent*>(Sender));
    if (!item || !HandleAllocated()) return;
    switch (static_cast<SystemCommand>(item->Tag())) {
    case kMinimize: SetWindowState(wsMinimized); break;
    case kMaximize: SetWindowState(wsMaximized); break;
    case kRestore: SetWindowState(wsNormal); break;
    // Sent as the system command, so that closing from here takes the same way through the
    // window's messages as any other SC_CLOSE.
    case kClose: SendMessageA(handle_, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    default: break;
    }
}

bool TForm::DialogChar(char32_t Key) {
    // Turns ASCII capitals into small letters, 'F' (70) into 'f' (102), so that Shift or Caps Lock
    // makes no difference to the base class.
    if (Key >= 'A' && Key <= 'Z') Key += 32;
    return TWinControl::DialogChar(Key);
}

// Disables the other top-level windows while a modal form is open, and enables them again on
// every way out.
class TForm::ModalScope {
public:
    // The active window is noted before the modal form is shown and takes its place.
    explicit ModalScope(HWND AModal) : previousActive_(GetActiveWindow()) {
        if (Desktop* desktop = Desktop::Current())
            for (HWND h : desktop->TopLevelWindows()) {
                // Windows that are already disabled are not recorded. With one modal form on top
                // of another, closing the inner one therefore leaves alone what the outer one
                // disabled.
                if (h == AModal || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
                EnableWindow(h, FALSE);
                disabled_.push_back(h);
            }
    }
    // Enables first and activates afterwards, since the window to activate may be among those
    // disabled. The handles are tested because a window can have been destroyed while the modal
    // form was open.
    ~ModalScope() {
        for (HWND h : disabled_)
            if (IsWindow(h)) EnableWindow(h, TRUE);
        if (previousActive_ && IsWindow(previousActive_) && IsWindowVisible(previousActive_))
            SetActiveWindow(previousActive_);
    }
    // A copy would enable the windows a second time, perhaps while the modal form is still open.
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    HWND previousActive_;
    std::vector<HWND> disabled_;
};

// Runs a message loop of its own and returns when the form has a result. The form must be hidden
// at the start, and it is hidden again at the end, not freed, so it can be shown once more.
TModalResult TForm::ShowModal() {
    if (Visible() || Modal()) throw EInvalidOperation("Cannot make a visible window modal");
    if (!Desktop::Current()) throw EInvalidOperation(std::string("There is no desktop to show windows on") + kMakeADesktop);
    // A modal window ends menu mode and any mouse capture.
    if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
    if (GetCapture()) ReleaseCapture();
    // The window has to exist before ModalScope runs, which needs its handle to leave it enabled.
    const HWND window = Handle();
    // Clears the modal flag on an exception too; otherwise the form would refuse to be shown
    // modally again.
    struct StateGuard {
        TFormState& state;
        ~StateGuard() { state &= static_cast<TFormState>(~static_cast<TFormState>(fsModal)); }
    } stateGuard{formState_};
    formState_ |= static_cast<TFormState>(fsModal);
    // A form shown before still holds its last result, which would end the loop at once.
    modalResult_ = mrNone;
    {
        ModalScope scope(window);
        Show();
        while (modalResult_ == mrNone) {
            TApplication* app = Application();
            if (app && app->Terminated()) {
                // This exit and the one below break out of the loop directly, so neither
                // OnCloseQuery nor OnClose can hold up a program that is ending.
                modalResult_ = mrCancel;
                break;
            }
            if (!PumpModalStep()) {
                modalResult_ = mrCancel; // no input can arrive any more
                break;
            }
            // A refusal puts the result back to mrNone and the loop goes on. OnClose is asked
            // after OnCloseQuery has agreed, and of its answers just caNone matters here.
            if (modalResult_ != mrNone && !canClose()) modalResult_ = mrNone;
            if (modalResult_ != mrNone) {
                TCloseAction action = caHide;
                if (onClose_) onClose_(this, action);
                if (action == caNone) modalResult_ = mrNone;
            }
        }
        // Done inside the block, so the form is off the screen before ModalScope enables the other
        // windows and activates the earlier one.
        Hide();
    }
    return modalResult_;
}

void TForm::Show() {
    SetVisible(true);
    if (HandleAllocated()) BringWindowToTop(handle_);
}

void TForm::Hide() { SetVisible(false); }

bool TForm::canClose() {
    bool can = true;
    if (onCloseQuery_) onCloseQuery_(this, can);
    return can;
}

// Asks OnCloseQuery first and then OnClose, and either can stop it. A modal form just gets its
// result here, because ShowModal has to end its loop itself.
void TForm::Close() {
    if (!canClose()) return;
    if (Modal()) {
        // The modal loop asks OnClose when it sees the result.
        modalResult_ = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    if (onClose_) onClose_(this, action);
    if (action == caNone) return;
    TApplication* app = Application();
    // Closing the main form ends the application, whatever OnClose answered other than caNone.
    if (app && app->MainForm() == this) {
        app->Terminate();
        return;
    }
    if (action == caMinimize) {
        if (HandleAllocated()) ShowWindow(handle_, SW_MINIMIZE);
        return;
    }
    Hide();
    // Posted and not done here, because Close may have been called from a handler of this form or
    // one of its controls, which must return before the form is deleted.
    if (action == caFree && HandleAllocated()) PostMessageA(handle_, kFreeForm, 0, 0);
}

// The flag is set before the handler runs, so OnDestroy fires once even if the handler leads back
// here. The destructor does not call this, so whoever deletes the form calls it first.
void TForm::DoDestroy() {
    if (destroyFired_) return;
    destroyFired_ = true;
    if (onDestroy_) onDestroy_(this);
}

void TForm::DoCreate() {
    if (onCreate_) onCreate_(this);
}

// While a menu is open the keys belong to it. Shift, Ctrl and Alt alone are no shortcut, just part
// of one. The main menu is asked before the popup menu, and the first match ends the search.
bool TForm::IsShortCutKey(UINT Key, bool AltDown) {
    MenuSystem* menus = MenuSystem::Instance();
    if (menus && menus->IsTracking()) return false;
    if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) return false;
    const TShortCut shortCut = ShortCut(static_cast<std::uint16_t>(Key), KeyboardShiftState(AltDown));
    if (menu_ && menu_->IsShortCut(shortCut)) return true;
    if (PopupMenu() && PopupMenu()->IsShortCut(shortCut)) return true;
    return false;
}

// A case that returns 0 has dealt with the message fully; one that breaks adds its part and leaves
// the rest to TWinControl.
LRESULT TForm::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    // Not passed on, because the default handling of WM_CLOSE destroys the window, even when
    // OnCloseQuery has refused.
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SYSCHAR:
        // Alt+Space arrives as a system character with a space.
        if (WParam == ' ' && (borderIcons_ & static_cast<TBorderIcons>(biSystemMenu)) && borderStyle_ != bsNone) {
            ShowSystemMenu();
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing: 0xF012 counts as 0xF010.
        if ((WParam & 0xFFF0) == SC_MAXIMIZE || (WParam & 0xFFF0) == SC_MINIMIZE || (WParam & 0xFFF0) == SC_RESTORE) {
            SetWindowState((WParam & 0xFFF0) == SC_MAXIMIZE   ? wsMaximized
                           : (WParam & 0xFFF0) == SC_MINIMIZE ? wsMinimized
                                                              : wsNormal);
            return 0;
        }
        if ((WParam & 0xFFF0) == SC_MOUSEMENU || ((WParam & 0xFFF0) == SC_KEYMENU && LParam == ' ')) {
            ShowSystemMenu();
            return 0;
        }
        break;
    case WM_ACTIVATE:
        NotifyFormStateChanged(this);
        if (LOWORD(WParam) != WA_INACTIVE) {
            focusActiveControl();
            return 0;
        }
        break;
    case kFreeForm:
        DoDestroy();
        // The object is gone after this line, so the case returns at once and does not go on to
        // the base class.
        delete this;
        return 0;
    case WM_SIZE:
        // Sizes that come from CreateWnd or adjustWindowSize are skipped; those methods store the
        // result themselves.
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
                const bool resized = client.Width() != clientWidth_ || client.Height() != clientHeight_;
                clientWidth_ = client.Width();
                clientHeight_ = client.Height();
                bounds_ = window;
                // The controls are aligned before OnResize, so that its handler sees them in their
                // new places.
                if (resized) Realign();
                if (resized && onResize_) onResize_(this);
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
        // The menu can outlive the window and must not keep the handle of a destroyed one.
        if (menu_) menu_->SetWindowHandle(0);
        break;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // The menus on the form hear of it (a bar drops its buffer); the window repaints anyway.
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* menu = As<TMenu>(Components(i))) menu->SystemLookChanged();
        break;
    default:
        break;
    }
    return TWinControl::WndProc(Msg, WParam, LParam);
}

} // namespace vb
