// Reading and writing a form (TForm) of 200 components with pictures: 10 popup menus of 19 items, each
// item with a 16 x 16 picture, 9 of them with a 32 x 200 bar-sized picture instead, and an image
// list of 17 images. Then forms of 1,000 to 100,000 items in one bar popup, read and freed, and
// read, rendered (the popup opened and painted by the velbrant renderer) and freed: the time per
// item must stay flat as the form grows.
#include "tools/velbrant/Render.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <map>
#include <memory>
#include <sstream>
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

// A form with one bar popup of Count items (every tenth a separator), written as a designer
// would store it.
const std::string& manyItemsText(int count) {
    static std::map<int, std::string> texts;
    std::string& text = texts[count];
    if (!text.empty()) return text;
    text = "object Form1: TForm\n  Caption = 'Many items'\n  ClientHeight = 300\n  ClientWidth = 400\n"
           "  object Popup1: TKvBarPopupMenu\n    Bar.BarCaption.Caption = 'Many'\n";
    for (int i = 0; i < count; ++i) {
        text += "    object Item" + std::to_string(i) + ": TMenuItem\n      Caption = '";
        text += i % 10 == 9 ? "-" : "Command number " + std::to_string(i);
        text += "'\n    end\n";
    }
    text += "  end\nend\n";
    return text;
}

void perItem(benchmark::State& state, int count) {
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ManyItemsReadAndFreed(benchmark::State& state) {
    RegisterVelbrantClasses();
    const int count = static_cast<int>(state.range(0));
    const std::string& text = manyItemsText(count);
    for (auto _ : state) {
        std::unique_ptr<TComponent> form(ReadComponentFromText(text, "many.vfm", nullptr));
        benchmark::DoNotOptimize(form.get());
    }
    perItem(state, count);
}
BENCHMARK(BM_ManyItemsReadAndFreed)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Counts what is written to it and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    std::size_t Count() const { return count_; }

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count_ += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) ++count_;
        return traits_type::not_eof(c);
    }

private:
    std::size_t count_ = 0;
};

// The JSON report is made as the command line makes it for --json -, and written to a stream
// that only counts its bytes.
void BM_ManyItemsReadRenderedAndFreed(benchmark::State& state) {
    RegisterVelbrantClasses();
    const int count = static_cast<int>(state.range(0));
    const std::string& text = manyItemsText(count);
    tool::RenderOptions options;
    options.FormPath = "many.vfm";
    options.FormText = text;
    options.MenuName = "Popup1";
    options.Screen = {640, 480};
    options.JsonPath = "-";
    std::size_t reportBytes = 0;
    for (auto _ : state) {
        CountingBuffer report;
        std::ostream out(&report);
        std::ostringstream err;
        tool::RenderToFiles(options, out, err);
        reportBytes = report.Count();
    }
    perItem(state, count);
    state.counters["report_bytes"] = static_cast<double>(reportBytes);
}
BENCHMARK(BM_ManyItemsReadRenderedAndFreed)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A form of Count property lines no class here has, read leniently and written back with what the
// read kept, each after a line of its own: a known key spelt in its own mix of cases, so that the
// lines follow Count keys that all differ. Keeping a line and putting it back after its key must
// cost the same at any count.
const std::string& keptLinesText(int count) {
    static std::map<int, std::string> texts;
    std::string& text = texts[count];
    if (!text.empty()) return text;
    const std::string key = "Constraints.MaxHeight";
    text = "object Form1: TForm\n";
    for (int i = 0; i < count; ++i) {
        std::string spelt = key;
        for (std::size_t c = 0, bit = 0; c < spelt.size(); ++c)
            if (std::isalpha(static_cast<unsigned char>(spelt[c])) && ((i >> bit++) & 1))
                spelt[c] = static_cast<char>(std::islower(static_cast<unsigned char>(spelt[c])) ? std::toupper(spelt[c]) : std::tolower(spelt[c]));
        text += "  " + spelt + " = " + std::to_string(i % 500) + "\n  Unknown" + std::to_string(i) + " = 1\n";
    }
    text += "end\n";
    return text;
}

void BM_KeptLinesReadAndWritten(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& text = keptLinesText(count);
    std::size_t written = 0;
    for (auto _ : state) {
        TKeptFormNames kept;
        TReadOptions options;
        options.Lenient = true;
        options.KeptNames = &kept;
        std::unique_ptr<TComponent> form(ReadComponentFromText(text, "kept.vfm", nullptr, options));
        written = WriteComponent(form.get(), kept).size();
        benchmark::DoNotOptimize(written);
    }
    perItem(state, count);
    state.counters["written_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_KeptLinesReadAndWritten)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// N panels on one panel, freed by their owner (last first, as an owner frees): each control
// leaves its parent's lists without a search through the ones before it.
void BM_ControlsFreed(benchmark::State& state) {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TComponent owner{nullptr};
        auto* parent = new TPanel(&owner);
        for (int i = 0; i < count; ++i) {
            auto* child = new TPanel(&owner);
            child->SetParent(parent);
        }
        state.ResumeTiming();
        owner.DestroyComponents();
    }
    state.counters["per_control"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ControlsFreed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// N panels put on one panel with SetParent, one at a time, as code builds a large form: each
// child added costs the same at any count (the others are not laid out again when nothing of
// theirs would move). Freeing them is not timed.
void BM_ChildrenAdded(benchmark::State& state) {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TComponent owner{nullptr};
        auto* parent = new TPanel(&owner);
        for (int i = 0; i < count; ++i) {
            auto* child = new TPanel(&owner);
            child->SetBounds(i % 500, i / 500, 20, 20);
            child->SetParent(parent);
        }
        state.PauseTiming();
        owner.DestroyComponents();
        state.ResumeTiming();
    }
    state.counters["per_control"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChildrenAdded)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
