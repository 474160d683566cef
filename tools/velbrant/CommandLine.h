#pragma once
// The velbrant command line:
//
//   velbrant render FORM [--menu NAME] [--popup X,Y] [--drop N] [--hover ITEM]... [--flat]
//                        [--alpha N] [--effects cut,shadow] [--png FILE] [--bar-png FILE]
//                        [--json FILE] [--screen WxH] [--scheme NAME]
//   velbrant resave FORM [-o OUT]
//   velbrant play FORM SCRIPT [--screen WxH] [--dpi N] [--scheme NAME]
//   velbrant view FORM [--display DISPLAY] [--scheme NAME]
//
// Exit status 0 on success, 1 with a message on stderr for anything that went wrong; play gives
// 2 for a script with a malformed line.
#include "components/Velbrant.h"
#include "platform/graphics/Geometry.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace vb::tool {

// Runs the tool with Args (the program name first); returns the exit status. Never throws.
int RunTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

// The value parsers of the command line; they raise EToolError naming the option and the value.
// "X,Y" with integers of at most 100000 in size.
TPoint ParsePoint(std::string_view Text, std::string_view Option);
// "WxH", each side 1 to 8192.
TSize ParseScreenSize(std::string_view Text);
// A comma-separated list of cut and shadow (meCutCorners, meDropShadow); "" or "none" is empty.
TMenuEffects ParseEffects(std::string_view Text);

} // namespace vb::tool
