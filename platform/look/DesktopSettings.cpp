/*
 * Turns the texts and numbers in which desktops describe fonts, colours and smoothing into typed
 * values, and a set of those values into a SystemLook. The parsers answer unknown input with
 * nothing instead of raising, so a caller can tell "not said" from a real choice. LookFromSettings
 * puts defaults in those gaps at the very end, after other sources have had their chance to fill
 * them.
 */
#include "platform/look/DesktopSettings.h"

#include "platform/text/FontEngine.h"


#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vb {
namespace {

constexpr double kDefaultPoints = 9;

// Words that describe a face rather than name its family.
bool isStyleWord(std::string_view W) {
    static constexpr std::string_view kWords[] = {"Bold", "Italic", "Oblique", "Light", "Medium", "Regular",
                                                  "Semi-Bold", "SemiBold", "Thin", "Heavy", "Black",
                                                  "Condensed", "Book", "Ultra-Light", "Normal"};
    for (std::string_view k : kWords)
        if (W == k) return true;
    return false;
}

} // namespace

std::optional<SystemFont> ParseFontName(std::string_view Text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < Text.size()) {
        while (at < Text.size() && (Text[at] == ' ' || Text[at] == ',')) ++at;
        const std::size_t from = at;
        while (at < Text.size() && Text[at] != ' ' && Text[at] != ',') ++at;
        if (at > from) words.push_back(Text.substr(from, at - from));
    }
    SystemFont font;
    font.Points = kDefaultPoints;
    if (!words.empty()) {
        // strtod needs a terminated string, which a view into the text is not.
        const std::string last(words.back());
        char* end = nullptr;
        const double points = std::strtod(last.c_str(), &end);
        // The whole word must be a number: "11px" stops at "p" and stays in the name.
        if (end && *end == '\0' && end != last.c_str()) {
            words.pop_back();
            // The word is dropped even when its size is refused: "Cantarell 200" gives Cantarell
            // at 9 points. The finite check is there because strtod also reads "inf" and "nan".
            if (std::isfinite(points) && points >= 4 && points <= 96) font.Points = points;
        }
    }
    while (!words.empty() && isStyleWord(words.back())) words.pop_back();
    // Reached with no words for an empty text, a lone size, or style words alone such as "Bold
    // 12".
    if (words.empty()) return std::nullopt;
    font.Name.clear();
    for (std::string_view w : words) font.Name += (font.Name.empty() ? "" : " ") + std::string(w);
    return font;
}

SystemFont DefaultInterfaceFont() {
    SystemFont font;
    font.Points = kDefaultPoints;
    // Stays in place when the match below fails or names no family.
    font.Name = "DejaVu Sans";
    // Matched through the font engine's own fontconfig set-up, which is freed with the engine; the
    // process-wide default configuration of fontconfig would stay allocated to the end.
    try {
        const FaceMatch match = FontEngine::Default().Match("sans-serif", false, false);
        if (!match.Family.empty()) font.Name = match.Family;
    } catch (const std::exception&) {
    }
    return font;
}

std::optional<TColor> AccentFromChannels(double Red, double Green, double Blue) {
    auto channel = [](double v) -> std::optional<std::uint8_t> {
        // Written as a negation so that NaN, which fails every comparison, is refused as well.
        if (!(v >= 0 && v <= 1)) return std::nullopt;
        // Rounds to the nearest step: 0.5 is 127.5 and becomes 128, and 1 becomes 255.
        return static_cast<std::uint8_t>(std::lround(v * 255));
    };
    const auto r = channel(Red), g = channel(Green), b = channel(Blue);
    if (!r || !g || !b) return std::nullopt;
    return RGB(*r, *g, *b);
}

std::optional<TextSmoothing> SmoothingFrom(std::string_view Antialiasing, std::string_view RgbaOrder) {
    if (Antialiasing == "none") return TextSmoothing::Mono;
    if (Antialiasing == "grayscale") return TextSmoothing::Grey;
    // A missing order still means subpixels, and LookFromSettings then takes Rgb; an order that is
    // given but not one of the four means grey.
    if (Antialiasing == "rgba") return RgbaOrder.empty() || SubpixelsFrom(RgbaOrder) ? TextSmoothing::Subpixel : TextSmoothing::Grey;
    return std::nullopt;
}

std::optional<SubpixelLayout> SubpixelsFrom(std::string_view RgbaOrder) {
    if (RgbaOrder == "rgb") return SubpixelLayout::Rgb;
    if (RgbaOrder == "bgr") return SubpixelLayout::Bgr;
    if (RgbaOrder == "vrgb") return SubpixelLayout::Vrgb;
    if (RgbaOrder == "vbgr") return SubpixelLayout::Vbgr;
    return std::nullopt;
}

std::optional<FontHinting> HintingFrom(std::string_view Style) {
    // Brings both spellings together: "hintslight" becomes "slight", while a bare "hint" becomes
    // empty and matches nothing.
    if (Style.starts_with("hint")) Style.remove_prefix(4);
    if (Style == "none") return FontHinting::None;
    if (Style == "slight") return FontHinting::Slight;
    if (Style == "medium") return FontHinting::Medium;
    if (Style == "full") return FontHinting::Full;
    return std::nullopt;
}

SystemLook LookFromSettings(const DesktopSettings& Settings) {
    SystemLook look;
    if (!Settings.SaysAnything()) return look;
    // Only 1 means dark; no preference and any other value go with light.
    const bool dark = Settings.ColorScheme.value_or(0) == 1;
    if (Settings.Contrast.value_or(0) == 1) {
        // The accent is left out here, so a high-contrast scheme keeps its own colours. The
        // dereference relies on these names being built-in schemes.
        look.Colors = *BuiltInScheme(dark ? "contrast-dark" : "contrast-light");
    } else {
        const ColorScheme plain = *BuiltInScheme(dark ? "dark" : "light");
        look.Colors = Settings.Accent ? (dark ? DarkSchemeWithAccent(*Settings.Accent) : LightSchemeWithAccent(*Settings.Accent))
                                      : plain;
    }
    look.Colors.Name = "desktop: " + look.Colors.Name;
    look.DesktopFrames = true;
    // The default font is looked up only when needed, as it asks the font engine.
    const SystemFont font = Settings.InterfaceFont ? *Settings.InterfaceFont : DefaultInterfaceFont();
    look.Fonts.Menu = font;
    look.Fonts.Caption = font;
    look.Fonts.Smoothing = Settings.Smoothing.value_or(TextSmoothing::Grey);
    look.Fonts.Hinting = Settings.Hinting.value_or(FontHinting::Full);
    look.Fonts.Subpixels = Settings.Subpixels.value_or(SubpixelLayout::Rgb);
    return look;
}

} // namespace vb
