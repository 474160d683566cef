/*
 * Makes the demo's desktop with its scheme applied, falling back to one in memory, with the reason
 * noted, when the chosen backend is headless or a real desktop cannot be set up.
 */
#include "demo/DemoDesktop.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/native/NativeDesktop.h"
#include "platform/core/Exceptions.h"
#include "platform/look/SchemeChoice.h"
#include "platform/windows/Desktop.h"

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
    BackendChoice choice = ChooseBackend();
    std::string why = choice.why;
    if (choice.kind != BackendKind::Headless) {
        try {
            // An unknown scheme name raised here lands in the catch too, but the headless call
            // chooses again outside the try, so the error still reaches the caller.
            const std::string scheme = ChooseSchemeName(Scheme, true);
            DemoDesktop d{CreateDesktopOn(choice.kind), true, ""};
            UseScheme(*d.desktop, scheme);
            return d;
        } catch (const Exception& e) {
            why = e.Message();
        }
    }
    DemoDesktop d = MakeHeadlessDemoDesktop(Screen, 96, Scheme);
    d.whyNotReal = why;
    return d;
}

} // namespace vb
