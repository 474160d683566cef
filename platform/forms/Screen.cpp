/*
 * Reports screen size and resolution from the current Desktop; without one, width and height are 0
 * and the resolution comes from GetScreenPixelsPerInch. The Desktop is looked up again at each
 * call.
 */
#include "platform/forms/Screen.h"

#include "platform/gdi/Gdi.h"
#include "platform/windows/Desktop.h"

namespace vb {

int TScreen::PixelsPerInch() const {
    const Desktop* desktop = Desktop::Current();
    return desktop ? desktop->PixelsPerInch() : GetScreenPixelsPerInch();
}

int TScreen::Width() const {
    const Desktop* desktop = Desktop::Current();
    return desktop ? desktop->ScreenSize().cx : 0;
}

int TScreen::Height() const {
    const Desktop* desktop = Desktop::Current();
    return desktop ? desktop->ScreenSize().cy : 0;
}

TScreen& Screen() {
    static TScreen screen;  // stateless
    return screen;
}

} // namespace vb
