#include "platform/forms/ImageListStream.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/gdi/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/ImageList.h"

namespace vb {
namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'B', 'I', 'L'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kHasMasks = 1;
constexpr std::uint32_t kMaxSide = 256;
constexpr std::uint32_t kMaxImages = 4096;
constexpr std::uint32_t kMaxPerRow = 16;

void put16(TBytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(TBytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

[[noreturn]] void bad(const std::string& what) { throw EInvalidGraphic("Image list data is not valid: " + what); }

class Input {
public:
    explicit Input(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint32_t u16() { return take(2); }
    std::uint32_t u32() { return take(4); }
    std::span<const std::uint8_t> bytes(std::uint32_t n, const char* what) {
        if (n > data_.size() - pos_) bad(std::string("the ") + what + " is cut short");
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    bool atEnd() const { return pos_ == data_.size(); }

private:
    std::uint32_t take(int n) {
        if (static_cast<std::size_t>(n) > data_.size() - pos_) bad("the header is cut short");
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= std::uint32_t{data_[pos_ + static_cast<std::size_t>(i)]} << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

TBytes bitmapBytes(TBitmap& bitmap) { return bitmap.SaveToBytes(); }

} // namespace

TBytes SaveImageListData(const TCustomImageList& List) {
    const int count = List.Count();
    if (count == 0) return {};
    const int w = List.Width(), h = List.Height();
    const int perRow = std::min<int>(count, static_cast<int>(kMaxPerRow));
    const int rows = (count + perRow - 1) / perRow;
    TBitmap images(perRow * w, rows * h);
    TBitmap masks(perRow * w, rows * h);
    const Pixel white = ColorToPixel(clWhite), black = ColorToPixel(clBlack);
    bool anyMask = false;
    for (int i = 0; i < count; ++i) {
        const int left = (i % perRow) * w, top = (i / perRow) * h;
        const Surface& pixels = List.ImagePixels(i);
        const std::vector<bool>& mask = List.ImageMask(i);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                images.Pixels().At(left + x, top + y) = pixels.At(x, y);
                const bool transparent = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
                anyMask = anyMask || transparent;
                masks.Pixels().At(left + x, top + y) = transparent ? white : black;
            }
    }
    images.SetPixelFormat(pf24bit);
    TBytes out(kMagic, kMagic + 4);
    put16(out, kVersion);
    put16(out, anyMask ? kHasMasks : 0);
    put32(out, static_cast<std::uint32_t>(w));
    put32(out, static_cast<std::uint32_t>(h));
    put32(out, static_cast<std::uint32_t>(count));
    put32(out, static_cast<std::uint32_t>(perRow));
    TBytes bmp = bitmapBytes(images);
    put32(out, static_cast<std::uint32_t>(bmp.size()));
    out.insert(out.end(), bmp.begin(), bmp.end());
    if (anyMask) {
        masks.SetPixelFormat(pf1bit);
        TBytes maskBmp = bitmapBytes(masks);
        put32(out, static_cast<std::uint32_t>(maskBmp.size()));
        out.insert(out.end(), maskBmp.begin(), maskBmp.end());
    }
    return out;
}

void LoadImageListData(TCustomImageList& List, std::span<const std::uint8_t> Data) {
    Input in(Data);
    auto magic = in.bytes(4, "header");
    if (!std::equal(magic.begin(), magic.end(), kMagic)) bad("it does not start with VBIL");
    if (in.u16() != kVersion) bad("unknown format version");
    const std::uint32_t flags = in.u16();
    if (flags & ~std::uint32_t{kHasMasks}) bad("unknown flags");
    const std::uint32_t w = in.u32(), h = in.u32(), count = in.u32(), perRow = in.u32();
    if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) bad(Format("image size %u x %u", {w, h}));
    if (count < 1 || count > kMaxImages) bad(Format("%u images", {count}));
    if (perRow < 1 || perRow > kMaxPerRow || perRow > count) bad(Format("%u images per row", {perRow}));
    const std::uint32_t rows = (count + perRow - 1) / perRow;
    // The list's own images come on top of the two bitmaps they are cut from.
    ChargeDecodedPixels(std::int64_t{count} * w * h);
    auto load = [&](const char* what) {
        auto bmp = in.bytes(in.u32(), what);
        auto bitmap = std::make_unique<TBitmap>();
        try {
            bitmap->LoadFromBytes(bmp);
        } catch (const Exception& e) {
            bad(std::string("the ") + what + ": " + e.Message());
        }
        if (bitmap->Width() != static_cast<int>(perRow * w) || bitmap->Height() != static_cast<int>(rows * h))
            bad(Format("the %s is %d x %d, not %u x %u",
                       {what, bitmap->Width(), bitmap->Height(), perRow * w, rows * h}));
        return bitmap;
    };
    auto images = load("image bitmap");
    std::unique_ptr<TBitmap> masks;
    if (flags & kHasMasks) masks = load("mask bitmap");
    if (!in.atEnd()) bad("unexpected bytes after the images");

    // Everything is decoded: only now does the list change.
    TImageList decoded(nullptr);
    decoded.SetWidth(static_cast<int>(w));
    decoded.SetHeight(static_cast<int>(h));
    const Pixel white = ColorToPixel(clWhite);
    Surface pixels(static_cast<int>(w), static_cast<int>(h));
    std::vector<bool> mask(static_cast<std::size_t>(w) * h);
    for (std::uint32_t i = 0; i < count; ++i) {
        const int left = static_cast<int>((i % perRow) * w), top = static_cast<int>((i / perRow) * h);
        for (int y = 0; y < static_cast<int>(h); ++y)
            for (int x = 0; x < static_cast<int>(w); ++x) {
                pixels.At(x, y) = images->Pixels().At(left + x, top + y) & 0xFFFFFFu;
                mask[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] =
                    masks && (masks->Pixels().At(left + x, top + y) & 0xFFFFFFu) == white;
            }
        decoded.AddPixels(pixels, mask);
    }
    const TColor bk = List.BkColor();
    const bool masked = List.Masked();
    List.Assign(&decoded);
    List.SetBkColor(bk);
    List.SetMasked(masked);
}

} // namespace vb
