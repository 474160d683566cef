#pragma once
// The standard controls: TLabel, TButton, TCheckBox, TEdit and TListBox, painted in the classic
// 3D look of the system colours.
//
// Captions mark a mnemonic with & ("&&" is a plain ampersand); Alt+mnemonic (or the plain key
// where the focused control takes no characters) clicks a button or check box and focuses a
// label's FocusControl. Buttons and check boxes take the focus on a click and show it as a
// dotted rectangle; Space presses them (the click comes when Space is released). A button with
// Default is clicked by Return and drawn with a dark frame, one with Cancel by Escape; a button's
// ModalResult ends a modal form's loop when clicked.
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vb {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

enum class TTextLayout { tlTop, tlCenter, tlBottom };
using enum TTextLayout;

// ---- TLabel ----------------------------------------------------------------------------------

// Text on the parent, without a window. AutoSize (the default) fits the bounds to the text (its
// width, or with WordWrap its height at the current width); Enabled False draws the text
// embossed in the system's disabled look. Transparent leaves the parent's background; otherwise
// the label fills its bounds with Color (its parent's colour by default).
class TLabel : public TGraphicControl {
    VB_CLASS(TLabel, TGraphicControl)
public:
    explicit TLabel(TComponent* AOwner);
    ~TLabel() override;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    // Without & mnemonics: the caption is drawn as it is.
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool Value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Value);

    bool DialogChar(char32_t Key) override;
    void Loaded() override;
    // Fits the bounds to the text now (AutoSize does it on every change).
    void AdjustBounds();

protected:
    void Paint() override;
    void FontChanged() override;
    void CaptionChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    UINT textFlags() const;

    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

// ---- Buttons ---------------------------------------------------------------------------------

// What buttons and check boxes share: the focus on click, the pressed state while the mouse or
// Space holds them, mnemonics.
class TButtonControl : public TCustomControl {
    VB_CLASS(TButtonControl, TCustomControl)
public:
    explicit TButtonControl(TComponent* AOwner);
    ~TButtonControl() override;

    bool DialogChar(char32_t Key) override;
    // Whether the mouse or the Space key holds the control down.
    bool Pressed() const { return pressed_ && (spaceDown_ || hot_); }

protected:
    // What the user's click does: a button clicks, a check box toggles.
    virtual void UserClick() { Click(); }
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void KeyUp(UINT Key, std::uint8_t Shift) override;
    void DoEnter() override;
    void DoExit() override;

private:
    void cancelPress();

    bool pressed_ = false;  // the press has not been released yet
    bool hot_ = false;      // the mouse is over the control while pressed
    bool spaceDown_ = false;
};

class TButton : public TButtonControl {
    VB_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* AOwner);
    ~TButton() override;

    bool Default() const { return default_; }
    void SetDefault(bool Value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool Value) { cancel_ = Value; }
    // Set on the form when the button is clicked (mrNone: nothing).
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }

    void Click() override;

protected:
    void Paint() override;

private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
using enum TCheckBoxState;

// A box with a check mark and a caption beside it. Clicking it (mouse, Space, mnemonic) toggles
// Checked and raises OnClick; setting Checked in code raises OnClick too, except while the
// check box is read from a form file.
class TCheckBox : public TButtonControl {
    VB_CLASS(TCheckBox, TButtonControl)
public:
    explicit TCheckBox(TComponent* AOwner);
    ~TCheckBox() override;

    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState Value);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool Value) { allowGrayed_ = Value; }
    // taRightJustify (the default): the box on the left, the caption on its right.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);

    // Toggles: unchecked, checked, grayed (with AllowGrayed), unchecked.
    void Toggle();
    void Click() override;

    // The square of the box and the caption's rectangle, client coordinates.
    TRect BoxRect() const;
    TRect CaptionRect();

protected:
    void UserClick() override { Toggle(); }
    void Paint() override;

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    bool clicking_ = false;
    TAlignment alignment_ = taRightJustify;
};

} // namespace vb
