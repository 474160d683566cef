/*
 * Turns pictures into the bytes a form file stores, and back. Loading tells the layouts apart by
 * their first bytes, checks the stated sizes, decodes and fills the caller's bitmap; for PNG, JPEG
 * and icon data the encoded bytes are kept beside the pixels. Saving writes those kept bytes if
 * there are any and makes a BMP only otherwise, so loading and saving such a picture does not
 * encode it anew.
 */
#include "platform/forms/GraphicData.h"

#include "platform/core/Format.h"
#include "platform/graphics/LittleEndian.h"
#include "platform/gdi/Bitmap.h"

#include <algorithm>

namespace vb {
namespace {

// The colour that stands for transparent pixels of icons and PNG images shown as bitmaps.
constexpr Pixel kTransparentKey = 0xFF00FF;

// Does no bounds check: the caller makes sure that four bytes exist from At on. The bytes are
// widened before the shift, so a high last byte cannot run into a sign bit. The bytes 04 01 00 00
// give 260.
std::uint32_t u32(std::span<const std::uint8_t> B, std::size_t At) {
    return std::uint32_t{B[At]} | std::uint32_t{B[At + 1]} << 8 | std::uint32_t{B[At + 2]} << 16 |
           std::uint32_t{B[At + 3]} << 24;
}

// Data too short for the text is simply no match. The characters are compared as unsigned bytes,
// since the \x89 of a PNG would be negative where char is signed.
bool startsWith(std::span<const std::uint8_t> B, std::size_t At, std::string_view S) {
    return B.size() >= At + S.size() && std::equal(S.begin(), S.end(), B.begin() + static_cast<std::ptrdiff_t>(At),
                                                    [](char C, std::uint8_t U) { return static_cast<std::uint8_t>(C) == U; });
}

// The bytes after a 4-byte size that must count them exactly.
std::span<const std::uint8_t> sized(std::span<const std::uint8_t> Data, const char* What) {
    if (Data.size() < 4) throw EInvalidGraphic(Format("%s data is cut short: %d bytes, no size", {What, static_cast<long long>(Data.size())}));
    const std::uint32_t size = u32(Data, 0);
    // At least 4 bytes are present by now, so the subtraction cannot wrap. Data of 10 bytes must
    // state 6; both 5 and 7 are refused.
    if (size != Data.size() - 4)
        throw EInvalidGraphic(Format("%s data says %u bytes follow its size, but %u do",
                                     {What, size, static_cast<unsigned long long>(Data.size() - 4)}));
    return Data.subspan(4);
}

// Decodes before it touches Bitmap, so a decoder that throws leaves the bitmap as it was.
void decodeInto(TBitmap& Bitmap, std::span<const std::uint8_t> Bytes, DecodedImage (*Decode)(std::span<const std::uint8_t>, const DecodeLimits&)) {
    DecodedImage image = Decode(Bytes, {});
    DecodedImageToBitmap(std::move(image), Bitmap);
}

} // namespace

// Builds the result in a bitmap of its own and assigns it last, so a failure on the way does not
// leave Bitmap half changed. Image is used up: its pixels are altered and moved out.
void DecodedImageToBitmap(DecodedImage&& Image, TBitmap& Bitmap) {
    TBitmap made;
    const bool keyed = !Image.alpha.empty();
    // Runs before the pixels are moved away. Alpha entry i belongs to pixel i; 127 becomes the key
    // colour, 128 keeps its own colour and counts as fully opaque.
    if (keyed)
        for (std::size_t i = 0; i < Image.alpha.size(); ++i)
            if (Image.alpha[i] < 128) Image.pixels.Data()[i] = kTransparentKey;
    made.Pixels() = std::move(Image.pixels);
    // A palette image of 8 bits or fewer is stored as pf8bit, so 1 and 4 bits widen to 8. Without
    // a palette, even 8 bits become pf24bit.
    made.SetPixelFormat(Image.bitsPerPixel <= 8 && !Image.palette.empty() ? pf8bit : pf24bit);
    if (keyed) {
        // The number reads the same with red and blue swapped, so it matches kTransparentKey
        // whichever order the two types use.
        made.SetTransparentColor(static_cast<TColor>(0xFF00FF));
        made.SetTransparent(true);
    }
    Bitmap.Assign(&made);
}

TBytes SaveBitmapData(TBitmap& Bitmap) {
    const TBytes bmp = Bitmap.SaveToBytes();
    TBytes out;
    out.reserve(bmp.size() + 4);
    // The size does not count its own four bytes: a BMP of 1000 bytes gives 1004.
    PutLE32(out, static_cast<std::uint32_t>(bmp.size()));
    out.insert(out.end(), bmp.begin(), bmp.end());
    return out;
}

// Data is bare only with "BM" at 0 and not at 4. The test at 4 keeps sized data whose size bytes
// happen to spell "BM", such as 19778, from being taken for a bare file.
void LoadBitmapData(TBitmap& Bitmap, std::span<const std::uint8_t> Data) {
    // A bare BMP is how our older files store a bitmap; its size field can never start with "BM".
    if (startsWith(Data, 4, "BM") || !startsWith(Data, 0, "BM")) Data = sized(Data, "Bitmap");
    Bitmap.LoadFromBytes(Data);
}

// The bare layouts are tried before the class name. Read as a length, "B" would be 66 and \x89
// would be 137, longer than any name accepted below.
TPictureData LoadPictureData(TBitmap& Bitmap, std::span<const std::uint8_t> Data) {
    TPictureData kept;
    if (startsWith(Data, 0, "BM")) {
        kept.GraphicClass = "TBitmap";
        Bitmap.LoadFromBytes(Data);
        return kept;
    }
    if (startsWith(Data, 0, "\x89PNG")) {
        // Our older files stored a PNG bare; it is kept as a PNG image from now on.
        kept.GraphicClass = "TPngImage";
        decodeInto(Bitmap, Data, DecodePng);
        kept.Encoded.assign(Data.begin(), Data.end());
        return kept;
    }
    if (Data.empty()) throw EInvalidGraphic("Picture data is empty");
    const std::size_t length = Data[0];
    if (length == 0 || Data.size() < 1 + length)
        throw EInvalidGraphic(Format("Picture data is cut short: the class name of %d bytes does not fit", {static_cast<long long>(length)}));
    std::string name(Data.begin() + 1, Data.begin() + 1 + static_cast<std::ptrdiff_t>(length));
    // Letters, digits and underscores only, so the name can be quoted in an error message.
    if (!std::all_of(name.begin(), name.end(), [](char C) {
            return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
        }))
        throw EInvalidGraphic("Picture data does not begin with a graphic's class name");
    const auto body = Data.subspan(1 + length);
    if (SameIdent(name, "TBitmap")) {
        kept.GraphicClass = "TBitmap";
        Bitmap.LoadFromBytes(sized(body, "Bitmap"));
    } else if (SameIdent(name, "TPngImage") || SameIdent(name, "TPNGObject") || SameIdent(name, "TPNGGraphic")) {
        // Keeps the spelling found in the file, so a TPNGObject is written back under that name.
        kept.GraphicClass = name;
        decodeInto(Bitmap, body, DecodePng);
        kept.Encoded.assign(body.begin(), body.end());
    } else if (SameIdent(name, "TJPEGImage")) {
        kept.GraphicClass = name;
        const auto jpeg = sized(body, "JPEG");
        decodeInto(Bitmap, jpeg, DecodeJpeg);
        kept.Encoded.assign(jpeg.begin(), jpeg.end());
    } else if (SameIdent(name, "TIcon")) {
        kept.GraphicClass = name;
        std::vector<DecodedImage> images = DecodeIco(body);
        // The picture shows the icon's largest image, as an icon does.
        std::size_t largest = 0;
        // The areas are compared in 64 bits, so large sides cannot overflow. On a tie the first
        // image stays: of 16 x 16, 32 x 32 and 32 x 32 the second is shown.
        for (std::size_t i = 1; i < images.size(); ++i)
            if (std::int64_t{images[i].pixels.Width()} * images[i].pixels.Height() >
                std::int64_t{images[largest].pixels.Width()} * images[largest].pixels.Height())
                largest = i;
        DecodedImageToBitmap(std::move(images[largest]), Bitmap);
        kept.Encoded.assign(body.begin(), body.end());
    } else {
        throw EInvalidGraphic("Picture data of class " + name + " cannot be read");
    }
    return kept;
}

// The kept encoding wins over Bitmap: pixels changed after loading are written only once Encoded
// is empty.
TBytes SavePictureData(TBitmap& Bitmap, const TPictureData& Kept) {
    const bool encoded = !Kept.Encoded.empty() && !Kept.GraphicClass.empty();
    const std::string name = encoded ? Kept.GraphicClass : "TBitmap";
    TBytes out(1 + name.size());
    out[0] = static_cast<std::uint8_t>(name.size());
    std::transform(name.begin(), name.end(), out.begin() + 1, [](char C) { return static_cast<std::uint8_t>(C); });
    if (!encoded) {
        const TBytes data = SaveBitmapData(Bitmap);
        out.insert(out.end(), data.begin(), data.end());
    } else {
        // JPEG alone gets its size back here, because loading removed it; PNG and icon bytes were
        // kept without one.
        if (SameIdent(name, "TJPEGImage")) PutLE32(out, static_cast<std::uint32_t>(Kept.Encoded.size()));
        out.insert(out.end(), Kept.Encoded.begin(), Kept.Encoded.end());
    }
    return out;
}

} // namespace vb
