// velbrant-demo and velbrant view on a Wayland compositor as a person runs them: xdg_shell
// toplevels titled with their forms' captions whose pixels, and those of the menu Shift+F10
// opens, are the headless desktop's; Escape closes the menu; Alt+F4 ends the demo.
#include "tests/wayland/SwayClient.h"
#include "tests/x11/XServer.h"

#include "demo/Unit1.h"
#include "tools/velbrant/FormFile.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/menus/Menus.h"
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

// A form that Show makes on the headless desktop, and the menu Shift+F10 opens on it; Release
// frees what Show read before the application and the desktop go.
DemoReference HeadlessReference(const std::function<TForm*(TApplication&)>& show, const std::function<void()>& release = {}) {
    DemoReference ref;
    DesktopOptions options;
    options.width = 1024;
    options.height = 768;
    auto desktop = CreateHeadlessDesktop(options);
    InitKvLayeredWindows();
    {
        auto app = std::make_unique<TApplication>();
        TForm* shown = show(*app);
        app->ProcessMessages();
        TRect form{};
        GetWindowRect(shown->Handle(), &form);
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
        menus.CloseAll();
        app->ProcessMessages();
        if (release) release();
    }
    return ref;
}

DemoReference HeadlessDemo() {
    return HeadlessReference([](TApplication& app) -> TForm* {
        UseBuiltInFormDescriptions(app);
        RegisterUnit1Classes();
        app.CreateForm(Form1);
        Form1->Show();
        return Form1;
    });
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

// The program's toplevel shows the reference's pixels, Shift+F10 its menu's where the headless
// desktop shows them, and Escape closes it.
void ExpectTheHeadlessPixels(const DemoReference& ref, const std::string& title) {
    std::optional<TRect> window;
    ASSERT_TRUE(WaitUntil([&] { return (window = ToplevelRect("velbrant", title)) && window->Width() > 1; },
                          [] { usleep(50000); }, std::chrono::milliseconds(10000)))
        << "no toplevel with app_id velbrant titled \"" << title << "\"";
    EXPECT_EQ(window->Width(), ref.form.Width());
    EXPECT_EQ(window->Height(), ref.form.Height());
    EXPECT_EQ(WaitForPixels(ref.form, *window), "") << "the form";
    // The menu opens where it does headless (it fits the output): the same place and pixels.
    Wtype({"-M", "shift", "-k", "F10", "-m", "shift"});
    const TRect menu = Bounds(window->Left + ref.menuOffset.X, window->Top + ref.menuOffset.Y, ref.menu.Width(), ref.menu.Height());
    EXPECT_EQ(WaitForPixels(ref.menu, menu), "") << "the menu Shift+F10 opens";
    // Escape closes it: the form shows what the headless one shows then.
    Wtype({"-k", "Escape"});
    EXPECT_EQ(WaitForPixels(ref.formAfter, *window), "") << "the form after Escape";
}

TEST(DemoOnWayland, IsAToplevelWithTheHeadlessPixelsAndItsMenuToo) {
    ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
    const DemoReference ref = HeadlessDemo();
    ASSERT_GT(ref.menu.Width(), 0) << "Shift+F10 opened no menu on the headless desktop";

    ChildProcess demo({VB_DEMO_PROGRAM}, {"VELBRANT_BACKEND="});
    ExpectTheHeadlessPixels(ref, "Velbrant Demo");
    Wtype({"-P", "Alt_L", "-k", "F4", "-p", "Alt_L"});
    EXPECT_EQ(demo.Wait(std::chrono::milliseconds(10000)), 0) << "Alt+F4 did not end the demo";
}

TEST(ViewOnWayland, ShowsTheSampleFormAndItsToolMenuWithTheHeadlessPixels) {
    ASSERT_TRUE(InSwaySession()) << "the test runs inside sway-session.sh";
    const std::string sample = std::string(VB_SOURCE_DIR) + "/examples/sample.vfm";
    std::unique_ptr<tool::TFormFile> file;
    // As velbrant view shows it: the form's popup menu is its first one when it names none.
    const DemoReference ref = HeadlessReference([&](TApplication& app) -> TForm* {
        file = std::make_unique<tool::TFormFile>(sample);
        TForm* form = As<TForm>(file->Root());
        app.InitializeForm(form);
        if (!form->PopupMenu())
            for (int i = 0; i < form->ComponentCount(); ++i)
                if (auto* popup = As<TPopupMenu>(form->Components(i))) {
                    form->SetPopupMenu(popup);
                    break;
                }
        form->Show();
        return form;
    }, [&] { file.reset(); });
    ASSERT_GT(ref.menu.Width(), 0) << "Shift+F10 opened no menu on the headless desktop";
    ChildProcess view({VB_VELBRANT_TOOL, "view", sample}, {"VELBRANT_BACKEND="});
    ExpectTheHeadlessPixels(ref, "Velbrant Sample");
    Capture({"swaymsg", "[app_id=velbrant] kill"});
    EXPECT_EQ(view.Wait(std::chrono::milliseconds(10000)), 0);
}

} // namespace
} // namespace vb::test
