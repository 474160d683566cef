/*
 * Shows a caption in a window of its own and, when automatic sizing is on, keeps the window just
 * large enough for it. Setters ignore an unchanged value; the others store it, then refit or
 * repaint as needed. Caption, font, border and mnemonic changes all pass through adjustBounds,
 * which measures with the same font, prefix flag and border width that Paint later draws with. The
 * focus target is a borrowed pointer, kept valid by free notifications.
 */
#include "platform/forms/StaticText.h"

#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

namespace vb {

TStaticText::TStaticText(TComponent* AOwner) : TCustomControl(AOwner) {
    SetParentColor(true);
    SetTabStop(false);
    // Only a starting size: with AutoSize on, the next refit replaces it.
    SetBounds(0, 0, 65, 17);
}

TStaticText::~TStaticText() {
    Destroying();
    if (focusControl_) RemoveFreeNotification(focusControl_);
}

void TStaticText::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Invalidate();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    // Going from sbsNone to a border adds 2 pixels to width and height; sbsSingle and sbsSunken
    // are equally wide, so between them only the repaint matters.
    adjustBounds();
    Invalidate();
}

void TStaticText::SetAutoSize(bool Value) {
    if (autoSize_ == Value) return;
    autoSize_ = Value;
    adjustBounds();
}

void TStaticText::SetShowAccelChar(bool Value) {
    if (showAccelChar_ == Value) return;
    showAccelChar_ = Value;
    adjustBounds();
    Invalidate();
}

void TStaticText::SetFocusControl(TWinControl* Value) {
    if (focusControl_ == Value) return;
    if (focusControl_) RemoveFreeNotification(focusControl_);
    // Cleared before the new registration, so the field never names a control whose notification
    // has been withdrawn, even if FreeNotification throws.
    focusControl_ = nullptr;
    if (Value) FreeNotification(Value);
    focusControl_ = Value;
}

void TStaticText::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    // Without this, DialogChar and the destructor would use a control that no longer exists.
    if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

bool TStaticText::DialogChar(char32_t Key) {
    // Returning false leaves the key unclaimed; it is claimed only when the target can take the
    // focus now.
    if (!showAccelChar_ || !focusControl_ || Accelerator() != Key || !focusControl_->CanFocus()) return false;
    focusControl_->SetFocus();
    return true;
}

void TStaticText::Loaded() {
    TCustomControl::Loaded();
    // While csLoading is set adjustBounds does nothing, so the properties read from a form take
    // effect here in a single fit.
    adjustBounds();
}

void TStaticText::CaptionChanged() {
    TCustomControl::CaptionChanged();
    adjustBounds();
}

void TStaticText::FontChanged() {
    TCustomControl::FontChanged();
    adjustBounds();
}

void TStaticText::adjustBounds() {
    if (!autoSize_ || ComponentState().Contains(csLoading)) return;
    // The screen's DC serves for measuring, so no window handle is needed; if there is none, the
    // bounds stay as they are.
    const HDC dc = GetDC(0);
    if (!dc) return;
    const HGDIOBJ old = SelectObject(dc, Font()->Handle());
    TRect measure{0, 0, 0, 0};
    // An empty caption is measured as a space, which keeps the height of one text line.
    const std::string text = Caption().empty() ? std::string(" ") : Caption();
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measure,
              DT_SINGLELINE | DT_CALCRECT | (showAccelChar_ ? 0u : static_cast<UINT>(DT_NOPREFIX)));
    // The DC must not be released with the control's font still selected in it.
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    const int border = 2 * BorderWidth();
    // A right-justified text keeps its right edge.
    const int width = measure.Width() + border, height = measure.Height() + border;
    // With Left 100, Width 65 and a new width of 45, left becomes 120 and the right edge stays at
    // 165. Centred text keeps its left edge.
    const int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, height);
}

void TStaticText::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    const HDC dc = canvas->Handle();
    if (borderStyle_ == sbsSingle) {
        const COLORREF frame = ColorToRGB(clWindowFrame);
        FillSolid(dc, {r.Left, r.Top, r.Right, r.Top + 1}, frame);
        FillSolid(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, frame);
        FillSolid(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, frame);
        FillSolid(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, frame);
    } else if (borderStyle_ == sbsSunken) {
        const COLORREF shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
        FillSolid(dc, {r.Left, r.Top, r.Right, r.Top + 1}, shadow);
        FillSolid(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, shadow);
        // Drawn after the shadow, so the highlight owns the two corners where the colours meet.
        FillSolid(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, light);
        FillSolid(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, light);
    }
    const int border = BorderWidth();
    // Takes off the border that adjustBounds added around the measured text.
    r = {r.Left + border, r.Top + border, r.Right - border, r.Bottom - border};
    canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsClear);
    const UINT align = alignment_ == taRightJustify ? DT_RIGHT : alignment_ == taCenter ? DT_CENTER : DT_LEFT;
    DrawControlText(canvas->Handle(), Caption(), r,
                    DT_SINGLELINE | align | (showAccelChar_ ? 0u : static_cast<UINT>(DT_NOPREFIX)), IsEnabled(),
                    ColorToRGB(Font()->Color()));
    canvas->Brush()->SetStyle(bsSolid);
}

void RegisterStaticTextClass(TClassRegistry& R) {
    static const TEnumInfo alignment{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    static const TEnumInfo border{"TStaticBorderStyle", {"sbsNone", "sbsSingle", "sbsSunken"}};
    // The defaults repeat the constructor's and the field initialisers' values, so both places
    // must change together.
    R.Register<TStaticText, TCustomControl>()
        .Redeclare("ParentColor").Default(true)
        .Enumeration("Alignment", alignment, &TStaticText::Alignment, &TStaticText::SetAlignment).Default(taLeftJustify)
        .WrittenBefore("Caption")
        .Boolean("AutoSize", &TStaticText::AutoSize, &TStaticText::SetAutoSize).Default(true)
        .WrittenBefore("Caption")
        .Enumeration("BorderStyle", border, &TStaticText::BorderStyle, &TStaticText::SetBorderStyle).Default(sbsNone)
        .WrittenBefore("Caption")
        .Reference<TWinControl>("FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl)
        .WrittenBefore("TabOrder")
        .Boolean("ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar).Default(true)
        .WrittenBefore("TabOrder");
}

} // namespace vb
