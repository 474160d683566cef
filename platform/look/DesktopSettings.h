#pragma once
// What a desktop says about its look, and the look that follows from it.
//
// The settings come from the desktop's settings portal (SettingsPortal.h): the colour scheme the
// user prefers, whether they want higher contrast, their accent colour, and the interface font
// with its smoothing. LookFromSettings turns them into a SystemLook: contrast gives
// contrast-dark or contrast-light, else a dark preference dark and anything else light, the
// accent as the highlight of light and dark; the font is the desktop's interface font, else
// fontconfig's sans-serif at 9 points, smoothed and hinted as the desktop says (grey and fully
// hinted by default). A desktop
// that says nothing at all gives the classic look.
#include "platform/gdi/SystemLook.h"

#include <optional>
#include <string>
#include <string_view>

namespace vb {

struct DesktopSettings {
    std::optional<int> ColorScheme;  // 0 no preference, 1 dark, 2 light
    std::optional<int> Contrast;     // 0 normal, 1 higher
    std::optional<TColor> Accent;
    std::optional<SystemFont> InterfaceFont;
    std::optional<TextSmoothing> Smoothing;
    std::optional<FontHinting> Hinting;
    std::optional<SubpixelLayout> Subpixels;

    bool SaysAnything() const { return ColorScheme || Contrast || Accent || InterfaceFont || Smoothing || Hinting || Subpixels; }
    bool operator==(const DesktopSettings&) const = default;
};

SystemLook LookFromSettings(const DesktopSettings& Settings);

// A font description as desktops write it: the family, then style words, then the size in points
// ("Cantarell 11", "Noto Sans Bold 10.5"). Nothing for a text without a family; a missing or
// absurd size gives 9 points.
std::optional<SystemFont> ParseFontName(std::string_view Text);
// fontconfig's sans-serif family at 9 points.
SystemFont DefaultInterfaceFont();
// An accent colour as the portal gives it: red, green and blue from 0 to 1; nothing when any lies
// outside (the portal's "not set").
std::optional<TColor> AccentFromChannels(double Red, double Green, double Blue);
// GNOME's font-antialiasing ("none", "grayscale", "rgba") with its font-rgba-order: subpixels in
// any of the four orders, grey where the order is none or unknown.
std::optional<TextSmoothing> SmoothingFrom(std::string_view Antialiasing, std::string_view RgbaOrder);
// A subpixel order as GNOME and Xft write it: rgb, bgr, vrgb, vbgr; nothing for none or others.
std::optional<SubpixelLayout> SubpixelsFrom(std::string_view RgbaOrder);
// A hinting as GNOME's font-hinting (none, slight, medium, full) or Xft's hintstyle (hintnone …
// hintfull) writes it; nothing for others.
std::optional<FontHinting> HintingFrom(std::string_view Style);

} // namespace vb
