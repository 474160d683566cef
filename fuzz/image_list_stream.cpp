// Feeds arbitrary bytes to an image list's stored pictures (the platform's image-list stream and
// our older layout), within a read's picture budget. A stream that is refused leaves the list as
// it was; one that loads is written back and loaded again, and must give the same list.
#include "platform/core/Exceptions.h"
#include "platform/forms/ImageListStream.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/ImageList.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vb::TPixelBudget budget(std::int64_t{1} << 22);
    vb::TPixelBudgetScope scope(budget);
    vb::TImageList list(nullptr);
    list.SetWidth(16);
    list.SetHeight(16);
    try {
        vb::LoadImageListData(list, std::span<const std::uint8_t>(data, size));
    } catch (const vb::EInvalidGraphic&) {
        if (list.Count() != 0 || list.Width() != 16 || list.Height() != 16) std::abort();
        return 0;
    } catch (const vb::EOutOfResources&) {
        return 0;
    } catch (const vb::EPixelBudgetExceeded&) {
        return 0;
    }
    const vb::TBytes saved = vb::SaveImageListData(list);
    if (list.Count() == 0) return 0;
    vb::TImageList again(nullptr);
    vb::TPixelBudget unlimited(std::int64_t{1} << 40);
    vb::TPixelBudgetScope wide(unlimited);
    vb::LoadImageListData(again, saved);
    if (again.Count() != list.Count() || again.Width() != list.Width() || again.Height() != list.Height()) std::abort();
    if (vb::SaveImageListData(again) != saved) std::abort();
    return 0;
}
