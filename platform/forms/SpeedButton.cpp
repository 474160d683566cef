/*
 * Runs a windowless push button from mouse input to painting. A left press sets pressed_ and hot_,
 * moves keep hot_ in step with whether the pointer is inside, and the release settles the group
 * before it raises the click. A group has no object of its own: it is the siblings on one parent
 * with the same nonzero groupIndex_, found by walking the parent's controls. Paint works out the
 * look from these flags, so a setter whose value shows ends in Invalidate.
 */
#include "platform/forms/SpeedButton.h"

#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    glyph_->OnChange = TNotifyEvent::Bind<&TSpeedButton::glyphChanged>(this);
    SetParentColor(true);
    SetClickEvents(false); // it clicks itself, after its group has changed
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() { Destroying(); }

// Leaving for group 0 lifts the button, since only a grouped one may stay down. A button that is
// down when it joins another group stays down and brings up whichever one was down there.
void TSpeedButton::SetGroupIndex(int Value) {
    if (groupIndex_ == Value) return;
    groupIndex_ = Value;
    if (groupIndex_ == 0) down_ = false;
    groupChanged();
    Invalidate();
}

void TSpeedButton::groupChanged() {
    // One button of a group is down at a time.
    if (!down_ || groupIndex_ == 0 || !Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = As<TSpeedButton>(Parent()->Controls(i));
        // down_ is written directly: SetDown would refuse to lift a button while AllowAllUp is
        // off.
        if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
            other->down_ = false;
            other->Invalidate();
        }
    }
}

// In group 0 a true Value turns to false, so GroupIndex has to be set before Down. While the
// component is loading, a button may be brought up even without AllowAllUp.
void TSpeedButton::SetDown(bool Value) {
    if (groupIndex_ == 0) Value = false;
    if (Value == down_) return;
    // A group without AllowAllUp keeps one button down: another one going down brings it up.
    if (down_ && !allowAllUp_ && !ComponentState().Contains(csLoading)) return;
    down_ = Value;
    groupChanged();
    Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    allowAllUp_ = Value;
    // The group shares the setting.
    if (Parent() && groupIndex_ != 0)
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = As<TSpeedButton>(Parent()->Controls(i)); other && other->groupIndex_ == groupIndex_)
                other->allowAllUp_ = Value;
}

void TSpeedButton::SetFlat(bool Value) {
    flat_ = Value;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // Paint and ContentLayout pass the count on as the number of images in the glyph, so it stays
    // within 1 and 4: 0 becomes 1 and 9 becomes 4.
    numGlyphs_ = std::clamp(Value, 1, 4);
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    layout_ = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
    // -1 is the lowest value kept, so -5 is stored as -1.
    margin_ = std::max(-1, Value);
    Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
    spacing_ = std::max(-1, Value);
    Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
    transparent_ = Value;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, std::uint8_t Shift, int X, int Y) {
    if (Button == mbLeft && IsEnabled()) {
        // pressed_ lasts until the left button is released; hot_ follows the pointer. Pressed()
        // needs both.
        pressed_ = hot_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseMove(std::uint8_t Shift, int X, int Y) {
    if (pressed_) {
        const bool inside = ClientRect().Contains(Point(X, Y));
        // Dragging out raises the face and dragging back sinks it again, without ending the press.
        // Only a crossing of the edge repaints.
        if (inside != hot_) {
            hot_ = inside;
            Invalidate();
        }
    }
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, std::uint8_t Shift, int X, int Y) {
    if (Button == mbLeft && pressed_) {
        const bool inside = ClientRect().Contains(Point(X, Y));
        // Cleared before SetDown and the handlers run, so they already see the button as released.
        pressed_ = hot_ = false;
        // A group's button goes down; clicked again it comes up only with AllowAllUp; then the click.
        if (inside && groupIndex_ != 0) SetDown(!down_ || !allowAllUp_);
        Invalidate();
        const bool click = inside;
        TGraphicControl::MouseUp(Button, Shift, X, Y);
        // The click comes last, when Down has its new value and the base class has handled the
        // release. No member is used after it.
        if (click) Click();
        return;
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::MouseEnter() {
    mouseIn_ = true;
    if (flat_) Invalidate();
    TGraphicControl::MouseEnter();
}

void TSpeedButton::MouseLeave() {
    mouseIn_ = false;
    if (flat_) Invalidate();
    TGraphicControl::MouseLeave();
}

// Both the glyph and the caption are placed inside the client area less one pixel a side: a 23 by
// 22 button leaves 21 by 20.
GlyphLayout TSpeedButton::ContentLayout() {
    // Measured on the screen, so that it is the same in and out of painting.
    const TRect client = InflateRect(ClientRect(), -1, -1);
    const HDC screen = GetDC(0);
    // The caption is measured with the button's own font, which must be selected first. The old
    // font goes back before the DC is released.
    const HGDIOBJ old = SelectObject(screen, Font()->Handle());
    const GlyphLayout layout =
        LayOutGlyphButton(screen, client, Caption(), GlyphSize(glyph_.get(), numGlyphs_), layout_, margin_, spacing_);
    SelectObject(screen, old);
    ReleaseDC(0, screen);
    return layout;
}

void TSpeedButton::Paint() {
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    TRect r = ClientRect();
    const bool enabled = IsEnabled();
    const bool sunk = Pressed() || down_;
    // Only a button both flat and transparent leaves its background alone; without Flat,
    // Transparent has no effect.
    if (!flat_ || !transparent_) FillSolid(dc, r, ColorToRGB(Color()));
    if (flat_) {
        // Sunk goes before hover, so a flat button that is down keeps its sunken edge when the
        // mouse leaves. A disabled one gets no hover edge.
        if (sunk) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        else if (mouseIn_ && enabled) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    } else {
        DrawEdge(dc, &r, sunk ? EDGE_SUNKEN : EDGE_RAISED, sunk ? BF_RECT : BF_RECT | BF_SOFT);
    }
    // Down and not held: the face inside is the dither of face and highlight.
    if (down_ && !Pressed()) {
        TBrush dither;
        dither.SetBitmap(AllocPatternBitmap(clBtnFace, clBtnHighlight));
        // Two pixels a side are left out, the thickness of a sunken edge, so that the dither does
        // not cover it.
        const TRect inside = InflateRect(ClientRect(), -2, -2);
        FillRect(dc, &inside, dither.Handle());
    }
    GlyphLayout layout = ContentLayout();
    // Glyph and caption move one pixel right and down together while sunk: a glyph laid out at 4,
    // 3 is drawn at 5, 4.
    const int shift = sunk ? 1 : 0;
    // The first match wins: disabled, then held by the mouse, then down, then up.
    const GlyphState state = !enabled ? GlyphState::Disabled : Pressed() ? GlyphState::Clicked : down_ ? GlyphState::Down : GlyphState::Up;
    DrawGlyph(dc, glyph_.get(), numGlyphs_, state, Point(layout.GlyphAt.X + shift, layout.GlyphAt.Y + shift));
    canvas->SetFont(Font());
    const TRect text = OffsetRect(layout.TextRect, shift, shift);
    DrawControlText(canvas->Handle(), Caption(), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER, enabled, ColorToRGB(Font()->Color()));
}

void RegisterSpeedButtonClass(TClassRegistry& R) {
    static const TEnumInfo layout{"TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};
    // The defaults here repeat the initial values of the members in the class, so change both
    // together. Glyph is stored only when it holds an image.
    R.Register<TSpeedButton, TGraphicControl>()
        .Boolean("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false)
        .Integer("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0)
        .Boolean("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false)
        .Boolean("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false)
        .Object("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph)
        .Stored([](TSpeedButton& B) { return !B.Glyph()->Empty(); })
        .Enumeration("Layout", layout, &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft)
        .Integer("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1).Range(-1, 10000)
        .Integer("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1).Range(1, 4)
        .Integer("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4).Range(-1, 10000)
        .Boolean("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(true);
}

} // namespace vb
