// A progressive JPEG costs a pass over every block per scan, however few bytes a scan has: the
// scans of one picture are bounded.
#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace vb {
namespace {

// A progressive picture of Side x Side grey pixels, then Extra empty scans of its DC before the
// end: ten bytes each, and a pass over all blocks each for the decoder.
std::vector<std::uint8_t> progressiveWithEmptyScans(int side, int extra) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(side);
    info.image_height = static_cast<JDIMENSION>(side);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(side), 0x80);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    // SOS, length 8, one component (1, tables 0), spectral 0..0, approximation 0.
    static const std::uint8_t kEmptyScan[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00};
    std::vector<std::uint8_t> scans;
    for (int i = 0; i < extra; ++i) scans.insert(scans.end(), std::begin(kEmptyScan), std::end(kEmptyScan));
    bytes.insert(bytes.end() - 2, scans.begin(), scans.end()); // before the end marker
    return bytes;
}

TEST(Jpeg, ScansOfOnePictureAreBounded) {
    // Far below the bound: decoded.
    const DecodedImage fine = DecodeJpeg(progressiveWithEmptyScans(64, 50));
    EXPECT_EQ(fine.pixels.Width(), 64);
    struct Case {
        int side;
        int extra;
        const char* message;
    };
    const Case cases[] = {
        {64, 1200, "more than 1000 scans for 64 x 64 pixels"},
        // A large picture has fewer: passes over 2 Gi pixels in all.
        {2048, 600, "more than 512 scans for 2048 x 2048 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            DecodeJpeg(progressiveWithEmptyScans(c.side, c.extra));
            ADD_FAILURE() << "decoded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}

} // namespace
} // namespace vb
