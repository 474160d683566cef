#include "platform/graphics/Surface.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace vb {

void CheckSurfaceSize(std::int64_t width, std::int64_t height) {
    // Zero sides are accepted. The product is formed only after both sides have passed their own
    // limits.
    if (width < 0 || height < 0 || width > Surface::kMaxSide || height > Surface::kMaxSide ||
        width * height > Surface::kMaxPixels)
        throw EOutOfResources(Format("Not enough storage is available to create a %s x %s bitmap",
                                     {IntToStr(width), IntToStr(height)}));
}

Surface::Surface(std::int32_t width, std::int32_t height, Pixel fill) {
    CheckSurfaceSize(width, height);
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

namespace {

// Fills n pixels with the C library's wide fill, which stores 4-byte values with the widest
// stores the processor has (the compiler's are 16 bytes wide).
void FillPixels(Pixel* p, std::size_t n, Pixel value) {
    static_assert(sizeof(wchar_t) == sizeof(Pixel));
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value), n);
}

} // namespace

Surface::Surface(std::int32_t width, std::int32_t height, Pixel fill, std::vector<Pixel>&& storage) {
    CheckSurfaceSize(width, height);
    width_ = width;
    height_ = height;
    pixels_ = std::move(storage);
    // Storage of a surface of the same size or larger is shrunk without being written; only
    // the pixels it lacks are made (zero) before the fill.
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    FillPixels(pixels_.data(), pixels_.size(), fill);
}

std::vector<Pixel> Surface::ReleaseStorage() {
    width_ = height_ = 0;
    return std::move(pixels_);
}

void Surface::Resize(std::int32_t width, std::int32_t height, Pixel fill) {
    CheckSurfaceSize(width, height);
    // An unchanged size keeps all pixels and ignores fill.
    if (width == width_ && height == height_) return;
    // The new block starts filled, then the shared top-left part is copied over it. The members
    // change last, so a failed allocation leaves the surface as it was.
    std::vector<Pixel> next(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    std::int32_t w = std::min(width, width_), h = std::min(height, height_);
    for (std::int32_t y = 0; y < h; ++y)
        std::copy_n(Row(y), w, next.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
}

void Surface::Fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

} // namespace vb
