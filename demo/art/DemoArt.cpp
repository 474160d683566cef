/*
 * Turns SVG sources into the demo's bitmaps and image-list icons, and computes two small tiles
 * pixel by pixel. RenderArt is the common path: it loads the text, has librsvg draw it on a cairo
 * surface, then splits the result into plain colours and a separate alpha plane. The cog and the
 * sky keep just the colours, the emblem is mapped onto a blue-to-white palette, and the icons turn
 * the alpha into a mask. Small owner structs release the C objects when a failure throws halfway.
 */
#include "demo/art/DemoArt.h"

#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vb::demo_art {
namespace {

// Packs 0x00RRGGBB, the layout RenderArt writes too. Each channel must lie in 0 to 255, as a
// larger value would spill into its neighbour.
constexpr Pixel Rgb(int R, int G, int B) {
    return (static_cast<Pixel>(R) << 16) | (static_cast<Pixel>(G) << 8) | static_cast<Pixel>(B);
}

std::string readArt(const std::string& Name) {
    const std::string path = ArtFolder() + "/" + Name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInvalidGraphic("Cannot read the picture source " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Owners of the C library objects, so that every exit frees them.
struct HandleOwner {
    RsvgHandle* handle = nullptr;
    ~HandleOwner() {
        if (handle) g_object_unref(handle);
    }
};
struct CairoOwner {
    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    ~CairoOwner() {
        if (context) cairo_destroy(context);
        if (surface) cairo_surface_destroy(surface);
    }
};
// One instance serves both librsvg calls in RenderArt. GLib wants the pointer null on entry, and
// it still is for the second call because a failed first call throws.
struct ErrorOwner {
    GError* error = nullptr;
    ~ErrorOwner() {
        if (error) g_error_free(error);
    }
    std::string Text() const { return error && error->message ? error->message : "unknown error"; }
};

std::unique_ptr<TBitmap> pictureOf(const Surface& Pixels, TPixelFormat Format) {
    auto picture = std::make_unique<TBitmap>(Pixels.Width(), Pixels.Height());
    picture->Pixels() = Pixels;
    picture->SetPixelFormat(Format);
    return picture;
}

// A picture of 8 bits whose pixels are already entries of Palette.
std::unique_ptr<TBitmap> palettePicture(const Surface& Pixels, std::vector<Pixel> Palette) {
    auto picture = std::make_unique<TBitmap>(Pixels.Width(), Pixels.Height());
    picture->Pixels() = Pixels;
    picture->SetPalette(std::move(Palette));
    picture->SetPixelFormat(pf8bit);
    return picture;
}

} // namespace

std::string ArtFolder() {
#ifdef VB_DEMO_ART_DIR
    return VB_DEMO_ART_DIR;
#else
    // A relative path, so it depends on the working directory of the program.
    return "demo/art/svg";
#endif
}

RenderedArt RenderArt(const std::string& Name, int Width, int Height) {
    const std::string text = readArt(Name);
    ErrorOwner error;
    HandleOwner h;
    h.handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error.error);
    if (!h.handle) throw EInvalidGraphic(Name + ": " + error.Text());
    CairoOwner cairo;
    cairo.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo.context = cairo_create(cairo.surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(Width), static_cast<double>(Height)};
    if (!rsvg_handle_render_document(h.handle, cairo.context, &viewport, &error.error))
        throw EInvalidGraphic(Name + ": " + error.Text());
    // Cairo may hold back drawing; the flush completes it before the pixels are read directly.
    cairo_surface_flush(cairo.surface);
    const unsigned char* data = cairo_image_surface_get_data(cairo.surface);
    const int stride = cairo_image_surface_get_stride(cairo.surface);
    RenderedArt art{Surface(Width, Height, 0), std::vector<std::uint8_t>(static_cast<std::size_t>(Width) * Height)};
    for (int y = 0; y < Height; ++y) {
        // The stride counts bytes and may exceed Width * 4, so each row is found by byte offset.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            auto channel = [&](int shift) {
                const unsigned c = (p >> shift) & 255u;
                // Cairo stores colours multiplied by alpha; this divides it out again, rounding to
                // nearest. With a = 128 and c = 64 it gives (16320 + 64) / 128 = 128. A fully
                // transparent pixel becomes black, which also avoids dividing by zero.
                return a == 0 ? 0u : std::min(255u, (c * 255u + a / 2) / a);
            };
            art.colour.At(x, y) = (channel(16) << 16) | (channel(8) << 8) | channel(0);
            art.alpha[static_cast<std::size_t>(y) * Width + x] = static_cast<std::uint8_t>(a);
        }
    }
    return art;
}

std::unique_ptr<TBitmap> MakeCogPicture() {
    RenderedArt art = RenderArt("cog.svg", 32, 32);
    return pictureOf(art.colour, pf24bit);
}

std::unique_ptr<TBitmap> MakeEveningSkyPicture() {
    RenderedArt art = RenderArt("evening-sky.svg", 34, 200);
    return pictureOf(art.colour, pf24bit);
}

std::unique_ptr<TBitmap> MakeEmblemPicture(int Size, int Colours) {
    constexpr int blue[3] = {0x0b, 0x2a, 0x6b};
    RenderedArt art = RenderArt("emblem.svg", Size, Size);
    // The emblem has two colours; its smoothed edges lie on the line between them, so a ramp of
    // Colours steps from the blue to the white holds every pixel closely.
    const int steps = std::max(2, Colours);
    std::vector<Pixel> palette;
    for (int k = 0; k < steps; ++k) {
        int c[3];
        // Rounded interpolation that hits both ends exactly: k = 0 gives the blue, k = steps - 1
        // gives 255. At least two steps keep the divisor above zero.
        for (int i = 0; i < 3; ++i) c[i] = blue[i] + ((255 - blue[i]) * k + (steps - 1) / 2) / (steps - 1);
        palette.push_back(Rgb(c[0], c[1], c[2]));
    }
    Surface pixels(Size, Size, 0);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const Pixel p = art.colour.At(x, y);
            // Brightness above the blue, from 0 (the blue) to 1 (white), by the green channel,
            // which spans the widest range between the two.
            const int g = static_cast<int>((p >> 8) & 255u);
            const double t = std::clamp((g - blue[1]) / double(255 - blue[1]), 0.0, 1.0);
            // Adding 0.5 rounds to the nearest entry, and the clamp above keeps the index inside
            // the palette. With 36 colours, green 149 gives t = 107 / 213, then 17.58 + 0.5, so
            // entry 18.
            pixels.At(x, y) = palette[static_cast<std::size_t>(t * (steps - 1) + 0.5)];
        }
    return palettePicture(pixels, palette);
}

std::unique_ptr<TBitmap> MakeCheckerTile() {
    constexpr Pixel black = Rgb(0, 0, 0), white = Rgb(255, 255, 255), grey = Rgb(128, 128, 128);
    Surface pixels(16, 16, white);
    // Black goes where both coordinates fall in the same half, so (0, 0) is black and (0, 15)
    // stays white.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x < 8) == (y < 8)) pixels.At(x, y) = black;
    return palettePicture(pixels, {black, white, grey});
}

std::unique_ptr<TBitmap> MakeStripeTile() {
    constexpr Pixel black = Rgb(0, 0, 0), white = Rgb(255, 255, 255), grey = Rgb(128, 128, 128);
    Surface pixels(16, 2, white);
    for (int x = 0; x < 16; ++x) pixels.At(x, 0) = black;
    return palettePicture(pixels, {black, white, grey});
}

void AddCommandIcons(TImageList* List) {
    List->SetWidth(16);
    List->SetHeight(16);
    List->SetMasked(true);
    List->SetBkColor(clNone);
    // The loop index names the file, as in "icon-02-cut.svg", and sets the order in the list,
    // which the menu tables rely on for their image numbers.
    for (int i = 0; i < 17; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "icon-%02d-%s.svg", i, kIconNames[i]);
        RenderedArt art = RenderArt(name, 16, 16);
        // A pixel is opaque when the drawing covers at least half of it.
        std::vector<bool> mask(art.alpha.size());
        // True marks a transparent pixel: alpha 127 is masked, 128 is kept.
        for (std::size_t p = 0; p < mask.size(); ++p) mask[p] = art.alpha[p] < 128;
        // Masked pixels get one uniform white in place of whatever colour the faint edges left
        // there.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (mask[static_cast<std::size_t>(y) * 16 + x]) art.colour.At(x, y) = Rgb(255, 255, 255);
        List->AddPixels(art.colour, mask);
    }
}

} // namespace vb::demo_art
