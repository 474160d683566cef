#pragma once
// Rotated screen fonts for text written along the menu bar.
#include "platform/gdi/Handles.h"

#include <cstdint>

namespace vb {

class TFont;

// A new font handle with Font's height, weight, italic, underline, strike-out, face name and
// pitch, turned Angle degrees counter-clockwise. The caller owns the handle: it selects it,
// restores the previous font afterwards and deletes it. Returns 0 when no font can be made.
HFONT CreateRotatedFont(const TFont& Font, std::int32_t Angle);

} // namespace vb
