// Picture files: telling BMP from PNG, and reading and writing them on disk.
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/graphics/ImageCodec.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace vb {
namespace {

// Larger picture files are refused before they are read.
constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, std::strerror(errno)}));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw EFCreateError(Format("Cannot create file \"%s\". Writing failed", {path}));
}

} // namespace

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, limits);
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return DecodePng(bytes, limits);
    throw EInvalidGraphic("Unknown picture format: the data is neither a BMP nor a PNG image");
}

DecodedImage LoadImageFile(const std::string& path, const DecodeLimits& limits) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw EFOpenError(Format("Cannot open file \"%s\". %s", {path, std::strerror(errno)}));
    const std::streamoff size = in.tellg();
    if (size < 0) throw EFOpenError(Format("Cannot open file \"%s\". It cannot be read", {path}));
    if (size > kMaxFileBytes)
        throw EInvalidGraphic(Format("%s: picture file of %s bytes is too large", {path, IntToStr(size)}));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw EFOpenError(Format("Cannot open file \"%s\". Reading failed", {path}));
    try {
        return DecodeImage(bytes, limits);
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(path + ": " + e.Message());
    }
}

void SavePng(const Surface& image, const std::string& path) { writeFile(path, EncodePng(image)); }

void SaveBmp(const Surface& image, const std::string& path, int bitsPerPixel, const std::vector<Pixel>& palette) {
    writeFile(path, EncodeBmp(image, bitsPerPixel, palette));
}

} // namespace vb
