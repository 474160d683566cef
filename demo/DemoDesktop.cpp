#include "demo/DemoDesktop.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/native/NativeDesktop.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Desktop.h"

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
    BackendChoice choice = ChooseBackend();
    std::string why = choice.why;
    if (choice.kind != BackendKind::Headless) {
        try {
            return {CreateDesktopOn(choice.kind), true, ""};
        } catch (const Exception& e) {
            why = e.Message();
        }
    }
    DemoDesktop d = MakeHeadlessDemoDesktop(Screen);
    d.whyNotReal = why;
    return d;
}

} // namespace vb
