/*
 * Converts between UTF-8 and code points and measures text in a font. The measuring calls take one
 * of two paths: ASCII text read left to right adds up the advance the font's Lookup gives for each
 * character, while other text, or text read right to left, goes through Shape and uses its
 * characters and width. The decoding calls all rest on DecodeUtf8At, which moves an offset through
 * the bytes. Sums are kept in 64 bits and clamped only when handed out.
 */
#include "platform/text/TextLayout.h"

#include "platform/text/private/FontInternals.h"

namespace vb {

// The offset must be below text.size(), because the lead byte is read unchecked. Every path moves
// it on by at least one byte, and that is what ends the loops built on this call.
char32_t DecodeUtf8At(std::string_view text, std::size_t& offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    int length = 0;
    char32_t cp = 0, minimum = 0;
    // C0 and C1 could only begin overlong forms and F5 upward would pass U+10FFFF, so they fall
    // through to the replacement along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++offset;
        return kReplacementChar;
    }
    // Subtracting from the size cannot wrap, since offset is below it, and this check keeps the
    // continuation reads below in range.
    if (text.size() - offset < static_cast<std::size_t>(length)) {
        ++offset;
        return kReplacementChar;
    }
    for (int i = 1; i < length; ++i) {
        unsigned char b = byte(offset + i);
        if ((b & 0xC0) != 0x80) {
            ++offset;
            return kReplacementChar;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 gets this far with the value 0, below its minimum of 0x800. Only one byte is
    // consumed, so the two that follow yield a replacement each.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++offset;
        return kReplacementChar;
    }
    offset += static_cast<std::size_t>(length);
    return cp;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(DecodeUtf8At(text, i));
    return out;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) DecodeUtf8At(text, i);
    return n;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Values UTF-8 cannot carry are swapped first, so the branches below need no error case.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::vector<TextChar> LayoutText(const Font& font, std::string_view text, bool rightToLeft) {
    Font::Impl& impl = font.Internals();
    if (rightToLeft || !text_detail::IsAsciiText(text)) return impl.Shape(text, rightToLeft).Chars;
    std::vector<TextChar> chars;
    chars.reserve(text.size());
    std::int64_t pen = 0;
    for (std::size_t i = 0; i < text.size();) {
        TextChar c;
        c.ByteOffset = static_cast<std::uint32_t>(i);
        c.CodePoint = DecodeUtf8At(text, i);
        // The decoder has moved i, so the difference is the length it consumed.
        c.ByteLength = static_cast<std::uint32_t>(i - c.ByteOffset);
        c.Advance = impl.Lookup(c.CodePoint).Advance;
        c.Position = Clamp32(pen);
        pen += c.Advance;
        chars.push_back(c);
    }
    return chars;
}

std::vector<std::int32_t> CharAdvances(const Font& font, std::string_view text, bool rightToLeft) {
    Font::Impl& impl = font.Internals();
    std::vector<std::int32_t> advances;
    if (rightToLeft || !text_detail::IsAsciiText(text)) {
        for (const TextChar& c : impl.Shape(text, rightToLeft).Chars) advances.push_back(c.Advance);
        return advances;
    }
    advances.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) advances.push_back(impl.Lookup(text_detail::NextCodePoint(text, i)).Advance);
    return advances;
}

std::int32_t TextWidth(const Font& font, std::string_view text, bool rightToLeft) {
    Font::Impl& impl = font.Internals();
    if (rightToLeft) return impl.Shape(text, true).Width;
    // One pass: ASCII adds up its advances, anything else is shaped.
    std::int64_t width = 0;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The partial sum is dropped here, because shaping has to see the whole text.
        if (byte >= 0x80) return impl.Shape(text, false).Width;
        width += impl.Lookup(byte).Advance;
    }
    return Clamp32(width);
}

TSize TextExtent(const Font& font, std::string_view text, bool rightToLeft) {
    return {TextWidth(font, text, rightToLeft), font.Metrics().Height};
}

// With advances 6, 6, 6 and a limit of 13 the sums are 6, 12, 18, so the answer is 2. A negative
// limit fits nothing unless an advance is negative.
std::size_t FitCharCount(const Font& font, std::string_view text, std::int32_t maxExtent, bool rightToLeft) {
    Font::Impl& impl = font.Internals();
    std::int64_t width = 0;
    std::size_t count = 0;
    if (rightToLeft || !text_detail::IsAsciiText(text)) {
        for (const TextChar& c : impl.Shape(text, rightToLeft).Chars) {
            width += c.Advance;
            if (width > maxExtent) break;
            ++count;
        }
        return count;
    }
    for (std::size_t i = 0; i < text.size(); ++count) {
        width += impl.Lookup(text_detail::NextCodePoint(text, i)).Advance;
        // Leaving by break skips the loop's ++count, so the character that overflowed is not
        // counted.
        if (width > maxExtent) break;
    }
    return count;
}

} // namespace vb
