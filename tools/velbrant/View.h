#pragma once
// velbrant view: shows a form file's form in a real window on the X display, with its menus live
// (a right click on the form opens its first popup menu), until the window is closed. With
// --watch the form is read again whenever its file changes (see FileWatch.h): the new form takes
// the old one's place, with the menus that were open opened again; a file that does not read
// leaves the last good form on screen and its error is printed.
#include <iosfwd>
#include <optional>
#include <string>

namespace vb::tool {

struct ViewOptions {
    std::string FormPath;
    std::string Display;  // empty: $DISPLAY
    std::optional<std::string> Scheme;  // the look (SchemeChoice.h); desktop unless given
    bool Watch = false;                 // reload the form when its file changes
};

// Runs the form until its window closes; returns the exit status. Raises EToolError when there is
// no display to show it on or this build has no X11 backend, and the reader's errors for a bad
// form file.
int View(const ViewOptions& Options, std::ostream& Out, std::ostream& Err);

} // namespace vb::tool
