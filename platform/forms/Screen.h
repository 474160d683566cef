#pragma once
// TScreen: the screen as the framework shows it to programs (Screen().PixelsPerInch()).
//
// It holds nothing of its own: every value is read from the desktop when asked, so it is right
// for whichever desktop is current (96 pixels per inch and an empty size while there is none);
// Cursor is kept by the application object.
#include "platform/forms/Cursors.h"

namespace vb {

class TScreen {
public:
    // The desktop's pixels per inch; fonts made from points and scaled forms follow it.
    int PixelsPerInch() const;
    int Width() const;
    int Height() const;
    // The pointer's shape over every control of the program while it is not crDefault (an hour
    // glass during a long task); setting it shows it at once. Setting it needs the application
    // object (EInvalidOperation without one).
    TCursor Cursor() const;
    void SetCursor(TCursor Value);
};

// The one screen object.
TScreen& Screen();

} // namespace vb
