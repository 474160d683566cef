#include "support/KvFontUtilities.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GraphicsObjects.h"

#include <cstring>
#include <string>

namespace vb {
namespace {

// The longest prefix of name that fits in `Room` bytes and does not end inside a UTF-8 character.
std::size_t fittingPrefix(const std::string& Name, std::size_t Room) {
    if (Name.size() <= Room) return Name.size();
    std::size_t n = Room;
    while (n > 0 && (static_cast<unsigned char>(Name[n]) & 0xC0) == 0x80) --n;
    return n;
}

} // namespace

HFONT CreateRotatedFont(const TFont& Font, std::int32_t Angle) {
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = Font.Height();
    lf.lfWidth = 0;
    // Tenths of a degree; the multiplication wraps like the platform's 32-bit arithmetic.
    lf.lfEscapement = static_cast<LONG>(static_cast<std::uint32_t>(Angle) * 10u);
    lf.lfOrientation = 0;
    const TFontStyles style = Font.Style();
    lf.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::string& name = Font.Name();
    std::memcpy(lf.lfFaceName, name.data(), fittingPrefix(name, LF_FACESIZE - 1));
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    switch (Font.Pitch()) {
    case fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
    case fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
    default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
    }
    return CreateFontIndirectA(&lf);
}

} // namespace vb
