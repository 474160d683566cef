// velbrant-make-demo [FILE]: writes the demo's form description, its pictures and icons rendered
// from the SVG sources, to FILE (demo/Unit1.vfm in the source tree) or to standard output.
// velbrant-make-demo --art FOLDER: writes every picture and the icon strip there as PNG files,
// enlarged four times, for a look at the art.
#include "demo/art/DemoArt.h"
#include "demo/art/DemoForm.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/gdi/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/ImageList.h"

#include <filesystem>
#include <iostream>

namespace {

using namespace vb;

Surface enlarged(const Surface& S, int K, Pixel Background) {
    Surface out(S.Width() * K, S.Height() * K, Background);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.At(x, y) = S.At(x / K, y / K);
    return out;
}

void writeArt(const std::filesystem::path& Folder) {
    std::filesystem::create_directories(Folder);
    auto save = [&](const Surface& s, const char* name) {
        const std::string path = (Folder / name).string();
        SavePng(enlarged(s, 4, 0xFFFFFF), path);
        std::cout << path << "\n";
    };
    save(demo_art::MakeCogPicture()->Pixels(), "cog.png");
    save(demo_art::MakeEveningSkyPicture()->Pixels(), "evening-sky.png");
    save(demo_art::MakeEmblemPicture(48, 255)->Pixels(), "emblem-48.png");
    save(demo_art::MakeEmblemPicture(32, 36)->Pixels(), "emblem-32.png");
    save(demo_art::MakeCheckerTile()->Pixels(), "checker.png");
    save(demo_art::MakeStripeTile()->Pixels(), "stripes.png");
    TImageList list(nullptr);
    demo_art::AddCommandIcons(&list);
    // The icons in a row on the menu's colour, 2 pixels apart; masked pixels show the colour.
    Surface strip(list.Count() * 18 + 2, 20, ColorToPixel(ColorToRGB(clMenu)));
    for (int i = 0; i < list.Count(); ++i) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (!list.ImageMask(i)[static_cast<std::size_t>(y) * 16 + x]) strip.At(2 + i * 18 + x, 2 + y) = list.ImagePixels(i).At(x, y);
    }
    save(strip, "icons.png");
}

} // namespace

int main(int Argc, char** Argv) {
    try {
        // Controls measure their text on the desktop, as they do when the program reads the form.
        std::unique_ptr<vb::Desktop> desktop = vb::CreateHeadlessDesktop();
        if (Argc == 3 && std::string(Argv[1]) == "--art") {
            writeArt(Argv[2]);
            return vb::StandardOutputWritten("velbrant-make-demo");
        }
        if (Argc > 2 || (Argc == 2 && Argv[1][0] == '-')) {
            std::cerr << "usage: velbrant-make-demo [FILE] | --art FOLDER\n";
            return 2;
        }
        const std::string text = vb::demo_art::DemoFormText();
        if (Argc < 2) {
            std::cout << text;
            return vb::StandardOutputWritten("velbrant-make-demo");
        }
        vb::WriteOutputFile(Argv[1], text);
        std::cout << Argv[1] << "\n";
        return vb::StandardOutputWritten("velbrant-make-demo");
    } catch (const vb::Exception& e) {
        std::cerr << "velbrant-make-demo: " << e.Message() << "\n";
    }
    return 1;
}
