#pragma once
// What the tests do from outside the program inside the headless sway that sway-session.sh
// started: keys with wtype, screenshots with grim, the compositor's tree through swaymsg.
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Surface.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vb::test {

// Whether the test runs inside the session (WAYLAND_DISPLAY and SWAYSOCK set).
bool InSwaySession();
// Runs a program to its end and returns what it wrote to its standard output; raises
// std::runtime_error when it cannot be started or fails.
std::string Capture(const std::vector<std::string>& argv);
// wtype with the arguments, to its end (the seat gains its keyboard while wtype runs).
std::vector<std::string> WtypeCommand(const std::vector<std::string>& args);
void Wtype(const std::vector<std::string>& args);
// The whole output as grim takes it.
Surface Screenshot();
// The part of a surface inside rect (what lies outside the surface is black).
Surface Crop(const Surface& from, const TRect& rect);
// A description of the first pixel where a and b differ, or empty when they are equal.
std::string Difference(const Surface& a, const Surface& b);
// The rectangle (output coordinates) of the toplevel with the app_id and title, if sway shows it.
std::optional<TRect> ToplevelRect(const std::string& appId, const std::string& title);
// The border sway gives that toplevel ("csd" where the client draws its frame), if it shows it.
std::optional<std::string> ToplevelBorder(const std::string& appId, const std::string& title);
// A folder the session's user may write.
std::string ScratchFolder();

} // namespace vb::test
