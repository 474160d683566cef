#pragma once
// TSpeedButton: a button without a window, for tool bars, with a glyph and a caption. A click
// (a press and a release over it) raises OnClick. With a GroupIndex it stays down once clicked
// and the others of its group on the same parent come up; clicking it again brings it up only
// with AllowAllUp. A Flat button shows its edge only while the mouse is over it or it is down.
//
// Glyph holds NumGlyphs images side by side (up, disabled, clicked, down); Layout, Margin and
// Spacing place it beside the caption as on bitmap buttons.
#include "platform/forms/Control.h"
#include "platform/forms/ButtonGlyph.h"

#include <memory>

namespace vb {

class TSpeedButton : public TGraphicControl {
    VB_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    // Only a button with a GroupIndex stays down; putting one down brings up the rest of its group.
    bool Down() const { return down_; }
    void SetDown(bool Value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(TBitmap* Value) { glyph_->Assign(Value); }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int Value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return margin_; }
    void SetMargin(int Value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);

    // Whether the mouse holds it down now, and whether the mouse is over it.
    bool Pressed() const { return pressed_ && hot_; }
    bool MouseInControl() const { return mouseIn_; }
    // Where the glyph and the caption are drawn, client coordinates.
    GlyphLayout ContentLayout();

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, std::uint8_t Shift, int X, int Y) override;
    void MouseMove(std::uint8_t Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, std::uint8_t Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void glyphChanged(TObject*) { Invalidate(); }
    void groupChanged();

    std::unique_ptr<TBitmap> glyph_;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool flat_ = false;
    bool transparent_ = true;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool pressed_ = false;
    bool hot_ = false;
    bool mouseIn_ = false;
};

} // namespace vb
