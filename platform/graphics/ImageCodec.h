#pragma once
// Reading and writing pictures: JPEG (through libjpeg-turbo), icons (PNG or bitmap images), BMP (1, 4, 8, 16, 24 and 32 bits; core, info, V4 and V5 headers;
// colour tables; top-down and bottom-up rows; bit fields; RLE4 and RLE8) and PNG (through libpng).
//
// Picture bytes are untrusted. A malformed file raises EInvalidGraphic, whose message says what is
// wrong and where ("Bitmap image is not valid: pixel data truncated at offset 1078 ..."); a size
// the platform does not allocate raises EOutOfResources before anything is allocated. Nothing is
// ever asserted on, and every path releases what it took. A run-length encoded bitmap whose data
// could not cover its area at 1,024 pixels a byte is corrupt (such data is a bomb, not a picture),
// and a bitmap with no pixels along one side only (0 x 100) is allowed and kept as it is.
#include "platform/core/Exceptions.h"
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

// Raised when the pictures of one read need more pixels than its budget allows.
class EPixelBudgetExceeded : public EOutOfResources {
public:
    EPixelBudgetExceeded(std::string message, std::int64_t limit) : EOutOfResources(std::move(message)), limit_(limit) {}
    const char* ClassName() const noexcept override { return "EPixelBudgetExceeded"; }
    std::int64_t Limit() const { return limit_; }

private:
    std::int64_t limit_;
};

// The decoded pixels that one read (a whole form file, a picture file) may allocate for its
// pictures, however small its bytes are. A run-length encoded bitmap or an image list can claim
// a large area in a few bytes; the budget is what bounds them. While a TPixelBudgetScope is
// active on a thread, every picture decoded there is charged to its budget before its pixels are
// allocated, and the decode that would go over raises EPixelBudgetExceeded.
class TPixelBudget {
public:
    // 64 Mi pixels (256 MB): one 8192 x 8192 picture, more than any real form's pictures.
    static constexpr std::int64_t kDefaultLimit = std::int64_t{64} << 20;

    explicit TPixelBudget(std::int64_t limit = kDefaultLimit) : limit_(limit) {}
    std::int64_t Limit() const { return limit_; }
    std::int64_t Used() const { return used_; }
    // Adds pixels to what was used; raises EPixelBudgetExceeded when that goes over the limit.
    void Charge(std::int64_t pixels);

private:
    std::int64_t limit_;
    std::int64_t used_ = 0;
};

// Makes a budget the one charged on this thread for as long as the scope lives; scopes nest, the
// innermost counts.
class TPixelBudgetScope {
public:
    explicit TPixelBudgetScope(TPixelBudget& budget);
    ~TPixelBudgetScope();
    TPixelBudgetScope(const TPixelBudgetScope&) = delete;
    TPixelBudgetScope& operator=(const TPixelBudgetScope&) = delete;
    // The budget of the innermost scope, or null.
    static TPixelBudget* Current();

private:
    TPixelBudget* previous_;
};

// Charges the current budget, if there is one; the decoders call it before they allocate.
void ChargeDecodedPixels(std::int64_t pixels);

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

// A JPEG (through libjpeg-turbo), as 24-bit pixels.
DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// Quality 1 to 100.
std::vector<std::uint8_t> EncodeJpeg(const Surface& image, int quality = 90);

// Every image of an icon file, in directory order: PNG images, and bitmaps with their 1-bit masks
// (set bits transparent, given as alpha 0) or the opacity of their 32-bit pixels.
std::vector<DecodedImage> DecodeIco(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// An icon of 32-bit bitmap images with masks; alphas[i], when given and not empty, is image i's
// opacity per pixel (0 is transparent in the mask too).
std::vector<std::uint8_t> EncodeIco(std::span<const Surface> images, std::span<const std::vector<std::uint8_t>> alphas = {});

// Decodes a BMP or PNG, told apart by their signatures.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});
// Reads a BMP or PNG file. Raises EFOpenError when it cannot be read, and the decoder's errors
// with the file's name in front. The read has a budget of TPixelBudget::kDefaultLimit pixels
// unless a budget scope is active already.
DecodedImage LoadImageFile(const std::string& path, const DecodeLimits& limits = {});

// The whole content of a regular file of at most maxBytes bytes. Raises EFOpenError naming the
// file when it cannot be opened, is not a regular file (a directory, a FIFO, a device: nothing is
// read from those, so nothing blocks) or is larger.
std::string ReadRegularFile(const std::string& path, std::int64_t maxBytes);
// Raise EFCreateError when the file cannot be written.
void SavePng(const Surface& image, const std::string& path);
void SaveBmp(const Surface& image, const std::string& path, int bitsPerPixel = 24,
             const std::vector<Pixel>& palette = {});

} // namespace vb
