// What desktop users expect of menus beyond the basic walk: leaving menu mode with the key that
// entered it, Alt+letter that is no mnemonic, levels taller than the screen, the menu's context
// going away, the context-menu keys, disabled items, columns, the submenu notification, keyboard
// cues, owner-drawn bar items, and the release of the click that opened a menu. All through
// injected input on the headless desktop.
#include "platform/forms/Form.h"
#include "platform/windows/Monitors.h"
#include "tests/menus/MenuTestFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vb;
using namespace vb::test;

namespace {

// Base for the menu tests: it builds a small form with a menu bar, or a popup, opens them by
// injected keys and clicks, and then reads the live state back through Menus(). Two counters in
// the fixture record what the menus did. The Cut item made in MakeForm counts into one of them,
// and ExpectKeysBackWithTheForm fires Cut's shortcut and looks for that count, so the check works
// only after MakeForm has run. Components belong to the inherited owner, and tests that build a
// form per round delete it before building the next.
class BehaviourFixture : public MenuFixture {
protected:
    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
    // Runs of Edit|Cut, by click or by Ctrl+X. It is not reset between rounds, so
    // ExpectKeysBackWithTheForm compares it with the value just before the key.
    int cuts = 0;
    // OnClose calls summed over all popups from MakePopup. A test that checks it sets it to 0
    // first, since an earlier popup may have counted already.
    int closes = 0;

    ~BehaviourFixture() override {
        // The handlers below count into this fixture: the components go while it is whole.
        owner.DestroyComponents();
    }

    // A form with File (New, Open, -, Exit), Edit (Cut Ctrl+X, Copy) and Help (About).
    void MakeForm() {
        // Overwrites the pointers of an earlier call. A test that calls this in a loop deletes the
        // old form itself; the old menu stays with owner until the fixture is destroyed.
        form = new TForm(&owner);
        form->SetCaption("Form");
        form->SetClientWidth(400);
        form->SetClientHeight(200);
        // Moves the form without resizing it: Width() and Height() are whatever the client size
        // set above led to.
        form->SetBounds(40, 30, form->Width(), form->Height());
        menu = new TMainMenu(&owner);
        AddItems(menu->Items(), {"&File", "&Edit", "&Help"});
        AddItems(menu->Items()->Items(0), {"&New", "&Open", "-", "E&xit"});
        AddItems(menu->Items()->Items(1), {"Cu&t", "&Copy"});
        AddItems(menu->Items()->Items(2), {"&About"});
        TMenuItem* cut = menu->Items()->Items(1)->Items(0);
        cut->SetShortCut(TextToShortCut("Ctrl+X"));
        // ExpectKeysBackWithTheForm depends on this handler together with the shortcut above;
        // remove either and the check fails in the tests that call it.
        cut->SetOnClick(TNotifyEvent::FromCallable([this](TObject*) { ++cuts; }));
        form->SetMenu(menu);
        form->Show();
        Pump();
    }

    // The popup goes to owner, but tests that make one per round delete it early. Its OnClose
    // captures this fixture, which is why the destructor destroys the components first.
    TPopupMenu* MakePopup(const std::vector<std::string>& captions) {
        auto* popup = new TPopupMenu(&owner);
        AddItems(popup->Items(), captions);
        popup->SetOnClose(TNotifyEvent::FromCallable([this](TObject*) { ++closes; }));
        return popup;
    }

    TPoint FormPoint(int x, int y) { return form->ClientToScreen(Point(x, y)); }

    // Asks for the bar rectangle at the moment of the call, so the form must exist and have its
    // bar laid out. Slots count from 0: with MakeForm's menu, slot 1 is Edit.
    TPoint BarItemCenter(int slot) {
        const TRect r = Menus().BarItemScreenRect(form->Handle(), slot);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    // Looks at the deepest open level, so at least one must be open: with none, the index would be
    // -1. The caption comes back with its ampersand, as in "&Zeta", and "none" stands for a level
    // without a selection.
    std::string SelectedCaption() {
        const MenuLevelInfo level = Menus().Level(Menus().LevelCount() - 1);
        return level.selected < 0 ? std::string("none") : level.layout->slots[static_cast<std::size_t>(level.selected)].item->Caption();
    }

    // Only the index is taken from the snapshot; the rectangle is that of the level open now. The
    // level must therefore still be open when this is called.
    TPoint SlotCenter(const MenuLevelInfo& level, int slot) {
        const TRect r = Menus().OpenItemScreenRect(level.index, slot);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    // The key that leaves menu mode gave the keys back: the form's shortcut works again.
    void ExpectKeysBackWithTheForm() {
        EXPECT_FALSE(Menus().IsTracking());
        const int before = cuts;
        // The shortcut is a good probe because menu mode would take the key for itself. The second
        // IsTracking check makes sure that the key did not start menu mode again.
        Key('X', kmCtrl);
        EXPECT_EQ(cuts, before + 1) << "the form does not get its keys";
        EXPECT_FALSE(Menus().IsTracking());
    }
};

} // namespace

// ---- 1. The key that entered menu mode leaves it ---------------------------------------------

TEST_F(BehaviourFixture, TheKeyThatEnteredMenuModeLeavesIt) {
    struct Case {
        const char* name;
        // Plain keys pressed one after another to get into menu mode. An empty list stands for
        // Alt+E, which needs a modifier that this list can't express.
        std::vector<UINT> keys;
        UINT leave;
    };
    const Case cases[] = {
        {"second Alt", {VK_MENU}, VK_MENU},
        {"second F10", {VK_F10}, VK_F10},
        {"Alt with a drop-down open", {VK_MENU, VK_DOWN}, VK_MENU},
        {"F10 with a drop-down open", {VK_F10, VK_DOWN}, VK_F10},
        {"Alt after Alt+mnemonic", {}, VK_MENU},
    };
    // One form serves all the cases, so a case that stayed in menu mode would spoil the one after
    // it.
    MakeForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keys.empty()) Key('E', kmAlt);
        for (UINT k : c.keys) Key(k);
        // Without this guard a case that never entered menu mode would use its leaving key to
        // enter it, and the failure would point at the wrong step.
        ASSERT_TRUE(Menus().IsTracking());
        Key(c.leave);
        // One press ends everything, also with a drop-down open. Escape differs: the next test
        // needs two of them for a drop-down and the bar.
        EXPECT_EQ(Menus().LevelCount(), 0);
        ExpectKeysBackWithTheForm();
        EXPECT_EQ(Menus().BarLayout(form->Handle()) != nullptr, true);
    }
}

// ---- 2. Alt+letter that is no bar mnemonic --------------------------------------------------

TEST_F(BehaviourFixture, AltLetterThatIsNoMnemonicRunsItsShortcutOrBeeps) {
    MakeForm();
    int tools = 0;
    TMenuItem* tool = menu->Items()->Items(0)->Items(1);
    // File|Open gets a shortcut whose letter is no mnemonic on the bar (F, E and H are), so Alt+T
    // can reach its handler only as a shortcut.
    tool->SetShortCut(TextToShortCut("Alt+T"));
    tool->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++tools; }));
    struct Case {
        UINT letter;
        int tools;
        int beeps;
        bool opens; // a bar mnemonic opens its drop-down
    };
    // One letter for each outcome: T is a shortcut and runs Open, Q is neither shortcut nor
    // mnemonic and beeps once, E is Edit's mnemonic and opens its drop-down silently.
    const Case cases[] = {{'T', 1, 0, false}, {'Q', 0, 1, false}, {'E', 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.letter)));
        tools = 0;
        // The desktop's beep counter runs on through the cases, so the check takes the difference.
        const int beeps = desktop->BeepCount();
        Key(c.letter, kmAlt);
        EXPECT_EQ(tools, c.tools);
        EXPECT_EQ(desktop->BeepCount() - beeps, c.beeps);
        EXPECT_EQ(Menus().IsTracking(), c.opens);
        EXPECT_EQ(Menus().LevelCount(), c.opens ? 1 : 0);
        // The first Escape closes the drop-down and leaves the bar active, the second leaves the
        // bar.
        if (c.opens) Key(VK_ESCAPE), Key(VK_ESCAPE);
        ExpectKeysBackWithTheForm();
    }
}

// ---- 3. Levels taller than the screen scroll --------------------------------------------------

class TallFixture : public BehaviourFixture {
protected:
    TallFixture() {
        // The old desktop is destroyed before the new one is constructed. Assigning directly would
        // build the second while the first still exists, and the menu system is tied to its
        // desktop. The height of 300 is what makes the long menus of these tests scroll.
        desktop.reset();
        desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>(), DesktopOptions{640, 300, 96});
    }
    // Needs a count of at least 2, because the last two captions are replaced. For 40 the items
    // are "Item 0" to "Item 37", then "Zed" and "&Zeta".
    TPopupMenu* MakeLongPopup(int count) {
        std::vector<std::string> captions;
        for (int i = 0; i < count; ++i) captions.push_back("Item " + std::to_string(i));
        captions.back() = "&Zeta";
        captions[count - 2] = "Zed"; // two items start with Z: a mnemonic only selects
        return MakePopup(captions);
    }
    // True only if the whole item lies within the item area; one cut off by an edge counts as not
    // visible. The rectangle is read live, the area comes from the snapshot, so take a fresh
    // snapshot after anything that scrolls.
    bool Visible(const MenuLevelInfo& level, int slot) {
        const TRect r = Menus().OpenItemRect(level.index, slot);
        return r.Top >= level.itemArea.Top && r.Bottom <= level.itemArea.Bottom;
    }
};

// The popup is asked for at y = 50 but is too tall to start there. It is moved up to 0 and takes
// the full 300 pixels, with scrolling for the rest.
TEST_F(TallFixture, ALevelTallerThanTheScreenFitsItAndScrolls) {
    TPopupMenu* popup = MakeLongPopup(40);
    popup->Popup(20, 50);
    Pump();
    MenuLevelInfo level = Menus().Level(0);
    TRect window{};
    GetWindowRect(level.window, &window);
    EXPECT_EQ(window.Top, 0);
    EXPECT_EQ(window.Height(), 300);
    ASSERT_TRUE(level.scrolls);
    EXPECT_EQ(level.scroll, 0);

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* selected;
    };
    // The order matters, since each step starts from the selection the one before left. Home
    // leaves "Item 0", so Up has to wrap to "&Zeta", and Down wraps back. From "Item 0" the letter
    // z then finds "Zed" before "&Zeta".
    const Step steps[] = {
        {"End", [&] { Key(VK_END); }, "&Zeta"},
        {"Home", [&] { Key(VK_HOME); }, "Item 0"},
        {"Up wraps to the end", [&] { Key(VK_UP); }, "&Zeta"},
        {"Down wraps to the top", [&] { Key(VK_DOWN); }, "Item 0"},
        {"a mnemonic shared by two", [&] { desktop->TypeText("z"), Pump(); }, "Zed"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The snapshot doesn't follow the menu, so selection and scroll position are read again
        // after each step.
        level = Menus().Level(0);
        EXPECT_EQ(SelectedCaption(), step.selected);
        // Stops here if nothing is selected, because Visible would otherwise be asked about slot
        // -1.
        ASSERT_GE(level.selected, 0);
        EXPECT_TRUE(Visible(level, level.selected)) << "selected off screen";
    }
    // Still open after the z: a letter that fits two items selects one and runs neither.
    EXPECT_TRUE(popup->IsOpen());
}

TEST_F(TallFixture, ArrowsScrollWhileThePointerRestsAndTheWheelScrolls) {
    TPopupMenu* popup = MakeLongPopup(40);
    popup->Popup(20, 0);
    Pump();
    MenuLevelInfo level = Menus().Level(0);
    const TPoint o = ClientOrigin(level.window);
    // Rest on the bottom arrow: the items move up step by step, and stop when the pointer leaves.
    desktop->MoveMouse(o.X + 20, o.Y + level.itemArea.Bottom + 4);
    Pump();
    // Reaching the arrow does not scroll by itself; time has to pass while the pointer rests
    // there.
    EXPECT_EQ(Menus().Level(0).scroll, 0);
    desktop->AdvanceTime(100);
    Pump();
    const int one = Menus().Level(0).scroll;
    // The checks ask only that the position grows, not by how much, so they hold for other scroll
    // steps and intervals too.
    EXPECT_GT(one, 0);
    desktop->AdvanceTime(300);
    Pump();
    const int more = Menus().Level(0).scroll;
    EXPECT_GT(more, one);
    desktop->MoveMouse(o.X + 20, o.Y + 100);
    Pump();
    desktop->AdvanceTime(500);
    Pump();
    // A longer wait than both before it together, and the position stands still: leaving the arrow
    // stopped the scrolling.
    EXPECT_EQ(Menus().Level(0).scroll, more);
    // The item under the pointer is selected; the wheel moves it out of view and the selection goes.
    EXPECT_GE(Menus().Level(0).selected, 0);
    // Ten notches up, as one wheel notch is 120. This scrolls back towards the top, so the
    // position gets smaller.
    desktop->Wheel(+120 * 10);
    Pump();
    level = Menus().Level(0);
    EXPECT_LT(level.scroll, more);
    // Either outcome is accepted: no selection, or a selected item that is fully in view. A
    // selection left behind out of sight fails.
    EXPECT_TRUE(level.selected < 0 || Visible(level, level.selected));
    desktop->Wheel(-120);
    Pump();
    EXPECT_GT(Menus().Level(0).scroll, level.scroll);
    // Rest on the top arrow until the top shows; then the arrow is spent.
    desktop->MoveMouse(o.X + 20, o.Y + 4);
    Pump();
    // Far more waiting than the way up needs. The turns after the top is reached also show that
    // the position stops at 0 and does not go below it.
    for (int i = 0; i < 50; ++i) desktop->AdvanceTime(100), Pump();
    EXPECT_EQ(Menus().Level(0).scroll, 0);
    // Clicking an arrow runs nothing.
    desktop->Click(o.X + 20, o.Y + 4);
    Pump();
    EXPECT_TRUE(popup->IsOpen());
}

TEST_F(TallFixture, ScrolledItemsArePaintedWhereTheyShowAndTheArrowsStayClear) {
    TPopupMenu* popup = MakeLongPopup(40);
    // Makes the items' own draw handlers run. They fill their rectangles with red, so a red pixel
    // in the checks below means that an item was painted there.
    popup->SetOwnerDraw(true);
    std::vector<TRect> drawn;
    for (int i = 0; i < popup->Items()->Count(); ++i)
        popup->Items()->Items(i)->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
            [&](TObject*, TCanvas* canvas, TRect r, TOwnerDrawState) {
                drawn.push_back(r);
                canvas->Brush()->SetColor(clRed);
                canvas->FillRect(r);
            }));
    popup->Popup(20, 0);
    Pump();
    Key(VK_END);
    Pump();
    const MenuLevelInfo level = Menus().Level(0);
    ASSERT_TRUE(level.scrolls);
    ASSERT_FALSE(drawn.empty());
    // The last item was drawn at its place on screen, inside the item area.
    EXPECT_EQ(drawn.back(), Menus().OpenItemRect(0, level.selected));
    const TPoint o = ClientOrigin(level.window);
    // Two pixels above the item area lies the top arrow's strip, where a partly scrolled item
    // would show if painting were not kept to the area.
    EXPECT_NE(ScreenPixel(o.X + 2, o.Y + level.itemArea.Top - 2), clRed) << "an item painted over the top arrow";
    EXPECT_NE(ScreenPixel(o.X + 2, o.Y + level.itemArea.Bottom + 1), clRed) << "an item painted over the bottom arrow";
    // The counterpart to the two checks above: just inside the area the pixel is red, so the
    // missing red outside does not come from items that were never painted.
    EXPECT_EQ(ScreenPixel(o.X + 2, o.Y + level.itemArea.Bottom - 2), clRed);
}

// ---- 4. A menu ends when its context goes away -----------------------------------------------

TEST_F(BehaviourFixture, AMenuEndsWhenItsContextGoesAway) {
    struct Case {
        const char* name;
        // Receives the popup of the current round, as each round makes its own.
        std::function<void(TPopupMenu*)> act;
    };
    const Case cases[] = {
        {"WM_CANCELMODE to the form", [this](TPopupMenu*) { SendMessageA(form->Handle(), WM_CANCELMODE, 0, 0); }},
        {"WM_CANCELMODE to the menu's window",
         [](TPopupMenu* p) { SendMessageA(p->WindowHandle(), WM_CANCELMODE, 0, 0); }},
        {"the form hidden", [this](TPopupMenu*) { form->Hide(); }},
        {"the form closed", [this](TPopupMenu*) { form->Close(); }},
        {"the form destroyed", [this](TPopupMenu*) { delete form; form = nullptr; }},
        {"another form shown and activated",
         [this](TPopupMenu*) {
             auto* other = new TForm(&owner);
             other->SetBounds(300, 300, 100, 80);
             other->Show();
             SetActiveWindow(other->Handle());
         }},
        {"the application deactivated", [this](TPopupMenu*) { SendMessageA(form->Handle(), WM_ACTIVATEAPP, FALSE, 0); }},
    };
    for (const Case& c : cases) {
        // Every cause is tried on both kinds of menu: a popup opened by a right click on the form,
        // and Edit's drop-down opened from the bar.
        for (bool bar : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bar ? " (drop-down)" : " (popup)"));
            MakeForm();
            TPopupMenu* popup = MakePopup({"One", "Two"});
            int runs = 0;
            popup->Items()->Items(0)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++runs; }));
            form->SetPopupMenu(popup);
            // The popups of earlier rounds counted into the same field.
            closes = 0;
            if (bar) {
                const TPoint p = BarItemCenter(1);
                desktop->Click(p.X, p.Y);
            } else {
                const TPoint p = FormPoint(50, 50);
                desktop->Click(p.X, p.Y, MouseButton::Right);
            }
            Pump();
            ASSERT_EQ(Menus().LevelCount(), 1);
            Key(VK_DOWN); // something is selected that a wrong Return would run
            c.act(popup);
            Pump();
            EXPECT_FALSE(Menus().IsTracking());
            EXPECT_EQ(Menus().LevelCount(), 0);
            // A menu that ended but kept the mouse capture would go on taking the clicks meant for
            // other windows.
            EXPECT_NE(GetCapture(), Menus().OwnerWindow());
            // In the drop-down rounds the popup was never opened, so its OnClose must stay silent.
            EXPECT_EQ(closes, bar ? 0 : 1);
            // Return would run the item selected above if the menu were still alive in some part.
            // That is "One" in the popup, counted in runs, or Cut in the drop-down, counted in
            // cuts.
            Key(VK_RETURN);
            EXPECT_EQ(runs, 0);
            EXPECT_EQ(cuts, 0);
            // In the round that destroyed the form itself the pointer is already null, and
            // deleting null does nothing.
            delete form;
            form = nullptr;
            delete popup;
            Pump();
        }
    }
}

// ---- 5. Shift+F10 and the Apps key ------------------------------------------------------------

TEST_F(BehaviourFixture, ContextKeysOpenTheFocusedControlsMenuAtItsTopLeft) {
    MakeForm();
    TPopupMenu* formMenu = MakePopup({"Form"});
    form->SetPopupMenu(formMenu);
    auto* child = new TWinControl(&owner);
    child->SetParent(form);
    child->SetBounds(60, 40, 120, 50);
    TPopupMenu* childMenu = MakePopup({"Child"});
    child->SetPopupMenu(childMenu);
    Pump();
    struct Case {
        const char* name;
        UINT key;
        KeyModifiers modifiers;
        bool focusChild;
    };
    const Case cases[] = {{"Shift+F10 on the form", VK_F10, kmShift, false},
                          {"Apps on the form", VK_APPS, kmNone, false},
                          {"Shift+F10 on a control", VK_F10, kmShift, true},
                          {"Apps on a control", VK_APPS, kmNone, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus alone decides which menu is expected; the mouse is not moved in this test.
        SetFocus(c.focusChild ? child->Handle() : form->Handle());
        Key(c.key, c.modifiers);
        TPopupMenu* expected = c.focusChild ? childMenu : formMenu;
        ASSERT_TRUE(expected->IsOpen());
        TRect r{};
        GetWindowRect(Menus().Level(0).window, &r);
        // The corner is the client origin of the focused window, not the pointer's position.
        EXPECT_EQ(r.TopLeft(), c.focusChild ? child->ClientToScreen(Point(0, 0)) : form->ClientToScreen(Point(0, 0)));
        EXPECT_TRUE(Menus().Level(0).keyboardCues);
        // The bar still has its three items, so opening a context menu by key did not disturb it.
        EXPECT_EQ(Menus().BarLayout(form->Handle())->slots.size(), 3u);
        // One Escape is enough, because no active bar lies behind a popup.
        Key(VK_ESCAPE);
        EXPECT_FALSE(Menus().IsTracking());
    }
    // Without any context menu Shift+F10 does not enter the menu bar. (The form hands its focus
    // on to its active control, so neither may have a menu.)
    form->SetPopupMenu(nullptr);
    child->SetPopupMenu(nullptr);
    SetFocus(form->Handle());
    // Plain F10 enters the bar, as the first test shows; with Shift held it must not, even when
    // there is no context menu to open.
    Key(VK_F10, kmShift);
    EXPECT_FALSE(Menus().IsTracking());
    ExpectKeysBackWithTheForm();
}

// ---- 6. Disabled items from the keyboard ------------------------------------------------------

TEST_F(BehaviourFixture, AMnemonicOrReturnOnADisabledItemEndsTheMenu) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // Only "&Alpha" answers to the letter a, so the mnemonic acts at once instead of just
    // selecting. In the other case Down does stop on the disabled item, and Return then ends the
    // menu without running it.
    const Case cases[] = {{"mnemonic", [this]() { desktop->TypeText("a"), Pump(); }},
                          {"Return", [this]() { Key(VK_DOWN), Key(VK_RETURN); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPopupMenu* popup = MakePopup({"&Alpha", "&Beta"});
        int runs = 0;
        popup->Items()->Items(0)->SetEnabled(false);
        popup->Items()->Items(0)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++runs; }));
        closes = 0;
        popup->Popup(30, 30);
        Pump();
        c.act();
        Pump();
        EXPECT_FALSE(popup->IsOpen());
        // Exactly one close: the menu ended properly and did not report it twice.
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(runs, 0);
        delete popup;
    }
}

// ---- 7. Columns ------------------------------------------------------------------------------

TEST_F(BehaviourFixture, ColumnsHaveTheirGapAndLineAndTheArrowsWalkThem) {
    MakeForm();
    TMenuItem* help = menu->Items()->Items(2);
    help->Clear();
    AddItems(help, {"A1", "A2", "B1", "B2", "C1"});
    // Breaks are set on the item that starts a new column. The result is A1, A2 in the first
    // column, B1, B2 in the second, and C1 alone in the third.
    help->Items(2)->SetBreak(mbBreak);
    help->Items(4)->SetBreak(mbBarBreak);
    Pump();
    Key('H', kmAlt);
    ASSERT_EQ(Menus().LevelCount(), 1);
    MenuLevelInfo level = Menus().Level(0);
    const auto& slots = level.layout->slots;
    // Both kinds of break leave the same gap. They differ in the line: one entry in dividers, for
    // the bar break before C1.
    EXPECT_EQ(slots[2].rect.Left, slots[0].rect.Right + MenuMetrics::kColumnDivider);
    EXPECT_EQ(slots[4].rect.Left, slots[2].rect.Right + MenuMetrics::kColumnDivider);
    ASSERT_EQ(level.layout->dividers.size(), 1u);
    // The bar break's etched line, and nothing in the plain gap.
    const TPoint o = ClientOrigin(level.window);
    const int lineX = level.layout->dividers[0].Left;
    EXPECT_EQ(ScreenPixel(o.X + lineX, o.Y + 5), ColorToRGB(clBtnShadow));
    for (int x = slots[0].rect.Right; x < slots[2].rect.Left; ++x) EXPECT_EQ(ScreenPixel(o.X + x, o.Y + 5), ColorToRGB(clMenu));

    struct Step {
        UINT key;
        const char* selected;
    };
    // Right from A2 keeps the row and gives B2; the third column has one row, so the next Right
    // lands on C1. The row isn't remembered: Left from C1 gives B1, not B2.
    const Step steps[] = {{VK_DOWN, "A2"}, {VK_RIGHT, "B2"}, {VK_RIGHT, "C1"}, {VK_LEFT, "B1"}, {VK_LEFT, "A1"}};
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(SelectedCaption(), step.selected);
    }
    // Off the first column to the previous bar item, off the last to the next one.
    Key(VK_LEFT);
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(1));
    Key(VK_RIGHT);
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(2));
    // Coming back to Help starts at A1 again, so two steps through B1 reach C1. One more leaves
    // the last bar item and wraps round to File.
    Key(VK_RIGHT), Key(VK_RIGHT);
    EXPECT_EQ(SelectedCaption(), "C1");
    Key(VK_RIGHT);
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(0));
}

// ---- 8. The notification before a submenu opens ----------------------------------------------

TEST_F(BehaviourFixture, ASubmenusItemHearsOfItBeforeItOpensAndMayFillIt) {
    MakeForm();
    TMenuItem* file = menu->Items()->Items(0);
    TMenuItem* recent = new TMenuItem(&owner);
    recent->SetCaption("&Recent");
    // File is now New, Open, Recent, separator, Exit. Both ways of opening below rely on Recent
    // being at index 2: two times Down from New, or hovering slot 2.
    file->Insert(2, recent);
    AddItems(recent, {"(none)"});
    std::vector<std::string> heard;
    auto fill = [&](TObject* sender) {
        auto* item = static_cast<TMenuItem*>(sender);
        heard.push_back(item->Caption());
        // Fills the submenu only while it holds nothing but "(none)". The second case therefore
        // also finds three items, not five.
        if (item == recent && recent->Count() == 1) AddItems(recent, {"one.vfm", "two.vfm"});
    };
    file->SetOnClick(TNotifyEvent::FromCallable(fill));
    recent->SetOnClick(TNotifyEvent::FromCallable(fill));
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"keyboard", [&] { Key('F', kmAlt), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RIGHT); }},
        {"hover",
         [&] {
             const TPoint bar = BarItemCenter(0);
             desktop->Click(bar.X, bar.Y);
             Pump();
             MoveOver(Menus().Level(0), 2);
             // Hovering opens the submenu only once this delay has passed, so the clock has to be
             // moved on.
             desktop->AdvanceTime(MenuSystem::kSubmenuDelay);
             Pump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        c.open();
        ASSERT_EQ(Menus().LevelCount(), 2);
        // One notification for each item, the outer before the inner. A repeated call for the same
        // opening would show up as an extra entry.
        EXPECT_EQ(heard, (std::vector<std::string>{"&File", "&Recent"}));
        const MenuLevelInfo sub = Menus().Level(1);
        EXPECT_EQ(sub.parent, recent);
        EXPECT_EQ(sub.layout->slots.size(), 3u) << "the items added just now are shown";
        EXPECT_GT(sub.layout->slots[2].rect.Height(), 0) << "and measured";
        // One Escape each for the submenu, the drop-down and the bar.
        Key(VK_ESCAPE), Key(VK_ESCAPE), Key(VK_ESCAPE);
        EXPECT_FALSE(Menus().IsTracking());
    }
}

// ---- 9. Keyboard cues ------------------------------------------------------------------------

TEST_F(BehaviourFixture, MnemonicsAreUnderlinedOnlyOnMenusOpenedFromTheKeyboard) {
    MakeForm();
    std::vector<bool> noAccel;
    TMenuItem* file = menu->Items()->Items(0);
    menu->SetOwnerDraw(true);
    file->Items(0)->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
        [&](TObject* sender, TCanvas* canvas, TRect r, TOwnerDrawState state) {
            // Called whenever New is painted; the state flag says whether the underline is to be
            // left out, so it is the reverse of the level's keyboardCues.
            noAccel.push_back(state.Contains(odNoAccel));
            TAdvancedMenuDrawItemEvent saved = static_cast<TMenuItem*>(sender)->OnAdvancedDrawItem();
            // The handler is taken off while the standard drawing runs, so that DrawMenuItem can't
            // call back into it without end, and is put back afterwards.
            static_cast<TMenuItem*>(sender)->SetOnAdvancedDrawItem({});
            DrawMenuItem(static_cast<TMenuItem*>(sender), canvas, r, state);
            static_cast<TMenuItem*>(sender)->SetOnAdvancedDrawItem(saved);
        }));
    Pump();
    struct Case {
        const char* name;
        bool alwaysOn;
        std::function<void()> open;
        bool cues;
    };
    const Case cases[] = {
        {"mouse", false, [&] { const TPoint p = BarItemCenter(0); desktop->Click(p.X, p.Y); }, false},
        {"Alt+F", false, [&] { Key('F', kmAlt); }, true},
        {"F10, Down", false, [&] { Key(VK_F10), Key(VK_DOWN); }, true},
        {"mouse with the setting on", true, [&] { const TPoint p = BarItemCenter(0); desktop->Click(p.X, p.Y); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For this setting the value itself travels in the pointer argument, hence the cast of 1
        // and the null for off. Reading it, at the end of this test, takes the address of a BOOL
        // instead.
        SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, c.alwaysOn ? reinterpret_cast<void*>(1) : nullptr, 0);
        noAccel.clear();
        c.open();
        Pump();
        ASSERT_EQ(Menus().LevelCount(), 1);
        EXPECT_EQ(Menus().Level(0).keyboardCues, c.cues);
        ASSERT_FALSE(noAccel.empty());
        EXPECT_EQ(noAccel.back(), !c.cues);
        Menus().CloseAll();
        Pump();
    }
    // A key pressed in a menu the mouse opened shows the cues from then on.
    SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, nullptr, 0);
    const TPoint p = BarItemCenter(0);
    desktop->Click(p.X, p.Y);
    Pump();
    EXPECT_FALSE(Menus().Level(0).keyboardCues);
    // Forgets the paint from opening, so that the checks below need a repaint caused by the key.
    noAccel.clear();
    Key(VK_DOWN);
    EXPECT_TRUE(Menus().Level(0).keyboardCues);
    ASSERT_FALSE(noAccel.empty());
    EXPECT_FALSE(noAccel.back());
    BOOL setting = TRUE;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &setting, 0));
    // The cues came on for this menu alone; the key did not change the system setting.
    EXPECT_FALSE(setting);
}

// ---- 10. Owner-drawn bar items are the bar's row less one ------------------------------------

TEST_F(BehaviourFixture, OwnerDrawnBarItemsAreTheRowLessOneWhateverTheyMeasured) {
    MakeForm();
    menu->SetOwnerDraw(true);
    std::vector<TRect> painted;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        menu->Items()->Items(i)->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
            [&painted](TObject*, TCanvas*, TRect r, TOwnerDrawState) { painted.push_back(r); }));
    // Two measures lower than the row, one equal to MenuMetrics::kBarHeight and one of 26. None of
    // them may change the row.
    const int heights[] = {4, 12, MenuMetrics::kBarHeight, 26};
    for (int h : heights) {
        SCOPED_TRACE(h);
        // Only Edit reports a height of its own. The value is captured by copy because the handler
        // stays on the item after this turn of the loop.
        menu->Items()->Items(1)->SetOnMeasureItem(
            TMenuMeasureItemEvent::FromCallable([h](TObject*, TCanvas*, int&, int& height) { height = h; }));
        // Has the bar laid out anew with the handler just set; the layout is fetched after that.
        menu->UpdateItems();
        Pump();
        const MenuLayout& bar = *Menus().BarLayout(form->Handle());
        // The row keeps its height; the items are painted in it less one: 18 at 96 dpi.
        for (const MenuSlot& slot : bar.slots) EXPECT_EQ(slot.rect.Height(), GetSystemMetrics(SM_CYMENU));
        // Drops the paints caused by the update, so the list holds just what the direct
        // DrawMenuBar call draws.
        painted.clear();
        DrawMenuBar(form->Handle());
        ASSERT_FALSE(painted.empty());
        for (const TRect& r : painted) EXPECT_EQ(r.Height(), GetSystemMetrics(SM_CYMENU) - 1);
        TRect barRect{};
        ASSERT_TRUE(GetMenuBarRect(form->Handle(), &barRect));
        EXPECT_EQ(barRect.Height(), GetSystemMetrics(SM_CYMENU));
    }
}

// ---- The release of the opening click ----------------------------------------------------------

TEST_F(TallFixture, TheReleaseOfTheOpeningClickRunsNoItemThatWasNotUnderThePress) {
    // A drop-down that fits neither below nor above its bar item is moved up over it.
    MakeForm();
    // Edit grows to 32 items: Cut, Copy and thirty that count their runs. That is more than the
    // 300-pixel screen of this fixture can show on either side of the bar.
    TMenuItem* edit = menu->Items()->Items(1);
    int runs = 0;
    for (int i = 0; i < 30; ++i) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption("Long " + std::to_string(i));
        item->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++runs; }));
        edit->Add(item);
    }
    Pump();
    const TPoint bar = BarItemCenter(1);
    desktop->Click(bar.X, bar.Y);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 1);
    MenuLevelInfo level = Menus().Level(0);
    // The test rests on this: the click's release must fall on the drop-down that its own press
    // opened. If the menu lay elsewhere, the zero counts below would prove nothing.
    ASSERT_EQ(WindowFromPoint(bar), level.window) << "the drop-down should lie over its bar item";
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(cuts, 0);
    EXPECT_EQ(Menus().LevelCount(), 1);
    // A click of its own on an item runs it.
    const TPoint item = SlotCenter(level, 3);
    desktop->Click(item.X, item.Y);
    Pump();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Menus().IsTracking());

    // A drag from the bar item onto an item still runs that item on release.
    runs = 0;
    desktop->MoveMouse(bar.X, bar.Y);
    desktop->PressButton();
    Pump();
    // The first drop-down closed when its item ran; this is the new one the press has just opened.
    level = Menus().Level(0);
    const TPoint other = SlotCenter(level, 5);
    // The move onto slot 5 with the button held is what sets this apart from the opening click:
    // here the release is a choice of that item.
    desktop->MoveMouse(other.X, other.Y);
    desktop->ReleaseButton();
    Pump();
    EXPECT_EQ(runs, 1);
}

TEST_F(BehaviourFixture, ThePressThatOpensAPopupAtTheMouseDoesNotRunItsItemOnRelease) {
    TPopupMenu* popup = MakePopup({"First", "Second"});
    int runs = 0;
    popup->Items()->Items(0)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++runs; }));
    // A window that opens the popup on a press, with the first item under the pointer.
    const HWND window = CreateWindowExA(0, "Opener", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, 0, 0, 0,
                                        [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                            // The popup opens during the press, with its corner 10
                                            // pixels up and left of the pointer. The release that
                                            // follows therefore lands on the first item.
                                            if (m == WM_LBUTTONDOWN) popup->Popup(140, 140);
                                            return DefWindowProcA(h, m, w, l);
                                        });
    ASSERT_NE(window, 0u);
    Pump();
    desktop->MoveMouse(150, 150);
    desktop->PressButton();
    Pump();
    desktop->ReleaseButton();
    Pump();
    ASSERT_TRUE(popup->IsOpen());
    // Confirms that the pointer really is on item 0: screen position less the popup's corner, less
    // the border, gives the point within the layout. Otherwise a count of zero would mean nothing.
    ASSERT_EQ(Menus().Level(0).layout->HitTest(Point(150 - 140 - MenuMetrics::kBorder, 150 - 140 - MenuMetrics::kBorder)), 0);
    EXPECT_EQ(runs, 0);
    // A whole click at the same place does run the item, so what was ignored was the release and
    // not the item.
    desktop->Click(150, 150);
    Pump();
    EXPECT_EQ(runs, 1);
    // The window procedure refers to locals of this test, so the window goes before they do.
    DestroyWindow(window);
}

// ---- The menu system belongs to the desktop ----------------------------------------------------

TEST(MenuSystemLifetime, EachDesktopHasItsOwnAndMenusOutliveIt) {
    TComponent owner{nullptr};
    auto* popup = new TPopupMenu(&owner);
    auto* item = new TMenuItem(&owner);
    item->SetCaption("Item");
    popup->Items()->Add(item);
    EXPECT_EQ(MenuSystem::Instance(), nullptr);
    EXPECT_THROW(MenuSystem::Get(), EInvalidOperation);
    // The same popup is opened on two desktops in turn, which fails if it keeps anything from the
    // first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>());
        EXPECT_EQ(MenuSystem::Instance(), nullptr) << "made on first use only";
        popup->Popup(10, 10);
        desktop->ProcessMessages();
        ASSERT_NE(MenuSystem::Instance(), nullptr);
        EXPECT_TRUE(popup->IsOpen());
        // The desktop goes with the menu open: the menu system, its windows and its filter go too.
        desktop.reset();
        EXPECT_EQ(MenuSystem::Instance(), nullptr);
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_EQ(popup->WindowHandle(), 0u);
        // The menu no longer tells anyone of its changes.
        item->SetCaption("Changed");
        popup->UpdateItems();
    }
    owner.DestroyComponents();
}

// ---- Handlers that change the menus while they open --------------------------------------------

TEST_F(BehaviourFixture, ASubmenuNotificationThatChangesTheMenusLeavesThemSound) {
    struct Case {
        const char* name;
        std::function<void(TMenuItem*)> handler;
        int levels; // after the submenu would have opened
    };
    // Hiding the item or emptying its submenu leaves nothing to open, but File's drop-down stays,
    // hence 1. Closing the menus or destroying the item leaves no level.
    const Case cases[] = {
        {"closes the menus", [this](TMenuItem*) { Menus().CloseAll(); }, 0},
        {"hides its item", [](TMenuItem* item) { item->SetVisible(false); }, 1},
        {"empties its submenu", [](TMenuItem* item) { item->Clear(); }, 1},
        {"destroys its item", [](TMenuItem* item) { delete item; }, 0}, // its drop-down goes with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handlers alter or destroy parts of the menu, so each round starts with a new one.
        MakeForm();
        TMenuItem* file = menu->Items()->Items(0);
        auto* more = new TMenuItem(&owner);
        more->SetCaption("&More");
        // At index 0 the item is selected as soon as Alt+F opens File, so a single Right asks for
        // its submenu.
        file->Insert(0, more);
        AddItems(more, {"Inside"});
        more->SetOnClick(TNotifyEvent::FromCallable([&](TObject* sender) { c.handler(static_cast<TMenuItem*>(sender)); }));
        Key('F', kmAlt);
        ASSERT_EQ(Menus().LevelCount(), 1);
        Key(VK_RIGHT); // the first item is More: its submenu would open now
        Pump();
        EXPECT_EQ(Menus().LevelCount(), c.levels);
        // Enough for the drop-down and the bar in the rounds where they remain; where the menus
        // have ended there is nothing left to close.
        Key(VK_ESCAPE), Key(VK_ESCAPE), Key(VK_ESCAPE);
        EXPECT_FALSE(Menus().IsTracking());
        delete form;
        form = nullptr;
        Pump();
    }
}

TEST_F(BehaviourFixture, AMeasureHandlerThatEndsTheMenuOpensNoLevel) {
    for (bool submenu : {false, true}) {
        SCOPED_TRACE(submenu ? "submenu" : "first level");
        TPopupMenu* popup = MakePopup({"&Sub", "Other"});
        popup->SetOwnerDraw(true);
        AddItems(popup->Items()->Items(0), {"Inside"});
        // The measured item picks the moment: "Other" is measured while the first level is being
        // opened, "Inside" not before the submenu is. The handler then closes all menus from
        // within that opening.
        TMenuItem* measured = submenu ? popup->Items()->Items(0)->Items(0) : popup->Items()->Items(1);
        measured->SetOnMeasureItem(TMenuMeasureItemEvent::FromCallable([this](TObject*, TCanvas*, int&, int&) { Menus().CloseAll(); }));
        closes = 0;
        popup->Popup(30, 30);
        Pump();
        if (submenu) {
            // Opening the first level does not measure "Inside", so the popup must be up before
            // the keys ask for the submenu.
            ASSERT_EQ(Menus().LevelCount(), 1);
            Key(VK_DOWN), Key(VK_RIGHT);
        }
        EXPECT_EQ(Menus().LevelCount(), 0);
        EXPECT_FALSE(Menus().IsTracking());
        EXPECT_NE(GetCapture(), Menus().OwnerWindow());
        // The close is reported once in both rounds, even when the first level never came to show.
        EXPECT_EQ(closes, 1);
        delete popup;
    }
}
