#pragma once
// The one desktop on the backend the environment asks for: VELBRANT_BACKEND (wayland, x11 or
// headless) where it is set, else Wayland where WAYLAND_DISPLAY is set, else X11 where DISPLAY is,
// else the headless desktop in memory.
//
// Errors: an unknown VELBRANT_BACKEND, or one this build lacks, raises EInvalidOperation naming
// it; a backend that cannot reach its display raises the backend's own EInvalidOperation.
#include "platform/graphics/Geometry.h"
#include "platform/windows/Desktop.h"

#include <memory>
#include <string>

namespace vb {

enum class BackendKind { Headless, X11, Wayland };

struct BackendChoice {
    BackendKind kind = BackendKind::Headless;
    bool fromOverride = false;  // VELBRANT_BACKEND chose it
    std::string why;            // for the headless desktop: why there are no real windows
};

// The backend the environment asks for (it is not reached yet).
BackendChoice ChooseBackend();
// Whether this build has the backend.
bool BackendBuilt(BackendKind kind);
// "wayland", "x11", "headless".
const char* BackendName(BackendKind kind);

// A desktop on a real backend (X11 or Wayland), the display's size and density; the headless one
// of the given size and density. It becomes Desktop::Current().
std::unique_ptr<Desktop> CreateDesktopOn(BackendKind kind, TSize headlessScreen = {1024, 768}, int headlessPixelsPerInch = 96);

// Why the desktop's display went away (the X server or the Wayland compositor); empty while it is
// there, and always for the headless desktop.
std::string LostDisplay(Desktop& desktop);

} // namespace vb
