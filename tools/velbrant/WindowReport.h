#pragma once
// What the tool reports about windows and drawing handles, as JSON values.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace vb::tool {

nlohmann::ordered_json RectToJson(const TRect& R);
nlohmann::ordered_json CountsToJson(const GdiCounts& Counts);

// The window's region as y-x banded rectangles in window coordinates (top to bottom, each band
// left to right), or nothing while the window has no region.
std::optional<std::vector<TRect>> WindowRegionRects(HWND Window);

// handle, kind, window_rect and client_rect (screen coordinates), ex_style, alpha (null while
// the window is not layered), user_data and region (null without one).
nlohmann::ordered_json DescribeWindow(HWND Window, std::string_view Kind);

} // namespace vb::tool
