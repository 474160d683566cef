#include "demo/DemoDesktop.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Desktop.h"
#ifdef VB_HAVE_X11
#include "platform/backends/x11/X11Backend.h"
#endif

#include <cstdlib>

namespace vb {

DemoDesktop MakeHeadlessDemoDesktop(TSize Screen, int PixelsPerInch) {
    DesktopOptions options;
    options.width = Screen.cx;
    options.height = Screen.cy;
    options.pixelsPerInch = PixelsPerInch;
    return {CreateHeadlessDesktop(options), false, ""};
}

DemoDesktop MakeDemoDesktop(TSize Screen) {
    const char* display = std::getenv("DISPLAY");
    std::string why = display && *display ? "this build has no X11 backend" : "no display (DISPLAY is not set)";
#ifdef VB_HAVE_X11
    if (display && *display) {
        try {
            return {CreateX11Desktop(), true, ""};
        } catch (const Exception& e) {
            why = e.Message();
        }
    }
#endif
    DemoDesktop d = MakeHeadlessDemoDesktop(Screen);
    d.whyNotReal = why;
    return d;
}

} // namespace vb
