/*
 * Exercises the BMP and PNG encoders and decoders with round trips and with files built or damaged
 * byte by byte. Valid pictures mostly come from testImage, pass through an encoder and are
 * compared with the source after decoding; layouts the encoder is not asked for are assembled by
 * hand at fixed header offsets. Damaged input has to end in a particular exception:
 * EInvalidGraphic for malformed data, EOutOfResources for sizes past the limits,
 * EPixelBudgetExceeded when a pixel budget runs out. A budget is not passed to the decoder:
 * opening a TPixelBudgetScope around the calls puts it in force.
 */
#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace vb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// BMP fields are little-endian, so the low byte goes first whatever the host's byte order. Both
// bytes must already exist in the vector, since indexing does not grow it; bits of v above the low
// 16 are dropped.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Low half first, which keeps the four bytes little-endian: 0x11223344 is stored as 44 33 22 11.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
// Grows the vector before writing, because put32 needs its four bytes to be present; the new value
// then sits in the last four.
void append32(Bytes& b, std::uint32_t v) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}

// An image with `colors` distinct colours spread over width x height pixels.
Surface testImage(std::int32_t width, std::int32_t height, const std::vector<Pixel>& colors) {
    Surface s(width, height);
    // With 50 colours, pixel (1, 0) takes entry 7, (0, 1) entry 3 and (2, 3) entry 23, so swapped
    // rows or shifted columns show up in a comparison. The list must not be empty, as its size is
    // the divisor.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            s.At(x, y) = colors[static_cast<std::size_t>(x * 7 + y * 3) % colors.size()];
    return s;
}

// The multiplier is odd, so modulo 2^24 the values do not repeat for any n up to 2^24. Entry 0 is
// 0x102030 and entry 1 is 0x4F3D57; the mask keeps the top byte of each pixel zero.
std::vector<Pixel> someColors(std::size_t n) {
    std::vector<Pixel> c;
    for (std::size_t i = 0; i < n; ++i) c.push_back(static_cast<Pixel>((i * 0x3F1D27u + 0x102030u) & 0xFFFFFFu));
    return c;
}

// The colour count matters only when the palette is empty and the depth is not 16. The 16-bit case
// has its own colour list, which is why its count can be 0 without testImage dividing by zero.
struct DepthCase {
    int bits;
    std::size_t colors;
    std::vector<Pixel> palette; // empty: let the encoder choose
};

TEST(Bmp, RoundTripEveryDepthAndOddWidths) {
    // A 16-bit pixel has fewer than 8 bits for a channel, so arbitrary colours would not come back
    // exactly. Channels of 0x00 or 0xFF survive the reduction and the expansion.
    const std::vector<Pixel> sixteenBit = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF00FF};
    const DepthCase cases[] = {
        {1, 2, {}}, {4, 16, {}}, {8, 256, {}}, {8, 3, {}}, {16, 0, {}}, {24, 1000, {}}, {32, 1000, {}},
        {1, 2, {0x000000, 0xFFFFFF}}, {8, 40, someColors(40)},
    };
    for (const DepthCase& c : cases) {
        // Rows are padded to 4 bytes, and these widths leave different remainders: 33 pixels at 1
        // bit take 5 bytes padded to 8, and 3 pixels at 24 bits take 9 padded to 12.
        for (std::int32_t width : {1, 3, 5, 7, 8, 13, 33}) {
            const std::vector<Pixel> colors = c.bits == 16 ? sixteenBit : (c.palette.empty() ? someColors(c.colors) : c.palette);
            const Surface image = testImage(width, 5, colors);
            const Bytes file = EncodeBmp(image, c.bits, c.palette);
            const DecodedImage back = DecodeBmp(file);
            EXPECT_EQ(back.bitsPerPixel, c.bits);
            EXPECT_EQ(back.pixels, image) << c.bits << " bits, width " << width;
            // A supplied palette must return entry for entry and at its own length, so 40 entries
            // are not filled up to 256. When the encoder picks the table, its order is left open
            // and the pixels decide.
            if (!c.palette.empty()) {
                EXPECT_EQ(back.palette, c.palette);
            }
            if (c.bits > 8) {
                EXPECT_TRUE(back.palette.empty());
            }
        }
    }
}

TEST(Bmp, EightBitPaletteImageWritesBackTheSame) {
    std::vector<Pixel> palette = someColors(256);
    palette[17] = palette[3]; // duplicate entries stay where they are
    const Surface image = testImage(19, 11, palette);
    const DecodedImage first = DecodeBmp(EncodeBmp(image, 8, palette));
    const Bytes again = EncodeBmp(first.pixels, first.bitsPerPixel, first.palette);
    const DecodedImage second = DecodeBmp(again);
    EXPECT_EQ(second.pixels, first.pixels);
    EXPECT_EQ(second.palette, palette);
    // Comparing whole files also pins the index chosen for the colour that occurs twice: both
    // encodings see the same pixels and table, so they must settle on the same entry.
    EXPECT_EQ(again, EncodeBmp(image, 8, palette));
}

TEST(Bmp, PaletteDepthsMapToTheNearestEntry) {
    Surface image(2, 1);
    image.At(0, 0) = 0x101010;
    image.At(1, 0) = 0xF0F0F0;
    const DecodedImage back = DecodeBmp(EncodeBmp(image, 1, {0x000000, 0xFFFFFF}));
    EXPECT_EQ(back.pixels.At(0, 0), 0x000000u);
    EXPECT_EQ(back.pixels.At(1, 0), 0xFFFFFFu);
    // More colours than the depth holds: a standard table, nearest colours.
    const Surface many = testImage(40, 40, someColors(1000));
    // The colour index x * 7 + y * 3 runs up to 390 here, so well over 256 of the 1000 colours
    // occur and an exact table is impossible.
    EXPECT_EQ(DecodeBmp(EncodeBmp(many, 8)).palette.size(), 256u);
    // One bit can index two entries, not three, and 12 is no accepted depth. These are errors in
    // the request, hence EInvalidGraphicOperation rather than the EInvalidGraphic used for bad
    // file data.
    EXPECT_THROW(EncodeBmp(image, 1, someColors(3)), EInvalidGraphicOperation);
    EXPECT_THROW(EncodeBmp(image, 12), EInvalidGraphicOperation);
}

TEST(Bmp, TopDownRowsAndPlainDib) {
    const Surface image = testImage(3, 4, someColors(50));
    Bytes file = EncodeBmp(image, 24);
    // Turn the file top-down: negative height, rows reversed.
    const std::size_t stride = 12, bits = 54;
    Bytes topDown = file;
    // Offset 22 holds the height. Changing its sign alone would flip the picture, so the rows are
    // reversed as well and the decoded image stays the same.
    put32(topDown, 22, static_cast<std::uint32_t>(-4));
    for (std::size_t r = 0; r < 4; ++r)
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(bits + r * stride), stride,
                    topDown.begin() + static_cast<std::ptrdiff_t>(bits + (3 - r) * stride));
    EXPECT_EQ(DecodeBmp(topDown).pixels, image);
    // Without its file header, the same bytes are a packed device-independent bitmap.
    EXPECT_EQ(DecodeDib(std::span(file).subspan(14)).pixels, image);
}

// A 2 x 2 bitmap with a header of the given size, 32 bits with bit fields (x, B, G, R order:
// red in the top byte).
Bytes bitfieldBmp(std::uint32_t headerSize) {
    Bytes b(14 + headerSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The masks land at file offset 54 for all three header sizes. After a 40-byte header they are
    // 12 extra bytes and the pixels start at 66; in the 108-byte header they are fields of the
    // header itself and the pixels start at 122.
    const std::uint32_t masksOutside = headerSize == 40 ? 12 : 0;
    put32(b, 10, 14 + headerSize + masksOutside);
    put32(b, 14, headerSize);
    put32(b, 18, 2);
    put32(b, 22, 2);
    put16(b, 26, 1);
    put16(b, 28, 32);
    // Compression 3 declares bit fields; it makes the three masks decide where red, green and blue
    // sit in a pixel.
    put32(b, 30, 3);
    const std::uint32_t masks[3] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u};
    if (headerSize == 40)
        for (std::uint32_t m : masks) append32(b, m);
    else
        for (int i = 0; i < 3; ++i) put32(b, 14 + 40 + 4 * static_cast<std::size_t>(i), masks[i]);
    // Bottom row first: (0,1) red, (1,1) green; (0,0) blue, (1,0) white.
    for (std::uint32_t v : {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0xFFFFFF00u}) append32(b, v);
    // The file size goes in last because the masks and pixels appended above change it.
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

TEST(Bmp, BitFieldsWithInfoV4AndV5Headers) {
    for (std::uint32_t headerSize : {40u, 108u, 124u}) {
        const DecodedImage img = DecodeBmp(bitfieldBmp(headerSize));
        EXPECT_EQ(img.pixels.At(0, 1), 0xFF0000u) << headerSize;
        EXPECT_EQ(img.pixels.At(1, 1), 0x00FF00u) << headerSize;
        EXPECT_EQ(img.pixels.At(0, 0), 0x0000FFu) << headerSize;
        EXPECT_EQ(img.pixels.At(1, 0), 0xFFFFFFu) << headerSize;
        // The low byte of a pixel belongs to none of the three masks, and the larger headers leave
        // the field after them zero, so no alpha may be reported.
        EXPECT_TRUE(img.alpha.empty());
    }
}

// The 12-byte core header stores width and height as 16-bit values, unlike the 32-bit fields of
// the info header. Table entries are blue, green, red, so 00 00 FF is red. Pixels start at 14 + 12
// + 6 = 32, and 0x40 is binary 01000000: index 0, then index 1.
TEST(Bmp, Os2CoreHeader) {
    // 2 x 1, 1 bit, colour table of two 3-byte entries.
    Bytes b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0,
               0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0, 0, 0};
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    const DecodedImage img = DecodeBmp(b);
    EXPECT_EQ(img.bitsPerPixel, 1);
    EXPECT_EQ(img.palette, (std::vector<Pixel>{0xFF0000, 0x0000FF}));
    EXPECT_EQ(img.pixels.At(0, 0), 0xFF0000u);
    EXPECT_EQ(img.pixels.At(1, 0), 0x0000FFu);
}

// Wraps raw run-length data in headers and a fixed table of black, red and green for indices 0, 1
// and 2. The data is taken as it is, so callers can pass streams that end too early or cover too
// little.
Bytes rleBmp(int bits, const Bytes& data, std::int32_t width, std::int32_t height) {
    Bytes b(14 + 40, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 14, 40);
    put32(b, 18, static_cast<std::uint32_t>(width));
    put32(b, 22, static_cast<std::uint32_t>(height));
    put16(b, 26, 1);
    put16(b, 28, static_cast<std::uint32_t>(bits));
    put32(b, 30, bits == 8 ? 1 : 2);
    // States the three table entries explicitly; a zero here would mean the full count for the
    // depth, 256 at 8 bits.
    put32(b, 46, 3);
    for (std::uint32_t c : {0x000000u, 0xFF0000u, 0x00FF00u}) append32(b, c);
    // Read after the table is appended, so the pixel offset is 54 + 12 = 66, and before the data
    // is added.
    put32(b, 10, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(Bmp, RunLengthEncoded) {
    // Bottom row: 3 x index 1, then a literal run of 3 (indices 2, 1, 2, padded to 4 bytes); top
    // row: move right 1, then 1 x index 2; end of bitmap.
    const Bytes rle8 = {3, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1};
    const DecodedImage a = DecodeBmp(rleBmp(8, rle8, 6, 2));
    EXPECT_EQ(a.bitsPerPixel, 8);
    const Pixel expectBottom[6] = {0xFF0000, 0xFF0000, 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00};
    for (std::int32_t x = 0; x < 6; ++x) EXPECT_EQ(a.pixels.At(x, 1), expectBottom[x]) << x;
    EXPECT_EQ(a.pixels.At(0, 0), 0u); // skipped pixels keep colour 0 of the table
    EXPECT_EQ(a.pixels.At(1, 0), 0x00FF00u);
    EXPECT_EQ(a.pixels.At(2, 0), 0u);
    // RLE4: 4 pixels alternating indices 1 and 2.
    const Bytes rle4 = {4, 0x12, 0, 1};
    // In 0x12 the high half is the first pixel, so the run of 4 reads 1, 2, 1, 2: red, green, red,
    // green.
    const DecodedImage b = DecodeBmp(rleBmp(4, rle4, 4, 1));
    EXPECT_EQ(b.pixels.At(0, 0), 0xFF0000u);
    EXPECT_EQ(b.pixels.At(1, 0), 0x00FF00u);
    EXPECT_EQ(b.pixels.At(2, 0), 0xFF0000u);
    EXPECT_EQ(b.pixels.At(3, 0), 0x00FF00u);
    // Runs that overshoot the row are cut; data cut short is an error.
    EXPECT_NO_THROW(DecodeBmp(rleBmp(8, {255, 1, 0, 1}, 4, 1)));
    // The first stream ends after an escape byte with no code behind it. The second announces five
    // literal indices and holds two.
    EXPECT_THROW(DecodeBmp(rleBmp(8, {3, 1, 0}, 4, 2)), EInvalidGraphic);
    EXPECT_THROW(DecodeBmp(rleBmp(8, {0, 5, 1, 1}, 8, 1)), EInvalidGraphic);
}

struct BadCase {
    const char* name;
    Bytes bytes;
    const char* messagePart; // for EInvalidGraphic; null: EOutOfResources expected
};

// The bytes are taken by value, so the caller's valid file stays intact for the next case, and
// calls can be nested to patch two fields.
Bytes with32(Bytes b, std::size_t at, std::uint32_t v) {
    put32(b, at, v);
    return b;
}
Bytes with16(Bytes b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    return b;
}

TEST(Bmp, BadFilesRaiseClearErrors) {
    const Bytes good = EncodeBmp(testImage(30, 20, someColors(200)), 8);
    const Bytes good24 = EncodeBmp(testImage(4, 4, someColors(9)), 24);
    // Some cases adjust a second field so that the intended check is the one reached. The cut info
    // header also moves the pixel offset to 30, the end of the shortened file; with offset 58 the
    // short table keeps one 4-byte entry and two bytes of pixel data follow.
    const BadCase cases[] = {
        {"empty", {}, "file header truncated"},
        {"signature", with16(good, 0, 0x4D42 ^ 0x0101), "signature"},
        {"only file header", Bytes(good.begin(), good.begin() + 14), "beyond the end of the file"},
        {"info header cut", with32(Bytes(good.begin(), good.begin() + 30), 10, 30), "info header truncated"},
        {"header size", with32(good, 14, 77), "unsupported info header size 77"},
        {"planes", with16(good, 26, 2), "colour planes"},
        {"bits", with16(good, 28, 7), "7 bits per pixel"},
        {"compression", with32(good, 30, 9), "unsupported compression 9"},
        {"rle depth", with32(good, 30, 2), "do not fit compression"},
        {"negative width", with32(good, 18, static_cast<std::uint32_t>(-30)), "negative width -30"},
        {"pixel offset beyond end", with32(good, 10, 0x7FFFFFFF), "beyond the end of the file"},
        {"pixel offset inside headers", with32(good24, 10, 20), "inside the headers"},
        {"palette offset", with32(good, 10, 54), "colour table missing"},
        {"truncated pixels", Bytes(good.begin(), good.end() - 100), "pixel data truncated at offset"},
        {"truncated palette", with32(Bytes(good.begin(), good.begin() + 60), 10, 54 + 1024), "beyond the end"},
        {"short colour table", with32(Bytes(good.begin(), good.begin() + 60), 10, 58), "pixel data truncated"},
        {"huge width", with32(good, 18, 0x7FFFFFFF), nullptr},
        {"most negative height", with32(good24, 22, 0x80000000u), nullptr},
        {"absurd area", with32(with32(good24, 18, 60000), 22, 60000), nullptr},
    };
    for (const BadCase& c : cases) {
        if (c.messagePart) {
            try {
                DecodeBmp(c.bytes);
                // Records the failure without leaving the test, so the remaining cases still run.
                ADD_FAILURE() << c.name << ": no error";
            } catch (const EInvalidGraphic& e) {
                EXPECT_NE(e.Message().find("Bitmap image is not valid"), std::string::npos) << c.name;
                EXPECT_NE(e.Message().find(c.messagePart), std::string::npos) << c.name << ": " << e.Message();
            }
        } else {
            // These files are also far too short for their declared sizes, yet the size limit has
            // to answer first. A height of 0x80000000 has a magnitude of 2^31, which a signed
            // 32-bit value cannot hold, and 60000 x 60000 is 3.6 billion pixels.
            EXPECT_THROW(DecodeBmp(c.bytes), EOutOfResources) << c.name;
        }
    }
}

TEST(Bmp, TruncationMessageNamesTheOffset) {
    const Bytes good = EncodeBmp(testImage(4, 4, someColors(4)), 8); // 54 + 16 + 16 bytes
    try {
        // Keeps 78 of the 86 bytes. Pixels begin at 54 + 16 = 70, so 8 of the 16 are present; the
        // offset in the message is where the data stops, not where the pixels start.
        DecodeBmp(Bytes(good.begin(), good.begin() + 1078 - 1000));
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Bitmap image is not valid: pixel data truncated at offset 78 (16 bytes needed, 8 present)");
    }
}

TEST(Bmp, EveryPrefixOfAValidFileFailsCleanly) {
    // Rows of 8 pixels at 4 bits have no padding, so every byte of the file is needed.
    const Bytes good = EncodeBmp(testImage(8, 3, someColors(12)), 4);
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(DecodeBmp(std::span(good).first(n)), EInvalidGraphic) << n;
}

TEST(Bmp, DecodeLimitsBoundAllocation) {
    // Run-length data of blank rows, just enough for 2000 x 4000 pixels at 1,024 pixels a byte;
    // the caller's limit refuses it.
    Bytes rows;
    for (int y = 0; y < 4000; ++y) rows.insert(rows.end(), {0, 0});
    rows.insert(rows.end(), {0, 1});
    // The stream has 4000 * 2 + 2 = 8002 bytes, worth 8,194,048 pixels at 1,024 a byte, just above
    // the 8,000,000 declared. The coverage check therefore passes and the limit is what decides
    // below.
    const Bytes big = rleBmp(8, rows, 2000, 4000);
    EXPECT_NO_THROW(DecodeBmp(big));
    EXPECT_THROW(DecodeBmp(big, DecodeLimits{1 << 20}), EOutOfResources);
}

TEST(Bmp, RunLengthBombsAreCorrupt) {
    // Two bytes (end of bitmap) cannot stand for 16384 x 16384 pixels: refused before anything is
    // allocated, for either depth.
    for (int bits : {4, 8}) {
        try {
            DecodeBmp(rleBmp(bits, {0, 1}, 16384, 16384));
            FAIL() << bits;
        } catch (const EInvalidGraphic& e) {
            // Offset 66 is the two headers, 54 bytes, plus the three table entries. The exact text
            // shows that the coverage check refused the file, not the area limit.
            EXPECT_EQ(e.Message(),
                      "Bitmap image is not valid: 2 bytes of run-length data at offset 66 cannot cover 16384 x 16384 pixels")
                << bits;
        }
    }
    // At the limit: 1,024 pixels a byte still reads.
    EXPECT_NO_THROW(DecodeBmp(rleBmp(8, {0, 1}, 64, 32)));
    // Two bytes allow 2048 pixels: 64 x 32 is exactly that, and one more row makes 2112.
    EXPECT_THROW(DecodeBmp(rleBmp(8, {0, 1}, 64, 33)), EInvalidGraphic);
}

TEST(Bmp, APixelBudgetBoundsEveryDecodeInItsScope) {
    const Bytes picture = EncodeBmp(testImage(100, 100, someColors(3)), 24); // 10,000 pixels
    // Room for two pictures of 10,000 pixels and half of a third.
    TPixelBudget budget(25000);
    {
        TPixelBudgetScope scope(budget);
        EXPECT_EQ(TPixelBudgetScope::Current(), &budget);
        DecodeBmp(picture);
        DecodePng(EncodePng(testImage(100, 100, someColors(3))));
        // The BMP and the PNG draw on the same budget. The next picture would bring the total to
        // 30,000, so it is refused.
        EXPECT_EQ(budget.Used(), 20000);
        try {
            DecodeBmp(picture);
            FAIL();
        } catch (const EPixelBudgetExceeded& e) {
            EXPECT_EQ(e.Message(), "pictures in this file need more than 25000 pixels");
            EXPECT_EQ(e.Limit(), 25000);
        }
    }
    EXPECT_EQ(TPixelBudgetScope::Current(), nullptr);
    EXPECT_NO_THROW(DecodeBmp(picture)); // no scope, no budget
}

TEST(Bmp, APictureFileHasTheDefaultBudget) {
    // 8192 x 8193 at one bit a pixel: 8 MB of file, one row over the 64 Mi pixels of a read.
    const std::string path = ::testing::TempDir() + "vb-over-budget.bmp";
    Bytes b(14 + 40 + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 14 + 40 + 8);
    put32(b, 14, 40);
    put32(b, 18, 8192);
    put32(b, 22, 8193);
    put16(b, 26, 1);
    put16(b, 28, 1);
    // A row of 8192 bits is 1024 bytes, a multiple of 4, so no padding is needed. All the pixel
    // data is present, which rules out truncation as the reason for the error.
    b.resize(b.size() + std::size_t{8192} / 8 * 8193, 0);
    {
        // The inner block closes the stream, so the data is flushed before the file is read back.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    try {
        LoadImageFile(path);
        FAIL();
    } catch (const EPixelBudgetExceeded& e) {
        // Loading by name puts the path in front of the message. The limit is 8192 x 8192, and the
        // file has one row more.
        EXPECT_EQ(e.Message(), path + ": pictures in this file need more than 67108864 pixels");
    }
    std::remove(path.c_str());
}

TEST(Png, RoundTripOpaqueAndWithAlpha) {
    const Surface image = testImage(17, 9, someColors(500));
    const DecodedImage back = DecodePng(EncodePng(image));
    EXPECT_EQ(back.pixels, image);
    EXPECT_EQ(back.bitsPerPixel, 24);
    EXPECT_TRUE(back.alpha.empty());
    std::vector<std::uint8_t> alpha(17 * 9);
    // The values wrap at 256 and cover a range of opacities. The first is 0, so the pixel
    // comparison below also requires the colour of a fully transparent pixel to survive.
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(i * 3);
    const DecodedImage withAlpha = DecodePng(EncodePng(image, alpha));
    EXPECT_EQ(withAlpha.pixels, image);
    EXPECT_EQ(withAlpha.bitsPerPixel, 32);
    EXPECT_EQ(withAlpha.alpha, alpha);
    // Alpha needs one byte for each of the 153 pixels; three do not match, and a surface without
    // pixels has nothing to encode.
    EXPECT_THROW(EncodePng(image, std::vector<std::uint8_t>(3)), EInvalidGraphicOperation);
    EXPECT_THROW(EncodePng(Surface()), EInvalidGraphicOperation);
}

// Computes the checksum PNG uses, bit by bit from the low end, starting from all ones and
// inverting the result. Speed does not matter, as it runs over 17 bytes.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied exactly when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A valid PNG with IHDR's width and height replaced (CRC fixed).
Bytes withSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // PNG integers are big-endian, so put32 cannot be used here.
    auto be32 = [&](std::size_t at, std::uint32_t v) {
        png[at] = static_cast<std::uint8_t>(v >> 24);
        png[at + 1] = static_cast<std::uint8_t>(v >> 16);
        png[at + 2] = static_cast<std::uint8_t>(v >> 8);
        png[at + 3] = static_cast<std::uint8_t>(v);
    };
    be32(16, width);
    be32(20, height);
    // The checksum covers the chunk type and its data but not its length: 4 + 13 bytes from offset
    // 12. Without this update the decoder could reject the header for its checksum before looking
    // at the size.
    be32(29, crc32(png.data() + 12, 17));
    return png;
}

TEST(Png, BadFilesRaiseClearErrors) {
    const Bytes good = EncodePng(testImage(8, 8, someColors(30)));
    Bytes corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;
    Bytes badCrc = good;
    // The header's checksum occupies bytes 29 to 32, so flipping a bit in byte 30 leaves the
    // fields themselves valid.
    badCrc[30] ^= 1;
    // An ancillary chunk after the header that declares 1.6 GB and holds a few bytes: libpng
    // would allocate the whole declared length before it finds the file too short.
    Bytes hugeChunk(good.begin(), good.begin() + 33);
    const std::uint8_t chunk[] = {0x62, 0x00, 0x00, 0x01, 's', 'P', 'L', 'T', 'x', 0, 1, 2, 3, 4, 5, 6};
    hugeChunk.insert(hugeChunk.end(), std::begin(chunk), std::end(chunk));
    struct Case {
        const char* name;
        Bytes bytes;
        bool outOfResources;
    } cases[] = {
        {"empty", {}, false},
        {"signature", Bytes(good.begin() + 1, good.end()), false},
        {"header only", Bytes(good.begin(), good.begin() + 33), false},
        {"corrupt data", corrupt, false},
        {"header checksum", badCrc, false},
        {"beyond the user limit", withSize(good, 100000, 8), false},
        {"zero width", withSize(good, 0, 8), false},
        {"absurd area", withSize(good, 60000, 60000), true},
        {"too short for its size", withSize(good, 8000, 8000), false},
        {"a chunk declaring gigabytes", hugeChunk, false},
    };
    // The size cases separate two limits: 60000 x 60000 runs out of resources, while 8000 x 8000
    // is within the allowed area and fails because its data is too short. A width of 100000 is
    // malformed although the area is small.
    for (const Case& c : cases) {
        if (c.outOfResources) {
            EXPECT_THROW(DecodePng(c.bytes), EOutOfResources) << c.name;
            continue;
        }
        try {
            DecodePng(c.bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EInvalidGraphic& e) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(e.Message().rfind("PNG image is not valid: ", 0), 0u) << c.name << ": " << e.Message();
        }
    }
}

TEST(Png, EveryPrefixOfAValidFileFailsCleanly) {
    const Bytes good = EncodePng(testImage(6, 5, someColors(30)));
    // Adding 12 to n avoids an unsigned subtraction. The longest prefix tried still lacks one byte
    // of the data before the end marker.
    for (std::size_t n = 0; n + 12 < good.size(); ++n) // the last 12 bytes are the end marker
        EXPECT_THROW(DecodePng(std::span(good).first(n)), EInvalidGraphic) << n;
}

TEST(ImageFile, SaveLoadAndSniff) {
    // The process id keeps test runs that share the temporary directory apart.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vb-gfx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Surface image = testImage(9, 4, someColors(20));
    SavePng(image, (dir / "a.png").string());
    // The picture has at most 20 colours, so an 8-bit palette stores it without loss and the
    // comparison can be exact.
    SaveBmp(image, (dir / "a.bmp").string(), 8);
    EXPECT_EQ(LoadImageFile((dir / "a.png").string()).pixels, image);
    EXPECT_EQ(LoadImageFile((dir / "a.bmp").string()).pixels, image);
    EXPECT_THROW(LoadImageFile((dir / "missing.png").string()), EFOpenError);
    {
        std::FILE* f = std::fopen((dir / "junk.bin").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    try {
        LoadImageFile((dir / "junk.bin").string());
        FAIL();
    } catch (const EInvalidGraphic& e) {
        // The file exists but is neither format, so the error concerns its content, and it must
        // name the file.
        EXPECT_NE(e.Message().find("junk.bin"), std::string::npos);
    }
    EXPECT_THROW(SavePng(image, (dir / "no-such-dir" / "x.png").string()), EFCreateError);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vb
