// Text through the handles: placement is checked by extents, reference points and ink bounds,
// never by glyph shapes.
#include "GdiTestSupport.h"

#include "platform/gdi/SystemLook.h"

#include <cstring>

namespace vb {
namespace {

using test::InkBounds;
using test::MemoryDC;

// A font handle selected into a DC for the life of the object.
class SelectedFont {
public:
    // The font is made from the given values and selected at once, and the object it replaces is
    // kept for the destructor. Declare it after its MemoryDC: locals go in reverse order, so the
    // font then leaves the DC before the DC is deleted.
    SelectedFont(HDC dc, LONG height, LONG escapement = 0, const char* face = "Tahoma") : dc_(dc) {
        LOGFONTA lf{};
        // By the rule for LOGFONT, a negative height asks for a character height and a positive
        // one for a cell height. With -11 the measured cell may therefore be taller than 11.
        lf.lfHeight = height;
        // Counted in tenths of a degree, anticlockwise from the horizontal: 900 is a quarter turn
        // upwards.
        lf.lfEscapement = escapement;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        // At most LF_FACESIZE - 1 characters are copied, and lf starts zeroed, so a name cut short
        // still ends in a zero.
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        font_ = CreateFontIndirectA(&lf);
        old_ = SelectObject(dc_, font_);
    }
    ~SelectedFont() {
        // The earlier object goes back first, so the font is no longer in use by the DC when it is
        // deleted.
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }

private:
    // Borrowed: the DC has to live longer than this object, because the destructor selects into
    // it.
    HDC dc_;
    HFONT font_;
    // What the DC held before. It is put back but not deleted here, as this object did not make
    // it.
    HGDIOBJ old_;
};

// Edges may coincide, so a rectangle is inside itself. Emptiness is not treated specially: the {0,
// 0, 0, 0} that InkBounds gives for no ink is compared like other coordinates, so callers for whom
// missing ink matters check IsEmpty themselves.
bool inside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

TEST(Text, UprightInkLiesInTheCellRightOfAndBelowTheReferencePoint) {
    MemoryDC m(200, 60, clWhite);
    SelectedFont f(m.dc(), -11);
    SetBkMode(m.dc(), TRANSPARENT);
    SetTextColor(m.dc(), clBlack);
    const char* text = "Hello, menus";
    TSize size{};
    // The count of -1 has the text measured up to its terminating zero, while ExtTextOutA below is
    // given the real length.
    ASSERT_TRUE(GetTextExtentPoint32A(m.dc(), text, -1, &size));
    EXPECT_GT(size.cx, 30);
    EXPECT_GE(size.cy, 11);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(m.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, size.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    ASSERT_TRUE(ExtTextOutA(m.dc(), 20, 10, 0, nullptr, text, static_cast<UINT>(std::strlen(text)), nullptr));
    const TRect ink = InkBounds(m.pixels(), 0xFFFFFF);
    EXPECT_FALSE(ink.IsEmpty());
    EXPECT_TRUE(inside(ink, Bounds(20, 10, size.cx, size.cy))) << ink.Left << "," << ink.Top << "," << ink.Right << "," << ink.Bottom;
    // Every ink pixel is exactly the text colour (crisp menu text).
    EXPECT_EQ(test::CountColor(m.pixels(), m.pixels().Bounds(), clBlack) +
                  test::CountColor(m.pixels(), m.pixels().Bounds(), clWhite),
              200 * 60);
}

TEST(Text, OpaqueBackgroundFillsTheCell) {
    MemoryDC m(120, 40, clWhite);
    SelectedFont f(m.dc(), -11);
    SetBkMode(m.dc(), OPAQUE);
    SetBkColor(m.dc(), clYellow);
    TSize size{};
    GetTextExtentPoint32A(m.dc(), "Cell", 4, &size);
    ExtTextOutA(m.dc(), 5, 6, 0, nullptr, "Cell", 4, nullptr);
    // The background makes the cell visible: its corners are yellow even where no glyph reaches,
    // so the ink bounds can be compared for equality with the measured extent and not just for
    // containment.
    EXPECT_EQ(InkBounds(m.pixels(), 0xFFFFFF), Bounds(5, 6, size.cx, size.cy));
    // ETO_OPAQUE fills the whole rectangle in the background colour, whatever the mode.
    m.pixels().Fill(0xFFFFFF);
    // With the mode transparent again, the flag alone can cause the fill. The cell starts at (5,
    // 6), within r, so the bounds come out as r itself.
    SetBkMode(m.dc(), TRANSPARENT);
    TRect r{2, 2, 100, 30};
    ExtTextOutA(m.dc(), 5, 6, ETO_OPAQUE, &r, "Cell", 4, nullptr);
    EXPECT_EQ(InkBounds(m.pixels(), 0xFFFFFF), r);
}

TEST(Text, ClippedTextNeverInksOutsideTheClipRectangle) {
    struct Case {
        TRect clip;
        int x, y;
    };
    const Case cases[] = {
        {{30, 12, 60, 20}, 20, 10},   // cuts left, right and bottom
        {{0, 0, 200, 14}, 20, 10},    // cuts only the lower part
        {{25, 0, 26, 60}, 20, 10},    // one column
        {{50, 50, 40, 40}, 20, 10},   // reversed: normalised
    };
    for (const Case& c : cases) {
        // A new bitmap for each case, so ink of an earlier one cannot count against a later clip.
        MemoryDC m(200, 60, clWhite);
        SelectedFont f(m.dc(), -16);
        SetBkMode(m.dc(), TRANSPARENT);
        ExtTextOutA(m.dc(), c.x, c.y, ETO_CLIPPED, &c.clip, "Wide clipped text", 17, nullptr);
        const TRect ink = InkBounds(m.pixels(), 0xFFFFFF);
        // No ink is accepted too, since a narrow clip may fall between glyph strokes. The last
        // case is compared as {40, 40, 50, 50}; taken as written, with Left beyond Right, it could
        // not contain a pixel.
        EXPECT_TRUE(ink.IsEmpty() || inside(ink, NormalizeRect(c.clip))) << c.clip.Left << "," << c.clip.Top;
    }
    // Without ETO_CLIPPED the rectangle does not clip.
    MemoryDC m(200, 60, clWhite);
    SelectedFont f(m.dc(), -16);
    SetBkMode(m.dc(), TRANSPARENT);
    TRect small{30, 12, 40, 20};
    // The rectangle is passed with no option set, so it should neither clip nor fill, and ink
    // beyond its 10 columns is expected.
    ExtTextOutA(m.dc(), 20, 10, 0, &small, "Wide clipped text", 17, nullptr);
    EXPECT_FALSE(inside(InkBounds(m.pixels(), 0xFFFFFF), small));
}

TEST(Text, RotatedTextOccupiesTheCellsOfItsReferencePoint) {
    // Escapement 900 runs upwards from (X, Y): columns X .. X + cy, rows Y - cx .. Y.
    // Escapement -900 runs downwards: columns X - cy .. X, rows Y .. Y + cx.
    struct Case {
        LONG escapement;
        int x, y;
    };
    // 2700 tenths are 270 degrees, the same direction as -900, so both cases start at (40, 20) and
    // must land in the same kind of cell.
    const Case cases[] = {{900, 40, 150}, {-900, 40, 20}, {2700, 40, 20}};
    for (const Case& c : cases) {
        MemoryDC m(100, 200, clWhite);
        SelectedFont f(m.dc(), -13, c.escapement);
        SetBkMode(m.dc(), TRANSPARENT);
        const char* text = "Side bar";
        TSize size{};
        ASSERT_TRUE(GetTextExtentPoint32A(m.dc(), text, -1, &size));
        TSize upright{};
        {
            // Selected on top of f for this block only. Its destructor puts f back, so the drawing
            // below uses the rotated font again.
            SelectedFont u(m.dc(), -13, 0);
            GetTextExtentPoint32A(m.dc(), text, -1, &upright);
        }
        EXPECT_EQ(size, upright) << "cx along and cy across, whatever the angle";
        TRect clip{0, 0, 100, 200};
        ExtTextOutA(m.dc(), c.x, c.y, ETO_CLIPPED, &clip, text, 8, nullptr);
        // With (40, 150) and 900 the cell is {40, 150 - cx, 40 + cy, 150}; with (40, 20) and the
        // other two it is {40 - cy, 20, 40, 20 + cx}. The extent is not turned with the text, so
        // cx has to be applied to the rows and cy to the columns.
        const TRect cell = c.escapement == 900 ? TRect{c.x, c.y - size.cx, c.x + size.cy, c.y}
                                               : TRect{c.x - size.cy, c.y, c.x, c.y + size.cx};
        const TRect ink = InkBounds(m.pixels(), 0xFFFFFF);
        EXPECT_FALSE(ink.IsEmpty());
        EXPECT_TRUE(inside(ink, cell)) << c.escapement << ": ink " << ink.Left << "," << ink.Top << "," << ink.Right
                                       << "," << ink.Bottom;
        // The text runs along the whole cell: its ink spans most of cx.
        EXPECT_GT(ink.Height(), size.cx / 2) << c.escapement;
    }
}

TEST(Text, TextAlignMovesTheReferencePoint) {
    MemoryDC m(200, 60, clWhite);
    SelectedFont f(m.dc(), -11);
    SetBkMode(m.dc(), OPAQUE);
    // An opaque red cell makes the placement measurable to the pixel, independent of the glyphs.
    SetBkColor(m.dc(), clRed);
    TSize size{};
    GetTextExtentPoint32A(m.dc(), "Align", 5, &size);
    // The ascent is needed for TA_BASELINE, where row 30 is the baseline and the cell begins
    // tmAscent rows above it.
    TEXTMETRICA tm{};
    GetTextMetricsA(m.dc(), &tm);
    struct Case {
        UINT align;
        TRect cell;
    };
    const Case cases[] = {
        {TA_LEFT | TA_TOP, Bounds(100, 30, size.cx, size.cy)},
        {TA_RIGHT | TA_TOP, Bounds(100 - size.cx, 30, size.cx, size.cy)},
        {TA_LEFT | TA_BOTTOM, Bounds(100, 30 - size.cy, size.cx, size.cy)},
        {TA_LEFT | TA_BASELINE, Bounds(100, 30 - tm.tmAscent, size.cx, size.cy)},
    };
    for (const Case& c : cases) {
        m.pixels().Fill(0xFFFFFF);
        // Each call replaces the whole alignment, so the cases share one DC without adding up;
        // only the pixels need to be wiped between them.
        SetTextAlign(m.dc(), c.align);
        ExtTextOutA(m.dc(), 100, 30, 0, nullptr, "Align", 5, nullptr);
        EXPECT_EQ(InkBounds(m.pixels(), 0xFFFFFF), c.cell) << c.align;
    }
}

TEST(Text, DrawTextAlignsInTheRectangle) {
    MemoryDC m(200, 60, clWhite);
    SelectedFont f(m.dc(), -11);
    SetBkMode(m.dc(), OPAQUE);
    SetBkColor(m.dc(), clRed);
    TSize size{};
    GetTextExtentPoint32A(m.dc(), " Edit ", 6, &size);
    const TRect box{10, 5, 150, 45};
    // The room left over in the 140 x 40 box. Centring takes half of it, rounded down: a cx of 31
    // leaves 109, so the text would start at 10 + 54 = 64.
    const int slack = box.Width() - size.cx, vslack = box.Height() - size.cy;
    struct Case {
        UINT flags;
        int left, top;
    };
    const Case cases[] = {
        {DT_LEFT | DT_SINGLELINE, 10, 5},
        {DT_CENTER | DT_SINGLELINE, 10 + slack / 2, 5},
        {DT_RIGHT | DT_SINGLELINE, 150 - size.cx, 5},
        {DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, 10, 5 + vslack / 2},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, 10 + slack / 2, 5 + vslack / 2},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 150 - size.cx, 45 - size.cy},
        {DT_VCENTER, 10, 5},  // vertical centring needs a single line
    };
    for (const Case& c : cases) {
        m.pixels().Fill(0xFFFFFF);
        // A fresh copy for each case, so a change made by the call shows up against box below.
        TRect r = box;
        const int height = DrawTextA(m.dc(), " Edit ", -1, &r, c.flags);
        EXPECT_EQ(InkBounds(m.pixels(), 0xFFFFFF), Bounds(c.left, c.top, size.cx, size.cy)) << std::hex << c.flags;
        EXPECT_EQ(r, box) << "only DT_CALCRECT changes the rectangle";
        // For text centred or set at the bottom of a single line, the result runs from the top of
        // the box to the bottom of the text. With a cy of 14, centred text starts 13 rows down and
        // gives 27, and bottom text gives 40, the height of the box. Otherwise it is the text
        // height alone, also for DT_VCENTER without DT_SINGLELINE.
        EXPECT_EQ(height, (c.flags & DT_SINGLELINE) && (c.flags & (DT_VCENTER | DT_BOTTOM)) ? c.top - 5 + size.cy : size.cy);
    }
}

TEST(Text, DrawTextCalcRectKeepsLeftAndTopAndDrawsNothing) {
    MemoryDC m(200, 60, clWhite);
    SelectedFont f(m.dc(), -11);
    TSize size{};
    GetTextExtentPoint32A(m.dc(), " Edit ", 6, &size);
    TRect r{20, 7, 180, 50};
    EXPECT_EQ(DrawTextA(m.dc(), " Edit ", -1, &r, 0xC25), size.cy);
    // Right and Bottom are replaced by Left + cx and Top + cy; the 180 and 50 passed in have no
    // part in the result.
    EXPECT_EQ(r, (TRect{20, 7, 20 + size.cx, 7 + size.cy}));
    EXPECT_TRUE(InkBounds(m.pixels(), 0xFFFFFF).IsEmpty());
    // Two lines: the widest line and both heights.
    TSize wide{};
    GetTextExtentPoint32A(m.dc(), "A longer line", 13, &wide);
    r = {0, 0, 10, 10};
    // Without DT_WORDBREAK the given width of 10 does not wrap anything: the rectangle grows to
    // the longer line, and the line feed alone makes the second line.
    EXPECT_EQ(DrawTextA(m.dc(), "Short\nA longer line", -1, &r, DT_CALCRECT), 2 * size.cy);
    EXPECT_EQ(r, (TRect{0, 0, wide.cx, 2 * size.cy}));
    // Mnemonic marks take no room; "&&" is one ampersand.
    TSize plain{}, amp{};
    GetTextExtentPoint32A(m.dc(), "File", 4, &plain);
    // GetTextExtentPoint32A gives the ampersand no special meaning, so the plain three characters
    // are the measure for what "A&&B" should take.
    GetTextExtentPoint32A(m.dc(), "A&B", 3, &amp);
    // Starting from an empty rectangle at 0, Right is the measured width itself.
    r = {};
    DrawTextA(m.dc(), "&File", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Right, plain.cx);
    r = {};
    DrawTextA(m.dc(), "A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Right, amp.cx);
    r = {};
    DrawTextA(m.dc(), "&File", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(r.Right, plain.cx) << "with DT_NOPREFIX the ampersand is text";
}

TEST(Text, MnemonicUnderlinesTheNextCharacterOnly) {
    // "&File" and "F&ile" draw the same glyphs; the underline sits below one character.
    auto draw = [](const char* text, UINT flags) {
        // MemoryDC can be neither copied nor moved, so it is made on the heap and handed out by
        // pointer.
        auto m = std::make_unique<MemoryDC>(120, 40, clWhite);
        SelectedFont f(m->dc(), -16);
        SetBkMode(m->dc(), TRANSPARENT);
        TRect r{10, 5, 110, 35};
        DrawTextA(m->dc(), text, -1, &r, flags | DT_SINGLELINE);
        // The bitmap outlives f: the pointer is handed to the caller, and f, which holds the bare
        // DC handle, still takes its font out of a living DC.
        return m;
    };
    const auto plain = draw("File", 0);
    const auto first = draw("&File", 0);
    const auto second = draw("F&ile", 0);
    const auto none = draw("&File", DT_HIDEPREFIX);
    const TRect plainInk = InkBounds(plain->pixels(), 0xFFFFFF);
    // The underline is ink that the plain text does not have, in rows at or below the glyphs.
    auto extra = [&](const MemoryDC& m) {
        // Grows a rectangle around the pixels that differ from the unmarked drawing. It stays
        // empty when the two are equal, so glyphs shifted by a mark would show here as well as an
        // underline.
        TRect r{};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (m.pixels().At(x, y) != plain->pixels().At(x, y)) r = UnionRect(r, {x, y, x + 1, y + 1});
        return r;
    };
    const TRect u1 = extra(*first), u2 = extra(*second);
    EXPECT_FALSE(u1.IsEmpty());
    EXPECT_FALSE(u2.IsEmpty());
    EXPECT_TRUE(extra(*none).IsEmpty()) << "DT_HIDEPREFIX draws no underline";
    EXPECT_GE(u1.Top, plainInk.Top + (plainInk.Height() / 2));
    EXPECT_LT(u1.Left, u2.Left) << "the underline follows the marked character";
    // The underlines of neighbouring characters may share one column but no more.
    EXPECT_LE(u1.Right, u2.Left + 1);
    EXPECT_GE(u1.Left, 10);
}

TEST(Text, ShapedTextUnderlinesTheMarkedCharacterWhereItIsDrawn) {
    // Hebrew runs from right to left: the first character is the rightmost, the last the leftmost.
    const std::string word = "\xD7\xA7\xD7\x95\xD7\x91\xD7\xA5";  // four letters
    auto draw = [](const std::string& text, UINT flags) {
        auto m = std::make_unique<MemoryDC>(120, 40, clWhite);
        SelectedFont f(m->dc(), -16);
        SetBkMode(m->dc(), TRANSPARENT);
        TRect r{10, 5, 110, 35};
        DrawTextA(m->dc(), text.c_str(), -1, &r, flags | DT_SINGLELINE);
        return m;
    };
    const auto plain = draw(word, 0);
    auto extra = [&](const MemoryDC& m) {
        TRect r{};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (m.pixels().At(x, y) != plain->pixels().At(x, y)) r = UnionRect(r, {x, y, x + 1, y + 1});
        return r;
    };
    // The temporary drawing lives until the end of the full expression, long enough for extra to
    // return its rectangle by value.
    const TRect first = extra(*draw("&" + word, 0));
    // Each of the four letters takes two bytes in UTF-8, so byte 6 is the start of the fourth; a
    // cut at an odd byte would split a letter.
    const TRect last = extra(*draw(word.substr(0, 6) + "&" + word.substr(6), 0));
    const TRect ink = InkBounds(plain->pixels(), 0xFFFFFF);
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(last.IsEmpty());
    EXPECT_GT(first.Left, last.Left);
    // The two underlines are held against the middle of the ink: the first letter's starts at or
    // after it, the last letter's ends at or before it.
    EXPECT_GE(first.Left, ink.Left + ink.Width() / 2) << "the first letter stands on the right";
    EXPECT_LE(last.Right, ink.Left + ink.Width() / 2);
    // DT_CALCRECT measures what is drawn, with and without the mark, in either reading order.
    MemoryDC m(200, 40, clWhite);
    SelectedFont f(m.dc(), -16);
    for (const UINT reading : {0u, DT_RTLREADING}) {
        // Empty at the point where the drawing below starts, so the measured rectangle can be
        // compared with the ink directly.
        TRect calc{10, 5, 10, 5};
        DrawTextA(m.dc(), ("&" + word + " ab").c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | reading);
        m.pixels().Fill(0xFFFFFF);
        TRect r{10, 5, 190, 35};
        // DT_NOCLIP keeps clipping from hiding ink that leaves the measured width. The ink may
        // pass the right edge by one column and must be more than the measured width less 6, so a
        // measure that is far too wide fails as well.
        DrawTextA(m.dc(), ("&" + word + " ab").c_str(), -1, &r, DT_SINGLELINE | DT_NOCLIP | reading);
        const TRect drawn = InkBounds(m.pixels(), 0xFFFFFF);
        EXPECT_GE(drawn.Left, calc.Left);
        EXPECT_LE(drawn.Right, calc.Right + 1);
        EXPECT_GT(drawn.Width(), calc.Width() - 6);
    }
    // The reading order of the text alignment measures as DT_RTLREADING does.
    const std::string line = word + " ab.";
    TSize rtlSize{};
    // The result is the previous alignment, or GDI_ERROR on failure, hence the comparison with
    // that value and not with zero.
    ASSERT_NE(SetTextAlign(m.dc(), TA_RTLREADING), GDI_ERROR);
    EXPECT_EQ(GetTextAlign(m.dc()), TA_RTLREADING);
    GetTextExtentPoint32A(m.dc(), line.c_str(), -1, &rtlSize);
    // Back to the default before the second measurement, so that DT_RTLREADING alone sets the
    // reading order there and the two ways are really compared.
    SetTextAlign(m.dc(), 0);
    TRect calc{0, 0, 0, 0};
    DrawTextA(m.dc(), line.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_RTLREADING);
    EXPECT_EQ(calc.Width(), rtlSize.cx);
    // Read right to left, the Latin "ab" goes to the left of the word.
    m.pixels().Fill(0xFFFFFF);
    TRect r{10, 5, 190, 35};
    DrawTextA(m.dc(), (word + " ab").c_str(), -1, &r, DT_SINGLELINE);
    const TRect ltr = InkBounds(m.pixels(), 0xFFFFFF);
    TRect paren{};  // where "ab" alone is drawn in the left-to-right order, right of the word
    {
        MemoryDC p(200, 40, clWhite);
        SelectedFont pf(p.dc(), -16);
        TSize wordSize{};
        // The space after the word is measured too, so "ab" is drawn below at the column it would
        // take when it follows the word from left to right.
        GetTextExtentPoint32A(p.dc(), (word + " ").c_str(), -1, &wordSize);
        TRect pr{10 + wordSize.cx, 5, 190, 35};
        DrawTextA(p.dc(), "ab", -1, &pr, DT_SINGLELINE);
        paren = InkBounds(p.pixels(), 0xFFFFFF);
    }
    EXPECT_GT(paren.Left, ltr.Left + ltr.Width() / 2);
    m.pixels().Fill(0xFFFFFF);
    DrawTextA(m.dc(), (word + " ab").c_str(), -1, &r, DT_SINGLELINE | DT_RTLREADING);
    const TRect rtl = InkBounds(m.pixels(), 0xFFFFFF);
    // Reversing the reading order moves the parts but must not change the total width of the ink.
    EXPECT_EQ(rtl.Width(), ltr.Width());
    // Now "ab" stands leftmost: drawn alone at the left, it covers the same first columns.
    MemoryDC p(200, 40, clWhite);
    SelectedFont pf(p.dc(), -16);
    TRect pr{10, 5, 190, 35};
    DrawTextA(p.dc(), "ab", -1, &pr, DT_SINGLELINE);
    const TRect alone = InkBounds(p.pixels(), 0xFFFFFF);
    EXPECT_EQ(rtl.Left, alone.Left);
    // Equal left edges could be chance, so the black pixels in the columns of "ab" are counted
    // over all 40 rows in both bitmaps. A letter of the word in these columns would normally
    // change the count.
    EXPECT_EQ(test::CountColor(m.pixels(), {alone.Left, 0, alone.Right, 40}, clBlack),
              test::CountColor(p.pixels(), {alone.Left, 0, alone.Right, 40}, clBlack));
}

TEST(Text, ClearTypeQualityUsesSubpixelsOnlyWhenSwitchedOn) {
    // Makes its font by hand, because SelectedFont has no parameter for the quality.
    auto draw = [](BYTE quality) {
        auto m = std::make_unique<MemoryDC>(160, 30, clWhite);
        LOGFONTA lf{};
        lf.lfHeight = -13;
        lf.lfQuality = quality;
        std::strncpy(lf.lfFaceName, "Tahoma", LF_FACESIZE - 1);
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(m->dc(), font);
        SetBkMode(m->dc(), TRANSPARENT);
        TextOutA(m->dc(), 5, 5, "Subpixel text", 13);
        SelectObject(m->dc(), old);
        DeleteObject(font);
        return m;
    };
    auto fringes = [](const MemoryDC& m) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 160; ++x) {
                // The raw pixel is enough here: the test is whether the three channels are equal,
                // which does not depend on their order. 0x808080 counts as no fringe, 0xFF8040 as
                // one.
                const COLORREF c = m.pixels().At(x, y);
                n += GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c);
            }
        return n;
    };
    // The rest relies on the switch being off at the start.
    EXPECT_FALSE(GetSubpixelText());
    const auto grey = draw(ANTIALIASED_QUALITY);
    const auto off = draw(CLEARTYPE_QUALITY);
    EXPECT_EQ(fringes(*off), 0);
    // While the switch is off, ClearType quality must cover the same area as plain smoothing.
    EXPECT_EQ(InkBounds(off->pixels(), 0xFFFFFF), InkBounds(grey->pixels(), 0xFFFFFF));
    // The setter returns the previous value: FALSE here, and TRUE when it is switched off again.
    // The switch does not belong to a DC, since each draw makes its own, so it has to be set back
    // by hand once the one drawing is done.
    EXPECT_FALSE(SetSubpixelText(TRUE));
    const auto on = draw(CLEARTYPE_QUALITY);
    EXPECT_TRUE(SetSubpixelText(FALSE));
    EXPECT_GT(fringes(*on), 20);
    EXPECT_EQ(fringes(*draw(NONANTIALIASED_QUALITY)), 0);
}

TEST(Text, DefaultQualityTextIsSmoothedHintedAndOrderedAsTheDesktopSays) {
    struct LookGuard {
        // Runs on every way out of the test, so the looks set by draw do not reach later tests. It
        // sets the default look, not the one found at the start.
        ~LookGuard() { SetSystemLook(SystemLook{}); }
    } restore;
    auto draw = [](TextSmoothing smoothing, FontHinting hinting, SubpixelLayout order) {
        // The look is set before the font is made and used. SelectedFont leaves lfQuality at zero,
        // DEFAULT_QUALITY, which leaves smoothing, hinting and order to the look.
        SystemLook look;
        look.Fonts.Smoothing = smoothing;
        look.Fonts.Hinting = hinting;
        look.Fonts.Subpixels = order;
        EXPECT_TRUE(SetSystemLook(look));
        auto m = std::make_unique<MemoryDC>(200, 30, clWhite);
        SelectedFont font(m->dc(), -13);
        SetBkMode(m->dc(), TRANSPARENT);
        TextOutA(m->dc(), 5, 5, "Hinted wavy text", 16);
        return m;
    };
    auto same = [](const MemoryDC& a, const MemoryDC& b, bool swapRedAndBlue) {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x) {
                const COLORREF c = b.at(x, y);
                // Swapping exchanges the outer channels and keeps green: $0000FF in b is compared
                // as $FF0000.
                if (a.at(x, y) != (swapRedAndBlue ? RGB(GetBValue(c), GetGValue(c), GetRValue(c)) : c)) return false;
            }
        return true;
    };
    auto colours = [](const MemoryDC& m, bool fringedOnly) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x) {
                const COLORREF c = m.at(x, y);
                const bool grey = GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
                // With fringedOnly the pixels with unequal channels count; without it, everything
                // but pure black and white, greys included.
                n += fringedOnly ? !grey : c != clWhite && c != clBlack;
            }
        return n;
    };
    using enum FontHinting;
    using enum SubpixelLayout;
    // Two levels without smoothing, whatever the hinting.
    EXPECT_EQ(colours(*draw(TextSmoothing::Mono, Full, Rgb), false), 0);
    EXPECT_EQ(colours(*draw(TextSmoothing::Mono, None, Rgb), false), 0);
    // Grey: each hinting a picture of its own, but medium is drawn as full.
    const auto full = draw(TextSmoothing::Grey, Full, Rgb);
    const auto slight = draw(TextSmoothing::Grey, Slight, Rgb);
    const auto none = draw(TextSmoothing::Grey, None, Rgb);
    EXPECT_GT(colours(*full, false), 20);
    // Grey smoothing must give blended pixels, as the line above asks, but none with a tint.
    EXPECT_EQ(colours(*full, true), 0);
    EXPECT_FALSE(same(*full, *slight, false));
    EXPECT_FALSE(same(*full, *none, false));
    EXPECT_FALSE(same(*slight, *none, false));
    EXPECT_TRUE(same(*full, *draw(TextSmoothing::Grey, Medium, Rgb), false));
    // Subpixels: blue-first screens take the mirror of red-first ones' channels; vertical
    // stripes are a picture of their own.
    const auto rgb = draw(TextSmoothing::Subpixel, Full, Rgb);
    const auto vrgb = draw(TextSmoothing::Subpixel, Full, Vrgb);
    EXPECT_GT(colours(*rgb, true), 20);
    EXPECT_GT(colours(*vrgb, true), 20);
    EXPECT_TRUE(same(*rgb, *draw(TextSmoothing::Subpixel, Full, Bgr), true));
    EXPECT_TRUE(same(*vrgb, *draw(TextSmoothing::Subpixel, Full, Vbgr), true));
    EXPECT_FALSE(same(*rgb, *vrgb, false));
    // Hinting still matters with subpixels: slight and full must differ there too.
    EXPECT_FALSE(same(*rgb, *draw(TextSmoothing::Subpixel, Slight, Rgb), false));
}

TEST(Text, DrawTextClipsToItsRectangleUnlessNoClip) {
    MemoryDC m(200, 60, clWhite);
    SelectedFont f(m.dc(), -16);
    SetBkMode(m.dc(), TRANSPARENT);
    TRect r{10, 10, 30, 20};
    DrawTextA(m.dc(), "Far too long for the box", -1, &r, DT_SINGLELINE);
    EXPECT_TRUE(inside(InkBounds(m.pixels(), 0xFFFFFF), r));
    m.pixels().Fill(0xFFFFFF);
    // r is unchanged by the first call, as DT_CALCRECT was not given, so both calls differ in
    // DT_NOCLIP alone.
    DrawTextA(m.dc(), "Far too long for the box", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBounds(m.pixels(), 0xFFFFFF).Right, 30);
}

TEST(Text, WordBreakAndEllipsis) {
    MemoryDC m(200, 100, clWhite);
    SelectedFont f(m.dc(), -11);
    TSize one{};
    GetTextExtentPoint32A(m.dc(), "one", 3, &one);
    // For wrapping, the width of 60 is an input and the zero height is not a limit: DT_CALCRECT
    // sets the bottom from the lines it made.
    TRect r{0, 0, 60, 0};
    const int h = DrawTextA(m.dc(), "one two three four five", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GT(h, one.cy) << "the text wraps onto several lines";
    EXPECT_LE(r.Right, 60);
    // An ellipsis keeps a long single line inside the rectangle.
    SetBkMode(m.dc(), TRANSPARENT);
    TRect e{0, 50, 50, 70};
    // DT_NOCLIP makes sure that the shortening itself keeps the ink left of column 50, and not the
    // clipping.
    DrawTextA(m.dc(), "A rather long caption", -1, &e, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(InkBounds(m.pixels(), 0xFFFFFF).Right, 50);
}

TEST(Text, ClipRectangleAndDcClipBothApply) {
    MemoryDC m(200, 60, clWhite);
    SelectedFont f(m.dc(), -16);
    SetBkMode(m.dc(), OPAQUE);
    SetBkColor(m.dc(), clRed);
    // The DC's clip has two parts; the text's clip rectangle crosses both.
    const HRGN left = CreateRectRgn(0, 0, 40, 60), right = CreateRectRgn(60, 0, 200, 60);
    CombineRgn(left, left, right, RGN_OR);
    // The DC takes a copy of the region, so both handles can be deleted straight away.
    SelectClipRgn(m.dc(), left);
    DeleteObject(left);
    DeleteObject(right);
    const TRect rect{20, 0, 100, 60};
    ExtTextOutA(m.dc(), 0, 10, ETO_CLIPPED, &rect, "Opaque text across both", 23, nullptr);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (m.pixels().At(x, y) != 0xFFFFFFu) {
                // Ink is allowed in columns 20 to 39 and 60 to 99, where the rectangle and the
                // region overlap; column 50 lies in the rectangle but in the gap of the region.
                EXPECT_TRUE(rect.Contains({x, y}) && (x < 40 || x >= 60)) << x << "," << y;
            }
    // Without these counts the loop would also pass if nothing were drawn, or if one part of the
    // region were left out.
    EXPECT_GT(test::CountColor(m.pixels(), {20, 10, 40, 20}, clRed), 0);
    EXPECT_GT(test::CountColor(m.pixels(), {60, 10, 100, 20}, clRed), 0);
}

TEST(Text, CharacterAdvancesPlaceEachCharacter) {
    MemoryDC m(200, 40, clWhite);
    SelectedFont f(m.dc(), -11);
    SetBkMode(m.dc(), OPAQUE);
    SetBkColor(m.dc(), clRed);
    // One advance per character, replacing the widths of the font: three times 20 gives the cell
    // of 60 columns expected below.
    const INT dx[] = {20, 20, 20};
    ExtTextOutA(m.dc(), 10, 5, 0, nullptr, "abc", 3, dx);
    TEXTMETRICA tm{};
    GetTextMetricsA(m.dc(), &tm);
    EXPECT_EQ(InkBounds(m.pixels(), 0xFFFFFF), Bounds(10, 5, 60, tm.tmHeight)) << "the cell spans the given advances";
}

TEST(Text, OddTextNeverCrashesOrHangs) {
    MemoryDC m(60, 40, clWhite);
    SelectedFont f(m.dc(), -11);
    // Lone and trailing marks, broken and cut-off UTF-8, an embedded zero, bare line ends, tabs
    // and very long runs. The string with the zero needs its explicit length, and the calls below
    // pass size() so that the zero does not end the text.
    const std::string texts[] = {
        "", "&", "&&", "a&", "&&&", "\xFF\xFE\xC3", std::string("a\0b", 3), "\r\n\r\n", "\t\tx",
        std::string(5000, 'W'), std::string(300, ' ') + "x", "\xE2\x82", "\xF0\x9F\x98\x80 emoji &\xF0\x9F\x98\x80",
    };
    const UINT formats[] = {0, DT_SINGLELINE | DT_VCENTER | DT_CENTER, DT_WORDBREAK, DT_WORDBREAK | DT_CALCRECT,
                            DT_EXPANDTABS | DT_END_ELLIPSIS, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP,
                            DT_PREFIXONLY, DT_CALCRECT | DT_NOPREFIX};
    // The full bitmap, an empty rectangle, a reversed one and one far wider than the bitmap.
    const TRect rects[] = {{0, 0, 60, 40}, {0, 0, 0, 0}, {50, 30, 10, 5}, {-100000, -5, 100000, 5}};
    for (const std::string& t : texts)
        for (UINT fmt : formats)
            for (const TRect& start : rects) {
                // A copy, because the formats with DT_CALCRECT write to it and the next format
                // must start from the same rectangle.
                TRect r = start;
                DrawTextA(m.dc(), t.data(), static_cast<int>(t.size()), &r, fmt);
                TSize size{};
                GetTextExtentPoint32A(m.dc(), t.data(), static_cast<int>(t.size()), &size);
                ExtTextOutA(m.dc(), start.Left, start.Top, ETO_CLIPPED | ETO_OPAQUE, &start, t.data(),
                            static_cast<UINT>(t.size()), nullptr);
            }
    // No result is checked: the test passes when all 416 combinations of text, format and
    // rectangle return.
    SUCCEED();
}

TEST(Text, BadArgumentsFailQuietly) {
    MemoryDC m(10, 10);
    TSize s{};
    EXPECT_FALSE(GetTextExtentPoint32A(0, "x", 1, &s));
    // A null text with a count above zero must be refused before it is read.
    EXPECT_FALSE(GetTextExtentPoint32A(m.dc(), nullptr, 3, &s));
    EXPECT_FALSE(ExtTextOutA(m.dc(), 0, 0, 0, nullptr, nullptr, 3, nullptr));
    TRect r{0, 0, 10, 10};
    EXPECT_EQ(DrawTextA(m.dc(), nullptr, 5, &r, 0), 0);
    EXPECT_EQ(DrawTextA(m.dc(), "x", 1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextA(m.dc(), "", 0, &r, DT_CALCRECT), 0);
    // Measuring an empty text succeeds in its own way: the height is 0 and the rectangle shrinks
    // from 10 x 10 to nothing at its top left corner.
    EXPECT_EQ(r, (TRect{0, 0, 0, 0}));
}

} // namespace
} // namespace vb
