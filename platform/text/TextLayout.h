#pragma once
// Text layout: UTF-8 decoding, character positions and extents along the writing direction.
//
// Positions and extents are in the text's own frame: cx runs along the writing direction and cy
// across it (the cell height), the same for an upright and a rotated font.
#include "platform/graphics/Geometry.h"
#include "platform/text/Font.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point at text[offset]; advances offset past it. A malformed or cut sequence,
// an overlong form or a surrogate becomes U+FFFD and consumes one byte.
char32_t DecodeUtf8At(std::string_view text, std::size_t& offset);
std::u32string DecodeUtf8(std::string_view text);
// The number of code points in text, counted as DecodeUtf8 does.
std::size_t Utf8Length(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);

struct TextChar {
    std::uint32_t ByteOffset = 0;  // where the character starts in the UTF-8 text
    std::uint32_t ByteLength = 0;
    char32_t CodePoint = 0;
    // Distance of its left edge from the reference point, along the text, in the visual line.
    std::int32_t Position = 0;
    // Its width: its glyph's advance, or its share of the cluster of glyphs it was shaped into.
    std::int32_t Advance = 0;
};

// Text that is not ASCII-only is shaped: the characters are put in visual order by their
// bidirectional levels (the paragraph reads right to left when rightToLeft is set), each run of
// one script and face is shaped (ligatures, kerning, marks, joining, reordering), and characters
// the font lacks come from the best installed font that has them. ASCII-only text read left to
// right keeps one glyph per character at its hinted advance, with no kerning, as the classic
// text calls draw it. Every call below measures exactly what DrawText draws.

// One entry per code point, in logical order.
std::vector<TextChar> LayoutText(const Font& font, std::string_view text, bool rightToLeft = false);
// The advance of each code point.
std::vector<std::int32_t> CharAdvances(const Font& font, std::string_view text, bool rightToLeft = false);
// cx: the width along the writing direction; cy: the cell height across it.
TSize TextExtent(const Font& font, std::string_view text, bool rightToLeft = false);
std::int32_t TextWidth(const Font& font, std::string_view text, bool rightToLeft = false);
// How many leading code points (logical order) fit into maxExtent pixels along the writing direction.
std::size_t FitCharCount(const Font& font, std::string_view text, std::int32_t maxExtent, bool rightToLeft = false);

} // namespace vb
