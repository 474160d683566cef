// Drawing through the handles against the raw memory operations of the same bytes. The drawing
// benchmarks bring their own drawing state, since no desktop gives one here.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/graphics/Raster.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace vb;

constexpr int kWidth = 48;
constexpr int kHeight = 600;

// A 48 x 600 bar buffer filled from one row after another, as the bytes lie in a surface.
void BM_Memset48x600(benchmark::State& state) {
    std::vector<Pixel> pixels(kWidth * kHeight);
    for (auto _ : state) {
        std::memset(pixels.data(), 0x5A, pixels.size() * sizeof(Pixel));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_Memset48x600);

void BM_PatBltSolid48x600(benchmark::State& state) {
    DrawingState drawing; // the handles a desktop would hold
    TBitmap bitmap(kWidth, kHeight);
    const HDC dc = bitmap.Canvas()->Handle();
    const HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    const HGDIOBJ old = SelectObject(dc, brush);
    for (auto _ : state) {
        PatBlt(dc, 0, 0, kWidth, kHeight, PATCOPY);
        benchmark::ClobberMemory();
    }
    SelectObject(dc, old);
    DeleteObject(brush);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_PatBltSolid48x600);

// The raster fill alone, to tell the handle layer's share from the pixel loop's.
void BM_RasterFill48x600(benchmark::State& state) {
    Surface s(kWidth, kHeight);
    for (auto _ : state) {
        raster::FillRect(s, s.Bounds(), s.Bounds(), Pixel{0x0A141E});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_RasterFill48x600);

void BM_CanvasFillRect48x600(benchmark::State& state) {
    DrawingState drawing; // the handles a desktop would hold
    TBitmap bitmap(kWidth, kHeight);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    for (auto _ : state) {
        canvas->FillRect({0, 0, kWidth, kHeight});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_CanvasFillRect48x600);

void BM_Memcpy48x600(benchmark::State& state) {
    std::vector<Pixel> from(kWidth * kHeight, 0x123456), to(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(Pixel));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_Memcpy48x600);

// The raster copy alone, into the same window-sized surface.
void BM_RasterCopy48x600(benchmark::State& state) {
    Surface buffer(kWidth, kHeight, 0x123456);
    Surface window(250, kHeight, 0);
    for (auto _ : state) {
        raster::CopyPixels(window, window.Bounds(), {0, 0}, buffer, buffer.Bounds());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_RasterCopy48x600);

// The bar's way: the whole buffer into a window-sized surface at column 0.
void BM_CanvasCopyRect48x600(benchmark::State& state) {
    DrawingState drawing; // the handles a desktop would hold
    TBitmap buffer(kWidth, kHeight);
    Surface window(250, kHeight, 0);
    const HDC windowDc = CreateSurfaceDC(&window, {0, 0}, 1);
    TCanvas item;
    item.SetHandle(windowDc);
    const TRect r{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        item.CopyRect(r, buffer.Canvas(), r);
        benchmark::ClobberMemory();
    }
    item.SetHandle(0);
    DeleteSurfaceDC(windowDc);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_CanvasCopyRect48x600);

// A cached 20-character caption, upright and at 90 degrees, on a bitmap's DC.
void textOut(benchmark::State& state, LONG escapement) {
    DrawingState drawing; // the handles a desktop would hold
    TBitmap bitmap(300, 300);
    const HDC dc = bitmap.Canvas()->Handle();
    LOGFONTA lf{};
    lf.lfHeight = -11;
    lf.lfEscapement = escapement;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "Tahoma");
    const HFONT font = CreateFontIndirectA(&lf);
    const HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const char* text = "Velbrant menu bar 20";
    const TRect clip{0, 0, 300, 300};
    ExtTextOutA(dc, 150, 200, ETO_CLIPPED, &clip, text, 20, nullptr);  // fills the glyph cache
    for (auto _ : state) {
        ExtTextOutA(dc, 150, 200, ETO_CLIPPED, &clip, text, 20, nullptr);
        benchmark::ClobberMemory();
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

void BM_TextOutUpright20(benchmark::State& state) { textOut(state, 0); }
void BM_TextOutRotated20(benchmark::State& state) { textOut(state, 900); }
BENCHMARK(BM_TextOutUpright20);
BENCHMARK(BM_TextOutRotated20);

} // namespace
