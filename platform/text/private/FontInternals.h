#pragma once
// Private to the text layer: FreeType handles, loaded face files, glyph images and the
// realised font's internals. Nothing outside platform/text includes this header.
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <hb.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vb::text_detail {

// One FreeType library. Faces keep it alive, so a font may outlive the engine that made it.
class FreeTypeLibrary {
public:
    FreeTypeLibrary();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library Get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

// The bytes of a font file and where they came from.
struct FaceSource {
    std::shared_ptr<FreeTypeLibrary> Library;
    std::shared_ptr<const std::vector<std::uint8_t>> Bytes;
    std::string Path;  // or a description of in-memory data
    std::int32_t Index = 0;
};

// An open FreeType face; closed on every exit.
class FaceHandle {
public:
    // Raises EFontError naming the source when the bytes are not a font with outlines or bitmap
    // strikes.
    explicit FaceHandle(const FaceSource& source);
    ~FaceHandle();
    FaceHandle(const FaceHandle&) = delete;
    FaceHandle& operator=(const FaceHandle&) = delete;
    FT_Face Get() const { return face_; }
    const FaceSource& Source() const { return source_; }

private:
    FaceSource source_;
    FT_Face face_ = nullptr;
};

std::string FreeTypeErrorText(FT_Error error);

// A run of inked pixels on one row of a glyph image, [Left, Right) in image columns: either
// every pixel fully covered, or every pixel partly covered (its level read from Coverage).
struct GlyphSpan {
    std::int32_t Row = 0;
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    bool Full = false;
};

// A glyph image in device orientation. (Left, Top) is its top-left pixel relative to the pen
// position on the baseline; Coverage holds Width x Height levels (0 .. 255, mono uses 0 and 255).
// Spans list the inked pixels row by row, top to bottom; drawing walks them instead of every
// level. They are made with MakeSpans once the image is final.
struct GlyphImage {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Coverage;
    // Subpixel images: three levels per pixel (red, green, blue); Coverage holds their maximum.
    std::vector<std::uint8_t> Channels;
    std::vector<GlyphSpan> Spans;
    std::int32_t FullPixels = 0;  // pixels in full spans
    bool HasPartial = false;      // some span is partly covered

    // Small glyphs also keep the offsets of their fully covered pixels from the top-left corner
    // in a target of OffsetStride pixels per row, made for the last target width drawn on.
    mutable std::vector<std::uint32_t> FullOffsets;
    mutable std::int64_t OffsetStride = -1;
};

// Glyphs with more full pixels than this draw from their spans only.
constexpr std::int32_t kMaxOffsetPixels = 4096;

// Fills img.Spans from img.Coverage.
void MakeSpans(GlyphImage& img);

// Finds faces for characters a font's own face lacks: the engine's fallback part, shared with the
// fonts it made so that a font may outlive the engine.
class FallbackFinder {
public:
    virtual ~FallbackFinder() = default;
    // A face of the best installed font that has the character, for text in the given language
    // (a fontconfig language tag, or empty); nothing when no installed font has it.
    virtual std::optional<FaceSource> Find(const std::string& family, bool bold, bool italic, char32_t codePoint,
                                           std::string_view language) = 0;
};

// Which face of the font holds a character, its glyph index there and its advance.
struct CharGlyph {
    std::uint8_t Slot = 0;  // 0 the font's face, 1 the DejaVu fallback, 2 on: faces found per character
    std::uint32_t Index = 0;
    std::int32_t Advance = 0;
};

// DecodeUtf8At with the ASCII case inline.
inline char32_t NextCodePoint(std::string_view text, std::size_t& offset) {
    const unsigned char lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    return DecodeUtf8At(text, offset);
}

// Phases of the pen position for arbitrary angles, per pixel and axis.
constexpr int kPhases = 4;

// True when every byte is ASCII: such text takes the unshaped path (one glyph per character,
// hinted advances, no kerning), as the classic text calls draw it.
inline bool IsAsciiText(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080u) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// A glyph of a shaped line, in visual order. Positions are in 1/64 pixel along the text (Pen is
// the pen position before the glyph) and across it (downwards).
struct ShapedGlyph {
    std::uint8_t Slot = 0;
    std::uint32_t Index = 0;
    std::int64_t Pen = 0;
    std::int32_t OffsetAlong = 0;
    std::int32_t OffsetAcross = 0;
    std::uint32_t Cluster = 0;  // index of the first character of its cluster
};

// A line of text shaped run by run (script, direction and face), its runs in visual order.
// Chars are in logical order; their Position is the left edge of their part of the cluster in
// the visual line. ClusterOf gives each character's cluster (the index of its first character).
struct ShapedLine {
    std::vector<ShapedGlyph> Glyphs;
    std::vector<TextChar> Chars;
    std::vector<std::uint32_t> ClusterOf;
    std::int64_t Pen = 0;  // the line's advance in 1/64 pixel
    std::int32_t Width = 0;
};

// 1/64 pixel to whole pixels, halves rounding up.
inline std::int64_t RoundPixels(std::int64_t v) { return (v + 32) >> 6; }

struct HbFontDeleter {
    void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
using HbFontPtr = std::unique_ptr<hb_font_t, HbFontDeleter>;

} // namespace vb::text_detail

namespace vb {

namespace text_detail {
// The bytes one font's caches hold, counted for all fonts together too: every font's caches are
// bounded in bytes, and all of them together, since the engine may keep hundreds of fonts.
class CacheBytes {
public:
    CacheBytes() = default;
    CacheBytes(const CacheBytes&) = delete;
    CacheBytes& operator=(const CacheBytes&) = delete;
    ~CacheBytes() { Set(0); }
    void Add(std::size_t n) {
        own_ += n;
        total() += n;
    }
    void Set(std::size_t n) {
        total() -= own_;
        own_ = n;
        total() += n;
    }
    std::size_t Own() const { return own_; }
    static std::size_t Total() { return total(); }

private:
    static std::atomic<std::size_t>& total() {
        static std::atomic<std::size_t> bytes{0};
        return bytes;
    }
    std::size_t own_ = 0;
};

// What the caches may hold: the glyph images and shaped lines of one font, and of all fonts.
constexpr std::size_t kGlyphBudgetBytes = std::size_t{16} << 20;
constexpr std::size_t kShapedBudgetBytes = std::size_t{4} << 20;
constexpr std::size_t kAllFontsBudgetBytes = std::size_t{96} << 20;
} // namespace text_detail

struct Font::Impl {
    FontRequest Request;
    FontMetrics Metrics;
    std::string Family;
    std::string Style;
    std::int32_t Em = 0;
    std::int32_t Escapement = 0;
    int Quarter = 0;  // 0 .. 3 for multiples of 90 degrees, -1 for other angles
    double Cos = 1.0;
    double Sin = 0.0;
    bool SyntheticBold = false;
    bool SyntheticItalic = false;
    std::int32_t BoldStrength = 0;  // pixels added to each stem by synthetic bold
    FT_F26Dot6 CharWidth = 0;       // the size the faces are set to
    FT_F26Dot6 CharHeight = 0;
    bool Scalable = true;           // false: a face of bitmap strikes only
    bool UseBitmaps = true;         // the face's bitmap strikes serve this size

    std::unique_ptr<text_detail::FaceHandle> Primary;
    text_detail::FaceSource FallbackSource;  // empty Bytes: none
    std::unique_ptr<text_detail::FaceHandle> Fallback;
    bool FallbackTried = false;
    // Faces found per character for shaped text (slots 2 on), and who finds them.
    std::shared_ptr<text_detail::FallbackFinder> Finder;
    std::vector<std::unique_ptr<text_detail::FaceHandle>> FoundFaces;
    std::unordered_map<std::uint64_t, std::uint8_t> FoundSlots;  // language and character to slot
    // HarfBuzz fonts per slot; declared after the faces they reference, so destroyed first.
    std::vector<text_detail::HbFontPtr> HbFonts;

    // Pure caches.
    std::array<text_detail::CharGlyph, 128> Ascii{};
    std::array<bool, 128> AsciiKnown{};
    std::unordered_map<char32_t, text_detail::CharGlyph> Chars;
    std::unordered_map<std::uint64_t, text_detail::GlyphImage> Glyphs;
    text_detail::CacheBytes GlyphBytes;
    // The pen-phase-0 images of ASCII characters, pointing into Glyphs; cleared with it.
    std::array<const text_detail::GlyphImage*, 128> AsciiImages{};
    // Shaped lines by reading order and text.
    std::unordered_map<std::string, text_detail::ShapedLine> Shaped;
    text_detail::CacheBytes ShapedBytes;

    // Sizes the faces and computes the metrics; Request and the style fields must be set.
    void Setup();
    const text_detail::CharGlyph& Lookup(char32_t codePoint) {
        if (codePoint < 128 && AsciiKnown[codePoint]) return Ascii[codePoint];
        return LookupUncached(codePoint);
    }
    const text_detail::CharGlyph& LookupUncached(char32_t codePoint);
    // The glyph image for a pen phase (0 for multiples of 90 degrees).
    const text_detail::GlyphImage& Image(const text_detail::CharGlyph& glyph, int phaseX, int phaseY);
    // The pen-phase-0 image of a character's glyph (Lookup's glyph for codePoint).
    const text_detail::GlyphImage& UprightImage(char32_t codePoint, const text_detail::CharGlyph& glyph) {
        if (codePoint >= 128) return Image(glyph, 0, 0);
        const text_detail::GlyphImage*& cached = AsciiImages[codePoint];
        if (!cached) cached = &Image(glyph, 0, 0);
        return *cached;
    }
    // The shaped line of a text (any text; ASCII text normally takes the unshaped path). The
    // reference stays valid until the next call on this font.
    const text_detail::ShapedLine& Shape(std::string_view text, bool rightToLeft);
    // The bytes all fonts' caches hold together.
    static std::size_t AllCachedBytes() { return text_detail::CacheBytes::Total(); }
    // Drops glyph images when they hold more than the budget; call only between draws.
    void TrimCache();
    // Forgets every cached glyph and advance (after a change of style).
    void ResetCaches();
    // The summed coverage of a few upright glyphs: a measure of how heavy the face looks.
    std::int64_t ProbeWeight();

    FT_Face SlotFace(std::uint8_t slot);
    // The slot of the face that draws a character in shaped text: the font's own face when it has
    // the character, else the best installed face that has it, else the font's own (its box).
    std::uint8_t SlotForChar(char32_t codePoint, std::string_view language);
    hb_font_t* HbFont(std::uint8_t slot);

private:
    // Advances always come from the upright glyphs (embedded bitmaps where the face has a strike
    // at this size), so a rotated font measures exactly like an upright one.
    FT_Int32 AdvanceFlags(FT_Face face) const;
    FT_Int32 RenderFlags(FT_Face face) const;
    bool IsScalable(FT_Face face) const;
    void SetupStrikes(FontMetrics& m);
    text_detail::GlyphImage Render(const text_detail::CharGlyph& glyph, int phaseX, int phaseY);
    const text_detail::ShapedLine& keep(std::string key, text_detail::ShapedLine line);
};

} // namespace vb
