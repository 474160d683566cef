// Popup menus on the headless desktop: opening, the owner-draw protocol, mouse and keyboard
// tracking, placement and clean-up, checked through injected input and screen pixels.
#include "platform/gdi/Bitmap.h"
#include "tests/menus/MenuTestFixture.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace vb;
using namespace vb::test;

// OnPopup runs before the items are gathered and measured, which lets a handler still change the
// menu. Popup itself does all of this; painting waits for the message loop.
TEST_F(MenuFixture, PopupFiresOnPopupThenRebuildsThenMeasuresThenShows) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Cut", "Copy", "-", "Paste"});
    popup->SetOnPopup(TNotifyEvent::FromCallable([&](TObject* sender) {
        EXPECT_EQ(sender, popup);
        events.push_back("popup");
    }));
    popup->Popup(100, 120);
    // Read before any pump, so a draw entry here would mean that the menu painted inside Popup.
    EXPECT_EQ(Events(), "popup changed(nil) measure:Cut measure:Copy measure:- measure:Paste");
    ASSERT_EQ(Menus().LevelCount(), 1);
    const MenuLevelInfo level = Menus().Level(0);
    TRect window{};
    ASSERT_TRUE(GetWindowRect(level.window, &window));
    EXPECT_EQ(window.TopLeft(), Point(100, 120));
    EXPECT_EQ(window.Width(), 150 + 2 * MenuMetrics::kBorder); // widest measured item + border
    // Three items of 20 and a separator of 12 make 72, plus the border above and below.
    EXPECT_EQ(window.Height(), 3 * 20 + 12 + 2 * MenuMetrics::kBorder);
    EXPECT_TRUE(popup->IsOpen());
    events.clear();
    Pump();
    // Every item is painted once, in order, through the item handler.
    EXPECT_EQ(Events(), "draw:Cut draw:Copy draw:- draw:Paste");
}

TEST_F(MenuFixture, ItemCanvasIsOnTheMenuWindowWithTheSystemFontAndStateColours) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Cut", "Copy"});
    std::vector<HWND> windows;
    std::vector<TRect> rects;
    // This handler replaces the recording one on the first item, so the checks below use its own
    // lists instead of the log.
    popup->Items()->Items(0)->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
        [&](TObject* sender, TCanvas* canvas, TRect r, TOwnerDrawState state) {
            EXPECT_EQ(sender, popup->Items()->Items(0));
            windows.push_back(WindowFromDC(canvas->Handle()));
            rects.push_back(r);
            EXPECT_EQ(canvas->Font()->Name(), MenuMetrics::kFontName);
            EXPECT_EQ(canvas->Font()->Height(), MenuMetrics::kFontHeight);
            const bool selected = state.Contains(odSelected);
            // Brush and font must arrive already set for the item's state; the handler changes the
            // brush only after these checks.
            EXPECT_EQ(canvas->Brush()->Color(), selected ? clHighlight : clMenu);
            EXPECT_EQ(canvas->Font()->Color(), selected ? clHighlightText : clMenuText);
            // Lime and red differ from the prepared colours, so the pixels read later can come
            // only from this handler's fill.
            canvas->Brush()->SetColor(selected ? clRed : clLime);
            canvas->FillRect(r);
            // Outside the item rectangle, but inside the window: allowed.
            canvas->Brush()->SetColor(clBlue);
            canvas->FillRect(Rect(r.Right - 4, r.Bottom, r.Right, r.Bottom + 4));
        }));
    // The next item leaves its area alone, so what the first drew there stays visible.
    popup->Items()->Items(1)->SetOnAdvancedDrawItem(
        TAdvancedMenuDrawItemEvent::FromCallable([](TObject*, TCanvas*, TRect, TOwnerDrawState) {}));
    popup->Popup(50, 60);
    Pump();
    const MenuLevelInfo level = Menus().Level(0);
    // One pump after opening must call the handler exactly once; a second call would mean a
    // needless repaint.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], level.window);
    // The handler gets the same client rectangle as the layout holds, not one moved to start at
    // zero for each item.
    EXPECT_EQ(rects[0], level.layout->slots[0].rect);
    const TPoint origin = ClientOrigin(level.window);
    EXPECT_EQ(ScreenPixel(origin.X + 5, origin.Y + 5), clLime);
    // With a first rectangle of (0, 0, 150, 20), the blue square covers x 146 to 149 and y 20 to
    // 23. The probe at (148, 21) is therefore inside the second item's area.
    EXPECT_EQ(ScreenPixel(origin.X + rects[0].Right - 2, origin.Y + rects[0].Bottom + 1), clBlue);
    // Hover: selected look.
    MoveOver(level, 0);
    EXPECT_EQ(ScreenPixel(origin.X + 5, origin.Y + 5), clRed);
}

TEST_F(MenuFixture, SelectionChangesRepaintOnlyTheTwoItemsConcerned) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"One", "Two", "Three", "Four"});
    popup->Popup(10, 10);
    Pump();
    const MenuLevelInfo level = Menus().Level(0);
    events.clear();
    // Nothing was selected before, so there is no old item to repaint and a single entry is
    // expected.
    MoveOver(level, 1);
    EXPECT_EQ(Events(), "draw:Two[sel]");
    events.clear();
    // The item losing the selection is painted before the one gaining it.
    MoveOver(level, 2);
    EXPECT_EQ(Events(), "draw:Two draw:Three[sel]");
    events.clear();
    // The same point again leaves the selection unchanged, so nothing may be repainted.
    MoveOver(level, 2);
    EXPECT_EQ(Events(), "");
}

TEST_F(MenuFixture, ClickClosesTheMenusFirstThenRunsOnClick) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Cut", "Copy"});
    TMenuItem* copy = popup->Items()->Items(1);
    int closes = 0;
    popup->SetOnClose(TNotifyEvent::FromCallable([&](TObject*) { ++closes; }));
    // The checks run inside the handler, because a click handler must find the whole menu gone,
    // for instance to open a dialog or another popup.
    copy->SetOnClick(TNotifyEvent::FromCallable([&](TObject* sender) {
        EXPECT_EQ(sender, copy);
        EXPECT_EQ(Menus().LevelCount(), 0);
        EXPECT_FALSE(popup->IsOpen());
        events.push_back("click");
    }));
    popup->Popup(10, 10);
    Pump();
    const MenuLevelInfo level = Menus().Level(0);
    // The handle is kept so that the window can be looked up after its level has been removed.
    const HWND window = level.window;
    ClickOn(level, 1);
    // Compares the last five characters of the log, so nothing may be logged after the click,
    // while earlier measure and draw entries do not matter.
    EXPECT_EQ(Events().substr(Events().size() - 5), "click");
    EXPECT_FALSE(IsWindow(window));
    // Exactly one close notification is expected, even though a command ended the menu.
    EXPECT_EQ(closes, 1);
}

TEST_F(MenuFixture, ClickOutsideClosesWithoutACommand) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Cut", "Copy"});
    int clicks = 0;
    popup->Items()->Items(0)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++clicks; }));
    popup->Popup(10, 10);
    Pump();
    // The popup covers (10, 10) to (166, 56), so this point is well outside it.
    desktop->Click(600, 500);
    Pump();
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(clicks, 0);
}

TEST_F(MenuFixture, DisabledItemsAndSeparatorsDoNothingWhenClicked) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Cut", "-", "Copy"});
    TMenuItem* copy = popup->Items()->Items(2);
    copy->SetEnabled(false);
    int clicks = 0;
    copy->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++clicks; }));
    popup->Popup(10, 10);
    Pump();
    // The disabled item is clicked first. The menu has to survive that click, since the next line
    // asks for level 0 again.
    ClickOn(Menus().Level(0), 2);
    ClickOn(Menus().Level(0), 1);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(clicks, 0);
}

TEST_F(MenuFixture, KeyboardWalksSkipsSeparatorsAndRunsWithEnter) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"-", "Cut", "-", "Copy", "Paste"});
    // Manual line reduction keeps the leading separator in the menu, so the first Down and Home
    // have something to skip.
    popup->SetAutoLineReduction(maManual);
    TMenuItem* copy = popup->Items()->Items(3);
    copy->SetEnabled(false);
    TMenuItem* paste = popup->Items()->Items(4);
    int pastes = 0;
    paste->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++pastes; }));
    popup->Popup(10, 10);
    Pump();
    // Reads the deepest open level, so at least one level must be open. A negative selection means
    // that no item is selected; otherwise it is an index into the slots, separators included.
    auto selectedCaption = [&] {
        const MenuLevelInfo level = Menus().Level(Menus().LevelCount() - 1);
        return level.selected < 0 ? std::string("none") : level.layout->slots[static_cast<std::size_t>(level.selected)].item->Caption();
    };
    struct Step {
        UINT key;
        const char* selected;
    };
    // Separators are passed over, but the disabled Copy is a stop. Down from Paste wraps to Cut,
    // and Up from Cut wraps back to Paste. The last step ends on Copy, which the Enter below
    // relies on.
    const Step steps[] = {{VK_DOWN, "Cut"}, {VK_DOWN, "Copy"}, {VK_DOWN, "Paste"}, {VK_DOWN, "Cut"},
                          {VK_UP, "Paste"}, {VK_HOME, "Cut"}, {VK_END, "Paste"}, {VK_UP, "Copy"}};
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(selectedCaption(), step.selected);
    }
    Key(VK_RETURN); // disabled: the menu ends and nothing runs
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(pastes, 0);
    // The same popup must open again after it was ended by Enter. End then picks the enabled last
    // item, so this time the command runs.
    popup->Popup(10, 10);
    Pump();
    Key(VK_END);
    Key(VK_RETURN);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(pastes, 1);
}

TEST_F(MenuFixture, MnemonicsRunTheirItem) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"&Cut", "C&opy", "&Exit the Demo"});
    int exits = 0;
    popup->Items()->Items(2)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++exits; }));
    popup->Popup(10, 10);
    Pump();
    // A lower-case letter matches the upper-case mnemonic. Exit is the only item marked with E, so
    // it runs at once without Enter.
    desktop->TypeText("e");
    Pump();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(MenuFixture, SubmenusOpenBesideTheirItemByHoverDelayAndByKeyboard) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Top", "Sample", "Last"});
    TMenuItem* sample = popup->Items()->Items(1);
    // Giving the item children is what makes it open a submenu.
    AddItems(sample, {"Sub 1", "Sub 2"});
    popup->Popup(100, 100);
    Pump();
    const MenuLevelInfo root = Menus().Level(0);
    MoveOver(root, 1);
    // Hovering selects the item and no more; the submenu waits for the delay.
    EXPECT_EQ(Menus().LevelCount(), 1); // not yet
    // Moves the desktop's own clock past the delay, so the test does not really wait. The pump
    // then lets the elapsed timer take effect.
    desktop->AdvanceTime(MenuSystem::kSubmenuDelay + 10);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 2);
    const MenuLevelInfo sub = Menus().Level(1);
    EXPECT_EQ(sub.parent, sample);
    TRect rootRect{};
    TRect subRect{};
    GetWindowRect(root.window, &rootRect);
    GetWindowRect(sub.window, &subRect);
    const TPoint origin = ClientOrigin(root.window);
    // The two windows overlap by one border width. With a border of 3, the root spans x 100 to 256
    // and the submenu starts at 253.
    EXPECT_EQ(subRect.Left, rootRect.Right - MenuMetrics::kBorder);
    // Starting one border higher puts the first submenu item level with its parent. The client
    // origin is at 103 and the slot at 20, so the window's top is 120 and its items begin at 123.
    EXPECT_EQ(subRect.Top, origin.Y + root.layout->slots[1].rect.Top - MenuMetrics::kBorder);
    // Left closes the submenu, Right opens it again with its first item selected.
    Key(VK_LEFT);
    EXPECT_EQ(Menus().LevelCount(), 1);
    // Works without selecting again, because closing the submenu leaves Sample selected in the
    // root.
    Key(VK_RIGHT);
    ASSERT_EQ(Menus().LevelCount(), 2);
    EXPECT_EQ(Menus().Level(1).selected, 0);
    // Hovering another item closes the submenu; Esc closes the rest level by level.
    MoveOver(Menus().Level(0), 2);
    EXPECT_EQ(Menus().LevelCount(), 1);
    MoveOver(Menus().Level(0), 1);
    // No time is advanced after the hover, so the hover delay cannot be what opens the submenu.
    desktop->Click(ScreenCenter(Menus().Level(0), 1).X, ScreenCenter(Menus().Level(0), 1).Y);
    Pump();
    EXPECT_EQ(Menus().LevelCount(), 2); // a click opens it at once
    // Esc ends the deepest level first, so two presses are needed to close the popup.
    Key(VK_ESCAPE);
    EXPECT_EQ(Menus().LevelCount(), 1);
    Key(VK_ESCAPE);
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(MenuFixture, SubmenuFlipsLeftAtTheScreenEdge) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Sample"});
    AddItems(popup->Items()->Items(0), {"Sub 1", "Sub 2"});
    const TSize screen = desktop->ScreenSize();
    // The root is 156 wide, so 44 pixels remain on its right, too few for the submenu.
    popup->Popup(screen.cx - 200, 100);
    Pump();
    const MenuLevelInfo root = Menus().Level(0);
    // Nothing is selected after opening, so Down has to pick Sample before Right can open its
    // submenu.
    Key(VK_DOWN);
    Key(VK_RIGHT);
    ASSERT_EQ(Menus().LevelCount(), 2);
    TRect rootRect{};
    TRect subRect{};
    GetWindowRect(root.window, &rootRect);
    GetWindowRect(Menus().Level(1).window, &subRect);
    // The mirror image of opening to the right: the same one-border overlap, now at the root's
    // left edge.
    EXPECT_EQ(subRect.Right, rootRect.Left + MenuMetrics::kBorder);
}

TEST_F(MenuFixture, PopupStaysOnTheScreen) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"A", "B"});
    const TSize screen = desktop->ScreenSize();
    struct Case {
        TPoint at;
        TPopupAlignment alignment;
        TPoint expected; // top-left of the window, w x h = 156 x 46
    };
    const int w = 150 + 2 * MenuMetrics::kBorder;
    const int h = 2 * 20 + 2 * MenuMetrics::kBorder;
    // With w = 156, right alignment at 300 gives 144 and centring gives 222. Right alignment at 20
    // would give -136, so the window is moved to 0. A left-aligned popup with no room flips,
    // putting its far edge at the point.
    const Case cases[] = {
        {{10, 10}, paLeft, {10, 10}},
        {{screen.cx - 10, 10}, paLeft, {screen.cx - 10 - w, 10}},           // flipped left
        {{10, screen.cy - 10}, paLeft, {10, screen.cy - 10 - h}},           // flipped up
        {{300, 10}, paRight, {300 - w, 10}},
        {{300, 10}, paCenter, {300 - w / 2, 10}},
        {{20, 10}, paRight, {0, 10}},                                      // shifted back on
        {{-50, -50}, paLeft, {0, 0}},
    };
    for (const Case& c : cases) {
        popup->SetAlignment(c.alignment);
        // The window's position is final when Popup returns, so the rectangle is read without
        // pumping.
        popup->Popup(c.at.X, c.at.Y);
        TRect r{};
        GetWindowRect(Menus().Level(0).window, &r);
        EXPECT_EQ(r.TopLeft(), c.expected) << c.at.X << "," << c.at.Y;
        // Closes the popup so that each case starts with no level open.
        popup->CloseMenu();
    }
}

TEST_F(MenuFixture, InvisibleItemsTakeNoSpaceAndColumnsFollowBreaks) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"A", "B", "C", "D"});
    // With B hidden, the slots are A, C and D, so slot 2 below is Items(3).
    popup->Items()->Items(1)->SetVisible(false);
    popup->Items()->Items(3)->SetBreak(mbBarBreak);
    popup->Popup(10, 10);
    const MenuLevelInfo level = Menus().Level(0);
    ASSERT_EQ(level.layout->slots.size(), 3u);
    // The break puts D at the top of a second column, which starts after the first column's 150
    // pixels and the divider.
    EXPECT_EQ(level.layout->slots[2].rect.Left, 150 + MenuMetrics::kColumnDivider);
    TRect r{};
    GetWindowRect(level.window, &r);
    // The taller column decides the height: A and C make 40, while D alone makes 20.
    EXPECT_EQ(r.Height(), 2 * 20 + 2 * MenuMetrics::kBorder);
    EXPECT_EQ(r.Width(), 2 * 150 + MenuMetrics::kColumnDivider + 2 * MenuMetrics::kBorder);
}

TEST_F(MenuFixture, EveryHandleIsReleasedWhenTheMenuCloses) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Cut", "Copy", "Paste"});
    AddItems(popup->Items()->Items(0), {"Sub"});
    // Called before the counts are taken, so that anything it creates on first use is not mistaken
    // for a leak.
    Menus().OwnerWindow();
    Pump();
    const GdiCounts before = GdiObjectCounts();
    popup->Popup(10, 10);
    Pump();
    // Opens the submenu by keyboard and then leaves its item, so the comparison covers a level
    // closed while the root stays open as well as the root itself.
    MoveOver(Menus().Level(0), 0);
    Key(VK_RIGHT);
    MoveOver(Menus().Level(0), 2);
    popup->CloseMenu();
    Pump();
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST_F(MenuFixture, AnExceptionFromAnItemHandlerLeavesNoHandleBehind) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"Cut", "Copy"});
    // The first item keeps its recording handler, so the exception comes in the middle of painting
    // a level, after one item is done.
    popup->Items()->Items(1)->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
        [](TObject*, TCanvas*, TRect, TOwnerDrawState) { throw EInvalidOperation("handler failed"); }));
    Menus().OwnerWindow();
    Pump();
    const GdiCounts before = GdiObjectCounts();
    popup->Popup(10, 10);
    // The exception has to reach the caller of the message loop. The menu is still open
    // afterwards, so it is closed explicitly before the counts are compared.
    EXPECT_THROW(desktop->ProcessMessages(), EInvalidOperation);
    popup->CloseMenu();
    Pump();
    EXPECT_EQ(GdiObjectCounts(), before);
}

TEST_F(MenuFixture, ItemsChangedWhileOpenAreLaidOutAgain) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"A", "B", "C"});
    popup->Popup(10, 10);
    Pump();
    // Hiding an item changes the open level in place; the new layout is checked after the pump.
    popup->Items()->Items(1)->SetVisible(false);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 1);
    EXPECT_EQ(Menus().Level(0).layout->slots.size(), 2u);
    // The layout's slots point to their items, so a level cannot go on showing one that has been
    // deleted.
    delete popup->Items()->Items(0);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 0); // the shown item went away: the menu closed
}

TEST_F(MenuFixture, PlainMenuIsMeasuredWithoutTheEvents) {
    TPopupMenu* popup = new TPopupMenu(&owner);
    AddItems(popup->Items(), {"Plain"});
    int measures = 0;
    // The handler is set, but the popup's owner-draw flag is left off, so the handler must not be
    // called.
    popup->Items()->Items(0)->SetOnMeasureItem(
        TMenuMeasureItemEvent::FromCallable([&](TObject*, TCanvas*, int&, int&) { ++measures; }));
    popup->Popup(10, 10);
    Pump();
    EXPECT_EQ(measures, 0);
    // A one-pixel bitmap is enough to get a canvas for measuring text in the menu font.
    TBitmap probe(1, 1);
    ApplySystemMenuFont(probe.Canvas()->Font());
    // The item is as high as its text plus 4 pixels, but not lower than the minimum.
    const int expected = std::max(MenuMetrics::kMinItemHeight, probe.Canvas()->TextHeight("Plain") + 4);
    EXPECT_EQ(Menus().Level(0).layout->slots[0].rect.Height(), expected);
}

TEST_F(MenuFixture, AnInvalidatedWindowRepaintsTheWholeLevel) {
    RecordingPopup* popup = MakeOwnerDrawnPopup({"One", "Two", "Three"});
    popup->Popup(10, 10);
    Pump();
    const MenuLevelInfo level = Menus().Level(0);
    MoveOver(level, 1);
    events.clear();
    // A null rectangle invalidates the whole client area, so the items whose state did not change
    // are painted too, from top to bottom, and Two keeps its selected look.
    InvalidateRect(level.window, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Events(), "draw:One draw:Two[sel] draw:Three");
}
