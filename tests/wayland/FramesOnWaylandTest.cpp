// A form's frame on a Wayland compositor: in the classic look the desktop draws it and asks the
// compositor for none (sway marks such a window "csd"); in any other look it asks for the
// compositor's, and where that is granted the surface shows only the client area and the menu
// bar, with menus placed against them. Going back to the classic look brings the desktop's frame back.
#include "tests/wayland/SwayClient.h"
#include "tests/wayland/WaylandDesktopParts.h"
#include "tests/wayland/VirtualPointer.h"
#include "tests/x11/XServer.h"

#include "platform/backends/wayland/WaylandBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"
#include "platform/look/SchemeChoice.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/InputState.h"
#include "platform/windows/Painting.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <cstdlib>

namespace vb::test {
namespace {

class FramesOnWayland : public ::testing::Test, protected WaylandDesktopParts {
protected:
    void SetUp() override {
        ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
        desktop = CreateWaylandDesktop();
        app = std::make_unique<TApplication>();
    }
    void TearDown() override { EndDesktop(); }
    // Waits until the output shows at rect what the desktop shows at from; the last difference.
    std::string WaitForPixels(const TRect& rect, const TRect& from) {
        std::string difference = "never compared";
        WaitUntil(
            [&] {
                difference = Difference(Crop(Screenshot(), rect), Crop(desktop->Screenshot(), from));
                return difference.empty();
            },
            [&] { Pump(); }, std::chrono::milliseconds(10000));
        return difference;
    }
    static TRect WindowRect(HWND window) {
        TRect r{};
        GetWindowRect(window, &r);
        return r;
    }
    static TRect ClientOnScreen(HWND window) {
        TRect client{};
        GetClientRect(window, &client);
        TPoint origin{};
        ClientToScreen(window, &origin);
        return Bounds(origin.X, origin.Y, client.Width(), client.Height());
    }

};

TEST_F(FramesOnWayland, InTheDesktopLookTheCompositorFramesTheFormAndItShowsItsClientArea) {
    SystemLook look = BuiltInLook("dark");
    look.DesktopFrames = true;
    desktop->SetLook(look);
    auto* form = new TForm(&owner);
    form->SetCaption("Framed");
    form->SetBorderStyle(bsSingle);
    form->SetBounds(0, 0, 420, 300);
    auto* button = new TButton(&owner);
    button->SetParent(form);
    button->SetCaption("Menu");
    button->SetBounds(40, 40, 90, 28);
    auto* popup = new TPopupMenu(&owner);
    for (const char* caption : {"First", "Second", "Third"}) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        popup->Items()->Add(item);
    }
    button->SetPopupMenu(popup);
    auto* bar = new TMainMenu(&owner);
    for (const char* caption : {"&File", "&Help"}) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        bar->Items()->Add(item);
        auto* child = new TMenuItem(&owner);
        child->SetCaption("&About");
        item->Add(child);
    }
    form->SetMenu(bar);
    form->Show();
    button->SetFocus();
    const TRect whole = WindowRect(form->Handle());
    TRect barRect{};
    ASSERT_TRUE(GetMenuBarRect(form->Handle(), &barRect)) << "the form shows no menu bar";
    // The client area with the menu bar above it: the form's own, without the frame.
    const TRect client = UnionRect(ClientOnScreen(form->Handle()), OffsetRect(barRect, whole.Left, whole.Top));
    ASSERT_LT(client.Width(), whole.Width()) << "the form has no frame of its own";

    // sway shows the client area and the bar, framed by itself (its border for floating windows
    // here: none).
    std::optional<TRect> window;
    ASSERT_TRUE(PumpUntil([&] {
        window = ToplevelRect("velbrant", "Framed");
        return window && window->Width() == client.Width() && window->Height() == client.Height();
    })) << "sway does not show the client area: " << (window ? std::to_string(window->Width()) + "x" + std::to_string(window->Height()) : "nothing");
    EXPECT_NE(ToplevelBorder("velbrant", "Framed"), std::optional<std::string>("csd"));
    EXPECT_EQ(WaitForPixels(*window, client), "") << "the client area";

    // A menu opened from the keyboard hangs where it does on the desktop, against the client area.
    ChildProcess keys(WtypeCommand({"-M", "shift", "-k", "F10", "-m", "shift"}), {});
    MenuSystem& menus = MenuSystem::Get();
    ASSERT_TRUE(PumpUntil([&] { return menus.LevelCount() == 1; })) << "Shift+F10 opened no menu";
    keys.Wait(std::chrono::milliseconds(5000));
    const TRect menu = WindowRect(menus.Level(0).window);
    EXPECT_EQ(WaitForPixels(OffsetRect(menu, window->Left - client.Left, window->Top - client.Top), menu), "") << "the menu";
    ChildProcess escape(WtypeCommand({"-k", "Escape"}), {});
    EXPECT_TRUE(PumpUntil([&] { return menus.LevelCount() == 0; })) << "Escape did not close the menu";
    escape.Wait(std::chrono::milliseconds(5000));

    // A click on the bar, through the compositor's coordinates of the part shown, opens the
    // drop-down.
    {
        VirtualPointer pointer;
        WaylandBackendOf(*desktop)->Sync();
        const TRect file = menus.BarItemScreenRect(form->Handle(), 0);
        const TPoint at{(file.Left + file.Right) / 2, (file.Top + file.Bottom) / 2};
        pointer.MoveTo({at.X - client.Left + window->Left, at.Y - client.Top + window->Top});
        // sway centres a floating window of an odd size at half a pixel (its tree rounds it): the
        // pointer may land a pixel short.
        TPoint seen{};
        EXPECT_TRUE(PumpUntil([&] { return GetCursorPos(&seen) && std::abs(seen.X - at.X) <= 1 && std::abs(seen.Y - at.Y) <= 1; }))
            << "the pointer is at " << seen.X << "," << seen.Y << ", not " << at.X << "," << at.Y;
        pointer.Press(BTN_LEFT);
        pointer.Release(BTN_LEFT);
        EXPECT_TRUE(PumpUntil([&] { return menus.LevelCount() == 1; })) << "the click on the bar opened no drop-down";
        menus.CloseAll();
        Pump();
    }

    // Back in the classic look the desktop draws its frame again, and sway shows all of the form.
    desktop->SetLook(SystemLook{});
    EXPECT_TRUE(PumpUntil([&] {
        window = ToplevelRect("velbrant", "Framed");
        return window && window->Width() == whole.Width() && window->Height() == whole.Height() &&
               ToplevelBorder("velbrant", "Framed") == std::optional<std::string>("csd");
    })) << "sway does not show the whole form again, framed by the program";
    EXPECT_EQ(WaitForPixels(*window, whole), "") << "the whole form";
    EXPECT_TRUE(WaylandBackendOf(*desktop)->Connected());
}

TEST_F(FramesOnWayland, InTheClassicLookTheDesktopDrawsTheFrame) {
    auto* form = new TForm(&owner);
    form->SetCaption("Classic");
    form->SetBorderStyle(bsSingle);
    form->SetBounds(0, 0, 420, 300);
    form->Show();
    const TRect whole = WindowRect(form->Handle());
    std::optional<TRect> window;
    EXPECT_TRUE(PumpUntil([&] {
        window = ToplevelRect("velbrant", "Classic");
        return window && window->Width() == whole.Width() && window->Height() == whole.Height() &&
               ToplevelBorder("velbrant", "Classic") == std::optional<std::string>("csd");
    })) << "sway does not show the whole form as framed by the program";
}

} // namespace
} // namespace vb::test
