#pragma once
// Text layout: UTF-8 decoding, character positions and extents along the writing direction.
//
// Positions and extents are in the text's own frame: cx runs along the writing direction and cy
// across it (the cell height), the same for an upright and a rotated font. Characters advance by
// the hinted advance of their glyph (no kerning), as the classic text calls do.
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
    std::int32_t Position = 0;     // distance of its start from the reference point, along the text
    std::int32_t Advance = 0;
};

// One entry per code point, in order.
std::vector<TextChar> LayoutText(const Font& font, std::string_view text);
// The advance of each code point.
std::vector<std::int32_t> CharAdvances(const Font& font, std::string_view text);
// cx: the sum of the advances along the writing direction; cy: the cell height across it.
TSize TextExtent(const Font& font, std::string_view text);
std::int32_t TextWidth(const Font& font, std::string_view text);
// How many leading code points fit into maxExtent pixels along the writing direction.
std::size_t FitCharCount(const Font& font, std::string_view text, std::int32_t maxExtent);

} // namespace vb
