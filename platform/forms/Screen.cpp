/*
 * Answers questions about the screen from the current desktop and keeps the program-wide pointer
 * shape in the application object. The getters fall back to a default when the desktop or
 * application is missing; setting the cursor without an application throws instead.
 */
#include "platform/forms/Screen.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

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

TCursor TScreen::Cursor() const {
    const TApplication* application = Application();
    return application ? application->screenCursor_ : crDefault;
}

void TScreen::SetCursor(TCursor Value) {
    TApplication* application = Application();
    if (!application) throw EInvalidOperation("Screen.Cursor is set before the application object is made");
    if (application->screenCursor_ == Value) return;
    application->screenCursor_ = Value;
    // The window under the pointer chooses again, as if the pointer had moved.
    TPoint pointer{};
    // The new shape is already stored here, so without a desktop or a pointer position only the
    // immediate refresh is skipped.
    if (!Desktop::Current() || !GetCursorPos(&pointer)) return;
    // SendMessageA returns after the window has handled the message, so the new shape shows even
    // if the program then stays busy.
    if (const HWND under = WindowFromPoint(pointer))
        SendMessageA(under, WM_SETCURSOR, static_cast<WPARAM>(under), MAKELPARAM(static_cast<int>(HTCLIENT), WM_MOUSEMOVE));
}

TScreen& Screen() {
    static TScreen screen;  // stateless
    return screen;
}

} // namespace vb
