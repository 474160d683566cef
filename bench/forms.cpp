// Reading and writing a form (TForm) of 200 components with pictures: 10 popup menus of 19 items, each
// item with a 16 x 16 picture, 9 of them with a 32 x 200 bar-sized picture instead, and an image
// list of 17 images.
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace vb;

void paint(TBitmap& b, int w, int h, int seed) {
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Pixels().At(x, y) = static_cast<Pixel>((x * 2654435761u + y * 40503u + seed) & 0xFFFFFF);
    b.SetPixelFormat(pf24bit);
}

std::string makeFormText() {
    TForm form(nullptr);
    form.SetName("Form1");
    form.SetCaption("Two hundred components");
    auto* images = new TImageList(&form);
    images->SetName("Images1");
    for (int i = 0; i < 17; ++i) images->AddPixels(Surface(16, 16, static_cast<Pixel>(i * 0x0F0F0F)), {});
    for (int m = 0; m < 10; ++m) {
        auto* popup = new TPopupMenu(&form);
        popup->SetName("Popup" + std::to_string(m));
        popup->SetImages(images);
        popup->SetOwnerDraw(true);
        for (int i = 0; i < 19; ++i) {
            auto* item = new TMenuItem(&form);
            item->SetName("Item" + std::to_string(m) + "_" + std::to_string(i));
            item->SetCaption(i % 4 == 0 ? "-" : "Command number " + std::to_string(i));
            item->SetHint("Does command " + std::to_string(i));
            item->SetShortCut(static_cast<TShortCut>(0x4000 + 'A' + i));
            item->SetImageIndex(i % 17);
            if (i == 1 && m < 9)
                paint(*item->Bitmap(), 32, 200, m);
            else
                paint(*item->Bitmap(), 16, 16, m * 100 + i);
            popup->Items()->Add(item);
        }
    }
    return WriteComponent(&form);
}

const std::string& formText() {
    static const std::string text = makeFormText();
    return text;
}

void BM_ReadForm200WithPictures(benchmark::State& state) {
    const std::string& text = formText();
    for (auto _ : state) {
        std::unique_ptr<TComponent> form(ReadComponentFromText(text, "bench.vfm", nullptr));
        benchmark::DoNotOptimize(form.get());
    }
    state.counters["components"] = 200;
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadForm200WithPictures)->Unit(benchmark::kMillisecond);

void BM_WriteForm200WithPictures(benchmark::State& state) {
    std::unique_ptr<TComponent> form(ReadComponentFromText(formText(), "bench.vfm", nullptr));
    for (auto _ : state) {
        std::string text = WriteComponent(form.get());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteForm200WithPictures)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const std::string& text = formText();
    for (auto _ : state) {
        TFormObject tree = ParseFormText(text, "bench.vfm");
        benchmark::DoNotOptimize(tree.children.data());
    }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

} // namespace
