// Composing a menu-sized part of the screen: a 250 x 400 popup menu window over a form; and many
// child windows made, painted and destroyed.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vb;

enum class MenuLook { Opaque, CutCorners, Translucent };

// Windows, region and alpha are set up once; the loop times only Compose over the menu's
// rectangle.
void ComposeMenuArea(benchmark::State& state, MenuLook look) {
    auto desktop = CreateHeadlessDesktop();
    const HWND form = CreateWindowExA(0, "Form", "Form1", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 600, 500, 0,
                                      0, 0, {});
    // The layered style is given at creation because SetLayeredWindowAttributes works only on a
    // window that has it.
    const HWND menu = CreateWindowExA(WS_EX_TOPMOST | (look == MenuLook::Translucent ? WS_EX_LAYERED : 0),
                                      kMenuWindowClass, "", WS_POPUP, 200, 150, 250, 400, form, 0, 0, {});
    // Alpha 200 of 255 shows the menu at about 78 percent, so the form beneath has to be blended
    // in.
    if (look == MenuLook::Translucent) SetLayeredWindowAttributes(menu, 0, 200, LWA_ALPHA);
    if (look == MenuLook::CutCorners) {
        // Cuts a 12-pixel triangle off the top right corner (250 - 12 = 238) and the bottom left
        // one (400 - 12 = 388). The seventh point repeats the first to close the outline.
        const TPoint pts[] = {{0, 0}, {238, 0}, {250, 12}, {250, 400}, {12, 400}, {0, 388}, {0, 0}};
        SetWindowRgn(menu, CreatePolygonRgn(pts, 7, ALTERNATE), TRUE);
    }
    ShowWindow(menu, SW_SHOWNA);
    // Handles the pending messages first, so that work stays out of the timed loop.
    desktop->ProcessMessages();
    const TRect area = Bounds(200, 150, 250, 400);
    for (auto _ : state) {
        desktop->Compose(area);
        benchmark::DoNotOptimize(desktop->Screen().At(300, 300));
    }
    // An item is one pixel: 250 x 400 gives 100,000 per iteration.
    state.SetItemsProcessed(state.iterations() * area.Width() * area.Height());
}

BENCHMARK_CAPTURE(ComposeMenuArea, opaque, MenuLook::Opaque)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComposeMenuArea, cut_corners, MenuLook::CutCorners)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComposeMenuArea, translucent, MenuLook::Translucent)->Unit(benchmark::kMicrosecond);

void ComposeWholeScreen(benchmark::State& state) {
    auto desktop = CreateHeadlessDesktop();
    CreateWindowExA(0, "Form", "Form1", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 600, 500, 0, 0, 0, {});
    desktop->ProcessMessages();
    for (auto _ : state) benchmark::DoNotOptimize(desktop->Screenshot().At(0, 0));
}
BENCHMARK(ComposeWholeScreen)->Unit(benchmark::kMicrosecond);

// N child windows on a form made, painted by the pump and destroyed: the time per window must
// stay flat as N grows (finding the next window to paint, and freeing, once per window).
void BM_ManyChildWindows(benchmark::State& state) {
    auto desktop = CreateHeadlessDesktop();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const HWND form = CreateWindowExA(0, "Form", "Form1", WS_CAPTION | WS_VISIBLE, 0, 0, 600, 500, 0, 0, 0, {});
        for (int i = 0; i < count; ++i)
            CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE, i % 580, (i / 580) % 480, 20, 20, form, 0, 0, {});
        desktop->ProcessMessages(1 << 30);
        DestroyWindow(form);
    }
    state.counters["per_window"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManyChildWindows)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
