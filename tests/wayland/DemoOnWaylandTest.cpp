// velbrant-demo on a Wayland compositor as a person runs it: an xdg_shell toplevel titled
// "Velbrant Demo" whose pixels, and those of the menu Shift+F10 opens, are the headless desktop's;
// Escape closes the menu and Alt+F4 ends the program.
#include "tests/wayland/SwayClient.h"
#include "tests/x11/XServer.h"

#include "demo/Unit1.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormReader.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"
#include "support/KvLayeredWindows.h"

#include <gtest/gtest.h>

namespace vb::test {
namespace {

struct DemoReference {
    Surface form;
    Surface menu;
    Surface formAfter;  // once Escape has closed the menu (the form shows what the menu drew)
    TPoint menuOffset{};  // the menu window's place relative to the form's
};

// The demo's form and the menu Shift+F10 opens on it, on the headless desktop.
DemoReference HeadlessDemo() {
    DemoReference ref;
    DesktopOptions options;
    options.width = 1024;
    options.height = 768;
    auto desktop = CreateHeadlessDesktop(options);
    InitKvLayeredWindows();
    {
        auto app = std::make_unique<TApplication>();
        UseBuiltInFormDescriptions(*app);
        RegisterUnit1Classes();
        app->CreateForm(Form1);
        Form1->Show();
        app->ProcessMessages();
        TRect form{};
        GetWindowRect(Form1->Handle(), &form);
        ref.form = Crop(desktop->Screenshot(), form);
        desktop->PressKey(VK_F10, kmShift);
        app->ProcessMessages();
        MenuSystem& menus = MenuSystem::Get();
        if (menus.LevelCount() == 1) {
            TRect menu{};
            GetWindowRect(menus.Level(0).window, &menu);
            ref.menu = Crop(desktop->Screenshot(), menu);
            ref.menuOffset = {menu.Left - form.Left, menu.Top - form.Top};
        }
        desktop->PressKey(VK_ESCAPE);
        app->ProcessMessages();
        ref.formAfter = Crop(desktop->Screenshot(), form);
    }
    return ref;
}

// Waits until the screen shows the expected pixels at rect; the last difference otherwise.
std::string WaitForPixels(const Surface& expected, const TRect& rect) {
    std::string difference = "never compared";
    WaitUntil(
        [&] {
            difference = Difference(Crop(Screenshot(), rect), expected);
            return difference.empty();
        },
        [] { usleep(50000); }, std::chrono::milliseconds(10000));
    return difference;
}

TEST(DemoOnWayland, IsAToplevelWithTheHeadlessPixelsAndItsMenuToo) {
    ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
    const DemoReference ref = HeadlessDemo();
    ASSERT_GT(ref.menu.Width(), 0) << "Shift+F10 opened no menu on the headless desktop";

    ChildProcess demo({VB_DEMO_PROGRAM}, {"VELBRANT_BACKEND="});
    std::optional<TRect> window;
    ASSERT_TRUE(WaitUntil([&] { return (window = ToplevelRect("velbrant", "Velbrant Demo")) && window->Width() > 1; },
                          [] { usleep(50000); }, std::chrono::milliseconds(10000)))
        << "no toplevel with app_id velbrant titled \"Velbrant Demo\"";
    EXPECT_EQ(window->Width(), ref.form.Width());
    EXPECT_EQ(window->Height(), ref.form.Height());
    EXPECT_EQ(WaitForPixels(ref.form, *window), "") << "the form";

    // The menu opens where it does headless (it fits the output): the same place and pixels.
    Wtype({"-M", "shift", "-k", "F10", "-m", "shift"});
    const TRect menu = Bounds(window->Left + ref.menuOffset.X, window->Top + ref.menuOffset.Y, ref.menu.Width(), ref.menu.Height());
    EXPECT_EQ(WaitForPixels(ref.menu, menu), "") << "the menu Shift+F10 opens";

    // Escape closes it: the form shows whole again.
    Wtype({"-k", "Escape"});
    EXPECT_EQ(WaitForPixels(ref.formAfter, *window), "") << "the form after Escape";

    Wtype({"-P", "Alt_L", "-k", "F4", "-p", "Alt_L"});
    EXPECT_EQ(demo.Wait(std::chrono::milliseconds(10000)), 0) << "Alt+F4 did not end the demo";
}

} // namespace
} // namespace vb::test
