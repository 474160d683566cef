/*
 * Builds message text from a format string and typed arguments, and reads integers back from text.
 * Format walks the string once, takes the arguments in order, renders each into a piece and pads
 * that piece to its width. Malformed input to Format or the integer parsers raises EConvertError.
 * ShortForMessage refuses nothing: it turns whatever bytes it gets into something short enough to
 * quote.
 */
#include "platform/core/Format.h"

#include "platform/core/Exceptions.h"

#include <charconv>
#include <limits>

namespace vb {
namespace {

[[noreturn]] void badFormat(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// Writes the digits backwards from the end of the buffer, lowest first. A 64-bit value takes at
// most 20 decimal digits, so 24 bytes suffice. Zero passes the loop once and gives "0".
std::string toDigits(std::uint64_t v, int base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = digits[v % static_cast<std::uint64_t>(base)];
        v /= static_cast<std::uint64_t>(base);
    } while (v != 0);
    return std::string(p, end);
}

} // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= format.size()) badFormat(format);
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false, zero = false;
        if (format[i] == '-') { left = true; ++i; }
        if (i < format.size() && format[i] == '0') { zero = true; ++i; }
        std::size_t width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            width = width * 10 + static_cast<std::size_t>(format[i] - '0');
            // Tested at each digit, so a long run of digits can neither overflow width nor ask for
            // huge padding.
            if (width > 1024) badFormat(format);
            ++i;
        }
        // Catches a string that ends inside a conversion, as "%-5" does, and a conversion with no
        // argument left. Arguments left over at the end are not an error.
        if (i >= format.size() || next == args.end()) badFormat(format);
        char conv = format[i];
        const auto& value = (next++)->Value();
        std::string piece;
        switch (conv) {
        case 's':
            if (!std::holds_alternative<std::string>(value)) badFormat(format);
            piece = std::get<std::string>(value);
            break;
        case 'd':
        case 'u':
        case 'x':
        case 'X': {
            if (!std::holds_alternative<std::int64_t>(value)) badFormat(format);
            std::int64_t v = std::get<std::int64_t>(value);
            if (conv == 'd') {
                // Negate through unsigned arithmetic so the smallest value cannot overflow.
                std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                piece = toDigits(mag, 10, false);
                if (v < 0) piece.insert(piece.begin(), '-');
            } else if (conv == 'u') {
                piece = toDigits(static_cast<std::uint64_t>(v), 10, false);
            } else {
                // Hexadecimal shows the 32-bit pattern for values that fit, as the platform's Format does.
                std::uint64_t bits = static_cast<std::uint64_t>(v);
                // An int of -1 was widened to 64 bits when stored, so the mask gives "ffffffff"
                // rather than sixteen digits; 0x100000000 lies outside the range and keeps all of
                // its digits.
                if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::uint32_t>::max())
                    bits &= 0xFFFFFFFFu;
                piece = toDigits(bits, 16, conv == 'X');
            }
            break;
        }
        default:
            badFormat(format);
        }
        if (piece.size() < width) {
            std::size_t pad = width - piece.size();
            if (left)
                piece.append(pad, ' ');
            else if (zero && conv != 's') {
                // Zeros go between the sign and the digits: -42 under "%06d" gets a pad of 3 at
                // position 1, giving "-00042".
                std::size_t at = (!piece.empty() && piece[0] == '-') ? 1 : 0;
                piece.insert(at, pad, '0');
            } else
                piece.insert(0, pad, ' ');
        }
        out += piece;
    }
    return out;
}

std::string IntToStr(std::int64_t value) { return Format("%d", {static_cast<long long>(value)}); }

std::int64_t StrToInt64(std::string_view text) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    std::uint64_t mag = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), mag, base);
    // from_chars stops at the first character it cannot use, so the end pointer has to be checked:
    // "12a" parses as 12 but is refused. It takes no minus for an unsigned value, which refuses
    // "--5".
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    if (negative) {
        // The negative side reaches one further: 9223372036854775808 is accepted after a minus,
        // and 0 - mag then has exactly the bits of the smallest value.
        if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
        return static_cast<std::int64_t>(0 - mag);
    }
    if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return static_cast<std::int64_t>(mag);
}

int StrToInt(std::string_view text) {
    std::int64_t v = StrToInt64(text);
    // Hexadecimal literals up to $FFFFFFFF are 32-bit patterns, as the platform reads them.
    bool hex = text.find('$') != std::string_view::npos || text.find("0x") != std::string_view::npos;
    // So "$FFFFFFFF" is read as 4294967295 and returned as -1, while the decimal "4294967295"
    // raises the error below.
    if (hex && v >= 0 && v <= std::numeric_limits<std::uint32_t>::max())
        return static_cast<int>(static_cast<std::uint32_t>(v));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return static_cast<int>(v);
}

std::string ShortForMessage(std::string_view text) {
    constexpr std::size_t kMaxBytes = 60;
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < kMaxBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The length test comes first, so the loop below never reads past the end of text when a
        // sequence is cut short.
        bool valid = n > 0 && i + n <= text.size() && !(n == 2 && c < 0xC2) && !(n == 4 && c > 0xF4);
        for (std::size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid || (n == 1 && (c < 0x20 || c == 0x7F))) {
            // Only one byte is skipped, so decoding resumes at the very next byte.
            out += '?';
            ++i;
            continue;
        }
        // With 59 bytes written, a two-byte character is left off whole. The "..." comes on top of
        // the limit, so a result can reach 63 bytes.
        if (out.size() + n > kMaxBytes) break;
        out.append(text.substr(i, n));
        i += n;
    }
    if (i < text.size()) out += "...";
    return out;
}

} // namespace vb
