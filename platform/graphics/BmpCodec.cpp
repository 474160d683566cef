// Bitmap files: reading every common variant, writing the info-header form.
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/graphics/LittleEndian.h"
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

namespace vb {
namespace {

// Values of the header's compression field. Under the 64-byte header 3 and 4 are turned down by
// readHeader before its switch could take them for these names.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;
// The most pixels that a byte of run-length data may stand for: a run of 255 pixels takes two
// bytes, and a blank row of a 2,048 pixel wide bitmap two bytes too.
constexpr std::int64_t kRlePixelsPerByte = 1024;

// Format errors leave by exception, so the code after a failed check can rely on the condition
// that was tested.
[[noreturn]] void invalid(const std::string& what) { throw EInvalidGraphic("Bitmap image is not valid: " + what); }

std::string num(std::int64_t v) { return IntToStr(v); }

// Little-endian reads that name the offset when the bytes run out.
class Bytes {
public:
    // Keeps a view of the caller's bytes, not a copy, so the buffer has to outlive this object.
    explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t Size() const { return data_.size(); }
    // Does no bounds check: call Need for the whole range first, then read through the pointer.
    const std::uint8_t* At(std::size_t offset) const { return data_.data() + offset; }
    // Compares count with the bytes that are left instead of adding offset and count, so a huge
    // value from the file cannot wrap round and pass. With 100 bytes, offset 98 and count 4, only
    // 2 are left and it throws.
    void Need(std::uint64_t offset, std::uint64_t count, const char* what) const {
        if (offset > data_.size() || count > data_.size() - offset)
            invalid(Format("%s truncated at offset %s (%s bytes needed, %s present)",
                           {what, num(static_cast<std::int64_t>(data_.size())), num(static_cast<std::int64_t>(count)),
                            num(static_cast<std::int64_t>(offset > data_.size() ? 0 : data_.size() - offset))}));
    }
    // Like U32 and I32, this reads without a check of its own; a Need call must have covered the
    // bytes.
    std::uint16_t U16(std::size_t o) const { return static_cast<std::uint16_t>(data_[o] | (data_[o + 1] << 8)); }
    std::uint32_t U32(std::size_t o) const {
        return std::uint32_t{data_[o]} | (std::uint32_t{data_[o + 1]} << 8) | (std::uint32_t{data_[o + 2]} << 16) |
               (std::uint32_t{data_[o + 3]} << 24);
    }
    // Reads the same four bytes as a signed number: 0xFFFFFFFE becomes -2, which is how a negative
    // height shows up.
    std::int32_t I32(std::size_t o) const { return static_cast<std::int32_t>(U32(o)); }

private:
    std::span<const std::uint8_t> data_;
};

// One colour channel given by a bit mask, scaled to 0..255.
struct Channel {
    // A zero mask means that the channel is absent; max then stays 0 and Get answers 0 instead of
    // dividing by it.
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        // For the mask 0x7C00 the shift is 10 and max is 31, the largest value that the field can
        // hold.
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint32_t Get(std::uint32_t v) const {
        if (max == 0) return 0;
        // 64 bits wide because a mask may cover all 32 bits, and multiplying such a value by 255
        // would overflow 32.
        const std::uint64_t c = (v & mask) >> shift;
        // Adding max / 2 rounds to the nearest value. A five-bit field of 16 gives (16 * 255 + 15)
        // / 31 = 132, and a full field of 31 gives exactly 255.
        return static_cast<std::uint32_t>((c * 255 + max / 2) / max);
    }
};

// The different header forms reduced to one set of fields. Once readHeader returns, width and
// height are not negative, and the row order is held by topDown alone.
struct Header {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    // Set for the 12-byte header, whose colour table has three bytes an entry instead of four.
    bool core = false;
};

// Reads the size field first, because it decides which other fields exist, then checks that the
// whole header is present before touching them. On return, next is the offset just past the header
// and any separate masks, which is where a colour table would start.
Header readHeader(const Bytes& in, std::size_t at, std::size_t& next) {
    Header h;
    in.Need(at, 4, "info header");
    h.headerSize = in.U32(at);
    const std::uint32_t hs = h.headerSize;
    if (hs != 12 && hs != 16 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124)
        invalid(Format("unsupported info header size %s at offset %s", {num(hs), num(static_cast<std::int64_t>(at))}));
    in.Need(at, hs, "info header");
    int planes;
    // This form stores its sizes as unsigned 16-bit numbers, so it cannot express a top-down
    // bitmap, and it has no compression field.
    if (hs == 12) {
        h.core = true;
        h.width = in.U16(at + 4);
        h.height = in.U16(at + 6);
        planes = in.U16(at + 8);
        h.bitsPerPixel = in.U16(at + 10);
    } else {
        h.width = in.I32(at + 4);
        h.height = in.I32(at + 8);
        planes = in.U16(at + 12);
        h.bitsPerPixel = in.U16(at + 14);
        // Fields that a shorter header lacks keep their defaults: no compression, and 0 colours,
        // which decode takes as a full table.
        if (hs >= 20) h.compression = in.U32(at + 16);
        if (hs >= 36) h.colorsUsed = in.U32(at + 32);
        if (hs >= 52)
            for (int i = 0; i < 3; ++i) h.masks[i] = in.U32(at + 40 + 4 * static_cast<std::size_t>(i));
        // The alpha mask is a separate test because a 52-byte header ends right after the blue
        // mask.
        if (hs >= 56) h.masks[3] = in.U32(at + 52);
    }
    next = at + hs;
    if (hs == 64 && (h.compression == 3 || h.compression == 4))
        invalid(Format("unsupported OS/2 compression %s at offset %s", {num(h.compression), num(static_cast<std::int64_t>(at + 16))}));
    if (planes != 1) invalid(Format("%s colour planes at offset %s (must be 1)", {num(planes), num(static_cast<std::int64_t>(at + (h.core ? 8 : 12)))}));
    if (h.width < 0) invalid(Format("negative width %s at offset %s", {num(h.width), num(static_cast<std::int64_t>(at + 4))}));
    // A negative height marks rows stored from the top: -480 becomes topDown with a height of 480.
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height; // 64-bit: even the most negative height negates safely
    }
    const std::size_t bppOffset = at + (h.core ? 10 : 14);
    const int bpp = h.bitsPerPixel;
    bool fits = false;
    // Each compression allows only certain depths. The decoding loops choose their unpacking from
    // the depth alone, so a pair that slipped through would be read in the wrong layout.
    switch (h.compression) {
    case BI_RGB: fits = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; break;
    case BI_RLE8: fits = bpp == 8; break;
    case BI_RLE4: fits = bpp == 4; break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: fits = bpp == 16 || bpp == 32; break;
    default:
        invalid(Format("unsupported compression %s at offset %s", {num(h.compression), num(static_cast<std::int64_t>(at + 16))}));
    }
    if (!fits)
        invalid(Format("%s bits per pixel at offset %s do not fit compression %s",
                       {num(bpp), num(static_cast<std::int64_t>(bppOffset)), num(h.compression)}));
    // The run-length decoder places its rows from the bottom edge and does not look at topDown.
    if (h.topDown && (h.compression == BI_RLE8 || h.compression == BI_RLE4))
        invalid("a top-down bitmap cannot be run-length encoded");
    // Masks that follow a plain info header.
    if ((h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) && hs < 52) {
        // Compression 6 brings a fourth mask for alpha. With a 40-byte header at offset 14 the
        // masks start at 54, and next moves on to 66 for three masks or 70 for four.
        const std::size_t count = h.compression == BI_ALPHABITFIELDS ? 4 : 3;
        in.Need(next, count * 4, "colour masks");
        for (std::size_t i = 0; i < count; ++i) h.masks[i] = in.U32(next + 4 * i);
        next += count * 4;
    }
    if (h.compression == BI_RGB) {
        // Plain 16 and 32 bit pixels have fixed layouts, whatever masks a V4/V5 header carries.
        if (bpp == 16) {
            h.masks[0] = 0x7C00;
            h.masks[1] = 0x03E0;
            h.masks[2] = 0x001F;
            h.masks[3] = 0;
        } else if (bpp == 32) {
            h.masks[0] = 0x00FF0000;
            h.masks[1] = 0x0000FF00;
            h.masks[2] = 0x000000FF;
            // A header with room for an alpha mask keeps the one it carries; with a shorter one
            // the fourth byte of each pixel is ignored.
            if (hs < 56) h.masks[3] = 0;
        }
    }
    return h;
}

// Does the work for both entry points. infoAt is the offset of the info header; bitsAt is the
// offset of the pixel data, or negative when the pixels directly follow the headers and tables.
// Size limits and the run-length plausibility test come before the surface is allocated, so a tiny
// input cannot demand a huge picture.
DecodedImage decode(const Bytes& in, std::size_t infoAt, std::int64_t bitsAt, const DecodeLimits& limits) {
    std::size_t next = 0;
    const Header h = readHeader(in, infoAt, next);
    DecodedImage image;
    image.bitsPerPixel = h.bitsPerPixel;

    // Colour table.
    if (h.bitsPerPixel <= 8) {
        const std::uint32_t full = 1u << h.bitsPerPixel;
        // A count of 0, or one above what the depth can index, means the full table: 2, 16 or 256
        // entries.
        const std::uint32_t count = h.colorsUsed == 0 || h.colorsUsed > full ? full : h.colorsUsed;
        const std::size_t entry = h.core ? 3 : 4;
        std::uint64_t available = count;
        if (bitsAt >= 0) {
            // The table ends where the pixel data starts; a shorter table than declared is allowed
            // when the file says so by its offsets, as long as it has at least one entry.
            const std::int64_t room = (bitsAt - static_cast<std::int64_t>(next)) / static_cast<std::int64_t>(entry);
            // With the table at 54 and the pixels at 118 there is room for (118 - 54) / 4 = 16
            // entries, so an 8-bit file declaring 256 colours gets a palette of 16. Pixel data
            // that starts before the table gives a room of zero or less and is refused here.
            if (room < 1)
                invalid(Format("colour table missing: pixel data starts at offset %s, inside the headers",
                               {num(bitsAt)}));
            available = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(room));
        }
        in.Need(next, available * entry, "colour table");
        image.palette.resize(static_cast<std::size_t>(available));
        for (std::size_t i = 0; i < image.palette.size(); ++i) {
            const std::uint8_t* p = in.At(next + i * entry);
            // Entries are stored blue, green, red; the fourth byte of the longer form is not read.
            image.palette[i] = (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | Pixel{p[0]};
        }
        next += static_cast<std::size_t>(available) * entry;
    }
    // Only needed when there is no stored offset: a file's own offset already points past such a
    // table.
    if (bitsAt < 0 && h.bitsPerPixel > 8 && h.colorsUsed > 0) {
        // A packed bitmap of 16 bits or more may still carry a colour table for palette devices.
        const std::uint64_t skip = std::uint64_t{h.colorsUsed} * (h.core ? 3 : 4);
        // The product was formed in 64 bits, so a colour count near the 32-bit limit arrives here
        // whole and fails the check.
        in.Need(next, skip, "colour table");
        next += static_cast<std::size_t>(skip);
    }
    if (bitsAt < 0) bitsAt = static_cast<std::int64_t>(next);
    // Matters for files of more than 8 bits per pixel, which have not been through the colour
    // table's check of the offset.
    if (bitsAt < static_cast<std::int64_t>(infoAt + h.headerSize))
        invalid(Format("pixel data offset %s lies inside the headers", {num(bitsAt)}));

    CheckSurfaceSize(h.width, h.height);
    // Both sizes came from fields of at most 32 bits, so their 64-bit product cannot overflow.
    if (h.width * h.height > limits.maxPixels)
        throw EOutOfResources(Format("Not enough storage is available to create a %s x %s bitmap",
                                     {num(h.width), num(h.height)}));
    const std::int64_t w = h.width, ht = h.height;
    // Rows are padded to a multiple of four bytes. Ten pixels of 24 bits are 240 bits: (240 + 31)
    // / 32 = 8 words, or 32 bytes, of which the last two are padding.
    const std::int64_t stride = (w * h.bitsPerPixel + 31) / 32 * 4;
    const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
    if (rle) {
        // Runs, skips and an early end let a few bytes claim any area; real run-length data
        // never covers more than kRlePixelsPerByte pixels a byte.
        const std::int64_t data = static_cast<std::int64_t>(in.Size()) - bitsAt;
        // 100 bytes of data can vouch for at most 102,400 pixels. Empty data counts as one byte.
        if (w * ht > kRlePixelsPerByte * std::max<std::int64_t>(data, 1))
            invalid(Format("%s bytes of run-length data at offset %s cannot cover %s x %s pixels",
                           {num(data), num(bitsAt), num(w), num(ht)}));
    }
    ChargeDecodedPixels(w * ht);
    if (!rle && w > 0 && ht > 0) {
        // The last row may come without its padding.
        const std::int64_t need = (ht - 1) * stride + (w * h.bitsPerPixel + 7) / 8;
        in.Need(static_cast<std::uint64_t>(bitsAt), static_cast<std::uint64_t>(need), "pixel data");
    }
    const Pixel background = image.palette.empty() ? 0 : image.palette[0];
    // Run-length data may skip pixels, and those keep the fill, so it has to be the first palette
    // colour. Uncompressed data overwrites every pixel.
    image.pixels = Surface(static_cast<std::int32_t>(w), static_cast<std::int32_t>(ht), rle ? background : 0);
    if (w == 0 || ht == 0) return image;

    // The table may be shorter than the depth allows, so an index past its end is possible; it
    // yields black instead of reading outside the palette.
    auto paletteColor = [&](std::uint32_t index) -> Pixel {
        return index < image.palette.size() ? image.palette[index] : 0;
    };
    const std::size_t base = static_cast<std::size_t>(bitsAt);

    if (rle) {
        // Rows run bottom-up; x, y count from the bottom-left corner.
        const bool four = h.compression == BI_RLE4;
        std::int64_t x = 0, y = 0;
        std::size_t pos = base;
        // Drops a pixel outside the picture but still advances x, so later codes in the same row
        // keep their position. The row is flipped on the way: y = 0 lands on row ht - 1.
        auto put = [&](std::uint32_t index) {
            if (x < w && y < ht) image.pixels.At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(ht - 1 - y)) = paletteColor(index);
            ++x;
        };
        // Stops once y passes the top row or at an end-of-bitmap code, so the closing code may be
        // missing after a final end of line. Data that runs out sooner fails in Need.
        while (y < ht) {
            in.Need(pos, 2, "run-length data");
            const std::uint32_t count = *in.At(pos), value = *in.At(pos + 1);
            pos += 2;
            if (count > 0) {
                // A run is cut at the right edge and does not wrap into the next row. With four
                // bits the two halves of the byte alternate: count 5 and value 0x12 give 1, 2, 1,
                // 2, 1.
                for (std::uint32_t i = 0; i < count && x < w; ++i)
                    put(four ? ((i % 2 == 0) ? value >> 4 : value & 15u) : value);
                continue;
            }
            // A count of zero is an escape: the second byte is then a code from 0 to 2, or the
            // length of a literal run from 3 up.
            if (value == 0) { // end of line
                x = 0;
                ++y;
            } else if (value == 1) { // end of bitmap
                break;
            } else if (value == 2) { // move
                in.Need(pos, 2, "run-length data");
                // Both distances are unsigned, so a move goes only right and up. It may leave the
                // picture: put then ignores the pixels, or the loop ends.
                x += *in.At(pos);
                y += *in.At(pos + 1);
                pos += 2;
            } else { // a literal run of value pixels, padded to an even number of bytes
                // Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, and one byte of padding follows,
                // so pos moves on by 4.
                const std::size_t bytes = four ? (value + 1) / 2 : value;
                in.Need(pos, bytes + (bytes & 1), "run-length data");
                for (std::uint32_t i = 0; i < value; ++i) {
                    const std::uint8_t b = *in.At(pos + (four ? i / 2 : i));
                    put(four ? ((i % 2 == 0) ? b >> 4 : b & 15u) : b);
                }
                pos += bytes + (bytes & 1);
            }
        }
        return image;
    }

    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    // Palette images may carry a mask in a long header too, but their pixels are indices and have
    // no alpha bits.
    const bool hasAlpha = alpha.mask != 0 && h.bitsPerPixel >= 16;
    if (hasAlpha) image.alpha.assign(static_cast<std::size_t>(w * ht), 0);
    // Tells a channel in use from one left at zero. After the loop the channel is dropped if it is
    // all 0 or all 255, so one that survives has at least one pixel that is not opaque.
    bool anyAlpha = false;
    for (std::int64_t r = 0; r < ht; ++r) {
        // The first stored row is the bottom one unless topDown is set: with 3 rows, r = 0 goes to
        // y = 2.
        const std::int32_t y = static_cast<std::int32_t>(h.topDown ? r : ht - 1 - r);
        // Rests on the Need call above for its bounds. The last row's padding may be absent, and
        // the loop reads no further than the row's own pixels.
        const std::uint8_t* row = in.At(base + static_cast<std::size_t>(r * stride));
        Pixel* out = image.pixels.Row(y);
        for (std::int32_t x = 0; x < w; ++x) {
            switch (h.bitsPerPixel) {
            // The leftmost pixel is in the highest bit: x = 0 shifts by 7 and x = 7 by 0.
            case 1: out[x] = paletteColor((row[x / 8] >> (7 - x % 8)) & 1u); break;
            // The even pixel of each pair is in the upper half of the byte.
            case 4: out[x] = paletteColor((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15u); break;
            case 8: out[x] = paletteColor(row[x]); break;
            case 24: out[x] = (Pixel{row[3 * x + 2]} << 16) | (Pixel{row[3 * x + 1]} << 8) | Pixel{row[3 * x]}; break;
            default: {
                std::uint32_t v;
                if (h.bitsPerPixel == 16)
                    v = std::uint32_t{row[2 * x]} | (std::uint32_t{row[2 * x + 1]} << 8);
                else
                    v = std::uint32_t{row[4 * x]} | (std::uint32_t{row[4 * x + 1]} << 8) |
                        (std::uint32_t{row[4 * x + 2]} << 16) | (std::uint32_t{row[4 * x + 3]} << 24);
                // Get answers at most 255, so the three channels cannot run into each other.
                out[x] = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
                if (hasAlpha) {
                    const std::uint32_t a = alpha.Get(v);
                    image.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                        static_cast<std::uint8_t>(a);
                    anyAlpha = anyAlpha || a != 0;
                }
            }
            }
        }
    }
    // An alpha channel that is zero everywhere was never written: the picture is opaque.
    if (hasAlpha && (!anyAlpha || std::all_of(image.alpha.begin(), image.alpha.end(), [](std::uint8_t a) { return a == 255; })))
        image.alpha.clear();
    return image;
}

// The standard tables used when a palette image is written without a palette of its own.
std::vector<Pixel> standardPalette(int bitsPerPixel) {
    if (bitsPerPixel == 1) return {0x000000, 0xFFFFFF};
    if (bitsPerPixel == 4)
        return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // A 6 x 6 x 6 colour cube and 40 greys.
    std::vector<Pixel> p;
    // Blue changes fastest, so a cube colour has index 36r + 6g + b, and steps of 51 take each
    // channel from 0 to 255. White is index 215.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back((static_cast<Pixel>(r * 51) << 16) | (static_cast<Pixel>(g * 51) << 8) | static_cast<Pixel>(b * 51));
    for (int i = 0; i < 40; ++i) {
        // Greys run evenly from 0 to 255: i = 1 gives 6 and i = 39 gives 255. With the 216 cube
        // colours they fill the 256 entries.
        const Pixel v = static_cast<Pixel>(i * 255 / 39);
        p.push_back((v << 16) | (v << 8) | v);
    }
    return p;
}

// Turns pixels into palette indices: the last answer first, then a table of known colours, then a
// search for the nearest entry, whose result joins the table. The palette is held by reference, so
// it must outlive the mapper and stay unchanged.
class PaletteMapper {
public:
    explicit PaletteMapper(const std::vector<Pixel>& palette) : palette_(palette) {
        // Goes from the last entry to the first so that a colour listed twice ends up with its
        // lowest index.
        for (std::size_t i = palette.size(); i-- > 0;) exact_[palette[i] & 0xFFFFFFu] = static_cast<std::uint32_t>(i);
    }
    std::uint32_t Index(Pixel p) {
        p &= 0xFFFFFFu;
        // Pictures come in runs of one colour: the last answer is the likeliest.
        if (p == lastPixel_ && haveLast_) return lastIndex_;
        haveLast_ = true;
        lastPixel_ = p;
        if (auto it = exact_.find(p); it != exact_.end()) return lastIndex_ = it->second;
        std::uint32_t best = 0;
        // -1 means that no entry has been measured yet.
        std::int64_t bestDistance = -1;
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const std::int64_t dr = std::int64_t((p >> 16) & 255) - ((palette_[i] >> 16) & 255);
            const std::int64_t dg = std::int64_t((p >> 8) & 255) - ((palette_[i] >> 8) & 255);
            const std::int64_t db = std::int64_t(p & 255) - (palette_[i] & 255);
            // Squared distance in red, green and blue. Grey 0x808080 is 3 * 128² = 49,152 from
            // black and 3 * 127² = 48,387 from white, so a black and white palette maps it to
            // white.
            const std::int64_t d = dr * dr + dg * dg + db * db;
            // The strict comparison leaves a tie with the lower index.
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = static_cast<std::uint32_t>(i);
            }
        }
        // Remembers the answer, so the full search runs once for each distinct colour that is not
        // in the palette.
        exact_[p] = best;
        return lastIndex_ = best;
    }

private:
    // Needed besides lastPixel_, whose starting value 0 is also a real colour, black.
    bool haveLast_ = false;
    Pixel lastPixel_ = 0;
    std::uint32_t lastIndex_ = 0;
    const std::vector<Pixel>& palette_;
    std::unordered_map<Pixel, std::uint32_t> exact_;
};

} // namespace

// Checks the 14-byte file header and hands over to decode with the info header at 14. The file
// size stored in the header is not consulted; the limits come from the bytes actually given.
DecodedImage DecodeBmp(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    const Bytes in(bytes);
    if (bytes.size() < 14) invalid(Format("file header truncated at offset %s (14 bytes needed)", {num(static_cast<std::int64_t>(bytes.size()))}));
    if (bytes[0] != 'B' || bytes[1] != 'M') invalid("signature at offset 0 is not \"BM\"");
    // Held in 64 bits so that a large unsigned offset stays positive; decode takes a negative one
    // to mean that there is none.
    const std::int64_t bitsAt = in.U32(10);
    if (bitsAt > static_cast<std::int64_t>(bytes.size()))
        invalid(Format("pixel data offset %s at offset 10 lies beyond the end of the file (%s bytes)",
                       {num(bitsAt), num(static_cast<std::int64_t>(bytes.size()))}));
    return decode(in, 14, bitsAt, limits);
}

// Takes a bitmap without the file header: the info header is at offset 0, and -1 makes decode work
// out where the pixels start.
DecodedImage DecodeDib(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    return decode(Bytes(bytes), 0, -1, limits);
}

// Writes an uncompressed bitmap with a 40-byte info header and rows from the bottom up. Up to 8
// bits the palette is the caller's, else the image's own colours, else a standard table; pixels
// without an exact match take the nearest entry.
std::vector<std::uint8_t> EncodeBmp(const Surface& image, int bitsPerPixel, const std::vector<Pixel>& paletteIn) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        throw EInvalidGraphicOperation(Format("Cannot write a bitmap with %d bits per pixel", {bitsPerPixel}));
    const std::int64_t w = image.Width(), h = image.Height();
    std::vector<Pixel> palette;
    if (bitsPerPixel <= 8) {
        const std::size_t full = std::size_t{1} << bitsPerPixel;
        if (paletteIn.size() > full)
            throw EInvalidGraphicOperation(Format("A palette of %d colours does not fit a %d-bit bitmap",
                                                  {static_cast<int>(paletteIn.size()), bitsPerPixel}));
        palette = paletteIn;
        if (palette.empty()) {
            // The image's own colours when they fit, in order of first appearance.
            std::unordered_map<Pixel, bool> seen;
            Pixel previous = 0;
            bool havePrevious = false;
            // Collects up to one colour more than fits, which is the sign of overflow: at 8 bits
            // the scan stops at 257 and the standard table takes over.
            for (std::int32_t y = 0; y < h && palette.size() <= full; ++y)
                for (std::int32_t x = 0; x < w && palette.size() <= full; ++x) {
                    const Pixel p = image.At(x, y) & 0xFFFFFFu;
                    // Saves a map lookup within a run of one colour.
                    if (havePrevious && p == previous) continue;
                    havePrevious = true;
                    previous = p;
                    if (seen.emplace(p, true).second) palette.push_back(p);
                }
            if (palette.size() > full) palette = standardPalette(bitsPerPixel);
            // An image without pixels yields no colours, and a stored count of 0 would be read as
            // a full table, so one black entry is written.
            if (palette.empty()) palette.push_back(0);
        }
        for (Pixel& p : palette) p &= 0xFFFFFFu;
    }
    const std::int64_t stride = (w * bitsPerPixel + 31) / 32 * 4;
    // Also the offset of the pixel data: a two-colour palette gives 14 + 40 + 8 = 62.
    const std::int64_t headers = 14 + 40 + 4 * static_cast<std::int64_t>(palette.size());
    const std::int64_t fileSize = headers + stride * h;
    if (fileSize > 0xFFFFFFFFll)
        throw EInvalidGraphicOperation(Format("A %s x %s bitmap is too large for a bitmap file", {num(w), num(h)}));
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(fileSize));
    out.push_back('B');
    out.push_back('M');
    PutLE32(out, static_cast<std::uint32_t>(fileSize));
    PutLE32(out, 0);
    PutLE32(out, static_cast<std::uint32_t>(headers));
    PutLE32(out, 40);
    PutLE32(out, static_cast<std::uint32_t>(w));
    // A positive height declares rows from the bottom up, which the loop below must match.
    PutLE32(out, static_cast<std::uint32_t>(h));
    PutLE16(out, 1);
    PutLE16(out, static_cast<std::uint32_t>(bitsPerPixel));
    PutLE32(out, BI_RGB);
    PutLE32(out, static_cast<std::uint32_t>(stride * h));
    PutLE32(out, 3780); // 96 pixels per inch
    PutLE32(out, 3780);
    PutLE32(out, static_cast<std::uint32_t>(palette.size()));
    PutLE32(out, 0);
    // In little-endian order 0x00RRGGBB comes out as blue, green, red, 0, the entry layout that
    // decode reads.
    for (Pixel p : palette) PutLE32(out, p);
    PaletteMapper mapper(palette);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    for (std::int64_t r = h - 1; r >= 0; --r) {
        // The 1 and 4 bit cases only set bits, so anything left from the previous row would show
        // through; it also keeps the padding zero.
        std::fill(row.begin(), row.end(), 0);
        const Pixel* in = image.Row(static_cast<std::int32_t>(r));
        for (std::int32_t x = 0; x < w; ++x) {
            const Pixel p = in[x];
            switch (bitsPerPixel) {
            case 1: row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(mapper.Index(p) << (7 - x % 8)); break;
            case 4: row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(mapper.Index(p) << (x % 2 == 0 ? 4 : 0)); break;
            case 8: row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(mapper.Index(p)); break;
            case 16: {
                // Keeps the top five bits of each channel in the layout that readHeader fixes for
                // plain 16-bit pixels: 0xFF8040 gives 31, 16 and 8, packed as 0x7E08.
                const std::uint32_t v = (((p >> 19) & 31u) << 10) | (((p >> 11) & 31u) << 5) | ((p >> 3) & 31u);
                row[2 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
                row[2 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                row[3 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(p);
                row[3 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(p >> 8);
                row[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(p >> 16);
                break;
            default:
                // The fourth byte stays 0 from the fill: this format variant has no alpha, and
                // nothing of it is written.
                row[4 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(p);
                row[4 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(p >> 8);
                row[4 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(p >> 16);
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace vb
