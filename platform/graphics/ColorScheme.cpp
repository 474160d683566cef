#include "platform/graphics/ColorScheme.h"

#include <algorithm>
#include <cmath>

namespace vb {
namespace {

// Colours below are written as $RRGGBB, the way designers give them.
constexpr TColor hex(std::uint32_t rrggbb) {
    return RGB(static_cast<std::uint8_t>(rrggbb >> 16), static_cast<std::uint8_t>(rrggbb >> 8),
               static_cast<std::uint8_t>(rrggbb));
}

using Table = std::array<TColor, COLOR_COUNT>;

// In the order of the system colour indices: scroll bar, desktop background, active caption,
// inactive caption, menu, window, window frame, menu text, window text, caption text, active
// border, inactive border, application workspace, highlight, highlight text, button face, button
// shadow, grey text, button text, inactive caption text, button highlight, 3D dark shadow, 3D
// light, info text, info background, (25, unused), hot light, gradient active caption, gradient
// inactive caption, menu highlight, menu bar.
constexpr Table kClassic = {
    0x00C8D0D4, 0x00A56E3A, 0x006A240A, 0x00808080, 0x00C8D0D4, 0x00FFFFFF, 0x00000000, 0x00000000,
    0x00000000, 0x00FFFFFF, 0x00C8D0D4, 0x00C8D0D4, 0x00808080, 0x006A240A, 0x00FFFFFF, 0x00C8D0D4,
    0x00808080, 0x00808080, 0x00000000, 0x00C8D0D4, 0x00FFFFFF, 0x00404040, 0x00C8D0D4, 0x00000000,
    0x00E1FFFF, 0x00C8D0D4, 0x00800000, 0x00F0CAA6, 0x00C0C0C0, 0x006A240A, 0x00C8D0D4,
};

constexpr Table kLight = {
    hex(0xF0F0F0), hex(0x3D6E99), hex(0xFAFAFA), hex(0xF0F0F0), hex(0xFFFFFF), hex(0xFFFFFF), hex(0x9A9996),
    hex(0x1E1E1E), hex(0x1E1E1E), hex(0x1E1E1E), hex(0xEBEBEB), hex(0xEBEBEB), hex(0xF6F5F4), hex(0x1C71D8),
    hex(0xFFFFFF), hex(0xF6F5F4), hex(0xC0BFBC), hex(0x767676), hex(0x1E1E1E), hex(0x5E5C64), hex(0xFFFFFF),
    hex(0x9A9996), hex(0xFAFAFA), hex(0x1E1E1E), hex(0xFFFFFF), hex(0xF6F5F4), hex(0x1A5FB4), hex(0xFAFAFA),
    hex(0xF0F0F0), hex(0x1C71D8), hex(0xF6F5F4),
};

constexpr Table kDark = {
    hex(0x2A2A2A), hex(0x1A1A1A), hex(0x303030), hex(0x242424), hex(0x2E2E2E), hex(0x1E1E1E), hex(0x0F0F0F),
    hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF), hex(0x303030), hex(0x242424), hex(0x1E1E1E), hex(0x1C71D8),
    hex(0xFFFFFF), hex(0x353535), hex(0x1E1E1E), hex(0x9A9A9A), hex(0xFFFFFF), hex(0x9A9A9A), hex(0x505050),
    hex(0x0A0A0A), hex(0x454545), hex(0xFFFFFF), hex(0x3A3A3A), hex(0x353535), hex(0x78AEED), hex(0x303030),
    hex(0x242424), hex(0x1C71D8), hex(0x2E2E2E),
};

// White on black; the selection is a deep purple, so that the green of disabled text reads on it
// as well as on black. Every 3-D colour stands out from the black face (the light edge in grey).
constexpr Table kContrastDark = {
    hex(0x000000), hex(0x000000), hex(0x5A0090), hex(0x000000), hex(0x000000), hex(0x000000), hex(0xFFFFFF),
    hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF), hex(0x000000), hex(0x000000), hex(0x000000), hex(0x5A0090),
    hex(0xFFFFFF), hex(0x000000), hex(0x3FF23F), hex(0x3FF23F), hex(0xFFFFFF), hex(0x3FF23F), hex(0xFFFFFF),
    hex(0xFFFFFF), hex(0x9A9A9A), hex(0xFFFFFF), hex(0x000000), hex(0x000000), hex(0xFFFF00), hex(0x5A0090),
    hex(0x000000), hex(0x5A0090), hex(0x000000),
};

// Black on white; the selection is a light cyan under black text, disabled text a dark red that
// reads on both. A white highlight would vanish on the white face, so bevels light in grey.
constexpr Table kContrastLight = {
    hex(0xFFFFFF), hex(0xFFFFFF), hex(0x000080), hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF), hex(0x000000),
    hex(0x000000), hex(0x000000), hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF), hex(0xFFFFFF), hex(0x9FE8FF),
    hex(0x000000), hex(0xFFFFFF), hex(0x5C0000), hex(0x5C0000), hex(0x000000), hex(0x5C0000), hex(0x808080),
    hex(0x000000), hex(0x808080), hex(0x000000), hex(0xFFFFFF), hex(0xFFFFFF), hex(0x00006E), hex(0x000080),
    hex(0xFFFFFF), hex(0x9FE8FF), hex(0xFFFFFF),
};

ColorScheme make(std::string name, const Table& colors, bool embossed) {
    ColorScheme s;
    s.Name = std::move(name);
    s.Colors = colors;
    s.EmbossedDisabledText = embossed;
    return s;
}

const ColorScheme& classic() {
    static const ColorScheme scheme = make("classic", kClassic, true);
    return scheme;
}

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(TColor c) {
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
}

ColorScheme withAccent(const char* name, Table table, TColor accent) {
    accent &= 0xFFFFFFu;
    const TColor text = ContrastRatio(accent, clWhite) >= ContrastRatio(accent, clBlack) ? clWhite : clBlack;
    table[COLOR_HIGHLIGHT] = accent;
    table[COLOR_MENUHILIGHT] = accent;
    table[COLOR_HIGHLIGHTTEXT] = text;
    return make(name, table, false);
}

} // namespace

namespace scheme_detail {
const ColorScheme* g_current = nullptr;
std::uint32_t g_generation = 0;
} // namespace scheme_detail

const ColorScheme& ClassicScheme() { return classic(); }

ColorScheme LightSchemeWithAccent(TColor accent) { return withAccent("light", kLight, accent); }
ColorScheme DarkSchemeWithAccent(TColor accent) { return withAccent("dark", kDark, accent); }

std::optional<ColorScheme> BuiltInScheme(std::string_view name) {
    if (name == "classic") return classic();
    if (name == "light") return make("light", kLight, false);
    if (name == "dark") return make("dark", kDark, false);
    if (name == "contrast-dark") return make("contrast-dark", kContrastDark, false);
    if (name == "contrast-light") return make("contrast-light", kContrastLight, false);
    return std::nullopt;
}

const std::vector<std::string>& BuiltInSchemeNames() {
    static const std::vector<std::string> names = {"classic", "light", "dark", "contrast-dark", "contrast-light"};
    return names;
}

const ColorScheme* SetCurrentSystemColors(const ColorScheme* scheme) {
    const ColorScheme* const was = scheme_detail::g_current;
    scheme_detail::g_current = scheme;
    ++scheme_detail::g_generation;
    return was;
}

double ContrastRatio(TColor first, TColor second) {
    const double a = luminance(first & 0xFFFFFFu), b = luminance(second & 0xFFFFFFu);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace vb
