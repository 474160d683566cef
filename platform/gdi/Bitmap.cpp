/*
 * Keeps a bitmap's pixels in one Surface that the object, its GDI handle and its canvas all share,
 * so drawing through a DC and direct pixel access meet in the same memory. The handle and the
 * canvas are made on first request. The pixel format does not change how pixels are stored:
 * setting a format or palette rewrites them in place to colours that format can show, and the lost
 * colours do not come back with a deeper format. Setters finish their change before they raise
 * OnChange. Pattern bitmaps are built once per colour pair and kept in the current drawing state.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/private/GdiTable.h"

#include <algorithm>
#include <unordered_map>

namespace vb {

namespace {

// White, passed to the surface as the fill for a sized bitmap and for SetSize.
constexpr Pixel kResizeFill = 0xFFFFFF;

// A canvas on a memory DC with the bitmap selected; the DC is made on first drawing and kept.
class TBitmapCanvas : public TCanvas {
    VB_CLASS(TBitmapCanvas, TCanvas)
public:
    explicit TBitmapCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override {
        // The handle is read and detached first, then the default bitmap takes this one's place in
        // the DC, because a bitmap still selected into a DC cannot be deleted.
        const HDC dc = RawHandle();
        SetHandle(0);
        if (dc) {
            SelectObject(dc, gdi::Table().DefaultBitmap());
            DeleteDC(dc);
        }
    }

protected:
    void CreateHandle() override {
        const HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap_.Handle());
        SetHandle(dc);
    }

private:
    TBitmap& bitmap_;
};

std::vector<Pixel> defaultPalette(TPixelFormat format) {
    switch (format) {
    case pf1bit: return {0x000000, 0xFFFFFF};
    case pf4bit:
        return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    case pf8bit: {
        std::vector<Pixel> p;
        p.reserve(256);
        for (Pixel r = 0; r < 6; ++r)
            for (Pixel g = 0; g < 6; ++g)
                for (Pixel b = 0; b < 6; ++b) p.push_back((r * 51 << 16) | (g * 51 << 8) | (b * 51));
        // The 6 x 6 x 6 colour cube gives 216 entries, and these 40 greys fill the palette to 256.
        // They run from 6 to 248, since the cube already has black and white.
        for (Pixel i = 1; i <= 40; ++i) {
            const Pixel v = i * 255 / 41;
            p.push_back((v << 16) | (v << 8) | v);
        }
        return p;
    }
    default: return {};
    }
}

std::size_t paletteCapacity(TPixelFormat format) {
    switch (format) {
    case pf1bit: return 2;
    case pf4bit: return 16;
    case pf8bit: return 256;
    default: return 0;
    }
}

Pixel nearest(const std::vector<Pixel>& palette, Pixel p) {
    // The palette must not be empty. On equal distances the earlier entry wins, so the order of
    // the palette matters.
    Pixel best = palette.front();
    std::int64_t bestDistance = -1;
    for (Pixel c : palette) {
        const std::int64_t dr = std::int64_t((c >> 16) & 0xFF) - ((p >> 16) & 0xFF);
        const std::int64_t dg = std::int64_t((c >> 8) & 0xFF) - ((p >> 8) & 0xFF);
        const std::int64_t db = std::int64_t(c & 0xFF) - (p & 0xFF);
        const std::int64_t d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = c;
            if (d == 0) break;
        }
    }
    return best;
}

// Reduces each channel to the given number of bits, keeping the value range.
Pixel reduceChannels(Pixel p, int redBits, int greenBits, int blueBits) {
    auto reduce = [](Pixel v, int bits) {
        // Rounds to the nearest level, then spreads the levels over 0 to 255 again. With 5 bits
        // there are 31 steps: 128 becomes level 16 and then 16 * 255 / 31 = 131, while 0 and 255
        // stay exact.
        const Pixel levels = (1u << bits) - 1;
        return (v * levels + 127) / 255 * 255 / levels;
    };
    return (reduce((p >> 16) & 0xFF, redBits) << 16) | (reduce((p >> 8) & 0xFF, greenBits) << 8) |
           reduce(p & 0xFF, blueBits);
}

void QuantizeSurface(Surface& surface, TPixelFormat format, const std::vector<Pixel>& palette) {
    if (format == pf15bit || format == pf16bit) {
        const int green = format == pf15bit ? 5 : 6;
        for (std::int32_t y = 0; y < surface.Height(); ++y)
            for (Pixel* p = surface.Row(y), *end = p + surface.Width(); p != end; ++p) *p = reduceChannels(*p, 5, green, 5);
        return;
    }
    // Formats without a palette come through here and leave the pixels alone.
    if (palette.empty()) return;
    // The palette is searched once for each distinct colour, not for each pixel, which matters
    // with 256 entries and large areas of one colour.
    std::unordered_map<Pixel, Pixel> cache;
    for (std::int32_t y = 0; y < surface.Height(); ++y)
        for (Pixel* p = surface.Row(y), *end = p + surface.Width(); p != end; ++p) {
            auto [it, added] = cache.try_emplace(*p, 0);
            if (added) it->second = nearest(palette, *p);
            *p = it->second;
        }
}

} // namespace

TBitmap::TBitmap() : surface_(std::make_shared<Surface>()) {}

TBitmap::TBitmap(int width, int height) : surface_(std::make_shared<Surface>(width, height, kResizeFill)) {}

TBitmap::~TBitmap() {
    // The canvas takes its DC down first, which frees the bitmap handle for deletion.
    canvas_.reset();
    if (handle_) DeleteObject(handle_);
}

void TBitmap::changed() {
    if (OnChange) OnChange(this);
}

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height()) return;
    surface_->Resize(width, height, kResizeFill);
    changed();
}

void TBitmap::quantizeToPalette() { QuantizeSurface(*surface_, format_, palette_); }

void TBitmap::SetPixelFormat(TPixelFormat value) {
    if (value == format_) return;
    format_ = value;
    const std::size_t capacity = paletteCapacity(value);
    // A palette that fits is kept, so going from pf4bit to pf8bit keeps the 16 entries, while
    // going from a full pf8bit palette to pf4bit takes the default 16. This has to be settled
    // before the pixels are matched against it.
    if (capacity == 0)
        palette_.clear();
    else if (palette_.empty() || palette_.size() > capacity)
        palette_ = defaultPalette(value);
    quantizeToPalette();
    changed();
}

void TBitmap::SetPalette(std::vector<Pixel> palette) {
    if (palette.size() > 256) palette.resize(256);
    palette_ = std::move(palette);
    const std::size_t capacity = paletteCapacity(format_);
    // Without a paletted format the palette is only stored and the pixels stay as they are; a
    // later change to a paletted format uses it if it fits.
    if (capacity != 0) {
        if (palette_.empty() || palette_.size() > capacity) palette_ = defaultPalette(format_);
        quantizeToPalette();
    }
    changed();
}

void TBitmap::SetTransparent(bool value) {
    if (value == transparent_) return;
    transparent_ = value;
    changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
    if (value == mode_) return;
    mode_ = value;
    changed();
}

TColor TBitmap::TransparentColor() const {
    if (mode_ == tmFixed) return transparentColor_;
    // An empty surface has no corner pixel to read. Otherwise the bottom-left pixel is read anew
    // at each call, so in automatic mode the result follows what is drawn there.
    if (surface_->Empty()) return clNone;
    return PixelToColor(surface_->At(0, surface_->Height() - 1));
}

void TBitmap::SetTransparentColor(TColor value) {
    transparentColor_ = value;
    // Setting clDefault returns to the automatic corner colour; any other value fixes the colour,
    // whatever the mode was before.
    mode_ = value == clDefault ? tmAuto : tmFixed;
    changed();
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(*this);
    return canvas_.get();
}

HBITMAP TBitmap::Handle() {
    // The handle shares ownership of the surface instead of copying it. It belongs to this object,
    // whose destructor deletes it, so callers must not.
    if (!handle_) handle_ = gdi::CreateSharedBitmap(surface_);
    return handle_;
}

Pixel* TBitmap::ScanLine(int row) {
    // An empty bitmap refuses every row. Writing through the returned pointer does not raise
    // OnChange.
    if (row < 0 || row >= Height()) throw EInvalidGraphicOperation(Format("Scan line index out of range (%d)", {row}));
    return surface_->Row(row);
}

void TBitmap::Assign(TPersistent* source) {
    if (!source) {
        // Assigning nil empties the pixels, format and palette but keeps the transparency
        // settings.
        surface_->Resize(0, 0);
        format_ = pfDevice;
        palette_.clear();
        changed();
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(source)) {
        if (b == this) return;
        // Copy into the same surface object, so DCs drawing on it stay valid.
        *surface_ = *b->surface_;
        format_ = b->format_;
        palette_ = b->palette_;
        transparent_ = b->transparent_;
        mode_ = b->mode_;
        transparentColor_ = b->transparentColor_;
        changed();
        return;
    }
    TPersistent::Assign(source);
}

TBitmap* AllocPatternBitmap(TColor bg, TColor fg) {
    // The pattern cache is part of the drawing state: the bitmaps go with their desktop.
    DrawingState* const state = DrawingState::Current();
    if (!state) throw EInvalidGraphicOperation("Pattern bitmaps need a desktop (no drawing state exists)");
    // Kept by the RGB values, so that system colours give a pattern of the scheme in force.
    auto& slot = state->Data().patterns[{ColorToRGB(bg) & 0xFFFFFFu, ColorToRGB(fg) & 0xFFFFFFu}];
    if (!slot) {
        // The bitmap goes into the slot only once it is filled, so an exception on the way leaves
        // the slot empty and the next call tries again. The cache keeps ownership; callers must
        // not delete the result.
        auto bitmap = std::make_unique<TBitmap>(8, 8);
        const Pixel back = ColorToPixel(ColorToRGB(bg) & 0xFFFFFFu);
        const Pixel fore = ColorToPixel(ColorToRGB(fg) & 0xFFFFFFu);
        Surface& s = bitmap->Pixels();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) s.At(x, y) = ((x + y) % 2 == 0) ? fore : back;
        slot = std::move(bitmap);
    }
    return slot.get();
}

} // namespace vb
