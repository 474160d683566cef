#pragma once
// Small fixtures for the drawing tests: a memory DC on a bitmap of known pixels.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vb::test {

// A memory DC with a width x height bitmap filled with fill ($00BBGGRR); frees both on exit.
class MemoryDC {
public:
    MemoryDC(int width, int height, COLORREF fill = 0xFFFFFF) {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        old_ = SelectObject(dc_, bitmap_);
        SurfaceOfBitmap(bitmap_)->Fill(ColorToPixel(fill));
    }
    ~MemoryDC() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    Surface& pixels() const { return *SurfaceOfBitmap(bitmap_); }
    // The colour at (x, y) of the bitmap, as $00BBGGRR.
    COLORREF at(int x, int y) const { return PixelToColor(pixels().At(x, y)); }

private:
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

// The smallest rectangle around the pixels of s that differ from background; empty when none.
inline TRect InkBounds(const Surface& s, Pixel background) {
    TRect r{s.Width(), s.Height(), 0, 0};
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.At(x, y) != background) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r.IsEmpty() ? TRect{} : r;
}

// Counts the pixels of colour c inside r.
inline int CountColor(const Surface& s, const TRect& r, COLORREF c) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (s.At(x, y) == ColorToPixel(c)) ++n;
    return n;
}

} // namespace vb::test
