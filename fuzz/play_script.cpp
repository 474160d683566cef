// Feeds arbitrary bytes to the player's script reader. A script is read whole or refused with
// "SCRIPT:LINE: message", a short message that quotes a short printable part of what it found;
// anything else (a crash, a sanitizer report, another exception) is a finding.
#include "drive/play/Script.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vb::play::Script script = vb::play::ParseScript(text, "fuzz.play");
        for (const vb::play::Step& step : script.Steps)
            if (step.Line < 1) std::abort();
    } catch (const vb::play::EScriptError& e) {
        if (e.Message().rfind("fuzz.play:", 0) != 0 || e.Message().size() > 400) std::abort();
        for (const char c : e.Message())
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    return 0;
}
