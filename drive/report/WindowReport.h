#pragma once
// What the tool reports about windows and drawing handles, written through a ReportWriter; the
// functions that return JSON values build the same through a JsonValueBuilder.
#include "drive/report/ReportWriter.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"
#include "platform/menus/Menus.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace vb::report {

// [left, top, right, bottom]
void WriteRect(ReportWriter& W, const TRect& R);
nlohmann::ordered_json RectToJson(const TRect& R);
// {dc, font, brush, pen, region, bitmap}
void WriteCounts(ReportWriter& W, const GdiCounts& Counts);

// The window's region as y-x banded rectangles in window coordinates (top to bottom, each band
// left to right), or nothing while the window has no region.
std::optional<std::vector<TRect>> WindowRegionRects(HWND Window);

// The members handle, kind, window_rect and client_rect (screen coordinates), ex_style, alpha
// (null while the window is not layered), user_data and region (null without one), written into
// the object that is open, so that callers may add their own.
void WriteWindowMembers(ReportWriter& W, HWND Window, std::string_view Kind);
// The same as an object of its own.
nlohmann::ordered_json DescribeWindow(HWND Window, std::string_view Kind);

// Whether the item stands next to its bar menu component's bar: the component's bar rule holds
// and the item is not in a later column. False for menus that are not bar menu components.
bool ItemCarriesBar(TMenu* Menu, const TMenuItem* Item);

// One item shown in an open menu window: name, caption, window, rect (client coordinates of the
// window), width and height (Measured), has_bar, level, separator, hint, enabled, checked,
// shortcut, submenu, selected.
void WriteMenuItem(ReportWriter& W, const TMenuItem* Item, HWND Window, const TRect& Rect, TSize Measured, bool HasBar,
                   int Level, bool Selected);
nlohmann::ordered_json DescribeMenuItem(const TMenuItem* Item, HWND Window, const TRect& Rect, TSize Measured,
                                        bool HasBar, int Level, bool Selected);

} // namespace vb::report
