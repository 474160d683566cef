#include "platform/menus/ImageList.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <algorithm>

namespace vb {

namespace {
constexpr int kMaxImageSide = 256;
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() { Destroying(); }

void TCustomImageList::SetWidth(int Value) {
    if (Value < 1 || Value > kMaxImageSide)
        throw EInvalidOperation(Format("Invalid image list width %d", {Value}));
    if (Value == width_) return;
    width_ = Value;
    Clear();
}

void TCustomImageList::SetHeight(int Value) {
    if (Value < 1 || Value > kMaxImageSide)
        throw EInvalidOperation(Format("Invalid image list height %d", {Value}));
    if (Value == height_) return;
    height_ = Value;
    Clear();
}

int TCustomImageList::AddPixels(const Surface& Source, const std::vector<bool>& Mask) {
    Image image{Surface(width_, height_, ColorToPixel(clWhite)), std::vector<bool>(static_cast<std::size_t>(width_) * height_, true)};
    const int w = std::min(width_, Source.Width());
    const int h = std::min(height_, Source.Height());
    const bool hasMask = Mask.size() == static_cast<std::size_t>(Source.Width()) * static_cast<std::size_t>(Source.Height()) &&
                         !Mask.empty();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.pixels.At(x, y) = Source.At(x, y);
            const std::size_t src = static_cast<std::size_t>(y) * static_cast<std::size_t>(Source.Width()) + static_cast<std::size_t>(x);
            image.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
                hasMask && Mask[src];
        }
    images_.push_back(std::move(image));
    Change();
    return Count() - 1;
}

void TCustomImageList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    images_.erase(images_.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    if (images_.empty()) return;
    images_.clear();
    Change();
}

const TCustomImageList::Image& TCustomImageList::at(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return images_[static_cast<std::size_t>(Index)];
}

const Surface& TCustomImageList::ImagePixels(int Index) const { return at(Index).pixels; }
const std::vector<bool>& TCustomImageList::ImageMask(int Index) const { return at(Index).mask; }

void TCustomImageList::Assign(TPersistent* Source) {
    if (auto* other = dynamic_cast<TCustomImageList*>(Source)) {
        width_ = other->width_;
        height_ = other->height_;
        bkColor_ = other->bkColor_;
        masked_ = other->masked_;
        images_ = other->images_;
        Change();
        return;
    }
    TComponent::Assign(Source);
}

void TCustomImageList::Change() {
    if (onChange_) onChange_(this);
}

} // namespace vb
