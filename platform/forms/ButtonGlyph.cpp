/*
 * Measures, draws and places the glyph of a button whose bitmap is a strip of one to four equal
 * images side by side. GlyphSize gives the size of one image, which the caller passes to
 * LayOutGlyphButton for the positions and which DrawGlyph works out again to find its image in the
 * strip. Nothing is kept between calls, so layout and drawing must be given the same image count.
 */
#include "platform/forms/ButtonGlyph.h"

#include "platform/graphics/Color.h"

#include <algorithm>

namespace vb {

// A missing or empty bitmap gives 0 x 0, which DrawGlyph and the layout take as no glyph. A strip
// 32 wide with 2 images gives 16; a remainder of the division is left undrawn at the right.
TSize GlyphSize(const TBitmap* Glyph, int NumGlyphs) {
    if (!Glyph || Glyph->Empty()) return {0, 0};
    return {Glyph->Width() / std::clamp(NumGlyphs, 1, 4), Glyph->Height()};
}

void DrawGlyph(HDC DC, const TBitmap* Glyph, int NumGlyphs, GlyphState State, TPoint At) {
    const TSize size = GlyphSize(Glyph, NumGlyphs);
    if (size.cx <= 0 || size.cy <= 0) return;
    const int count = std::clamp(NumGlyphs, 1, 4);
    int image = static_cast<int>(State);
    // Images a strip lacks: clicked and down look up; disabled is embossed from up.
    const bool emboss = State == GlyphState::Disabled && count < 2;
    // The state's number is the image index. Down without an image of its own borrows image 2 from
    // a strip of three; other states fall back to image 0.
    if (image >= count) image = State == GlyphState::Down && count >= 3 ? 2 : 0;
    if (emboss) image = 0;
    const Surface& pixels = Glyph->Pixels();
    // One pixel of the first image sets the transparent colour for all images. The mask drops the
    // top byte, so that only the colour is compared.
    const Pixel transparent = pixels.At(0, size.cy - 1) & 0xFFFFFF;
    const int left = image * size.cx;
    auto each = [&](auto&& Paint) {
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                const Pixel p = pixels.At(left + x, y) & 0xFFFFFF;
                if (p != transparent) Paint(x, y, p);
            }
    };
    if (!emboss) {
        each([&](int X, int Y, Pixel P) { SetPixel(DC, At.X + X, At.Y + Y, ColorToRGB(PixelToColor(P))); });
        return;
    }
    // Embossed: the darker pixels once in the highlight one pixel down and right, then in the shadow.
    auto dark = [](Pixel P) {
        const int r = (P >> 16) & 0xFF, g = (P >> 8) & 0xFF, b = P & 0xFF;
        // Weighted brightness times 100, compared with 192. Green 0x008000 gives 128 * 59 = 7552,
        // below 19200, and is embossed; yellow 0xFFFF00 gives 22695 and is left out.
        return r * 30 + g * 59 + b * 11 < 192 * 100;
    };
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    // All highlights come before any shadow, or a highlight would cover the shadow of its lower
    // right neighbour. They reach one pixel past the image at the right and bottom.
    each([&](int X, int Y, Pixel P) {
        if (dark(P)) SetPixel(DC, At.X + X + 1, At.Y + Y + 1, light);
    });
    each([&](int X, int Y, Pixel P) {
        if (dark(P)) SetPixel(DC, At.X + X, At.Y + Y, shadow);
    });
}

GlyphLayout LayOutGlyphButton(HDC DC, const TRect& Client, const std::string& Caption, TSize Glyph,
                              TButtonLayout Layout, int Margin, int Spacing) {
    TSize text{0, 0};
    if (!Caption.empty()) {
        TRect measured{0, 0, Client.Width(), 0};
        DrawTextA(DC, Caption.c_str(), static_cast<int>(Caption.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
        text = {measured.Width(), measured.Height()};
    }
    const bool across = Layout == blGlyphLeft || Layout == blGlyphRight;
    const int room = across ? Client.Width() : Client.Height();
    const int glyphLength = across ? Glyph.cx : Glyph.cy;
    const int textLength = across ? text.cx : text.cy;
    // With only one part to place there is no gap, and a Spacing of -1 must not claim a share of
    // the room.
    if (glyphLength == 0 || textLength == 0) Spacing = 0;
    // The margin and the spacing: given, or shared out of the free room.
    int margin = Margin, spacing = Spacing;
    // With room 67, glyph 16 and text 20, spacing 4 gives a margin of (67 - 40) / 2 = 13; both at
    // -1 give 31 / 3 = 10 each; margin 5 with spacing -1 gives a gap of 13. Without enough room
    // the computed values stop at 0 and the content runs over the edge.
    if (margin < 0) {
        if (spacing < 0) {
            spacing = std::max(0, (room - glyphLength - textLength) / 3);
            margin = spacing;
        } else {
            margin = std::max(0, (room - glyphLength - spacing - textLength) / 2);
        }
    } else if (spacing < 0) {
        spacing = std::max(0, (room - margin - glyphLength - textLength) / 2);
    }
    GlyphLayout out;
    const int glyphAcrossCentre = across ? Client.Top + (Client.Height() - Glyph.cy) / 2 : Client.Left + (Client.Width() - Glyph.cx) / 2;
    const int textAcrossCentre = across ? Client.Top + (Client.Height() - text.cy) / 2 : Client.Left + (Client.Width() - text.cx) / 2;
    const int start = across ? Client.Left : Client.Top;
    const int end = across ? Client.Right : Client.Bottom;
    int glyphAt = 0, textAt = 0;
    if (Layout == blGlyphLeft || Layout == blGlyphTop) {
        glyphAt = start + margin;
        textAt = glyphAt + glyphLength + spacing;
    } else {
        // Here the margin counts from the far edge. With Client from 4 to 71, margin 13 and
        // spacing 4, the glyph starts at 42 and the text at 18.
        glyphAt = end - margin - glyphLength;
        textAt = glyphAt - spacing - textLength;
    }
    if (across) {
        out.GlyphAt = {glyphAt, glyphAcrossCentre};
        out.TextRect = {textAt, textAcrossCentre, textAt + text.cx, textAcrossCentre + text.cy};
    } else {
        out.GlyphAt = {glyphAcrossCentre, glyphAt};
        out.TextRect = {textAcrossCentre, textAt, textAcrossCentre + text.cx, textAt + text.cy};
    }
    return out;
}

} // namespace vb
