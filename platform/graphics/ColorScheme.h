#pragma once
// ColorScheme: the system colour table (what clMenu, clHighlight, clBtnFace … and GetSysColor
// stand for) as a value. The built-in schemes are "classic" (the grey desktop of old, the default),
// "light", "dark", "contrast-dark" and "contrast-light"; in the two contrast schemes every text
// colour is at least 7:1 against every background it is drawn on, selected and disabled text
// included.
//
// The table system colours resolve through is the current one: the current drawing state's (a
// desktop installs its scheme there), else classic. SetCurrentSystemColors is for the drawing
// state; everyone else reads.
#include "platform/graphics/Color.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

struct ColorScheme {
    std::string Name = "classic";
    std::array<TColor, COLOR_COUNT> Colors{};
    // Disabled text is drawn embossed (a button-highlight copy one pixel down and right under a
    // button-shadow copy), as classic desktops draw it; otherwise flat in clGrayText.
    bool EmbossedDisabledText = true;

    bool operator==(const ColorScheme&) const = default;
};

// The built-in schemes.
const ColorScheme& ClassicScheme();
// A built-in scheme by its name (case-sensitive), or nothing.
std::optional<ColorScheme> BuiltInScheme(std::string_view name);
// The names of the built-in schemes, classic first.
const std::vector<std::string>& BuiltInSchemeNames();

// A light or dark scheme whose highlight (selection) is accent; the highlight text is white or
// black, whichever reads better on it. The light and dark schemes come from these with their own
// blue.
ColorScheme LightSchemeWithAccent(TColor accent);
ColorScheme DarkSchemeWithAccent(TColor accent);

namespace scheme_detail {
// Read inline on every colour resolved and tool selected; written only by SetCurrentSystemColors.
extern const ColorScheme* g_current;
extern std::uint32_t g_generation;
} // namespace scheme_detail

// The scheme system colours resolve through now.
inline const ColorScheme& CurrentColorScheme() {
    return scheme_detail::g_current ? *scheme_detail::g_current : ClassicScheme();
}
// Installs scheme as the current one (nil: classic) and returns the one before. Every install
// counts one step of SystemColorsGeneration, so objects that resolved a system colour can tell
// that it may have changed.
const ColorScheme* SetCurrentSystemColors(const ColorScheme* scheme);
inline std::uint32_t SystemColorsGeneration() { return scheme_detail::g_generation; }

// The contrast ratio of two RGB colours (1 to 21), as accessibility guidelines define it.
double ContrastRatio(TColor first, TColor second);

} // namespace vb
