/*
 * Covers small helpers: building a rotated font from a TFont, measuring rectangles and bitmaps,
 * and exceptions whose text is formatted before they are raised. The font tests create a real GDI
 * font, read its LOGFONTA back and delete it, so they compare what was requested from GDI and not
 * what was drawn. They need a DrawingState alive while font handles are in use.
 */
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GraphicsObjects.h"
#include "support/KvExceptions.h"
#include "support/KvFontUtilities.h"
#include "support/KvRectUtilities.h"
#include "platform/core/Format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vb;

namespace {

LOGFONTA requestOf(const TFont& font, int angle) {
    HFONT f = CreateRotatedFont(font, angle);
    EXPECT_NE(f, 0u);
    LOGFONTA lf{};
    // GetObject returns the number of bytes it copied, so the full size shows that the whole
    // structure was filled.
    EXPECT_EQ(GetObject(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_TRUE(DeleteObject(f));
    return lf;
}

} // namespace

TEST(KvFontUtilities, RotatedFontRequestsTheFontsAttributes) {
    DrawingState drawing; // font handles without a desktop
    struct Case {
        const char* name;
        TFontStyles style;
        TFontPitch pitch;
        int angle;
        LONG escapement, weight;
        BYTE italic, underline, strikeOut, pitchAndFamily;
    } cases[] = {
        {"bold italic upwards", {fsBold, fsItalic}, fpDefault, 90, 900, 700, 1, 0, 0, DEFAULT_PITCH},
        {"bold italic downwards", {fsBold, fsItalic}, fpVariable, -90, -900, 700, 1, 0, 0, VARIABLE_PITCH},
        {"underline fixed", {fsUnderline}, fpFixed, 90, 900, 400, 0, 1, 0, FIXED_PITCH},
        {"strike-out", {fsStrikeOut}, fpDefault, 0, 0, 400, 0, 0, 1, DEFAULT_PITCH},
    };
    // Each pass deletes the font it made, so the count must return to this value; a font left
    // behind by CreateRotatedFont would show up at the end.
    const auto before = GdiObjectCounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFont font;
        font.SetName("Tahoma");
        font.SetHeight(-19);
        font.SetStyle(c.style);
        font.SetPitch(c.pitch);
        font.SetCharset(ANSI_CHARSET);
        LOGFONTA lf = requestOf(font, c.angle);
        EXPECT_EQ(lf.lfHeight, -19);
        EXPECT_EQ(lf.lfWidth, 0);
        // Degrees become tenths of a degree and keep their sign: 90 gives 900 and -90 gives -900.
        // The orientation stays 0.
        EXPECT_EQ(lf.lfEscapement, c.escapement);
        EXPECT_EQ(lf.lfOrientation, 0);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfUnderline, c.underline);
        EXPECT_EQ(lf.lfStrikeOut, c.strikeOut);
        // The font was given ANSI_CHARSET, but the request carries DEFAULT_CHARSET whatever the
        // font says.
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(lf.lfOutPrecision, OUT_DEFAULT_PRECIS);
        EXPECT_EQ(lf.lfClipPrecision, CLIP_DEFAULT_PRECIS);
        EXPECT_EQ(lf.lfQuality, DEFAULT_QUALITY);
        EXPECT_EQ(lf.lfPitchAndFamily, c.pitchAndFamily);
        EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    }
    EXPECT_EQ(GdiObjectCounts().font, before.font);
}

TEST(KvFontUtilities, LongFaceNamesAreCutToThirtyOneBytes) {
    DrawingState drawing;
    TFont font;
    const std::string forty(40, 'N');
    font.SetName(forty);
    // lfFaceName has 32 bytes and the last one is needed for the terminating null.
    EXPECT_EQ(std::string(requestOf(font, 90).lfFaceName), forty.substr(0, 31));

    // 30 ASCII bytes and then a two-byte character: the cut keeps whole characters only.
    const std::string accented = std::string(30, 'a') + "\xC3\xA9" + "bbb";
    font.SetName(accented);
    // A plain cut at 31 bytes would keep the first half of the two-byte character, so the name
    // ends at 30.
    EXPECT_EQ(std::string(requestOf(font, 90).lfFaceName), std::string(30, 'a'));
}

// A width is right minus left, even when negative: 4 - 10 = -6. In the last case the true
// difference is 4294967295, which is -1 in 32 bits.
TEST(KvRectUtilities, WidthsAndHeightsAreNotClamped) {
    EXPECT_EQ(RectWidth(Rect(10, 0, 4, 0)), -6);
    EXPECT_EQ(RectHeight(Rect(0, 5, 0, 20)), 15);
    // The subtraction wraps like the platform's 32-bit arithmetic instead of overflowing.
    EXPECT_EQ(RectWidth(Rect(INT32_MIN, 0, INT32_MAX, 0)), -1);
}

TEST(KvRectUtilities, BitmapRect) {
    TBitmap bar(32, 200);
    TBitmap empty;
    EXPECT_EQ(BitmapRect(&bar), Rect(0, 0, 32, 200));
    EXPECT_EQ(BitmapRect(nullptr), Rect(0, 0, 0, 0));
    EXPECT_EQ(BitmapRect(&empty), Rect(0, 0, 0, 0));
}

TEST(KvExceptions, MessagesFormattedByTheRaiser) {
    try {
        throw EInvalidPropertyIndex(Format(SInvalidPropertyIndex, {2}));
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid property index 2.");
        // Caught through the base class, the exception must still report the name of the type that
        // was thrown.
        EXPECT_STREQ(e.ClassName(), "EInvalidPropertyIndex");
    }
    ERequireOwner owner(Format(SRequireOwner, {"TKvSeparators"}));
    EXPECT_EQ(owner.Message(), "Tried to create TKvSeparators with no owner.");
}
