#pragma once
// Drawing text into a surface at a reference point, at the font's escapement.
//
// The reference point is the top-left corner of the text cell in the text's own frame. A point
// `along` the writing direction and `across` it (downwards in upright text) lies at
//   X + along * cos(a) + across * sin(a),  Y - along * sin(a) + across * cos(a)
// for the escapement a. So at 0 degrees the cell covers columns X .. X + cx and rows Y .. Y + cy;
// at 90 the text runs upwards and its cell covers columns X .. X + cy and rows Y - cx .. Y; at 270
// (or -90) it runs downwards and covers columns X - cy .. X and rows Y .. Y + cx (right and bottom
// exclusive). Multiples of 90 degrees are pixel-exact rotations of the upright text; other angles
// rotate the outlines.
//
// Every call clips to the surface and to the clip given: one rectangle, or the disjoint
// rectangles of a region. Underline and strike-out lines are drawn when the font asks for them,
// and rotate with the text.
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"
#include "platform/text/Font.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vb {

struct TextPaint {
    TColor Color = clBlack;   // RGB, or a system colour resolved through ColorToRGB
    // Fills the text cell (along the whole extent, across the cell height) before the glyphs.
    bool Opaque = false;
    TColor Background = clWhite;
    // When not empty: the advance of each code point, replacing the font's (missing entries keep
    // the font's advance). The cell extent then is their sum. In shaped text each cluster of
    // glyphs moves by the advances of its characters, in visual order.
    std::span<const std::int32_t> Advances;
    // The paragraph reads right to left (bidirectional order); see TextLayout.h.
    bool RightToLeft = false;
};

// A clip: the whole surface, one rectangle, or a list of disjoint rectangles (an empty list
// clips everything away).
class TextClip {
public:
    TextClip() = default;                         // the whole surface
    TextClip(const TRect& rect) : rect_(rect), hasRect_(true) {}
    TextClip(std::span<const TRect> rects) : rects_(rects), hasRects_(true) {}
    // The region must outlive the clip.
    TextClip(const Region& region) : rects_(region.Rects()), hasRects_(true) {}
    TextClip(const TRect& rect, std::span<const TRect> rects) : rect_(rect), rects_(rects), hasRect_(true), hasRects_(true) {}

    bool HasRect() const { return hasRect_; }
    bool HasRects() const { return hasRects_; }
    const TRect& Rect() const { return rect_; }
    std::span<const TRect> Rects() const { return rects_; }

private:
    TRect rect_{};
    std::span<const TRect> rects_{};
    bool hasRect_ = false;
    bool hasRects_ = false;
};

enum class TextLine { Underline, StrikeOut };

// Draws text with its cell's top-left corner (in the text frame) at ref. Returns the extent
// drawn: cx along the writing direction, cy across it.
TSize DrawText(Surface& target, const Font& font, TPoint ref, std::string_view text, const TextPaint& paint,
               const TextClip& clip = {});

// The device point `along` and `across` from ref in the font's text frame, rounded to pixels.
TPoint TextFramePoint(const Font& font, TPoint ref, std::int32_t along, std::int32_t across);
// The smallest device rectangle holding the text cell of the given extent.
TRect TextCellBounds(const Font& font, TPoint ref, TSize extent);
// Fills the part of the text frame from `from` to `to` along, and the whole cell height across.
void FillTextCell(Surface& target, const Font& font, TPoint ref, std::int32_t from, std::int32_t to, TColor color,
                  const TextClip& clip = {});
// Draws the font's underline or strike-out line from `from` to `to` along the text, whether or
// not the font asks for it (the mnemonic underline of menu captions uses it).
void DrawTextLine(Surface& target, const Font& font, TPoint ref, std::int32_t from, std::int32_t to, TextLine line,
                  TColor color, const TextClip& clip = {});

} // namespace vb
