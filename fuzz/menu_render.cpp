// Feeds arbitrary form files to the velbrant renderer, in memory: the form is read, shown on a
// small headless desktop, and its first bar popup or a drop-down of its main menu is opened and
// painted, with or without the flat frame, the window effects, translucency and an item hovered.
// Stored values of any size reach the bar pipeline, the item painter and the window decoration
// this way. The choices come from the last bytes of the input, and the form text is the whole
// input, so a form file as it is makes a good seed. A file may be refused with the library's own
// errors; anything else escaping, a crash, a sanitizer report, a leak, a hang or a bomb that goes
// past the RSS limit is a finding. Nothing is written to disk.
#include "components/Velbrant.h"
#include "platform/core/Exceptions.h"
#include "tools/velbrant/Render.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <sstream>
#include <string>

namespace {

// The name of the object declared just before Marker in the text ("object Name: TClass").
std::string NameBefore(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return {};
    std::size_t begin = at;
    while (begin > 0 && text[begin - 1] != ' ' && text[begin - 1] != '\n' && text[begin - 1] != '\r') --begin;
    return std::string(text.substr(begin, at - begin));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vb::RegisterVelbrantClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::uint8_t flags = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t alpha = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t where = input.ConsumeIntegral<std::uint8_t>();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    vb::tool::RenderOptions options;
    options.FormPath = "fuzz.vfm";
    options.FormText = text;
    options.Screen = {240, 180};
    options.Flat = (flags & 1) != 0;
    vb::TMenuEffects effects;
    if (flags & 2) effects.Include(vb::meDropShadow);
    if (flags & 4) effects.Include(vb::meCutCorners);
    options.Effects = effects;
    if (flags & 8) options.Alpha = alpha;
    const std::string popup = NameBefore(text, ": TKvBarPopupMenu");
    if ((flags & 16) || popup.empty()) {
        options.Drop = where % 3;
    } else {
        options.MenuName = popup;
        options.PopupAt = vb::TPoint{where % 64 * 6, where / 64 * 90};
    }
    if (flags & 32) {
        // Hover the first item of the text, which lies in some menu.
        const std::string item = NameBefore(text, ": TMenuItem");
        if (!item.empty()) options.Hover.push_back(item);
    }
    std::ostringstream out, err;
    try {
        vb::tool::Render(options, out, err);
    } catch (const vb::Exception&) {
        // A form or a menu the renderer refuses, with a message.
    }
    return 0;
}
