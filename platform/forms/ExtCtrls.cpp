#include "platform/forms/ExtCtrls.h"

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeExit.h"
#include "platform/forms/private/ControlPaint.h"
#include "platform/gdi/Canvas.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb {

namespace {

// The classic 3D frame: top and left lines in Top, right and bottom in Bottom (which also takes
// the top-right and bottom-left corner pixels), Width rings deep; Rect shrinks to the inside.
void Frame3D(HDC DC, TRect& Rect, COLORREF Top, COLORREF Bottom, int Width) {
    for (int i = 0; i < Width && Rect.Width() > 0 && Rect.Height() > 0; ++i) {
        const TRect r = Rect;
        FillSolid(DC, {r.Left, r.Top, r.Right - 1, r.Top + 1}, Top);
        FillSolid(DC, {r.Left, r.Top, r.Left + 1, r.Bottom - 1}, Top);
        FillSolid(DC, {r.Right - 1, r.Top, r.Right, r.Bottom}, Bottom);
        FillSolid(DC, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, Bottom);
        Rect = InflateRect(Rect, -1, -1);
    }
}

void Bevel(HDC DC, TRect& Rect, TBevelCut Cut, int Width, COLORREF Face) {
    switch (Cut) {
    case bvNone: return;
    case bvLowered: Frame3D(DC, Rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), Width); return;
    case bvRaised: Frame3D(DC, Rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), Width); return;
    case bvSpace: Frame3D(DC, Rect, Face, Face, Width); return;
    }
}

} // namespace

// ---- TPanel ----------------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

TPanel::~TPanel() { Destroying(); }

void TPanel::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    if (bevelOuter_ == Value) return;
    bevelOuter_ = Value;
    Invalidate();
    Realign();
}

void TPanel::SetBevelInner(TBevelCut Value) {
    if (bevelInner_ == Value) return;
    bevelInner_ = Value;
    Invalidate();
    Realign();
}

void TPanel::SetBevelWidth(int Value) {
    Value = std::clamp(Value, 1, 1000);
    if (bevelWidth_ == Value) return;
    bevelWidth_ = Value;
    Invalidate();
    Realign();
}

void TPanel::SetBorderWidth(int Value) {
    Value = std::clamp(Value, 0, 1000);
    if (borderWidth_ == Value) return;
    borderWidth_ = Value;
    Invalidate();
    Realign();
}

TRect TPanel::AlignRect() const {
    TRect r = TCustomControl::AlignRect();
    const int frame = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + borderWidth_ + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    r.Left += frame;
    r.Top += frame;
    r.Right = std::max(r.Left, r.Right - frame);
    r.Bottom = std::max(r.Top, r.Bottom - frame);
    return r;
}

void TPanel::Paint() {
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    const COLORREF face = ColorToRGB(Color());
    TRect r = ClientRect();
    // With two bevels of width 2 and a border of 3, each side loses 7, so a panel of 185 by 41
    // keeps 171 by 27 for its face.
    Bevel(dc, r, bevelOuter_, bevelWidth_, face);
    Frame3D(dc, r, face, face, borderWidth_);
    Bevel(dc, r, bevelInner_, bevelWidth_, face);
    FillSolid(dc, r, face);
    if (Caption().empty()) return;
    canvas->SetFont(Font());
    // The clear brush lets the face show behind the letters; it is made solid again after the
    // text.
    canvas->Brush()->SetStyle(bsClear);
    const HDC textDc = canvas->Handle();
    const int fontHeight = canvas->TextHeight("W");
    TRect text = r;
    // One row of the font's height, centred: between 1 and 40 with a height of 13 it runs from 14
    // to 27.
    text.Top = (r.Top + r.Bottom - fontHeight) / 2;
    text.Bottom = text.Top + fontHeight;
    const UINT align = alignment_ == taRightJustify ? DT_RIGHT : alignment_ == taCenter ? DT_CENTER : DT_LEFT;
    DrawControlText(textDc, Caption(), text, DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | align, IsEnabled(),
                    ColorToRGB(Font()->Color()));
    canvas->Brush()->SetStyle(bsSolid);
}

// ---- TImage ----------------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
    picture_->OnChange = TNotifyEvent::Bind<&TImage::pictureChanged>(this);
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
    Destroying();
    // Unhooked before the picture is destroyed, so no late change calls into an image that is
    // going away.
    picture_->OnChange = {};
}

TCanvas* TImage::Canvas() {
    if (!picture_->Graphic()) {
        // The blank bitmap is local, so the canvas returned below must be that of the picture's
        // own graphic. A side of 0 is raised to 1.
        TBitmap blank(std::max(1, Width()), std::max(1, Height()));
        picture_->SetGraphic(&blank);
    }
    return picture_->Graphic()->Canvas();
}

void TImage::SetStretch(bool Value) {
    if (stretch_ == Value) return;
    stretch_ = Value;
    Invalidate();
}

void TImage::SetProportional(bool Value) {
    if (proportional_ == Value) return;
    proportional_ = Value;
    Invalidate();
}

void TImage::SetCenter(bool Value) {
    if (center_ == Value) return;
    center_ = Value;
    Invalidate();
}

void TImage::SetTransparent(bool Value) {
    if (transparent_ == Value) return;
    transparent_ = Value;
    Invalidate();
}

void TImage::SetAutoSize(bool Value) {
    autoSize_ = Value;
    // Fits at once and not just at the next change. Turning AutoSize off keeps the present size.
    if (Value) pictureChanged(nullptr);
}

void TImage::pictureChanged(TObject*) {
    // An empty picture doesn't shrink the image to nothing.
    if (autoSize_ && !picture_->Empty() && !ComponentState().Contains(csDestroying))
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    Invalidate();
}

TRect TImage::DestRect() const {
    if (picture_->Empty()) return {};
    int w = picture_->Width();
    int h = picture_->Height();
    const int cw = Width();
    const int ch = Height();
    // Without Stretch, Proportional only makes a picture smaller when it doesn't fit; with Stretch
    // it enlarges too.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            // The largest size with the picture's aspect that fits.
            if (static_cast<std::int64_t>(cw) * h > static_cast<std::int64_t>(ch) * w) {
                w = static_cast<int>(static_cast<std::int64_t>(w) * ch / h);
                h = ch;
            } else {
                // The width is the tighter side here: 200 by 100 in a 100 by 100 control gives 100
                // by 50. The products are 64 bits wide, so large sizes don't overflow.
                h = static_cast<int>(static_cast<std::int64_t>(h) * cw / w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0;
    int y = 0;
    if (center_) {
        // Negative for a picture wider than the control, which then shows its middle: 300 in 100
        // gives -100.
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return {x, y, x + w, y + h};
}

void TImage::Paint() {
    TBitmap* bitmap = picture_->Graphic();
    if (!bitmap || bitmap->Empty()) return;
    TCanvas* canvas = TGraphicControl::Canvas();
    const TRect dest = DestRect();
    const bool wasTransparent = bitmap->Transparent();
    // The image's Transparent decides for the drawing; the bitmap keeps its own setting.
    const auto restore = [&] {
        if (bitmap->Transparent() != wasTransparent) bitmap->SetTransparent(wasTransparent);
    };
    const TNotifyEvent saved = bitmap->OnChange;
    bitmap->OnChange = {};
    {
        const ScopeExit back([&] {
            restore();
            bitmap->OnChange = saved;
        });
        if (wasTransparent != transparent_) bitmap->SetTransparent(transparent_);
        if (dest.Width() == bitmap->Width() && dest.Height() == bitmap->Height())
            canvas->Draw(dest.Left, dest.Top, bitmap);
        else
            canvas->StretchDraw(dest, bitmap);
    }
}

} // namespace vb
