// Menus on a desktop of two monitors: popups, submenus and drop-downs are placed, flipped and cut
// within the work area of the monitor they open on, driven by injected input.
//
// Monitor 1 is 1024 x 768 with a 28-pixel panel along its bottom; monitor 2, 800 x 600, stands to
// its right, top edges level.
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/windows/Monitors.h"
#include "tests/menus/MenuTestFixture.h"

#include <gtest/gtest.h>

using namespace vb;
using namespace vb::test;

namespace {

class TwoMonitors : public MenuFixture {
protected:
    static constexpr TRect kWork1{0, 0, 1024, 740};
    static constexpr TRect kWork2{1024, 0, 1824, 600};
    // An owner-drawn popup of the fixture: items 150 x 20, so a window of W x 2 items.
    static constexpr int W = 150 + 2 * MenuMetrics::kBorder;

    TwoMonitors() {
        desktop.reset();
        HeadlessOptions options;
        options.monitors = {Rect(0, 0, 1024, 768), Rect(1024, 0, 1824, 600)};
        options.workArea = Rect(0, 0, 1824, 740);
        desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>(options), DesktopOptions{1824, 768, 96});
    }

    static TRect WindowRect(HWND window) {
        TRect r{};
        GetWindowRect(window, &r);
        return r;
    }
    static bool Inside(const TRect& inner, const TRect& outer) { return IntersectRect(inner, outer) == inner; }
};

TEST_F(TwoMonitors, TheDesktopReportsBothMonitorsAndTheirWorkAreas) {
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({1100, 10}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcWork, kWork2);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcWork, kWork1);
}

TEST_F(TwoMonitors, APopupStaysInTheWorkAreaOfTheMonitorOfItsPoint) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"A", "B"});
    const int h = 2 * 20 + 2 * MenuMetrics::kBorder;
    struct Case {
        TPoint at;
        TPopupAlignment alignment;
        TPoint expected;
    };
    const Case cases[] = {
        {{1000, 100}, paLeft, {1000 - W, 100}},   // flips left rather than reach onto monitor 2
        {{1030, 100}, paRight, {1024, 100}},      // hanging left would cross onto monitor 1: shifted back
        {{1100, 590}, paLeft, {1100, 590 - h}},   // monitor 2 ends at 600: flips up
        {{100, 700}, paLeft, {100, 700 - h}},     // above the panel of monitor 1
        {{100, 750}, paLeft, {100, 740 - h}},     // opened on the panel itself: flipped, then kept off it
        {{1800, 10}, paLeft, {1800 - W, 10}},     // the right edge of monitor 2
        {{1500, 700}, paLeft, {1500, 600 - h}},   // below monitor 2, off every monitor: the nearest
        {{500, 300}, paCenter, {500 - W / 2, 300}},
    };
    for (const Case& c : cases) {
        popup->SetAlignment(c.alignment);
        popup->Popup(c.at.X, c.at.Y);
        Pump();
        ASSERT_EQ(Menus().LevelCount(), 1);
        EXPECT_EQ(WindowRect(Menus().Level(0).window).TopLeft(), c.expected) << c.at.X << "," << c.at.Y;
        Key(VK_ESCAPE);
    }
}

TEST_F(TwoMonitors, ARightClickNearTheEdgeOfTheSecondMonitorOpensThePopupOnIt) {
    auto* form = new TForm(&owner);
    form->SetBounds(1580, 100, 240, 200);
    RecordingPopup* popup = MakeOwnerDrawnPopup({"A", "B"});
    form->SetPopupMenu(popup);
    form->Show();
    Pump();
    desktop->Click(1810, 200, MouseButton::Right);
    Pump();
    ASSERT_TRUE(popup->IsOpen());
    const TRect r = WindowRect(Menus().Level(0).window);
    EXPECT_EQ(r.TopLeft(), Point(1810 - W, 200));
    EXPECT_TRUE(Inside(r, kWork2));
}

TEST_F(TwoMonitors, ASubmenuFlipsAtTheEdgeOfItsMonitorThoughTheNextHasRoom) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Sample"});
    AddItems(popup->Items()->Items(0), {"Sub 1", "Sub 2"});
    popup->Popup(1024 - W - 10, 100);
    Pump();
    Key(VK_DOWN);
    Key(VK_RIGHT);
    ASSERT_EQ(Menus().LevelCount(), 2);
    const TRect root = WindowRect(Menus().Level(0).window);
    const TRect sub = WindowRect(Menus().Level(1).window);
    EXPECT_EQ(sub.Right, root.Left + MenuMetrics::kBorder);
    EXPECT_TRUE(Inside(sub, kWork1));
    // On the second monitor a submenu near its right edge flips too, and stays on it.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    popup->Popup(1824 - W - 10, 100);
    Pump();
    Key(VK_DOWN);
    Key(VK_RIGHT);
    ASSERT_EQ(Menus().LevelCount(), 2);
    EXPECT_EQ(WindowRect(Menus().Level(1).window).Right, WindowRect(Menus().Level(0).window).Left + MenuMetrics::kBorder);
}

TEST_F(TwoMonitors, ALevelTallerThanItsMonitorsWorkAreaIsCutToItAndScrolls) {
    std::vector<std::string> captions;
    for (int i = 0; i < 30; ++i) captions.push_back("Item " + std::to_string(i));
    RecordingPopup* popup = MakeOwnerDrawnPopup(captions);
    const int tall = 30 * 20 + 2 * MenuMetrics::kBorder; // 606: fits monitor 1's 740, not monitor 2's 600
    popup->Popup(100, 50);
    Pump();
    EXPECT_FALSE(Menus().Level(0).scrolls);
    EXPECT_EQ(WindowRect(Menus().Level(0).window), Bounds(100, 50, W, tall));
    Key(VK_ESCAPE);
    popup->Popup(1100, 50);
    Pump();
    const MenuLevelInfo level = Menus().Level(0);
    EXPECT_TRUE(level.scrolls);
    EXPECT_EQ(WindowRect(level.window), Rect(1100, 0, 1100 + W, 600));
    // The wheel scrolls it, as on a single screen.
    const TPoint inside = ScreenCenter(level, 1);
    desktop->MoveMouse(inside.X, inside.Y);
    desktop->Wheel(-120);
    Pump();
    EXPECT_GT(Menus().Level(0).scroll, 0);
}

TEST_F(TwoMonitors, ADropDownFlipsAboveItsBarItemAtTheBottomOfItsMonitor) {
    auto* form = new TForm(&owner);
    form->SetBorderStyle(bsSingle);
    form->SetBounds(1100, 500, 300, 90);
    auto* menu = new TMainMenu(&owner);
    AddItems(menu->Items(), {"&File"});
    AddItems(menu->Items()->Items(0), {"&New", "&Open", "-", "E&xit"});
    form->SetMenu(menu);
    form->Show();
    Pump();
    const TRect bar = Menus().BarItemScreenRect(form->Handle(), 0);
    desktop->Click((bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 1);
    const TRect drop = WindowRect(Menus().Level(0).window);
    ASSERT_GT(bar.Bottom + drop.Height(), kWork2.Bottom) << "the case needs a drop-down that does not fit below";
    EXPECT_EQ(drop.Bottom, bar.Top);
    EXPECT_EQ(drop.Left, bar.Left);
    EXPECT_TRUE(Inside(drop, kWork2));
}

} // namespace
