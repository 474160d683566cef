// Feeds arbitrary bytes as text to the shaping path and to DrawText: bidirectional order, font
// fallback, clusters, mnemonics, word breaks and ellipses, upright and rotated, either reading
// order. What is measured must agree with what is laid out; nothing may crash or hang.
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Surface.h"
#include "platform/text/FontEngine.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRender.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vb;
    // One byte goes to the switches, so the text has 0 to 4095 bytes.
    if (size < 1 || size > 4096) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const char* const faces[] = {"Tahoma", "MS Sans Serif", "DejaVu Sans", "Liberation Serif"};
    static const std::int32_t angles[] = {0, 900, -900, 300};
    const bool rtl = flags & 1;

    FontRequest request;
    // Some bits serve twice: bits 1 and 2 pick the face while bit 2 also makes the text opaque,
    // and bits 3 and 4 pick the angle while bit 4 also fixes the advances. With flags 0x1A the
    // face is index 1, the angle is index 3 (300) and each character advances 7.
    request.FaceName = faces[(flags >> 1) & 3];
    request.Height = (flags & 0x40) ? -16 : -11;
    request.Escapement = angles[(flags >> 3) & 3];
    request.Quality = (flags & 0x20) ? FontQuality::Antialiased : FontQuality::Mono;
    request.Weight = (flags & 0x80) ? kFontWeightBold : kFontWeightNormal;
    FontPtr font = FontEngine::Default().Realize(request);

    const std::vector<TextChar> chars = LayoutText(*font, text, rtl);
    check(chars.size() == Utf8Length(text));
    std::int64_t sum = 0;
    for (const TextChar& c : chars) {
        check(c.Advance >= 0);
        sum += c.Advance;
    }
    const TSize extent = TextExtent(*font, text, rtl);
    check(sum == extent.cx);
    // A limit of exactly the full width has to admit the whole text, trailing characters of zero
    // advance included.
    check(FitCharCount(*font, text, extent.cx, rtl) == chars.size());

    static Surface target(96, 96);
    std::vector<std::int32_t> advances;
    if (flags & 0x10) advances.assign(chars.size(), 7);
    TextPaint paint{.Color = clBlack, .Opaque = (flags & 4) != 0, .Advances = advances, .RightToLeft = rtl};
    const TSize drawn = DrawText(target, *font, TPoint{48, 48}, text, paint, TRect{0, 0, 96, 96});
    // Given advances replace the measured ones, so the sizes compare only without them; as bit 4
    // also selects the angles -900 and 300, text that is not empty is compared at 0 and 900 only.
    if (advances.empty()) check(drawn == extent);

    // The same bytes through DrawText with mnemonics, word breaks and an ellipsis.
    static HDC dc = [] {
        // Made on the first input and kept for the life of the process; later inputs draw into the
        // same bitmap.
        HDC memory = CreateCompatibleDC(0);
        SelectObject(memory, CreateCompatibleBitmap(memory, 96, 96));
        return memory;
    }();
    LOGFONTA log{};
    log.lfHeight = request.Height;
    log.lfEscapement = request.Escapement;
    // The copy stops one byte short of the array, whose last byte is already zero from log{}.
    std::strncpy(log.lfFaceName, request.FaceName.c_str(), LF_FACESIZE - 1);
    HFONT handle = CreateFontIndirectA(&log);
    HGDIOBJ old = SelectObject(dc, handle);
    const UINT reading = rtl ? DT_RTLREADING : 0;
    TRect r{4, 4, 90, 90};
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_END_ELLIPSIS | reading);
    TRect calc{0, 0, 0, 0};
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &calc, DT_CALCRECT | DT_SINGLELINE | reading);
    // A font must not be deleted while a context holds it, so the old one goes back in first.
    SelectObject(dc, old);
    DeleteObject(handle);
    return 0;
}
