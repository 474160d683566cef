#pragma once
// Rectangle helpers. Widths and heights are not clamped: a reversed rectangle gives a negative
// value, and the subtraction wraps to 32 bits as the platform's integer arithmetic does.
#include "platform/graphics/Geometry.h"

namespace vb {

class TBitmap;

inline std::int32_t RectWidth(const TRect& R) { return Wrap32(std::int64_t{R.Right} - R.Left); }
inline std::int32_t RectHeight(const TRect& R) { return Wrap32(std::int64_t{R.Bottom} - R.Top); }

// (0, 0, width, height) of Bitmap; all zero for null.
TRect BitmapRect(const TBitmap* Bitmap);

} // namespace vb
