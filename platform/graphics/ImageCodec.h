#pragma once
// Reading and writing pictures: BMP (1, 4, 8, 16, 24 and 32 bits; core, info, V4 and V5 headers;
// colour tables; top-down and bottom-up rows; bit fields; RLE4 and RLE8) and PNG (through libpng).
//
// Picture bytes are untrusted. A malformed file raises EInvalidGraphic, whose message says what is
// wrong and where ("Bitmap image is not valid: pixel data truncated at offset 1078 ..."); a size
// the platform does not allocate raises EOutOfResources before anything is allocated. Nothing is
// ever asserted on, and every path releases what it took.
#include "platform/graphics/Surface.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vb {

struct DecodedImage {
    Surface pixels;
    // The stored format: 1, 4, 8, 16, 24 or 32 for bitmaps; for PNG 1, 4 or 8 (palette), 24 or
    // 32 (with alpha).
    int bitsPerPixel = 32;
    // The colour table of palette images (entries $00RRGGBB), otherwise empty.
    std::vector<Pixel> palette;
    // Opacity per pixel, row by row, when the picture has any that is not opaque; else empty.
    std::vector<std::uint8_t> alpha;
};

// Bounds on what a decoder allocates; a picture beyond them raises EOutOfResources.
struct DecodeLimits {
    std::int64_t maxPixels = Surface::kMaxPixels;
};

// A bitmap file (file header, info header, colour table, pixel data).
DecodedImage DecodeBmp(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// A device-independent bitmap without the file header: the pixel data follows the colour table.
DecodedImage DecodeDib(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// Writes a bottom-up bitmap file with an info header. bitsPerPixel is 1, 4 or 8 (with a colour
// table), 16 (5-5-5), 24 or 32. For palette depths, pixels take the nearest entry of palette;
// with an empty palette, the image's own colours are used when they fit, else a standard table.
// Raises EInvalidGraphicOperation for other depths or a palette larger than the depth allows.
std::vector<std::uint8_t> EncodeBmp(const Surface& image, int bitsPerPixel, const std::vector<Pixel>& palette = {});

DecodedImage DecodePng(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// An 8-bit RGB PNG, or RGBA when alpha (one byte per pixel) is given.
std::vector<std::uint8_t> EncodePng(const Surface& image, std::span<const std::uint8_t> alpha = {});

// Decodes a BMP or PNG, told apart by their signatures.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// Reads a BMP or PNG file. Raises EFOpenError when it cannot be read, and the decoder's errors
// with the file's name in front.
DecodedImage LoadImageFile(const std::string& path, const DecodeLimits& limits = {});
// Raise EFCreateError when the file cannot be written.
void SavePng(const Surface& image, const std::string& path);
void SaveBmp(const Surface& image, const std::string& path, int bitsPerPixel = 24,
             const std::vector<Pixel>& palette = {});

} // namespace vb
