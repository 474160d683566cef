// Opening an owner-drawn popup menu and painting all of its items, for a 13-item menu and larger
// ones (the cost should grow linearly with the number of items). The screen is tall enough for
// every menu but the 1000-item one, which is cut to the screen and scrolls (only the items that
// show are painted). Scrolling a long menu by the wheel is measured on its own.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/gdi/Canvas.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace vb;

namespace {

struct Scene {
    std::unique_ptr<Desktop> desktop;
    TComponent owner{nullptr};
    TPopupMenu* popup = new TPopupMenu(&owner);

    explicit Scene(int items, int screenHeight = 8000)
        : desktop(std::make_unique<Desktop>(std::make_unique<HeadlessBackend>(), DesktopOptions{1024, screenHeight, 96})) {
        popup->SetOwnerDraw(true);
        for (int i = 0; i < items; ++i) {
            auto* item = new TMenuItem(&owner);
            item->SetCaption(i % 4 == 3 ? "-" : "Menu item number " + std::to_string(i));
            if (i % 5 == 1) item->SetShortCut(TextToShortCut("Ctrl+" + std::string(1, static_cast<char>('A' + i % 26))));
            // An owner-drawn item that draws itself through the default painter, as a bar menu
            // component's separators and ordinary items do.
            item->SetOnMeasureItem(TMenuMeasureItemEvent::FromCallable([](TObject*, TCanvas*, int& w, int&) { w += 15; }));
            item->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
                [](TObject* sender, TCanvas* canvas, TRect r, TOwnerDrawState state) {
                    auto* it = static_cast<TMenuItem*>(sender);
                    TAdvancedMenuDrawItemEvent saved = it->OnAdvancedDrawItem();
                    it->SetOnAdvancedDrawItem({});
                    DrawMenuItem(it, canvas, r, state);
                    it->SetOnAdvancedDrawItem(saved);
                }));
            popup->Items()->Add(item);
        }
        popup->SetAutoLineReduction(maManual);
        MenuSystem::Get().OwnerWindow();
        desktop->ProcessMessages();
    }
    ~Scene() { owner.DestroyComponents(); }
};

void BM_OpenAndPaintPopup(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.popup->Popup(10, 10);
        scene.desktop->ProcessMessages();
        scene.popup->CloseMenu();
        scene.desktop->ProcessMessages();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenAndPaintPopup)->Arg(13)->Arg(100)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void BM_SelectionChange(benchmark::State& state) {
    Scene scene(13);
    scene.popup->Popup(10, 10);
    scene.desktop->ProcessMessages();
    const TRect items[2] = {MenuSystem::Get().OpenItemScreenRect(0, 0), MenuSystem::Get().OpenItemScreenRect(0, 1)};
    int slot = 0;
    for (auto _ : state) {
        slot = (slot + 1) % 2;
        const TRect& r = items[slot];
        scene.desktop->MoveMouse(r.Left + 20, (r.Top + r.Bottom) / 2);
        scene.desktop->ProcessMessages();
    }
    scene.popup->CloseMenu();
}
BENCHMARK(BM_SelectionChange)->Unit(benchmark::kMicrosecond);

void BM_WheelScrollLongMenu(benchmark::State& state) {
    Scene scene(1000, 768);
    scene.popup->Popup(10, 10);
    scene.desktop->ProcessMessages();
    const MenuLevelInfo level = MenuSystem::Get().Level(0);
    TPoint origin{0, 0};
    ClientToScreen(level.window, &origin);
    scene.desktop->MoveMouse(origin.X + 20, origin.Y + 100);
    int direction = -120;
    for (auto _ : state) {
        // Down to the end and back up again, one item a notch, repainting what shows.
        if (!MenuSystem::Get().Level(0).scroll) direction = -120;
        else if (MenuSystem::Get().Level(0).scroll >= level.layout->size.cy - level.itemArea.Height()) direction = 120;
        scene.desktop->Wheel(direction);
        scene.desktop->ProcessMessages();
    }
    scene.popup->CloseMenu();
}
BENCHMARK(BM_WheelScrollLongMenu)->Unit(benchmark::kMicrosecond);

} // namespace
