#include "platform/forms/Cursors.h"

#include "platform/forms/Properties.h"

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
    return std::nullopt;
}

std::optional<TCursor> IdentToCursor(std::string_view Ident) {
    for (const CursorName& n : kNames)
        if (SameIdent(n.name, Ident)) return n.cursor;
    return std::nullopt;
}

} // namespace vb
