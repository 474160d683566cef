#pragma once
// TControl and TWinControl: the minimal control tree that forms and their controls stand on.
//
// A TControl has bounds in its parent's client coordinates, a caption, a colour, a font and an
// optional PopupMenu. With ParentColor the control shows its parent's colour; with ParentFont it
// keeps a copy of its parent's font, and giving it a font of its own clears ParentFont. A
// TWinControl also has a window (created on first use of Handle) and holds child controls. A
// right click on a control opens its PopupMenu, or the nearest parent's, at the mouse position
// when the menu's AutoPopup is set (the automatic popup); the menu's PopupComponent is the
// control that was clicked.
//
// TGraphicControl has no window: its parent paints it (Paint, on a canvas whose origin is the
// control's top-left corner) after its own background. TCustomControl is a windowed control that
// paints itself on a canvas.
//
// Keyboard: keys go to the focused windowed control. Before the control sees a key, menu
// shortcuts of the form run; then the dialog keys: Tab and Shift+Tab move the focus in tab order
// (controls with TabStop, enabled and visible), Return clicks the default button (or the focused
// button), Escape the cancel button, unless the control wants the key itself (WantKeys). A
// character with Alt, or without it on a control that takes no characters, clicks the control
// whose caption has it as mnemonic (&); when none has, Alt+key goes on to the form's menu bar.
//
// Input events: OnMouseDown, OnMouseMove and OnMouseUp follow the control's own handling of the
// press, move or release, in client coordinates, with the keys and buttons held (Shift); the second
// press of a double-click has ssDouble and is followed by OnDblClick. A windowless control gets the
// mouse from its parent, which holds it from the press to the release. OnEnter and OnExit come
// when the form's focused control changes: OnExit on the controls the focus leaves (innermost
// first), then OnEnter on those it enters (outermost first); moving to another form and back
// raises neither. OnKeyUp comes with each released key before the control's own use.
#include "platform/core/Object.h"
#include "platform/forms/ControlLayout.h"
#include "platform/forms/Cursors.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/Messages.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vb {

class TCanvas;
class TForm;
class TGraphicControl;
class TPopupMenu;
class TWinControl;

// A key that reaches a control; setting Key to 0 keeps the control from handling it.
using TKeyEvent = TMethod<void(TObject* Sender, UINT& Key, std::uint8_t Shift)>;
// A typed character; a handler that sets Key to 0 takes it, and the control does not see it.
using TKeyPressEvent = TMethod<void(TObject* Sender, char32_t& Key)>;

enum TMouseButton : int { mbLeft, mbRight, mbMiddle };
// A press or a release at a client point.
using TMouseEvent = TMethod<void(TObject* Sender, TMouseButton Button, std::uint8_t Shift, int X, int Y)>;
// The mouse moved over the control (or, while it holds the mouse, anywhere).
using TMouseMoveEvent = TMethod<void(TObject* Sender, std::uint8_t Shift, int X, int Y)>;

// The keys a control handles itself instead of leaving them to the dialog navigation.
enum TWantKey : unsigned { wkArrows = 1, wkTab = 2, wkChars = 4, wkReturn = 8, wkEscape = 16 };

class TControl : public TComponent {
    VB_CLASS(TControl, TComponent)
    friend class TWinControl;

public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* AParent);

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    void SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
    void SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
    void SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
    void SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }
    // Negative sizes count as 0.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return bounds_; }
    virtual TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool Value);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool Value);
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& Value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& Value) { hint_ = Value; }
    // Whether the hint window opens for the control (Hints.h). With ParentShowHint (the default)
    // the control follows its parent's; setting ShowHint clears ParentShowHint.
    bool ShowHint() const;
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool Value) { parentShowHint_ = Value; }
    // The pointer's shape over the control (Cursors.h); crDefault takes the parent's.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor Value) { cursor_ = Value; }
    // The shape the pointer takes over the control: Screen().Cursor() while it is set, else the
    // control's own, else its kind's (an edit's I-beam), else the nearest parent's, else an arrow.
    TCursor ShownCursor() const;
    // The shape a control of this kind shows while its Cursor is crDefault; crDefault: the parent's.
    virtual TCursor DefaultCursor() const { return crDefault; }
    // The parent's colour while ParentColor is set; setting a colour clears ParentColor.
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool Value);
    // The control's own font; writing copies the attributes (Assign) and clears ParentFont.
    TFont* Font() { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool Value);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* Value);
    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent Value) { onClick_ = std::move(Value); }
    const TNotifyEvent& OnDblClick() const { return onDblClick_; }
    void SetOnDblClick(TNotifyEvent Value) { onDblClick_ = std::move(Value); }
    const TMouseEvent& OnMouseDown() const { return onMouseDown_; }
    void SetOnMouseDown(TMouseEvent Value) { onMouseDown_ = std::move(Value); }
    const TMouseMoveEvent& OnMouseMove() const { return onMouseMove_; }
    void SetOnMouseMove(TMouseMoveEvent Value) { onMouseMove_ = std::move(Value); }
    const TMouseEvent& OnMouseUp() const { return onMouseUp_; }
    void SetOnMouseUp(TMouseEvent Value) { onMouseUp_ = std::move(Value); }

    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;

    // ---- Place in the parent's layout (ControlLayout.h) ----
    TAlign Align() const { return align_; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors Value);
    bool AlignWithMargins() const { return alignWithMargins_; }
    void SetAlignWithMargins(bool Value);
    TMargins* Margins() { return &margins_; }
    void SetMargins(TMargins* Value) { margins_.Assign(Value); }
    TSizeConstraints* Constraints() { return &constraints_; }
    void SetConstraints(TSizeConstraints* Value) { constraints_.Assign(Value); }
    // The bounds last given by hand (or read), before alignment or anchors moved the control;
    // the designer stores each one that differs from the bounds.
    TRect ExplicitBounds() const { return explicit_; }
    int ExplicitLeft() const { return explicit_.Left; }
    int ExplicitTop() const { return explicit_.Top; }
    int ExplicitWidth() const { return explicit_.Width(); }
    int ExplicitHeight() const { return explicit_.Height(); }
    void SetExplicitLeft(int Value) { explicit_ = Bounds(Value, explicit_.Top, explicit_.Width(), explicit_.Height()); }
    void SetExplicitTop(int Value) { explicit_ = Bounds(explicit_.Left, Value, explicit_.Width(), explicit_.Height()); }
    void SetExplicitWidth(int Value) { explicit_ = Bounds(explicit_.Left, explicit_.Top, Value, explicit_.Height()); }
    void SetExplicitHeight(int Value) { explicit_ = Bounds(explicit_.Left, explicit_.Top, explicit_.Width(), Value); }
    // Sets the bounds as the parent's layout does: the explicit bounds and the anchors' distances
    // stay as they were.
    void SetAlignedBounds(int ALeft, int ATop, int AWidth, int AHeight);

    TComponent* GetParentComponent() const override;
    bool HasParent() const override { return true; }
    // Sets the parent from a stored form: AParent must be a TWinControl.
    void SetParentComponent(TComponent* AParent);

    // Asks for a repaint of the control's area.
    virtual void Invalidate();
    virtual void Click();
    // The form the control is on (the nearest TForm among itself and its parents), or nil.
    TForm* GetParentForm() const;
    // Whether the control and all its parents are visible.
    bool Showing() const;
    // Whether the control and all its parents are enabled.
    bool IsEnabled() const;
    // The mnemonic of the caption (the character after a single &), lower-cased; 0 for none.
    char32_t Accelerator() const;
    // A mnemonic character aimed at the control: clicks it (focusing it first) and returns true
    // when the caption's mnemonic matches. The default handles none.
    virtual bool DialogChar(char32_t Key);
    // Parent's font or colour changed: children that follow it take it over.
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();
    // The automatic popup: opens PopupMenu, or the nearest parent's, at the screen point when its
    // AutoPopup is set. True when a menu opened.
    bool DoContextPopup(TPoint Screen);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    // The font, caption or enabled state changed (for controls that size themselves).
    virtual void FontChanged();
    virtual void CaptionChanged() {}
    virtual void EnabledChanged() {}
    // The mouse at a client point; the defaults raise the events. A windowed control's own
    // handling of the message has run by then.
    virtual void MouseDown(TMouseButton Button, std::uint8_t Shift, int X, int Y);
    virtual void MouseMove(std::uint8_t Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, std::uint8_t Shift, int X, int Y);
    virtual void DblClick();
    // The mouse came over a windowless control or left it, as its parent sees the mouse.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // Whether the parent raises Click for a left release inside (the default); a control that
    // clicks itself at its own moment clears it.
    void SetClickEvents(bool Value) { clickEvents_ = Value; }

    TRect bounds_{0, 0, 0, 0};

private:
    friend class TControlLayout;
    void fontChanged(TObject*);
    // The control was placed by hand: its explicit bounds and anchor distances are these now.
    void notePlacedByHand();
    void requestAlign();

    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    bool parentColor_ = false;
    bool parentFont_ = true;
    bool followingParentFont_ = false;
    std::string caption_;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TColor color_ = clBtnFace;
    std::unique_ptr<TFont> font_;
    TPopupMenu* popupMenu_ = nullptr;
    TNotifyEvent onClick_;
    TNotifyEvent onDblClick_;
    TMouseEvent onMouseDown_;
    TMouseMoveEvent onMouseMove_;
    TMouseEvent onMouseUp_;
    bool clickEvents_ = true;
    TAlign align_ = alNone;
    TAnchors anchors_ = kDefaultAnchors;
    bool alignWithMargins_ = false;
    bool aligning_ = false; // the parent's layout is setting the bounds
    // Kept inline: a control's parts are blocks of their own only where they must be, so that a
    // form of many controls takes and frees few blocks for each.
    TMargins margins_;
    TSizeConstraints constraints_;
    TRect explicit_{0, 0, 0, 0};
    TRect anchorBounds_{0, 0, 0, 0}; // the bounds the anchors keep distances from
    TPoint anchorParentSize_{0, 0};  // the parent's client size then
};

class TWinControl : public TControl {
    VB_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The control's window, created on first use (with its parents' windows). Raises
    // EInvalidOperation when there is no desktop, or for a child control without a parent.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    // Destroys the window (the control keeps its properties).
    void DestroyHandle();

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int Index) const;
    // The deepest visible child control at a client point, or nil.
    TControl* ControlAtPos(TPoint Client) const;

    // ---- Focus and tab order ----
    // The place among the parent's windowed children in tab order; -1 without a parent.
    // Setting moves the control there (values past the end put it last). While the control is
    // read from a form file the value is only noted; the parent's Loaded orders its children by
    // the noted values (ties and gaps in reading order), so that the orders written back are the
    // places, 0 to n - 1, and read again as they were.
    int TabOrder() const;
    void SetTabOrder(int Value);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool Value) { tabStop_ = Value; }
    // The windowed children in tab order.
    const std::vector<TWinControl*>& TabList() const { return tabList_; }
    // Showing, enabled, and on a form that is showing.
    virtual bool CanFocus() const;
    bool Focused() const;
    // Gives the control the keyboard focus (activating its form); raises EInvalidOperation
    // "Cannot focus a disabled or invisible window" when it cannot have it.
    virtual void SetFocus();
    // The next (or previous) control after Current among the focusable descendants, in tab order,
    // wrapping round; with CheckTabStop only controls with TabStop. nil when there is none.
    TWinControl* FindNextControl(TWinControl* Current, bool GoForward, bool CheckTabStop) const;
    // Which keys the control handles itself (TWantKey bits).
    virtual unsigned WantKeys() const { return 0; }
    // Raised for a key down after the shortcuts and dialog keys, before the control's own use (a
    // form with KeyPreview gets it before its focused control).
    const TKeyEvent& OnKeyDown() const { return onKeyDown_; }
    void SetOnKeyDown(TKeyEvent Value) { onKeyDown_ = std::move(Value); }
    // Raised for each character typed into the control, before the control's own use (a form with
    // KeyPreview gets it before its focused control).
    const TKeyPressEvent& OnKeyPress() const { return onKeyPress_; }
    void SetOnKeyPress(TKeyPressEvent Value) { onKeyPress_ = std::move(Value); }
    // Raised for a key released while the control has the focus (a form with KeyPreview gets it
    // first); setting Key to 0 keeps the control from its own use.
    const TKeyEvent& OnKeyUp() const { return onKeyUp_; }
    void SetOnKeyUp(TKeyEvent Value) { onKeyUp_ = std::move(Value); }
    // The focus came into the control (or a control inside it) from elsewhere on its form, or left.
    const TNotifyEvent& OnEnter() const { return onEnter_; }
    void SetOnEnter(TNotifyEvent Value) { onEnter_ = std::move(Value); }
    const TNotifyEvent& OnExit() const { return onExit_; }
    void SetOnExit(TNotifyEvent Value) { onExit_ = std::move(Value); }
    bool DialogChar(char32_t Key) override;
    void ParentFontChanged() override;
    void ParentColorChanged() override;
    void Loaded() override;
    // A companion control (an up-down beside its edit) sees the keys that reach the control
    // before the control's own use, after OnKeyDown; a filter that returns true takes the key.
    // Nil removes it.
    void SetKeyFilter(std::function<bool(UINT Key)> Filter) { keyFilter_ = std::move(Filter); }

    // ---- Layout of the children (ControlLayout.h) ----
    TPadding* Padding() { return &padding_; }
    void SetPadding(TPadding* Value) { padding_.Assign(Value); }
    // ParentBackground: the control shows its parent's background where it has none of its own
    // (stored; the classic look paints every control's own background, as the framework does
    // without themes). DoubleBuffered: stored; every window here is painted off the screen and
    // shown whole, so painting never flickers whatever it says.
    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool Value) { parentBackground_ = Value; }
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }
    // With AutoSize the control fits its children (on the sides its own Align leaves free).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    // The client size the children's anchors were laid out for, as the designer stores it;
    // raises EInvalidOperation unless Value holds two sizes or none.
    const std::vector<std::int64_t>& DesignSize() const { return designSize_; }
    void SetDesignSize(const std::vector<std::int64_t>& Value);
    // Lays the children out now; Changed (a child, or nil) goes first among its alignment's ties.
    // Nothing happens while the control is read, destroyed or between DisableAlign and EnableAlign.
    void Realign(TControl* Changed = nullptr);
    void DisableAlign() { ++alignDisabled_; }
    // Lays out once the last DisableAlign is undone.
    void EnableAlign();
    // The area the aligned children share: the client area less the padding (and the frame).
    virtual TRect AlignRect() const;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    void SetCaption(const std::string& Value) override;
    void Invalidate() override;

protected:
    friend class TControl;
    // The font changed: children that follow it take it over.
    void FontChanged() override;
    // Keys and characters that reach the control (after shortcuts and dialog keys).
    virtual void KeyDown(UINT Key, std::uint8_t Shift);
    virtual void KeyUp(UINT Key, std::uint8_t Shift);
    virtual void KeyPress(char32_t Key);
    // Focus came or went; the default repaints.
    virtual void DoEnter() { Invalidate(); }
    virtual void DoExit() { Invalidate(); }
    // Paints the windowless children (TGraphicControl) onto this control's DC.
    void PaintControls(HDC DC);
    // A mouse press on the control: focuses it when it can have the focus. False when the control
    // is disabled or its window went away meanwhile (the press is then ignored).
    bool FocusOnPress();
    // Window styles of the control's window.
    virtual void CreateParams(DWORD& Style, DWORD& ExStyle);
    virtual void CreateWnd();
    // The window procedure. The default paints (PaintWindow), opens the automatic popup on a
    // right click and hands keys to the form for its shortcuts.
    virtual LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);
    // What the window receives: mouse messages go to a windowless child under the mouse (or the
    // one holding it), or to WndProc and then the mouse events; a double-click reaches WndProc as
    // a second press. Everything else goes to WndProc.
    LRESULT MainWndProc(UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Paints the client area; the default fills it with Color.
    virtual void PaintWindow(HDC DC);
    // Keys that reach the control: the default asks the form that holds it for a shortcut.
    virtual bool IsShortCutKey(UINT Key, bool AltDown);
    TPoint ClientOrigin() const override;

    HWND handle_ = 0;

private:
    friend class TControlLayout;
    void insertControl(TControl* Control);
    void removeControl(TControl* Control);
    // Lays the children out for a child just put in, unless that would move nothing.
    void alignInserted(TControl* Control);
    void collectTabOrder(std::vector<TWinControl*>& Out) const;
    LRESULT mouseMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    // The windowless child that holds the mouse from a press until its release, or nil.
    TGraphicControl* mouseControl_ = nullptr;
    // The windowless child the mouse is over, or nil.
    TGraphicControl* hoverControl_ = nullptr;

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    // Where this stood in the parent's tab list when last looked up: TabOrder looks there first,
    // so that asking every child of a large parent (as writing does) is not quadratic.
    mutable std::size_t tabHint_ = 0;
    int readTabOrder_ = -1; // the TabOrder read from the form file, until the parent's Loaded
    TPadding padding_;
    std::vector<std::int64_t> designSize_;
    bool autoSize_ = false;
    bool parentBackground_ = true;
    bool doubleBuffered_ = false;
    bool realigning_ = false;
    int alignDisabled_ = 0;
    // The children stand as the last layout placed them, over laidOutRect_ (the align rect then):
    // no layout was held back or failed since, no child left, and none was placed otherwise.
    bool laidOut_ = false;
    TRect laidOutRect_{};
    TKeyEvent onKeyDown_;
    TKeyPressEvent onKeyPress_;
    TKeyEvent onKeyUp_;
    std::function<bool(UINT Key)> keyFilter_;
    TNotifyEvent onEnter_;
    TNotifyEvent onExit_;
    // Raises OnKeyPress of the previewing form, then the control's own; false when one of them
    // took the character.
    bool keyPressEvents(char32_t& Key);
};

// A control without a window, painted by its parent.
class TGraphicControl : public TControl {
    VB_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    // The canvas while Paint runs (on the parent's DC, origin at the control's top-left corner).
    // Made on first use: a control that is never painted has no canvas, font, brush or pen for it.
    TCanvas* Canvas();
    // Paints the control now, as part of the parent's painting.
    void PaintOn(HDC DC);

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TCanvas> canvas_;
};

// A windowed control that paints itself on a canvas.
class TCustomControl : public TWinControl {
    VB_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    // Made on first use: a control that is never painted has no canvas, font, brush or pen for it.
    TCanvas* Canvas();

protected:
    // Paints the client area; the default fills it with Color.
    virtual void Paint();
    void PaintWindow(HDC DC) override;

private:
    std::unique_ptr<TCanvas> canvas_;
};

// The windowed control behind a window handle (whoever owns it: the application, a form file);
// nil for other windows. The window is asked, so it costs one message.
TWinControl* FindControl(HWND Handle);

// The modifier state of the keyboard as shortcuts use it (Shift, Ctrl, Alt bits of TShiftState).
std::uint8_t KeyboardShiftState(bool AltDown);
// The keys and buttons a mouse message's WParam says are held, with Alt from the keyboard.
std::uint8_t MouseShiftState(WPARAM WParam);

} // namespace vb
