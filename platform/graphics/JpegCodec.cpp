// JPEG through libjpeg-turbo. The library reports errors through a callback that must not return;
// it jumps back into the small functions below, which hold nothing that needs destroying, and the
// C++ side turns the message into EInvalidGraphic.
#include "platform/core/Format.h"
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace vb {
namespace {

// The manager has to stay the first member: libjpeg only knows a pointer to it, and onError casts
// that pointer back to the whole ErrorState.
struct ErrorState {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
    auto* state = reinterpret_cast<ErrorState*>(info->err);
    (*info->err->format_message)(info, state->message);
    // The message is formatted before the jump because the caller reads it from the state once the
    // false return reaches it. The function that last called setjmp must still be running.
    std::longjmp(state->jump, 1);
}

void onMessage(j_common_ptr, int) {} // warnings are not errors, and nothing is logged

struct Decoder {
    jpeg_decompress_struct info;
    ErrorState error;
    jpeg_progress_mgr progress;
    int maxScans = 0;
};

// Each scan of a progressive picture is a pass over all its blocks, however few bytes it has, so
// the scans of one picture are bounded: by a count no real picture comes near, and by a pass
// over 2 Gi pixels in all for a large one (32 passes over 8192 x 8192).
constexpr int kMaxScans = 1000;
constexpr std::int64_t kMaxScanPixels = std::int64_t{1} << 31;

int maxScansFor(std::int64_t pixels) {
    return static_cast<int>(std::clamp<std::int64_t>(kMaxScanPixels / std::max<std::int64_t>(pixels, 1), 1, kMaxScans));
}

void onProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<Decoder*>(reinterpret_cast<char*>(info) - offsetof(Decoder, info));
    if (d->info.input_scan_number > d->maxScans) {
        std::snprintf(d->error.message, sizeof d->error.message, "more than %d scans for %u x %u pixels", d->maxScans,
                      d->info.image_width, d->info.image_height);
        std::longjmp(d->error.jump, 1);
    }
}

// Each returns false when the library raised an error; the message is in the decoder's state.
bool startDecoding(Decoder* d, const std::uint8_t* bytes, std::size_t size) {
    // Each function sets its own jump point, since one set by a function that has returned may no
    // longer be jumped to.
    if (setjmp(d->error.jump)) return false;
    // The library reads from these bytes in place; they have to stay valid until decodeRows is
    // done.
    jpeg_mem_src(&d->info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(d->error.message, sizeof d->error.message, "no image in the data");
        return false;
    }
    // Reading the header sets a default output format, so this must come after it and before
    // jpeg_start_decompress. It gives four bytes a pixel in the order B, G, R, filler, which is
    // how a Surface row lies in memory.
    d->info.out_color_space = JCS_EXT_BGRX;
    return true;
}

bool decodeRows(Decoder* d, std::uint8_t* pixels, std::size_t stride) {
    if (setjmp(d->error.jump)) return false;
    d->maxScans = maxScansFor(std::int64_t{d->info.image_width} * d->info.image_height);
    d->progress.progress_monitor = onProgress;
    d->info.progress = &d->progress;
    jpeg_start_decompress(&d->info);
    while (d->info.output_scanline < d->info.output_height) {
        JSAMPROW row = pixels + stride * d->info.output_scanline;
        if (jpeg_read_scanlines(&d->info, &row, 1) != 1) {
            std::snprintf(d->error.message, sizeof d->error.message, "the image data is cut short");
            return false;
        }
    }
    jpeg_finish_decompress(&d->info);
    return true;
}

// While encoding, the library allocates the output with malloc; out and size describe it once
// jpeg_finish_compress has run, and EncodeJpeg copies it and calls free.
struct Encoder {
    jpeg_compress_struct info;
    ErrorState error;
    unsigned char* out = nullptr;
    unsigned long size = 0;
};

bool encodeRows(Encoder* e, const std::uint8_t* pixels, std::size_t stride, int width, int height, int quality) {
    if (setjmp(e->error.jump)) return false;
    jpeg_mem_dest(&e->info, &e->out, &e->size);
    e->info.image_width = static_cast<JDIMENSION>(width);
    e->info.image_height = static_cast<JDIMENSION>(height);
    // The size, component count and colour space must be set before jpeg_set_defaults, which
    // chooses the colour space of the file from them; the quality comes after, as the defaults
    // would overwrite it.
    e->info.input_components = 4;
    e->info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e->info);
    jpeg_set_quality(&e->info, quality, TRUE);
    jpeg_start_compress(&e->info, TRUE);
    while (e->info.next_scanline < e->info.image_height) {
        // The library's row type is not const, but compression only reads the row.
        auto row = const_cast<JSAMPROW>(pixels + stride * e->info.next_scanline);
        jpeg_write_scanlines(&e->info, &row, 1);
    }
    jpeg_finish_compress(&e->info);
    return true;
}

[[noreturn]] void invalid(const char* message) { throw EInvalidGraphic(std::string("JPEG image is not valid: ") + message); }

} // namespace

// The cheap checks come first: signature, header, dimensions, pixel limit and plausibility against
// the file size. Only then is the budget charged and the surface allocated, so a tiny file that
// declares a huge picture costs little.
DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        invalid("no JPEG signature at offset 0");
    auto d = std::make_unique<Decoder>();
    // The error manager must be in place before jpeg_create_decompress, which can already report
    // errors through it.
    d->info.err = jpeg_std_error(&d->error.manager);
    d->error.manager.error_exit = onError;
    d->error.manager.emit_message = onMessage;
    d->error.message[0] = '\0';
    jpeg_create_decompress(&d->info);
    struct Destroy {
        Decoder* d;
        // Declared after d, this runs before the Decoder is freed, on a normal return and on each
        // throw below.
        ~Destroy() { jpeg_destroy_decompress(&d->info); }
    } destroy{d.get()};
    if (!startDecoding(d.get(), bytes.data(), bytes.size())) invalid(d->error.message);
    const std::int64_t w = d->info.image_width, h = d->info.image_height;
    CheckSurfaceSize(w, h);
    if (w * h > limits.maxPixels)
        throw EOutOfResources(
            Format("Not enough storage is available to create a %s x %s bitmap", {IntToStr(w), IntToStr(h)}));
    // Compressed data expands at most some hundred times; a file far too small for its pixels is
    // cut short, and is refused before the pixels are allocated.
    if (w * h > static_cast<std::int64_t>(bytes.size()) * 4096 + 65536)
        invalid(Format("%s bytes cannot hold %s x %s pixels",
                       {IntToStr(static_cast<std::int64_t>(bytes.size())), IntToStr(w), IntToStr(h)})
                    .c_str());
    DecodedImage image;
    image.bitsPerPixel = 24;
    ChargeDecodedPixels(w * h);
    image.pixels = Surface(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    if (h > 0 &&
        !decodeRows(d.get(), reinterpret_cast<std::uint8_t*>(image.pixels.Data()), static_cast<std::size_t>(w) * 4))
        invalid(d->error.message);
    // The filler byte lands in the top byte of each pixel and is cleared, leaving 0x00RRGGBB.
    for (std::int64_t i = 0; i < w * h; ++i) image.pixels.Data()[i] &= 0xFFFFFFu;
    return image;
}

std::vector<std::uint8_t> EncodeJpeg(const Surface& image, int quality) {
    if (image.Width() <= 0 || image.Height() <= 0)
        throw EInvalidGraphicOperation("A JPEG image needs at least one pixel");
    auto e = std::make_unique<Encoder>();
    e->info.err = jpeg_std_error(&e->error.manager);
    e->error.manager.error_exit = onError;
    e->error.manager.emit_message = onMessage;
    jpeg_create_compress(&e->info);
    // Quality is held to 1..100 here, so 0 encodes as 1 and 250 as 100.
    const bool done = encodeRows(e.get(), reinterpret_cast<const std::uint8_t*>(image.Data()),
                                 static_cast<std::size_t>(image.Width()) * 4, image.Width(), image.Height(),
                                 quality < 1 ? 1 : quality > 100 ? 100 : quality);
    // This releases the library's working memory but not the output buffer, which can still be
    // copied below.
    jpeg_destroy_compress(&e->info);
    std::vector<std::uint8_t> out;
    if (done) out.assign(e->out, e->out + e->size);
    std::free(e->out);
    if (!done) throw EInvalidGraphicOperation(std::string("Cannot write a JPEG image: ") + e->error.message);
    return out;
}

} // namespace vb
