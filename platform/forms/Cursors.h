#pragma once
// The pointer's shapes a control may ask for (TControl::Cursor), by the framework's numbers and
// names. crDefault takes the parent's shape (an arrow at the top); a form file stores the name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vb {

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// "crHandPoint" for crHandPoint; nothing for a number without a name.
std::optional<std::string> CursorToIdent(TCursor Cursor);
std::optional<TCursor> IdentToCursor(std::string_view Ident);
// The system cursor (an IDC_ id for LoadCursorA) that shows the shape; 0 for crNone (hidden),
// the arrow for a number without a shape of its own.
std::uintptr_t SystemCursorOf(TCursor Cursor);

} // namespace vb
