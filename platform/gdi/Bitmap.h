#pragma once
// TBitmap: a picture with 32-bit pixels in memory, the pixel format it is stored in, its
// transparency, and a canvas to draw on it.
//
// Resizing keeps the pixels that stay and fills new ones with white. The stored format (and the
// palette of the palette formats) is kept for saving; setting a palette format brings the pixels
// to its palette (the file's palette if it came with one, else black and white for pf1bit, the
// 16 classic colours for pf4bit and a 6 x 6 x 6 colour cube with greys for pf8bit).
//
// Transparency: with Transparent set, drawing leaves out the transparent colour, which is the
// colour of the lower-left pixel in tmAuto and TransparentColor in tmFixed.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"
#include "platform/gdi/Canvas.h"
#include "platform/graphics/Surface.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vb {

enum TPixelFormat : std::uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };
enum TTransparentMode : std::uint8_t { tmAuto, tmFixed };

class TBitmap : public TPersistent {
    VB_CLASS(TBitmap, TPersistent)
public:
    TBitmap();
    // Raises EOutOfResources for sizes the platform does not allocate.
    TBitmap(int width, int height);
    ~TBitmap() override;

    int Width() const { return surface_->Width(); }
    int Height() const { return surface_->Height(); }
    // Raise EOutOfResources for negative or absurd sizes; nothing changes then.
    void SetWidth(int value) { SetSize(value, Height()); }
    void SetHeight(int value) { SetSize(Width(), value); }
    void SetSize(int width, int height);
    bool Empty() const { return surface_->Empty(); }

    // pfDevice is the screen's 32-bit format.
    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat value);
    // The palette saved with a palette format (empty for the others).
    const std::vector<Pixel>& Palette() const { return palette_; }
    void SetPalette(std::vector<Pixel> palette);

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    TTransparentMode TransparentMode() const { return mode_; }
    void SetTransparentMode(TTransparentMode value);
    // In tmAuto the lower-left pixel's colour (clNone for an empty bitmap). Setting a colour
    // switches to tmFixed; setting clDefault switches back to tmAuto.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);

    TCanvas* Canvas();
    // A bitmap handle sharing these pixels, made on first use and owned by the bitmap.
    HBITMAP Handle();
    bool HandleAllocated() const { return handle_ != 0; }

    const Surface& Pixels() const { return *surface_; }
    Surface& Pixels() { return *surface_; }
    // A row of pixels; raises EInvalidGraphicOperation "Scan line index out of range" for rows
    // outside the bitmap.
    Pixel* ScanLine(int row);

    // Deep copy of another TBitmap (pixels, format, palette, transparency); null empties.
    void Assign(TPersistent* source) override;

    // Reads a BMP or PNG picture. Bad data raises EInvalidGraphic naming what is wrong, and the
    // bitmap keeps what it had.
    void LoadFromFile(const std::string& path);
    void LoadFromStream(std::istream& stream);
    void LoadFromBytes(std::span<const std::uint8_t> bytes);
    // Writes a BMP in the stored format.
    void SaveToFile(const std::string& path);
    void SaveToStream(std::ostream& stream);
    std::vector<std::uint8_t> SaveToBytes();

    // Raised after the picture, its size, format or transparency changed.
    TNotifyEvent OnChange;

private:
    void changed();
    void quantizeToPalette();

    std::shared_ptr<Surface> surface_;
    TPixelFormat format_ = pfDevice;
    std::vector<Pixel> palette_;
    bool transparent_ = false;
    TTransparentMode mode_ = tmAuto;
    TColor transparentColor_ = clDefault;
    HBITMAP handle_ = 0;
    std::unique_ptr<TCanvas> canvas_;
};

// The shared 8 x 8 pattern for a colour pair: background bg, with fg where x and y are both even
// or both odd. The bitmap belongs to the pattern cache of the current drawing state (the
// desktop's; see DrawingState.h): it is freed with that state, and must not be freed or kept
// longer by the caller. Raises EInvalidGraphicOperation while no drawing state exists.
TBitmap* AllocPatternBitmap(TColor bg, TColor fg);

} // namespace vb
