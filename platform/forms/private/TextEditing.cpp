#include "platform/forms/private/TextEditing.h"

#include "platform/gdi/Gdi.h"
#include "platform/windows/Windows.h"

namespace vb {

// The width of text in a font, measured on the screen's DC.
int MeasureText(TFont* font, std::string_view text) {
    if (text.empty()) return 0;
    const HDC dc = GetDC(0);
    if (!dc) return 0;
    const HGDIOBJ old = SelectObject(dc, font->Handle());
    TSize size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return size.cx;
}

} // namespace vb
