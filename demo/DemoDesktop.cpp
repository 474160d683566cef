/*
 * Builds the desktop in memory at the requested size; the general maker reuses it and adds a
 * reason for showing no real windows, treating an empty DISPLAY like an unset one.
 */
#include "demo/DemoDesktop.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/windows/Desktop.h"

#include <cstdlib>

namespace vb {

DemoDesktop MakeHeadlessDemoDesktop(TSize Screen) {
    DesktopOptions options;
    options.width = Screen.cx;
    options.height = Screen.cy;
    return {CreateHeadlessDesktop(options), false, ""};
}

DemoDesktop MakeDemoDesktop(TSize Screen) {
    DemoDesktop d = MakeHeadlessDemoDesktop(Screen);
    const char* display = std::getenv("DISPLAY");
    d.whyNotReal = display && *display ? "this build has no X11 backend" : "no display (DISPLAY is not set)";
    return d;
}

} // namespace vb
