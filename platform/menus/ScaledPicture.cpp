/*
 * Resamples a picture pixel by pixel for high-density screens, and sizes it in whole pixels. Below
 * 144 pixels per inch PictureScaled returns the size it was given, and from there on it scales
 * from a base of 96. DrawPicture maps each screen pixel back to the source area it covers and
 * averages the opaque source pixels there, weighted by the share covered.
 */
#include "platform/menus/private/ScaledPicture.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>

namespace vb::menus {

bool ScalesPictures() { return GetScreenPixelsPerInch() >= 144; }

int PictureScaled(int At96) {
    if (!ScalesPictures()) return At96;
    // At 144 pixels per inch 16 becomes 24; at 120 the test above has already returned 16.
    return static_cast<int>(std::lround(At96 * GetScreenPixelsPerInch() / 96.0));
}

void DrawPicture(HDC DC, const TRect& Dest, const Picture& Source) {
    const int w = Source.width, h = Source.height;
    if (w <= 0 || h <= 0 || Dest.IsEmpty()) return;
    const double fx = static_cast<double>(Dest.Width()) / w, fy = static_cast<double>(Dest.Height()) / h;
    // With whole factors each screen pixel lies inside a single source pixel, so nothing needs
    // blending and edges stay hard.
    const bool whole = fx == std::floor(fx) && fy == std::floor(fy);
    for (int dy = 0; dy < Dest.Height(); ++dy) {
        // The source rows the screen row covers, with the share of each.
        const double y0 = dy / fy, y1 = (dy + 1) / fy;
        for (int dx = 0; dx < Dest.Width(); ++dx) {
            const double x0 = dx / fx, x1 = (dx + 1) / fx;
            double r = 0, g = 0, b = 0, cover = 0, area = 0;
            const int sx0 = static_cast<int>(x0), sy0 = static_cast<int>(y0);
            // The end indexes are exclusive; the clamp keeps a rounding error in the division from
            // reaching past the last row or column.
            const int sx1 = std::min(w, static_cast<int>(std::ceil(x1))), sy1 = std::min(h, static_cast<int>(std::ceil(y1)));
            for (int sy = sy0; sy < sy1; ++sy) {
                const double ty = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
                for (int sx = sx0; sx < sx1; ++sx) {
                    const double share = (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx))) * ty;
                    if (share <= 0) continue;
                    area += share;
                    const std::size_t i = static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx);
                    // Transparent pixels count in area but not in cover, so their stored colour
                    // never tints the average.
                    if (Source.transparent[i]) continue;
                    const Pixel p = Source.pixels[i];
                    r += share * ((p >> 16) & 0xFF);
                    g += share * ((p >> 8) & 0xFF);
                    b += share * (p & 0xFF);
                    cover += share;
                }
            }
            if (cover <= 0 || area <= 0) continue;
            const int x = Dest.Left + dx, y = Dest.Top + dy;
            // Going from 16 to 24 pixels, screen column 1 spans source 0.67 to 1.33; if source
            // column 1 is transparent there, alpha is 0.5.
            const double alpha = whole ? 1.0 : cover / area;
            auto channel = [&](double Sum, int Below) {
                return static_cast<std::uint8_t>(std::lround(Sum / cover * alpha + Below * (1 - alpha)));
            };
            COLORREF under = 0;
            if (alpha < 1) {
                under = GetPixel(DC, x, y);
                // GetPixel gives CLR_INVALID outside the clipping region, where there is nothing
                // to blend with.
                if (under == CLR_INVALID) continue;
            }
            SetPixel(DC, x, y,
                     RGB(channel(r, GetRValue(under)), channel(g, GetGValue(under)), channel(b, GetBValue(under))));
        }
    }
}

} // namespace vb::menus
