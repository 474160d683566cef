// Picture data as form files store it: each layout is read, written in the framework's layout,
// and read again to the same pixels; data that lies about its sizes names file and line.
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/ImageListStream.h"
#include "platform/forms/Picture.h"
#include "platform/gdi/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vb {
namespace {

// Builds picture data byte by byte and sends it through the form reader and writer. A small
// surface of known colours is encoded, the result gets a class name and a size in front where the
// layout has them, and the bytes go as hex digits into the text of a one-object form.
// ReadComponentFromText turns that text into a component, whose pixels, stored data and rewritten
// text are compared with what went in. Refused data takes the same path and is judged by the
// message of the EReadError.
std::string hexOf(const TBytes& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Gives the low 32 bits of n, lowest byte first, as the sizes in picture data are stored: 246
// becomes F6 00 00 00.
TBytes le32(std::size_t n) {
    return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 24)};
}

TBytes cat(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Makes the class name that opens a picture's data: one length byte, then the letters without a
// terminating zero, so "TBitmap" becomes 07 and seven letters. The length has to fit that byte,
// which limits className to 255 characters.
TBytes named(const char* className) {
    const std::size_t n = std::strlen(className);
    // Every byte starts as the length; the copy overwrites all but the first, which keeps it.
    TBytes out(n + 1, static_cast<std::uint8_t>(n));
    std::memcpy(out.data() + 1, className, n);
    return out;
}

// A picture of flat colour areas, which every codec keeps closely.
Surface blocks(int w, int h) {
    Surface s(w, h);
    // At 12 x 8, columns 0 to 5 are 0xC02020 in rows 0 to 3 and 0x2020C0 in rows 4 to 7, and
    // columns 6 to 11 are 0x20C020. A picture read upside down or mirrored would therefore not
    // compare equal.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.At(x, y) = x < w / 2 ? (y < h / 2 ? 0xC02020u : 0x2020C0u) : 0x20C020u;
    return s;
}

std::string imageForm(const TBytes& data) {
    return "object Image1: TImage\n  Left = 0\n  Top = 0\n  Width = 40\n  Height = 30\n  Picture.Data = {" +
           hexOf(data) + "}\nend\n";
}

// Compares the sizes first, then the three low bytes of each pixel separately, and stops at the
// first difference above the tolerance. The top byte of a pixel is not looked at.
bool closeTo(const Surface& a, const Surface& b, int tolerance) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int shift = 0; shift < 24; shift += 8) {
                // Both values become int before the subtraction so that the result can be
                // negative: 0x20 against 0xC0 gives -160.
                const int d = static_cast<int>((a.At(x, y) >> shift) & 255) - static_cast<int>((b.At(x, y) >> shift) & 255);
                if (d > tolerance || d < -tolerance) return false;
            }
    return true;
}

TEST(PictureLayout, EachPictureLayoutReadsWritesAndReadsAgain) {
    const Surface pixels = blocks(12, 8);
    const TBytes bmp = EncodeBmp(pixels, 24);
    const TBytes png = EncodePng(pixels);
    const TBytes jpeg = EncodeJpeg(pixels, 95);
    const Surface icon[] = {pixels};
    const TBytes ico = EncodeIco(icon);
    // data is what the form holds, written what Data() must give after the read. They differ only
    // for the bare files, which gain a class name and, for BMP, a size. The PNG and icon layouts
    // carry no size in front of the image.
    const struct {
        const char* what;
        TBytes data;
        const char* graphicClass;
        TBytes written; // the stored form from now on
        int tolerance;
    } cases[] = {
        {"a bare BMP, as our older files have it", bmp, "TBitmap", cat({named("TBitmap"), le32(bmp.size()), bmp}), 0},
        {"a bare PNG, as our older files have it", png, "TPngImage", cat({named("TPngImage"), png}), 0},
        {"TBitmap", cat({named("TBitmap"), le32(bmp.size()), bmp}), "TBitmap", cat({named("TBitmap"), le32(bmp.size()), bmp}), 0},
        {"TPngImage", cat({named("TPngImage"), png}), "TPngImage", cat({named("TPngImage"), png}), 0},
        {"TJPEGImage", cat({named("TJPEGImage"), le32(jpeg.size()), jpeg}), "TJPEGImage",
         cat({named("TJPEGImage"), le32(jpeg.size()), jpeg}), 96},
        {"TIcon", cat({named("TIcon"), ico}), "TIcon", cat({named("TIcon"), ico}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TComponent> first(ReadComponentFromText(imageForm(c.data), "picture.vfm", nullptr));
        auto* image = As<TImage>(first.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Picture()->GraphicClassName(), c.graphicClass);
        ASSERT_NE(image->Picture()->Graphic(), nullptr);
        EXPECT_TRUE(closeTo(image->Picture()->Graphic()->Pixels(), pixels, c.tolerance));
        // For JPEG this means that the stored bytes come back unchanged, not encoded anew from the
        // decoded pixels with a different result.
        EXPECT_EQ(image->Picture()->Data(), c.written);
        const std::string text = WriteComponent(first.get());
        std::unique_ptr<TComponent> second(ReadComponentFromText(text, "again.vfm", nullptr));
        auto* again = As<TImage>(second.get());
        // Exact even for JPEG, because the second read decodes the same bytes as the first.
        EXPECT_EQ(again->Picture()->Graphic()->Pixels(), image->Picture()->Graphic()->Pixels());
        EXPECT_EQ(WriteComponent(second.get()), text);
    }
}

// The graphic starts as a PNG. Resizing its Bitmap() from 4 x 4 to 5 x 5 must change both the
// reported class and the stored data to those of a bitmap.
TEST(PictureLayout, DrawingOnAPictureStoresItAsABitmap) {
    const TBytes png = EncodePng(blocks(4, 4));
    std::unique_ptr<TComponent> form(ReadComponentFromText(imageForm(cat({named("TPngImage"), png})), "p.vfm", nullptr));
    auto* image = As<TImage>(form.get());
    image->Picture()->Bitmap()->SetSize(5, 5); // tells the picture it changed
    EXPECT_EQ(image->Picture()->GraphicClassName(), "TBitmap");
    const TBytes data = image->Picture()->Data();
    EXPECT_EQ(TBytes(data.begin(), data.begin() + 8), named("TBitmap"));
}

TEST(PictureLayout, BitmapDataReadsBothLayoutsAndWritesTheSizedOne) {
    const Surface pixels = blocks(6, 5);
    const TBytes bmp = EncodeBmp(pixels, 24);
    // The first data is bare and the second has its size in front. Neither has a class name,
    // unlike Picture.Data.
    for (const TBytes& data : {bmp, cat({le32(bmp.size()), bmp})}) {
        const std::string text = "object Item1: TMenuItem\n  Bitmap.Data = {" + hexOf(data) + "}\nend\n";
        std::unique_ptr<TComponent> item(ReadComponentFromText(text, "item.vfm", nullptr));
        EXPECT_EQ(As<TMenuItem>(item.get())->Bitmap()->Pixels(), pixels);
        const std::string written = WriteComponent(item.get());
        // The size must stand directly before 424D, the letters BM. At 6 x 5 a row takes 18 bytes,
        // padded to 20, so the BMP has 54 + 5 * 20 = 154 bytes and its size is written 9A000000.
        EXPECT_NE(written.find("Bitmap.Data = {\n    " + hexOf(le32(bmp.size())) + "424D"), std::string::npos) << written;
        std::unique_ptr<TComponent> again(ReadComponentFromText(written, "again.vfm", nullptr));
        EXPECT_EQ(WriteComponent(again.get()), written);
    }
}

// Our older image lists: "VBIL", version, flags, sizes, then the images and masks as BMPs.
TBytes legacyImageList(const Surface& strip, int w, int h, int count, int perRow) {
    TBytes out{'V', 'B', 'I', 'L', 1, 0, 0, 0};
    for (int v : {w, h, count, perRow}) {
        const TBytes b = le32(static_cast<std::size_t>(v));
        out.insert(out.end(), b.begin(), b.end());
    }
    const TBytes bmp = EncodeBmp(strip, 24);
    return cat({out, le32(bmp.size()), bmp});
}

TEST(PictureLayout, ImageListsOfBothLayoutsReadAndAreWrittenInThePlatformsStream) {
    Surface strip(3 * 4, 4);
    // x / 4 is the index of the image, so the three are filled with 0x102030, 0x204060 and
    // 0x306090, and an image cut from the wrong place shows.
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 4; ++y) strip.At(x, y) = 0x102030u * static_cast<Pixel>(x / 4 + 1);
    const TBytes legacy = legacyImageList(strip, 4, 4, 3, 3);
    const std::string text = "object ImageList1: TImageList\n  Height = 4\n  Width = 4\n  Bitmap = {" + hexOf(legacy) + "}\nend\n";
    std::unique_ptr<TComponent> first(ReadComponentFromText(text, "list.vfm", nullptr));
    auto* list = As<TImageList>(first.get());
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->ImagePixels(2).At(0, 0), 0x102030u * 3);
    const std::string written = WriteComponent(first.get());
    // The old data began with VBIL (56 42 49 4C); the written stream has to begin with 49 4C 01
    // 01.
    EXPECT_NE(written.find("Bitmap = {\n    494C0101"), std::string::npos) << written;
    std::unique_ptr<TComponent> second(ReadComponentFromText(written, "again.vfm", nullptr));
    auto* again = As<TImageList>(second.get());
    ASSERT_EQ(again->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again->ImagePixels(i), list->ImagePixels(i));
    EXPECT_EQ(WriteComponent(second.get()), written);
}

TEST(PictureLayout, DataThatLiesAboutItsSizesIsRefusedWithFileAndLine) {
    const Surface pixels = blocks(8, 8);
    const TBytes bmp = EncodeBmp(pixels, 24);
    const TBytes jpeg = EncodeJpeg(pixels);
    const Surface icon[] = {pixels};
    TBytes ico = EncodeIco(icon);
    TBytes icoLying = ico;
    // The directory opens with 6 bytes, and an entry holds its image's byte count at offset 8,
    // lowest byte first. FF FF there makes it 65535.
    icoLying[6 + 8] = 0xFF; // the first image claims more bytes than there are
    icoLying[6 + 9] = 0xFF;
    // The size stored with this half matches its length, so the size check passes and the decoder
    // has to refuse it.
    TBytes jpegCut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    // An 8 x 8 BMP at 24 bits has 54 + 8 * 24 = 246 bytes, the count in the bitmap messages. The
    // icon cut to 10 bytes keeps its 6-byte head but only 4 of the 16 bytes of its entry.
    const struct {
        TBytes data;
        const char* message;
    } cases[] = {
        {cat({named("TBitmap"), le32(bmp.size() + 1), bmp}), "Bitmap data says 247 bytes follow its size, but 246 do"},
        {cat({named("TJPEGImage"), le32(jpeg.size() - 1), jpeg}), "JPEG data says"},
        {cat({named("TJPEGImage"), le32(jpegCut.size()), jpegCut}), "JPEG image is not valid: "},
        {cat({named("TIcon"), icoLying}), "Icon is not valid: image 0 claims 65535"},
        {cat({named("TIcon"), TBytes(ico.begin(), ico.begin() + 10)}), "Icon is not valid: the directory of 1 images is cut short"},
        {cat({named("TGIFImage"), bmp}), "Picture data of class TGIFImage cannot be read"},
        {TBytes{40, 'T', 'B'}, "Picture data is cut short: the class name of 40 bytes does not fit"},
    };
    for (const auto& c : cases) {
        try {
            delete ReadComponentFromText(imageForm(c.data), "lies.vfm", nullptr);
            ADD_FAILURE() << c.message;
        } catch (const EReadError& e) {
            const std::string prefix = "lies.vfm:6: Error reading Image1.Picture.Data: ";
            // A search from the end that may start no later than position 0 can match only there,
            // so this tests for the prefix.
            EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
    // A stored bitmap whose size does not count its bytes.
    try {
        delete ReadComponentFromText("object I: TMenuItem\n  Bitmap.Data = {" + hexOf(cat({le32(9), bmp})) + "}\nend\n",
                                     "lies.vfm", nullptr);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "lies.vfm:2: Error reading I.Bitmap.Data: Bitmap data says 9 bytes follow its size, but 246 do");
    }
}

TEST(PictureLayout, EveryLayoutCountsAgainstThePictureBudget) {
    const Surface pixels = blocks(64, 64);
    const Surface icon[] = {pixels};
    const TBytes layouts[] = {
        cat({named("TJPEGImage"), le32(EncodeJpeg(pixels).size()), EncodeJpeg(pixels)}),
        cat({named("TPngImage"), EncodePng(pixels)}),
        cat({named("TIcon"), EncodeIco(icon)}),
    };
    TReadOptions options;
    // One less than the 4096 pixels of a 64 x 64 picture, so each layout must go over the budget
    // on its own.
    options.MaxPicturePixels = 64 * 64 - 1;
    for (const TBytes& data : layouts) {
        try {
            delete ReadComponentFromText(imageForm(data), "budget.vfm", nullptr, options);
            ADD_FAILURE();
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find("pictures in this file need more than 4095 pixels"), std::string::npos) << e.Message();
        }
    }
}

} // namespace
} // namespace vb
