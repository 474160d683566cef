// The built-in colour schemes: classic as it always was, and text colours that read on the
// backgrounds they are drawn on (7:1 in the contrast schemes, 4.5:1 in light and dark).
#include "platform/graphics/ColorScheme.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

// Pins down the built-in colour schemes by exact values for classic and by measured contrast for
// the others. A name leads to a scheme, whose Colors table is indexed by the COLOR_ constants;
// ColorToRGB and GetSysColor answer from the scheme that is current. That current scheme is shared
// state, so a test that changes it has to put the old one back, or the classic values checked here
// would no longer hold.
TEST(ColorScheme, ClassicIsTheDefaultAndResolvesAsBefore) {
    EXPECT_EQ(CurrentColorScheme().Name, "classic");
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x00C8D0D4u);
    EXPECT_EQ(ColorToRGB(clHighlight), 0x006A240Au);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), 0x00E1FFFFu);
    EXPECT_EQ(GetSysColor(COLOR_COUNT), 0u);
    EXPECT_TRUE(ClassicScheme().EmbossedDisabledText);
    EXPECT_EQ(ColorToRGB(clRed), clRed);
}

TEST(ColorScheme, TheCurrentSchemeResolvesSystemColoursAndCountsItsChanges) {
    const ColorScheme dark = *BuiltInScheme("dark");
    const std::uint32_t generation = SystemColorsGeneration();
    // The setter returns the scheme that was current until now, which is what undoes the change
    // below.
    const ColorScheme* before = SetCurrentSystemColors(&dark);
    EXPECT_EQ(ColorToRGB(clMenu), dark.Colors[COLOR_MENU]);
    EXPECT_NE(SystemColorsGeneration(), generation);
    SetCurrentSystemColors(before);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x00C8D0D4u);
}

TEST(ColorScheme, UnknownNamesAreNoScheme) {
    // Names match by exact case: "dark" is found in the test above, "Dark" is not.
    EXPECT_FALSE(BuiltInScheme("Dark"));
    EXPECT_FALSE(BuiltInScheme(""));
    EXPECT_EQ(BuiltInSchemeNames().front(), "classic");
    for (const std::string& name : BuiltInSchemeNames()) EXPECT_EQ(BuiltInScheme(name)->Name, name);
}

// Each text colour and the backgrounds it is drawn on.
struct TextOn {
    int text;
    std::vector<int> backgrounds;
};
const TextOn kTextPairs[] = {
    {COLOR_MENUTEXT, {COLOR_MENU, COLOR_MENUBAR, COLOR_BTNFACE}},
    {COLOR_HIGHLIGHTTEXT, {COLOR_HIGHLIGHT, COLOR_MENUHILIGHT}},
    {COLOR_GRAYTEXT, {COLOR_MENU, COLOR_HIGHLIGHT, COLOR_BTNFACE, COLOR_WINDOW}},
    {COLOR_WINDOWTEXT, {COLOR_WINDOW, COLOR_BTNFACE}},
    {COLOR_BTNTEXT, {COLOR_BTNFACE}},
    {COLOR_CAPTIONTEXT, {COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION}},
    {COLOR_INACTIVECAPTIONTEXT, {COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION}},
    {COLOR_INFOTEXT, {COLOR_INFOBK}},
};

TEST(ColorScheme, TextReadsOnItsBackgrounds) {
    for (const char* name : {"contrast-dark", "contrast-light", "light", "dark"}) {
        const ColorScheme s = *BuiltInScheme(name);
        // The name's prefix alone picks the limit, and with it whether grey text is checked.
        const bool contrast = s.Name.starts_with("contrast");
        EXPECT_FALSE(s.EmbossedDisabledText) << name;
        for (const TextOn& pair : kTextPairs)
            for (int background : pair.backgrounds) {
                // Disabled text in light and dark is meant to recede (WCAG exempts it).
                if (!contrast && pair.text == COLOR_GRAYTEXT) continue;
                EXPECT_GE(ContrastRatio(s.Colors[pair.text], s.Colors[background]), contrast ? 7.0 : 4.5)
                    << name << ": colour " << pair.text << " on " << background;
            }
    }
}

TEST(ColorScheme, AnAccentGivesTheHighlightAndTheTextThatReadsOnIt) {
    const ColorScheme yellow = LightSchemeWithAccent(RGB(0xF6, 0xD3, 0x2D));
    EXPECT_EQ(yellow.Colors[COLOR_HIGHLIGHT], RGB(0xF6, 0xD3, 0x2D));
    // By the WCAG formula black on this yellow gives about 14:1 and white about 1.5:1. On the
    // purple below white wins, with about 5.9:1 against 3.6:1.
    EXPECT_EQ(yellow.Colors[COLOR_HIGHLIGHTTEXT], clBlack);
    const ColorScheme purple = DarkSchemeWithAccent(RGB(0x91, 0x41, 0xAC));
    EXPECT_EQ(purple.Colors[COLOR_MENUHILIGHT], RGB(0x91, 0x41, 0xAC));
    EXPECT_EQ(purple.Colors[COLOR_HIGHLIGHTTEXT], clWhite);
    // (1.0 + 0.05) / (0.0 + 0.05) = 21, here with the darker colour given first.
    EXPECT_DOUBLE_EQ(ContrastRatio(clBlack, clWhite), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(clRed, clRed), 1.0);
}

} // namespace
} // namespace vb
