#pragma once
// TPicture: the picture of an image control. It holds one bitmap (its Graphic) or nothing.
//
// Setting Graphic copies the bitmap (Assign) into the picture's own one; setting it to nil
// clears the picture. Bitmap gives the picture's bitmap, making an empty one when there is none.
// Drawing on the bitmap's canvas, resizing it or loading it raises OnChange, so whoever shows
// the picture repaints. In a form file the picture is stored as Picture.Data: its graphic's class
// name, then the graphic's data (GraphicData.h). A PNG, JPEG or icon read from a file keeps its
// encoded bytes, written back unchanged until the picture changes; nothing for an empty picture.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/forms/GraphicData.h"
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
    // The stored form: the graphic's class name and data; empty bytes clear. Reading also takes
    // a bare BMP or PNG. Bad data raises EInvalidGraphic and the picture keeps what it had.
    std::vector<std::uint8_t> Data() const;
    void SetData(std::span<const std::uint8_t> Bytes);
    // The class of the graphic read last: TBitmap, TPngImage, TJPEGImage or TIcon.
    const std::string& GraphicClassName() const { return kept_.GraphicClass; }

    TNotifyEvent OnChange;

private:
    void attach();
    void changed(TObject*);

    std::unique_ptr<TBitmap> bitmap_;
    TPictureData kept_{"TBitmap", {}};
    bool keeping_ = false; // while the kept encoding is being set, changes do not drop it
};

} // namespace vb
