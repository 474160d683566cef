// A form on its screen: its density (PixelsPerInch, Scaled, ScaleBy) and its reading order
// (BiDiMode, handed to its menus).
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"

#include "platform/gdi/GraphicsObjects.h"
#include "platform/windows/Desktop.h"

#include <optional>

namespace vb {

namespace {

// A font's height at another density: an em height through its points, so that 8 points stay
// 8 points; a cell height in proportion.
void scaleFont(TFont* AFont, int M, int D) {
    if (!AFont) return;
    const int height = AFont->Height();
    if (height < 0) {
        const int points = MulDiv(-height, 72, D);
        AFont->SetHeight(-MulDiv(points, M, 72));
    } else if (height > 0) {
        AFont->SetHeight(MulDiv(height, M, D));
    }
    AFont->SetPixelsPerInch(M);
}

void scaleMargins(TMargins* Margins, int M, int D) {
    Margins->SetBounds(MulDiv(Margins->Left(), M, D), MulDiv(Margins->Top(), M, D), MulDiv(Margins->Right(), M, D), MulDiv(Margins->Bottom(), M, D));
}

// A parent's children are scaled where they are, and laid out once when they all are.
struct AlignHeld {
    TWinControl& control;
    explicit AlignHeld(TWinControl& C) : control(C) { control.DisableAlign(); }
    ~AlignHeld() { control.EnableAlign(); }
    AlignHeld(const AlignHeld&) = delete;
    AlignHeld& operator=(const AlignHeld&) = delete;
};

void scaleControls(TWinControl* Parent, int M, int D) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* c = Parent->Controls(i);
        auto* w = dynamic_cast<TWinControl*>(c);
        std::optional<AlignHeld> held;
        if (w) held.emplace(*w);
        c->SetBounds(MulDiv(c->Left(), M, D), MulDiv(c->Top(), M, D), MulDiv(c->Width(), M, D),
                     MulDiv(c->Height(), M, D));
        scaleMargins(c->Margins(), M, D);
        // A font that follows its parent's was scaled with it.
        if (!c->ParentFont()) scaleFont(c->Font(), M, D);
        if (w) {
            scaleMargins(w->Padding(), M, D);
            scaleControls(w, M, D);
        }
    }
}

} // namespace

void TForm::SetPixelsPerInch(int Value) {
    if (Value >= 1 && Value <= 4800) pixelsPerInch_ = Value;
}

void TForm::ScaleBy(int M, int D) {
    if (M <= 0 || D <= 0 || M == D) return;
    // The children are scaled where they are; they are laid out once, at the new size.
    AlignHeld held(*this);
    scaleMargins(Padding(), M, D);
    SetClientWidth(MulDiv(clientWidth_, M, D));
    SetClientHeight(MulDiv(clientHeight_, M, D));
    scaleFont(Font(), M, D);
    scaleControls(this, M, D);
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* menu = As<TMenu>(Components(i))) menu->ChangeScale(M, D);
}

void TForm::Loaded() {
    TWinControl::Loaded();
    if (biDiMode_ != bdLeftToRight) HandBiDiModeToMenus();
    // Only a form shown on a screen is scaled; one read without a desktop (to be written out
    // again) keeps its stored sizes.
    if (!scaled_ || !Desktop::Current()) return;
    const int screen = Screen().PixelsPerInch();
    if (pixelsPerInch_ == screen) return;
    ScaleBy(screen, pixelsPerInch_);
    pixelsPerInch_ = screen;
}

namespace {

// The menus the form owns that follow its reading order; with OnlyUnset, those of them that
// have no right-to-left mode of their own.
void handToMenus(TForm& Form, TBiDiMode Mode, bool OnlyUnset) {
    for (int i = 0; i < Form.ComponentCount(); ++i) {
        auto* menu = dynamic_cast<TMenu*>(Form.Components(i));
        if (!menu || !menu->ParentBiDiMode()) continue;
        if (OnlyUnset && menu->BiDiMode() != bdLeftToRight) continue;
        menu->SetBiDiMode(Mode);
    }
}

} // namespace

void TForm::SetBiDiMode(TBiDiMode Value) {
    if (biDiMode_ == Value) return;
    biDiMode_ = Value;
    if (!ComponentState().Contains(csLoading)) handToMenus(*this, Value, false);
}

void TForm::HandBiDiModeToMenus() { handToMenus(*this, biDiMode_, true); }

} // namespace vb
