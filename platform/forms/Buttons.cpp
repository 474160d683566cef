// TButtonControl, TButton and TCheckBox.
#include "platform/forms/FormsObserver.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

// ---- TButtonControl --------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }

TButtonControl::~TButtonControl() { Destroying(); }

bool TButtonControl::DialogChar(char32_t Key) {
    // False lets the search go on to the next control. When two buttons share an accelerator, the
    // first one that is showing and enabled takes the key.
    if (Accelerator() != Key || !Showing() || !IsEnabled()) return false;
    // SetFocus raises an exception when the control cannot take the focus, hence the test; the
    // click follows either way.
    if (CanFocus()) SetFocus();
    UserClick();
    return true;
}

// Drops a press begun by mouse or space bar without a click. The flags are cleared before
// ReleaseCapture, because that sends WM_CAPTURECHANGED back to WndProc, which then finds nothing
// left to cancel.
void TButtonControl::cancelPress() {
    if (!pressed_ && !spaceDown_) return;
    pressed_ = spaceDown_ = hot_ = false;
    if (GetCapture() == handle_) ReleaseCapture();
    Invalidate();
}

void TButtonControl::KeyDown(UINT Key, std::uint8_t Shift) {
    // Key repeat sends further key-down messages while space is held; spaceDown_ keeps them from
    // starting the press again. A running mouse press also blocks this one.
    if (Key == VK_SPACE && !spaceDown_ && !pressed_) {
        spaceDown_ = pressed_ = true;
        Invalidate();
        return;
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TButtonControl::KeyUp(UINT Key, std::uint8_t Shift) {
    // Only a release whose key-down this button saw is a click, so space pressed elsewhere and
    // released here does nothing. The state is reset before UserClick, since a handler may start a
    // modal loop.
    if (Key == VK_SPACE && spaceDown_) {
        spaceDown_ = pressed_ = false;
        Invalidate();
        UserClick();
        return;
    }
    TCustomControl::KeyUp(Key, Shift);
}

void TButtonControl::DoEnter() {
    TCustomControl::DoEnter();
    // The default button's frame goes to a focused button and comes back when it leaves.
    if (TForm* form = GetParentForm())
        if (TButtonControl* button = form->DefaultButton(); button && button != this) button->Invalidate();
}

void TButtonControl::DoExit() {
    // Once the focus is gone the release of the space bar goes to another window, so a press left
    // standing would never end.
    cancelPress();
    TCustomControl::DoExit();
    if (TForm* form = GetParentForm())
        if (TButtonControl* button = form->DefaultButton(); button && button != this) button->Invalidate();
}

LRESULT TButtonControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Moving the focus runs other controls' handlers, after which this window may be gone; the
        // press then ends here.
        if (!FocusOnPress()) return 0;
        // With the capture the button gets the moves and the release outside its area too, which
        // is how a press is abandoned by dragging away.
        SetCapture(handle_);
        pressed_ = hot_ = true;
        // The mouse takes over from a space press, so the later release of the key does not click
        // as well.
        spaceDown_ = false;
        Invalidate();
        return 0;
    case WM_MOUSEMOVE:
        if (pressed_ && !spaceDown_) {
            const bool inside = ClientRect().Contains(PointFromLParam(LParam));
            if (inside != hot_) {
                hot_ = inside;
                Invalidate();
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!pressed_ || spaceDown_) return 0;
        const bool click = ClientRect().Contains(PointFromLParam(LParam));
        // Same order as in cancelPress: flags first, then the capture. UserClick comes last and no
        // member is used after it, since its handler may free the button.
        pressed_ = hot_ = false;
        if (GetCapture() == handle_) ReleaseCapture();
        Invalidate();
        if (click) UserClick();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // LParam is the window that gains the capture. When another one takes it in mid-press, the
        // release will not arrive here, so the press ends without a click.
        if (pressed_ && !spaceDown_ && static_cast<HWND>(LParam) != handle_) {
            pressed_ = hot_ = false;
            Invalidate();
        }
        return 0;
    default:
        return TCustomControl::WndProc(Msg, WParam, LParam);
    }
}

// ---- TButton ---------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

TButton::~TButton() { Destroying(); }

void TButton::SetDefault(bool Value) {
    if (default_ == Value) return;
    default_ = Value;
    Invalidate();
}

void TButton::Click() {
    // The form's result is set before the inherited Click, so a handler run from there can still
    // replace it.
    if (modalResult_ != mrNone)
        if (TForm* form = GetParentForm()) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TButton::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    // The dark frame of the default button moves to whichever button has the focus.
    const TWinControl* focused = FindControl(GetFocus());
    // With the focus on another TButton the default button loses its frame; with the focus in a
    // check box or on no known control it keeps it.
    const bool framed = Focused() || (default_ && !As<TButton>(const_cast<TWinControl*>(focused)));
    const HDC dc = canvas->Handle();
    DrawButtonFace(dc, client, Pressed(), framed);
    canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsClear);
    const HDC textDc = canvas->Handle();
    // In the initial 75 by 25 size the text area is (4,4)-(71,21), and while pressed
    // (5,5)-(72,22), which makes the face seem to sink.
    TRect text = InflateRect(client, -4, -4);
    if (Pressed()) text = OffsetRect(text, 1, 1);
    DrawControlText(textDc, Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, IsEnabled(),
                    ColorToRGB(Font()->Color()));
    if (Focused()) {
        const TRect focus = InflateRect(client, -4, -4);
        DrawFocusRect(textDc, &focus);
    }
}

// ---- TCheckBox -------------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    SetParentColor(true);
    SetBounds(0, 0, 97, 17);
}

TCheckBox::~TCheckBox() { Destroying(); }

void TCheckBox::SetState(TCheckBoxState Value) {
    if (state_ == Value) return;
    state_ = Value;
    Invalidate();
    NotifyControlChanged(this);
    if (!ComponentState().Contains(csLoading)) Click();
}

void TCheckBox::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Invalidate();
}

void TCheckBox::Toggle() {
    switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    // The cycle is unchecked, checked, grayed, unchecked; grayed is skipped unless allowGrayed_ is
    // set, but a box that is already grayed can still leave that state.
    case cbChecked: SetState(allowGrayed_ ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
    }
}

TRect TCheckBox::BoxRect() const {
    // In the initial 97 by 17 size the 13-pixel box starts at top 2; its left edge is 0 with
    // taRightJustify, where the caption stands to the right, else 84.
    const int top = (Height() - 13) / 2;
    const int left = alignment_ == taRightJustify ? 0 : Width() - 13;
    return {left, top, left + 13, top + 13};
}

TRect TCheckBox::CaptionRect() {
    const TRect client = ClientRect();
    TRect area = alignment_ == taRightJustify ? TRect{17, 0, client.Right, client.Bottom}
                                              : TRect{0, 0, std::max(0, client.Right - 17), client.Bottom};
    // Measures on a screen DC, so the result does not depend on a paint being under way. Without a
    // DC the whole caption area is returned.
    const HDC dc = GetDC(0);
    if (!dc) return area;
    const HGDIOBJ old = SelectObject(dc, Font()->Handle());
    TRect measure = area;
    const std::string& text = Caption();
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    const int height = measure.Height();
    // A caption of 40 by 13 in a client area of 97 by 17 gives (17,2)-(57,15) with taRightJustify
    // and (40,2)-(80,15) otherwise. A wider one is cut to the area.
    const int width = std::min(measure.Width(), area.Width());
    const int top = (client.Height() - height) / 2;
    const int left = alignment_ == taRightJustify ? area.Left : area.Right - width;
    return {left, top, left + width, top + height};
}

void TCheckBox::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    const TRect box = BoxRect();
    const HDC dc = canvas->Handle();
    DrawCheckBoxGlyph(dc, {box.Left, box.Top}, static_cast<int>(state_), IsEnabled(), Pressed());
    canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsClear);
    DrawCheckCaption(canvas->Handle(), Caption(), CaptionRect(), client, alignment_ == taRightJustify, IsEnabled(),
                     Focused(), ColorToRGB(Font()->Color()));
}

} // namespace vb
