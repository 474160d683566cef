// Pixel primitives against the plain memory operations they should come close to.
#include "platform/graphics/Raster.h"
#include "platform/graphics/Region.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Each fill, copy and stretch benchmark here writes a block of 48 by 600 pixels per iteration and
// reports throughput from the same byte count, so their rates compare directly with the memset and
// memcpy baselines. Block cases write a tightly packed buffer, while window cases write the left
// 48 columns of 250-pixel rows. Surfaces, regions and brushes are built before the timed loop,
// except in the region benchmark, where building them is the work measured.
constexpr std::int32_t kW = 48, kH = 600;
// The cast comes first so that the product is computed in std::size_t. With four-byte pixels it is
// 48 * 600 * 4 = 115200 bytes.
constexpr std::size_t kBytes = std::size_t{kW} * kH * sizeof(vb::Pixel);

void MemsetBlock(benchmark::State& state) {
    std::vector<vb::Pixel> block(std::size_t{kW} * kH);
    for (auto _ : state) {
        std::memset(block.data(), 0x5A, kBytes);
        // Exposing the pointer and then clobbering memory makes the writes count as observed.
        // Without the pair the compiler could drop the memset, since nothing reads the block.
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    // Set after the loop, when iterations() covers the whole run. The product is unsigned because
    // kBytes is, hence the cast back to a signed count.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(MemsetBlock);

void SolidFillBlock(benchmark::State& state) {
    vb::Surface buffer(kW, kH);
    for (auto _ : state) {
        vb::raster::FillRect(buffer, buffer.Bounds(), buffer.Bounds(), vb::Pixel{0x5A5A5A});
        benchmark::DoNotOptimize(buffer.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(SolidFillBlock);

// The same block inside a wider window surface, clipped by a one-rectangle region.
void SolidFillBlockInWindow(benchmark::State& state) {
    vb::Surface window(250, kH);
    // The region spans the whole window, so it cuts nothing from the 48-column fill. The byte
    // count covers those columns only, not the full 250-pixel rows.
    const vb::Region clip = vb::Region::FromRect(window.Bounds());
    for (auto _ : state) {
        vb::raster::FillRect(window, clip, {0, 0, kW, kH}, vb::Pixel{0x5A5A5A});
        benchmark::DoNotOptimize(window.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(SolidFillBlockInWindow);

void PatternFillBlock(benchmark::State& state) {
    vb::Surface pattern(8, 8, 0x0000FF);
    // Makes a one-pixel checkerboard: (0, 0) has an even sum and becomes 0x00FFFF, while (1, 0)
    // keeps 0x0000FF. The block holds whole tiles only, 6 across and 75 down.
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0) pattern.At(x, y) = 0x00FFFF;
    vb::Surface buffer(kW, kH);
    const vb::raster::Brush brush = vb::raster::Brush::Pattern(pattern);
    for (auto _ : state) {
        vb::raster::FillRect(buffer, buffer.Bounds(), buffer.Bounds(), brush);
        benchmark::DoNotOptimize(buffer.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(PatternFillBlock);

void MemcpyBlock(benchmark::State& state) {
    std::vector<vb::Pixel> from(std::size_t{kW} * kH, 0x123456), to(std::size_t{kW} * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(MemcpyBlock);

void CopyBlock(benchmark::State& state) {
    const vb::Surface buffer(kW, kH, 0x123456);
    vb::Surface target(kW, kH);
    for (auto _ : state) {
        vb::raster::CopyPixels(target, target.Bounds(), {0, 0}, buffer, buffer.Bounds());
        benchmark::DoNotOptimize(target.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(CopyBlock);

// The bar buffer copied into the left columns of a menu window, row by row.
void CopyBlockIntoWindow(benchmark::State& state) {
    const vb::Surface buffer(kW, kH, 0x123456);
    vb::Surface window(250, kH);
    for (auto _ : state) {
        // The clip is the full window, so the source rectangle alone limits the copy to 48
        // columns.
        vb::raster::CopyPixels(window, window.Bounds(), {0, 0}, buffer, buffer.Bounds());
        benchmark::DoNotOptimize(window.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(CopyBlockIntoWindow);

void StretchBlock(benchmark::State& state) {
    const vb::Surface picture(32, 32, 0x123456);
    vb::Surface buffer(kW, kH);
    for (auto _ : state) {
        // Enlarges 32 x 32 to 48 x 600, a factor of 1.5 across and 18.75 down. The throughput
        // counts destination bytes, not the smaller source.
        vb::raster::StretchPixels(buffer, buffer.Bounds(), buffer.Bounds(), picture, picture.Bounds());
        benchmark::DoNotOptimize(buffer.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(StretchBlock);

// A flat menu window's region: the cut-corner polygon joined with itself moved by (4, 4).
void CutCornerShadowRegion(benchmark::State& state) {
    const std::int32_t W = 250, H = 400;
    // Cuts 12 pixels off the top right and bottom left corners; the last point repeats the first
    // to close the outline.
    const vb::TPoint pts[] = {{0, 0}, {W - 12, 0}, {W, 12}, {W, H}, {12, H}, {0, H - 12}, {0, 0}};
    for (auto _ : state) {
        vb::Region r = vb::Region::FromPolygon(pts, vb::FillMode::Alternate);
        // Offset moves a region in place, so the shadow has to be a copy for r to stay at its
        // origin for the union.
        vb::Region shadow = r;
        shadow.Offset(4, 4);
        vb::Region both = vb::Region::Combine(r, shadow, vb::CombineOp::Or);
        benchmark::DoNotOptimize(both.Rects().data());
    }
}
BENCHMARK(CutCornerShadowRegion);

} // namespace

namespace {

// What the window cases cost at best: memset and memcpy of the same rows at the window's stride.
void MemsetRowsInWindow(benchmark::State& state) {
    std::vector<vb::Pixel> window(std::size_t{250} * kH);
    for (auto _ : state) {
        // The step of 250 pixels must match the window width used in the surface cases. Row 2, for
        // example, starts at pixel 500 and only its first 48 pixels are written.
        for (std::int32_t y = 0; y < kH; ++y) std::memset(window.data() + std::size_t(y) * 250, 0x5A, kW * sizeof(vb::Pixel));
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(MemsetRowsInWindow);

void MemcpyRowsIntoWindow(benchmark::State& state) {
    std::vector<vb::Pixel> from(std::size_t{kW} * kH, 0x123456), window(std::size_t{250} * kH);
    for (auto _ : state) {
        // The two strides differ: row 2 is read from pixel 96 of the packed source and written at
        // pixel 500 of the window, so one memcpy cannot cover the block.
        for (std::int32_t y = 0; y < kH; ++y)
            std::memcpy(window.data() + std::size_t(y) * 250, from.data() + std::size_t(y) * kW, kW * sizeof(vb::Pixel));
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(MemcpyRowsIntoWindow);

} // namespace
