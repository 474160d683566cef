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
#include "platform/forms/StringList.h"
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

    // The square of the box and the caption's rectangle, client coordinates.
    TRect BoxRect() const;
    TRect CaptionRect();

protected:
    void UserClick() override { Toggle(); }
    void Paint() override;

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

// ---- TEdit -----------------------------------------------------------------------------------

// A single line of editable text in a sunken white box, with a caret and a selection. Keys:
// characters insert (replacing the selection), Backspace and Delete remove, Left/Right/Home/End
// move (with Shift they select), Ctrl+A selects everything; Ctrl+X or Shift+Delete cut, Ctrl+C or
// Ctrl+Insert copy, Ctrl+V or Shift+Insert paste; a click places the caret, a drag selects (and
// offers the text as the primary selection), a middle click pastes the primary selection there.
// Entering by Tab selects all. OnChange follows every change of Text.
class TEdit : public TCustomControl {
    VB_CLASS(TEdit, TCustomControl)
public:
    explicit TEdit(TComponent* AOwner);
    ~TEdit() override;
    TCursor DefaultCursor() const override { return crIBeam; }  // text is pointed at with the I-beam

    // The text (the caption); setting it puts the caret at the end.
    const std::string& Text() const { return Caption(); }
    void SetText(const std::string& Value);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int Value) { maxLength_ = std::max(0, Value); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    // Byte offsets into the UTF-8 text; the selection runs from SelStart for SelLength bytes.
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int Value);
    void SetSelLength(int Value);
    std::string SelText() const;
    void SelectAll();
    // The clipboard (also as WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR): ReadOnly refuses cutting,
    // pasting and clearing; a paste stops at its first line break and is cut to MaxLength.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void ClearSelection();
    const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }

    unsigned WantKeys() const override { return wkArrows | wkChars; }

protected:
    void Paint() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void KeyPress(char32_t Key) override;
    void DoEnter() override;
    void CaptionChanged() override;

private:
    void replaceSelection(const std::string& AText);
    void moveCaret(int To, bool Extend);
    int caretFromX(int X);
    int textX(int Offset);

    int maxLength_ = 0;
    bool readOnly_ = false;
    int anchor_ = 0;  // the fixed end of the selection
    int caret_ = 0;   // the moving end, where the caret is
    int scroll_ = 0;  // pixels of text scrolled out at the left
    bool dragging_ = false;
    bool editing_ = false;
    TNotifyEvent onChange_;
};

// ---- TListBox --------------------------------------------------------------------------------

// A sunken white list of text lines, one selected (ItemIndex, -1 for none), with a vertical
// scroll bar when the lines do not fit. Up/Down/PageUp/PageDown/Home/End move the selection, a
// typed character selects the next line starting with it, a click selects, the wheel scrolls.
// OnClick follows every change of the selection made by the user.
//
// With MultiSelect several lines are selected (Selected, SelCount) and ItemIndex is the line with
// the focus. With ExtendedSelect (the default) a click selects only its line, Ctrl+click adds or
// takes away one, Shift+click (and Shift with the keys) selects the lines from the last line
// clicked to it; without ExtendedSelect a click or Space toggles a line.
class TListBox : public TCustomControl {
    VB_CLASS(TListBox, TCustomControl)
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    int Count() const { return items_->Count(); }
    // The lines, stored as Items.Strings; changing them keeps the selection while it still
    // names a line.
    TStrings* Items() { return items_.get(); }
    const std::vector<std::string>& Lines() const { return items_->Lines(); }
    void SetItems(TStrings* Value) { items_->Assign(Value); }
    // Replaces the lines and clears the selection.
    void SetItems(std::vector<std::string> Value);
    void Add(const std::string& Item);
    void Clear();
    const std::string& Item(int Index) const;
    // The first line equal to Text (case-insensitive), or -1.
    int IndexOf(const std::string& Text) const;

    int ItemIndex() const { return itemIndex_; }
    // Selects a line (-1: none) and scrolls it into view; no OnClick.
    void SetItemIndex(int Value);
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int Value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool Value);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool Value) { extendedSelect_ = Value; }
    // Whether a line is selected; without MultiSelect only ItemIndex is. Raises EListError outside
    // 0 to Count - 1.
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    int SelCount() const;
    // The height of one line in pixels (from the font when 0).
    int ItemHeight();
    void SetItemHeight(int Value);
    // The lines that fit into the client area.
    int VisibleLines();
    // A line's rectangle, client coordinates (it may lie outside the visible part).
    TRect ItemRect(int Index);
    // The scroll bar's rectangle; empty while all lines fit.
    TRect ScrollBarRect();

    unsigned WantKeys() const override { return wkArrows; }

protected:
    void Paint() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void KeyPress(char32_t Key) override;
    void FontChanged() override;

private:
    // The parts of the scroll bar, client coordinates.
    struct ScrollParts {
        TRect bar, up, down, track, thumb;
    };
    ScrollParts scrollParts();
    void selectByUser(int Index);
    // A press or a key on a line with the Shift and Ctrl state of Shift (MultiSelect only).
    void multiSelectByUser(int Index, std::uint8_t Shift, bool Toggle);
    int maxTop();
    void paintScrollBar();
    void scrollBarClick(TPoint P);

    void itemsChanged();

    std::unique_ptr<TStrings> items_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
    int itemHeight_ = 0;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    std::vector<bool> selected_; // with MultiSelect: of each line
    int anchor_ = -1;            // where a Shift selection starts
    bool thumbDragging_ = false;
    int thumbGrab_ = 0;
};

} // namespace vb
