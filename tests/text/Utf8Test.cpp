// UTF-8 decoding of text strings.
#include "platform/text/TextLayout.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

struct DecodeCase {
    const char* Name;
    std::string Bytes;
    std::u32string Expected;
};

TEST(Utf8, DecodesWellFormedAndReplacesMalformedSequences) {
    const char32_t R = kReplacementChar;
    // Each rejected byte yields one replacement, so the three bytes of an encoded surrogate give
    // three. A valid byte after a broken sequence survives, as x does after E2. Literals are split
    // before a or b because a hex escape would swallow those letters.
    const DecodeCase cases[] = {
        {"ascii", "Menu", U"Menu"},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"lone continuation", "\x80" "a", std::u32string{R, U'a'}},
        {"cut sequence at end", "a\xE2\x82", std::u32string{U'a', R, R}},
        {"overlong slash", "\xC0\xAF", std::u32string{R, R}},
        {"overlong three", "\xE0\x80\xAF", std::u32string{R, R, R}},
        {"surrogate", "\xED\xA0\x80", std::u32string{R, R, R}},
        {"beyond unicode", "\xF4\x90\x80\x80", std::u32string{R, R, R, R}},
        {"bad lead", "\xFF" "b", std::u32string{R, U'b'}},
        {"interrupted", "\xE2" "x", std::u32string{R, U'x'}},
        {"empty", "", U""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DecodeUtf8(c.Bytes), c.Expected);
        // The length counts code points, with replacements included, and must agree with what
        // decoding yields.
        EXPECT_EQ(Utf8Length(c.Bytes), c.Expected.size());
    }
}

TEST(Utf8, EncodingRoundTrips) {
    const std::u32string text = U"A\u00E9\u20AC\U0001F600";
    std::string bytes;
    for (char32_t c : text) AppendUtf8(bytes, c);
    EXPECT_EQ(bytes, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(DecodeUtf8(bytes), text);
    std::string bad;
    // Neither value can be encoded, so a single replacement character is written for each. Raw
    // surrogate bytes would decode to three replacements and fail the comparison.
    AppendUtf8(bad, 0xD800);
    AppendUtf8(bad, 0x110000);
    EXPECT_EQ(DecodeUtf8(bad), (std::u32string{kReplacementChar, kReplacementChar}));
}

} // namespace
} // namespace vb
