// The sample form's menus in real windows under Xvfb, driven from outside with xdotool and read
// back from the root window: the same scenario headless and on X11 gives the same pixels inside
// every menu window; the grab keeps other programs' windows from taking a click meant to close
// the menu; the keyboard reaches the menus; a compositing manager blends translucent menus.
#include "tests/x11/FormSession.h"

#include "platform/gdi/SurfaceDC.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vb::test {
namespace {

class MenusOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            server = std::make_unique<XServer>();
        } catch (const std::exception& e) {
            // Never a silent skip: a machine that cannot run the server fails these tests.
            FAIL() << "cannot start the X server for the test: " << e.what();
        }
    }

    // Runs a scenario on a headless desktop and then on the X server; returns both runs' shots.
    struct Runs {
        std::vector<MenuWindowShot> headless, x11;
        std::vector<std::string> headlessRan, x11Ran;
    };
    Runs Both(const std::function<void(FormSession&)>& scenario, bool headlessOpacity = false) {
        Runs runs;
        {
            FormSession s(nullptr, headlessOpacity);
            scenario(s);
            runs.headless = s.ShootMenus();
            runs.headlessRan = s.Ran();
        }
        {
            FormSession s(server.get());
            scenario(s);
            runs.x11 = s.ShootMenus();
            runs.x11Ran = s.Ran();
        }
        return runs;
    }

    std::unique_ptr<XServer> server;
};

// A right click on the tool panel opens the tool menu where the pointer is.
constexpr TPoint kToolPanel{60, 120};

TEST_F(MenusOnX11, TheToolMenuPopupHasTheHeadlessPixels) {
    const Runs runs = Both([](FormSession& s) {
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; })) << "the tool menu did not open";
    });
    ASSERT_EQ(runs.x11.size(), 1u);
    EXPECT_EQ(CompareShots(runs.x11, runs.headless), "");
}

// The second opening of an unchanged menu maps the first picture its last opening showed (not
// the hovered item it closed with), and a first opening the picture painted ahead; a menu changed
// since opens the usual way. All show the headless pixels.
TEST_F(MenusOnX11, AnOpeningAgainShowsTheKeptFirstPictureOnlyWhileNothingChanged) {
    auto reopen = [](FormSession& s) {
        s.Keys({"Escape"});
        ASSERT_TRUE(s.PumpUntil([&] { return !s.Tracking(); })) << "Escape left the menu open";
        // A press soon after the last would make a double click.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; })) << "the tool menu did not open again";
        s.Settle();
    };
    std::uint64_t shownUnchanged = 0, shownChanged = 0;
    const Runs unchanged = Both([&](FormSession& s) {
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
        s.MoveTo(s.ItemCentre(0, "mnuCopy"));
        ASSERT_TRUE(s.PumpUntil([&] { return MenuSystem::Get().Level(0).selected >= 0; })) << "no item was selected";
        s.MoveTo(kToolPanel);
        ASSERT_TRUE(s.PumpUntil([&] { return MenuSystem::Get().Level(0).selected < 0; }));
        reopen(s);
        if (s.X11()) shownUnchanged = s.X11()->Statistics().keptPicturesShown;
    });
    EXPECT_EQ(CompareShots(unchanged.x11, unchanged.headless), "");
    EXPECT_EQ(shownUnchanged, 1u) << "the second opening did not map the kept picture";
    const Runs changed = Both([&](FormSession& s) {
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
        s.Find<TMenuItem>("mnuCopy")->SetCaption("Copy twice");
        s.Settle();
        reopen(s);
        if (s.X11()) shownChanged = s.X11()->Statistics().keptPicturesShown;
    });
    EXPECT_EQ(CompareShots(changed.x11, changed.headless), "");
    EXPECT_EQ(shownChanged, 0u);

    // Painted ahead while idle (as the application does once the form shows), the first opening
    // maps that picture at once.
    std::uint64_t shownFirst = 0;
    const Runs ahead = Both([&](FormSession& s) {
        s.Find<TPopupMenu>("ToolMenu")->PaintAhead();
        s.Settle();
        EXPECT_EQ(s.Levels(), 0) << "painting ahead showed a menu";
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
        s.Settle();
        if (s.X11()) shownFirst = s.X11()->Statistics().keptPicturesShown;
    });
    EXPECT_EQ(CompareShots(ahead.x11, ahead.headless), "");
    EXPECT_EQ(shownFirst, 1u) << "the first opening did not map the picture painted ahead";
}

TEST_F(MenusOnX11, AHoveredItemHasTheHeadlessPixels) {
    const Runs runs = Both([](FormSession& s) {
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
        s.MoveTo(s.ItemCentre(0, "mnuCopy"));
        ASSERT_TRUE(s.PumpUntil([&] { return MenuSystem::Get().Level(0).selected >= 0; })) << "no item was selected";
    });
    EXPECT_EQ(CompareShots(runs.x11, runs.headless), "");
}

TEST_F(MenusOnX11, AMainMenuDropDownWithItsRightBarHasTheHeadlessPixels) {
    const Runs runs = Both([](FormSession& s) {
        s.ClickAt(s.BarItemCentre(0));
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; })) << "the drop-down did not open";
    });
    ASSERT_EQ(runs.x11.size(), 1u);
    EXPECT_EQ(CompareShots(runs.x11, runs.headless), "");
}

TEST_F(MenusOnX11, AFlatMenuWithCutCornersHasTheHeadlessPixelsAndShape) {
    const auto flat = [](FormSession& s) {
        MenuEffects = TMenuEffects{meCutCorners}; // each session's desktop starts without effects
        s.Find<TKvBarPopupMenu>("ToolMenu")->SetFlatMenu(true);
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
    };
    const Runs runs = Both(flat);
    ASSERT_EQ(runs.headless.size(), 1u);
    ASSERT_TRUE(runs.headless[0].region) << "the flat menu has no region headless";
    EXPECT_EQ(CompareShots(runs.x11, runs.headless), "");

    // The server's bounding shape of the menu window is the region the headless desktop reports.
    FormSession s(server.get());
    flat(s);
    const NativeWindow native = s.GetDesktop().NativeWindowOf(s.LevelWindow(0));
    ASSERT_NE(native, 0u);
    const Region shape = server->BoundingShape(static_cast<xcb_window_t>(native));
    EXPECT_TRUE(Region::Combine(shape, *runs.headless[0].region, CombineOp::Xor).IsEmpty())
        << "the X shape has " << shape.Rects().size() << " rectangles, bounds " << shape.Bounds().Width() << "x"
        << shape.Bounds().Height();
    EXPECT_EQ(server->CardinalProperty(static_cast<xcb_window_t>(native), "_NET_WM_WINDOW_TYPE"),
              std::vector<std::uint32_t>{server->Atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")});
}

TEST_F(MenusOnX11, AClickInAnotherProgramsWindowClosesTheMenuAndRunsNothing) {
    FormSession s(server.get());
    // Another client's window, over part of the form.
    const TRect other = Bounds(300, 200, 300, 200);
    server->MakeWindow(other, 0x3366CC);
    s.ClickAt(kToolPanel, MouseButton::Right);
    ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
    ASSERT_TRUE(s.X11()->Grabbed()) << "the tracking menu holds no grab";
    const HWND drop = s.LevelWindow(0);
    const NativeWindow native = s.GetDesktop().NativeWindowOf(drop);
    EXPECT_EQ(server->CardinalProperty(static_cast<xcb_window_t>(native), "WM_TRANSIENT_FOR"),
              std::vector<std::uint32_t>{static_cast<std::uint32_t>(s.GetDesktop().NativeWindowOf(s.Form()->Handle()))});

    s.ClickAt({450, 300});
    ASSERT_TRUE(s.PumpUntil([&] { return !s.Tracking(); })) << "the menu stayed open";
    EXPECT_TRUE(s.Ran().empty()) << s.Ran().front() << " ran";
    EXPECT_FALSE(s.X11()->Grabbed());
    // The other window shows again where the menu was not, and was not covered by anything of ours.
    EXPECT_EQ(server->RootImage(Bounds(450, 300, 1, 1)).At(0, 0), 0x3366CCu);
}

TEST_F(MenusOnX11, EscapeClosesTheMenuAndReleasesTheGrab) {
    FormSession s(server.get());
    s.ClickAt(kToolPanel, MouseButton::Right);
    ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
    EXPECT_TRUE(s.X11()->Grabbed());
    EXPECT_TRUE(server->PointerGrabbedElsewhere()) << "the server knows of no grab";
    s.Keys({"Escape"});
    ASSERT_TRUE(s.PumpUntil([&] { return !s.Tracking(); })) << "Escape left the menu open";
    EXPECT_FALSE(s.X11()->Grabbed());
    s.X11()->Sync();
    EXPECT_FALSE(server->PointerGrabbedElsewhere()) << "the server still holds the grab";
    EXPECT_TRUE(s.Ran().empty());
}

TEST_F(MenusOnX11, TheGrabGoesWhenTheProgramEndsWithAMenuOpen) {
    {
        FormSession s(server.get());
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
        ASSERT_TRUE(server->PointerGrabbedElsewhere());
    }
    // The server handles the other connection's last requests in its own time.
    EXPECT_TRUE(WaitUntil([&] { return !server->PointerGrabbedElsewhere(); }, nullptr, std::chrono::milliseconds(2000)))
        << "the grab outlived the desktop";
}

TEST_F(MenusOnX11, AnItemRunByClickReleasesTheGrabBeforeItRuns) {
    FormSession s(server.get());
    bool grabbedWhileRunning = true;
    s.Find<TMenuItem>("mnuCopy")->SetOnClick(
        TNotifyEvent::FromCallable([&](TObject*) {
            s.X11()->Sync();  // what the program sent before the item ran has been handled
            grabbedWhileRunning = server->PointerGrabbedElsewhere();
        }));
    s.ClickAt(kToolPanel, MouseButton::Right);
    ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
    s.ClickAt(s.ItemCentre(0, "mnuCopy"));
    ASSERT_TRUE(s.PumpUntil([&] { return !s.Tracking() && !grabbedWhileRunning; })) << "the item ran with the grab held";
}

TEST_F(MenusOnX11, AKeyboardWalkRunsTheItemItRunsHeadless) {
    const Runs runs = Both([](FormSession& s) {
        s.Keys({"alt+f"});
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; })) << "Alt+F opened no drop-down";
        s.Keys({"Down", "Return"});
        ASSERT_TRUE(s.PumpUntil([&] { return !s.Ran().empty(); })) << "Return ran no item";
    });
    ASSERT_EQ(runs.headlessRan.size(), 1u);
    EXPECT_EQ(runs.x11Ran, runs.headlessRan);
}

TEST_F(MenusOnX11, ACompositingManagerBlendsATranslucentMenuAndOpaqueWithout) {
    const auto translucent = [](FormSession& s) {
        s.Find<TKvBarPopupMenu>("ToolMenu")->SetMenuAlpha(128);
        s.ClickAt(kToolPanel, MouseButton::Right);
        ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
    };
    std::vector<MenuWindowShot> blended, opaque;
    {
        FormSession h(nullptr, true);
        translucent(h);
        blended = h.ShootMenus();
    }
    {
        FormSession h(nullptr, false);
        translucent(h);
        opaque = h.ShootMenus();
    }
    ASSERT_EQ(blended.size(), 1u);
    ASSERT_NE(CompareShots(blended, opaque), "") << "the headless run did not blend";

    FormSession s(server.get());
    {
        ChildProcess compositor = server->Start({"xcompmgr"});
        ASSERT_TRUE(s.PumpUntil([&] { return s.GetDesktop().SupportsOpacity(); })) << "xcompmgr did not take _NET_WM_CM_S0";
        translucent(s);
        // The compositing manager paints a moment later.
        std::string difference;
        const bool same = WaitUntil(
            [&] {
                difference = CompareShots(s.ShootMenus(), blended, 2);
                return difference.empty();
            },
            [&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, std::chrono::milliseconds(3000));
        EXPECT_TRUE(same) << difference;
        s.Keys({"Escape"});
        ASSERT_TRUE(s.PumpUntil([&] { return !s.Tracking(); }));
    }
    // The compositing manager is gone: the same menu is opaque.
    ASSERT_TRUE(s.PumpUntil([&] { return !s.GetDesktop().SupportsOpacity(); }));
    s.ClickAt(kToolPanel, MouseButton::Right);
    ASSERT_TRUE(s.PumpUntil([&] { return s.Levels() == 1; }));
    std::string difference;
    const bool same = WaitUntil(
        [&] {
            difference = CompareShots(s.ShootMenus(), opaque);
            return difference.empty();
        },
        [&] { s.Pump(); }, std::chrono::milliseconds(3000));
    EXPECT_TRUE(same) << difference;
}

} // namespace
} // namespace vb::test
