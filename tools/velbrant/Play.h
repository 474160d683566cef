#pragma once
// velbrant play: runs a player script (drive/play) on any form file. The form is shown at its
// stored place on a headless desktop with its menus and controls live (a right click opens a
// control's popup menu through the automatic popup); the script's steps are the input.
#include "platform/graphics/Geometry.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace vb::tool {

struct PlayFormOptions {
    std::string FormPath;
    std::string ScriptPath;
    TSize Screen{1024, 768};
    int PixelsPerInch = 96;
    std::optional<std::string> Scheme;  // the look (SchemeChoice.h); classic unless given
};

// Parses the script first (a bad line: its message on Err, status 2, nothing read or run), then
// reads the form and runs the script. Returns the exit status: 0 when the script ran to its end
// or the main form closed, 1 for a form file that does not read or a step that failed. Files
// written are printed on Out; messages on Err start with "velbrant: ". Needs a process without a
// desktop or application object.
int PlayForm(const PlayFormOptions& Options, std::ostream& Out, std::ostream& Err);

} // namespace vb::tool
