// Reading and writing a TBitmap through the picture codecs.
#include "platform/gdi/Bitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/OutputFile.h"
#include "platform/graphics/ImageCodec.h"

#include <iterator>
#include <sstream>

namespace vb {

namespace {

// Any depth not listed, 32 included, becomes pf32bit, so a loaded picture never ends up as
// pfDevice.
TPixelFormat formatOf(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    default: return pf32bit;
    }
}

// Gives the depth to save in. It does not quite reverse formatOf: 15 and 16 bits both come back as
// 16, so a picture loaded with 15 bits is encoded with 16.
int bitsOf(TPixelFormat format) {
    switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pfDevice:
    case pf32bit: return 32;
    }
    return 32;
}

} // namespace

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    // Decode completely before touching the bitmap, so bad data leaves it as it was.
    DecodedImage image = DecodeImage(bytes);
    *surface_ = std::move(image.pixels);
    format_ = formatOf(image.bitsPerPixel);
    palette_ = std::move(image.palette);
    // Called last, so that whatever it sets off finds pixels, format and palette of the same
    // picture.
    changed();
}

void TBitmap::LoadFromStream(std::istream& stream) {
    // Takes everything from the current position to the end of the stream. The extra parentheses
    // keep the line from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) throw EReadError("Stream read error");
    LoadFromBytes(bytes);
}

void TBitmap::LoadFromFile(const std::string& path) {
    DecodedImage image = LoadImageFile(path);
    *surface_ = std::move(image.pixels);
    format_ = formatOf(image.bitsPerPixel);
    palette_ = std::move(image.palette);
    changed();
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() { return EncodeBmp(*surface_, bitsOf(format_), palette_); }

void TBitmap::SaveToStream(std::ostream& stream) {
    // Encoding comes first, so an exception there leaves the stream unwritten.
    const std::vector<std::uint8_t> bytes = SaveToBytes();
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream) throw EWriteError("Stream write error");
}

void TBitmap::SaveToFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = SaveToBytes();
    // The view carries its length, so zero bytes in the picture do not cut it short.
    WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace vb
