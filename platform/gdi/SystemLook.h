#pragma once
// SystemLook: what the desktop's look is made of, as a value: the system colour table (its
// ColorScheme) and the system fonts with the smoothing of their text.
//
// Each drawing state holds one, classic until its desktop sets another: Tahoma at 8 points for
// menus and captions, drawn two-level (every ink pixel the text colour), the classic colours.
// GetSystemLook reads the current drawing state's (classic while there is none); SetSystemLook
// changes it. A change reaches everything that resolves system colours from then on, the stock
// system-colour brushes (GetSysColorBrush) in place, and fonts made after it; the desktop tells
// its windows (Desktop::SetLook), so that they paint anew.
#include "platform/gdi/Handles.h"
#include "platform/graphics/ColorScheme.h"
#include "platform/text/Font.h"

#include <string>

namespace vb {

// How text in DEFAULT_QUALITY fonts is smoothed.
enum class TextSmoothing : std::uint8_t {
    Mono,       // two-level, hinted (classic)
    Grey,       // coverage levels blended over the target
    Subpixel,   // a coverage per colour channel, in the order of SystemFonts::Subpixels
};

struct SystemFont {
    std::string Name = "Tahoma";
    double Points = 8;   // at the screen's density: 8 points are 11 pixels at 96 pixels per inch
    bool operator==(const SystemFont&) const = default;
};

struct SystemFonts {
    SystemFont Menu;     // menu items and the menu bar
    SystemFont Caption;  // window captions (drawn bold)
    TextSmoothing Smoothing = TextSmoothing::Mono;
    // How all text is fitted to the pixels, and the order of the screen's subpixels for
    // subpixel text (DEFAULT_QUALITY text in the Subpixel smoothing, clear-type text).
    FontHinting Hinting = FontHinting::Full;
    SubpixelLayout Subpixels = SubpixelLayout::Rgb;
    bool operator==(const SystemFonts&) const = default;
};

struct SystemLook {
    ColorScheme Colors = ClassicScheme();
    SystemFonts Fonts;
    // The desktop frames forms: its window manager (or compositor) draws their captions and
    // borders, where the backend can have it so (Backend::FramesWindows), and the forms draw
    // none of their own. False (classic and every built-in scheme): the forms' own frames, the
    // pixels of the headless desktop.
    bool DesktopFrames = false;
    bool operator==(const SystemLook&) const = default;
};

// The character height (negative, in pixels) of font at the screen's density.
int SystemFontHeight(const SystemFont& font);
// That of the current look's menu font, kept with the look (-11 in the classic look at 96 pixels
// per inch).
int SystemMenuFontHeight();

const SystemLook& GetSystemLook();
// Of the current drawing state; FALSE while there is none.
BOOL SetSystemLook(const SystemLook& look);

} // namespace vb
