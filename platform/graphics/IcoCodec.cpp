// Icon files: a directory of images, each a PNG or a device-independent bitmap of twice the
// icon's height (the colours, then a 1-bit mask in which set bits are transparent).
#include "platform/core/Format.h"
#include "platform/graphics/LittleEndian.h"
#include "platform/graphics/ImageCodec.h"

#include <cstring>

namespace vb {
namespace {

// Bounds the count on both paths: DecodeIco refuses a larger one before it looks at the directory,
// and EncodeIco refuses to write one that DecodeIco would not read back.
constexpr std::size_t kMaxIconImages = 256;

[[noreturn]] void invalid(const std::string& what) { throw EInvalidGraphic("Icon is not valid: " + what); }

// Neither reader checks bounds, so callers compare the size first. The result is 32 bits wide so
// that u32 can shift the upper half left by 16 in unsigned arithmetic.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
// Reinterprets the bits, so FF FF FF FF becomes -1 and the header check can refuse negative sizes.
std::int32_t s32(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int32_t>(u32(b, at)); }

// Lets DecodeDib read the colours, then works out where the mask starts and merges it with the
// opacity. The index only serves error messages, which are passed on with "image N: " in front.
DecodedImage decodeDibImage(std::span<const std::uint8_t> dib, int index, const DecodeLimits& limits) {
    const std::string where = Format("image %d: ", {index});
    // Forty bytes cover every fixed field read below, the last being the colour count at offset
    // 32.
    if (dib.size() < 40 || u32(dib, 0) < 40) invalid(where + "the bitmap header is cut short");
    const std::int32_t width = s32(dib, 4), doubled = s32(dib, 8);
    const std::uint32_t bits = u16(dib, 14);
    // An odd doubled height cannot be split into colours and mask. A negative one, which would
    // mean top-down rows, is refused too, so the row arithmetic below may assume bottom-up
    // storage.
    if (width <= 0 || doubled <= 0 || doubled % 2 != 0)
        invalid(where + Format("a bitmap of %d x %d is not an icon's (twice the icon's height)", {width, doubled}));
    const std::int32_t height = doubled / 2;
    // The colour part is a bitmap of the icon's own height; the mask follows its pixels.
    std::vector<std::uint8_t> header(dib.begin(), dib.end());
    const std::uint32_t h = static_cast<std::uint32_t>(height);
    // Halves the height in a copy, as the caller's bytes are read-only. Without this DecodeDib
    // would take the mask for further rows of colour.
    std::memcpy(header.data() + 8, &h, 4);
    DecodedImage image;
    try {
        image = DecodeDib(header, limits);
    } catch (const EInvalidGraphic& e) {
        invalid(where + e.Message());
    }
    const std::uint32_t used = u32(dib, 32);
    // A count of 0 means the full table: 4 bits give 16 entries, or 64 bytes. Depths above 8 are
    // counted as having no table.
    const std::size_t palette = bits <= 8 ? (used ? used : (std::size_t{1} << bits)) * 4 : 0;
    // Rows are padded to 4 bytes. At 20 pixels and 4 bits, 80 bits round up to 3 words, or 12
    // bytes, and the 1-bit mask row takes 4. With a 40-byte header, a 64-byte table and 20 rows,
    // the mask starts at 40 + 64 + 240 = 344.
    const std::size_t colourStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t maskAt = u32(dib, 0) + palette + colourStride * static_cast<std::size_t>(height);
    // The fourth byte of a 32-bit icon's pixels is its opacity, when any of them is not zero.
    if (bits == 32 && u32(dib, 16) == 0 && image.alpha.empty()) {
        const std::size_t at = u32(dib, 0);
        std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        bool any = false;
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                // Stored rows run bottom-up while alpha runs top-down, so in a 16-pixel icon y = 0
                // reads stored row 15.
                const std::uint8_t a = dib[at + colourStride * static_cast<std::size_t>(height - 1 - y) + static_cast<std::size_t>(x) * 4 + 3];
                alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = a;
                any = any || a != 0;
            }
        // If every fourth byte is zero the bytes carry no opacity; taking them literally would
        // make the whole image invisible, so the mask alone decides.
        if (any) image.alpha = std::move(alpha);
    }
    const bool hasAlpha = !image.alpha.empty();
    // Must come after the opacity is recovered, since that decides whether a missing mask is
    // acceptable. It also keeps the mask loop below inside dib.
    if (maskAt + maskStride * static_cast<std::size_t>(height) > dib.size()) {
        // A 32-bit icon may leave the mask out and rely on its alpha.
        if (hasAlpha) return image;
        invalid(where + Format("the mask is cut short at offset %d", {static_cast<long long>(dib.size())}));
    }
    // Starts opaque, or from the recovered opacity. The mask can only lower a pixel to 0; a clear
    // bit leaves partial opacity as it was.
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
    if (hasAlpha) alpha = image.alpha;
    bool anyTransparent = hasAlpha;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = dib.data() + maskAt + maskStride * static_cast<std::size_t>(height - 1 - y);
        // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
        for (std::int32_t x = 0; x < width; ++x)
            if (row[x / 8] & (0x80 >> (x % 8))) {
                alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 0;
                anyTransparent = true;
            }
    }
    // An image with no transparent pixel keeps its alpha empty, as DecodedImage expects.
    if (anyTransparent) image.alpha = std::move(alpha);
    return image;
}

} // namespace

// Checks the header and directory, then decodes the entries in order. One bad image fails the
// whole icon; no partial list is returned.
std::vector<DecodedImage> DecodeIco(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() < 6) invalid(Format("the header is cut short at offset %d", {static_cast<long long>(bytes.size())}));
    if (u16(bytes, 0) != 0 || u16(bytes, 2) != 1) invalid("it does not begin with an icon header (0, 1)");
    const std::size_t count = u16(bytes, 4);
    if (count == 0) invalid("it holds no images");
    if (count > kMaxIconImages) invalid(Format("%d images, more than %d", {static_cast<long long>(count), static_cast<long long>(kMaxIconImages)}));
    // Six header bytes plus 16 per entry, so two images need at least 38 bytes. The entry reads in
    // the loop rely on this.
    if (6 + count * 16 > bytes.size()) invalid(Format("the directory of %d images is cut short", {static_cast<long long>(count)}));
    std::vector<DecodedImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + i * 16;
        // Only the size and offset are taken from an entry; dimensions and depth come from the
        // image data itself.
        const std::uint32_t size = u32(bytes, entry + 8), offset = u32(bytes, entry + 12);
        // The offset is tested first so that the subtraction cannot go below zero. Adding the two
        // 32-bit values instead could wrap and let a huge offset through.
        if (offset > bytes.size() || size > bytes.size() - offset)
            invalid(Format("image %d claims %u bytes at offset %u, beyond the %u bytes of the icon",
                           {static_cast<long long>(i), size, offset, static_cast<unsigned long long>(bytes.size())}));
        const auto data = bytes.subspan(offset, size);
        if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
            try {
                images.push_back(DecodePng(data, limits));
            } catch (const EInvalidGraphic& e) {
                invalid(Format("image %d: ", {static_cast<long long>(i)}) + e.Message());
            }
        } else {
            images.push_back(decodeDibImage(data, static_cast<int>(i), limits));
        }
    }
    return images;
}

// Builds each bitmap in memory first, because the directory that precedes them needs their sizes.
// Images without an entry in alphas, or with an empty one, are written opaque.
std::vector<std::uint8_t> EncodeIco(std::span<const Surface> images, std::span<const std::vector<std::uint8_t>> alphas) {
    if (images.empty()) throw EInvalidGraphicOperation("An icon needs at least one image");
    if (images.size() > kMaxIconImages) throw EInvalidGraphicOperation("An icon holds at most 256 images");
    std::vector<std::vector<std::uint8_t>> dibs;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Surface& image = images[i];
        const std::int32_t w = image.Width(), h = image.Height();
        if (w < 1 || h < 1 || w > 256 || h > 256) throw EInvalidGraphicOperation("An icon's images are 1 to 256 pixels a side");
        const std::vector<std::uint8_t>* alpha = i < alphas.size() && !alphas[i].empty() ? &alphas[i] : nullptr;
        std::vector<std::uint8_t> dib;
        PutLE32(dib, 40);
        PutLE32(dib, static_cast<std::uint32_t>(w));
        // The header states colours and mask together, the doubled height that decodeDibImage
        // halves again.
        PutLE32(dib, static_cast<std::uint32_t>(h * 2));
        PutLE16(dib, 1);
        PutLE16(dib, 32);
        // These 24 zero bytes complete the 40-byte header; among them are the compression and
        // colour count that decodeDibImage reads.
        for (int k = 0; k < 6; ++k) PutLE32(dib, 0);
        for (std::int32_t y = h - 1; y >= 0; --y)
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint8_t a = alpha ? (*alpha)[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] : 255;
                // In little-endian order this puts the opacity in the fourth byte. The pixel's own
                // top byte is cleared first so it cannot mix in.
                PutLE32(dib, (image.At(x, y) & 0xFFFFFFu) | std::uint32_t{a} << 24);
            }
        const std::size_t maskStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
        // Only opacity 0 sets a mask bit; partly transparent pixels stay clear, or decoding would
        // erase them.
        for (std::int32_t y = h - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(maskStride, 0);
            for (std::int32_t x = 0; x < w; ++x)
                if (alpha && (*alpha)[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] == 0)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            dib.insert(dib.end(), row.begin(), row.end());
        }
        dibs.push_back(std::move(dib));
    }
    std::vector<std::uint8_t> out;
    PutLE16(out, 0);
    PutLE16(out, 1);
    PutLE16(out, static_cast<std::uint32_t>(images.size()));
    // The first image follows the directory. With two 32 x 32 images, each 40 + 4096 + 128 = 4264
    // bytes, the offsets are 38 and 4302.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(images[i].Width() & 0xFF)); // 256 is written as 0
        out.push_back(static_cast<std::uint8_t>(images[i].Height() & 0xFF));
        out.push_back(0);
        out.push_back(0);
        PutLE16(out, 1);
        PutLE16(out, 32);
        PutLE32(out, static_cast<std::uint32_t>(dibs[i].size()));
        PutLE32(out, offset);
        offset += static_cast<std::uint32_t>(dibs[i].size());
    }
    // Must keep the order of the directory loop, which computed the offsets by adding up these
    // sizes.
    for (const auto& dib : dibs) out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

} // namespace vb
