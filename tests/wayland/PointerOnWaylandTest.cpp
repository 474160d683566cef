// The pointer on a Wayland compositor, from a virtual pointer of the test's own (a client of the
// same sway, as a mouse would be): a click on a button presses it; a click on a bar item opens its
// drop-down and a click on an item runs it; a tall menu the compositor cuts to the output scrolls under the wheel; a click on
// the bare output ends the popup chain (popup_done) and closes every menu, running nothing.
#include "tests/wayland/SwayClient.h"
#include "tests/wayland/WaylandDesktopParts.h"
#include "tests/wayland/VirtualPointer.h"
#include "tests/x11/XServer.h"

#include "platform/backends/wayland/WaylandBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/InputState.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <string>
#include <vector>

namespace vb::test {
namespace {

class PointerOnWayland : public ::testing::Test, protected WaylandDesktopParts {
protected:
    void SetUp() override {
        ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
        if (desktopHeight > 0) {
            // A desktop taller than the output, as the client sees one whose window sits on a
            // smaller output than the first: the compositor alone knows the edge it must keep to.
            DesktopOptions options;
            options.height = desktopHeight;
            desktop = std::make_unique<Desktop>(std::make_unique<WaylandBackend>(), options);
        } else {
            desktop = CreateWaylandDesktop();
        }
        app = std::make_unique<TApplication>();
        pointer = std::make_unique<VirtualPointer>();
        // The seat has a pointer now: the backend takes it before anything moves.
        WaylandBackendOf(*desktop)->Sync();
        Pump();

        form = new TForm(&owner);
        form->SetCaption("Pointer");
        form->SetBorderStyle(bsSingle);
        form->SetBounds(0, formTop, 480, 360);
        auto* bar = new TMainMenu(&owner);
        auto* file = Item(bar->Items(), "&File", false);
        Item(file, "&Open");
        auto* recent = Item(file, "&Recent", false);
        for (const char* caption : {"One", "Two", "Three"}) Item(recent, caption);
        Item(file, "E&xit");
        form->SetMenu(bar);
        button = new TButton(&owner);
        button->SetParent(form);
        button->SetCaption("Press");
        button->SetBounds(300, 200, 90, 28);
        button->SetOnClick(TNotifyEvent::FromCallable([this](TObject*) { ran.push_back("Press"); }));
        tall = new TPopupMenu(&owner);
        for (int i = 0; i < 120; ++i) Item(tall->Items(), "Item " + std::to_string(i + 1));
        form->SetPopupMenu(tall);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return (window = ToplevelRect("velbrant", "Pointer")).has_value(); })) << "the form did not show";
        GetWindowRect(form->Handle(), &formRect);
    }
    void TearDown() override {
        if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
        pointer.reset();
        EndDesktop();
    }

    // An item whose click is noted in ran, unless it only opens a submenu.
    TMenuItem* Item(TMenuItem* parent, const std::string& caption, bool runs = true) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        if (runs) item->SetOnClick(TNotifyEvent::FromCallable([this, caption](TObject*) { ran.push_back(caption); }));
        parent->Add(item);
        return item;
    }
    // Where a point of the desktop's screen is on the output: windows keep their places relative
    // to the form, which the compositor put where sway says.
    TPoint OnOutput(TPoint p) const { return {p.X - formRect.Left + window->Left, p.Y - formRect.Top + window->Top}; }
    TRect OnOutput(const TRect& r) const { return OffsetRect(r, window->Left - formRect.Left, window->Top - formRect.Top); }
    static TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    static TPoint ItemCentre(int level, int slot) { return Centre(MenuSystem::Get().OpenItemScreenRect(level, slot)); }
    static TRect WindowRect(HWND w) {
        TRect r{};
        GetWindowRect(w, &r);
        return r;
    }
    // Moves the pointer over a point of the desktop's screen and waits until the program has it
    // there: the compositor may still be placing a window that just mapped, and it tells the
    // program where the pointer is over it once it has.
    void MoveTo(TPoint at) {
        pointer->MoveTo(OnOutput(at));
        TPoint seen{};
        EXPECT_TRUE(PumpUntil([&] { return GetCursorPos(&seen) && seen == at; }))
            << "the pointer did not reach " << at.X << "," << at.Y << " (it is at " << seen.X << "," << seen.Y << ")";
    }
    // A click there, and the program handles what the compositor sent for it.
    void ClickAt(TPoint at, unsigned button = BTN_LEFT) {
        MoveTo(at);
        pointer->Press(button);
        pointer->Release(button);
        Pump();
    }

    int desktopHeight = 0;  // 0: the output's
    int formTop = 0;        // where the form is on the desktop (the compositor places it on the output)
    std::unique_ptr<VirtualPointer> pointer;
    TForm* form = nullptr;
    TPopupMenu* tall = nullptr;
    TButton* button = nullptr;
    std::optional<TRect> window;
    TRect formRect{};
    std::vector<std::string> ran;
};

TEST_F(PointerOnWayland, AClickOnAButtonPressesIt) {
    ClickAt(Centre(WindowRect(button->Handle())));
    EXPECT_TRUE(PumpUntil([&] { return !ran.empty(); })) << "the click did not press the button";
    EXPECT_EQ(ran, std::vector<std::string>{"Press"});
}

TEST_F(PointerOnWayland, AClickOnABarItemOpensItsDropDownAndAClickOnAnItemRunsIt) {
    MenuSystem& menus = MenuSystem::Get();
    const TRect file = menus.BarItemScreenRect(form->Handle(), 0);
    ASSERT_FALSE(file.IsEmpty()) << "the form shows no menu bar";
    ClickAt(Centre(file));
    ASSERT_TRUE(PumpUntil([&] { return menus.LevelCount() == 1 && WindowRect(menus.Level(0).window).Width() > 0; }))
        << "the click opened no drop-down";
    // The drop-down hangs from the bar item, where the compositor placed it.
    EXPECT_EQ(WindowRect(menus.Level(0).window).Top, file.Bottom);
    ClickAt(ItemCentre(0, 0));
    EXPECT_TRUE(PumpUntil([&] { return !ran.empty() && menus.LevelCount() == 0; })) << "the click ran no item";
    EXPECT_EQ(ran, std::vector<std::string>{"&Open"});
    EXPECT_EQ(WaylandBackendOf(*desktop)->Statistics().popupsDone, 0u);
    EXPECT_TRUE(WaylandBackendOf(*desktop)->Connected());
}

class PointerOnWaylandTallDesktop : public PointerOnWayland {
protected:
    PointerOnWaylandTallDesktop() {
        desktopHeight = 1600;
        // Low enough that the menu the compositor moves up stays on the desktop's screen, whose
        // screenshot has its pixels.
        formTop = 400;
    }
};

TEST_F(PointerOnWaylandTallDesktop, ATallMenuTheCompositorCutsToTheOutputScrollsUnderTheWheel) {
    MenuSystem& menus = MenuSystem::Get();
    // A right click opens the form's menu of 120 items, taller than the output: the compositor
    // slides it to the output's top and cuts it there, and the level takes the height it is given
    // and scrolls.
    ClickAt({formRect.Left + 100, formRect.Top + 200}, BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] {
        if (menus.LevelCount() != 1) return false;
        const TRect r = OnOutput(WindowRect(menus.Level(0).window));
        return r.Top >= 0 && r.Bottom <= 768 && r.Width() > 0;
    })) << "the compositor did not put the menu on the output";
    ASSERT_TRUE(menus.Level(0).scrolls);
    const TRect menu = OnOutput(WindowRect(menus.Level(0).window));
    EXPECT_GT(menu.Height(), 700) << "the menu was cut to less than the output offers";
    // Its pixels are the desktop's where the compositor put it, with the height it was given. The
    // pointer waits in the output's corner meanwhile: the compositor draws it into the output.
    const auto shownAsOnTheDesktop = [&] {
        pointer->MoveTo({8, 8});
        std::string difference = "never compared";
        WaitUntil(
            [&] {
                difference = Difference(Crop(Screenshot(), menu), Crop(desktop->Screenshot(), WindowRect(menus.Level(0).window)));
                return difference.empty();
            },
            [&] { Pump(); }, std::chrono::milliseconds(10000));
        return difference;
    };
    EXPECT_EQ(shownAsOnTheDesktop(), "") << "the cut menu";

    // Three notches of the wheel over it scroll it down, and its pixels follow.
    MoveTo(Centre(WindowRect(menus.Level(0).window)));
    ASSERT_EQ(menus.Level(0).scroll, 0);
    pointer->Wheel(3);
    EXPECT_TRUE(PumpUntil([&] { return menus.Level(0).scroll > 0; })) << "the wheel did not scroll the menu";
    const int scrolled = menus.Level(0).scroll;
    EXPECT_EQ(shownAsOnTheDesktop(), "") << "the scrolled menu";
    // And back up.
    MoveTo(Centre(WindowRect(menus.Level(0).window)));
    pointer->Wheel(-3);
    EXPECT_TRUE(PumpUntil([&] { return menus.Level(0).scroll < scrolled; })) << "the wheel did not scroll the menu back";
    EXPECT_TRUE(ran.empty());
}

TEST_F(PointerOnWayland, AClickOnTheBareOutputEndsThePopupChainAndClosesEveryMenu) {
    MenuSystem& menus = MenuSystem::Get();
    ClickAt(Centre(menus.BarItemScreenRect(form->Handle(), 0)));
    ASSERT_TRUE(PumpUntil([&] { return menus.LevelCount() == 1 && WindowRect(menus.Level(0).window).Width() > 0; }))
        << "the click opened no drop-down";
    // A click on Recent opens its submenu, a popup of the drop-down's.
    ClickAt(ItemCentre(0, 1));
    ASSERT_TRUE(PumpUntil([&] { return menus.LevelCount() == 2 && WindowRect(menus.Level(1).window).Width() > 0; }))
        << "the click opened no submenu";
    // The output's corner shows none of our windows: the compositor ends the grab there.
    ASSERT_FALSE(window->Contains({8, 8}));
    pointer->Click({8, 8}, BTN_LEFT);
    EXPECT_TRUE(PumpUntil([&] { return menus.LevelCount() == 0; })) << "the click outside left menus open";
    EXPECT_EQ(WaylandBackendOf(*desktop)->Statistics().popupsDone, 1u);
    EXPECT_TRUE(ran.empty()) << "the click outside ran " << ran.front();
    EXPECT_TRUE(WaylandBackendOf(*desktop)->Connected());
    // The pointer works on after the chain ended: the bar opens its drop-down again.
    ClickAt(Centre(menus.BarItemScreenRect(form->Handle(), 0)));
    EXPECT_TRUE(PumpUntil([&] { return menus.LevelCount() == 1; })) << "the bar no longer opens its drop-down";
}

} // namespace
} // namespace vb::test
