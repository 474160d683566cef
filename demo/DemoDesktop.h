#pragma once
// The desktop the demo runs on.
#include "platform/graphics/Geometry.h"

#include <memory>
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
DemoDesktop MakeDemoDesktop(TSize Screen = {1024, 768});
// The headless desktop alone (the tour and the player run on it).
DemoDesktop MakeHeadlessDemoDesktop(TSize Screen = {1024, 768});

} // namespace vb
