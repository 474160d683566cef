// A form with a main menu: the menu bar in the non-client area, its owner-drawn items, drop-downs
// by mouse and keyboard, shortcuts from the form, and the automatic right-click popup.
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "tests/menus/MenuTestFixture.h"

#include <gtest/gtest.h>

using namespace vb;
using namespace vb::test;

namespace {

// Adds a form with a three-item menu bar to the menu fixture. MakeForm only builds it; a test may
// still adjust items or handlers and then calls Show and Pump, after which the bar has a layout
// and can be clicked. With owner drawing, the handlers log what they paint in events, and tests
// compare that log.
class FormFixture : public MenuFixture {
protected:
    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
    // The window behind the canvas of each bar item painted, in order of painting.
    std::vector<HWND> barWindows;

    void MakeForm(bool ownerDraw) {
        form = new TForm(&owner);
        form->SetCaption("Velbrant Demo");
        form->SetBorderStyle(bsSingle);
        form->SetClientWidth(474);
        form->SetClientHeight(347);
        // Moves the form without resizing it: the outer size that came from the client size above
        // is passed back unchanged.
        form->SetBounds(40, 30, form->Width(), form->Height());
        menu = new TMainMenu(&owner);
        menu->SetOwnerDraw(ownerDraw);
        AddItems(menu->Items(), {"&File", "&Edit", "Help"});
        AddItems(menu->Items()->Items(0), {"&New", "&Open", "-", "E&xit"});
        AddItems(menu->Items()->Items(1), {"Cu&t", "&Copy"});
        // The only shortcut in the menu, on the first item of Edit.
        menu->Items()->Items(1)->Items(0)->SetShortCut(TextToShortCut("Ctrl+X"));
        AddItems(menu->Items()->Items(2), {"&About"});
        if (ownerDraw) {
            for (int i = 0; i < menu->Items()->Count(); ++i) {
                TMenuItem* top = menu->Items()->Items(i);
                top->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
                    [this](TObject* sender, TCanvas* canvas, TRect r, TOwnerDrawState state) {
                        // Asking the canvas for its window proves where the item is really drawn.
                        barWindows.push_back(WindowFromDC(canvas->Handle()));
                        // The marks after the caption make the item's state part of the log, as in
                        // "bar:&File[hot]".
                        events.push_back("bar:" + static_cast<TMenuItem*>(sender)->Caption() +
                                         (state.Contains(odSelected) ? "[sel]" : "") + (state.Contains(odHotLight) ? "[hot]" : ""));
                        // The framework's own look, painted through the default painter.
                        TAdvancedMenuDrawItemEvent saved = static_cast<TMenuItem*>(sender)->OnAdvancedDrawItem();
                        // The handler is taken off during the call so that DrawMenuItem uses the
                        // default painter and does not come back in here without end; saved puts
                        // it back for the next paint.
                        static_cast<TMenuItem*>(sender)->SetOnAdvancedDrawItem({});
                        DrawMenuItem(static_cast<TMenuItem*>(sender), canvas, r, state);
                        static_cast<TMenuItem*>(sender)->SetOnAdvancedDrawItem(saved);
                    }));
                for (int j = 0; j < top->Count(); ++j) Instrument(top->Items(j));
            }
        }
        form->SetMenu(menu);
    }

    // Dereferences the layout unchecked, so the form must have been shown and pumped. Ask again
    // after the menu changes instead of keeping slot numbers.
    const MenuLayout& Bar() { return *Menus().BarLayout(form->Handle()); }
    // Slot counts the items shown on the bar, not all items of the menu. The result is in screen
    // coordinates, which is what the mouse calls take.
    TPoint BarItemCenter(int slot) {
        const TRect r = Menus().BarItemScreenRect(form->Handle(), slot);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
};

} // namespace

TEST_F(FormFixture, WindowHandleIsTheFormOnceItShows) {
    MakeForm(true);
    EXPECT_EQ(menu->WindowHandle(), 0u);
    form->Show();
    Pump();
    EXPECT_EQ(menu->WindowHandle(), form->Handle());
    TRect client{};
    GetClientRect(form->Handle(), &client);
    // The bar takes nothing from the client area: it keeps the size asked for, and the bar's
    // height comes on top.
    EXPECT_EQ(client, Rect(0, 0, 474, 347));
    TRect bar{};
    ASSERT_TRUE(GetMenuBarRect(form->Handle(), &bar));
    EXPECT_EQ(bar.Height(), MenuMetrics::kBarHeight);
    delete form;
    // The menu belongs to owner and not to the form, so it outlives the form and can still be
    // asked.
    EXPECT_EQ(menu->WindowHandle(), 0u);
}

TEST_F(FormFixture, BarItemsArePaintedThroughTheHandlersOnTheFormsWindow) {
    MakeForm(true);
    form->Show();
    Pump();
    ASSERT_FALSE(barWindows.empty());
    for (HWND w : barWindows) EXPECT_EQ(w, form->Handle());
    ASSERT_EQ(Bar().slots.size(), 3u);
    // Hot tracking repaints the item under the pointer, then the one it leaves.
    events.clear();
    const TPoint file = BarItemCenter(0);
    desktop->MoveMouse(file.X, file.Y);
    Pump();
    // No item was hot before, so only File is painted.
    EXPECT_EQ(Events(), "bar:&File[hot]");
    events.clear();
    const TPoint edit = BarItemCenter(1);
    desktop->MoveMouse(edit.X, edit.Y);
    Pump();
    // The item that is left is painted first, now without its mark, then the new one; Help is not
    // touched.
    EXPECT_EQ(Events(), "bar:&File bar:&Edit[hot]");
}

TEST_F(FormFixture, ClickingABarItemOpensItsDropDownBelowIt) {
    MakeForm(true);
    form->Show();
    Pump();
    const TPoint edit = BarItemCenter(1);
    desktop->Click(edit.X, edit.Y);
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 1);
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(1));
    TRect window{};
    GetWindowRect(form->Handle(), &window);
    TRect drop{};
    GetWindowRect(Menus().Level(0).window, &drop);
    // Slot rectangles count from the window's corner, so the window's screen position is added to
    // compare them with the drop-down's.
    EXPECT_EQ(drop.Left, window.Left + Bar().slots[1].rect.Left);
    EXPECT_EQ(drop.Top, window.Top + Bar().slots[1].rect.Bottom);
    // Moving along the bar switches the drop-down; Right and Left walk the bar.
    const TPoint help = BarItemCenter(2);
    desktop->MoveMouse(help.X, help.Y);
    Pump();
    // Moving is enough once a drop-down is open; there was no second click.
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(2));
    Key(VK_RIGHT);
    // Help is the last item, so Right wraps round to File, and Left from File wraps back to Help.
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(0));
    Key(VK_LEFT);
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(2));
    // A second click on the open item closes it.
    desktop->Click(help.X, help.Y);
    Pump();
    EXPECT_EQ(Menus().LevelCount(), 0);
    EXPECT_FALSE(Menus().IsTracking());
}

// Runs the same command by mouse, by mnemonic and by arrow keys; the counter after each way shows
// that it ran exactly once.
TEST_F(FormFixture, DropDownCommandsRunByMouseAndKeyboard) {
    MakeForm(true);
    form->Show();
    Pump();
    TMenuItem* open = menu->Items()->Items(0)->Items(1);
    int opens = 0;
    open->SetOnClick(TNotifyEvent::FromCallable([&](TObject* sender) {
        EXPECT_EQ(sender, open);
        // Checked inside the handler: the drop-downs must be closed before the command runs, so a
        // command may open windows or menus of its own.
        EXPECT_EQ(Menus().LevelCount(), 0);
        ++opens;
    }));
    const TPoint file = BarItemCenter(0);
    desktop->Click(file.X, file.Y);
    Pump();
    ClickOn(Menus().Level(0), 1);
    EXPECT_EQ(opens, 1);
    // Alt+F, then O (mnemonic).
    Key('F', kmAlt);
    ASSERT_EQ(Menus().LevelCount(), 1);
    // Opening by keyboard selects the first entry at once, unlike F10 further down, which only
    // enters the bar.
    EXPECT_EQ(Menus().Level(0).selected, 0);
    desktop->TypeText("o");
    Pump();
    EXPECT_EQ(opens, 2);
    // F10, Down, Down, Enter.
    Key(VK_F10);
    EXPECT_TRUE(Menus().IsTracking());
    EXPECT_EQ(Menus().LevelCount(), 0);
    // The first Down opens File with New selected and the second moves on to Open, which is why
    // two are needed before Enter.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(opens, 3);
    EXPECT_FALSE(Menus().IsTracking());
}

// The same keys are pressed twice, once with no menu open and once with File dropped down. Only
// the first press may reach the item.
TEST_F(FormFixture, ShortCutsAreDispatchedFromTheFormWhileNoMenuIsOpen) {
    MakeForm(false);
    form->Show();
    Pump();
    int cuts = 0;
    menu->Items()->Items(1)->Items(0)->SetOnClick(TNotifyEvent::FromCallable([&](TObject*) { ++cuts; }));
    Key('X', kmCtrl);
    EXPECT_EQ(cuts, 1);
    const TPoint file = BarItemCenter(0);
    desktop->Click(file.X, file.Y);
    Pump();
    Key('X', kmCtrl); // the open menu takes the keys
    EXPECT_EQ(cuts, 1);
}

TEST_F(FormFixture, HidingATopLevelItemRemovesItFromTheBar) {
    MakeForm(false);
    form->Show();
    Pump();
    ASSERT_EQ(Bar().slots.size(), 3u);
    menu->Items()->Items(0)->SetVisible(false);
    Pump();
    ASSERT_EQ(Bar().slots.size(), 2u);
    // Slots are numbered anew over the visible items: slot 0 is now Edit, while Items(0) is still
    // the hidden File.
    EXPECT_EQ(Bar().slots[0].item, menu->Items()->Items(1));
}

TEST_F(FormFixture, RightClickOpensTheAutomaticPopupAtTheMouse) {
    MakeForm(false);
    auto* popup = new TPopupMenu(&owner);
    AddItems(popup->Items(), {"Context"});
    form->SetPopupMenu(popup);
    form->Show();
    Pump();
    // Turns client coordinates into screen ones, so the expected corner of the popup is exactly
    // the point clicked.
    const TPoint origin = ClientOrigin(form->Handle());
    desktop->Click(origin.X + 100, origin.Y + 80, MouseButton::Right);
    Pump();
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->PopupComponent(), form);
    TRect r{};
    GetWindowRect(Menus().Level(0).window, &r);
    EXPECT_EQ(r.TopLeft(), Point(origin.X + 100, origin.Y + 80));
    // Closed first, so that the last check can only be about the second click.
    popup->CloseMenu();
    popup->SetAutoPopup(false);
    desktop->Click(origin.X + 100, origin.Y + 80, MouseButton::Right);
    Pump();
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(FormFixture, BarIsDrawnAgainOnDrawMenuBarAndLooksClassic) {
    MakeForm(false);
    form->Show();
    Pump();
    TRect window{};
    GetWindowRect(form->Handle(), &window);
    TRect bar{};
    GetMenuBarRect(form->Handle(), &bar);
    // Menu colour behind the items, menu text in the captions.
    int text = 0;
    // Each comparison adds 0 or 1, so text counts the pixels of the first item that have exactly
    // the menu text colour.
    for (int y = bar.Top; y < bar.Bottom; ++y)
        for (int x = bar.Left; x < bar.Left + Bar().slots[0].rect.Right; ++x)
            text += ScreenPixel(window.Left + x, window.Top + y) == ColorToRGB(clMenuText);
    // A low bound and not an exact count, because the shapes of the letters depend on the font.
    EXPECT_GT(text, 10);
    // Close to the right end of the bar, past the captions, where only the background shows.
    EXPECT_EQ(ScreenPixel(window.Left + bar.Right - 2, window.Top + bar.Top + 2), ColorToRGB(clMenu));
    menu->Items()->Items(2)->SetCaption("Hilfe");
    EXPECT_TRUE(DrawMenuBar(form->Handle()));
    Pump();
    EXPECT_EQ(Bar().slots[2].item->Caption(), "Hilfe");
}

TEST_F(FormFixture, DropDownsAreMeasuredOnceUntilUpdateItems) {
    MakeForm(true);
    form->Show();
    Pump();
    auto openFile = [&] {
        const TPoint file = BarItemCenter(0);
        desktop->Click(file.X, file.Y);
        Pump();
        // Two presses are needed: the first closes the drop-down and returns to the bar, the
        // second leaves the bar, so the next click starts from a closed menu.
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
    };
    auto measures = [&] {
        int n = 0;
        // Counts the log entries for the first item of File; one entry stands for one measuring of
        // that drop-down.
        for (const std::string& e : events) n += e == "measure:&New";
        return n;
    };
    events.clear();
    openFile();
    openFile();
    // Opened twice but measured once: the second opening reuses the stored sizes.
    EXPECT_EQ(measures(), 1);
    // Throws the stored sizes away, so the next opening measures again and the count goes from 1
    // to 2.
    menu->UpdateItems();
    Pump();
    openFile();
    EXPECT_EQ(measures(), 2);
}

TEST_F(FormFixture, AltAloneSelectsTheFirstBarItemAndEscLeaves) {
    MakeForm(false);
    form->Show();
    Pump();
    Key(VK_MENU);
    EXPECT_TRUE(Menus().IsTracking());
    EXPECT_EQ(Menus().LevelCount(), 0);
    // With no drop-down open, Right only moves the selection from File to Edit; Enter then opens
    // it.
    Key(VK_RIGHT);
    Key(VK_RETURN);
    ASSERT_EQ(Menus().LevelCount(), 1);
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(1));
    Key(VK_ESCAPE); // back to the bar
    EXPECT_TRUE(Menus().IsTracking());
    EXPECT_EQ(Menus().LevelCount(), 0);
    Key(VK_ESCAPE);
    EXPECT_FALSE(Menus().IsTracking());
}

TEST_F(FormFixture, ADisabledBarItemsMnemonicEndsTheBarsKeyboardMode) {
    // As a disabled popup item's mnemonic ends the menu: nothing opens and the keys go back.
    MakeForm(false);
    menu->Items()->Items(1)->SetEnabled(false);
    form->Show();
    Pump();
    Key(VK_MENU);
    ASSERT_TRUE(Menus().IsTracking());
    ASSERT_EQ(Menus().LevelCount(), 0);
    // The letter marked in "&Edit", the item disabled above.
    desktop->TypeText("e");
    Pump();
    EXPECT_FALSE(Menus().IsTracking());
    EXPECT_EQ(Menus().LevelCount(), 0);
    // An enabled item's mnemonic still opens its drop-down.
    Key(VK_MENU);
    // Alt has to be pressed again because the disabled item's mnemonic ended the keyboard mode.
    desktop->TypeText("f");
    Pump();
    ASSERT_EQ(Menus().LevelCount(), 1);
    EXPECT_EQ(Menus().Level(0).parent, menu->Items()->Items(0));
}

TEST_F(MenuFixture, ApplicationCreatesFormsReadsThemAndPumps) {
    TApplication app;
    EXPECT_EQ(Application(), &app);
    // Only one application may exist at a time; the failed second one must leave the first in
    // place.
    EXPECT_THROW(TApplication(), EInvalidOperation);
    std::vector<std::string> steps;
    // Must be set before CreateForm, which runs it on each new form. The reader itself attaches
    // OnCreate, so "create" can follow "read" only if the event fires after reading.
    app.SetFormReader([&](TForm& f) {
        steps.push_back("read");
        f.SetCaption("Read from its form file");
        f.SetOnCreate(TNotifyEvent::FromCallable([&](TObject*) { steps.push_back("create"); }));
    });
    TForm* first = nullptr;
    TForm* second = nullptr;
    app.CreateForm(first);
    app.CreateForm(second);
    // The first form created becomes the main form, and a later one does not replace it.
    EXPECT_EQ(app.MainForm(), first);
    EXPECT_EQ(first->Caption(), "Read from its form file");
    EXPECT_EQ(steps, (std::vector<std::string>{"read", "create", "read", "create"}));
    EXPECT_EQ(first->Owner(), &app);
    // An exception that escapes a handler is shown and the pump goes on.
    std::string shown;
    app.SetOnException(TExceptionEvent::FromCallable([&](TObject*, const std::exception& e) { shown = e.what(); }));
    auto* popup = new TPopupMenu(&owner);
    AddItems(popup->Items(), {"Boom"});
    popup->Items()->Items(0)->SetOnClick(TNotifyEvent::FromCallable([](TObject*) { throw EInvalidOperation("boom"); }));
    first->Show();
    popup->Popup(10, 10);
    app.ProcessMessages();
    Key(VK_DOWN);
    // Followed by the application's own ProcessMessages, so that the handler throws inside the
    // pump that passes exceptions to OnException.
    desktop->PressKey(VK_RETURN);
    app.ProcessMessages();
    EXPECT_EQ(shown, "boom");
    // Closing the main form ends the application.
    first->Close();
    EXPECT_TRUE(app.Terminated());
    // Must return at once, since the application has terminated already; a Run that waited for
    // messages would hang the test.
    app.Run();
}

// The application owns the form, so leaving the inner block destroys both and fires the event.
TEST_F(MenuFixture, OnDestroyFiresWhileTheFormIsWhole) {
    std::vector<std::string> steps;
    {
        TApplication app;
        TForm* form = nullptr;
        app.CreateForm(form);
        // The pointer is captured by value because the variable form goes out of scope before the
        // application declared above it is destroyed, and the handler runs only then. The list
        // steps lies outside the block and may be captured by reference.
        form->SetOnDestroy(TNotifyEvent::FromCallable([&steps, form](TObject* sender) {
            EXPECT_EQ(sender, form);
            // Holds only while the object is still a complete TForm. Fired from a base class
            // destructor, the event would find the derived part gone.
            EXPECT_TRUE(Is<TForm>(sender));
            steps.push_back("destroy");
        }));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"destroy"}));
}
