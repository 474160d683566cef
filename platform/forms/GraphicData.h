#pragma once
// The stored forms of pictures in form files, as the framework writes them:
//
//   Bitmap.Data, Glyph.Data   a 4-byte little-endian size, then the BMP file
//   Picture.Data              a length byte and the graphic's class name, then its data:
//                               TBitmap     size and BMP
//                               TPngImage   a PNG
//                               TJPEGImage  size and JPEG
//                               TIcon       an icon file
//
// Reading also takes the layout of older files of ours, a bare BMP or PNG. Data that lies about
// its sizes raises EInvalidGraphic naming what is wrong; the pictures decoded count against the
// read's pixel budget.
#include "platform/forms/Properties.h"
#include "platform/graphics/ImageCodec.h"

#include <span>
#include <string>

namespace vb {

class TBitmap;

// Bitmap.Data: the size, then the BMP in the bitmap's stored format.
TBytes SaveBitmapData(TBitmap& Bitmap);
// Replaces Bitmap's picture with the data's; Bitmap is unchanged when the data is bad.
void LoadBitmapData(TBitmap& Bitmap, std::span<const std::uint8_t> Data);

// What Picture.Data holds: the graphic's class name, its decoded pixels as a bitmap, and for the
// classes other than TBitmap the encoded bytes, which are written back unchanged.
struct TPictureData {
    std::string GraphicClass; // TBitmap, TPngImage, TJPEGImage or TIcon
    TBytes Encoded;           // the PNG, JPEG or icon file; empty for TBitmap
};
// Decodes Data into Bitmap (a new one the caller keeps only on success).
TPictureData LoadPictureData(TBitmap& Bitmap, std::span<const std::uint8_t> Data);
// The stored form of a picture: its kept encoding, or the bitmap as a TBitmap.
TBytes SavePictureData(TBitmap& Bitmap, const TPictureData& Kept);

// Puts decoded pixels into a bitmap; pixels less than half opaque become its transparent colour.
void DecodedImageToBitmap(DecodedImage&& Image, TBitmap& Bitmap);

} // namespace vb
