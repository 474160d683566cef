// Menus on a backend that places menu windows itself (a Wayland compositor): the levels hand the
// backend how they hang from what they open at, open where they would before any flipping or
// clamping, and follow where the native side puts them and the size it gives them.
#include "platform/forms/Form.h"
#include "tests/menus/MenuTestFixture.h"

#include <gtest/gtest.h>

using namespace vb;
using namespace vb::test;

namespace {

// Swaps the fixture's desktop for one whose backend reports that it places menus itself, then
// reads back the placement each menu window handed over.
class NativePlacement : public MenuFixture {
protected:
    // Window width of an owner-drawn popup: its items are 150 wide, with a border on either side.
    static constexpr int W = 150 + 2 * MenuMetrics::kBorder;

    NativePlacement() {
        // The base fixture has already made a desktop. Without this reset the new one would be
        // built while the old one still existed, as the assignment destroys the old only
        // afterwards.
        desktop.reset();
        HeadlessOptions options;
        options.placesMenus = true;
        desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>(options), DesktopOptions{1024, 768, 96});
    }
    HeadlessBackend& Backend() { return *HeadlessBackendOf(*desktop); }
    static TRect WindowRect(HWND window) {
        TRect r{};
        GetWindowRect(window, &r);
        return r;
    }
    // Returns a copy, and a default placement when the backend has no record of the window.
    MenuPlacement PlacementOf(HWND window) {
        const HeadlessBackend::NativeRecord* record = Backend().Find(desktop->NativeWindowOf(window));
        return record ? record->state.placement : MenuPlacement{};
    }
    // The native side moves and sizes the window, as a compositor's configure does.
    void Configure(HWND window, const TRect& rect) {
        // The event names the native window, not the HWND, and takes effect when the queue is
        // pumped, so the new rectangle is in force once Configure returns.
        NativeEvent e;
        e.kind = NativeEventKind::Configure;
        e.window = desktop->NativeWindowOf(window);
        e.rect = rect;
        Backend().QueueEvent(e);
        Pump();
    }
};

TEST_F(NativePlacement, APopupNearTheEdgeOpensUnflippedAndAsksToBeFlippedThere) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"A", "B"});
    const int h = 2 * 20 + 2 * MenuMetrics::kBorder;
    struct Case {
        TPopupAlignment alignment;
        std::uint8_t gravity;
        TPoint expected;
    };
    // The alignment shows up twice: as the gravity handed over and as the shift of the window's
    // left edge by 0, W or W / 2. The top stays at 740 in each row, although two 20-pixel items
    // already reach past the screen's 768.
    const Case cases[] = {
        {paLeft, peBottom | peRight, {1000, 740}},
        {paRight, peBottom | peLeft, {1000 - W, 740}},
        {paCenter, peBottom, {1000 - W / 2, 740}},
    };
    for (const Case& c : cases) {
        popup->SetAlignment(c.alignment);
        popup->Popup(1000, 740);
        Pump();
        ASSERT_EQ(Menus().LevelCount(), 1);
        const HWND window = Menus().Level(0).window;
        EXPECT_EQ(WindowRect(window), Bounds(c.expected.X, c.expected.Y, W, h));
        const MenuPlacement p = PlacementOf(window);
        // A popup opens at a point, which is handed over as a rectangle of 1 x 1 whose top left
        // corner is the one it hangs from.
        EXPECT_EQ(p.anchor, Bounds(1000, 740, 1, 1));
        EXPECT_EQ(p.anchorEdges, peTop | peLeft);
        EXPECT_EQ(p.gravity, c.gravity);
        // The height may be cut, since a level can scroll, but no resizing in width is offered.
        EXPECT_EQ(p.adjustments, adjFlipX | adjFlipY | adjSlideX | adjSlideY | adjResizeY);
        Key(VK_ESCAPE);
    }
    // The other backends are not asked: their menus flip themselves and carry no placement.
    desktop.reset();
    desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>(), DesktopOptions{1024, 768, 96});
    popup = MakeOwnerDrawnPopup({"A", "B"});
    popup->Popup(1000, 740);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 1);
    // The same point on a backend that leaves placing to the menus: the popup flips both ways and
    // ends at the point instead of starting there.
    EXPECT_EQ(WindowRect(Menus().Level(0).window).TopLeft(), Point(1000 - W, 740 - h));
    EXPECT_FALSE(PlacementOf(Menus().Level(0).window).IsSet());
}

TEST_F(NativePlacement, ALevelFollowsWhereTheNativeSidePutsItAndScrollsWhenCut) {
    std::vector<std::string> captions;
    for (int i = 0; i < 10; ++i) captions.push_back("Item " + std::to_string(i));
    RecordingPopup* popup = MakeOwnerDrawnPopup(captions);
    popup->Popup(900, 700);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 1);
    const HWND window = Menus().Level(0).window;
    // Ten items of 20 pixels from y 700 run far below the screen, yet nothing scrolls, because the
    // native side has not cut the window.
    EXPECT_FALSE(Menus().Level(0).scrolls);
    // Flipped to the left, slid up and cut to 100 pixels: the level scrolls, its items follow.
    Configure(window, Bounds(900 - W, 668, W, 100));
    EXPECT_EQ(WindowRect(window), Bounds(900 - W, 668, W, 100));
    // Fetched again after the configure, since a MenuLevelInfo taken earlier is a copy and would
    // not show the change.
    const MenuLevelInfo level = Menus().Level(0);
    EXPECT_TRUE(level.scrolls);
    const TPoint inside = ScreenCenter(level, 1);
    EXPECT_GE(inside.X, 900 - W);
    EXPECT_LT(inside.X, 900);
    desktop->MoveMouse(inside.X, inside.Y);
    // A negative delta turns the wheel towards the user, which moves the level on to later items
    // and makes its scroll offset grow.
    desktop->Wheel(-120);
    Pump();
    EXPECT_GT(Menus().Level(0).scroll, 0);
}

TEST_F(NativePlacement, ASubmenuHangsFromItsItemsRowAndADropDownFromItsBarItem) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Sample"});
    AddItems(popup->Items()->Items(0), {"Sub 1", "Sub 2"});
    // Leaves 10 pixels between the root window and the screen's right edge, too few for a submenu
    // to fit beside it.
    popup->Popup(1024 - W - 10, 100);
    Pump();
    Key(VK_DOWN);
    Key(VK_RIGHT);
    ASSERT_EQ(Menus().LevelCount(), 2);
    const TRect root = WindowRect(Menus().Level(0).window);
    const MenuPlacement sub = PlacementOf(Menus().Level(1).window);
    EXPECT_EQ(sub.anchor.Left, root.Left);
    EXPECT_EQ(sub.anchor.Right, root.Right);
    EXPECT_EQ(sub.anchorEdges, peTop | peRight);
    EXPECT_EQ(sub.gravity, peBottom | peRight);
    // Moving back by one border in both directions lets the submenu overlap the root's frame and
    // brings its first item level with the row it opened from.
    EXPECT_EQ(sub.offset, Point(-MenuMetrics::kBorder, -MenuMetrics::kBorder));
    EXPECT_EQ(sub.adjustments & adjFlipX, adjFlipX);
    // Unflipped: it reaches past the screen's edge until the native side moves it.
    EXPECT_EQ(WindowRect(Menus().Level(1).window).Left, root.Right - MenuMetrics::kBorder);
    // One Escape for each open level, the submenu first and then the root.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);

    auto* form = new TForm(&owner);
    form->SetBorderStyle(bsSingle);
    form->SetBounds(100, 700, 300, 90);
    auto* menu = new TMainMenu(&owner);
    AddItems(menu->Items(), {"&File"});
    AddItems(menu->Items()->Items(0), {"&New", "&Open", "-", "E&xit"});
    form->SetMenu(menu);
    form->Show();
    Pump();
    const TRect window = WindowRect(form->Handle());
    // The bar's slots are relative to the form's window, so they are shifted by its top left
    // corner to get the screen rectangle that the click and the anchor check need.
    const TRect bar = OffsetRect(Menus().BarLayout(form->Handle())->slots[0].rect, window.Left, window.Top);
    desktop->Click((bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 1);
    const MenuPlacement drop = PlacementOf(Menus().Level(0).window);
    EXPECT_EQ(drop.anchor, bar);
    // A drop-down hangs from the bottom left corner of its item, where a submenu uses the top
    // right one.
    EXPECT_EQ(drop.anchorEdges, peBottom | peLeft);
    EXPECT_EQ(drop.gravity, peBottom | peRight);
    EXPECT_EQ(drop.adjustments & adjFlipY, adjFlipY);
    // The form stands at the bottom of the screen, yet the drop-down still opens below its bar
    // item: flipping it is left to the native side.
    EXPECT_EQ(WindowRect(Menus().Level(0).window).TopLeft(), Point(bar.Left, bar.Bottom));
}

} // namespace
