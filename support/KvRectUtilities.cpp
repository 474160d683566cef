/*
 * Turns a bitmap's size into a rectangle at the origin, checking for null first.
 */
#include "support/KvRectUtilities.h"

#include "platform/gdi/Bitmap.h"

namespace vb {

TRect BitmapRect(const TBitmap* Bitmap) {
    if (!Bitmap) return TRect{};
    return Rect(0, 0, Bitmap->Width(), Bitmap->Height());
}

} // namespace vb
