#pragma once
// The glyph and caption of speed buttons and bitmap buttons. A glyph
// bitmap holds NumGlyphs images side by side: up, disabled, clicked, down; a missing disabled image
// is made from the up one, embossed. The bitmap's lower-left pixel is its transparent colour.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Geometry.h"

#include <string>

namespace vb {

enum TButtonLayout : int { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class GlyphState { Up, Disabled, Clicked, Down };

// The size of one image (empty for no glyph).
TSize GlyphSize(const TBitmap* Glyph, int NumGlyphs);
// Draws the image for State with its top-left corner at At, leaving out the transparent colour.
void DrawGlyph(HDC DC, const TBitmap* Glyph, int NumGlyphs, GlyphState State, TPoint At);

// Where the glyph and the caption go in Client, as the platform's buttons place them: beside or
// above each other by Layout, Margin pixels from the edge (-1: the pair centred) and Spacing
// pixels apart (-1: the free room shared evenly). The DC's font measures the caption.
struct GlyphLayout {
    TPoint GlyphAt{0, 0};
    TRect TextRect{0, 0, 0, 0};
};
GlyphLayout LayOutGlyphButton(HDC DC, const TRect& Client, const std::string& Caption, TSize Glyph,
                              TButtonLayout Layout, int Margin, int Spacing);

} // namespace vb
