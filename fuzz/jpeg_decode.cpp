// Feeds arbitrary bytes to the JPEG reader, within a picture budget as a form read has one. Errors
// the reader documents are expected; anything else (a crash, a leak, a sanitizer report, another
// exception, a hang on scans without end) is a finding.
#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodec.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vb::TPixelBudget budget(std::int64_t{1} << 22);
    vb::TPixelBudgetScope scope(budget);
    try {
        vb::DecodeJpeg(std::span<const std::uint8_t>(data, size), vb::DecodeLimits{std::int64_t{1} << 22});
    } catch (const vb::EInvalidGraphic&) {
    } catch (const vb::EOutOfResources&) {
    } catch (const vb::EPixelBudgetExceeded&) {
    }
    return 0;
}
