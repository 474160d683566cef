/*
 * Gives a test one path from a font request to measurable pixels. The default engine realises the
 * font, Render draws black text on a white surface of its own, and the measuring functions treat
 * each pixel that differs from white as ink. A surface filled with another colour therefore needs
 * that colour passed as paper.
 */
#pragma once
// Helpers shared by the text tests: fonts from the process's engine and ink measurement.
#include "platform/text/FontEngine.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRender.h"

#include <gtest/gtest.h>

#include <string>

namespace vb::test {

constexpr Pixel kPaper = 0xFFFFFF;
constexpr TColor kInk = clBlack;

inline FontPtr MakeFont(const std::string& face, std::int32_t height, std::int32_t escapement = 0,
                        std::int32_t weight = kFontWeightNormal, bool italic = false) {
    FontRequest r;
    r.FaceName = face;
    r.Height = height;
    r.Escapement = escapement;
    r.Weight = weight;
    r.Italic = italic;
    return FontEngine::Default().Realize(r);
}

inline FontPtr MakeFont(const FontRequest& request) { return FontEngine::Default().Realize(request); }

// The smallest rectangle around every pixel that is not paper; empty when there is none.
inline TRect InkBounds(const Surface& s, Pixel paper = kPaper) {
    // The box starts inside out, so the first ink pixel sets all four sides. Right and Bottom are
    // one past the last pixel: a lone pixel at (3, 4) gives (3, 4, 4, 5).
    TRect box{s.Width(), s.Height(), 0, 0};
    for (std::int32_t y = 0; y < s.Height(); ++y)
        for (std::int32_t x = 0; x < s.Width(); ++x)
            if (s.At(x, y) != paper) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.IsEmpty() ? TRect{} : box;
}

inline std::int64_t InkCount(const Surface& s, Pixel paper = kPaper) {
    std::int64_t n = 0;
    for (std::int32_t y = 0; y < s.Height(); ++y)
        for (std::int32_t x = 0; x < s.Width(); ++x) n += s.At(x, y) != paper;
    return n;
}

inline bool Inside(const TRect& inner, const TRect& outer) {
    // Shared edges count as inside. An empty rectangle gets no special treatment: (0, 0, 0, 0)
    // fails against a cell that starts at 100, so check for missing ink first.
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

inline std::string Show(const TRect& r) {
    return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom) + ")";
}

inline Surface Render(const Font& font, TPoint ref, const std::string& text, std::int32_t w = 200, std::int32_t h = 200,
                      const TextClip& clip = {}) {
    Surface s(w, h, kPaper);
    DrawText(s, font, ref, text, {.Color = kInk}, clip);
    return s;
}

} // namespace vb::test
