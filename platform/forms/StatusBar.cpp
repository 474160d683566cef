/*
 * Paints a bar of text panels, or one simple text, and resizes the form while its corner grip is
 * dragged. Nothing about the layout is stored: gripShown, SizeGripRect and PanelRect work it out
 * on each call, and painting and hit testing share them, so they agree. Changes to panels arrive
 * through the collection's OnChange, which invalidates the whole bar. A drag lives in sizing_,
 * sizeStart_ and formSize_, from the button press until the release or the loss of the mouse
 * capture.
 */
#include "platform/forms/StatusBar.h"

#include "platform/forms/Form.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/forms/private/FrameworkClasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {
// Also the space left free above the panels.
constexpr int kPanelGap = 2;  // between two panels
constexpr int kTextInset = 2; // between a panel's bevel and its text
constexpr int kGripSize = 14; // the size grip's square at the bar's right end
} // namespace

// ---- TStatusPanel ----------------------------------------------------------------------------

void TStatusPanel::SetText(const std::string& Value) {
    // Setting the same text again, as repeated hints may do, causes no repaint.
    if (text_ == Value) return;
    text_ = Value;
    Changed();
}

void TStatusPanel::SetWidth(int Value) {
    // Clamped before the comparison, so -5 on a panel of width 0 counts as no change.
    Value = std::max(0, Value);
    if (width_ == Value) return;
    width_ = Value;
    Changed();
}

void TStatusPanel::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Changed();
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
    if (bevel_ == Value) return;
    bevel_ = Value;
    Changed();
}

void TStatusPanel::Assign(TPersistent* Source) {
    auto* other = As<TStatusPanel>(Source);
    if (!other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The fields are copied directly to report one change instead of four; the width needs no
    // clamping, as the source's own setter has done it.
    text_ = other->text_;
    width_ = other->width_;
    alignment_ = other->alignment_;
    bevel_ = other->bevel_;
    Changed();
}

// ---- TStatusBar ------------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(false);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
    panels_.OnChange = [this] { Invalidate(); };
}

TStatusBar::~TStatusBar() {
    Destroying();
    // panels_ is destroyed after this body, so the callback holding this goes first; a late change
    // would otherwise invalidate a bar that is being torn down.
    panels_.OnChange = nullptr;
}

void TStatusBar::SetSimplePanel(bool Value) {
    if (simplePanel_ == Value) return;
    simplePanel_ = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& Value) {
    if (simpleText_ == Value) return;
    simpleText_ = Value;
    // In panel mode the text is only kept; SetSimplePanel repaints when it comes into view.
    if (simplePanel_ || panels_.Count() == 0) Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
    if (sizeGrip_ == Value) return;
    sizeGrip_ = Value;
    // The grip also moves the last panel's right edge, so more than the corner changes.
    Invalidate();
}

void TStatusBar::ShowHintText(const std::string& Text) {
    // The same test as in Paint, so the hint lands in a text that is being shown. It replaces the
    // previous text, which is not kept.
    if (simplePanel_ || panels_.Count() == 0)
        SetSimpleText(Text);
    else
        panels_.Items(0)->SetText(Text);
}

bool TStatusBar::gripShown() const {
    if (!sizeGrip_) return false;
    const TForm* form = GetParentForm();
    // Checked on each call, so maximizing or restoring the form needs no bookkeeping here.
    if (!form || form->WindowState() == wsMaximized) return false;
    if (form->BorderStyle() != bsSizeable && form->BorderStyle() != bsSizeToolWin) return false;
    // Only a bar along the form's bottom right corner can resize it.
    return Parent() == form && BoundsRect().Right >= form->ClientWidth() && BoundsRect().Bottom >= form->ClientHeight();
}

TRect TStatusBar::SizeGripRect() const {
    if (!gripShown()) return {0, 0, 0, 0};
    // A bar 200 wide and 19 high gives {186, 5, 200, 19}; a bar lower than kGripSize gets a
    // smaller square.
    const int side = std::min(kGripSize, Height());
    return {Width() - side, Height() - side, Width(), Height()};
}

TRect TStatusBar::PanelRect(int Index) const {
    const TRect client = ClientRect();
    // The full kGripSize is set aside even if a low bar has a smaller grip; max keeps the edge
    // inside a bar narrower than that.
    const int right = gripShown() ? std::max(client.Left, client.Right - kGripSize) : client.Right;
    if (simplePanel_ || panels_.Count() == 0) {
        if (Index != -1) return {0, 0, 0, 0};
        return {client.Left, client.Top + kPanelGap, right, client.Bottom};
    }
    if (Index < 0 || Index >= panels_.Count()) return {0, 0, 0, 0};
    int left = client.Left;
    // Three panels of width 50 in a 200 pixel bar with a grip start at 0, 52 and 104. The second
    // ends at 102, the last at 186 instead of 154.
    for (int i = 0; i < Index; ++i) left += panels_.Items(i)->Width() + kPanelGap;
    if (left >= right) return {0, 0, 0, 0};
    // The last panel reaches the right edge (the grip's, where there is one).
    const int end = Index == panels_.Count() - 1 ? right : std::min(right, left + panels_.Items(Index)->Width());
    return {left, client.Top + kPanelGap, std::max(left, end), client.Bottom};
}

// Points in a gap belong to no panel: with a first panel of width 50, x = 51 gives -1.
int TStatusBar::PanelAt(TPoint Client) const {
    if (simplePanel_) return -1;
    for (int i = 0; i < panels_.Count(); ++i)
        if (PanelRect(i).Contains(Client)) return i;
    return -1;
}

void TStatusBar::paintPanel(HDC DC, const TRect& Rect, const std::string& Text, TAlignment Alignment,
                            TStatusPanelBevel Bevel) {
    if (Rect.Width() <= 0 || Rect.Height() <= 0) return;
    if (Bevel != pbNone) {
        const COLORREF dark = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
        const COLORREF topLeft = Bevel == pbLowered ? dark : light, bottomRight = Bevel == pbLowered ? light : dark;
        FillSolid(DC, {Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1}, topLeft);
        FillSolid(DC, {Rect.Left, Rect.Top, Rect.Left + 1, Rect.Bottom}, topLeft);
        // Painted last, so this colour owns the bottom left and top right corners.
        FillSolid(DC, {Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom}, bottomRight);
        FillSolid(DC, {Rect.Right - 1, Rect.Top, Rect.Right, Rect.Bottom}, bottomRight);
    }
    // The bevel's pixel is left out even for pbNone, so texts line up whatever the bevel. {0, 2,
    // 50, 19} gives {3, 3, 47, 18}.
    const TRect text{Rect.Left + 1 + kTextInset, Rect.Top + 1, Rect.Right - 1 - kTextInset, Rect.Bottom - 1};
    const UINT align = Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    // IntersectClipRect can only shrink the clip region. Unless it is restored at the end of the
    // scope, the next panel would be clipped to this one's text area and vanish.
    const SavedDCState saved(DC);
    IntersectClipRect(DC, text.Left, text.Top, text.Right, text.Bottom);
    DrawControlText(DC, Text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align, IsEnabled(),
                    ColorToRGB(Font()->Color()));
}

void TStatusBar::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    canvas->SetFont(Font());
    const HDC dc = canvas->Handle();
    // Fills the gaps too, which no panel paints.
    FillSolid(dc, client, ColorToRGB(Color()));
    if (simplePanel_ || panels_.Count() == 0) {
        // A bar that merely has no panels shows its text flat; the lowered bevel marks
        // SimplePanel.
        paintPanel(dc, PanelRect(-1), simpleText_, taLeftJustify, simplePanel_ ? pbLowered : pbNone);
    } else {
        for (int i = 0; i < panels_.Count(); ++i) {
            const TStatusPanel* panel = panels_.Items(i);
            paintPanel(dc, PanelRect(i), panel->Text(), panel->Alignment(), panel->Bevel());
        }
    }
    const TRect grip = SizeGripRect();
    if (grip.Width() <= 0) return;
    // Three pairs of diagonal lines, shadow beside highlight, toward the corner.
    const COLORREF dark = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
    for (int line = 0; line < 3; ++line) {
        const int start = 4 * line + 2; // distance of the pair from the corner along each edge
        for (int d = 0; d < 2; ++d) {
            // k is also the line's length in pixels: a grip 14 wide gets 12 and 11, 8 and 7, 4 and
            // 3. In a smaller grip k can reach 0 or less, and that line is skipped.
            const int k = grip.Width() - start - d; // the line from (Right - k, Bottom) to (Right, Bottom - k)
            for (int i = 0; i < k; ++i)
                SetPixel(dc, grip.Right - k + i, grip.Bottom - 1 - i, d == 0 ? light : dark);
        }
    }
}

LRESULT TStatusBar::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN: {
        const TPoint p = PointFromLParam(LParam);
        // A press elsewhere goes on to the base class as an ordinary click.
        if (!SizeGripRect().Contains(p)) break;
        TForm* form = GetParentForm();
        if (!form) break;
        sizing_ = true;
        // Kept in screen coordinates because the bar moves with the form's edge during the drag,
        // shifting its client coordinates under the mouse.
        sizeStart_ = ClientToScreen(p);
        formSize_ = {form->Width(), form->Height()};
        // Moves keep arriving here when the mouse leaves the bar.
        SetCapture(handle_);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (sizing_) {
            // Each size is worked out from the start of the drag, so rounding or missed moves do
            // not add up. A 400 by 300 form dragged from (500, 400) to (530, 390) becomes 430 by
            // 290; neither side goes below 1.
            const TPoint now = ClientToScreen(PointFromLParam(LParam));
            if (TForm* form = GetParentForm())
                form->SetBounds(form->Left(), form->Top(), std::max(1, formSize_.X + now.X - sizeStart_.X),
                                std::max(1, formSize_.Y + now.Y - sizeStart_.Y));
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (sizing_) {
            // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back into this method
            // before it returns.
            sizing_ = false;
            if (GetCapture() == handle_) ReleaseCapture();
            return 0;
        }
        break;
    // Another window taking the capture ends the drag too; the form keeps the size reached so far.
    case WM_CAPTURECHANGED:
        sizing_ = false;
        break;
    default:
        break;
    }
    return TCustomControl::WndProc(Msg, WParam, LParam);
}

void RegisterStatusBarClasses(TClassRegistry& R) {
    static const TEnumInfo alignment{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    static const TEnumInfo bevel{"TStatusPanelBevel", {"pbNone", "pbLowered", "pbRaised"}};
    // Registered ahead of TStatusPanel, which names it as its base.
    R.Register<TCollectionItem, TPersistent>();
    R.Register<TStatusPanel, TCollectionItem>()
        .Enumeration("Alignment", alignment, &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify)
        .Enumeration("Bevel", bevel, &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered)
        .String("Text", &TStatusPanel::Text, &TStatusPanel::SetText)
        .Integer("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).NoDefault().Range(0, 16384);
    // The Align default matches the constructor, and the Anchors default is a bit set of the three
    // edges a bottom-aligned bar holds to.
    R.Register<TStatusBar, TCustomControl>()
        .Redeclare("Align").Default(alBottom)
        .Redeclare("Anchors").Default((1u << akLeft) | (1u << akRight) | (1u << akBottom))
        .Redeclare("Color").Default(clBtnFace)
        .Redeclare("TabOrder").NotStored()
        .Boolean("AutoHint", &TStatusBar::AutoHint, &TStatusBar::SetAutoHint).Default(false)
        .Collection("Panels", &TStatusBar::Panels)
        .Boolean("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false)
        .String("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText)
        .Boolean("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
}

} // namespace vb
