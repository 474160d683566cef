#pragma once
// TPicture: the picture of an image control. It holds one bitmap (its Graphic) or nothing.
//
// Setting Graphic copies the bitmap (Assign) into the picture's own one; setting it to nil
// clears the picture. Bitmap gives the picture's bitmap, making an empty one when there is none.
// Drawing on the bitmap's canvas, resizing it or loading it raises OnChange, so whoever shows
// the picture repaints. In a form file the picture is stored as Picture.Data, the bytes of its
// bitmap (nothing for an empty picture).
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/gdi/Bitmap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vb {

class TPicture : public TPersistent {
    VB_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;

    // The bitmap, or nil while the picture is empty.
    TBitmap* Graphic() const { return bitmap_.get(); }
    // Copies Value (nil: clears).
    void SetGraphic(TBitmap* Value);
    // The bitmap, made (empty) when there is none.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    bool Empty() const { return !bitmap_ || bitmap_->Empty(); }
    int Width() const { return bitmap_ ? bitmap_->Width() : 0; }
    int Height() const { return bitmap_ ? bitmap_->Height() : 0; }

    // Copies another picture, or a bitmap; nil clears.
    void Assign(TPersistent* Source) override;
    // A BMP or PNG file; bad data raises EInvalidGraphic and the picture keeps what it had.
    void LoadFromFile(const std::string& Path);
    // The stored form: the bitmap's bytes; empty bytes clear.
    std::vector<std::uint8_t> Data() const;
    void SetData(std::span<const std::uint8_t> Bytes);

    TNotifyEvent OnChange;

private:
    void attach();
    void changed(TObject*);

    std::unique_ptr<TBitmap> bitmap_;
};

} // namespace vb
