// The glyph caches are pure: text drawn after they were filled, trimmed or rebuilt has the same
// pixels as text drawn from a fresh font.
#include "TextFixture.h"
#include "platform/text/private/FontInternals.h"
#include "platform/text/TextLayout.h"

#include <malloc.h>

#include <string>

namespace vb::test {
namespace {

// Latin-1 letters as UTF-8: distinct glyphs that are not ASCII.
std::string LatinLetters() {
    std::string s;
    for (char32_t c = 0xC0; c <= 0xFF; ++c) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return s;
}

// Shaped lines are kept within a budget of bytes, not of lines: a thousand long lines would
// otherwise all stay.
TEST(GlyphCache, ShapedLinesAreBoundedInBytes) {
    FontPtr font = MakeFont("DejaVu Sans", -11);
    const std::string letters = LatinLetters();
    std::string base;
    while (base.size() < 2000) base += letters;
    const std::size_t heapBefore = mallinfo2().uordblks;
    for (int i = 0; i < 200; ++i) {
        const std::vector<TextChar> chars = LayoutText(*font, std::to_string(i) + base, false);
        ASSERT_GT(chars.size(), 1000u);
    }
    const std::size_t heapAfter = mallinfo2().uordblks;
    EXPECT_LE(font->Internals().ShapedBytes.Own(), text_detail::kShapedBudgetBytes);
    // Where the heap is the C library's own (not a sanitizer's), it says the same.
    if (heapBefore > 0 && heapAfter > heapBefore) {
        EXPECT_LT(heapAfter - heapBefore, text_detail::kShapedBudgetBytes * 2);
    }
}

TEST(GlyphCache, TextDrawsTheSameAfterTheCacheIsTrimmed) {
    // Huge glyphs overflow the cache's budget quickly; the next draw empties it first.
    FontPtr font = MakeFont("DejaVu Sans", -1000);
    const TSize extent = TextExtent(*font, "Ag");
    const Surface before = Render(*font, {0, 0}, "Ag", extent.cx, extent.cy);
    Surface scratch(8, 8, kPaper);
    for (int round = 0; round < 2; ++round) DrawText(scratch, *font, {0, 0}, LatinLetters(), {.Color = kInk});
    const Surface after = Render(*font, {0, 0}, "Ag", extent.cx, extent.cy);
    ASSERT_GT(InkCount(before), 0);
    EXPECT_TRUE(before == after);
}

TEST(GlyphCache, RepeatedAndClippedDrawsMatchTheFirst) {
    // Upright and quarter-turned fonts, whole and cut by a clip: the second draw of a string
    // comes from the cache and must not differ from the first.
    for (std::int32_t escapement : {0, 900, 2700}) {
        SCOPED_TRACE(escapement);
        FontPtr font = MakeFont("Tahoma", -11, escapement);
        const TPoint ref{60, 60};
        const TRect clip{55, 50, 75, 70};
        const Surface first = Render(*font, ref, "Menu &Caption", 160, 160);
        const Surface firstClipped = Render(*font, ref, "Menu &Caption", 160, 160, clip);
        EXPECT_TRUE(Render(*font, ref, "Menu &Caption", 160, 160) == first);
        EXPECT_TRUE(Render(*font, ref, "Menu &Caption", 160, 160, clip) == firstClipped);
        // The clipped draw is exactly the whole draw inside the clip.
        for (std::int32_t y = 0; y < 160; ++y)
            for (std::int32_t x = 0; x < 160; ++x)
                ASSERT_EQ(firstClipped.At(x, y), clip.Contains({x, y}) ? first.At(x, y) : kPaper) << x << "," << y;
    }
}

TEST(GlyphCache, TargetsOfOtherWidthsGetTheSamePixels) {
    // Glyph pixels are placed by row offsets made for one target width; a target of another
    // width must not reuse them.
    FontPtr font = MakeFont("Tahoma", -11);
    const TPoint ref{4, 3};
    const Surface wide = Render(*font, ref, "Menu Wxyz", 160, 20);
    for (std::int32_t width : {97, 61, 160, 97}) {
        SCOPED_TRACE(width);
        const Surface other = Render(*font, ref, "Menu Wxyz", width, 20);
        for (std::int32_t y = 0; y < 20; ++y)
            for (std::int32_t x = 0; x < width; ++x) ASSERT_EQ(other.At(x, y), wide.At(x, y)) << x << "," << y;
    }
    EXPECT_GT(InkCount(wide), 0);
}

} // namespace
} // namespace vb::test
