#pragma once
// The demo as the program runs it: a headless desktop, the application, and Form1 created from
// the form description built into the test, shown; with helpers that open its menus through
// injected input and read pixels back from the screen.
#include "demo/Unit1.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormReader.h"
#include "platform/gdi/Gdi.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"
#include "support/KvLayeredWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vb::demotest {

class DemoFixture : public ::testing::Test {
protected:
    DemoFixture() {
        InitKvLayeredWindows();
        app = std::make_unique<TApplication>();
        UseBuiltInFormDescriptions(*app);
        RegisterUnit1Classes();
        app->CreateForm(Form1);
        Form1->Show();
        Pump();
    }
    ~DemoFixture() override {
        if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
        Pump();
        app.reset();
    }

    void Pump() { app->ProcessMessages(); }
    // Lets a submenu's opening delay pass.
    void Rest() {
        desktop->AdvanceTime(MenuSystem::kSubmenuDelay);
        Pump();
    }

    template <class T>
    T* Find(const std::string& Name) {
        T* c = As<T>(Form1->FindComponent(Name));
        EXPECT_TRUE(c) << Name;
        return c;
    }
    TMenuItem* Item(const std::string& Name) { return Find<TMenuItem>(Name); }

    // The open menu window that shows Parent's items.
    MenuLevelInfo LevelOf(const TMenuItem* Parent) {
        MenuSystem& menus = MenuSystem::Get();
        for (int i = 0; i < menus.LevelCount(); ++i)
            if (menus.Level(i).parent == Parent) return menus.Level(i);
        return {};
    }
    // The item's rectangle on the screen; empty when it is not shown.
    TRect ScreenRect(const TMenuItem* Item) {
        const MenuLevelInfo level = LevelOf(Item->Parent());
        if (!level.window) return {};
        const int slot = level.layout->IndexOf(Item);
        if (slot < 0) return {};
        TRect r = level.layout->slots[static_cast<std::size_t>(slot)].rect;
        TPoint origin{0, 0};
        ClientToScreen(level.window, &origin);
        return OffsetRect(r, origin.X, origin.Y);
    }
    // The rectangle as the item's painter got it (client coordinates of its menu window).
    TRect ClientRectOf(const TMenuItem* Item) {
        const MenuLevelInfo level = LevelOf(Item->Parent());
        const int slot = level.window ? level.layout->IndexOf(Item) : -1;
        return slot < 0 ? TRect{} : level.layout->slots[static_cast<std::size_t>(slot)].rect;
    }
    // Moves the pointer onto a shown item and rests there (a submenu opens).
    void Hover(const TMenuItem* Item) {
        const TRect r = ScreenRect(Item);
        ASSERT_FALSE(r.IsEmpty()) << Item->Name() << " is not shown";
        desktop->MoveMouse((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Pump();
        Rest();
    }
    void ClickItem(const TMenuItem* Item) {
        const TRect r = ScreenRect(Item);
        ASSERT_FALSE(r.IsEmpty()) << Item->Name() << " is not shown";
        desktop->Click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Pump();
    }
    // A screen pixel, composed now.
    TColor ScreenPixel(int X, int Y) { return PixelToColor(desktop->Screenshot().At(X, Y)); }
    // A pixel of an item: X, Y within the item's rectangle.
    TColor ItemPixel(const TMenuItem* Item, int X, int Y) {
        const TRect r = ScreenRect(Item);
        return ScreenPixel(r.Left + X, r.Top + Y);
    }

    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    std::unique_ptr<TApplication> app;
};

} // namespace vb::demotest
