#pragma once
// TControl and TWinControl: the minimal control tree that forms and their controls stand on.
//
// A TControl has bounds in its parent's client coordinates, a caption, a colour, a font and an
// optional PopupMenu. A TWinControl also has a window (created on first use of Handle) and holds
// child controls. A right click on a control opens its PopupMenu, or the nearest parent's, at the
// mouse position when the menu's AutoPopup is set (the automatic popup); the menu's
// PopupComponent is the control that was clicked.
#include "platform/core/Object.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/Messages.h"

#include <memory>
#include <string>
#include <vector>

namespace vb {

class TPopupMenu;
class TWinControl;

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
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    // The control's own font; writing copies the attributes (Assign).
    TFont* Font() { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* Value);
    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent Value) { onClick_ = std::move(Value); }

    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;

    TComponent* GetParentComponent() const override;
    bool HasParent() const override { return true; }
    // Sets the parent from a stored form: AParent must be a TWinControl.
    void SetParentComponent(TComponent* AParent);

    // Asks for a repaint of the control's area.
    virtual void Invalidate();
    virtual void Click();
    // The automatic popup: opens PopupMenu, or the nearest parent's, at the screen point when its
    // AutoPopup is set. True when a menu opened.
    bool DoContextPopup(TPoint Screen);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;

    TRect bounds_{0, 0, 0, 0};

private:
    void fontChanged(TObject*) { Invalidate(); }

    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    std::string caption_;
    std::string hint_;
    TColor color_ = clBtnFace;
    std::unique_ptr<TFont> font_;
    TPopupMenu* popupMenu_ = nullptr;
    TNotifyEvent onClick_;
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

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool Value) override;
    void SetCaption(const std::string& Value) override;
    void Invalidate() override;

protected:
    friend class TControl;
    // Window styles of the control's window.
    virtual void CreateParams(DWORD& Style, DWORD& ExStyle);
    virtual void CreateWnd();
    // The window procedure. The default paints (PaintWindow), opens the automatic popup on a
    // right click and hands keys to the form for its shortcuts.
    virtual LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Paints the client area; the default fills it with Color.
    virtual void PaintWindow(HDC DC);
    // Keys that reach the control: the default asks the form that holds it for a shortcut.
    virtual bool IsShortCutKey(UINT Key, bool AltDown);
    TPoint ClientOrigin() const override;

    HWND handle_ = 0;

private:
    void insertControl(TControl* Control);
    void removeControl(TControl* Control);

    std::vector<TControl*> controls_;
};

// The modifier state of the keyboard as shortcuts use it (Shift, Ctrl, Alt bits of TShiftState).
std::uint8_t KeyboardShiftState(bool AltDown);

} // namespace vb
