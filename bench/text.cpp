// Drawing a cached 20-character string, upright and rotated, into a surface.
#include "platform/text/FontEngine.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRender.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kText = "Velbrant bar caption";  // 20 characters

// Escapement counts tenths of a degree, so 900 stands the text on its side and 300 tilts it by 30
// degrees. Face and height stay fixed, which leaves angle and quality as the only differences
// between the fonts measured here.
vb::FontPtr CaptionFont(std::int32_t escapement, vb::FontQuality quality = vb::FontQuality::Mono) {
    vb::FontRequest r;
    r.FaceName = "Tahoma";
    r.Height = -11;
    r.Escapement = escapement;
    r.Quality = quality;
    return vb::FontEngine::Default().Realize(r);
}

// The draw before the loop puts the glyphs into the cache, so the timed draws measure lookup and
// blending without the cost of rasterizing. Every draw lands on the same pixels, and the surface
// is not cleared in between, so clearing adds nothing to the time.
void DrawCached(benchmark::State& state, std::int32_t escapement, vb::TPoint ref,
                vb::FontQuality quality = vb::FontQuality::Mono) {
    vb::FontPtr font = CaptionFont(escapement, quality);
    vb::Surface target(200, 200, 0xFFFFFF);
    const vb::TRect clip{0, 0, 200, 200};
    vb::DrawText(target, *font, ref, kText, {.Color = vb::clBlack}, clip);  // fills the glyph cache
    for (auto _ : state) {
        vb::DrawText(target, *font, ref, kText, {.Color = vb::clBlack}, clip);
        // Hands the pixel pointer to the benchmark library so the compiler cannot treat the
        // drawing as unused work.
        benchmark::DoNotOptimize(target.Data());
    }
    // An item is one character: 1000 iterations of the 20-character kText report 20,000 items.
    // Changing the length of kText means changing this factor too.
    state.SetItemsProcessed(state.iterations() * 20);
}

void BM_DrawText_Upright(benchmark::State& state) { DrawCached(state, 0, {10, 10}); }
// The text runs upward at 90 degrees, so it starts near the bottom edge, at y 180 of 200, to stay
// inside the clip.
void BM_DrawText_Rotated90(benchmark::State& state) { DrawCached(state, 900, {10, 180}); }
void BM_DrawText_RotatedMinus90(benchmark::State& state) { DrawCached(state, -900, {30, 10}); }
void BM_DrawText_Rotated30(benchmark::State& state) { DrawCached(state, 300, {10, 150}); }
void BM_DrawText_UprightAntialiased(benchmark::State& state) {
    DrawCached(state, 0, {10, 10}, vb::FontQuality::Antialiased);
}

// Measures the extent with the rotated font and needs no surface, since nothing is drawn.
void BM_TextExtent(benchmark::State& state) {
    vb::FontPtr font = CaptionFont(900);
    for (auto _ : state) benchmark::DoNotOptimize(vb::TextExtent(*font, kText));
}

// Shaped text: an Arabic caption (joined) and a mixed-direction one, shaped once and then cached.
constexpr const char* kArabic = "\xD9\x81\xD8\xAA\xD8\xAD \xD8\xA7\xD9\x84\xD9\x85\xD9\x84\xD9\x81 "
                                "\xD8\xA7\xD9\x84\xD8\xAC\xD8\xAF\xD9\x8A\xD8\xAF";  // 20 characters
constexpr const char* kMixed = "Open \xD7\xA7\xD7\x95\xD7\x91\xD7\xA5 (recent)";  // 20 characters

// Same pattern as DrawCached with an upright font: the untimed first draw does the shaping, and
// the loop repeats the identical string.
void DrawShaped(benchmark::State& state, const char* text) {
    vb::FontPtr font = CaptionFont(0);
    vb::Surface target(200, 200, 0xFFFFFF);
    const vb::TRect clip{0, 0, 200, 200};
    vb::DrawText(target, *font, {10, 10}, text, {.Color = vb::clBlack}, clip);
    for (auto _ : state) {
        vb::DrawText(target, *font, {10, 10}, text, {.Color = vb::clBlack}, clip);
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

void BM_DrawText_ShapedArabic(benchmark::State& state) { DrawShaped(state, kArabic); }
void BM_DrawText_ShapedMixed(benchmark::State& state) { DrawShaped(state, kMixed); }

void BM_TextExtent_ShapedArabic(benchmark::State& state) {
    vb::FontPtr font = CaptionFont(0);
    for (auto _ : state) benchmark::DoNotOptimize(vb::TextExtent(*font, kArabic));
}

// Shaping a line that is not cached yet: each iteration's text differs in its last character.
void BM_Shape_NewArabicLine(benchmark::State& state) {
    vb::FontPtr font = CaptionFont(0);
    std::string text = kArabic;
    std::uint32_t n = 0;
    for (auto _ : state) {
        // Cuts back to the byte length of kArabic, which drops the old number without splitting a
        // UTF-8 sequence. The counter then makes the text new each time: the caption followed by
        // 0, by 1, and later by 10.
        text.resize(std::string_view(kArabic).size());
        text += std::to_string(n++);
        benchmark::DoNotOptimize(vb::TextWidth(*font, text));
    }
}

void BM_RealizeCachedFont(benchmark::State& state) {
    // One request ahead of the loop, so each timed call repeats a request the engine has already
    // served.
    CaptionFont(900);
    for (auto _ : state) benchmark::DoNotOptimize(CaptionFont(900));
}

} // namespace

BENCHMARK(BM_DrawText_Upright);
BENCHMARK(BM_DrawText_Rotated90);
BENCHMARK(BM_DrawText_RotatedMinus90);
BENCHMARK(BM_DrawText_Rotated30);
BENCHMARK(BM_DrawText_UprightAntialiased);
BENCHMARK(BM_TextExtent);
BENCHMARK(BM_RealizeCachedFont);
BENCHMARK(BM_DrawText_ShapedArabic);
BENCHMARK(BM_DrawText_ShapedMixed);
BENCHMARK(BM_TextExtent_ShapedArabic);
BENCHMARK(BM_Shape_NewArabicLine);
