#pragma once
// The desktop the demo runs on.
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace vb {

class Desktop;

struct DemoDesktop {
    std::unique_ptr<Desktop> desktop;
    // Whether its windows are real ones on a display; false for the desktop in memory.
    bool real = false;
    // Why there are no real windows, when there are none.
    std::string whyNotReal;
};

// Makes the one desktop: real windows when a display and a backend for it are there, otherwise
// the headless desktop of the given size. Either way it becomes the current desktop.
// Scheme names its look (SchemeChoice.h): without one, $VELBRANT_SCHEME, else desktop for real
// windows and classic headless; an unknown name raises EInvalidOperation.
DemoDesktop MakeDemoDesktop(TSize Screen = {1024, 768}, const std::optional<std::string>& Scheme = {});
// The headless desktop alone (the tour and the player run on it).
// PixelsPerInch is the desktop's density (96 unless a run asks for another).
DemoDesktop MakeHeadlessDemoDesktop(TSize Screen = {1024, 768}, int PixelsPerInch = 96,
                                    const std::optional<std::string>& Scheme = {});

} // namespace vb
