// Feeds arbitrary bytes to the PNG reader. Errors the reader documents are expected; anything else
// (a crash, a leak, a sanitizer report, another exception) is a finding. A picture that decodes is
// written back and read again, and must come back the same.
#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vb::DecodedImage image;
    try {
        image = vb::DecodePng(std::span<const std::uint8_t>(data, size), vb::DecodeLimits{std::int64_t{1} << 22});
    } catch (const vb::EInvalidGraphic&) {
        return 0;
    } catch (const vb::EOutOfResources&) {
        return 0;
    }
    if (image.pixels.Empty()) return 0;
    const vb::DecodedImage again = vb::DecodePng(vb::EncodePng(image.pixels, image.alpha));
    if (!(again.pixels == image.pixels) || again.alpha != image.alpha) std::abort();
    return 0;
}
