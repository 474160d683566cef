#pragma once
// TCustomImageList and TImageList: a row of equally sized small pictures, each with an optional
// mask, drawn by index (menu item images, toolbar glyphs).
//
// Each image is kept as 32-bit pixels plus a mask (true where the image is transparent). Drawing
// honours the mask; Enabled false draws the classic disabled look: the opaque pixels embossed, in
// the button-highlight colour moved one pixel right and down, then in the button-shadow colour.
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Surface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vb {

class TBitmap;
class TCanvas;

class TCustomImageList : public TComponent {
    VB_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size clears the list. EInvalidOperation for sizes below 1 or above 256.
    void SetWidth(int Value);
    void SetHeight(int Value);
    int Count() const { return static_cast<int>(images_.size()); }
    // The colour behind unmasked images when drawn; clNone draws nothing behind them.
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor Value) { bkColor_ = Value; }
    bool Masked() const { return masked_; }
    void SetMasked(bool Value) { masked_ = Value; }
    const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }

    // Adds the image (cut or padded to Width x Height from its top-left corner) and its mask
    // (non-white mask pixels are opaque; a null or empty mask makes the whole image opaque).
    // Returns the new index.
    int Add(TBitmap* Image, TBitmap* Mask);
    // Adds the image with every pixel of MaskColor transparent. A strip several images wide adds
    // one image per Width columns. Returns the index of the first image added.
    int AddMasked(TBitmap* Image, TColor MaskColor);
    // The same from plain pixels; mask true marks transparent pixels (empty: all opaque).
    int AddPixels(const Surface& Source, const std::vector<bool>& Mask);
    void Delete(int Index);
    void Clear();

    // Draws image Index with its top-left corner at (X, Y) of the canvas. Out-of-range indices
    // draw nothing.
    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true) const;
    // The same at the screen's density: from 144 pixels per inch the image grows by
    // pixels-per-inch / 96, sharply for whole factors and smoothly for others; below, Draw.
    void DrawScaled(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true) const;
    // Copies image Index into Target (resized to Width x Height, transparent pixels in BkColor or
    // white). Returns false for an out-of-range index.
    bool GetBitmap(int Index, TBitmap* Target) const;

    // Read access for streaming and tests: pixels and mask (true = transparent) of image Index.
    const Surface& ImagePixels(int Index) const;
    const std::vector<bool>& ImageMask(int Index) const;

    void Assign(TPersistent* Source) override;

protected:
    void Change();

private:
    struct Image {
        Surface pixels;
        std::vector<bool> mask;
        // Drawable copies with the mask as a transparent colour key, made on first draw.
        mutable std::shared_ptr<TBitmap> normal;
        mutable std::shared_ptr<TBitmap> disabled;
        mutable std::uint32_t disabledColors = 0;  // the system colours it was made in
    };
    const Image& at(int Index) const;
    // The keyed copy Draw draws, made on first use.
    TBitmap* drawable(const Image& AImage, bool Enabled) const;

    int width_ = 16;
    int height_ = 16;
    TColor bkColor_ = clNone;
    bool masked_ = true;
    std::vector<Image> images_;
    TNotifyEvent onChange_;
};

class TImageList : public TCustomImageList {
    VB_CLASS(TImageList, TCustomImageList)
public:
    using TCustomImageList::TCustomImageList;
};

} // namespace vb
