/*
 * Translates a cursor number to its name and back, and to the system cursor that shows it. Both
 * name lookups walk the one table kNames, while the system cursor comes from a separate switch. A
 * new cursor therefore needs an entry in the table and, unless the arrow will do, a case in the
 * switch.
 */
#include "platform/forms/Cursors.h"

#include "platform/forms/Properties.h"
#include "platform/windows/InputState.h"

namespace vb {

namespace {
struct CursorName {
    TCursor cursor;
    const char* name;
};
constexpr CursorName kNames[] = {
    {crDefault, "crDefault"},   {crNone, "crNone"},         {crArrow, "crArrow"},         {crCross, "crCross"},
    {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},     {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},       {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},   {crNo, "crNo"},             {crAppStart, "crAppStart"},   {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
};
} // namespace

std::optional<std::string> CursorToIdent(TCursor Cursor) {
    for (const CursorName& n : kNames)
        if (n.cursor == Cursor) return std::string(n.name);
    // A gap in the numbering is not an error: -5, between crIBeam and crSizeNESW, has no entry and
    // ends here.
    return std::nullopt;
}

std::optional<TCursor> IdentToCursor(std::string_view Ident) {
    for (const CursorName& n : kNames)
        if (SameIdent(n.name, Ident)) return n.cursor;
    return std::nullopt;
}

std::uintptr_t SystemCursorOf(TCursor Cursor) {
    switch (Cursor) {
    case crNone: return 0;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS:
    case crVSplit: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE:
    case crHSplit: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass:
    case crSQLWait: return IDC_WAIT;
    case crNoDrop:
    case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    // crDefault, crArrow, crDrag and crMultiDrag end here too, so a caller that wants the parent's
    // shape for crDefault must resolve it before calling.
    default: return IDC_ARROW;
    }
}

} // namespace vb
