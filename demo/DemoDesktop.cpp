#include "demo/DemoDesktop.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/look/SchemeChoice.h"
#include "platform/windows/Desktop.h"
#ifdef VB_HAVE_X11
#include "platform/backends/x11/X11Backend.h"
#endif

#include <cstdlib>

namespace vb {

DemoDesktop MakeHeadlessDemoDesktop(TSize Screen, int PixelsPerInch, const std::optional<std::string>& Scheme) {
    const std::string scheme = ChooseSchemeName(Scheme, false);
    DesktopOptions options;
    options.width = Screen.cx;
    options.height = Screen.cy;
    options.pixelsPerInch = PixelsPerInch;
    DemoDesktop d{CreateHeadlessDesktop(options), false, ""};
    UseScheme(*d.desktop, scheme);
    return d;
}

DemoDesktop MakeDemoDesktop(TSize Screen, const std::optional<std::string>& Scheme) {
    const char* display = std::getenv("DISPLAY");
    std::string why = display && *display ? "this build has no X11 backend" : "no display (DISPLAY is not set)";
#ifdef VB_HAVE_X11
    if (display && *display) {
        try {
            const std::string scheme = ChooseSchemeName(Scheme, true);
            DemoDesktop d{CreateX11Desktop(), true, ""};
            UseScheme(*d.desktop, scheme);
            return d;
        } catch (const Exception& e) {
            why = e.Message();
        }
    }
#endif
    DemoDesktop d = MakeHeadlessDemoDesktop(Screen, 96, Scheme);
    d.whyNotReal = why;
    return d;
}

} // namespace vb
