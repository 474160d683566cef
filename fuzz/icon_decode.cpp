// Feeds arbitrary bytes to the icon reader: its directory, and each image as a PNG or a bitmap
// with its mask. Errors the reader documents are expected; anything else is a finding. Icons
// that decode are written back and read again, and must come back as many and as large.
#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vb::TPixelBudget budget(std::int64_t{1} << 22);
    vb::TPixelBudgetScope scope(budget);
    std::vector<vb::DecodedImage> images;
    try {
        images = vb::DecodeIco(std::span<const std::uint8_t>(data, size), vb::DecodeLimits{std::int64_t{1} << 22});
    } catch (const vb::EInvalidGraphic&) {
        return 0;
    } catch (const vb::EOutOfResources&) {
        return 0;
    } catch (const vb::EPixelBudgetExceeded&) {
        return 0;
    }
    std::vector<vb::Surface> surfaces;
    for (const vb::DecodedImage& image : images) {
        if (image.pixels.Empty() || image.pixels.Width() > 256 || image.pixels.Height() > 256) return 0;
        surfaces.push_back(image.pixels);
    }
    if (surfaces.empty()) return 0;
    const std::vector<std::uint8_t> again = vb::EncodeIco(surfaces);
    const std::vector<vb::DecodedImage> back = vb::DecodeIco(again);
    if (back.size() != images.size()) std::abort();
    for (std::size_t i = 0; i < back.size(); ++i)
        if (back[i].pixels.Width() != images[i].pixels.Width() || back[i].pixels.Height() != images[i].pixels.Height())
            std::abort();
    return 0;
}
