#include "platform/core/Exceptions.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

namespace vb {

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 65, 17);
}

TLabel::~TLabel() {
    Destroying();
    if (focusControl_) RemoveFreeNotification(focusControl_);
}

void TLabel::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout Value) {
    if (layout_ == Value) return;
    layout_ = Value;
    Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
    if (autoSize_ == Value) return;
    autoSize_ = Value;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool Value) {
    if (wordWrap_ == Value) return;
    wordWrap_ = Value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool Value) {
    if (transparent_ == Value) return;
    transparent_ = Value;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool Value) {
    if (showAccelChar_ == Value) return;
    showAccelChar_ = Value;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* Value) {
    if (focusControl_ == Value) return;
    if (focusControl_) RemoveFreeNotification(focusControl_);
    focusControl_ = nullptr; // kept only once the notification is, so that no reference outlives its component
    if (Value) FreeNotification(Value);
    focusControl_ = Value;
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

bool TLabel::DialogChar(char32_t Key) {
    // Returning false leaves the key to others; it is claimed only when the focus is really passed
    // on.
    if (!showAccelChar_ || !focusControl_ || Accelerator() != Key || !focusControl_->CanFocus()) return false;
    focusControl_->SetFocus();
    return true;
}

void TLabel::Loaded() {
    TGraphicControl::Loaded();
    // AdjustBounds does nothing while csLoading is set, so the fitting skipped during loading is
    // done here.
    AdjustBounds();
}

void TLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TLabel::CaptionChanged() { AdjustBounds(); }

UINT TLabel::textFlags() const {
    UINT flags = DT_EXPANDTABS;
    if (alignment_ == taRightJustify) flags |= DT_RIGHT;
    if (alignment_ == taCenter) flags |= DT_CENTER;
    if (wordWrap_) flags |= DT_WORDBREAK;
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    return flags;
}

void TLabel::AdjustBounds() {
    if (!autoSize_ || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    const HDC dc = GetDC(0);
    if (!dc) return;
    const HGDIOBJ old = SelectObject(dc, Font()->Handle());
    std::string text = Caption();
    // The space gives an empty caption the height of one line; a lone & shown as an accelerator
    // mark would have no visible text either.
    if (text.empty() || (showAccelChar_ && text == "&")) text += ' ';
    // With word wrap the width is fixed and only the height is measured; otherwise both follow the
    // text.
    TRect r{0, 0, wordWrap_ ? Width() : 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, textFlags() | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    const int width = wordWrap_ ? Width() : r.Width();
    int left = Left();
    // Keeps the right edge in place: at Left 100, shrinking from 65 to 40 moves Left to 125.
    if (alignment_ == taRightJustify) left += Width() - width;
    SetBounds(left, Top(), width, r.Height());
}

void TLabel::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    if (!transparent_) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(client);
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetFont(Font());
    const HDC dc = canvas->Handle();
    const UINT flags = textFlags();
    TRect r = client;
    if (layout_ != tlTop) {
        TRect measure = client;
        DrawTextA(dc, Caption().c_str(), static_cast<int>(Caption().size()), &measure, flags | DT_CALCRECT);
        // With a client height of 40 and text 13 high, 27 are spare: the top moves down 27 for
        // tlBottom and 13 for the centre.
        const int spare = client.Height() - measure.Height();
        r.Top += layout_ == tlBottom ? spare : spare / 2;
    }
    DrawControlText(dc, Caption(), r, flags, IsEnabled(), ColorToRGB(Font()->Color()));
}

} // namespace vb
