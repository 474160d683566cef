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

#include <functional>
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
        int level = -1, slot = -1;
        if (!MenuSystem::Get().FindOpenItem(Item, level, slot)) return {};
        return MenuSystem::Get().OpenItemScreenRect(level, slot);
    }
    // The rectangle as the item's painter got it (client coordinates of its menu window).
    TRect ClientRectOf(const TMenuItem* Item) {
        int level = -1, slot = -1;
        if (!MenuSystem::Get().FindOpenItem(Item, level, slot)) return {};
        return MenuSystem::Get().OpenItemRect(level, slot);
    }
    // Moves the pointer onto a shown item and rests there (a submenu opens).
    void Hover(const TMenuItem* Item) {
        const TRect r = ScreenRect(Item);
        ASSERT_FALSE(r.IsEmpty()) << Item->Name() << " is not shown";
        desktop->MoveMouse((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Pump();
        Rest();
    }
    // A click in the middle of a control; a right click in the empty part of a panel (lower middle).
    void ClickControl(TControl* Control) {
        const TPoint p = Control->ClientToScreen(Point(Control->Width() / 2, Control->Height() / 2));
        desktop->Click(p.X, p.Y);
        Pump();
    }
    void RightClick(TControl* Control) {
        const TPoint p = Control->ClientToScreen(Point(Control->Width() * 2 / 3, Control->Height() - 10));
        desktop->Click(p.X, p.Y, MouseButton::Right);
        Pump();
    }
    // Opens the drop-down of the menu bar's shown item Index with a click.
    void ClickBar(int Index) {
        const TRect r = MenuSystem::Get().BarItemScreenRect(Form1->Handle(), Index);
        ASSERT_FALSE(r.IsEmpty()) << "bar item " << Index;
        desktop->Click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Pump();
    }
    // From now on every modal box that opens is answered with Key once it is idle; its form's
    // controls can be looked at in Inspect first.
    void AnswerModalWith(UINT Key, std::function<void(TForm&)> Inspect = {}) {
        app->SetOnIdle(TIdleEvent::FromCallable([this, Key, Inspect](TObject*, bool& Done) {
            TForm* modal = ModalForm(app.get());
            if (!modal || answered_ == modal) return;
            answered_ = modal;
            if (Inspect) Inspect(*modal);
            desktop->PressKey(Key);
            Done = false;
        }));
    }
    static TForm* ModalForm(TComponent* Owner) {
        for (int i = Owner->ComponentCount() - 1; i >= 0; --i) {
            TComponent* c = Owner->Components(i);
            if (auto* form = As<TForm>(c); form && form->Modal()) return form;
            if (TForm* inner = ModalForm(c)) return inner;
        }
        return nullptr;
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
    TForm* answered_ = nullptr;
};

} // namespace vb::demotest
