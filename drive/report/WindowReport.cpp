/*
 * Reads windows and menu items through the platform's calls and writes what it finds to a
 * ReportWriter, so the same code serves the text report and the JSON values. The Write functions
 * do the work; RectToJson, DescribeWindow and DescribeMenuItem run them against a JsonValueBuilder
 * and take the result. WriteWindowMembers writes members without braces and therefore needs an
 * object that is already open.
 */
#include "drive/report/WindowReport.h"

#include "components/Velbrant.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/graphics/Region.h"
#include "platform/windows/Windows.h"

namespace vb::report {

void WriteRect(ReportWriter& W, const TRect& R) {
    W.BeginArray();
    W.Value(R.Left);
    W.Value(R.Top);
    W.Value(R.Right);
    W.Value(R.Bottom);
    W.End();
}

nlohmann::ordered_json RectToJson(const TRect& R) {
    JsonValueBuilder values;
    WriteRect(values, R);
    return values.Take();
}

void WriteCounts(ReportWriter& W, const GdiCounts& Counts) {
    W.BeginObject();
    W.Member("dc", Counts.dc);
    W.Member("font", Counts.font);
    W.Member("brush", Counts.brush);
    W.Member("pen", Counts.pen);
    W.Member("region", Counts.region);
    W.Member("bitmap", Counts.bitmap);
    W.End();
}

std::optional<std::vector<TRect>> WindowRegionRects(HWND Window) {
    // GetWindowRgn copies into a region that already exists, so an empty one is made to receive
    // it. The owner releases it on every return path.
    OwnedGdiObject<HRGN> copy(CreateRectRgn(0, 0, 0, 0));
    if (!copy) return std::nullopt;
    const HRGN region = copy.Get();
    // ERROR means that the window has no region. A region that is set but empty has another result
    // and goes on.
    if (GetWindowRgn(Window, region) == ERROR) return std::nullopt;

    // The region's own y-x bands: rows with the same runs of pixels are one band.
    const Region* bands = RegionOfHandle(region);
    if (!bands) return std::nullopt;
    // Copied into a vector so that the result does not depend on the region handle, which is
    // released on return.
    return std::vector<TRect>(bands->Rects().begin(), bands->Rects().end());
}

void WriteWindowMembers(ReportWriter& W, HWND Window, std::string_view Kind) {
    TRect window{};
    GetWindowRect(Window, &window);
    TRect client{};
    GetClientRect(Window, &client);
    // GetClientRect gives a rectangle that starts at 0, 0, so it is shifted by the screen position
    // of the client origin. A client area of 300 by 200 with its origin at 108, 130 becomes [108,
    // 130, 408, 330].
    TPoint origin{0, 0};
    ClientToScreen(Window, &origin);
    client = OffsetRect(client, origin.X, origin.Y);
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(Window, GWL_EXSTYLE));

    W.Member("handle", Window);
    W.Member("kind", Kind);
    W.Key("window_rect");
    WriteRect(W, window);
    W.Key("client_rect");
    WriteRect(W, client);
    W.Member("ex_style", exStyle);
    W.Key("alpha");
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // Null also covers a layered window whose attributes cannot be read or that has no LWA_ALPHA,
    // such as one with only a color key. An alpha of 0 therefore means a constant alpha of 0, not
    // a missing one.
    if ((exStyle & WS_EX_LAYERED) && GetLayeredWindowAttributes(Window, &key, &alpha, &flags) && (flags & LWA_ALPHA))
        W.Value(alpha);
    else
        W.Null();
    // The cast makes the value unsigned: a stored -1 is reported as 4294967295.
    W.Member("user_data", static_cast<std::uint32_t>(GetWindowLongA(Window, GWL_USERDATA)));
    W.Key("region");
    if (auto rects = WindowRegionRects(Window)) {
        W.BeginArray();
        for (const TRect& r : *rects) WriteRect(W, r);
        W.End();
    } else {
        W.Null();
    }
}

// Callers such as DescribeWindows add keys to the returned object, and those follow region in the
// output.
nlohmann::ordered_json DescribeWindow(HWND Window, std::string_view Kind) {
    JsonValueBuilder values;
    values.BeginObject();
    WriteWindowMembers(values, Window, Kind);
    values.End();
    return values.Take();
}

bool ItemCarriesBar(TMenu* Menu, const TMenuItem* Item) {
    // The two menu classes are tried in turn. Another kind of menu, or a null Menu, fails both
    // casts and gives false.
    if (auto* popup = dynamic_cast<TKvCustomBarPopupMenu*>(Menu)) return popup->ItemHasBar(Item) && !IsAfterColumnBreak(Item);
    if (auto* main = dynamic_cast<TKvCustomBarMainMenu*>(Menu)) return main->ItemHasBar(Item) && !IsAfterColumnBreak(Item);
    return false;
}

// Item must not be null. Rect and Measured are written as given and not checked against each
// other; the position, the bar and the selection are the caller's findings, the rest is read from
// the item.
void WriteMenuItem(ReportWriter& W, const TMenuItem* Item, HWND Window, const TRect& Rect, TSize Measured, bool HasBar,
                   int Level, bool Selected) {
    W.BeginObject();
    W.Member("name", Item->Name());
    W.Member("caption", Item->Caption());
    W.Member("window", Window);
    W.Key("rect");
    WriteRect(W, Rect);
    W.Member("width", Measured.cx);
    W.Member("height", Measured.cy);
    W.Member("has_bar", HasBar);
    W.Member("level", Level);
    W.Member("separator", Item->IsLine());
    W.Member("hint", Item->Hint());
    W.Member("enabled", Item->Enabled());
    W.Member("checked", Item->Checked());
    W.Member("shortcut", ShortCutToText(Item->ShortCut()));
    W.Member("submenu", Item->Count() > 0);
    W.Member("selected", Selected);
    W.End();
}

nlohmann::ordered_json DescribeMenuItem(const TMenuItem* Item, HWND Window, const TRect& Rect, TSize Measured,
                                        bool HasBar, int Level, bool Selected) {
    JsonValueBuilder values;
    WriteMenuItem(values, Item, Window, Rect, Measured, HasBar, Level, Selected);
    return values.Take();
}

} // namespace vb::report
