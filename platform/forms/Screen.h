#pragma once
// TScreen: the screen as the framework shows it to programs (Screen().PixelsPerInch()).
//
// It holds nothing of its own: every value is read from the desktop when asked, so it is right
// for whichever desktop is current (96 pixels per inch and an empty size while there is none).
namespace vb {

class TScreen {
public:
    // The desktop's pixels per inch; fonts made from points and scaled forms follow it.
    int PixelsPerInch() const;
    int Width() const;
    int Height() const;
};

// The one screen object.
TScreen& Screen();

} // namespace vb
