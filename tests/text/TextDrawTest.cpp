// Placement of upright and rotated text: extents, reference points, ink bounds, clipping, colour.
#include "TextFixture.h"

#include <cmath>
#include <limits>
#include <set>

namespace vb::test {
namespace {

const char* const kFaces[] = {"Tahoma", "MS Sans Serif", "Arial", "Times New Roman", "Courier New"};
// The mix covers descenders, spaces, a single wide letter and two-byte UTF-8 sequences. The last
// string is 10 bytes but 8 characters, so code that counts bytes as characters measures it
// wrongly.
const char* const kStrings[] = {"Velbrant", "gjpqy|", "Menu Caption 20 chars", "W", "Ol\xC3\xA9 caf\xC3\xA9"};

// The cell a string covers at the reference point for the escapements with exact placement.
TRect ExpectedCell(std::int32_t escapement, TPoint p, TSize e) {
    // Device Y grows downwards, so text at 900 climbs from the reference point and its cell ends
    // at p.Y. With p at (100, 100) and an extent of 50 by 13, 900 gives (100, 50, 113, 100) and
    // 2700 gives (87, 100, 100, 150). An angle of -900 reaches the default branch as 2700. Any
    // angle that is not a quarter turn would land there too, so call this with quarter turns only.
    switch (NormalizeEscapement(escapement)) {
    case 0: return {p.X, p.Y, p.X + e.cx, p.Y + e.cy};
    case 900: return {p.X, p.Y - e.cx, p.X + e.cy, p.Y};
    case 1800: return {p.X - e.cx, p.Y - e.cy, p.X, p.Y};
    default: return {p.X - e.cy, p.Y, p.X, p.Y + e.cx};
    }
}

// The extent is measured in the text's own frame: cx runs along the writing direction and cy
// across it, whatever the escapement. Code that needs a device rectangle has to turn the extent
// itself, as ExpectedCell does.
TEST(TextExtent, RotatedFontsMeasureLikeUprightOnes) {
    for (const char* face : kFaces) {
        for (const char* text : kStrings) {
            SCOPED_TRACE(std::string(face) + " / " + text);
            TSize upright = TextExtent(*MakeFont(face, -11), text);
            // Without this check, a measurement that returned zero for every font would still pass
            // the comparisons below.
            EXPECT_GT(upright.cx, 0);
            EXPECT_EQ(upright.cy, MakeFont(face, -11)->Metrics().Height);
            // The list holds a negative angle, its positive equal 2700, an angle beyond a full
            // turn (4500) and one that is no multiple of 45 degrees.
            for (std::int32_t esc : {900, -900, 2700, 1800, 450, 3600 + 900, 123})
                EXPECT_EQ(TextExtent(*MakeFont(face, -11, esc), text), upright) << esc;
        }
    }
}

TEST(TextExtent, SumsTheAdvancesOfTheCharacters) {
    FontPtr f = MakeFont("Tahoma", -11);
    std::vector<TextChar> chars = LayoutText(*f, "A\xC3\xA9Z");
    ASSERT_EQ(chars.size(), 3u);
    // Offsets count bytes while the vector counts characters. A takes byte 0, the accented letter
    // takes bytes 1 and 2, and Z therefore starts at byte 3.
    EXPECT_EQ(chars[0].ByteOffset, 0u);
    EXPECT_EQ(chars[1].ByteOffset, 1u);
    EXPECT_EQ(chars[1].ByteLength, 2u);
    EXPECT_EQ(chars[1].CodePoint, U'\u00E9');
    EXPECT_EQ(chars[2].ByteOffset, 3u);
    // Positions are the running sum of the advances before a character, so the first is 0 and the
    // total width is the last position plus the last advance.
    EXPECT_EQ(chars[1].Position, chars[0].Advance);
    EXPECT_EQ(chars[2].Position, chars[0].Advance + chars[1].Advance);
    EXPECT_EQ(TextWidth(*f, "A\xC3\xA9Z"), chars[2].Position + chars[2].Advance);
    // An empty string has no width but keeps the height of a line, so a layout that stacks extents
    // does not collapse on it.
    EXPECT_EQ(TextExtent(*f, "").cx, 0);
    EXPECT_EQ(TextExtent(*f, "").cy, f->Metrics().Height);
    EXPECT_EQ(CharAdvances(*f, "A\xC3\xA9Z").size(), 3u);
    std::int32_t w = TextWidth(*f, "Velbrant");
    // Only whole characters count as fitting. The exact width admits all 8, one pixel less drops
    // the last one, and a width of 0 admits none.
    EXPECT_EQ(FitCharCount(*f, "Velbrant", w), 8u);
    EXPECT_EQ(FitCharCount(*f, "Velbrant", w - 1), 7u);
    EXPECT_EQ(FitCharCount(*f, "Velbrant", 0), 0u);
}

// Upright, 90, 180 and 270 degrees: the ink lies inside the cell the reference point gives.
TEST(TextPlacement, InkLiesInsideTheCellAtEveryQuarterTurn) {
    // The point lies well inside the 260-pixel canvas because turned text runs left of it or above
    // it. At a corner, such ink would be lost at the edge and the bounds would prove nothing.
    const TPoint ref{100, 100};
    for (const char* face : kFaces) {
        for (std::int32_t size : {-8, -11, -13, -20}) {
            // Both -900 and 2700 name the same direction, so a missing normalisation shows up as a
            // difference between the two.
            for (std::int32_t esc : {0, 900, -900, 2700, 1800}) {
                for (const char* text : kStrings) {
                    SCOPED_TRACE(std::string(face) + " " + std::to_string(size) + " @" + std::to_string(esc) + " " + text);
                    FontPtr f = MakeFont(face, size, esc);
                    TSize e = TextExtent(*f, text);
                    Surface s = Render(*f, ref, text, 260, 260);
                    TRect ink = InkBounds(s);
                    TRect cell = ExpectedCell(esc, ref, e);
                    // A blank rendering stops the test here, so that it is not reported below as
                    // misplaced ink.
                    ASSERT_FALSE(ink.IsEmpty());
                    EXPECT_TRUE(Inside(ink, cell)) << "ink " << Show(ink) << " cell " << Show(cell);
                    // The library's own cell must equal the one worked out by hand in
                    // ExpectedCell, which keeps the ink check from relying on TextCellBounds.
                    EXPECT_EQ(TextCellBounds(*f, ref, e), cell);
                }
            }
        }
    }
}

// A quarter turn is an exact rotation of the upright pixels.
TEST(TextPlacement, QuarterTurnsArePixelExactRotations) {
    for (const char* face : kFaces) {
        for (int style = 0; style < 4; ++style) {
            // The two low bits of style pick the variant: 0 is plain, 1 is bold, 2 is antialiased
            // and 3 is both. Bold also switches italic on below, so slanted glyphs are turned as
            // well.
            const bool bold = style & 1, smooth = style & 2;
            SCOPED_TRACE(std::string(face) + (bold ? " bold" : "") + (smooth ? " antialiased" : ""));
            const char* text = "Rotated Bar";
            // The four fonts differ in escapement alone, so a pixel that differs can only come
            // from the rotation.
            auto font = [&](std::int32_t esc) {
                FontRequest r;
                r.FaceName = face;
                r.Height = -13;
                r.Escapement = esc;
                r.Weight = bold ? kFontWeightBold : kFontWeightNormal;
                r.Italic = bold;
                r.Quality = smooth ? FontQuality::Antialiased : FontQuality::Mono;
                return MakeFont(r);
            };
            FontPtr up = font(0);
            TSize e = TextExtent(*up, text);
            // Italic ink may lean past the cell's end; the canvases leave room for it.
            e.cx += 4;
            // Each reference point is the canvas corner where the start of the text lands after
            // the turn: top left upright, bottom left at 90, top right at 270 and bottom right at
            // 180. The quarter turns swap the canvas sides. The widened e.cx has to be used in all
            // four calls, or the mapping below would be off by the added pixels.
            Surface u = Render(*up, {0, 0}, text, e.cx, e.cy);
            Surface r90 = Render(*font(900), {0, e.cx}, text, e.cy, e.cx);
            Surface r270 = Render(*font(-900), {e.cy, 0}, text, e.cy, e.cx);
            Surface r180 = Render(*font(1800), {e.cx, e.cy}, text, e.cx, e.cy);
            // Differences are counted rather than asserted one by one, so a failure tells a single
            // stray pixel from a shifted picture.
            int diff90 = 0, diff270 = 0, diff180 = 0;
            for (std::int32_t j = 0; j < e.cy; ++j)
                for (std::int32_t i = 0; i < e.cx; ++i) {
                    // The mapping carries pixel indices, not corner points, hence the -1. With a
                    // canvas of 50 by 13, upright pixel (0, 0) is found at (0, 49) after 90
                    // degrees, at (12, 0) after 270 and at (49, 12) after 180.
                    diff90 += u.At(i, j) != r90.At(j, e.cx - 1 - i);
                    diff270 += u.At(i, j) != r270.At(e.cy - 1 - j, i);
                    diff180 += u.At(i, j) != r180.At(e.cx - 1 - i, e.cy - 1 - j);
                }
            EXPECT_EQ(diff90, 0);
            EXPECT_EQ(diff270, 0);
            EXPECT_EQ(diff180, 0);
        }
    }
}

// The bar caption's placement: a caption whose extent across is 23 in a bar 32 wide sits at
// X = 4 reading upwards and X = 28 reading downwards, and each cell stays inside the bar.
TEST(TextPlacement, BarCaptionCellsStayInsideTheBar) {
    for (const char* face : {"Tahoma", "Arial"}) {
        for (std::int32_t esc : {900, -900}) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(esc));
            FontPtr f = MakeFont(face, -18, esc, kFontWeightBold);
            const char* caption = "Velbrant";
            TSize e = TextExtent(*f, caption);
            // The division rounds down, so an extent of 23 leaves 4 pixels on the left and 5 on
            // the right.
            std::int32_t x = (32 - e.cy) / 2;
            std::int32_t y = 150;
            // Downward text starts at its upper end and its cell lies to the left of the reference
            // point. Moving y up by e.cx makes both directions fill the same rows, ending at 150.
            // With an extent of 23, x becomes 4 + 24 = 28 and the cell covers 5 to 28, the mirror
            // image of 4 to 27 for upward text.
            if (esc < 0) {
                y -= e.cx;
                x += e.cy + 1;
            }
            Surface bar(32, 200, kPaper);
            DrawText(bar, *f, {x, y}, caption, {.Color = kInk});
            TRect ink = InkBounds(bar);
            ASSERT_FALSE(ink.IsEmpty());
            EXPECT_GE(ink.Left, 0);
            EXPECT_LE(ink.Right, 32);
            EXPECT_LE(ink.Bottom, 150);
            EXPECT_GE(ink.Top, 150 - e.cx);
        }
    }
}

TEST(TextPlacement, OtherAnglesRotateAboutTheReferencePoint) {
    const TPoint ref{150, 150};
    for (const char* face : {"Tahoma", "Arial", "MS Sans Serif"}) {
        // The angles fall in all four quadrants, and -450 repeats 3150 in its negative form.
        for (std::int32_t esc : {450, 300, 1350, 2250, 3150, -450}) {
            SCOPED_TRACE(std::string(face) + " @" + std::to_string(esc));
            FontPtr f = MakeFont(face, -16, esc);
            const char* text = "Diagonal";
            TSize e = TextExtent(*f, text);
            Surface s = Render(*f, ref, text, 300, 300);
            TRect ink = InkBounds(s);
            ASSERT_FALSE(ink.IsEmpty());
            // Away from quarter turns the corners do not fall on whole pixels, so the cell is
            // widened by 2 on each side before the ink is compared with it.
            TRect cell = InflateRect(TextCellBounds(*f, ref, e), 2, 2);
            EXPECT_TRUE(Inside(ink, cell)) << "ink " << Show(ink) << " cell " << Show(cell);
            // The ink's centre lies near the cell's centre, rotated.
            double a = NormalizeEscapement(esc) * 3.14159265358979 / 1800;
            // Escapements are tenths of a degree, so 1800 is half a turn. The centre lies half the
            // extent along the direction (cos a, -sin a) and half across it along (sin a, cos a).
            // At 90 degrees, an extent of 50 by 10 at (150, 150) gives (155, 125), the middle of
            // the cell (150, 100, 160, 150).
            double cx = ref.X + e.cx / 2.0 * std::cos(a) + e.cy / 2.0 * std::sin(a);
            double cy = ref.Y - e.cx / 2.0 * std::sin(a) + e.cy / 2.0 * std::cos(a);
            // Glyphs seldom fill the cell evenly from top to bottom, so the centres may differ by
            // up to 0.6 of the cell height.
            EXPECT_NEAR((ink.Left + ink.Right) / 2.0, cx, e.cy * 0.6);
            EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, cy, e.cy * 0.6);
        }
    }
}

TEST(TextPlacement, TextFramePointsFollowTheWritingDirection) {
    FontPtr up = MakeFont("Arial", -12, 0);
    FontPtr r90 = MakeFont("Arial", -12, 900);
    FontPtr r270 = MakeFont("Arial", -12, -900);
    // The arguments are 5 along the text and 3 across it. Upright, that is right and down. At 900,
    // along runs up and across runs right, giving (10 + 3, 20 - 5). At -900, along runs down and
    // across runs left, giving (10 - 3, 20 + 5).
    EXPECT_EQ(TextFramePoint(*up, {10, 20}, 5, 3), (TPoint{15, 23}));
    EXPECT_EQ(TextFramePoint(*r90, {10, 20}, 5, 3), (TPoint{13, 15}));
    EXPECT_EQ(TextFramePoint(*r270, {10, 20}, 5, 3), (TPoint{7, 25}));
}

TEST(TextColour, MonoInkIsExactlyTheTextColour) {
    for (std::int32_t esc : {0, 900, 450}) {
        FontPtr f = MakeFont("Tahoma", -11, esc);
        Surface s(200, 200, kPaper);
        DrawText(s, *f, {60, 120}, "Exact colour text", {.Color = RGB(10, 120, 230)});
        // The set keeps each distinct pixel value of the surface once. Comparing it with exactly
        // two colours fails on a single blended shade, and also when no text was drawn.
        std::set<Pixel> colours(s.Data(), s.Data() + s.Width() * s.Height());
        EXPECT_EQ(colours, (std::set<Pixel>{kPaper, ColorToPixel(RGB(10, 120, 230))})) << esc;
    }
    FontPtr sys = MakeFont("Tahoma", -11);
    Surface s(100, 20, kPaper);
    DrawText(s, *sys, {1, 1}, "System", {.Color = clHighlight});
    std::set<Pixel> colours(s.Data(), s.Data() + s.Width() * s.Height());
    // A system colour is an index and not an RGB value, so DrawText has to resolve it through
    // ColorToRGB before it writes pixels.
    EXPECT_TRUE(colours.count(ColorToPixel(ColorToRGB(clHighlight))));
}

TEST(TextColour, AntialiasedTextBlendsItsEdges) {
    FontRequest r;
    r.FaceName = "Arial";
    r.Height = -16;
    r.Quality = FontQuality::Antialiased;
    FontPtr f = MakeFont(r);
    Surface s = Render(*f, {2, 2}, "Smooth edges");
    std::set<Pixel> colours(s.Data(), s.Data() + s.Width() * s.Height());
    // More than four colours means paper, full ink and at least three shades in between. Mono
    // rendering would give two.
    EXPECT_GT(colours.size(), 4u);
    // The blended edge pixels must stay in the cell as well, since InkBounds counts even the
    // faintest shade as ink.
    EXPECT_TRUE(Inside(InkBounds(s), {2, 2, 2 + TextWidth(*f, "Smooth edges"), 2 + f->Metrics().Height}));
}

TEST(TextClipping, ARectangleCutsTheInk) {
    FontPtr f = MakeFont("Arial", -14);
    const char* text = "Clipped caption";
    Surface full = Render(*f, {5, 5}, text);
    const TRect clip{5, 5, 40, 12};
    Surface cut = Render(*f, {5, 5}, text, 200, 200, clip);
    EXPECT_TRUE(Inside(InkBounds(cut), clip));
    for (std::int32_t y = 0; y < 200; ++y)
        for (std::int32_t x = 0; x < 200; ++x)
            if (clip.Contains({x, y})) {
                // Inside the clip the picture must match the unclipped one pixel for pixel, so
                // clipping may remove ink but never shift or reshape a glyph.
                ASSERT_EQ(cut.At(x, y), full.At(x, y)) << x << "," << y;
            }
    // This shows that the clip really cut something. Otherwise a rectangle larger than the text
    // would pass the checks above.
    EXPECT_LT(InkCount(cut), InkCount(full));
    // Reversed clip rectangles are normalised; empty ones clip everything away.
    EXPECT_EQ(InkCount(Render(*f, {5, 5}, text, 200, 200, TRect{40, 12, 5, 5})), InkCount(cut));
    // Left equals Right here, so the rectangle has no width although it is 45 high.
    EXPECT_EQ(InkCount(Render(*f, {5, 5}, text, 200, 200, TRect{5, 5, 5, 50})), 0);
}

TEST(TextClipping, ARegionCutsRotatedInk) {
    FontPtr f = MakeFont("Tahoma", -13, 900);
    const char* text = "Region clipped";
    Surface full = Render(*f, {20, 150}, text);
    // The text climbs from row 150, and the two bands leave rows 90 to 109 uncovered between them.
    // Clipping to the region's bounding box instead of its parts would leave ink in that gap.
    Region region = Region::Combine(Region::FromRect({20, 60, 40, 90}), Region::FromRect({20, 110, 40, 140}), CombineOp::Or);
    Surface cut = Render(*f, {20, 150}, text, 200, 200, TextClip(region));
    EXPECT_GT(InkCount(cut), 0);
    for (std::int32_t y = 0; y < 200; ++y)
        for (std::int32_t x = 0; x < 200; ++x)
            ASSERT_EQ(cut.At(x, y), region.Contains({x, y}) ? full.At(x, y) : kPaper) << x << "," << y;
    // An empty list of rectangles clips everything away. That differs from the default TextClip in
    // Render, which draws without a limit, so the two must not be treated alike.
    EXPECT_EQ(InkCount(Render(*f, {20, 150}, text, 200, 200, TextClip(std::span<const TRect>{}))), 0);
}

TEST(TextClipping, TextOffTheSurfaceOrAtExtremePointsIsSafe) {
    FontPtr f = MakeFont("Arial", -12, 450);
    FontPtr up = MakeFont("Arial", -12);
    const std::int32_t big = std::numeric_limits<std::int32_t>::max(), small = std::numeric_limits<std::int32_t>::min();
    // At the integer limits, adding an extent to the point overflows 32 bits, so the drawing code
    // has to widen or reject first. From (-50, 5) the 45-degree text climbs past the top edge
    // before it reaches column 0.
    for (TPoint p : {TPoint{big, big}, TPoint{small, small}, TPoint{-50, 5}, TPoint{big, 0}, TPoint{0, small}}) {
        EXPECT_EQ(InkCount(Render(*f, p, "Far away")), 0);
        Surface s(100, 30, kPaper);
        // Nothing is asserted about the pixels; the call only has to return. The clip runs from
        // the smallest to the largest value, so its width does not fit in 32 bits either.
        DrawText(s, *up, p, "Far away", {.Color = kInk, .Opaque = true}, TRect{small, small, big, big});
    }
    Surface empty;
    DrawText(empty, *up, {0, 0}, "Nothing", {.Color = kInk});
    // Half off the left edge: only the visible part is drawn.
    Surface s = Render(*up, {-10, 2}, "Partly visible");
    // Ink in column 0 shows that a start left of the surface cuts the text instead of dropping it
    // whole.
    EXPECT_EQ(InkBounds(s).Left, 0);
}

TEST(TextBackground, OpaqueFillsExactlyTheCell) {
    for (std::int32_t esc : {0, 900, -900}) {
        SCOPED_TRACE(esc);
        FontPtr f = MakeFont("Tahoma", -11, esc);
        const char* text = "Opaque";
        TSize e = TextExtent(*f, text);
        Surface s(120, 120, kPaper);
        const Pixel bg = ColorToPixel(RGB(200, 10, 10));
        DrawText(s, *f, {50, 60}, text, {.Color = kInk, .Opaque = true, .Background = RGB(200, 10, 10)});
        TRect cell = ExpectedCell(esc, {50, 60}, e);
        for (std::int32_t y = 0; y < 120; ++y)
            for (std::int32_t x = 0; x < 120; ++x) {
                Pixel p = s.At(x, y);
                // Inside the cell a pixel is background or black ink and nothing else. Outside it
                // must still be paper, so a fill that runs one row or column too far fails.
                if (cell.Contains({x, y}))
                    ASSERT_TRUE(p == bg || p == 0) << x << "," << y;
                else
                    ASSERT_EQ(p, kPaper) << x << "," << y;
            }
    }
}

TEST(TextLines, UnderlineAndStrikeOutSpanTheTextAndRotateWithIt) {
    for (std::int32_t esc : {0, 900, -900}) {
        for (bool strike : {false, true}) {
            SCOPED_TRACE(std::to_string(esc) + (strike ? " strike" : " underline"));
            FontRequest r;
            r.FaceName = "Arial";
            r.Height = -14;
            r.Escapement = esc;
            r.Underline = !strike;
            r.StrikeOut = strike;
            FontPtr f = MakeFont(r);
            const char* text = "a  b";  // the spaces leave the line alone in the middle
            TSize e = TextExtent(*f, text);
            const TPoint ref{60, 100};
            Surface s = Render(*f, ref, text);
            const FontMetrics& m = f->Metrics();
            // Each font carries just one of the two lines, and its top row is measured downwards
            // from the top of the cell.
            const std::int32_t across = strike ? m.StrikeOutTop : m.UnderlineTop;
            for (std::int32_t along = 0; along < e.cx; ++along) {
                // The line pixel `along` the text, `across` below the cell top, in device space.
                TPoint p = TextFramePoint(*f, ref, along, across);
                // TextFramePoint returns a corner between pixels, while At wants the pixel itself.
                // At 900 the text runs upwards, so from (60, 100) the first pixel along it is in
                // row 99. At -900 the across direction runs left, so the column drops by one
                // instead.
                if (esc == 900) p.Y -= 1;
                if (esc == -900) p.X -= 1;
                ASSERT_EQ(s.At(p.X, p.Y), 0u) << along;
            }
            EXPECT_TRUE(Inside(InkBounds(s), ExpectedCell(esc, ref, e)));
        }
    }
}

TEST(TextLines, MnemonicUnderlineCoversOneCharacter) {
    FontPtr f = MakeFont("Tahoma", -11);
    std::vector<TextChar> chars = LayoutText(*f, "File");
    Surface s(60, 20, kPaper);
    // The line runs from the start of the second character to its end, both measured along the
    // text. The caller takes them from LayoutText, so the underline matches the advances used for
    // drawing.
    DrawTextLine(s, *f, {0, 0}, chars[1].Position, chars[1].Position + chars[1].Advance, TextLine::Underline, kInk);
    TRect ink = InkBounds(s);
    EXPECT_EQ(ink, (TRect{chars[1].Position, f->Metrics().UnderlineTop, chars[1].Position + chars[1].Advance,
                          f->Metrics().UnderlineTop + f->Metrics().UnderlineThickness}));
    Surface cell(60, 20, kPaper);
    // The range 3 to 9 is half open along the text, and the fill takes the full cell height.
    FillTextCell(cell, *f, {0, 0}, 3, 9, kInk);
    EXPECT_EQ(InkBounds(cell), (TRect{3, 0, 9, f->Metrics().Height}));
}

TEST(TextAdvances, GivenAdvancesPlaceEachCharacter) {
    FontPtr f = MakeFont("Arial", -12);
    const std::int32_t advances[] = {20, 20, 20};
    Surface s(100, 20, kPaper);
    // The given advances replace those of the font, so the returned width is 3 times 20 and not
    // the natural width of the string.
    TSize drawn = DrawText(s, *f, {0, 0}, "iii", {.Color = kInk, .Advances = advances});
    EXPECT_EQ(drawn.cx, 60);
    // Three separate thin stems, one in each 20-pixel slot.
    for (int slot = 0; slot < 3; ++slot) {
        // Each slot is copied to a blank surface of its own, because InkBounds would otherwise box
        // all three stems together.
        Surface part(100, 20, kPaper);
        for (std::int32_t y = 0; y < 20; ++y)
            for (std::int32_t x = slot * 20; x < slot * 20 + 20; ++x) part.At(x, y) = s.At(x, y);
        EXPECT_GT(InkCount(part), 0) << slot;
        // The stem must lie in the left half of its slot, so a glyph is placed at the start of its
        // advance and not centred in it.
        EXPECT_LT(InkBounds(part).Right, slot * 20 + 10) << slot;
    }
}

TEST(TextCoverage, MissingCharactersAndBadBytesAreDrawnSafely) {
    FontPtr f = MakeFont("Tahoma", -11);
    // CJK and a symbol the face lacks come from the fallback face or the missing-glyph box.
    const std::string texts[] = {"\xE4\xB8\xAD\xE6\x96\x87", "\xE2\x86\x92 \xE2\x9C\x93", "\xFF\xFE bad \xC3", std::string("nul\0byte", 8),
                                 "\t\r\n"};
    // The third string holds bytes that never occur in UTF-8 and a lead byte cut off at the end.
    // The fourth is built with an explicit length of 8, since a plain literal would end at the
    // nul.
    for (const std::string& t : texts) {
        TSize e = TextExtent(*f, t);
        Surface s = Render(*f, {2, 2}, t);
        TRect ink = InkBounds(s);
        // A string of control characters may leave no ink at all, so the bound applies only when
        // something was drawn. It allows 2 pixels for the starting point and 2 for overhang.
        if (!ink.IsEmpty()) {
            EXPECT_LE(ink.Right, 2 + e.cx + 2);
        }
    }
    EXPECT_GT(TextWidth(*f, "\xE2\x86\x92"), 0);
}

} // namespace
} // namespace vb::test
