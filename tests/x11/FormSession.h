#pragma once
// The sample form on a desktop, headless or on a real X server, with what both kinds of run need:
// pumping until something holds, the open menu levels, screen pixels, and a record of the items
// that ran.
#include "tests/x11/XServer.h"

#include "tools/velbrant/FormFile.h"

#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vb::test {

inline std::string SampleFormPath() { return std::string(VB_SOURCE_DIR) + "/examples/sample.vfm"; }

// One open menu window as the screen shows it.
struct MenuWindowShot {
    TRect rect{};                  // screen coordinates
    std::optional<Region> region;  // window coordinates; none: the whole rectangle
    Surface pixels;                // the screen inside rect
};

class FormSession {
public:
    // headless when server is null; opacity for the headless desktop's layered windows.
    explicit FormSession(const XServer* server, bool headlessOpacity = false);
    ~FormSession();
    FormSession(const FormSession&) = delete;
    FormSession& operator=(const FormSession&) = delete;

    Desktop& GetDesktop() { return *desktop_; }
    X11Backend* X11() { return desktop_ ? X11BackendOf(*desktop_) : nullptr; }
    TForm* Form() { return form_; }
    template <class T>
    T* Find(const std::string& name) {
        return As<T>(file_->Root()->FindComponent(name));
    }

    // Handles what is waiting (on X11: also waits briefly for the server).
    void Pump();
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // On X11: waits until the server has drawn everything sent so far.
    void Settle();

    // Input at screen points: injected on the headless desktop, sent by xdotool on X11.
    void MoveTo(TPoint p);
    void ClickAt(TPoint p, MouseButton button = MouseButton::Left);
    // Keys by xdotool name ("alt+f", "Down", "Return", "Escape").
    void Keys(const std::vector<std::string>& keys);

    bool Tracking();
    int Levels();
    // The screen centre of a menu bar item, and of an item in an open level.
    TPoint BarItemCentre(int index);
    TPoint ItemCentre(int level, const std::string& itemName);
    std::vector<MenuWindowShot> ShootMenus();
    HWND LevelWindow(int level);

    // Every item of both menus records its name here when it runs.
    const std::vector<std::string>& Ran() const { return ran_; }

private:
    void record(TMenuItem* item);

    const XServer* server_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<tool::TFormFile> file_;
    TForm* form_ = nullptr;
    std::vector<std::string> ran_;
};

// The pixels of an X11 run and a headless run agree inside every menu window (inside its region).
// Returns a description of the first difference, or an empty string; tolerance per channel.
std::string CompareShots(const std::vector<MenuWindowShot>& x11, const std::vector<MenuWindowShot>& headless, int tolerance = 0);

} // namespace vb::test
