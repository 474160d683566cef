#pragma once
// Font requests and realised fonts.
//
// A FontRequest says what the caller wants, in the terms of the classic font record: a face name,
// a height with its sign convention, an escapement and the style bits. FontEngine::Realize turns
// it into a Font: a matched face file at a fixed pixel size, with the classic text metrics. A Font
// is shared and immutable; its glyph cache is a pure cache and never changes what it draws.
#include "platform/core/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vb {

// Raised for a font file that cannot be read or is not a font, and when no usable face exists.
VB_DECLARE_EXCEPTION(EFontError, Exception);

enum class FontQuality : std::uint8_t {
    Mono,         // hinted, two-level: every ink pixel is exactly the text colour (menus)
    Antialiased,  // hinted vertically, 256 coverage levels blended over the target
    // Upright text with a coverage per colour channel (in the request's SubpixelLayout), the
    // ClearType-style look; laid out exactly as Antialiased, and drawn so at other angles.
    Subpixel,
};

// How glyph outlines are fitted to the pixel grid, as desktops name it (fontconfig's hintstyle).
enum class FontHinting : std::uint8_t {
    Full,    // both directions, to the font's own instructions (classic)
    Medium,  // drawn as Full: FreeType knows no step between (as cairo draws it too)
    Slight,  // vertically only, so that shapes and advances keep their design
    None,    // the outlines as designed
};

// The order of a screen's subpixels in a pixel: left to right, or (V) top to bottom.
enum class SubpixelLayout : std::uint8_t { Rgb, Bgr, Vrgb, Vbgr };

constexpr std::int32_t kFontWeightNormal = 400;
constexpr std::int32_t kFontWeightBold = 700;
// Weights from this value up are bold; a face without a bold variant gets a synthetic one.
constexpr std::int32_t kFontWeightBoldFrom = 600;
// Height 0 asks for this character height (em size) in pixels.
constexpr std::int32_t kDefaultEmPixels = 11;
// Larger requested sizes are clamped to this em size, so an absurd height cannot exhaust memory.
constexpr std::int32_t kMaxEmPixels = 1024;

struct FontRequest {
    std::string FaceName;          // UTF-8; empty means the default face
    std::int32_t Height = 0;       // < 0: character height (em) in pixels; > 0: cell height; 0: default
    std::int32_t Width = 0;        // average character width in pixels; 0: the face's own proportions
    std::int32_t Escapement = 0;   // writing direction, tenths of a degree counter-clockwise
    std::int32_t Weight = 0;       // 0 (don't care) and 400 are normal, 700 is bold
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::uint8_t CharSet = 1;          // recorded; every face is addressed in Unicode
    std::uint8_t PitchAndFamily = 0;   // low two bits: 0 default, 1 fixed, 2 variable
    FontQuality Quality = FontQuality::Mono;
    FontHinting Hinting = FontHinting::Full;
    SubpixelLayout Subpixels = SubpixelLayout::Rgb;  // for Subpixel quality

    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

struct FontRequestHash {
    std::size_t operator()(const FontRequest& r) const noexcept;
};

// Metrics in pixels, in the text's own frame (along and across the writing direction).
struct FontMetrics {
    std::int32_t Ascent = 0;           // cell top to baseline
    std::int32_t Descent = 0;          // baseline to cell bottom
    std::int32_t Height = 0;           // Ascent + Descent: the cell height
    std::int32_t InternalLeading = 0;  // Height - em size
    std::int32_t ExternalLeading = 0;  // extra space the face advises between lines
    std::int32_t AveCharWidth = 0;
    std::int32_t MaxCharWidth = 0;
    std::int32_t Weight = kFontWeightNormal;  // the weight the text is drawn with
    std::int32_t Overhang = 0;                // extra width of synthetic bold per character
    // Lines below the cell top: the underline and the strike-out line, with their thickness.
    std::int32_t UnderlineTop = 0;
    std::int32_t UnderlineThickness = 1;
    std::int32_t StrikeOutTop = 0;
    std::int32_t StrikeOutThickness = 1;
    bool FixedPitch = false;
};

class Font {
public:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontRequest& Request() const;
    const FontMetrics& Metrics() const;
    // The family and style of the face actually used ("Liberation Sans", "Bold").
    const std::string& FamilyName() const;
    const std::string& StyleName() const;
    const std::string& FilePath() const;
    std::int32_t EmPixels() const;
    // The escapement brought into 0 .. 3599.
    std::int32_t Escapement() const;
    bool SyntheticBold() const;
    bool SyntheticItalic() const;
    bool HasGlyph(char32_t codePoint) const;

    Impl& Internals() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

using FontPtr = std::shared_ptr<const Font>;

// The escapement brought into 0 .. 3599 tenths of a degree (any 32-bit input).
std::int32_t NormalizeEscapement(std::int32_t tenths);

} // namespace vb
