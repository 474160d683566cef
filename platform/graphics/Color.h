/*
 * Defines the two colour layouts used for drawing and the way between them. A TColor may be
 * symbolic, so it goes through ColorToRGB first and then through ColorToPixel before it is stored
 * in a surface. The named constants are either plain RGB values or a flag joined to an index into
 * the colour scheme.
 */
#pragma once
// TColor: $00BBGGRR for RGB colours; values with the top bit set are system colour indices,
// resolved by ColorToRGB through the current colour scheme (ColorScheme.h; classic by default).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vb {

using TColor = std::uint32_t;

// Red goes into the lowest byte, so the hex form reads backwards: RGB(0xA6, 0xCA, 0xF0) is
// 0xF0CAA6, the value of clSkyBlue.
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor{r} | (TColor{g} << 8) | (TColor{b} << 16);
}
// The three getters just cut out a byte, so a system colour must be resolved first:
// GetRValue(clBtnFace) would give the index 15, not a shade of red.
constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

// System colour indices.
enum SystemColorIndex : std::uint32_t {
    // These numbers are positions in the scheme's Colors array, so they cannot be reordered
    // without reordering the schemes as well.
    COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
    // 25 has no name here, which leaves a gap in the sequence.
    COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
    // COLOR_COUNT is one above the highest index and serves as the bound in GetSysColor; it has to
    // grow with any index added at the end.
    COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30, COLOR_COUNT = 31
};

// The bit that separates an index from an RGB value. ColorToRGB tests only this bit, then takes
// the index from the low byte.
constexpr TColor clSystemColor = 0x80000000u;

constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

constexpr TColor clBlack = 0x000000;
// The bytes run blue, green, red: 0x000080 is red at half strength, while 0x800000 further down is
// navy.
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// Second names for the values of clSilver and clGray; ColorToIdent answers with those two names.
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// clNone and clDefault are markers that do not fit in 24 bits. Their top bit is clear, so
// ColorToRGB passes them through unchanged, and a caller has to test for them before drawing.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The RGB value a system colour stands for in the current scheme; other colours unchanged.
TColor ColorToRGB(TColor color);
// The scheme's RGB value for a system colour index (0 .. COLOR_COUNT-1); black for unknown indices.
TColor GetSysColor(std::uint32_t index);

// Colour names as the form files write them ("clBtnFace"), and back.
std::optional<std::string> ColorToIdent(TColor color);
// Ignores case but needs the whole name; an unknown one gives an empty result.
std::optional<TColor> IdentToColor(std::string_view ident);

// A pixel in a surface: $00RRGGBB (the byte order of a 32-bit device-independent bitmap).
using Pixel = std::uint32_t;
// Swaps the red and blue bytes and drops the top one: clRed, 0x0000FF, becomes 0xFF0000. A system
// colour has to be resolved by ColorToRGB beforehand, or its index would be taken for a colour.
constexpr Pixel ColorToPixel(TColor rgb) {
    return (Pixel{GetRValue(rgb)} << 16) | (Pixel{GetGValue(rgb)} << 8) | Pixel{GetBValue(rgb)};
}
// Undoes ColorToPixel for plain RGB values; whatever is in the top byte of the pixel is lost.
constexpr TColor PixelToColor(Pixel p) {
    return RGB(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
}

} // namespace vb
