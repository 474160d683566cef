// Feeds arbitrary bytes to the bitmap reader. Errors the reader documents are expected; anything
// else (a crash, a sanitizer report, another exception) is a finding. A picture that decodes is
// written back and read again, and must come back the same.
#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const vb::DecodeLimits limits{std::int64_t{1} << 22};
    for (bool withFileHeader : {true, false}) {
        vb::DecodedImage image;
        try {
            image = withFileHeader ? vb::DecodeBmp(bytes, limits) : vb::DecodeDib(bytes, limits);
        } catch (const vb::EInvalidGraphic&) {
            continue;
        } catch (const vb::EOutOfResources&) {
            continue;
        }
        if (image.pixels.Empty()) continue;
        if (image.bitsPerPixel == 24 || image.bitsPerPixel == 32) {
            const vb::DecodedImage again = vb::DecodeBmp(vb::EncodeBmp(image.pixels, image.bitsPerPixel));
            if (!(again.pixels == image.pixels)) std::abort();
        }
    }
    return 0;
}
