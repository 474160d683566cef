#pragma once
// The stored form of an image list's pictures: a small header, then the images as one BMP and
// their masks as another (see docs/form-files.md for the layout).
#include "platform/forms/Properties.h"

#include <span>

namespace vb {

class TCustomImageList;

// Empty for a list without images.
TBytes SaveImageListData(const TCustomImageList& List);
// Replaces every image of List, and its width and height, with those of Data. Raises
// EInvalidGraphic naming what is wrong; List is unchanged then.
void LoadImageListData(TCustomImageList& List, std::span<const std::uint8_t> Data);

} // namespace vb
