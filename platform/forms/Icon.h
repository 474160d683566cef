#pragma once
// TIcon: a graphic holding every image of an icon file, as read. Its bytes are written back
// unchanged until the icon changes. It shows one image: the largest, or for a given size the one
// nearest it; drawing blends that image by its mask or its alpha. In a form file an icon is
// stored as Icon.Data: the icon file itself. Bad data raises EInvalidGraphic and the icon keeps
// what it had; the decoded images count against the read's pixel budget.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/ImageCodec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vb {

class TIcon : public TPersistent {
    VB_CLASS(TIcon, TPersistent)
public:
    bool Empty() const { return images_.empty(); }
    // The size of the image shown: the largest.
    int Width() const;
    int Height() const;
    int ImageCount() const { return static_cast<int>(images_.size()); }
    // Image i, with its opacity (alpha empty: opaque); i in [0, ImageCount()).
    const DecodedImage& Image(int Index) const { return images_.at(static_cast<std::size_t>(Index)); }
    // The index of the largest image, or of the image whose larger side is nearest Size (of
    // two as near, the larger); -1 while empty.
    int LargestImage() const;
    int ImageNearest(int Size) const;

    // The icon file; empty bytes clear.
    const std::vector<std::uint8_t>& Data() const { return bytes_; }
    void SetData(std::span<const std::uint8_t> Bytes);

    // Copies another icon; nil clears.
    void Assign(TPersistent* Source) override;

    // Blends image Index onto Target with its top left at (X, Y), clipped to Target.
    void Draw(Surface& Target, int X, int Y, int Index) const;

    TNotifyEvent OnChange;

private:
    void changed();

    std::vector<std::uint8_t> bytes_;
    std::vector<DecodedImage> images_;
};

} // namespace vb
