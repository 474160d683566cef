#pragma once
// FontEngine: face matching (fontconfig), glyph rasterising (FreeType) and the font cache.
//
// The engine is the desktop's font part. Default() is the one engine of the process; it holds
// only caches (matched faces, loaded font files, realised fonts), so dropping them never changes
// what is drawn. Tests may create engines of their own.
//
// Matching maps the classic face names to Debian's look-alikes: "Tahoma" and "MS Sans Serif" to
// the fonts of /usr/share/wine/fonts (added as an application font folder), "Arial" and
// "Helvetica" to Liberation Sans, "Times New Roman" to Liberation Serif, "Courier New" to
// Liberation Mono. Other names get fontconfig's best scalable match, and DejaVu Sans is the last
// fallback. A face without bold or italic gets a synthetic one.
//
// Errors: the text layer is our own C++ API and raises EFontError for a font file that cannot be
// read, sized or used, and for a rasteriser that cannot start; nothing fails silently. A face that
// cannot be matched, or whose file fails, gives way to the next of the fallback chain; only when
// no face of it is usable does realising a font raise.
#include "platform/text/Font.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vb {

constexpr const char* kDefaultFaceName = "Tahoma";
constexpr const char* kFallbackFamily = "DejaVu Sans";
constexpr const char* kWineFontFolder = "/usr/share/wine/fonts";

struct FaceMatch {
    std::string FilePath;
    std::int32_t FaceIndex = 0;
    std::string Family;
    std::string Style;
    bool Bold = false;    // the face itself is bold
    bool Italic = false;  // the face itself is italic or oblique
};

class FontEngine {
public:
    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // The process's engine: the desktop's font part.
    static FontEngine& Default();

    // The realised font for a request; equal requests share one Font. Raises EFontError only
    // when not even the fallback face can be loaded.
    FontPtr Realize(const FontRequest& request);
    // A font from a given file (for application fonts and tests). Raises EFontError naming the
    // file when it cannot be read or is not a font.
    FontPtr RealizeFile(const std::string& path, const FontRequest& request);
    // A font from bytes held in memory (the bytes are copied). Raises EFontError when they are
    // not a font; `what` names the source in the message.
    FontPtr RealizeMemory(std::span<const std::uint8_t> bytes, const FontRequest& request,
                          std::string_view what = "font data");

    // Makes a font file's faces available to matching. Raises EFontError naming the file when
    // it cannot be read or is not a font.
    void AddFontFile(const std::string& path);
    // Makes every font in a folder available to matching; a missing folder adds nothing.
    void AddFontFolder(const std::string& path);

    // The family a requested face name is looked up as ("Arial" -> "Liberation Sans").
    static std::string SubstituteFamily(std::string_view faceName);
    // The face file matching would use for a family and style.
    FaceMatch Match(std::string_view faceName, bool bold, bool italic, bool fixedPitch = false);

    std::size_t CachedFontCount() const;
    void ClearCache();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace vb
