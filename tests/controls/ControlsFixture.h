#pragma once
// A headless desktop, an application and one form to put controls on.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/graphics/Color.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vb::test {

class ControlsFixture : public ::testing::Test {
protected:
    ControlsFixture() : desktop(CreateHeadlessDesktop()), app(std::make_unique<TApplication>()) {
        form = new TForm(app.get());
        form->SetName("Form1");
        form->SetBorderStyle(bsSingle);
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        form->SetBounds(40, 30, form->Width(), form->Height());
    }
    ~ControlsFixture() override {
        app.reset();
        desktop.reset();
    }

    HeadlessBackend& Backend() { return static_cast<HeadlessBackend&>(desktop->GetBackend()); }
    // Handles what is queued and composes the screen.
    void Pump() {
        desktop->ProcessMessages();
        desktop->Screenshot();
    }
    void ShowForm() {
        form->Show();
        Pump();
    }
    // The pixel at a control's client point on the screen as Pump last composed it.
    TColor PixelAt(const TControl* control, int x, int y) {
        const TPoint p = control->ClientToScreen(Point(x, y));
        return static_cast<TColor>(PixelToColor(desktop->Screen().At(p.X, p.Y)));
    }
    void ClickAt(const TControl* control, int x, int y, MouseButton button = MouseButton::Left) {
        const TPoint p = control->ClientToScreen(Point(x, y));
        desktop->Click(p.X, p.Y, button);
        Pump();
    }
    void Key(UINT vk, KeyModifiers modifiers = kmNone) {
        desktop->PressKey(vk, modifiers);
        Pump();
    }
    // Runs the steps one by one from OnIdle, each time the queue has gone empty (as a script
    // player does), so they drive modal loops too.
    void OnIdleSteps(std::vector<std::function<void()>> steps) {
        idleSteps = std::move(steps);
        idleNext = 0;
        app->SetOnIdle(TIdleEvent::Bind<&ControlsFixture::idle>(this));
    }

    // The topmost modal form that is open, or nil.
    TForm* ModalForm() {
        const std::vector<HWND> windows = desktop->TopLevelWindows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (auto* f = As<TForm>(FindControl(*it)); f && f->Modal() && f->Visible()) return f;
        return nullptr;
    }

    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;

private:
    void idle(TObject*, bool& done) {
        if (idleNext < idleSteps.size()) {
            idleSteps[idleNext++]();
            done = false;
        }
    }
    std::vector<std::function<void()>> idleSteps;
    std::size_t idleNext = 0;
};

inline std::uint32_t Rgb(TColor c) { return static_cast<std::uint32_t>(ColorToRGB(c)) & 0xFFFFFF; }

} // namespace vb::test
