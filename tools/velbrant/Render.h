#pragma once
// velbrant render: reads a form file, shows the form on a headless desktop, opens one of its
// menus, moves the pointer over items, and reports what opened (screenshot, bar buffer, JSON).
#include "components/Velbrant.h"
#include "platform/graphics/Geometry.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb::tool {

struct RenderOptions {
    std::string FormPath;
    // Read classes and properties this program lacks as stand-ins and skipped lines.
    bool Lenient = false;
    // The form's text, when it is already in memory: nothing is read from disk, and FormPath
    // only names the text in messages.
    std::optional<std::string_view> FormText;
    // A popup menu to open at PopupAt (default 100, 100); excludes Drop.
    std::string MenuName;
    std::optional<TPoint> PopupAt;
    // Opens the drop-down of the form's main menu under its N-th visible top-level item.
    std::optional<int> Drop;
    // Items (by component name) to move the pointer over, in turn; submenus open on the way.
    std::vector<std::string> Hover;
    // Settings that form files do not store: the component's FlatMenu and MenuAlpha, the unit's
    // MenuEffects (left as they are when not given).
    bool Flat = false;
    std::optional<int> Alpha;
    std::optional<TMenuEffects> Effects;
    // Files to write; empty for none. "-" writes the JSON to Out.
    std::string PngPath;
    std::string BarPngPath;
    std::string JsonPath;
    TSize Screen{1024, 768};
    int PixelsPerInch = 96;  // the desktop's density: fonts from points, metrics, scaled forms
    std::optional<std::string> Scheme;  // the look (SchemeChoice.h); classic unless given
};

inline constexpr TPoint kDefaultPopupPoint{100, 100};

// Runs one render. Needs a process without a desktop or application object (it makes its own
// and removes them again), and restores MenuEffects afterwards. Prints every file it wrote on
// Out (a line each) and warnings on Err. The JSON report is written as the open menus are
// walked, after the pictures; a report file that an error leaves unfinished is removed.
// Raises EToolError for what it cannot do, and the reader's errors for a bad form file.
void RenderToFiles(const RenderOptions& Options, std::ostream& Out, std::ostream& Err);
// The same, and returns the report as JSON values as well, also when no file is asked for.
nlohmann::ordered_json Render(const RenderOptions& Options, std::ostream& Out, std::ostream& Err);

} // namespace vb::tool
