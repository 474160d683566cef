// The side bar pipeline: the bar is painted once into the component's buffer and then copied to
// the menu window, the whole bar after a repaint and only the item's own rows afterwards.
#include "components/PaintingPrivate.h"
#include "components/Velbrant.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/windows/Windows.h"
#include "support/KvFontUtilities.h"
#include "support/KvRectUtilities.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vb {

using painting::OnExit;
using painting::RoundedHalf;

namespace {

// Whether pixels written straight into the buffer land where a fill through its DC would: the DC
// has no clip of its own and no moved origin (an event handler may have set either).
bool StraightWritesMatchDC(TBitmap* Buffer) {
    TCanvas* canvas = Buffer->Canvas();
    if (!canvas->HandleAllocated()) return true;
    const HDC dc = canvas->Handle();
    TPoint windowOrg, viewportOrg;
    if (!GetWindowOrgEx(dc, &windowOrg) || !GetViewportOrgEx(dc, &viewportOrg)) return false;
    if (windowOrg != TPoint{} || viewportOrg != TPoint{}) return false;
    OwnedGdiObject<HRGN> probe(CreateRectRgn(0, 0, 0, 0));
    return GetClipRgn(dc, probe.Get()) == 0;
}

// Fills columns [0, Width) of rows [Top, Bottom) of the buffer, clipped to the buffer, with the
// colour that RowColor gives for each row (an RGB TColor).
template <class RowColorFn>
void FillBarRows(TBitmap* Buffer, std::int64_t Width, std::int64_t Top, std::int64_t Bottom, RowColorFn RowColor) {
    const std::int64_t columns = std::min<std::int64_t>(Width, Buffer->Width());
    const std::int64_t first = std::max<std::int64_t>(Top, 0);
    const std::int64_t last = std::min<std::int64_t>(Bottom, Buffer->Height());
    if (columns <= 0 || first >= last) return;

    if (StraightWritesMatchDC(Buffer)) {
        Surface& pixels = Buffer->Pixels();
        for (std::int64_t y = first; y < last; ++y) {
            const Pixel p = ColorToPixel(RowColor(y));
            std::fill_n(pixels.Row(static_cast<std::int32_t>(y)), columns, p);
        }
        return;
    }
    // The DC is clipped or moved: fill through it, one solid row at a time.
    const HDC dc = Buffer->Canvas()->Handle();
    for (std::int64_t y = first; y < last; ++y) {
        OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(RowColor(y)));
        SelectionGuard selected(dc, brush.Get());
        PatBlt(dc, 0, static_cast<int>(y), static_cast<int>(columns), 1, PATCOPY);
    }
}

// One colour byte of a gradient row: start + delta * y div height, truncating toward zero.
std::uint8_t GradientByte(int Start, int Delta, std::int64_t Y, std::int64_t Height) {
    const std::int64_t v = Start + (Delta * Y) / Height;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

} // namespace

std::int32_t TileStart(std::int32_t Step, std::int32_t Start) {
    return static_cast<std::int32_t>(painting::TileStartWide(Step, Start));
}

void DrawBarGradient(IVelbrantIntf* Intf, TRect R) {
    TKvBar* bar = Intf->GetBar();
    TKvBarProtected* state = Intf->GetBarProtected();

    // A background picture that covers the whole bar hides the gradient anyway.
    TKvBarBackPicture* back = bar->BarBackPicture();
    if (!back->Transparent() && (back->DrawStyle() == dsTile || back->DrawStyle() == dsStretch) &&
        !back->Picture()->Empty())
        return;

    TBitmap* buffer = state->GetBuffer();
    const TColor start = bar->GradientStart();
    const TColor end = bar->GradientEnd();
    if (start == end) {
        const TColor solid = ColorToRGB(start);
        FillBarRows(buffer, bar->Width(), R.Top, R.Bottom, [solid](std::int64_t) { return solid; });
        return;
    }

    const TColor from = ColorToRGB(start);
    const TColor to = ColorToRGB(end);
    const int r1 = GetRValue(from), g1 = GetGValue(from), b1 = GetBValue(from);
    const int dr = GetRValue(to) - r1, dg = GetGValue(to) - g1, db = GetBValue(to) - b1;
    const std::int64_t height = state->BarHeight();
    if (height <= 0) return;

    FillBarRows(buffer, bar->Width(), R.Top, R.Bottom, [&](std::int64_t y) {
        return RGB(GradientByte(r1, dr, y, height), GradientByte(g1, dg, y, height), GradientByte(b1, db, y, height));
    });
}

void DrawBarBackPicture(IVelbrantIntf* Intf) {
    TKvBar* bar = Intf->GetBar();
    TKvBarBackPicture* back = bar->BarBackPicture();
    TBitmap* buffer = Intf->GetBarProtected()->GetBuffer();
    TCanvas* canvas = buffer->Canvas();
    const std::int64_t W = buffer->Width();
    const std::int64_t H = buffer->Height();

    TBitmap* picture = back->Picture();
    if (!picture->Empty()) {
        switch (back->DrawStyle()) {
        case dsNormal: {
            std::int32_t x = 0, y = 0;
            back->CalcPosition(x, y);
            canvas->Draw(x, y, picture);
            break;
        }
        case dsTile: {
            const std::int64_t PW = picture->Width();
            const std::int64_t PH = picture->Height();
            if (PW <= 0 || PH <= 0) break;
            std::int64_t ox = 0;
            if (back->HorzAlignment() == haRight || back->HorzAlignment() == haCenter) ox = W % PW - PW;
            if (back->HorzAlignment() == haCenter) ox /= 2;
            std::int64_t oy = 0;
            if (back->VertAlignment() == vaBottom || back->VertAlignment() == vaMiddle) oy = H % PH - PH;
            if (back->VertAlignment() == vaMiddle) oy /= 2;

            // Stored offsets may be extreme: the start is found in closed form, and tiles that lie
            // wholly above or left of the buffer are skipped, since they change no pixel.
            const std::int64_t firstX =
                painting::FirstVisibleTile(PW, painting::TileStartWide(PW, back->OffsetX() + ox));
            for (std::int64_t y = painting::FirstVisibleTile(PH, painting::TileStartWide(PH, back->OffsetY() + oy));
                 y < H; y += PH) {
                for (std::int64_t x = firstX; x < W; x += PW)
                    canvas->Draw(static_cast<int>(x), static_cast<int>(y), picture);
            }
            break;
        }
        case dsStretch:
            canvas->StretchDraw(BitmapRect(buffer), picture);
            break;
        }
    }

    if (bar->Border() != clNone) {
        canvas->Brush()->SetColor(bar->Border());
        canvas->FrameRect(BitmapRect(buffer));
    }
}

void DrawBarPicture(IVelbrantIntf* Intf) {
    TKvBarPicture* bp = Intf->GetBar()->BarPicture();
    TBitmap* picture = bp->Picture();
    if (picture->Empty()) return;
    std::int32_t x = 0, y = 0;
    bp->CalcPosition(x, y);
    Intf->GetBarProtected()->GetBuffer()->Canvas()->Draw(x, y, picture);
}

void DrawBarCaption(IVelbrantIntf* Intf, TRect R) {
    TKvBar* bar = Intf->GetBar();
    TKvBarCaption* caption = bar->BarCaption();
    TKvBarProtected* state = Intf->GetBarProtected();
    TCanvas* canvas = state->GetBuffer()->Canvas();

    if (!canvas->Font()->SameAs(*caption->Font())) canvas->Font()->Assign(caption->Font());
    const HDC dc = canvas->Handle();
    const std::string& text = caption->Caption();
    if (text.empty()) {
        // Nothing to write; the background mode ends opaque all the same.
        SetBkMode(dc, OPAQUE);
        return;
    }

    const std::int32_t angle = caption->Direction() == dUpToDown ? -90 : 90;
    OwnedGdiObject<HFONT> rotated(CreateRotatedFont(*canvas->Font(), angle));
    // The mode goes back to opaque on every exit; before that the canvas's own font goes back in,
    // and only then is the rotated font deleted.
    OnExit opaque([dc] { SetBkMode(dc, OPAQUE); });
    if (!rotated) return; // without a rotated font the caption cannot be written along the bar
    SelectionGuard selected(dc, rotated.Get());

    TSize extent{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
    const std::int64_t cx = extent.cx;
    const std::int64_t cy = extent.cy;

    std::int64_t x = RoundedHalf(std::int64_t{bar->Width()} - cy);
    SetBkMode(dc, TRANSPARENT);
    TRect clip = R;
    clip.Bottom = Clamp32(std::int64_t{R.Bottom} + 1);

    const std::int64_t height = state->BarHeight();
    std::int64_t y = 0;
    switch (caption->Alignment()) {
    case vaTop:
        y = std::int64_t{caption->OffsetY()} + cx;
        break;
    case vaBottom:
        y = height - caption->OffsetY();
        // The caption ends above a bottom-aligned picture.
        if (bar->BarPicture()->VertAlignment() == vaBottom) y -= bar->BarPicture()->Picture()->Height();
        break;
    case vaMiddle:
        y = RoundedHalf(height + cx);
        break;
    }
    if (caption->Direction() == dUpToDown) {
        y -= cx;
        x += cy + 1;
    }

    const std::int64_t depth = caption->Depth();
    auto write = [&](TColor color, std::int64_t atX, std::int64_t atY) {
        if (canvas->OnChanging) canvas->OnChanging(canvas);
        SetTextColor(dc, ColorToRGB(color));
        ExtTextOutA(dc, Clamp32(atX), Clamp32(atY), ETO_CLIPPED, &clip, text.data(), static_cast<UINT>(text.size()),
                    nullptr);
        if (canvas->OnChange) canvas->OnChange(canvas);
    };
    if (caption->HighlightColor() != clNone) write(caption->HighlightColor(), x - depth, y + depth);
    if (caption->ShadowColor() != clNone) write(caption->ShadowColor(), x + depth, y - depth);
    write(caption->Font()->Color(), x, y);
}

void CopyFromBuffer(IVelbrantIntf* Intf, TCanvas* ACanvas, TRect Dest, TRect Source) {
    TBitmap* buffer = Intf->GetBarProtected()->GetBuffer();
    ACanvas->CopyRect(Dest, buffer->Canvas(), Source);
}

void DrawBarSlice(IVelbrantIntf* Intf, TMenuItem* Item, TCanvas* ACanvas, TRect ARect, HWND Window) {
    (void)Item;
    TKvBarProtected* state = Intf->GetBarProtected();
    TKvBar* bar = Intf->GetBar();

    // 1. The bar is as high as the menu window's client area.
    if (state->Measuring()) {
        TRect client{};
        if (GetClientRect(Window, &client)) state->SetBarHeight(RectHeight(client));
    }

    // 2, 3. Fit the buffer; a change of size makes it invalid.
    TBitmap* buffer = state->GetBuffer();
    if (state->Measuring()) {
        state->SetMeasuring(false);
        const int width = bar->Width();
        const int height = state->BarHeight();
        if (buffer->Width() != width || buffer->Height() != height) {
            state->SetBufferValid(false);
            try {
                buffer->SetSize(width, height);
            } catch (const EOutOfResources&) {
                // A bar of this size cannot be buffered (a negative or absurd width or height):
                // there is nothing to paint or copy.
                return;
            }
        }
    }

    // 4. Where the copy lands: the item's rows, or the whole bar after a repaint.
    const TRect whole = BitmapRect(buffer);
    TRect dest = state->BufferValid() ? ARect : whole;
    if (painting::BarSideIn(bar, Intf->GetMenu()) == sRight)
        dest = OffsetRect(dest, Wrap32(std::int64_t{RectWidth(ARect)} - bar->Width()), 0);

    // 5. A valid buffer only gives the item its own rows.
    if (state->BufferValid()) {
        CopyFromBuffer(Intf, ACanvas, dest, ARect);
        return;
    }

    // 6. Repaint the buffer, then copy all of it.
    TMenu* sender = Intf->GetMenu();
    // Each event gets the canvas of the buffer that is there when it is raised: a handler may
    // free the buffer (FreeDoubleBuffer), and the next one must not draw on the freed canvas.
    auto liveCanvas = [state] { return state->GetBuffer()->Canvas(); };
    bool defaultDraw = true;
    if (const TOnBeforeDrawBarEvent before = Intf->GetOnBeforeDrawBar()) before(sender, liveCanvas(), whole, defaultDraw);
    if (defaultDraw) {
        TBarParts parts = AllBarParts;
        if (const TOnAdvancedBeforeDrawBarEvent advanced = Intf->GetOnAdvancedBeforeDrawBar())
            advanced(sender, liveCanvas(), whole, parts);
        if (parts.Contains(bpGradient)) DrawBarGradient(Intf, whole);
        if (parts.Contains(bpBackPicture)) DrawBarBackPicture(Intf);
        if (parts.Contains(bpPicture)) DrawBarPicture(Intf);
        if (parts.Contains(bpCaption)) DrawBarCaption(Intf, whole);
    }
    CopyFromBuffer(Intf, ACanvas, dest, whole);
    if (const TOnAfterDrawBarEvent after = Intf->GetOnAfterDrawBar()) after(sender, liveCanvas(), whole);
    state->SetBufferValid(true);
}

} // namespace vb
