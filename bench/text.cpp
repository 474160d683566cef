// Drawing a cached 20-character string, upright and rotated, into a surface.
#include "platform/text/FontEngine.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRender.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kText = "Velbrant bar caption";  // 20 characters

vb::FontPtr CaptionFont(std::int32_t escapement, vb::FontQuality quality = vb::FontQuality::Mono) {
    vb::FontRequest r;
    r.FaceName = "Tahoma";
    r.Height = -11;
    r.Escapement = escapement;
    r.Quality = quality;
    return vb::FontEngine::Default().Realize(r);
}

void DrawCached(benchmark::State& state, std::int32_t escapement, vb::TPoint ref,
                vb::FontQuality quality = vb::FontQuality::Mono) {
    vb::FontPtr font = CaptionFont(escapement, quality);
    vb::Surface target(200, 200, 0xFFFFFF);
    const vb::TRect clip{0, 0, 200, 200};
    vb::DrawText(target, *font, ref, kText, {.Color = vb::clBlack}, clip);  // fills the glyph cache
    for (auto _ : state) {
        vb::DrawText(target, *font, ref, kText, {.Color = vb::clBlack}, clip);
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

void BM_DrawText_Upright(benchmark::State& state) { DrawCached(state, 0, {10, 10}); }
void BM_DrawText_Rotated90(benchmark::State& state) { DrawCached(state, 900, {10, 180}); }
void BM_DrawText_RotatedMinus90(benchmark::State& state) { DrawCached(state, -900, {30, 10}); }
void BM_DrawText_Rotated30(benchmark::State& state) { DrawCached(state, 300, {10, 150}); }
void BM_DrawText_UprightAntialiased(benchmark::State& state) {
    DrawCached(state, 0, {10, 10}, vb::FontQuality::Antialiased);
}

void BM_TextExtent(benchmark::State& state) {
    vb::FontPtr font = CaptionFont(900);
    for (auto _ : state) benchmark::DoNotOptimize(vb::TextExtent(*font, kText));
}

void BM_RealizeCachedFont(benchmark::State& state) {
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
