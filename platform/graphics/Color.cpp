#include "platform/graphics/Color.h"

#include <array>
#include <cctype>
#include <utility>

namespace vb {
namespace {

// The classic desktop scheme (grey faces, dark blue highlight), as $00BBGGRR.
constexpr std::array<TColor, COLOR_COUNT> kScheme = {
    0x00C8D0D4, // scroll bar
    0x00A56E3A, // desktop background
    0x006A240A, // active caption
    0x00808080, // inactive caption
    0x00C8D0D4, // menu
    0x00FFFFFF, // window
    0x00000000, // window frame
    0x00000000, // menu text
    0x00000000, // window text
    0x00FFFFFF, // caption text
    0x00C8D0D4, // active border
    0x00C8D0D4, // inactive border
    0x00808080, // application workspace
    0x006A240A, // highlight
    0x00FFFFFF, // highlight text
    0x00C8D0D4, // button face
    0x00808080, // button shadow
    0x00808080, // grey text
    0x00000000, // button text
    0x00C8D0D4, // inactive caption text
    0x00FFFFFF, // button highlight
    0x00404040, // 3D dark shadow
    0x00C8D0D4, // 3D light
    0x00000000, // info text
    0x00E1FFFF, // info background
    0x00C8D0D4, // (unused index 25)
    0x00800000, // hot light
    0x00F0CAA6, // gradient active caption
    0x00C0C0C0, // gradient inactive caption
    0x006A240A, // menu highlight
    0x00C8D0D4, // menu bar
};

constexpr std::pair<TColor, const char*> kNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"}, {clNone, "clNone"}, {clDefault, "clDefault"},
};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

TColor GetSysColor(std::uint32_t index) { return index < kScheme.size() ? kScheme[index] : 0; }

TColor ColorToRGB(TColor color) {
    if (color & clSystemColor) return GetSysColor(color & 0xFFu);
    return color;
}

std::optional<std::string> ColorToIdent(TColor color) {
    for (const auto& [value, name] : kNames)
        if (value == color) return std::string(name);
    return std::nullopt;
}

std::optional<TColor> IdentToColor(std::string_view ident) {
    for (const auto& [value, name] : kNames)
        if (equalsIgnoreCase(ident, name)) return value;
    return std::nullopt;
}

} // namespace vb
