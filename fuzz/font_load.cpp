// Feeds arbitrary bytes to the font loader as a font file, then lays out and draws text with
// whatever loaded, upright and rotated. Only the text layer's own error may escape the loader.
#include "platform/graphics/Surface.h"
#include "platform/text/FontEngine.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRender.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vb;
    static FontEngine& engine = FontEngine::Default();
    static Surface target(64, 64);
    for (std::int32_t escapement : {0, 900, -900}) {
        FontRequest request;
        request.Height = -11;
        request.Escapement = escapement;
        FontPtr font;
        try {
            font = engine.RealizeMemory(std::span(data, size), request, "fuzz input");
        } catch (const EFontError&) {
            return 0;
        }
        TextPaint paint;
        DrawText(target, *font, Point(32, 32), "Velbrant AbgQ", paint, TRect{0, 0, 64, 64});
        (void)TextExtent(*font, "Velbrant AbgQ");
    }
    return 0;
}
