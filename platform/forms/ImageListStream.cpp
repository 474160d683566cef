/*
 * Converts an image list to bytes and back. Saving lays the images out in a strip four to a row
 * and writes a header, an image BMP and, where needed, a mask BMP. Loading picks one of two
 * layouts by the first bytes, checks the header and the bitmaps against fixed limits, and hands
 * the decoded strips to takeImages(), which cuts them up again. Bad data ends in EInvalidGraphic
 * from bad(), thrown before the target list is assigned, so a failed check leaves the list as it
 * was.
 */
#include "platform/forms/ImageListStream.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/graphics/LittleEndian.h"
#include "platform/gdi/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/ImageList.h"

#include <algorithm>

namespace vb {
namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'B', 'I', 'L'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kHasMasks = 1;
// These limits keep the later arithmetic small: 4096 images of 256 x 256 are 268,435,456 pixels,
// and a strip is at most 16 * 256 = 4096 pixels wide.
constexpr std::uint32_t kMaxSide = 256;
constexpr std::uint32_t kMaxImages = 4096;
constexpr std::uint32_t kMaxPerRow = 16;

[[noreturn]] void bad(const std::string& What) { throw EInvalidGraphic("Image list data is not valid: " + What); }

// A little-endian reader over bytes it does not own; the data must outlive it and the spans it
// returns. pos_ never passes the end, so data_.size() - pos_ cannot wrap round, and the length
// checks compare with that remainder instead of adding to pos_.
class Input {
public:
    explicit Input(std::span<const std::uint8_t> Data) : data_(Data) {}
    std::uint32_t u16() { return take(2); }
    std::uint32_t u32() { return take(4); }
    std::span<const std::uint8_t> bytes(std::uint32_t N, const char* What) {
        if (N > data_.size() - pos_) bad(std::string("the ") + What + " is cut short");
        auto s = data_.subspan(pos_, N);
        pos_ += N;
        return s;
    }
    bool atEnd() const { return pos_ == data_.size(); }
    std::size_t left() const { return data_.size() - pos_; }

private:
    std::uint32_t take(int N) {
        if (static_cast<std::size_t>(N) > data_.size() - pos_) bad("the header is cut short");
        std::uint32_t v = 0;
        // The low byte comes first: the bytes 21 00 give 0x0021. Each byte is widened before the
        // shift so that the fourth one does not land in a sign bit.
        for (int i = 0; i < N; ++i) v |= std::uint32_t{data_[pos_ + static_cast<std::size_t>(i)]} << (8 * i);
        pos_ += static_cast<std::size_t>(N);
        return v;
    }
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

TBytes bitmapBytes(TBitmap& Bitmap) { return Bitmap.SaveToBytes(); }

} // namespace

// The platform's own image-list stream: a header, the images as one 32-bit BMP four to a row, and
// (with ILC_MASK) their masks as a 1-bit BMP of the same layout, set bits transparent.
constexpr std::uint16_t kIlMagic = 'I' | ('L' << 8);
constexpr std::uint16_t kIlVersion = 0x0101;
constexpr std::uint16_t kIlMask = 0x0001;
constexpr std::uint16_t kIlColor32 = 0x0020;
constexpr int kIlPerRow = 4;

// An empty list gives no bytes at all. LoadImageListData() throws on an empty span, so that case
// must not be passed on to it.
TBytes SaveImageListData(const TCustomImageList& List) {
    const int count = List.Count();
    if (count == 0) return {};
    const int w = List.Width(), h = List.Height();
    // Rounds up: 5 images take (5 + 3) / 4 = 2 rows. With 16 x 16 images, image 6 then lies at
    // left 32, top 16.
    const int rows = (count + kIlPerRow - 1) / kIlPerRow;
    TBitmap images(kIlPerRow * w, rows * h);
    TBitmap masks(kIlPerRow * w, rows * h);
    const Pixel white = ColorToPixel(clWhite), black = ColorToPixel(clBlack);
    // Cells after the last image stay white, which means transparent.
    masks.Pixels().Fill(white);
    bool anyMask = false;
    for (int i = 0; i < count; ++i) {
        const int left = (i % kIlPerRow) * w, top = (i / kIlPerRow) * h;
        const Surface& pixels = List.ImagePixels(i);
        const std::vector<bool>& mask = List.ImageMask(i);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                images.Pixels().At(left + x, top + y) = pixels.At(x, y);
                // The mask is stored row by row, w entries to a row, with true for a transparent
                // pixel.
                const bool transparent = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
                anyMask = anyMask || transparent;
                masks.Pixels().At(left + x, top + y) = transparent ? white : black;
            }
    }
    // A list marked as masked gets a mask bitmap even if no pixel is transparent; an unmasked list
    // gets one as soon as a single pixel is.
    const bool withMask = anyMask || List.Masked();
    images.SetPixelFormat(pf32bit);
    TBytes out;
    // The fields from here to the overlay entries make a header of 28 bytes, and
    // loadPlatformStream() reads them in this same order.
    PutLE16(out, kIlMagic);
    PutLE16(out, kIlVersion);
    PutLE16(out, static_cast<std::uint32_t>(count));
    // For 5 images this writes 8, the number of cells in the strip.
    PutLE16(out, static_cast<std::uint32_t>(rows * kIlPerRow)); // room for every image of the bitmap
    PutLE16(out, kIlPerRow);                                     // grow
    PutLE16(out, static_cast<std::uint32_t>(w));
    PutLE16(out, static_cast<std::uint32_t>(h));
    const TColor bk = List.BkColor();
    // All bits set stands for no background colour. The loader skips this field, so a change here
    // does not show when reading back.
    PutLE32(out, bk == clNone ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ColorToRGB(bk)));
    PutLE16(out, kIlColor32 | (withMask ? kIlMask : 0));
    for (int i = 0; i < 4; ++i) PutLE16(out, 0xFFFF); // no overlay images
    TBytes bmp = bitmapBytes(images);
    out.insert(out.end(), bmp.begin(), bmp.end());
    if (withMask) {
        // Reduced to one bit only now, after the pixels have been drawn in plain black and white.
        masks.SetPixelFormat(pf1bit);
        TBytes maskBmp = bitmapBytes(masks);
        out.insert(out.end(), maskBmp.begin(), maskBmp.end());
    }
    return out;
}

namespace {

// The length of the BMP at the start of Data, from its headers: the image-list stream does not
// say, and the size in the file header is often wrong in it.
std::size_t bmpLength(std::span<const std::uint8_t> Data, const char* What) {
    auto u32 = [&](std::size_t At) {
        return std::uint32_t{Data[At]} | std::uint32_t{Data[At + 1]} << 8 | std::uint32_t{Data[At + 2]} << 16 |
               std::uint32_t{Data[At + 3]} << 24;
    };
    // 14 bytes of file header and at least 40 of info header must be there before any field is
    // read; the furthest one used ends at byte 50.
    if (Data.size() < 14 + 40 || Data[0] != 'B' || Data[1] != 'M') bad(std::string("the ") + What + " is not a BMP");
    const std::uint32_t headerSize = u32(14);
    if (headerSize < 40 || headerSize > 124) bad(std::string("the ") + What + " has an unknown header");
    const std::int64_t width = static_cast<std::int32_t>(u32(18));
    const std::int64_t height = static_cast<std::int32_t>(u32(22));
    const std::uint32_t bits = Data[28] | std::uint32_t{Data[29]} << 8;
    const std::uint32_t compression = u32(30), used = u32(46);
    // The length can be worked out from the headers only without compression. A negative height
    // means rows stored top down and is allowed. Bounding both sides here also keeps the products
    // below within 64 bits.
    if (width <= 0 || height == 0 || width > 65536 || height > 65536 || height < -65536 || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        bad(Format("the %s is %d x %d at %u bits per pixel", {What, static_cast<long long>(width),
                                                              static_cast<long long>(height), bits}));
    // Up to 8 bits per pixel a table of 4-byte colours follows the header; a count of 0 means the
    // full table, so 2 entries or 8 bytes at 1 bit. The count comes from the data and may be huge,
    // hence the 64-bit product.
    const std::int64_t palette = bits <= 8 ? std::int64_t{used ? used : (1u << bits)} * 4 : 0;
    // Rows are padded to 4 bytes: 64 pixels at 1 bit take (64 + 31) / 32 * 4 = 8 bytes. A mask of
    // 64 x 32 with a 40-byte header then needs 14 + 40 + 8 + 8 * 32 = 318 bytes.
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    const std::int64_t length = 14 + std::int64_t{headerSize} + palette + stride * (height < 0 ? -height : height);
    if (length > static_cast<std::int64_t>(Data.size()))
        bad(Format("the %s needs %d bytes, but %d are left", {What, static_cast<long long>(length),
                                                              static_cast<long long>(Data.size())}));
    return static_cast<std::size_t>(length);
}

// The size a BMP says it has: its file header's, or its headers and pixel data's size, whichever
// is larger. The platform pads the last bitmap of a list up to it.
std::size_t bmpDeclaredLength(std::span<const std::uint8_t> Data) {
    auto u32 = [&](std::size_t At) {
        return std::uint32_t{Data[At]} | std::uint32_t{Data[At + 1]} << 8 | std::uint32_t{Data[At + 2]} << 16 |
               std::uint32_t{Data[At + 3]} << 24;
    };
    const std::uint32_t headerSize = u32(14), bits = Data[28] | std::uint32_t{Data[29]} << 8, used = u32(46);
    const std::uint64_t palette = bits <= 8 ? std::uint64_t{used ? used : (1u << bits)} * 4 : 0;
    const std::uint64_t fromImage = 14 + std::uint64_t{headerSize} + palette + u32(34);
    // Capped at the bytes present, so an oversized claim covers the rest of the data and no more.
    return static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(u32(2), fromImage), Data.size()));
}

} // namespace

namespace {

// Cuts the images of a decoded strip into a list and puts it in List; List changes only now.
void takeImages(TCustomImageList& List, std::uint32_t W, std::uint32_t H, std::uint32_t Count, std::uint32_t PerRow,
                const TBitmap& Images, const TBitmap* Masks) {
    // The images are gathered in a separate list, so an exception while cutting leaves List
    // untouched.
    TImageList decoded(nullptr);
    decoded.SetWidth(static_cast<int>(W));
    decoded.SetHeight(static_cast<int>(H));
    const Pixel white = ColorToPixel(clWhite);
    Surface pixels(static_cast<int>(W), static_cast<int>(H));
    std::vector<bool> mask(static_cast<std::size_t>(W) * H);
    for (std::uint32_t i = 0; i < Count; ++i) {
        const int left = static_cast<int>((i % PerRow) * W), top = static_cast<int>((i / PerRow) * H);
        for (int y = 0; y < static_cast<int>(H); ++y)
            for (int x = 0; x < static_cast<int>(W); ++x) {
                // The top byte is dropped here and in the mask comparison, so only the colour
                // counts. In the mask exactly white is transparent; any other colour is opaque.
                pixels.At(x, y) = Images.Pixels().At(left + x, top + y) & 0xFFFFFFu;
                mask[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)] =
                    Masks && (Masks->Pixels().At(left + x, top + y) & 0xFFFFFFu) == white;
            }
        decoded.AddPixels(pixels, mask);
    }
    // Read before Assign and set again after it, so the list keeps its own two settings whatever
    // Assign copies.
    const TColor bk = List.BkColor();
    const bool masked = List.Masked();
    List.Assign(&decoded);
    List.SetBkColor(bk);
    List.SetMasked(masked);
}

void loadPlatformStream(TCustomImageList& List, std::span<const std::uint8_t> Data) {
    Input in(Data);
    // Skips the two magic bytes, which the caller has already compared.
    in.u16();
    const std::uint32_t version = in.u16();
    // The version is only checked; the reading that follows is the same for all three.
    if (version != 0x0101 && version != 0x0600 && version != 0x0800) bad(Format("unknown version $%04X", {version}));
    const std::uint32_t count = in.u16(), capacity = in.u16();
    in.u16(); // grow
    const std::uint32_t w = in.u16(), h = in.u16();
    in.u32(); // background colour: the list's BkColor is stored by itself
    const std::uint32_t flags = in.u16();
    for (int i = 0; i < 4; ++i) in.u16(); // overlay images
    if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) bad(Format("image size %u x %u", {w, h}));
    // A count of 0 is accepted here, unlike in the other layout; capacity is checked for range and
    // otherwise unused.
    if (count > kMaxImages || capacity > 32767) bad(Format("%u images", {count}));
    const std::uint32_t rows = (count + kIlPerRow - 1) / kIlPerRow;
    // Charged after the limits are checked and before either bitmap is decoded, so an oversized
    // list fails early.
    ChargeDecodedPixels(std::int64_t{count} * w * h);
    auto load = [&](const char* What) {
        // The bitmap has no length in front of it, so bmpLength() works it out from the unread
        // rest, and in.bytes() then moves past exactly that much.
        const auto rest = Data.subspan(Data.size() - in.left());
        auto bmp = in.bytes(static_cast<std::uint32_t>(bmpLength(rest, What)), What);
        auto bitmap = std::make_unique<TBitmap>();
        try {
            bitmap->LoadFromBytes(bmp);
        } catch (const Exception& e) {
            bad(std::string("the ") + What + ": " + e.Message());
        }
        // The width must match exactly, because cells are found by counting four to a row. More
        // rows than needed are fine, as the strip may have room for further images.
        if (bitmap->Width() != static_cast<int>(kIlPerRow * w) || bitmap->Height() < static_cast<int>(rows * h))
            bad(Format("the %s is %d x %d, too small for %u images of %u x %u four to a row",
                       {What, bitmap->Width(), bitmap->Height(), count, w, h}));
        return bitmap;
    };
    std::size_t lastStart = 0; // where the last bitmap begins
    auto loadNoted = [&](const char* What) {
        // Noted before load() moves the reader. After the mask is read this is the mask's start;
        // without a mask it stays the image bitmap's.
        lastStart = Data.size() - in.left();
        return load(What);
    };
    auto images = loadNoted("image bitmap");
    std::unique_ptr<TBitmap> masks;
    if (flags & kIlMask) masks = loadNoted("mask bitmap");
    // Padding after the last bitmap's rows is allowed as far as that bitmap says it reaches.
    if (!in.atEnd() && lastStart + bmpDeclaredLength(Data.subspan(lastStart)) < Data.size())
        bad("unexpected bytes after the images");
    // Reached only after the bitmaps have been read and checked, so broken data throws even when
    // it holds no images. The list is emptied but takes over the image size.
    if (count == 0) {
        TImageList none(nullptr);
        none.SetWidth(static_cast<int>(w));
        none.SetHeight(static_cast<int>(h));
        const TColor bk = List.BkColor();
        const bool masked = List.Masked();
        List.Assign(&none);
        List.SetBkColor(bk);
        List.SetMasked(masked);
        return;
    }
    takeImages(List, w, h, count, kIlPerRow, *images, masks.get());
}

} // namespace

void LoadImageListData(TCustomImageList& List, std::span<const std::uint8_t> Data) {
    // The other layout starts with 'V', so two bytes are enough to tell them apart.
    if (Data.size() >= 2 && Data[0] == 'I' && Data[1] == 'L') {
        loadPlatformStream(List, Data);
        return;
    }
    // The layout of our older files.
    Input in(Data);
    auto magic = in.bytes(4, "header");
    if (!std::equal(magic.begin(), magic.end(), kMagic)) bad("it does not start with VBIL");
    if (in.u16() != kVersion) bad("unknown format version");
    const std::uint32_t flags = in.u16();
    // Unknown flags are refused, since they could mean content that this reader would misplace.
    if (flags & ~std::uint32_t{kHasMasks}) bad("unknown flags");
    const std::uint32_t w = in.u32(), h = in.u32(), count = in.u32(), perRow = in.u32();
    if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) bad(Format("image size %u x %u", {w, h}));
    if (count < 1 || count > kMaxImages) bad(Format("%u images", {count}));
    // A row may not be wider than the list is long: 3 images allow at most 3 per row.
    if (perRow < 1 || perRow > kMaxPerRow || perRow > count) bad(Format("%u images per row", {perRow}));
    const std::uint32_t rows = (count + perRow - 1) / perRow;
    // The list's own images come on top of the two bitmaps they are cut from.
    ChargeDecodedPixels(std::int64_t{count} * w * h);
    auto load = [&](const char* What) {
        // Here each bitmap is preceded by its length in bytes. The length is read before bytes()
        // runs, so the span starts just after it.
        auto bmp = in.bytes(in.u32(), What);
        auto bitmap = std::make_unique<TBitmap>();
        try {
            bitmap->LoadFromBytes(bmp);
        } catch (const Exception& e) {
            bad(std::string("the ") + What + ": " + e.Message());
        }
        // Both sides must match exactly in this layout: 10 images of 16 x 16 at 4 per row need 64
        // x 48.
        if (bitmap->Width() != static_cast<int>(perRow * w) || bitmap->Height() != static_cast<int>(rows * h))
            bad(Format("the %s is %d x %d, not %u x %u",
                       {What, bitmap->Width(), bitmap->Height(), perRow * w, rows * h}));
        return bitmap;
    };
    auto images = load("image bitmap");
    std::unique_ptr<TBitmap> masks;
    if (flags & kHasMasks) masks = load("mask bitmap");
    // No padding is allowed here, because the stored lengths already say where each bitmap ends.
    if (!in.atEnd()) bad("unexpected bytes after the images");

    takeImages(List, w, h, count, perRow, *images, masks.get());
}

} // namespace vb
