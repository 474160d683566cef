#pragma once
// What the Wayland tests' fixtures hold alike: a desktop on the compositor, the application and
// the components a test makes, a pump, and the order they end in.
#include "tests/x11/XServer.h"

#include "platform/forms/Application.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"

#include <chrono>
#include <functional>
#include <memory>

namespace vb::test {

struct WaylandDesktopParts {
    // Handles what the compositor sent, waiting a little for more.
    void Pump() {
        desktop->GetBackend().WaitForEvent(pumpWaitMs);
        app->ProcessMessages();
    }
    bool PumpUntil(const std::function<bool()>& done) {
        return WaitUntil(done, [&] { Pump(); }, pumpTimeout);
    }
    // Closes the menus, frees the test's components, then the application and the desktop.
    void EndDesktop() {
        if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
        owner.DestroyComponents();
        app.reset();
        desktop.reset();
    }

    int pumpWaitMs = 10;
    std::chrono::milliseconds pumpTimeout{10000};
    TComponent owner{nullptr};
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<TApplication> app;
};

} // namespace vb::test
