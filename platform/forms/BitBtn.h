#pragma once
// TBitBtn: a push button with a glyph beside its caption. Kind gives a stock button: its caption,
// its glyph (two images: up and disabled), its ModalResult, and Default (bkOK, bkYes) or Cancel
// (bkCancel, bkNo); bkClose closes the form. What the kind gives is not stored; a caption or glyph
// of the button's own is. Layout, Margin and Spacing place the glyph as on speed buttons.
#include "platform/forms/StdCtrls.h"
#include "platform/forms/ButtonGlyph.h"

#include <memory>

namespace vb {

enum TBitBtnKind : int { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
    VB_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;

    TBitBtnKind Kind() const { return kind_; }
    // Outside reading, a stock kind sets the caption, the modal result, Default or Cancel and two
    // glyph images.
    void SetKind(TBitBtnKind Value);
    // The button's own glyph; without one a stock kind shows its stock glyph.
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

    // The glyph that is drawn (the own one, or the kind's), or nil.
    TBitmap* ShownGlyph();
    // Where the glyph and the caption are drawn, client coordinates.
    GlyphLayout ContentLayout();
    // The kind's caption, modal result, Default and Cancel: what is not stored.
    bool CaptionStored() const;
    bool ModalResultStored() const;
    bool DefaultStored() const;
    bool CancelStored() const;
    void Click() override;
    // What the kind gives and was not stored comes back from the kind.
    void Loaded() override;

protected:
    void Paint() override;

private:
    void glyphChanged(TObject*) { Invalidate(); }

    std::unique_ptr<TBitmap> glyph_;
    std::unique_ptr<TBitmap> stock_;
    TBitBtnKind kind_ = bkCustom;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
};

} // namespace vb
