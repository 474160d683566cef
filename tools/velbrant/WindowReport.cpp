/*
 * Turns rectangles, handle counts, windows and menu items into ordered JSON values, whose keys
 * keep the order written here. Window facts are read from the window system at each call and
 * nothing is kept in between. The window description builds on the rectangle and region helpers;
 * the menu item description takes geometry and selection from its caller and reads the rest from
 * the item.
 */
#include "tools/velbrant/WindowReport.h"

#include "components/Velbrant.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/graphics/Region.h"
#include "platform/windows/Windows.h"

namespace vb::tool {

// Writes edges, not a size: [10, 20, 110, 50] is 100 wide and 30 high.
nlohmann::ordered_json RectToJson(const TRect& R) { return nlohmann::ordered_json::array({R.Left, R.Top, R.Right, R.Bottom}); }

nlohmann::ordered_json CountsToJson(const GdiCounts& Counts) {
    return {{"dc", Counts.dc},         {"font", Counts.font},     {"brush", Counts.brush},
            {"pen", Counts.pen},       {"region", Counts.region}, {"bitmap", Counts.bitmap}};
}

std::optional<std::vector<TRect>> WindowRegionRects(HWND Window) {
    // GetWindowRgn copies into a region that must already exist, hence the empty one.
    OwnedGdiObject<HRGN> copy(CreateRectRgn(0, 0, 0, 0));
    if (!copy) return std::nullopt;
    const HRGN region = copy.Get();
    // A window without a region also answers ERROR; an empty region does not, and yields an empty
    // list.
    if (GetWindowRgn(Window, region) == ERROR) return std::nullopt;

    // The region's own y-x bands: rows with the same runs of pixels are one band.
    const Region* bands = RegionOfHandle(region);
    if (!bands) return std::nullopt;
    return std::vector<TRect>(bands->Rects().begin(), bands->Rects().end());
}

nlohmann::ordered_json DescribeWindow(HWND Window, std::string_view Kind) {
    TRect window{};
    GetWindowRect(Window, &window);
    TRect client{};
    GetClientRect(Window, &client);
    TPoint origin{0, 0};
    ClientToScreen(Window, &origin);
    // GetClientRect starts at 0,0, so a 200 by 100 client area whose origin is at 30,50 on screen
    // becomes [30, 50, 230, 150].
    client = OffsetRect(client, origin.X, origin.Y);
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(Window, GWL_EXSTYLE));

    nlohmann::ordered_json alpha = nullptr;
    if (exStyle & WS_EX_LAYERED) {
        COLORREF key = 0;
        BYTE value = 0;
        DWORD flags = 0;
        // Without LWA_ALPHA the value means nothing, so a layered window with just a colour key
        // keeps a null alpha.
        if (GetLayeredWindowAttributes(Window, &key, &value, &flags) && (flags & LWA_ALPHA)) alpha = value;
    }
    nlohmann::ordered_json region = nullptr;
    if (auto rects = WindowRegionRects(Window)) {
        // Set before the loop so that an empty region gives [] rather than null.
        region = nlohmann::ordered_json::array();
        for (const TRect& r : *rects) region.push_back(RectToJson(r));
    }
    return {{"handle", Window},
            {"kind", Kind},
            {"window_rect", RectToJson(window)},
            {"client_rect", RectToJson(client)},
            {"ex_style", exStyle},
            {"alpha", alpha},
            {"user_data", static_cast<std::uint32_t>(GetWindowLongA(Window, GWL_USERDATA))},
            {"region", region}};
}

// A null menu fails both casts and gives false, as does an item just after a column break.
bool ItemCarriesBar(TMenu* Menu, const TMenuItem* Item) {
    if (auto* popup = dynamic_cast<TKvCustomBarPopupMenu*>(Menu)) return popup->ItemHasBar(Item) && !IsAfterColumnBreak(Item);
    if (auto* main = dynamic_cast<TKvCustomBarMainMenu*>(Menu)) return main->ItemHasBar(Item) && !IsAfterColumnBreak(Item);
    return false;
}

nlohmann::ordered_json DescribeMenuItem(const TMenuItem* Item, HWND Window, const TRect& Rect, TSize Measured,
                                        bool HasBar, int Level, bool Selected) {
    return {{"name", Item->Name()},
            {"caption", Item->Caption()},
            {"window", Window},
            {"rect", RectToJson(Rect)},
            {"width", Measured.cx},
            {"height", Measured.cy},
            {"has_bar", HasBar},
            {"level", Level},
            {"separator", Item->IsLine()},
            {"hint", Item->Hint()},
            {"enabled", Item->Enabled()},
            {"checked", Item->Checked()},
            {"shortcut", ShortCutToText(Item->ShortCut())},
            {"submenu", Item->Count() > 0},
            {"selected", Selected}};
}

} // namespace vb::tool
