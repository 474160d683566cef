/*
 * Turns the environment into a running desktop in two steps. ChooseBackend reads the variables and
 * settles on a backend kind without connecting to anything; CreateDesktopOn then builds that kind
 * and raises if its display fails. Availability is a build-time matter, so the same two macros
 * decide what BackendBuilt reports and which cases CreateDesktopOn has. Once the desktop runs,
 * LostDisplay can be asked whether its connection still stands.
 */
#include "platform/backends/native/NativeDesktop.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#ifdef VB_HAVE_WAYLAND
#include "platform/backends/wayland/WaylandBackend.h"
#endif
#ifdef VB_HAVE_X11
#include "platform/backends/x11/X11Backend.h"
#endif

#include <cstdlib>
#include <string_view>

namespace vb {

namespace {
// A variable that is set but empty counts as not set.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

const char* BackendName(BackendKind kind) {
    switch (kind) {
    case BackendKind::Wayland: return "wayland";
    case BackendKind::X11: return "x11";
    case BackendKind::Headless: break;
    }
    return "headless";
}

// A kind whose macro is undefined has no case here and falls to the default, which answers false.
bool BackendBuilt(BackendKind kind) {
    switch (kind) {
#ifdef VB_HAVE_WAYLAND
    case BackendKind::Wayland: return true;
#endif
#ifdef VB_HAVE_X11
    case BackendKind::X11: return true;
#endif
    case BackendKind::Headless: return true;
    default: return false;
    }
}

BackendChoice ChooseBackend() {
    BackendChoice choice;
    if (const char* forced = std::getenv("VELBRANT_BACKEND"); forced && *forced) {
        const std::string_view name(forced);
        choice.fromOverride = true;
        if (name == "wayland")
            choice.kind = BackendKind::Wayland;
        else if (name == "x11")
            choice.kind = BackendKind::X11;
        else if (name == "headless")
            choice.kind = BackendKind::Headless;
        else
            throw EInvalidOperation("VELBRANT_BACKEND is \"" + std::string(name) + "\"; it takes wayland, x11 or headless");
        // A forced backend that is not built raises instead of falling through to the detection
        // below, so an override is never silently replaced.
        if (!BackendBuilt(choice.kind))
            throw EInvalidOperation("VELBRANT_BACKEND asks for " + std::string(name) + ", which this build lacks");
        if (choice.kind == BackendKind::Headless) choice.why = "VELBRANT_BACKEND is headless";
        return choice;
    }
    if (Set("WAYLAND_DISPLAY") && BackendBuilt(BackendKind::Wayland)) {
        choice.kind = BackendKind::Wayland;
    } else if (Set("DISPLAY") && BackendBuilt(BackendKind::X11)) {
        choice.kind = BackendKind::X11;
    } else {
        // Reached also when a display variable is set but its backend is not built, so the two
        // causes get different texts.
        choice.why = Set("WAYLAND_DISPLAY") || Set("DISPLAY") ? "this build has no backend for the display"
                                                                : "no display (neither WAYLAND_DISPLAY nor DISPLAY is set)";
    }
    return choice;
}

std::unique_ptr<Desktop> CreateDesktopOn(BackendKind kind, TSize headlessScreen, int headlessPixelsPerInch) {
    switch (kind) {
#ifdef VB_HAVE_WAYLAND
    case BackendKind::Wayland: return CreateWaylandDesktop();
#endif
#ifdef VB_HAVE_X11
    case BackendKind::X11: return CreateX11Desktop();
#endif
    case BackendKind::Headless: {
        DesktopOptions options;
        options.width = headlessScreen.cx;
        options.height = headlessScreen.cy;
        options.pixelsPerInch = headlessPixelsPerInch;
        return CreateHeadlessDesktop(options);
    }
    default: break;
    }
    throw EInvalidOperation(std::string("This build has no ") + BackendName(kind) + " backend");
}

std::string LostDisplay(Desktop& desktop) {
#ifdef VB_HAVE_WAYLAND
    // The reason can still be empty here: Connected() checks the display's own error, which may
    // show before a pump has recorded a text.
    if (WaylandBackend* w = WaylandBackendOf(desktop); w && !w->Connected())
        return w->LostReason().empty() ? std::string("the connection to the Wayland compositor was lost") : w->LostReason();
#endif
#ifdef VB_HAVE_X11
    if (X11Backend* x = X11BackendOf(desktop); x && !x->Connected()) return "the connection to the X display was lost";
#endif
    (void)desktop;
    return {};
}

} // namespace vb
