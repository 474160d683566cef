// Shaping a line: bidirectional levels (FriBidi), runs of one script, direction and face, each
// shaped with HarfBuzz, laid out in visual order.
#include "platform/text/private/FontInternals.h"

#include <fribidi.h>
#include <hb-ft.h>

#include <algorithm>
#include <vector>

namespace vb {

using namespace text_detail;

namespace {

struct HbBufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// The fontconfig language that picks the right faces for a script ("" when any face serves).
std::string_view LanguageOf(hb_script_t script, bool kana, bool hangul) {
    switch (script) {
    case HB_SCRIPT_ARABIC: return "ar";
    case HB_SCRIPT_HEBREW: return "he";
    case HB_SCRIPT_DEVANAGARI: return "hi";
    case HB_SCRIPT_BENGALI: return "bn";
    case HB_SCRIPT_GURMUKHI: return "pa";
    case HB_SCRIPT_GUJARATI: return "gu";
    case HB_SCRIPT_TAMIL: return "ta";
    case HB_SCRIPT_TELUGU: return "te";
    case HB_SCRIPT_KANNADA: return "kn";
    case HB_SCRIPT_MALAYALAM: return "ml";
    case HB_SCRIPT_THAI: return "th";
    case HB_SCRIPT_LAO: return "lo";
    case HB_SCRIPT_KHMER: return "km";
    case HB_SCRIPT_MYANMAR: return "my";
    case HB_SCRIPT_GEORGIAN: return "ka";
    case HB_SCRIPT_ARMENIAN: return "hy";
    case HB_SCRIPT_ETHIOPIC: return "am";
    case HB_SCRIPT_SYRIAC: return "syr";
    case HB_SCRIPT_THAANA: return "dv";
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA: return "ja";
    case HB_SCRIPT_HANGUL: return "ko";
    // Han text that also holds kana is Japanese, with hangul Korean, else Chinese.
    case HB_SCRIPT_HAN: return kana ? "ja" : hangul ? "ko" : "zh-cn";
    case HB_SCRIPT_GREEK: return "el";
    case HB_SCRIPT_CYRILLIC: return "ru";
    default: return "";
    }
}

bool IsWeak(hb_script_t s) { return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN; }

// Characters that belong to the character before them (marks, joiners, selectors).
bool Attaches(hb_unicode_funcs_t* funcs, char32_t cp) {
    if (cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return true;
    const hb_unicode_general_category_t gc = hb_unicode_general_category(funcs, cp);
    return gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           gc == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK;
}

// How much of its cluster's width a character takes: marks and format characters none.
int ClusterWeight(hb_unicode_funcs_t* funcs, char32_t cp) {
    const hb_unicode_general_category_t gc = hb_unicode_general_category(funcs, cp);
    return gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
                   gc == HB_UNICODE_GENERAL_CATEGORY_FORMAT
               ? 0
               : 1;
}

struct Run {
    std::size_t Start = 0, End = 0;  // characters, logical
    int Level = 0;
    std::uint8_t Slot = 0;
    hb_script_t Script = HB_SCRIPT_COMMON;
    std::string_view Language;
};

} // namespace

const ShapedLine& Font::Impl::Shape(std::string_view text, bool rightToLeft) {
    std::string key;
    key.reserve(text.size() + 1);
    key.push_back(rightToLeft ? 'R' : 'L');
    key.append(text);
    if (auto it = Shaped.find(key); it != Shaped.end()) return it->second;
    if (Shaped.size() >= 1024) {
        Shaped.clear();
        ShapedBytes.Set(0);
    }

    ShapedLine line;
    // Characters, logical order.
    std::vector<std::uint32_t> cps;
    cps.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        TextChar c;
        c.ByteOffset = static_cast<std::uint32_t>(i);
        c.CodePoint = DecodeUtf8At(text, i);
        c.ByteLength = static_cast<std::uint32_t>(i - c.ByteOffset);
        line.Chars.push_back(c);
        cps.push_back(c.CodePoint);
    }
    const std::size_t n = cps.size();
    line.ClusterOf.assign(n, 0);
    if (n == 0) return keep(std::move(key), std::move(line));

    // Bidirectional levels, with trailing blanks back at the paragraph's level.
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n, 0);
    const FriBidiChar* chars = reinterpret_cast<const FriBidiChar*>(cps.data());
    const auto count = static_cast<FriBidiStrIndex>(n);
    fribidi_get_bidi_types(chars, count, types.data());
    fribidi_get_bracket_types(chars, count, types.data(), brackets.data());
    FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &base, levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), rightToLeft ? 1 : 0);
    else
        (void)!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), count, 0, base, levels.data(), nullptr, nullptr);

    // Scripts: common and inherited characters take the script around them.
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(n);
    bool kana = false, hangul = false;
    for (std::size_t i = 0; i < n; ++i) {
        scripts[i] = hb_unicode_script(funcs, cps[i]);
        kana = kana || scripts[i] == HB_SCRIPT_HIRAGANA || scripts[i] == HB_SCRIPT_KATAKANA;
        hangul = hangul || scripts[i] == HB_SCRIPT_HANGUL;
    }
    hb_script_t last = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsWeak(scripts[i]))
            scripts[i] = last;
        else
            last = scripts[i];
    }
    last = HB_SCRIPT_COMMON;
    for (std::size_t i = n; i-- > 0;) {
        if (IsWeak(scripts[i]))
            scripts[i] = last;
        else
            last = scripts[i];
    }

    // Faces: a mark stays with its base; a blank or sign stays in the face before it when that
    // face has it, so a run of one script keeps one face.
    std::vector<std::uint8_t> slots(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view language = LanguageOf(scripts[i], kana, hangul);
        if (i > 0 && Attaches(funcs, cps[i])) {
            slots[i] = slots[i - 1];
            continue;
        }
        if (i > 0 && slots[i - 1] != 0 && IsWeak(hb_unicode_script(funcs, cps[i]))) {
            FT_Face before = SlotFace(slots[i - 1]);
            if (before && FT_Get_Char_Index(before, cps[i]) != 0) {
                slots[i] = slots[i - 1];
                continue;
            }
        }
        slots[i] = SlotForChar(cps[i], language);
    }

    std::vector<Run> runs;
    for (std::size_t i = 0; i < n; ++i) {
        if (runs.empty() || runs.back().Level != levels[i] || runs.back().Slot != slots[i] ||
            runs.back().Script != scripts[i]) {
            runs.push_back({i, i, levels[i], slots[i], scripts[i], LanguageOf(scripts[i], kana, hangul)});
        }
        runs.back().End = i + 1;
    }
    // Visual order of the runs: from the highest level down to the lowest odd one, every
    // sequence at that level or above is reversed.
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    int highest = 0, lowestOdd = 255;
    for (const Run& r : runs) {
        highest = std::max(highest, r.Level);
        if (r.Level % 2) lowestOdd = std::min(lowestOdd, r.Level);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (runs[order[i]].Level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && runs[order[j]].Level >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }

    // Shape each run; its glyphs come out in visual order.
    std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer(hb_buffer_create());
    std::int64_t pen = 0;
    struct Span {
        std::int64_t Left = INT64_MAX, Right = INT64_MIN;
    };
    std::vector<Span> clusterSpans(n);
    std::vector<bool> clusterRtl(n, false);
    for (const std::size_t ri : order) {
        const Run& run = runs[ri];
        const bool rtl = run.Level % 2 != 0;
        hb_font_t* font = HbFont(run.Slot);
        auto place = [&](std::uint32_t glyph, std::uint32_t cluster, std::int64_t advance, std::int32_t dx, std::int32_t dy) {
            line.Glyphs.push_back({run.Slot, glyph, pen, dx, dy, cluster});
            Span& span = clusterSpans[cluster];
            span.Left = std::min(span.Left, pen);
            span.Right = std::max(span.Right, pen + advance);
            clusterRtl[cluster] = rtl;
            pen += advance;
        };
        if (!font) {
            // A face of bitmap strikes: one glyph per character, its own advance.
            FT_Face face = SlotFace(run.Slot);
            const std::size_t from = run.Start, to = run.End;
            for (std::size_t k = 0; k < to - from; ++k) {
                const std::size_t i = rtl ? to - 1 - k : from + k;
                std::uint32_t index = face ? FT_Get_Char_Index(face, cps[i]) : 0;
                if (index == 0 && face && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && cps[i] < 0x100)
                    index = FT_Get_Char_Index(face, 0xF000 | cps[i]);
                std::int64_t advance = 0;
                if (face && FT_Load_Glyph(face, index, AdvanceFlags(face)) == 0)
                    advance = ((face->glyph->advance.x + 32) >> 6 << 6) + std::int64_t{BoldStrength} * 64;
                place(index, static_cast<std::uint32_t>(i), advance, 0, 0);
            }
            continue;
        }
        hb_buffer_clear_contents(buffer.get());
        hb_buffer_add_codepoints(buffer.get(), cps.data(), static_cast<int>(n), static_cast<unsigned>(run.Start),
                                 static_cast<int>(run.End - run.Start));
        hb_buffer_set_direction(buffer.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer.get(), run.Script);
        if (!run.Language.empty())
            hb_buffer_set_language(buffer.get(), hb_language_from_string(run.Language.data(), static_cast<int>(run.Language.size())));
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(font, buffer.get(), nullptr, 0);
        unsigned int glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &glyphCount);
        for (unsigned int g = 0; g < glyphCount; ++g) {
            std::int64_t advance = positions[g].x_advance;
            if (advance != 0) advance += std::int64_t{BoldStrength} * 64;
            const std::uint32_t cluster = std::min<std::uint32_t>(infos[g].cluster, static_cast<std::uint32_t>(n - 1));
            place(infos[g].codepoint, cluster, advance, positions[g].x_offset, -positions[g].y_offset);
        }
    }
    line.Pen = pen;
    line.Width = Clamp32(RoundPixels(pen));

    // Each character's cluster: the nearest cluster start at or before it in its run.
    for (const Run& run : runs) {
        std::uint32_t cluster = static_cast<std::uint32_t>(run.Start);
        for (std::size_t i = run.Start; i < run.End; ++i) {
            if (clusterSpans[i].Left != INT64_MAX) cluster = static_cast<std::uint32_t>(i);
            line.ClusterOf[i] = cluster;
        }
    }
    // Characters share their cluster's width by weight, from its reading start.
    for (std::size_t i = 0; i < n;) {
        const std::uint32_t cluster = line.ClusterOf[i];
        std::size_t j = i;
        while (j < n && line.ClusterOf[j] == cluster) ++j;
        const Span& span = clusterSpans[cluster];
        const std::int64_t left = span.Left == INT64_MAX ? 0 : RoundPixels(span.Left);
        const std::int64_t right = span.Left == INT64_MAX ? 0 : RoundPixels(span.Right);
        int total = 0;
        for (std::size_t k = i; k < j; ++k) total += ClusterWeight(funcs, cps[k]);
        const bool everyOne = total == 0;
        if (everyOne) total = static_cast<int>(j - i);
        int before = 0;
        for (std::size_t k = i; k < j; ++k) {
            const int weight = everyOne ? 1 : ClusterWeight(funcs, cps[k]);
            const std::int64_t a = (right - left) * before / total, b = (right - left) * (before + weight) / total;
            before += weight;
            TextChar& c = line.Chars[k];
            c.Position = Clamp32(clusterRtl[cluster] ? right - b : left + a);
            c.Advance = Clamp32(b - a);
        }
        i = j;
    }
    return keep(std::move(key), std::move(line));
}

// Lines are kept within the budget of bytes of this font and of all fonts: past it the kept
// ones go (the new line stays, as the caller holds it until the next call).
const ShapedLine& Font::Impl::keep(std::string key, ShapedLine line) {
    const std::size_t bytes = key.capacity() + line.Glyphs.capacity() * sizeof(ShapedGlyph) +
                              line.Chars.capacity() * sizeof(TextChar) +
                              line.ClusterOf.capacity() * sizeof(std::uint32_t) + sizeof(ShapedLine) + 64;
    if (ShapedBytes.Own() + bytes > kShapedBudgetBytes || CacheBytes::Total() + bytes > kAllFontsBudgetBytes) {
        Shaped.clear();
        ShapedBytes.Set(0);
    }
    ShapedBytes.Add(bytes);
    return Shaped.emplace(std::move(key), std::move(line)).first->second;
}

} // namespace vb
