#pragma once
// TForm: a top-level window with a caption, a frame, a client area in Color, a Font, and an
// optional main menu in a menu bar below the caption.
//
// The window is made when the form is first shown (Show, or Visible set). ClientWidth and
// ClientHeight give the client area's size; the outer size follows from BorderStyle and the menu
// bar. While no menu is open, keys that reach the form run the shortcut of an item of its main
// menu (or of its PopupMenu); Alt, F10 and Alt+mnemonic work the menu bar (after the mnemonics
// of the form's controls).
//
// With biSystemMenu the caption shows the system menu's icon; a click on it or Alt+Space opens
// the system menu (Minimize, Maximize as the border icons allow, Close with Alt+F4). The caption's
// close button, Alt+F4 and the menu's Close call Close.
//
// The form keeps its ActiveControl, the control that gets the focus when the form is activated
// (the first in tab order when none was chosen), and runs the dialog keys (Control.h).
//
// ShowModal shows the form, disables every other top-level window, and pumps messages through
// the application (TApplication::HandleMessage) until ModalResult is set (a button with a
// ModalResult, Close, the caption's close button or Alt+F4 set it), the application terminates,
// or no input can arrive any more (a headless desktop with nothing queued: mrCancel). Then the
// form is hidden, the other windows are enabled again and ModalResult is returned.
#include "platform/forms/Control.h"
#include "platform/forms/Icon.h"
#include "platform/menus/Menus.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vb {

enum class TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
    poOwnerFormCenter
};
using enum TPosition;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;

enum class TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using enum TBorderIcon;
using TBorderIcons = std::uint8_t; // bits of TBorderIcon

// How the form shows: in its own bounds, filling the screen's work area, or minimized (hidden
// until restored). Applied when the form shows and whenever it changes while shown; a real
// window asks the window manager.
enum TWindowState : int { wsNormal, wsMinimized, wsMaximized };

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;
using TCloseEvent = TMethod<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TMethod<void(TObject* Sender, bool& CanClose)>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum class TFormStateFlag : std::uint8_t { fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8 };
using enum TFormStateFlag;
using TFormState = std::uint8_t; // bits of TFormStateFlag

class TButtonControl;

class TForm : public TWinControl {
    VB_CLASS(TForm, TWinControl)
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    TRect ClientRect() const override { return Rect(0, 0, clientWidth_, clientHeight_); }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition Value) { position_ = Value; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons Value);
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* Value);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool Value) { keyPreview_ = Value; }
    // The form's own icon (empty: the application's); set copies it. The caption shows it as the
    // system menu's icon (the image nearest 16 pixels, scaled down to them), else the
    // application's Icon, else the generic one.
    TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* Value) { icon_->Assign(Value); }
    static constexpr int kCaptionIconSize = 16;
    // Hands the caption the icon it shows now (the application calls it when its icon changes).
    void UpdateCaptionIcon();
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState Value);
    // The bounds the form has in wsNormal (its bounds while it is normal).
    TRect RestoredBounds() const { return windowState_ == wsNormal ? BoundsRect() : restored_; }

    // What the designer stored: the height of its font's text and the screen density it was
    // designed at, whether the form is made in the old order, whether it scales to the screen,
    // and the client size its anchors were laid out for (two integers, or none).
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int Value) { textHeight_ = Value; }
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool Value) { oldCreateOrder_ = Value; }
    // DesignSize (TWinControl) is the client size its anchors were laid out for.

    const TNotifyEvent& OnCreate() const { return onCreate_; }
    void SetOnCreate(TNotifyEvent Value) { onCreate_ = std::move(Value); }
    const TNotifyEvent& OnDestroy() const { return onDestroy_; }
    void SetOnDestroy(TNotifyEvent Value) { onDestroy_ = std::move(Value); }
    const TNotifyEvent& OnShow() const { return onShow_; }
    void SetOnShow(TNotifyEvent Value) { onShow_ = std::move(Value); }
    const TCloseEvent& OnClose() const { return onClose_; }
    void SetOnClose(TCloseEvent Value) { onClose_ = std::move(Value); }
    // Asked before OnClose whenever the form is to close; CanClose false keeps it open.
    const TCloseQueryEvent& OnCloseQuery() const { return onCloseQuery_; }
    void SetOnCloseQuery(TCloseQueryEvent Value) { onCloseQuery_ = std::move(Value); }
    // Raised when the client size changed.
    const TNotifyEvent& OnResize() const { return onResize_; }
    void SetOnResize(TNotifyEvent Value) { onResize_ = std::move(Value); }

    // ---- Focus and dialog keys ----
    TWinControl* ActiveControl() const { return activeControl_; }
    // Makes Control the active control and, while the form is shown, focuses it.
    void SetActiveControl(TWinControl* Control);
    // Tab (or Shift+Tab) in the form: focuses the next control in tab order.
    void SelectNext(TWinControl* Current, bool GoForward, bool CheckTabStop);
    // A dialog key pressed in Control (Tab, Return, Escape); true when the form handled it.
    bool DialogKey(TWinControl* Control, UINT Key);
    bool DialogChar(char32_t Key) override;
    // The buttons that Return and Escape click (the last made with Default or Cancel set).
    TButtonControl* DefaultButton() const;
    TButtonControl* CancelButton() const;
    // Told by its controls: one got the focus; one is about to lose it by being disabled or hidden.
    void ControlFocused(TWinControl* Control);
    // The focus came to Control (the form itself: to no control): raises OnExit and OnEnter on the
    // controls it left and entered since the last time.
    void FocusEntered(TWinControl* Control);
    void FocusNextAfterLoss(TWinControl* Control);

    // The system menu (made on first use; not part of the form's components).
    TPopupMenu* SystemMenu();
    // Opens the system menu below the caption's icon.
    void ShowSystemMenu();

    // ---- Modal use ----
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    TModalResult ShowModal();
    bool Modal() const { return (formState_ & static_cast<TFormState>(fsModal)) != 0; }
    TFormState FormState() const { return formState_; }

    void Show();
    void Hide();
    // Readies the first showing of the form's menus (its Menu, PopupMenu and the menus it owns,
    // at most kMaxPreparedMenus of them; TMenu::PrepareForShowing). The application calls it once, when it is idle after the form
    // first shows.
    void PrepareMenus();
    // Asks OnClose; caHide (the default) hides the form, caFree frees it later, caNone keeps it.
    // Closing the application's main form terminates the application.
    void Close();
    // Fires OnCreate; the application calls it once the form's stored description is read.
    virtual void DoCreate();
    // Fires OnDestroy once, while the whole form still exists: the application calls it before it
    // frees its forms, and a form freed after caFree before it goes. Whoever deletes a form
    // otherwise calls it first (a C++ destructor runs too late for handlers of a derived form).
    virtual void DoDestroy();

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool Value) override;

    // The density the form was designed at (96 unless stored). When Scaled is set, reading the
    // form's description ends by scaling it from PixelsPerInch to the screen's, which then
    // becomes its PixelsPerInch; pictures keep their pixels.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int Value);
    bool Scaled() const { return scaled_; }
    void SetScaled(bool Value) { scaled_ = Value; }
    // Scales the client size, and every control's bounds and font height, by M / D.
    void ScaleBy(int M, int D);
    // Right to left: the form's menus whose ParentBiDiMode is set follow it (see MenuPainter.h
    // for what a right-to-left menu looks like). Reading the form hands it to those menus that
    // have no BiDiMode of their own.
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode Value);

protected:
    void Loaded() override;
    void CreateParams(DWORD& Style, DWORD& ExStyle) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    bool IsShortCutKey(UINT Key, bool AltDown) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TPoint ClientOrigin() const override;

private:
    class ModalScope;
    void HandBiDiModeToMenus();
    void adjustWindowSize();
    void attachMenu();
    void focusActiveControl();
    void systemMenuCommand(TObject* Sender);
    void applyWindowState();
    void iconChanged(TObject*);

    int clientWidth_ = 320;
    int clientHeight_ = 240;
    // Width or Height was set (SetBounds) after the client size and before the window exists.
    bool outerSizeAsked_ = false;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = static_cast<TBorderIcons>(biSystemMenu) | static_cast<TBorderIcons>(biMinimize) |
                                static_cast<TBorderIcons>(biMaximize);
    TMainMenu* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    HWND enteredWindow_ = 0; // the control the focus last came to, by window (it may be gone)
    std::unique_ptr<TPopupMenu> systemMenu_;
    std::unique_ptr<TIcon> icon_ = std::make_unique<TIcon>();
    TModalResult modalResult_ = mrNone;
    TFormState formState_ = 0;
    bool keyPreview_ = false;
    TWindowState windowState_ = wsNormal;
    TRect restored_{0, 0, 0, 0};
    bool applyingState_ = false;
    int textHeight_ = 13;
    int pixelsPerInch_ = 96;
    bool oldCreateOrder_ = false;
    bool scaled_ = true;
    TBiDiMode biDiMode_ = bdLeftToRight;
    TCloseQueryEvent onCloseQuery_;
    TNotifyEvent onResize_;
    bool canClose();
    bool sizing_ = false;
    bool destroyFired_ = false;
    bool menusPrepared_ = false;
    TNotifyEvent onCreate_;
    TNotifyEvent onDestroy_;
    TNotifyEvent onShow_;
    TCloseEvent onClose_;
};

} // namespace vb
