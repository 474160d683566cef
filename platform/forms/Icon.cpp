/*
 * Keeps an icon file's bytes side by side with the images decoded from them, and measures, picks
 * and draws from the decoded ones. SetData and Assign replace both together and only then notify,
 * so an OnChange handler sees a matching pair. Draw takes an index, which a caller can get from
 * ImageNearest for a wanted size or from LargestImage.
 */
#include "platform/forms/Icon.h"

#include <algorithm>
#include <cstdlib>

namespace vb {

int TIcon::LargestImage() const {
    int best = -1;
    std::int64_t area = -1;
    for (int i = 0; i < ImageCount(); ++i) {
        const Surface& s = images_[static_cast<std::size_t>(i)].pixels;
        const std::int64_t a = std::int64_t{s.Width()} * s.Height();
        // The strict comparison keeps the first of several images of equal area.
        if (a > area) best = i, area = a;
    }
    return best;
}

int TIcon::ImageNearest(int Size) const {
    int best = -1, bestDistance = 0, bestSide = 0;
    for (int i = 0; i < ImageCount(); ++i) {
        const Surface& s = images_[static_cast<std::size_t>(i)].pixels;
        const int side = std::max(s.Width(), s.Height());
        const int distance = std::abs(side - Size);
        // For Size 40 and sides 32 and 48 both distances are 8, so 48 wins, whichever comes first
        // in the file.
        if (best < 0 || distance < bestDistance || (distance == bestDistance && side > bestSide))
            best = i, bestDistance = distance, bestSide = side;
    }
    return best;
}

int TIcon::Width() const { return Empty() ? 0 : Image(LargestImage()).pixels.Width(); }
int TIcon::Height() const { return Empty() ? 0 : Image(LargestImage()).pixels.Height(); }

void TIcon::changed() {
    if (OnChange) OnChange(this);
}

void TIcon::SetData(std::span<const std::uint8_t> Bytes) {
    if (Bytes.empty()) {
        if (Empty()) return;
        bytes_.clear();
        images_.clear();
        changed();
        return;
    }
    // Decoded into a local first: if this throws, bytes_ and images_ are still the old pair.
    std::vector<DecodedImage> images = DecodeIco(Bytes);
    bytes_.assign(Bytes.begin(), Bytes.end());
    images_ = std::move(images);
    changed();
}

void TIcon::Assign(TPersistent* Source) {
    if (!Source) {
        SetData({});
        return;
    }
    if (auto* icon = As<TIcon>(Source)) {
        if (icon == this) return;
        bytes_ = icon->bytes_;
        images_ = icon->images_;
        changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TIcon::Draw(Surface& Target, int X, int Y, int Index) const {
    if (Index < 0 || Index >= ImageCount()) return;
    const DecodedImage& image = Image(Index);
    const int w = image.pixels.Width(), h = image.pixels.Height();
    // The clipped range is in image coordinates: X = -3 starts at column 3, and X = 90 on a Target
    // 100 wide ends before column 10. An image wholly outside gives an empty range.
    const int x0 = std::max(0, -X), y0 = std::max(0, -Y);
    const int x1 = std::min(w, Target.Width() - X), y1 = std::min(h, Target.Height() - Y);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            const Pixel src = image.pixels.At(x, y) & 0xFFFFFF;
            const unsigned a = image.alpha.empty() ? 255 : image.alpha[i];
            if (a == 0) continue;
            if (a == 255) {
                Target.At(X + x, Y + y) = src;
                continue;
            }
            const Pixel dst = Target.At(X + x, Y + y);
            Pixel out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                // Adding 127 rounds to the nearest value: s 200 over d 100 at a 128 gives 38427 /
                // 255 = 150.
                const unsigned s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
                out |= static_cast<Pixel>((s * a + d * (255 - a) + 127) / 255) << shift;
            }
            Target.At(X + x, Y + y) = out;
        }
}

} // namespace vb
