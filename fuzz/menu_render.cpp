// Feeds arbitrary form files to the velbrant renderer: the form is read, shown on a small headless
// desktop, and its main menu's first drop-down and its first bar popup are opened and painted,
// with or without the flat frame, the window effects and translucency. Stored values of any size
// reach the bar pipeline, the item painter and the window decoration this way. A file may be
// refused with the library's own errors; anything else escaping, a crash, a sanitizer report, a
// leak or a hang is a finding.
#include "components/Velbrant.h"
#include "platform/core/Exceptions.h"
#include "tools/velbrant/Render.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string InputPath() { return "/tmp/vb-fuzz-menu-render-" + std::to_string(::getpid()) + ".vfm"; }

// The name of the first bar popup in the text, found without reading it (the renderer reads).
std::string FirstPopupName(std::string_view text) {
    const std::string_view marker = ": TKvBarPopupMenu";
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return {};
    std::size_t begin = at;
    while (begin > 0 && text[begin - 1] != ' ' && text[begin - 1] != '\n') --begin;
    return std::string(text.substr(begin, at - begin));
}

void RenderOnce(vb::tool::RenderOptions options) {
    std::ostringstream out, err;
    try {
        vb::tool::Render(options, out, err);
    } catch (const vb::Exception&) {
        // A form or a menu the renderer refuses, with a message.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vb::RegisterVelbrantClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = InputPath();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vb::tool::RenderOptions options;
    options.FormPath = path;
    options.Screen = {400, 300};
    // The length chooses the window settings, so that every form is tried with some of them.
    options.Flat = (size & 1) != 0;
    vb::TMenuEffects effects;
    if (size & 2) effects.Include(vb::meDropShadow);
    if (size & 4) effects.Include(vb::meCutCorners);
    options.Effects = effects;
    if (size & 8) options.Alpha = 160;

    vb::tool::RenderOptions drop = options;
    drop.Drop = 0;
    RenderOnce(drop);
    const std::string popup = FirstPopupName(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!popup.empty()) {
        vb::tool::RenderOptions shown = options;
        shown.MenuName = popup;
        RenderOnce(shown);
    }
    std::remove(path.c_str());
    return 0;
}
