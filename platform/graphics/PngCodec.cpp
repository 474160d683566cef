// PNG through libpng. libpng reports errors by longjmp; the functions that call into it set the
// jump point and hold no C++ objects, and the C++ side turns a failed call into an exception
// after the guard has released libpng's structures.
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/graphics/ImageCodec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vb {
namespace {

// One object serves as both the input cursor and the error record: libpng gets its address as
// error pointer and as read pointer. pos never passes size, and it is also the offset named in
// error messages.
struct ReadState {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    // The size of the last allocation refused to libpng, 0 for none.
    std::size_t refusedBytes = 0;
    char message[200] = {0};
};

// No part of a PNG we read needs more: chunk buffers are held to 8 MB, and a row of the widest
// image in 16-bit RGBA is 512 KB. libpng itself lets an ancillary chunk that declares a length of
// gigabytes through with a warning and allocates it before finding the file too short.
constexpr png_alloc_size_t kMaxLibpngAllocation = png_alloc_size_t{16} << 20;

// A refusal is noted and answered with null, which libpng reports as "Out of memory"; onError then
// puts the real reason in its place. A request of exactly 16 MB still passes.
png_voidp onMalloc(png_structp png, png_alloc_size_t size) {
    if (size > kMaxLibpngAllocation) {
        if (auto* state = static_cast<ReadState*>(png_get_error_ptr(png))) state->refusedBytes = size;
        return nullptr;
    }
    return std::malloc(size);
}

void onFree(png_structp, png_voidp memory) { std::free(memory); }

void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    if (state) {
        // libpng can carry on after some refusals, leaving refusedBytes set. Checking the text as
        // well keeps a later, unrelated error from being blamed on memory.
        if (state->refusedBytes != 0 && message && std::strcmp(message, "Out of memory") == 0)
            std::snprintf(state->message, sizeof state->message, "a part needs %zu bytes, more than a PNG image may use",
                          static_cast<std::size_t>(state->refusedBytes));
        else
            std::strncpy(state->message, message ? message : "unknown error", sizeof state->message - 1);
        // strncpy writes no terminator when the text fills the space, so the last byte is set
        // here.
        state->message[sizeof state->message - 1] = 0;
    }
    // An error handler may not return to libpng. The jump goes to the setjmp in readInfo or
    // readRows, whichever is running, and that function returns false.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // The subtraction cannot wrap because pos stays within size: at position 90 of 100, a request
    // for 12 bytes exceeds the 10 left and fails. png_error does not return, so nothing is copied.
    if (count > state->size - state->pos) png_error(png, "data truncated");
    std::memcpy(out, state->data + state->pos, count);
    state->pos += count;
}

// Plain values only, owned by DecodePng and filled through a pointer, so a jump out of readInfo
// skips no destructor.
struct Info {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    int paletteCount = 0;
    png_color palette[256];
    bool hasTransparency = false;
    png_size_t rowBytes = 0;
};

// Reads the header and sets the transforms to 8-bit B, G, R, A. False when libpng failed.
bool readInfo(png_structp png, png_infop info, Info* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    // Taken before any transform is set, so depth and colour type describe the file and not the
    // converted rows; DecodePng derives bitsPerPixel and its size estimate from them.
    png_get_IHDR(png, info, &out->width, &out->height, &out->bitDepth, &out->colorType, &out->interlace, nullptr,
                 nullptr);
    png_colorp palette = nullptr;
    int count = 0;
    // The palette belongs to libpng's info structure, so it is copied out; the count is held to
    // the 256 entries there is room for.
    if (png_get_PLTE(png, info, &palette, &count) && palette && count > 0) {
        out->paletteCount = std::min(count, 256);
        std::memcpy(out->palette, palette, sizeof(png_color) * static_cast<std::size_t>(out->paletteCount));
    }
    out->hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Expanding turns palette and low-depth grey images into 8-bit samples and a tRNS chunk into
    // real alpha. Together with the steps below, each kind of PNG comes out as four bytes a pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // The filler goes only to rows without an alpha channel, which therefore read as fully opaque.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transforms to the info structure; only after this does png_get_rowbytes give the
    // size of the converted row. Interlace handling is requested before it so that png_read_image
    // makes all the passes.
    png_read_update_info(png, info);
    out->rowBytes = png_get_rowbytes(png, info);
    return true;
}

// Each pointer must lead to a full converted row; DecodePng has checked that this is width * 4
// bytes before it calls.
bool readRows(png_structp png, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

// Releases libpng's structures on each way out of DecodePng, also when only the first of the two
// was created. Copying is forbidden because two guards would destroy the same structures.
class ReadGuard {
public:
    ReadGuard() = default;
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;
    ~ReadGuard() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    png_structp png = nullptr;
    png_infop info = nullptr;
};

[[noreturn]] void invalid(const ReadState& state) {
    throw EInvalidGraphic(Format("PNG image is not valid: %s (at offset %s)",
                                 {state.message[0] ? state.message : "unknown error",
                                  IntToStr(static_cast<std::int64_t>(state.pos))}));
}

} // namespace

// Reads the header, checks the size against the limits and the file length, charges the budget,
// then lets libpng write straight into the surface. A last pass moves alpha out of the pixels.
// ReadState is declared before the guard because libpng holds its address until the guard has run.
DecodedImage DecodePng(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        throw EInvalidGraphic("PNG image is not valid: no PNG signature at offset 0");
    ReadState state;
    state.data = bytes.data();
    state.size = bytes.size();
    ReadGuard guard;
    guard.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, onError, onWarning, nullptr, onMalloc, onFree);
    if (!guard.png) throw EOutOfResources("Not enough storage is available to read a PNG image");
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info) throw EOutOfResources("Not enough storage is available to read a PNG image");
    png_set_read_fn(guard.png, &state, onRead);
    // Makes libpng itself reject a header with a wider or taller image, while readInfo is still
    // running.
    png_set_user_limits(guard.png, Surface::kMaxSide, Surface::kMaxSide);
    png_set_chunk_malloc_max(guard.png, 8u << 20);
    png_set_chunk_cache_max(guard.png, 1000);

    Info info;
    if (!readInfo(guard.png, guard.info, &info)) invalid(state);
    const std::int64_t w = info.width, h = info.height;
    CheckSurfaceSize(w, h);
    if (w * h > limits.maxPixels)
        throw EOutOfResources(Format("Not enough storage is available to create a %s x %s bitmap",
                                     {IntToStr(w), IntToStr(h)}));
    // libpng writes directly into surface rows, so any other row size would run over a row or
    // leave part of it unset. For 10 pixels the only accepted value is 40 bytes.
    if (info.rowBytes != static_cast<png_size_t>(w) * 4) {
        std::snprintf(state.message, sizeof state.message, "unexpected row layout of %zu bytes", info.rowBytes);
        invalid(state);
    }
    // Deflate expands at most about 1032 times; a file too small to hold its pixels is cut short,
    // and is refused before the pixels are allocated.
    const int channels = info.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : info.colorType == PNG_COLOR_TYPE_RGB    ? 3
                         : info.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
    // The bits of one row rounded up to bytes, plus the filter byte in front of it. Ten 8-bit RGB
    // pixels give 30 + 1 = 31 bytes; ten pixels of a 1-bit palette image give 2 + 1 = 3.
    const std::int64_t rawRow = (w * channels * info.bitDepth + 7) / 8 + 1;
    // A file of 100 bytes is allowed up to 100 * 1100 + 4096 = 114096 raw bytes.
    if (rawRow * h > static_cast<std::int64_t>(bytes.size()) * 1100 + 4096) {
        std::snprintf(state.message, sizeof state.message, "image data too short for %lld x %lld pixels",
                      static_cast<long long>(w), static_cast<long long>(h));
        // The message names an offset, and the end of the data is where the pixels run out.
        state.pos = bytes.size();
        invalid(state);
    }

    DecodedImage image;
    ChargeDecodedPixels(static_cast<std::int64_t>(w) * static_cast<std::int64_t>(h));
    image.pixels = Surface(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    // The row pointers lead into the surface itself, so the picture is never held twice.
    for (std::int32_t y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(image.pixels.Row(y));
    if (h > 0 && !readRows(guard.png, rows.data())) invalid(state);

    // The rows hold B, G, R, A bytes: as 32-bit little-endian pixels that is $AARRGGBB.
    bool opaque = true;
    // Stops at the first pixel that is not fully opaque; the outer condition ends the row loop as
    // well.
    for (std::int32_t y = 0; y < h && opaque; ++y) {
        const Pixel* row = image.pixels.Row(y);
        for (std::int32_t x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    // The alpha array exists only if some pixel needs it. An empty one means that the whole
    // picture is opaque.
    if (!opaque) image.alpha.resize(static_cast<std::size_t>(w * h));
    for (std::int32_t y = 0; y < h; ++y) {
        Pixel* row = image.pixels.Row(y);
        for (std::int32_t x = 0; x < w; ++x) {
            if (!opaque) image.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(row[x] >> 24);
            // The top byte is cleared only after its alpha has been saved. The colour stays as
            // decoded and is not multiplied by alpha.
            row[x] &= 0x00FFFFFFu;
        }
    }
    // An image whose file has an alpha channel or a tRNS chunk counts as having alpha even if each
    // pixel is opaque, so it can report 32 bits with an empty alpha array.
    const bool hasAlpha = !opaque || (info.colorType & PNG_COLOR_MASK_ALPHA) != 0 || info.hasTransparency;
    if (info.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Depth 2 is reported as 4; depths 1, 4 and 8 stay as they are. The pixels are full RGB
        // all the same, and the palette is passed along beside them.
        image.bitsPerPixel = info.bitDepth == 2 ? 4 : info.bitDepth;
        // Entries become 0x00RRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
        for (int i = 0; i < info.paletteCount; ++i)
            image.palette.push_back((Pixel{info.palette[i].red} << 16) | (Pixel{info.palette[i].green} << 8) |
                                    Pixel{info.palette[i].blue});
    } else {
        image.bitsPerPixel = hasAlpha ? 32 : 24;
    }
    return image;
}

// Packs the pixels into tight R, G, B or R, G, B, A rows and hands them to libpng's simplified
// interface. Without alpha values the file is plain RGB; otherwise there must be exactly one value
// a pixel, row by row from the top.
std::vector<std::uint8_t> EncodePng(const Surface& image, std::span<const std::uint8_t> alpha) {
    const std::size_t w = static_cast<std::size_t>(image.Width()), h = static_cast<std::size_t>(image.Height());
    if (w == 0 || h == 0) throw EInvalidGraphicOperation("Cannot write an empty image as PNG");
    const bool withAlpha = !alpha.empty();
    if (withAlpha && alpha.size() != w * h)
        throw EInvalidGraphicOperation(Format("PNG alpha has %s values for %s pixels",
                                              {IntToStr(static_cast<std::int64_t>(alpha.size())),
                                               IntToStr(static_cast<std::int64_t>(w * h))}));
    const std::size_t channels = withAlpha ? 4 : 3;
    std::vector<std::uint8_t> buffer(w * h * channels);
    for (std::size_t y = 0; y < h; ++y) {
        const Pixel* row = image.Row(static_cast<std::int32_t>(y));
        std::uint8_t* out = buffer.data() + y * w * channels;
        for (std::size_t x = 0; x < w; ++x) {
            out[x * channels] = static_cast<std::uint8_t>(row[x] >> 16);
            out[x * channels + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            out[x * channels + 2] = static_cast<std::uint8_t>(row[x]);
            if (withAlpha) out[x * channels + 3] = alpha[y * w + x];
        }
    }
    png_image desc;
    // libpng expects the control structure to be zeroed before its version and layout are filled
    // in.
    std::memset(&desc, 0, sizeof desc);
    desc.version = PNG_IMAGE_VERSION;
    desc.width = static_cast<png_uint_32>(w);
    desc.height = static_cast<png_uint_32>(h);
    desc.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    const png_int_32 stride = static_cast<png_int_32>(w * channels);
    // With no memory given, this call only works out the size of the file; the second call below
    // does the writing. Both need the same buffer, format and stride.
    if (!png_image_write_to_memory(&desc, nullptr, &size, 0, buffer.data(), stride, nullptr)) {
        // The text lives inside the structure, so it is copied before anything is released.
        const std::string message = desc.message;
        png_image_free(&desc);
        throw EInvalidGraphicOperation("Cannot write PNG image: " + message);
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&desc, out.data(), &size, 0, buffer.data(), stride, nullptr)) {
        const std::string message = desc.message;
        png_image_free(&desc);
        throw EInvalidGraphicOperation("Cannot write PNG image: " + message);
    }
    png_image_free(&desc);
    // The second call sets size to the number of bytes it really wrote, and the vector is cut to
    // that.
    out.resize(size);
    return out;
}

} // namespace vb
