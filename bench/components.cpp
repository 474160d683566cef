// A 13-item bar popup like the sample toolmenu (stretched 34 x 200 background, border, 32 x 32
// transparent picture, rotated caption, short-line separators, image list): the component work
// of a first opening (measure, repaint the bar, paint all items), of a reopening with a valid
// buffer (slices only), and a bar repaint alone at 32 x 300 and 48 x 600. The whole popup path
// through the menu system (window, tracking, compositing) is measured too, for scale.
#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/MenuSystem.h"
#include "platform/text/FontEngine.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"
#include "support/KvLayeredWindows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace vb;

namespace {

std::unique_ptr<TBitmap> Picture(int w, int h, TColor a, TColor b) {
    auto bitmap = std::make_unique<TBitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap->Pixels().At(x, y) = ColorToPixel(((x / 4 + y / 4) % 2) ? a : b);
    return bitmap;
}

struct Toolmenu {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    TComponent owner{nullptr};
    TImageList* images = new TImageList(&owner);
    TKvBarPopupMenu* popup = new TKvBarPopupMenu(&owner);
    HWND window = 0;
    std::vector<TMenuItem*> shown;
    std::vector<TRect> rects;

    Toolmenu() {
        InitKvLayeredWindows();
        for (int i = 0; i < 17; ++i) {
            auto icon = Picture(16, 16, RGB(static_cast<std::uint8_t>(i * 13), 80, 160), clWhite);
            images->AddMasked(icon.get(), clWhite);
        }
        popup->SetImages(images);
        popup->SetAutoLineReduction(maManual);
        TKvBar* bar = popup->Bar();
        bar->SetBorder(clBlack);
        bar->SetGradientStart(clBtnFace);
        auto picture = Picture(32, 32, RGB(60, 40, 160), RGB(0, 149, 151));
        bar->BarPicture()->SetPicture(picture.get());
        bar->BarPicture()->SetOffsetY(-6);
        auto back = Picture(34, 200, RGB(250, 140, 40), RGB(200, 30, 20));
        bar->BarBackPicture()->SetPicture(back.get());
        bar->BarBackPicture()->SetDrawStyle(dsStretch);
        bar->BarBackPicture()->SetTransparent(false);
        TKvBarCaption* caption = bar->BarCaption();
        caption->SetCaption("Toolmenu");
        caption->Font()->SetHeight(-19);
        caption->SetOffsetY(12);
        caption->SetAlignment(vaTop);
        popup->Separators()->SetSeparatorStyle(ssShortLine);
        popup->MenuFont()->SetName("Arial");

        struct Row {
            const char* caption;
            const char* hint;
            const char* shortcut;
            int image;
            bool enabled;
        };
        const Row rows[] = {
            {"-", "Edit", "", -1, true},         {"Cut", "", "Ctrl+X", 2, true},
            {"Copy", "", "Ctrl+C", 3, true},     {"Paste", "", "Ctrl+V", 6, true},
            {"-", "Selection", "", -1, false},   {"Select All", "", "Ctrl+A", -1, true},
            {"-", "Search", "", -1, true},       {"Search", "", "Ctrl+F", 5, true},
            {"Replace", "", "Ctrl+R", 4, true},  {"-", "", "", -1, true},
            {"Enabled", "", "Ctrl+E", -1, true}, {"-", "Configuration", "", -1, true},
            {"Properties", "", "Ctrl+P", 0, true},
        };
        for (const Row& row : rows) {
            auto* item = new TMenuItem(&owner);
            item->SetCaption(row.caption);
            item->SetHint(row.hint);
            item->SetShortCut(TextToShortCut(row.shortcut));
            item->SetImageIndex(row.image);
            item->SetEnabled(row.enabled);
            popup->Items()->Add(item);
        }
        popup->Items()->Items(10)->SetChecked(true);

        Open();
    }
    // Opens the popup and notes its window and the items it shows.
    void Open() {
        popup->Popup(100, 100);
        desktop->ProcessMessages();
        const MenuLevelInfo level = MenuSystem::Get().Level(0);
        window = level.window;
        shown.clear();
        rects.clear();
        for (std::size_t s = 0; s < level.layout->slots.size(); ++s) {
            shown.push_back(level.layout->slots[s].item);
            rects.push_back(MenuSystem::Get().OpenItemRect(0, static_cast<int>(s)));
        }
    }
    // The whole popup through the menu system and its close (out of line, as MeasureAndPaint).
    [[gnu::noinline]] void PopupAndClose() {
        popup->Popup(100, 100);
        desktop->ProcessMessages();
        popup->CloseMenu();
        desktop->ProcessMessages();
    }
    ~Toolmenu() {
        MenuSystem::Get().CloseAll();
        desktop->ProcessMessages();
        owner.DestroyComponents();
    }

    // What the menu system does for the items when the popup opens: measure every item through
    // its handler, then paint every item on the window's DC. Kept out of line so that a profiler
    // can count the loop alone (callgrind's --toggle-collect).
    [[gnu::noinline]] void MeasureAndPaint() {
        const HDC dc = GetDC(window);
        TCanvas canvas;
        canvas.SetHandle(dc);
        for (TMenuItem* item : shown) {
            ApplySystemMenuFont(canvas.Font());
            benchmark::DoNotOptimize(MeasureMenuItem(item, &canvas, false));
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            ApplySystemMenuFont(canvas.Font());
            canvas.Brush()->SetColor(clMenu);
            DrawMenuItem(shown[i], &canvas, rects[i], MenuItemState(shown[i], false, false, false, false));
        }
        canvas.SetHandle(0);
        ReleaseDC(window, dc);
    }
};

void BM_ToolmenuFirstOpening(benchmark::State& state) {
    Toolmenu menu;
    TKvBarProtected* bar = menu.popup->BarProtected();
    for (auto _ : state) {
        bar->SetMeasuring(true);
        bar->SetBufferValid(false);
        menu.MeasureAndPaint();
    }
}
BENCHMARK(BM_ToolmenuFirstOpening);

void BM_ToolmenuReopening(benchmark::State& state) {
    Toolmenu menu;
    TKvBarProtected* bar = menu.popup->BarProtected();
    int repaints = 0;
    menu.popup->SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect, bool&) { ++repaints; }));
    for (auto _ : state) {
        bar->SetMeasuring(true);
        menu.MeasureAndPaint();
    }
    if (repaints != 0) state.SkipWithError("the bar was repainted although its buffer was valid");
}
BENCHMARK(BM_ToolmenuReopening);

// A change of scheme while the toolmenu is open: the colour-change messages, the bar buffer freed,
// and the one repaint of the open menu (bar and items) that follows, dark and classic in turn.
void BM_SchemeSwitchWithOpenMenu(benchmark::State& state) {
    Toolmenu menu;
    SystemLook dark;
    dark.Colors = *BuiltInScheme("dark");
    const SystemLook classic;
    int repaints = 0;
    menu.popup->SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect, bool&) { ++repaints; }));
    bool toDark = true;
    for (auto _ : state) {
        menu.desktop->SetLook(toDark ? dark : classic);
        menu.desktop->ProcessMessages();
        toDark = !toDark;
    }
    if (repaints != static_cast<int>(state.iterations())) state.SkipWithError("not one bar repaint per switch");
    state.counters["bar_repaints_per_switch"] = static_cast<double>(repaints) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SchemeSwitchWithOpenMenu)->Unit(benchmark::kMicrosecond);

// What the application does while idle after the form shows: the toolmenu readied for its first
// showing. With the font engine's caches emptied first (the program's first time: fonts matched,
// loaded and their glyphs rendered), and with them kept (every later call finds them).
void BM_ToolmenuPrepareForShowing(benchmark::State& state) {
    Toolmenu menu;
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) FontEngine::Default().ClearCache();
        menu.popup->PrepareForShowing();
    }
}
BENCHMARK(BM_ToolmenuPrepareForShowing)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The component's own share of a reopening: the bar slice of every item from a valid buffer.
void BM_ToolmenuSlicesOnly(benchmark::State& state) {
    Toolmenu menu;
    const HDC dc = GetDC(menu.window);
    TCanvas canvas;
    canvas.SetHandle(dc);
    for (auto _ : state) {
        for (std::size_t i = 0; i < menu.shown.size(); ++i)
            DrawBarSlice(menu.popup, menu.shown[i], &canvas, menu.rects[i], menu.window);
    }
    canvas.SetHandle(0);
    ReleaseDC(menu.window, dc);
}
BENCHMARK(BM_ToolmenuSlicesOnly);

// The bar alone, at two sizes: the buffer repainted (parts and events) and copied whole. Range 2
// chooses the toolmenu's stretched background picture (1) or a gradient in its place (0).
void BM_BarRepaint(benchmark::State& state) {
    Toolmenu menu;
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool stretched = state.range(2) != 0;
    menu.popup->Bar()->SetWidth(width);
    if (!stretched) {
        menu.popup->Bar()->SetGradientStart(RGB(255, 209, 87));
        menu.popup->Bar()->SetGradientEnd(RGB(148, 39, 48));
        menu.popup->Bar()->BarBackPicture()->SetPicture(nullptr);
    }
    TBitmap target(width + 120, height);
    TKvBarProtected* bar = menu.popup->BarProtected();
    for (auto _ : state) {
        bar->SetMeasuring(true);
        bar->SetBarHeight(height);
        bar->SetBufferValid(false);
        DrawBarSlice(menu.popup, nullptr, target.Canvas(), Rect(0, 0, width + 120, 20), 0);
    }
    state.SetLabel(stretched ? "stretched background, picture, caption, border" : "gradient, picture, caption, border");
}
BENCHMARK(BM_BarRepaint)->Args({32, 300, 1})->Args({48, 600, 1})->Args({32, 300, 0})->Args({48, 600, 0});

// For scale: the whole popup through the menu system, window and compositing included.
void BM_ToolmenuPopupThroughMenuSystem(benchmark::State& state) {
    Toolmenu menu;
    MenuSystem::Get().CloseAll();
    menu.desktop->ProcessMessages();
    const bool reopen = state.range(0) != 0;
    for (auto _ : state) {
        if (!reopen) menu.popup->BarProtected()->SetBufferValid(false);
        menu.PopupAndClose();
    }
    state.SetLabel(reopen ? "valid buffer" : "bar repainted");
}
BENCHMARK(BM_ToolmenuPopupThroughMenuSystem)->Arg(0)->Arg(1);

} // namespace

namespace {

// A bar popup with many plain items, opened and painted through the menu system: the cost per item
// should stay flat as the menu grows (the bar rules and column tests must not rescan the siblings).
void BM_BarPopupManyItems(benchmark::State& state) {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    TComponent owner{nullptr};
    auto* popup = new TKvBarPopupMenu(&owner);
    popup->SetAutoLineReduction(maManual);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(i % 4 == 3 ? "-" : "Menu item number " + std::to_string(i));
        popup->Items()->Add(item);
    }
    for (auto _ : state) {
        popup->Popup(10, 10);
        desktop->ProcessMessages();
        popup->CloseMenu();
        desktop->ProcessMessages();
    }
    state.SetComplexityN(state.range(0));
    owner.DestroyComponents();
}
BENCHMARK(BM_BarPopupManyItems)->Arg(13)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

} // namespace

namespace {

// Items added to a bar popup in code, one Add at a time, then freed with their owner: range 0 is
// the number of items, range 1 puts them on the first level (0) or as ten sub-items under each
// first-level item (1). Each change installs the component's handlers into what it brought in,
// so the time per item stays flat as the menu grows.
void BM_AddItemsInCode(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool nested = state.range(1) != 0;
    for (auto _ : state) {
        TComponent owner{nullptr};
        auto* popup = new TKvBarPopupMenu(&owner);
        TMenuItem* parent = popup->Items();
        for (int i = 0; i < count; ++i) {
            auto* item = new TMenuItem(&owner);
            item->SetCaption("Item " + std::to_string(i));
            if (nested && i % 11 == 0) {
                popup->Items()->Add(item);
                parent = item;
            } else {
                parent->Add(item);
            }
        }
        owner.DestroyComponents();
    }
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(nested ? "ten sub-items under each first-level item" : "first level");
}
BENCHMARK(BM_AddItemsInCode)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// Items added in code to a popup that has been shown (and so measured) and closed, timed without
// the showing and the freeing: each change must cost the same however long the menu already is,
// at 10,000 items as at 1,000.
void BM_AddItemsToShownPopup(benchmark::State& state) {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TComponent owner{nullptr};
        auto* popup = new TKvBarPopupMenu(&owner);
        auto* first = new TMenuItem(&owner);
        first->SetCaption("First");
        popup->Items()->Add(first);
        popup->Popup(10, 10);
        desktop->ProcessMessages();
        popup->CloseMenu();
        desktop->ProcessMessages();
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            auto* item = new TMenuItem(&owner);
            item->SetCaption("Item " + std::to_string(i));
            popup->Items()->Add(item);
        }
        desktop->ProcessMessages();
        state.PauseTiming();
        owner.DestroyComponents();
        state.ResumeTiming();
    }
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddItemsToShownPopup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

#ifdef VB_BENCH_CAIRO
#include "bench/cairo/CairoToolmenu.h"

#include <algorithm>
#include <chrono>

namespace {

std::vector<std::uint32_t> PixelsOf(const TBitmap& bitmap) {
    std::vector<std::uint32_t> pixels;
    const Surface& s = const_cast<TBitmap&>(bitmap).Pixels();
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) pixels.push_back(s.At(x, y) & 0xFFFFFFu);
    return pixels;
}

// The toolmenu as the headless desktop lays it out, for cairo to paint the same.
vb::bench::CairoToolmenuSpec CairoSpecOf(const Toolmenu& menu) {
    vb::bench::CairoToolmenuSpec spec;
    TRect client{};
    GetClientRect(menu.window, &client);
    spec.width = client.Width();
    spec.height = client.Height();
    spec.barWidth = menu.popup->Bar()->Width();
    for (std::size_t i = 0; i < menu.shown.size(); ++i) {
        const TMenuItem* item = menu.shown[i];
        const TRect& r = menu.rects[i];
        spec.items.push_back({r.Left, r.Top, r.Right, r.Bottom, item->Caption(), item->Hint(), ShortCutToText(item->ShortCut()),
                              item->ImageIndex(), item->Enabled(), item->Checked()});
    }
    for (int i = 0; i < 17; ++i) spec.icons.push_back(PixelsOf(*Picture(16, 16, RGB(static_cast<std::uint8_t>(i * 13), 80, 160), clWhite)));
    spec.barBack = PixelsOf(*Picture(34, 200, RGB(250, 140, 40), RGB(200, 30, 20)));
    spec.barPicture = PixelsOf(*Picture(32, 32, RGB(60, 40, 160), RGB(0, 149, 151)));
    spec.caption = "Toolmenu";
    return spec;
}

void BM_CairoToolmenuFirstOpening(benchmark::State& state) {
    Toolmenu menu;
    vb::bench::CairoToolmenu cairo(CairoSpecOf(menu));
    for (auto _ : state) cairo.FirstOpening();
}
BENCHMARK(BM_CairoToolmenuFirstOpening);

void BM_CairoToolmenuReopening(benchmark::State& state) {
    Toolmenu menu;
    vb::bench::CairoToolmenu cairo(CairoSpecOf(menu));
    for (auto _ : state) cairo.Reopening();
}
BENCHMARK(BM_CairoToolmenuReopening);

// The headless goals side by side, alternately in rounds of a batch each: the component's first
// opening and reopening against cairo's, and the whole popup through the menu system (window,
// tracking, compositing; bar repainted) against the component's first opening. Medians of the
// rounds' times per opening, in microseconds, and the ratios.
void BM_ToolmenuAgainstCairo(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Toolmenu menu;
    vb::bench::CairoToolmenu cairo(CairoSpecOf(menu));
    TKvBarProtected* bar = menu.popup->BarProtected();
    constexpr int kBatch = 200;
    const int rounds = static_cast<int>(state.range(0));
    std::vector<double> first, reopen, cairoFirst, cairoReopen, path;
    auto timed = [&](std::vector<double>& into, auto&& body) {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) body();
        into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kBatch);
    };
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            timed(first, [&] {
                bar->SetMeasuring(true);
                bar->SetBufferValid(false);
                menu.MeasureAndPaint();
            });
            timed(cairoFirst, [&] { cairo.FirstOpening(); });
            timed(reopen, [&] {
                bar->SetMeasuring(true);
                menu.MeasureAndPaint();
            });
            timed(cairoReopen, [&] { cairo.Reopening(); });
            MenuSystem::Get().CloseAll();
            menu.desktop->ProcessMessages();
            timed(path, [&] {
                bar->SetBufferValid(false);
                menu.PopupAndClose();
            });
            menu.Open();
        }
        state.SetIterationTime(1);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double f = median(first), r = median(reopen), cf = median(cairoFirst), cr = median(cairoReopen), p = median(path);
    state.counters["first_us"] = f;
    state.counters["cairo_first_us"] = cf;
    state.counters["first_ratio"] = f / cf;
    state.counters["reopen_us"] = r;
    state.counters["cairo_reopen_us"] = cr;
    state.counters["reopen_ratio"] = r / cr;
    state.counters["path_us"] = p;
    state.counters["path_ratio"] = p / f;
}
BENCHMARK(BM_ToolmenuAgainstCairo)->Arg(15)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
#endif
