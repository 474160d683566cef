/*
 * Checks that bitmaps survive being written and read back as bytes, files and streams, and that
 * damaged input is refused. The tests build a small pattern with picture, save it, load it into a
 * fresh TBitmap and compare, so what the second bitmap holds can only have come from the saved
 * data.
 */
#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <sstream>

namespace vb {
namespace {

// A picture with a few colours that every format can hold exactly.
std::unique_ptr<TBitmap> picture(int w, int h) {
    auto p = std::make_unique<TBitmap>(w, h);
    TBitmap& b = *p;
    // Black where x + y divides by 3, otherwise white in odd columns: (1, 0) is white, while (1,
    // 2) and (3, 0) are black.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Pixels().At(x, y) = (x + y) % 3 == 0 ? 0x000000 : (x % 2 ? 0xFFFFFF : 0x000000);
    return p;
}

TEST(BitmapFiles, FormatAndPaletteSurviveASaveAndLoad) {
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit};
    for (TPixelFormat f : formats) {
        // Seven pixels make rows that need padding, as BMP rows fill whole groups of four bytes:
        // 21 bytes become 24 at 24 bits.
        auto p = picture(7, 5);
        TBitmap& a = *p;
        a.SetPixelFormat(f);
        const std::vector<std::uint8_t> bytes = a.SaveToBytes();
        TBitmap b;
        b.LoadFromBytes(bytes);
        EXPECT_EQ(b.PixelFormat(), f) << int(f);
        EXPECT_EQ(b.Width(), 7);
        EXPECT_EQ(b.Height(), 5);
        EXPECT_EQ(b.Pixels(), a.Pixels()) << int(f);
        if (f == pf1bit || f == pf4bit || f == pf8bit) {
            EXPECT_EQ(b.Palette(), a.Palette()) << int(f);
        }
        // Assign keeps the format, so the copy saves the same bytes.
        TBitmap c;
        c.Assign(&b);
        EXPECT_EQ(c.SaveToBytes(), b.SaveToBytes()) << int(f);
    }
}

TEST(BitmapFiles, FilesAndStreams) {
    // The process id keeps test runs that go on side by side from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vb_gdi_" + std::to_string(::getpid()) + ".bmp")).string();
    auto p = picture(3, 3);
    TBitmap& a = *p;
    a.SetPixelFormat(pf8bit);
    a.SaveToFile(path);
    TBitmap b;
    b.LoadFromFile(path);
    EXPECT_EQ(b.Pixels(), a.Pixels());
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    // Also sets up the EFOpenError check below, which needs the file to be gone.
    std::remove(path.c_str());
    std::stringstream stream;
    a.SaveToStream(stream);
    TBitmap c;
    c.LoadFromStream(stream);
    EXPECT_EQ(c.Pixels(), a.Pixels());
    EXPECT_THROW(b.LoadFromFile(path), EFOpenError);
    EXPECT_THROW(a.SaveToFile("/nonexistent-folder/x.bmp"), EFCreateError);
}

TEST(BitmapFiles, BadDataRaisesAndKeepsThePicture) {
    auto p = picture(4, 4);
    TBitmap& b = *p;
    // A copy, not a reference, so it still holds the old pixels if a failed load changes b.
    const Surface before = b.Pixels();
    std::vector<std::uint8_t> bytes = picture(4, 4)->SaveToBytes();
    // No data, a header that breaks off after five bytes, a real file cut at 40 of the 54 bytes
    // its two headers take, and the signature of another format.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'B', 'M', 1, 2, 3},
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 40),
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0},
    };
    for (const auto& data : bad) {
        EXPECT_THROW(b.LoadFromBytes(data), EInvalidGraphic) << data.size();
        EXPECT_EQ(b.Pixels(), before);
    }
}

} // namespace
} // namespace vb
