// What the desktop says, turned into a look: schemes from colour scheme and contrast, the accent as
// the highlight, the interface font and its smoothing; a desktop that says nothing is classic.
#include "platform/core/Exceptions.h"
#include "platform/look/DesktopSettings.h"
#include "platform/look/SchemeChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vb {
namespace {

// Every row goes through LookFromSettings. Only the row with neither value gives classic: one
// value is enough to leave it, so contrast 1 without a colour scheme gives contrast-light, and
// colour scheme 0 counts as light. Contrast 0 acts like contrast unset, so {1, 0} is still plain
// dark.
TEST(DesktopSettings, ColourSchemeAndContrastChooseTheScheme) {
    struct Case {
        std::optional<int> scheme, contrast;
        const char* colours;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "classic"},   {1, std::nullopt, "desktop: dark"}, {2, std::nullopt, "desktop: light"},
        {0, std::nullopt, "desktop: light"},       {1, 1, "desktop: contrast-dark"},   {2, 1, "desktop: contrast-light"},
        {std::nullopt, 1, "desktop: contrast-light"}, {1, 0, "desktop: dark"},
    };
    for (const Case& c : cases) {
        DesktopSettings s;
        s.ColorScheme = c.scheme;
        s.Contrast = c.contrast;
        EXPECT_EQ(LookFromSettings(s).Colors.Name, c.colours);
    }
    // Compares the look itself, not just the scheme's name, so a default in any other part must
    // hold too.
    EXPECT_EQ(LookFromSettings({}), SystemLook{});
}

TEST(DesktopSettings, TheAccentIsTheHighlightAndTheFontTheInterfaceFont) {
    DesktopSettings s;
    s.ColorScheme = 1;
    s.Accent = AccentFromChannels(0.2, 0.4, 1.0);
    s.InterfaceFont = ParseFontName("Noto Sans Bold 10.5");
    const SystemLook look = LookFromSettings(s);
    // Channels run from 0 to 1 and are scaled by 255: 0.2 gives 51, 0.4 gives 102 and 1.0 gives
    // 255.
    EXPECT_EQ(look.Colors.Colors[COLOR_HIGHLIGHT], RGB(51, 102, 255));
    // The trailing number is the size, with its fraction kept, and the style word before it is not
    // part of the family name.
    EXPECT_EQ(look.Fonts.Menu.Name, "Noto Sans");
    EXPECT_DOUBLE_EQ(look.Fonts.Menu.Points, 10.5);
    EXPECT_EQ(look.Fonts.Caption, look.Fonts.Menu);
    // No smoothing was set, so grey is what a desktop scheme falls back to.
    EXPECT_EQ(look.Fonts.Smoothing, TextSmoothing::Grey);
    // Contrast keeps its own highlight.
    s.Contrast = 1;
    // The accent is still set in s here; the contrast scheme must win over it.
    EXPECT_EQ(LookFromSettings(s).Colors.Colors[COLOR_HIGHLIGHT], BuiltInScheme("contrast-dark")->Colors[COLOR_HIGHLIGHT]);
    // Without a font of its own the desktop's is fontconfig's sans-serif at 9 points.
    s.InterfaceFont.reset();
    EXPECT_EQ(LookFromSettings(s).Fonts.Menu.Points, 9);
    // The family depends on the fonts of the machine, so only its presence can be checked.
    EXPECT_FALSE(LookFromSettings(s).Fonts.Menu.Name.empty());
}

TEST(DesktopSettings, FontNamesAccentsAndSmoothingAreReadAsDesktopsWriteThem) {
    EXPECT_EQ(ParseFontName("Cantarell 11")->Name, "Cantarell");
    EXPECT_EQ(ParseFontName("Cantarell 11")->Points, 11);
    EXPECT_EQ(ParseFontName("DejaVu Sans Book 9")->Name, "DejaVu Sans");
    EXPECT_EQ(ParseFontName("Liberation Sans")->Points, 9);
    // A size that cannot be used costs only the size: the name is kept and 9 points stand in, as
    // for a name without a number.
    EXPECT_EQ(ParseFontName("Sans 0")->Points, 9);
    EXPECT_EQ(ParseFontName("Sans 1e9")->Points, 9);
    // Without a family name there is no font at all: nothing, a size alone, and a style with a
    // size all give no value.
    EXPECT_FALSE(ParseFontName(""));
    EXPECT_FALSE(ParseFontName("  12"));
    EXPECT_FALSE(ParseFontName("Bold 12"));
    EXPECT_EQ(AccentFromChannels(1, 0, 0), clRed);
    EXPECT_FALSE(AccentFromChannels(-1, -1, -1));  // the portal's "not set"
    // One channel outside 0 to 1 rejects the whole accent; it is not clamped.
    EXPECT_FALSE(AccentFromChannels(0.5, 2, 0.5));
    EXPECT_EQ(SmoothingFrom("none", ""), TextSmoothing::Mono);
    // The subpixel order counts only together with "rgba"; here "rgb" is ignored.
    EXPECT_EQ(SmoothingFrom("grayscale", "rgb"), TextSmoothing::Grey);
    EXPECT_EQ(SmoothingFrom("rgba", "rgb"), TextSmoothing::Subpixel);
    EXPECT_EQ(SmoothingFrom("rgba", "bgr"), TextSmoothing::Subpixel);
    // Antialiasing by subpixels on a screen without a subpixel order comes down to grey.
    EXPECT_EQ(SmoothingFrom("rgba", "none"), TextSmoothing::Grey);
    EXPECT_FALSE(SmoothingFrom("", ""));
    // The match is case-sensitive: "rgb" is an order, "RGB" is none.
    const std::pair<const char*, std::optional<SubpixelLayout>> orders[] = {
        {"rgb", SubpixelLayout::Rgb}, {"bgr", SubpixelLayout::Bgr}, {"vrgb", SubpixelLayout::Vrgb},
        {"vbgr", SubpixelLayout::Vbgr}, {"none", std::nullopt}, {"RGB", std::nullopt}};
    for (const auto& [text, order] : orders) EXPECT_EQ(SubpixelsFrom(text), order) << text;
    // Both spellings are accepted, the bare word and the one with "hint" in front, but the prefix
    // alone gives no value.
    const std::pair<const char*, std::optional<FontHinting>> hintings[] = {
        {"none", FontHinting::None},       {"slight", FontHinting::Slight},     {"medium", FontHinting::Medium},
        {"full", FontHinting::Full},       {"hintnone", FontHinting::None},     {"hintslight", FontHinting::Slight},
        {"hintfull", FontHinting::Full},   {"hint", std::nullopt},              {"", std::nullopt}};
    for (const auto& [text, hinting] : hintings) EXPECT_EQ(HintingFrom(text), hinting) << text;
    DesktopSettings s;
    s.Hinting = FontHinting::Slight;
    s.Subpixels = SubpixelLayout::Vbgr;
    EXPECT_EQ(LookFromSettings(s).Fonts.Hinting, FontHinting::Slight);
    EXPECT_EQ(LookFromSettings(s).Fonts.Subpixels, SubpixelLayout::Vbgr);
}

// The variable belongs to the whole process, so it is cleared first, to keep out a value from the
// caller's environment, and again once the lookups are done.
TEST(SchemeChoice, TheOptionThenTheEnvironmentThenTheKindOfDesktop) {
    ::unsetenv(kSchemeEnvironmentVariable);
    EXPECT_EQ(ChooseSchemeName(std::nullopt, false), "classic");
    EXPECT_EQ(ChooseSchemeName(std::nullopt, true), "desktop");
    ::setenv(kSchemeEnvironmentVariable, "dark", 1);
    EXPECT_EQ(ChooseSchemeName(std::nullopt, true), "dark");
    // The environment still says "dark" at this point, so the option is shown to win over it.
    EXPECT_EQ(ChooseSchemeName(std::string("light"), true), "light");
    ::setenv(kSchemeEnvironmentVariable, "", 1);
    // An empty variable counts as unset: the answer is classic and not an error about an unknown
    // name.
    EXPECT_EQ(ChooseSchemeName(std::nullopt, false), "classic");
    ::unsetenv(kSchemeEnvironmentVariable);
    // Scheme names are case-sensitive, and an unknown one throws instead of falling back.
    EXPECT_THROW(ChooseSchemeName(std::string("Classic"), false), EInvalidOperation);
    // "desktop" can be chosen, but its look is worked out from settings, so there is no built-in
    // look to return.
    EXPECT_THROW(BuiltInLook("desktop"), EInvalidOperation);
    EXPECT_EQ(BuiltInLook("dark").Colors, *BuiltInScheme("dark"));
}

} // namespace
} // namespace vb
