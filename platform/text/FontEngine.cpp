/*
 * Turns font requests into shared Font objects on top of fontconfig and FreeType. A request passes
 * through the cache of realised fonts, then name substitution and a cached fontconfig match, and
 * then the matched file is loaded and made into a font. If that face cannot be used, a single
 * fallback face takes its place. The engine and its fonts share the FreeType library, the table of
 * file bytes and the finder of per-character fallback faces, so a font can outlive the engine.
 * Adding fonts drops the cached matches and fallback lists but leaves fonts already realised as
 * they are.
 */
#include "platform/text/FontEngine.h"

#include "platform/core/Format.h"
#include "platform/text/private/FontInternals.h"
#include "platform/text/TextLayout.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>

namespace vb {

using namespace text_detail;

namespace {

// 256 shifted left by 20 is 268,435,456 bytes. Read checks it before allocating, so an oversized
// file costs no memory.
constexpr std::uintmax_t kMaxFontFileBytes = std::uintmax_t{256} << 20;
// A threshold for tidying rather than for refusing: Remember evicts entries once the map has
// reached this size.
constexpr std::size_t kMaxCachedFonts = 512;
// Serves twice: as the answer of Match when fontconfig offers nothing, and as the last candidate
// in FallbackFace.
constexpr const char* kFallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Works byte by byte and is used for comparing names and building keys. The cast to unsigned char
// is needed because std::tolower is undefined for negative values, which UTF-8 bytes can be where
// char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Takes the first value of the property and gives an empty string when there is none. The text
// belongs to the pattern, so it is copied before the pattern can go.
std::string PatternString(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) == FcResultMatch && value) return reinterpret_cast<const char*>(value);
    return {};
}

// Weight 0 is read as 400 and so is not bold; 600 and 700 are.
bool IsBoldWeight(std::int32_t weight) { return (weight == 0 ? kFontWeightNormal : weight) >= kFontWeightBoldFrom; }

// Font file bytes by path, shared while any face uses them.
struct FontFiles {
    // Weak references let the bytes go with the last face that uses them. An expired entry stays
    // in the map until the same path is read again.
    std::map<std::string, std::weak_ptr<const std::vector<std::uint8_t>>> Files;

    // While some face still holds the bytes, they are returned without looking at the disk, so a
    // file replaced meanwhile is not noticed. Otherwise the file is read whole, and each failure
    // raises EFontError with its reason.
    std::shared_ptr<const std::vector<std::uint8_t>> Read(const std::string& path) {
        auto it = Files.find(path);
        if (it != Files.end())
            if (auto bytes = it->second.lock()) return bytes;
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec) throw EFontError(Format("Cannot read font file \"%s\": %s", {path, ec.message()}));
        if (size == 0) throw EFontError(Format("Cannot read font file \"%s\": the file is empty", {path}));
        if (size > kMaxFontFileBytes)
            throw EFontError(Format("Cannot read font file \"%s\": %u bytes is too large for a font",
                                    {path, static_cast<unsigned long long>(size)}));
        std::ifstream in(path, std::ios::binary);
        if (!in) throw EFontError(Format("Cannot read font file \"%s\": it cannot be opened", {path}));
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
        // The size was taken before the file was opened, so a file that shrank in between is
        // caught here instead of leaving zero bytes at the end.
        if (in.gcount() != static_cast<std::streamsize>(size))
            throw EFontError(Format("Cannot read font file \"%s\": the file is shorter than its size", {path}));
        Files[path] = bytes;
        return bytes;
    }
};

// Fallback faces from fontconfig: for a family, style and language, the installed outline faces
// in fontconfig's order of preference, each with the characters it holds.
class SystemFallback final : public FallbackFinder {
public:
    SystemFallback(std::shared_ptr<FreeTypeLibrary> library, std::shared_ptr<FcConfig> config,
                   std::shared_ptr<FontFiles> files)
        : library_(std::move(library)), config_(std::move(config)), files_(std::move(files)) {}
    ~SystemFallback() override { Forget(); }

    // Walks the preference list for this family, style and language and returns the first face
    // that holds the character, or nothing. The list is built on first use and kept.
    std::optional<FaceSource> Find(const std::string& family, bool bold, bool italic, char32_t codePoint,
                                   std::string_view language) override {
        // Bold "Arial" for "ja" gives "arial|b|ja", the italic one "arial|i|ja" and the plain one
        // "arial||ja", so the styles never share a list.
        const std::string key = Lower(family) + (bold ? "|b" : "|") + (italic ? "i|" : "|") + std::string(language);
        auto it = lists_.find(key);
        if (it == lists_.end()) it = lists_.emplace(key, Sorted(family, bold, italic, language)).first;
        for (Candidate& c : it->second) {
            // The character set comes from fontconfig, so a file is read only once it is known to
            // hold the character.
            if (c.Broken || !FcCharSetHasChar(c.Chars, codePoint)) continue;
            try {
                return FaceSource{library_, files_->Read(c.File), c.File, c.Index};
            } catch (const EFontError&) {
                // An unreadable file is skipped from now on, and the search goes on with the next
                // candidate. The mark lasts until Forget drops the list.
                c.Broken = true;
            }
        }
        return std::nullopt;
    }

    // After fonts were added: the lists are made again when next needed.
    void Forget() {
        // Each candidate owns one reference to its character set, which must be released before
        // the lists are cleared, since Candidate has no destructor to do it.
        for (auto& [key, list] : lists_)
            for (Candidate& c : list) FcCharSetDestroy(c.Chars);
        lists_.clear();
    }
    // The engine goes: the configuration goes with it. Fonts that outlive the engine keep the
    // fallback faces they found and find no new ones.
    void Detach() {
        Forget();
        // From here on Sorted returns empty lists, so Find answers with nothing for any font still
        // holding this finder.
        config_.reset();
    }

private:
    // Copying a candidate copies the Chars pointer without taking another reference. Only one copy
    // may end up in lists_, or Forget would release the set twice.
    struct Candidate {
        std::string File;
        std::int32_t Index = 0;
        FcCharSet* Chars = nullptr;  // a reference of our own
        bool Broken = false;
    };

    // Asks fontconfig for the installed faces, best first, and keeps those that are outlines and
    // have both a file and a character set.
    std::vector<Candidate> Sorted(const std::string& family, bool bold, bool italic, std::string_view language) {
        std::vector<Candidate> out;
        if (!config_) return out;
        std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        const std::string lang(language);
        if (!lang.empty()) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
        // Both substitutions must precede the sort: the first applies the configuration's aliases
        // and rules, the second fills in properties still unset.
        FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        // FcFalse turns trimming off, so faces that add no new characters stay in the list and can
        // stand in for a broken one.
        std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontSort(config_.get(), pattern.get(), FcFalse, nullptr, &result));
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcBool outline = FcFalse;
            FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
            FcCharSet* chars = nullptr;
            std::string file = PatternString(font, FC_FILE);
            if (!outline || file.empty() || FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars)
                continue;
            int index = 0;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            // Only the low 16 bits are the face index: 0x10002 becomes 2. The character set needs
            // its own reference because the font set is destroyed on return.
            out.push_back({std::move(file), index & 0xFFFF, FcCharSetCopy(chars), false});
        }
        return out;
    }

    std::shared_ptr<FreeTypeLibrary> library_;
    std::shared_ptr<FcConfig> config_;
    std::shared_ptr<FontFiles> files_;
    std::map<std::string, std::vector<Candidate>> lists_;
};

} // namespace

struct FontEngine::Impl {
    std::shared_ptr<FreeTypeLibrary> Library = std::make_shared<FreeTypeLibrary>();
    std::shared_ptr<FcConfig> Config;
    std::shared_ptr<FontFiles> Files = std::make_shared<FontFiles>();
    std::shared_ptr<SystemFallback> Finder;
    std::map<std::string, FaceMatch> Matches;
    // The key is the whole request, so two requests that differ only in, say, CharSet or
    // Escapement get separate fonts.
    std::unordered_map<FontRequest, FontPtr, FontRequestHash> Fonts;
    FaceSource Fallback;
    bool FallbackResolved = false;

    std::shared_ptr<const std::vector<std::uint8_t>> ReadFile(const std::string& path) { return Files->Read(path); }

    FaceSource Source(const std::string& path, std::int32_t index) {
        return FaceSource{Library, ReadFile(path), path, index};
    }

    // Finds the fallback face once and keeps the answer for the engine's life, even when it is
    // that no face opened. In that case Fallback.Bytes stays null, which Realize tests.
    const FaceSource& FallbackFace(FontEngine& engine) {
        if (!FallbackResolved) {
            FallbackResolved = true;
            std::vector<std::string> candidates;
            FaceMatch m = engine.Match(kFallbackFamily, false, false);
            // Fontconfig answers with its nearest face when the family is not installed, so the
            // match counts only if the family really is the one asked for.
            if (Lower(m.Family) == Lower(kFallbackFamily)) candidates.push_back(m.FilePath);
            candidates.push_back(kFallbackFile);
            for (const std::string& path : candidates) {
                try {
                    FaceSource src = Source(path, path == m.FilePath ? m.FaceIndex : 0);
                    // Opening the face proves that the file is a usable font before it is
                    // accepted; an EFontError moves on to the next candidate.
                    FaceHandle probe(src);
                    Fallback = src;
                    break;
                } catch (const EFontError&) {
                }
            }
        }
        return Fallback;
    }

    // The common last step of Realize, RealizeFile and RealizeMemory. Empty family or style names
    // are taken from the face itself, and a bold or italic the face lacks is made synthetically.
    FontPtr Make(FontEngine& engine, const FaceSource& src, const FontRequest& request, bool faceBold,
                 bool faceItalic, std::string family, std::string style) {
        auto impl = std::make_unique<Font::Impl>();
        impl->Request = request;
        impl->Primary = std::make_unique<FaceHandle>(src);
        FT_Face face = impl->Primary->Get();
        if (family.empty() && face->family_name) family = face->family_name;
        if (style.empty() && face->style_name) style = face->style_name;
        impl->Family = std::move(family);
        impl->Style = std::move(style);
        impl->SyntheticBold = IsBoldWeight(request.Weight) && !faceBold;
        impl->SyntheticItalic = request.Italic && !faceItalic;
        // A font that already is the fallback family gets no fallback source, as it would only be
        // searching itself again.
        if (Lower(impl->Family) != Lower(kFallbackFamily)) impl->FallbackSource = FallbackFace(engine);
        impl->Finder = Finder;
        impl->Setup();
        if (faceBold && IsBoldWeight(request.Weight) && request.Quality == FontQuality::Mono) {
            // Some bold faces are bold only at a few sizes (bitmap strikes over regular outlines).
            // One that looks no heavier than its family's regular face is emboldened as well.
            FontRequest regularRequest = request;
            regularRequest.Weight = kFontWeightNormal;
            regularRequest.Escapement = 0;
            // This recursion ends after one level, because the normal weight fails the bold test
            // above. It also inserts into Fonts while the outer Realize is still running, so no
            // iterator into that map may be held across Make. Escapement 0 lets all angles share
            // one regular font.
            FontPtr regular = engine.Realize(regularRequest);
            // The bold face counts as no heavier up to 2 percent above the regular one: against
            // 1000, a weight of 1020 is emboldened (51000 <= 51000) and 1021 is not. When both
            // come from the same file there is nothing to compare.
            if (regular->FilePath() != src.Path && impl->ProbeWeight() * 50 <= regular->Internals().ProbeWeight() * 51) {
                impl->SyntheticBold = true;
                // The first Setup ran without synthetic bold, so what it cached is dropped and it
                // runs again with the new flag.
                impl->ResetCaches();
                impl->Setup();
            }
        }
        return std::make_shared<const Font>(std::move(impl));
    }

    void Remember(const FontRequest& request, const FontPtr& font) {
        if (Fonts.size() >= kMaxCachedFonts) {
            // A use count of 1 means that only the cache holds the font. With 512 entries of which
            // 500 are idle, 12 remain and the new one makes 13. If all are in use the map is
            // emptied instead; those fonts live on with their holders, but the same request then
            // makes a new object.
            std::erase_if(Fonts, [](const auto& entry) { return entry.second.use_count() == 1; });
            if (Fonts.size() >= kMaxCachedFonts) Fonts.clear();
        }
        Fonts.emplace(request, font);
    }
};

FontEngine::FontEngine() : impl_(std::make_unique<Impl>()) {
    impl_->Config.reset(FcInitLoadConfigAndFonts(), ConfigDeleter{});
    // The finder copies the configuration pointer, so the configuration must be loaded first.
    // AddFontFolder calls the finder, so it must come last.
    impl_->Finder = std::make_shared<SystemFallback>(impl_->Library, impl_->Config, impl_->Files);
    AddFontFolder(kWineFontFolder);
}

// Fonts share the finder and may keep it alive after the engine, so its hold on the configuration
// has to be cut here.
FontEngine::~FontEngine() { impl_->Finder->Detach(); }

FontEngine& FontEngine::Default() {
    static FontEngine engine;
    return engine;
}

// Cleans the name, then maps it by a whole-name comparison without regard to case: " MS Shell Dlg
// " gives "Tahoma", while "Arial Black" is not in the table and comes back unchanged. A name with
// nothing left gives the default face.
std::string FontEngine::SubstituteFamily(std::string_view faceName) {
    // The left-hand names must be in lower case, since they are compared with the lowered key.
    static constexpr std::pair<const char*, const char*> kSubstitutes[] = {
        {"tahoma", "Tahoma"},
        {"ms sans serif", "MS Sans Serif"},
        {"ms shell dlg", "Tahoma"},
        {"ms shell dlg 2", "Tahoma"},
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
    };
    // A name cut inside a character keeps only its whole characters.
    std::string valid;
    for (std::size_t i = 0; i < faceName.size();) {
        std::size_t start = i;
        char32_t c = DecodeUtf8At(faceName, i);
        // The replacement character also stands for bytes that do not decode. It is kept only
        // where the text really spells it with its own three bytes.
        if (c != kReplacementChar || faceName.substr(start, i - start) == "\xEF\xBF\xBD") AppendUtf8(valid, c);
    }
    std::string_view name = Trim(valid);
    if (name.empty()) return kDefaultFaceName;
    std::string key = Lower(name);
    for (const auto& [from, to] : kSubstitutes)
        if (key == from) return to;
    return std::string(name);
}

// Matches are cached under the substituted name, so "Arial" and "Helvetica" share entries; either
// one in bold and fixed pitch has the key "liberation sans|bf".
FaceMatch FontEngine::Match(std::string_view faceName, bool bold, bool italic, bool fixedPitch) {
    std::string family = SubstituteFamily(faceName);
    std::string key = Lower(family) + (bold ? "|b" : "|") + (italic ? "i" : "") + (fixedPitch ? "f" : "");
    auto it = impl_->Matches.find(key);
    if (it != impl_->Matches.end()) return it->second;

    FaceMatch match;
    // Faces of bitmap strikes that the system configuration hides from fontconfig, by file.
    static constexpr std::pair<const char*, const char*> kFileFaces[] = {
        {"ms sans serif", "ms_sans_serif.ttf"},
    };
    for (const auto& [name, file] : kFileFaces) {
        std::string path = std::string(kWineFontFolder) + "/" + file;
        std::error_code ec;
        // The style arguments play no part here: if the file exists, it answers for every style of
        // this family. The error code overload makes a missing file a plain "no" instead of an
        // exception.
        if (Lower(family) != name || !std::filesystem::is_regular_file(path, ec)) continue;
        match.FilePath = path;
        match.Family = family;
        match.Style = "Regular";
    }
    FcConfig* config = match.FilePath.empty() ? impl_->Config.get() : nullptr;
    if (config) {
        std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        if (fixedPitch) FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
        FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
        // The set is sorted best first, so the first acceptable face wins and ends the loop.
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            // Outline faces serve every size and angle. A face of bitmap strikes is taken only in an
            // sfnt file of the very family asked for (the MS Sans Serif look-alike).
            FcBool outline = FcFalse;
            FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
            if (!outline && !(Lower(PatternString(font, FC_FAMILY)) == Lower(family) &&
                              PatternString(font, FC_FONTFORMAT) == "TrueType"))
                continue;
            std::string file = PatternString(font, FC_FILE);
            if (file.empty()) continue;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            match.FilePath = file;
            match.FaceIndex = index & 0xFFFF;  // the low bits; higher ones name a variable instance
            match.Family = PatternString(font, FC_FAMILY);
            match.Style = PatternString(font, FC_STYLE);
            // These weights are on fontconfig's own scale, where demibold corresponds to 600. Such
            // a face therefore counts as bold and is not emboldened merely for lacking a bold
            // flag.
            match.Bold = weight >= FC_WEIGHT_DEMIBOLD;
            // Oblique faces count as italic too, so they are not slanted a second time.
            match.Italic = slant != FC_SLANT_ROMAN;
            break;
        }
    }
    // Whether this file exists is not checked here; Realize finds out when it reads it.
    if (match.FilePath.empty()) {
        match.FilePath = kFallbackFile;
        match.Family = kFallbackFamily;
        match.Style = "Book";
    }
    impl_->Matches[key] = match;
    return match;
}

// A failed request is not cached, so the next call tries again. A font made from the fallback face
// is cached under the original request like any other.
FontPtr FontEngine::Realize(const FontRequest& request) {
    auto it = impl_->Fonts.find(request);
    if (it != impl_->Fonts.end()) return it->second;

    const bool bold = IsBoldWeight(request.Weight);
    // The higher bits are ignored: 0x31 & 3 is 1 and asks for fixed pitch, 0x22 & 3 is 2 and does
    // not.
    const bool fixed = (request.PitchAndFamily & 3) == 1;
    FaceMatch match = Match(request.FaceName, bold, request.Italic, fixed);
    FontPtr font;
    std::string firstError;
    try {
        font = impl_->Make(*this, impl_->Source(match.FilePath, match.FaceIndex), request, match.Bold, match.Italic,
                           match.Family, match.Style);
    } catch (const EFontError& e) {
        // Kept so that the final exception can name the original reason if the fallback is missing
        // as well.
        firstError = e.Message();
    }
    if (!font) {
        const FaceSource& fallback = impl_->FallbackFace(*this);
        if (!fallback.Bytes)
            throw EFontError(Format("No usable font for \"%s\": %s", {request.FaceName, firstError}));
        // Passing false for bold and italic makes Make synthesise whichever of them the request
        // wants. The empty style is filled in from the face.
        font = impl_->Make(*this, fallback, request, false, false, kFallbackFamily, {});
    }
    impl_->Remember(request, font);
    return font;
}

// Uses the first face of the file and bypasses both name matching and the font cache, so each call
// makes a new font. A bad file raises EFontError rather than giving the fallback face.
FontPtr FontEngine::RealizeFile(const std::string& path, const FontRequest& request) {
    FaceSource src = impl_->Source(path, 0);
    FaceHandle probe(src);
    FT_Face face = probe.Get();
    bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    return impl_->Make(*this, src, request, faceBold, faceItalic, {}, {});
}

FontPtr FontEngine::RealizeMemory(std::span<const std::uint8_t> bytes, const FontRequest& request, std::string_view what) {
    // The bytes are copied, so the caller's buffer may go after the call. The description takes
    // the place of the path.
    FaceSource src{impl_->Library, std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()),
                   std::string(what), 0};
    FaceHandle probe(src);
    FT_Face face = probe.Get();
    bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    return impl_->Make(*this, src, request, faceBold, faceItalic, {}, {});
}

void FontEngine::AddFontFile(const std::string& path) {
    // Opening the file first rejects one that is not a font before the configuration is touched.
    FaceHandle probe(impl_->Source(path, 0));
    if (!impl_->Config ||
        !FcConfigAppFontAddFile(impl_->Config.get(), reinterpret_cast<const FcChar8*>(path.c_str())))
        throw EFontError(Format("Cannot add font file \"%s\" to the font list", {path}));
    // A new font may be a better answer to names matched earlier. Fonts is not cleared, so
    // requests already realised keep their font until ClearCache.
    impl_->Matches.clear();
    impl_->Finder->Forget();
}

// Unlike AddFontFile, this returns quietly when the folder or the configuration is missing, which
// lets the constructor call it unconditionally.
void FontEngine::AddFontFolder(const std::string& path) {
    std::error_code ec;
    if (!impl_->Config || !std::filesystem::is_directory(path, ec)) return;
    FcConfigAppFontAddDir(impl_->Config.get(), reinterpret_cast<const FcChar8*>(path.c_str()));
    impl_->Matches.clear();
    impl_->Finder->Forget();
}

// Includes the regular fonts that Make realised only to compare weights.
std::size_t FontEngine::CachedFontCount() const { return impl_->Fonts.size(); }

// Fonts held elsewhere stay valid. The finder's lists and the resolved fallback face are kept.
void FontEngine::ClearCache() {
    impl_->Fonts.clear();
    impl_->Matches.clear();
}

} // namespace vb
