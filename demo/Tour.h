#pragma once
// The tour: the demo run headless through everything it shows, one screenshot a step.
//
// The tour feeds the desktop the input a person would give (right clicks on the panels, the
// pointer over menu items, clicks on the menu bar, the check boxes and buttons, keys in the
// dialogs), from the application's idle handler, so it drives modal message boxes and the font
// dialog the same way. After each step it writes the screen as STEP.png into the folder, and at
// the end index.html showing them in order with a line of text each. It ends with "Exit" from
// the File menu, which closes the form.
#include <string>
#include <vector>

namespace vb {

class Desktop;
class TApplication;

struct TourShot {
    std::string file;  // path of the PNG
    std::string text;  // what it shows
};

struct TourResult {
    std::vector<TourShot> shots;
    std::string index;  // path of index.html
};

// Runs the tour on App, whose main form is Form1 (created, not yet shown), on the headless
// desktop D. Raises the platform's exceptions when a file cannot be written or a step finds
// nothing to do (an item that is not shown).
TourResult RunTour(TApplication& App, Desktop& D, const std::string& Folder);

} // namespace vb
