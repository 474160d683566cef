/*
 * Resolves system colours to RGB values and translates between colours and their names. A system
 * colour is looked up by index in the current scheme on each call, so the result follows a change
 * of scheme. Both name searches walk one table and share its spelling.
 */
#include "platform/graphics/Color.h"

#include "platform/graphics/ColorScheme.h"

#include <array>
#include <cctype>
#include <utility>

namespace vb {
namespace {

// Each value appears once, so a colour has a single name to be written under. clLtGray and
// clDkGray, which equal clSilver and clGray, are left out and therefore not recognised as names
// either.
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
    // The casts matter: tolower is undefined for negative values, which a plain char may hold.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

TColor GetSysColor(std::uint32_t index) {
    return index < COLOR_COUNT ? CurrentColorScheme().Colors[index] : 0;
}

TColor ColorToRGB(TColor color) {
    // The low byte is the index: clBtnFace is 0x8000000F and asks for entry 15.
    if (color & clSystemColor) return GetSysColor(color & 0xFFu);
    return color;
}

std::optional<std::string> ColorToIdent(TColor color) {
    // Compares the value as given, without resolving it, so a system colour finds its own name and
    // not that of the RGB colour it currently shows.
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
