// Feeds arbitrary bytes to the stored forms of pictures in form files: a bitmap's Data (size and
// BMP) and a picture's Data (class name, then a BMP, PNG, JPEG or icon). Refused data leaves the
// bitmap as it was; data that loads is written back and loaded again to the same size.
#include "platform/core/Exceptions.h"
#include "platform/forms/GraphicData.h"
#include "platform/gdi/Bitmap.h"
#include "platform/graphics/ImageCodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

template <class F>
bool refused(F&& load) {
    try {
        load();
        return false;
    } catch (const vb::EInvalidGraphic&) {
    } catch (const vb::EOutOfResources&) {
    } catch (const vb::EPixelBudgetExceeded&) {
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    vb::TPixelBudget budget(std::int64_t{1} << 22);
    vb::TPixelBudgetScope scope(budget);
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    vb::TBitmap bitmap;
    if (data[0] & 1) {
        if (refused([&] { vb::LoadBitmapData(bitmap, bytes); })) {
            if (!bitmap.Empty()) std::abort();
            return 0;
        }
        vb::TBitmap again;
        // The copy has a budget of its own, as a second file would: the first load used some.
        vb::TPixelBudget againBudget(std::int64_t{1} << 22);
        vb::TPixelBudgetScope againScope(againBudget);
        vb::LoadBitmapData(again, vb::SaveBitmapData(bitmap));
        if (again.Width() != bitmap.Width() || again.Height() != bitmap.Height()) std::abort();
    } else {
        vb::TPictureData kept;
        if (refused([&] { kept = vb::LoadPictureData(bitmap, bytes); })) return 0;
        vb::TBitmap again;
        vb::TPixelBudget againBudget(std::int64_t{1} << 22);
        vb::TPixelBudgetScope againScope(againBudget);
        const vb::TPictureData back = vb::LoadPictureData(again, vb::SavePictureData(bitmap, kept));
        if (again.Width() != bitmap.Width() || again.Height() != bitmap.Height() || back.GraphicClass != kept.GraphicClass)
            std::abort();
    }
    return 0;
}
