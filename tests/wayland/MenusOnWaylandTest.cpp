// Menus on a Wayland compositor, in this process: a popup opened at the output's edge is flipped
// by the compositor to stay on it and the level follows, with its pixels where it went; Escape
// closes it.
#include "tests/wayland/SwayClient.h"
#include "tests/wayland/WaylandDesktopParts.h"
#include "tests/x11/XServer.h"

#include "platform/backends/wayland/WaylandBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

namespace vb::test {
namespace {

// Drives a desktop and application living in the test process against the running sway session,
// and checks two views against each other: the toolkit's own (window rectangles, menu levels, the
// desktop's screenshot) and the compositor's (its toplevel rectangle and the output's screenshot).
// The fixture tests build a form with a popup menu, pump until sway lists the toplevel, then let a
// child process type the keys while this process keeps pumping to handle them. Rectangles pass
// from one view to the other by the offset between the form's two positions. The last test needs
// no session and uses the backend alone.
class MenusOnWayland : public ::testing::Test, protected WaylandDesktopParts {
protected:
    // Fatal gtest assertions cannot be used in a constructor, so outside a session this returns
    // with desktop and app unset. Each test of the fixture therefore asserts InSwaySession()
    // before it touches either.
    MenusOnWayland() {
        if (!InSwaySession()) return;
        desktop = CreateWaylandDesktop();
        app = std::make_unique<TApplication>();
    }
    // Runs after a failed assertion too, and after the early return above, when no desktop was
    // created.
    ~MenusOnWayland() override { EndDesktop(); }
    static TRect WindowRect(HWND window) {
        TRect r{};
        GetWindowRect(window, &r);
        return r;
    }

};

TEST_F(MenusOnWayland, APopupAtTheOutputsEdgeIsFlippedOntoItAndClosesOnEscape) {
    ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
    auto* form = new TForm(&owner);
    form->SetCaption("Edge");
    form->SetBorderStyle(bsSingle);
    // Nearly fills the 1024x768 output, so the button stays near its corner wherever sway fits the
    // form: centred, the form starts at 12,14 and leaves the menu only about 60 pixels to the
    // button's right.
    form->SetBounds(0, 0, 1000, 740);
    auto* button = new TButton(&owner);
    button->SetParent(form);
    button->SetBounds(950, 680, 24, 16);
    auto* popup = new TPopupMenu(&owner);
    for (const char* caption : {"First", "Second", "Third", "Fourth"}) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        popup->Items()->Add(item);
    }
    button->SetPopupMenu(popup);
    form->Show();
    button->SetFocus();
    std::optional<TRect> window;
    // The predicate also stores the rectangle, which the translation to output coordinates below
    // relies on.
    ASSERT_TRUE(PumpUntil([&] { return (window = ToplevelRect("velbrant", "Edge")).has_value(); })) << "the form did not show";

    // Shift+F10 opens the button's menu at its top left corner, near the output's bottom right:
    // unflipped it would reach past both edges.
    ChildProcess keys(WtypeCommand({"-M", "shift", "-k", "F10", "-m", "shift"}), {});
    MenuSystem& menus = MenuSystem::Get();
    TRect anchor{};
    GetWindowRect(button->Handle(), &anchor);
    // Level(0) is read only once a level exists. Waiting on the position, not just the count,
    // gives the compositor's placement time to reach the level; the 1 allows a pixel of overlap,
    // so an anchor at 950,680 accepts a right edge up to 951 and a bottom up to 681.
    ASSERT_TRUE(PumpUntil([&] {
        if (menus.LevelCount() != 1) return false;
        const TRect r = WindowRect(menus.Level(0).window);
        return r.Right <= anchor.Left + 1 && r.Bottom <= anchor.Top + 1;
    })) << "the menu did not open flipped up and to the left of " << anchor.Left << "," << anchor.Top << ": levels "
         << menus.LevelCount() << (menus.LevelCount() ? " at " + std::to_string(WindowRect(menus.Level(0).window).Left) + "," +
                                                            std::to_string(WindowRect(menus.Level(0).window).Top)
                                                      : std::string());
    keys.Wait(std::chrono::milliseconds(5000));
    const TRect menu = WindowRect(menus.Level(0).window);
    TRect formRect{};
    GetWindowRect(form->Handle(), &formRect);
    // With the form at 0,0 on the desktop and at 12,14 on the output, a menu at 850,600 is
    // expected at 862,614.
    const TRect onOutput = OffsetRect(menu, window->Left - formRect.Left, window->Top - formRect.Top);
    EXPECT_GE(onOutput.Left, 0);
    EXPECT_GE(onOutput.Top, 0);
    EXPECT_LE(onOutput.Right, 1024);
    EXPECT_LE(onOutput.Bottom, 768);
    // Its pixels are where the compositor put it.
    const Surface expected = Crop(desktop->Screenshot(), menu);
    std::string difference = "never compared";
    // The result is not needed: difference keeps the last mismatch, or is empty once the pixels
    // agree.
    WaitUntil(
        [&] {
            difference = Difference(Crop(Screenshot(), onOutput), expected);
            return difference.empty();
        },
        [&] { Pump(); }, std::chrono::milliseconds(10000));
    EXPECT_EQ(difference, "");

    ChildProcess escape(WtypeCommand({"-k", "Escape"}), {});
    EXPECT_TRUE(PumpUntil([&] { return menus.LevelCount() == 0; })) << "Escape did not close the menu";
    escape.Wait(std::chrono::milliseconds(5000));
    // A Wayland protocol error ends the connection, so this also catches a popup request the
    // compositor rejected.
    EXPECT_TRUE(WaylandBackendOf(*desktop)->Connected());
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {

// On an output of scale 2 (the session sway-session.sh starts with VB_SWAY_SCALE=2) the desktop
// has twice the density, and windows and menus show their pixels one to one in buffers of scale
// 2, placed in the compositor's units.
TEST_F(MenusOnWayland, OnAnOutputOfScaleTwoWindowsAndMenusShowTheirPixelsOneToOne) {
    ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
    // Must follow the session assertion, since it dereferences desktop.
    if (WaylandBackendOf(*desktop)->Scale() != 2) GTEST_SKIP() << "the output's scale is not 2";
    // Twice the usual 96.
    EXPECT_EQ(desktop->PixelsPerInch(), 192);
    auto* form = new TForm(&owner);
    form->SetCaption("Scaled");
    form->SetBorderStyle(bsSingle);
    form->SetBounds(0, 0, 600, 400);
    auto* button = new TButton(&owner);
    button->SetParent(form);
    button->SetBounds(100, 100, 80, 40);
    auto* popup = new TPopupMenu(&owner);
    for (const char* caption : {"First", "Second", "Third"}) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        popup->Items()->Add(item);
    }
    button->SetPopupMenu(popup);
    form->Show();
    button->SetFocus();
    std::optional<TRect> window;
    ASSERT_TRUE(PumpUntil([&] { return (window = ToplevelRect("velbrant", "Scaled")).has_value(); })) << "the form did not show";
    // sway's rectangles are in its units, half the desktop's pixels.
    EXPECT_EQ(window->Width(), 300);
    EXPECT_EQ(window->Height(), 200);
    TRect formRect{};
    GetWindowRect(form->Handle(), &formRect);
    // Only the position is doubled, as the size already comes from the desktop in pixels: 100,50
    // in sway's units becomes 200,100, still 600x400.
    const TRect formOnOutput = Bounds(window->Left * 2, window->Top * 2, formRect.Width(), formRect.Height());
    std::string difference = "never compared";
    WaitUntil(
        [&] {
            difference = Difference(Crop(Screenshot(), formOnOutput), Crop(desktop->Screenshot(), formRect));
            return difference.empty();
        },
        [&] { Pump(); }, std::chrono::milliseconds(10000));
    EXPECT_EQ(difference, "") << "the form";

    ChildProcess keys(WtypeCommand({"-M", "shift", "-k", "F10", "-m", "shift"}), {});
    MenuSystem& menus = MenuSystem::Get();
    ASSERT_TRUE(PumpUntil([&] { return menus.LevelCount() == 1; })) << "Shift+F10 opened no menu";
    keys.Wait(std::chrono::milliseconds(5000));
    const TRect menu = WindowRect(menus.Level(0).window);
    // formOnOutput is already in pixels, so the menu's offset is not scaled again.
    const TRect menuOnOutput = OffsetRect(menu, formOnOutput.Left - formRect.Left, formOnOutput.Top - formRect.Top);
    WaitUntil(
        [&] {
            difference = Difference(Crop(Screenshot(), menuOnOutput), Crop(desktop->Screenshot(), menu));
            return difference.empty();
        },
        [&] { Pump(); }, std::chrono::milliseconds(10000));
    EXPECT_EQ(difference, "") << "the menu";
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {

TEST(WaylandBackend, TheErrorForADisplayThatDoesNotExistNamesIt) {
    try {
        WaylandBackend backend({"velbrant-no-such-display"});
        // FAIL returns from the test, so the availability check below runs only after the expected
        // exception.
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot connect to the Wayland display velbrant-no-such-display");
    }
    // The probe reports the same missing display by its result instead of an exception.
    EXPECT_FALSE(WaylandDisplayAvailable("velbrant-no-such-display"));
}

} // namespace
} // namespace vb::test
