#pragma once
// Surface: a block of 32-bit pixels ($00RRGGBB, see Pixel in Color.h), rows top to bottom.
// Bitmaps, window backing stores and the screen are surfaces.
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace vb {

class Surface {
public:
    // The largest surface the platform allocates; larger requests raise EOutOfResources.
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;
    static constexpr std::int32_t kMaxSide = 1 << 16;

    Surface() = default;
    // Raises EOutOfResources for negative sizes or sizes beyond kMaxSide / kMaxPixels.
    Surface(std::int32_t width, std::int32_t height, Pixel fill = 0);
    // The same, in storage that an earlier surface gave up (ReleaseStorage): no allocation when
    // it holds enough pixels already.
    Surface(std::int32_t width, std::int32_t height, Pixel fill, std::vector<Pixel>&& storage);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    TRect Bounds() const { return {0, 0, width_, height_}; }

    Pixel* Row(std::int32_t y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    const Pixel* Row(std::int32_t y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    Pixel& At(std::int32_t x, std::int32_t y) { return Row(y)[x]; }
    Pixel At(std::int32_t x, std::int32_t y) const { return Row(y)[x]; }
    Pixel* Data() { return pixels_.data(); }
    const Pixel* Data() const { return pixels_.data(); }

    // Changes the size; the pixels that stay keep their place, new pixels get fill.
    void Resize(std::int32_t width, std::int32_t height, Pixel fill = 0);
    void Fill(Pixel p);
    // Gives up the pixels' storage, for a later surface to take; the surface is empty after it.
    std::vector<Pixel> ReleaseStorage();

    friend bool operator==(const Surface& a, const Surface& b) {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
    }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Pixel> pixels_;
};

// Raises EOutOfResources when width x height is not a size the platform allocates.
void CheckSurfaceSize(std::int64_t width, std::int64_t height);

} // namespace vb
