// Shaped text: bidirectional order, joining and reordering, marks, font fallback, and that
// measuring agrees with drawing. Shapes are checked against the same text drawn otherwise (piece
// by piece, upright against rotated), never against stored glyph images.
#include "TextFixture.h"

#include <vector>

namespace vb::test {
namespace {

// UTF-8 samples, spelled out so that the source stays ASCII.
const std::string kHebrew = "\xD7\xA4\xD7\xAA\xD7\x97 \xD7\xA7\xD7\x95\xD7\x91\xD7\xA5";   // open file
const std::string kArabic = "\xD9\x81\xD8\xAA\xD8\xAD \xD8\xA7\xD9\x84\xD9\x85\xD9\x84\xD9\x81";  // open the file
const std::string kArabicBeh = "\xD8\xA8";                                                  // one beh
const std::string kDevanagariKi = "\xE0\xA4\x95\xE0\xA4\xBF";                               // ka + vowel sign i
const std::string kDevanagari = "\xE0\xA4\xAB\xE0\xA4\xBC\xE0\xA4\xBE\xE0\xA4\x87\xE0\xA4\xB2 "
                                "\xE0\xA4\x96\xE0\xA5\x8B\xE0\xA4\xB2\xE0\xA5\x87\xE0\xA4\x82";  // open file
const std::string kChinese = "\xE6\x89\x93\xE5\xBC\x80\xE6\x96\x87\xE4\xBB\xB6";            // open file
const std::string kAlef = "\xD7\x90", kBet = "\xD7\x91";
const std::string kNoFont = "\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD";  // U+10FFFD twice: no font has it

FontPtr Tahoma(std::int32_t escapement = 0) { return MakeFont("Tahoma", -11, escapement); }

// The text drawn piece by piece, each piece at the end of the one before: what unshaped text
// would look like.
Surface PieceByPiece(const Font& font, TPoint ref, const std::vector<std::string>& pieces) {
    Surface s(200, 60, kPaper);
    for (const std::string& piece : pieces) ref.X += DrawText(s, font, ref, piece, {.Color = kInk}).cx;
    return s;
}

bool SamePixels(const Surface& a, const Surface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (std::int32_t y = 0; y < a.Height(); ++y)
        for (std::int32_t x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

const TextChar& CharAt(const std::vector<TextChar>& chars, std::size_t byteOffset) {
    for (const TextChar& c : chars)
        if (c.ByteOffset == byteOffset) return c;
    ADD_FAILURE() << "no character at byte " << byteOffset;
    return chars.front();
}

TEST(Shaping, RightToLeftScriptsRunFromRightToLeft) {
    FontPtr f = Tahoma();
    // Hebrew: the first character stands rightmost.
    std::vector<TextChar> chars = LayoutText(*f, kAlef + kBet);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_GT(chars[0].Position, chars[1].Position);
    EXPECT_EQ(chars[1].Position, 0);
    EXPECT_EQ(chars[0].Position + chars[0].Advance, TextWidth(*f, kAlef + kBet));
    // Mixed: "ab " then the Hebrew word reversed, then " cd", in a left-to-right paragraph.
    const std::string mixed = "ab " + kAlef + kBet + " cd";
    chars = LayoutText(*f, mixed);
    const TextChar &a = CharAt(chars, 0), &alef = CharAt(chars, 3), &bet = CharAt(chars, 5), &c = CharAt(chars, 8);
    EXPECT_LT(a.Position, bet.Position);
    EXPECT_LT(bet.Position, alef.Position);
    EXPECT_LT(alef.Position, c.Position);
    // The same text in a right-to-left paragraph: "cd" leftmost, "ab" rightmost.
    chars = LayoutText(*f, mixed, true);
    EXPECT_GT(CharAt(chars, 0).Position, CharAt(chars, 3).Position);
    EXPECT_LT(CharAt(chars, 8).Position, CharAt(chars, 5).Position);
    // An ASCII sentence read right to left puts its full stop on the left.
    chars = LayoutText(*f, "Open.", true);
    EXPECT_EQ(CharAt(chars, 4).Position, 0);
    EXPECT_GT(CharAt(chars, 0).Position, 0);
}

TEST(Shaping, ArabicLettersJoinAndDevanagariReorders) {
    FontPtr f = Tahoma();
    // Joined letters differ from the same letters drawn one by one (their isolated forms).
    const Surface joined = [&] {
        Surface s(200, 60, kPaper);
        DrawText(s, *f, {10, 10}, kArabicBeh + kArabicBeh + kArabicBeh, {.Color = kInk});
        return s;
    }();
    EXPECT_FALSE(SamePixels(joined, PieceByPiece(*f, {10, 10}, {kArabicBeh, kArabicBeh, kArabicBeh})));
    EXPECT_GT(InkCount(joined), 10);
    // The vowel sign i is written before the consonant it follows: its glyph moves left.
    const Surface shaped = [&] {
        Surface s(200, 60, kPaper);
        DrawText(s, *f, {10, 10}, kDevanagariKi, {.Color = kInk});
        return s;
    }();
    EXPECT_FALSE(SamePixels(shaped, PieceByPiece(*f, {10, 10}, {"\xE0\xA4\x95", "\xE0\xA4\xBF"})));
    // Both characters form one cluster and share its width, the consonant on the right of it.
    std::vector<TextChar> chars = LayoutText(*f, kDevanagariKi);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].Advance + chars[1].Advance, TextWidth(*f, kDevanagariKi));
    EXPECT_EQ(std::min(chars[0].Position, chars[1].Position), 0);
    // ASCII text is never shaped: the same pixels piece by piece.
    Surface ascii(200, 60, kPaper);
    DrawText(ascii, *f, {10, 10}, "AVAWA", {.Color = kInk});
    EXPECT_TRUE(SamePixels(ascii, PieceByPiece(*f, {10, 10}, {"A", "V", "A", "W", "A"})));
}

TEST(Shaping, CombiningMarksSitOnTheirBase) {
    FontPtr f = Tahoma();
    const std::string decomposed = "e\xCC\x81";  // e + combining acute
    EXPECT_EQ(TextWidth(*f, decomposed), TextWidth(*f, "e"));
    const TRect plain = InkBounds(Render(*f, {10, 10}, "e"));
    const TRect marked = InkBounds(Render(*f, {10, 10}, decomposed));
    EXPECT_LT(marked.Top, plain.Top);  // the accent above the e
    EXPECT_GE(marked.Left, plain.Left - 1);
    EXPECT_LE(marked.Right, plain.Right + 1);
}

TEST(Shaping, CharactersTheFontLacksComeFromAnInstalledFontThatHasThem) {
    FontPtr f = Tahoma();
    ASSERT_FALSE(f->HasGlyph(0x4E2D));
    for (const std::string& text : {kChinese, kDevanagari, kArabic, kHebrew}) {
        // Drawn from a fallback face: not the missing-glyph boxes of as many unknown characters.
        const Surface real = Render(*f, {10, 10}, text);
        std::string boxes;
        for (std::size_t i = 0; i < Utf8Length(text); ++i) boxes += "\xF4\x8F\xBF\xBD";
        EXPECT_FALSE(SamePixels(real, Render(*f, {10, 10}, boxes))) << text;
        EXPECT_GT(InkCount(real), 20) << text;
    }
    // A CJK character is about an em wide in its fallback face.
    const std::int32_t width = TextWidth(*f, kChinese);
    EXPECT_GE(width, 4 * 9);
    EXPECT_LE(width, 4 * 13);
    // Nothing has U+10FFFD: the font's own box stands in, and measuring still works.
    EXPECT_GT(TextWidth(*f, kNoFont), 0);
}

TEST(Shaping, MeasuringAgreesWithDrawing) {
    const FontPtr fonts[] = {Tahoma(), MakeFont("Tahoma", -16), MakeFont("Arial", -13, 0, kFontWeightBold),
                             MakeFont("MS Sans Serif", -11)};
    const std::string texts[] = {kHebrew, kArabic, kDevanagari, kChinese, "Open " + kHebrew + " (2)", kNoFont,
                                 "caf\xC3\xA9"};
    for (const FontPtr& f : fonts) {
        for (const std::string& text : texts) {
            for (const bool rtl : {false, true}) {
                Surface s(300, 80, kPaper);
                const TSize drawn = DrawText(s, *f, {20, 20}, text, {.Color = kInk, .RightToLeft = rtl});
                EXPECT_EQ(drawn, TextExtent(*f, text, rtl)) << text;
                std::int64_t sum = 0;
                for (std::int32_t a : CharAdvances(*f, text, rtl)) sum += a;
                EXPECT_EQ(sum, drawn.cx) << text;
                EXPECT_EQ(FitCharCount(*f, text, drawn.cx, rtl), Utf8Length(text)) << text;
                EXPECT_LT(FitCharCount(*f, text, drawn.cx - 1, rtl), Utf8Length(text)) << text;
                // The ink stays near the cell: marks and tall scripts may reach a little beyond it.
                const TRect ink = InkBounds(s);
                const std::int32_t slack = f->EmPixels() / 2 + 2;
                EXPECT_TRUE(ink.IsEmpty() || Inside(ink, {20 - slack, 20 - slack, 20 + drawn.cx + slack, 20 + drawn.cy + slack}))
                    << text << " " << Show(ink);
            }
        }
    }
}

TEST(Shaping, QuarterTurnsRotateTheUprightPixels) {
    // At 90 degrees the shaped text is its upright image turned counter-clockwise.
    FontPtr up = Tahoma(), turned = Tahoma(900);
    for (const std::string& text : {kArabic, kDevanagari, kChinese}) {
        Surface a(120, 40, kPaper), b(40, 120, kPaper);
        const TSize e = DrawText(a, *up, {5, 10}, text, {.Color = kInk});
        EXPECT_EQ(DrawText(b, *turned, {10, 115}, text, {.Color = kInk}), e);
        // Upright (x, y) lands on rotated (y, 124 - x) - 1 row: the reference maps (5,10) to (10,115).
        bool same = true;
        for (std::int32_t y = 0; y < 40 && same; ++y)
            for (std::int32_t x = 0; x < 120 && same; ++x) {
                const std::int32_t rx = y, ry = 119 - x;
                if (a.At(x, y) != b.At(rx, ry)) same = false;
            }
        EXPECT_TRUE(same) << text;
    }
}

TEST(Shaping, AdvancesGivenPerCharacterMoveWholeClusters) {
    FontPtr f = Tahoma();
    const std::vector<std::int32_t> advances(Utf8Length(kHebrew), 10);
    Surface s(200, 60, kPaper);
    const TSize e = DrawText(s, *f, {10, 10}, kHebrew, {.Color = kInk, .Advances = advances});
    EXPECT_EQ(e.cx, 10 * static_cast<std::int32_t>(advances.size()));
    const TRect ink = InkBounds(s);
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 10 + e.cx + 2);
    EXPECT_GT(ink.Width(), e.cx / 2);
}

TEST(Shaping, AFontOutlivesItsEngineAndKeepsTheFacesItFound) {
    FontPtr font;
    Surface before(200, 60, kPaper);
    {
        FontEngine engine;
        FontRequest r;
        r.FaceName = "Tahoma";
        r.Height = -11;
        font = engine.Realize(r);
        DrawText(before, *font, {10, 10}, kChinese, {.Color = kInk});
    }
    // The Chinese face was found while the engine lived; Devanagari is looked for now and not found.
    EXPECT_TRUE(SamePixels(Render(*font, {10, 10}, kChinese, 200, 60), before));
    const Surface devanagari = Render(*font, {10, 10}, kDevanagari, 200, 60);
    EXPECT_GT(InkCount(devanagari), 0);
    EXPECT_EQ(TextExtent(*font, kDevanagari).cy, font->Metrics().Height);
}

TEST(Shaping, BadAndOddTextIsSafe) {
    FontPtr f = Tahoma();
    const std::string texts[] = {"\xFF\xFE\xD7", "\xE2\x80\xAE" "abc", "\xE2\x80\x8F", std::string(2000, '\xD7') + "x",
                                 "\xCC\x81\xCC\x81", kHebrew + std::string("\0", 1) + kArabic, "\xEF\xBB\xBF"};
    for (const std::string& text : texts) {
        Surface s(100, 40, kPaper);
        const TSize e = DrawText(s, *f, {-5, 5}, text, {.Color = kInk, .Opaque = true});
        EXPECT_EQ(e, TextExtent(*f, text));
        EXPECT_EQ(LayoutText(*f, text).size(), Utf8Length(text));
    }
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {

FontPtr Smooth(FontQuality quality, std::int32_t escapement = 0) {
    FontRequest r;
    r.FaceName = "Tahoma";
    r.Height = -13;
    r.Escapement = escapement;
    r.Quality = quality;
    return MakeFont(r);
}

// Pixels whose red, green and blue differ: the colour fringes of subpixel text.
int Fringes(const Surface& s) {
    int n = 0;
    for (std::int32_t y = 0; y < s.Height(); ++y)
        for (std::int32_t x = 0; x < s.Width(); ++x) {
            const Pixel p = s.At(x, y);
            n += ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF);
        }
    return n;
}

TEST(SubpixelText, UprightTextGetsAColourPerChannelAndTheSameLayout) {
    FontPtr grey = Smooth(FontQuality::Antialiased), sub = Smooth(FontQuality::Subpixel);
    for (const std::string text : {"Velbrant bar caption", "caf\xC3\xA9 \xD7\xA7\xD7\x95\xD7\x91\xD7\xA5"}) {
        EXPECT_EQ(TextExtent(*grey, text), TextExtent(*sub, text));
        const std::vector<TextChar> a = LayoutText(*grey, text), b = LayoutText(*sub, text);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].Position, b[i].Position);
        const Surface g = Render(*grey, {10, 10}, text, 240, 40), s = Render(*sub, {10, 10}, text, 240, 40);
        EXPECT_EQ(Fringes(g), 0);
        EXPECT_GT(Fringes(s), 20);
        // The ink stays where the grey text has its ink, give or take the filter's pixel.
        const TRect gi = InkBounds(g), si = InkBounds(s);
        EXPECT_LE(std::abs(gi.Left - si.Left), 1);
        EXPECT_LE(std::abs(gi.Right - si.Right), 1);
        EXPECT_EQ(gi.Top, si.Top);
        EXPECT_EQ(gi.Bottom, si.Bottom);
    }
    // Turned text has no side-by-side subpixels: it is drawn in grey, exactly as Antialiased.
    FontPtr greyTurned = Smooth(FontQuality::Antialiased, 900), subTurned = Smooth(FontQuality::Subpixel, 900);
    const Surface g = Render(*greyTurned, {10, 190}, "Side bar"), s = Render(*subTurned, {10, 190}, "Side bar");
    EXPECT_EQ(Fringes(s), 0);
    EXPECT_EQ(InkCount(g), InkCount(s));
    EXPECT_EQ(InkBounds(g), InkBounds(s));
}

} // namespace
} // namespace vb::test
