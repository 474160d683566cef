#pragma once
// Desktop: the screen, every window on it, the message queue and the input state.
//
// The desktop is the one global object of the window system. At most one exists at a time: it
// installs itself as Desktop::Current() when constructed and uninstalls itself when destroyed;
// every call of the window API (Windows.h) works on it, and fails harmlessly while there is none.
// Tests make one per test (a fixture), programs one at start-up. The desktop owns the drawing
// state (DrawingState.h): every drawing handle made while it exists is its own and is freed with
// it, after its windows and its parts.
//
// The pump is steppable: PumpOnce() handles one message, ProcessMessages() runs until the queue
// is idle. Input is injected as it would come from a mouse and a keyboard, and is routed to the
// window under the pointer (honouring regions and visibility) or to the capture window when the
// message is taken from the queue. Timers run on the desktop's clock: a virtual one that only
// AdvanceTime() moves (the headless backend), or real time (Backend::RealTime, the X11 backend).
#include "platform/gdi/SystemLook.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Surface.h"
#include "platform/windows/Backend.h"
#include "platform/windows/Messages.h"
#include "platform/windows/PumpWatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vb {

struct DesktopOptions {
    int width = 1024;
    int height = 768;
    // The screen's density; 0 takes the backend's (the X server's Xft.dpi), else 96.
    int pixelsPerInch = 96;
    // The system colours and fonts; classic unless a program asks for another (--scheme).
    SystemLook look;
};

namespace win {
class DesktopState;
}

// What a higher layer keeps on the desktop (the menu system): made by its owner on first use and
// destroyed with the desktop, before its windows, the last made first.
class DesktopPart {
public:
    virtual ~DesktopPart() = default;
};

// Ends the message of an error raised for want of a desktop: the calls that make one.
inline constexpr const char* kMakeADesktop =
    ": make the one desktop first, with CreateHeadlessDesktop() (in memory) or CreateX11Desktop() (real windows)";

class Desktop {
public:
    // Raises EInvalidOperation when another desktop exists, and for a null backend or a screen
    // size the platform does not allocate.
    explicit Desktop(std::unique_ptr<Backend> backend, DesktopOptions options = {});
    // Destroys every window that is left.
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    static Desktop* Current();

    Backend& GetBackend();
    const Backend& GetBackend() const;
    TSize ScreenSize() const;
    int PixelsPerInch() const;
    // Whether layered windows can be translucent here (the backend's SupportsOpacity).
    bool SupportsOpacity() const;
    // Whether the backend places menu windows itself (Backend::PlacesMenus).
    bool PlacesMenus() const;
    // How a menu window hangs from what it opens at, handed to the backend with the window's
    // state; false for a window that is not a top-level window.
    bool SetMenuPlacement(HWND window, const MenuPlacement& placement);
    // Names the key under which the backend may keep a menu window's first picture
    // (NativeWindowState::pictureKey); false for a window that is not a top-level window.
    bool SetPictureKey(HWND window, std::uint64_t key);
    // Shows a kept picture at once (Backend::ShowKeptPicture).
    bool ShowKeptPicture(std::uint64_t key, const TRect& rect);
    // Whether the backend keeps menu pictures (Backend::KeepsPictures).
    bool KeepsPictures() const;
    // Hands the picture of a top-level window, painted and never shown, to the backend to keep
    // under key (Backend::KeepPicture).
    bool KeepPicture(HWND window, std::uint64_t key);

    // ---- The look ----
    // The system colours and fonts in force.
    const SystemLook& Look() const;
    // Changes them and tells every window, top-level windows first, each window before its
    // children: WM_SYSCOLORCHANGE when the colours changed, WM_SETTINGCHANGE
    // (SPI_SETNONCLIENTMETRICS) when the fonts did, then WM_THEMECHANGED; then every window and
    // frame is invalidated, so that it paints anew in the next pump. Nothing else changes: open
    // menus, selections, captions and checks stay. The same look again does nothing.
    void SetLook(const SystemLook& look);
    // Counts the changes of look (0 at start).
    unsigned LookChanges() const;

    // ---- The pump ----
    // Handles one message (native events are collected first). False when nothing was left.
    bool PumpOnce();
    // Pumps until the queue is idle or WM_QUIT is taken; returns the messages handled. Stops after
    // maxMessages, so a window that keeps invalidating itself cannot hang a test.
    int ProcessMessages(int maxMessages = 100000);
    bool QuitRequested() const;
    int ExitCode() const;

    // Called for every message DispatchMessageA delivers, before the window procedure; a filter
    // that returns true consumes the message. Returns an id for RemoveMessageFilter.
    using MessageFilter = std::function<bool(const MSG&)>;
    int AddMessageFilter(MessageFilter filter);
    void RemoveMessageFilter(int id);

    // ---- Other sources of input (PumpWatch.h) ----
    // Keeps Watch, waited on by the pump from now on, and returns an id for RemoveWatch;
    // EInvalidOperation for nil. The desktop frees its watches after its parts.
    int AddWatch(std::unique_ptr<PumpWatch> watch);
    // Frees the watch (one that is dispatching goes when its Dispatch returns); an unknown id is
    // ignored.
    void RemoveWatch(int id);
    int WatchCount() const;

    // ---- The clock ----
    DWORD Now() const;
    // Moves the clock; timers that fall due are delivered by the pump.
    void AdvanceTime(DWORD milliseconds);

    // ---- Input injection (screen coordinates) ----
    void MoveMouse(int x, int y, KeyModifiers modifiers = kmNone);
    void PressButton(MouseButton button = MouseButton::Left, KeyModifiers modifiers = kmNone);
    void ReleaseButton(MouseButton button = MouseButton::Left, KeyModifiers modifiers = kmNone);
    // Move, press and release.
    void Click(int x, int y, MouseButton button = MouseButton::Left, KeyModifiers modifiers = kmNone);
    // Positive delta turns the wheel away from the user; one notch is 120.
    void Wheel(int delta, KeyModifiers modifiers = kmNone);
    void KeyDown(UINT virtualKey, KeyModifiers modifiers = kmNone);
    void KeyUp(UINT virtualKey, KeyModifiers modifiers = kmNone);
    // Down and up.
    void PressKey(UINT virtualKey, KeyModifiers modifiers = kmNone);
    // One WM_CHAR per character (UTF-8 in, code points out) to the focus window.
    void TypeText(std::string_view utf8);
    // Feeds one native event as the backend would report it.
    void InjectNativeEvent(const NativeEvent& event);

    // ---- The screen ----
    // Composes the whole screen from the windows and returns it.
    const Surface& Screenshot();
    // Composes one part of the screen again (screen coordinates).
    void Compose(const TRect& area);
    // The screen as last composed.
    const Surface& Screen() const;
    // Composes the screen and writes it as PNG; raises EFCreateError when the file cannot be written.
    void SaveScreenshot(const std::string& path);
    // Shows changed windows on the backend (done by ProcessMessages when the queue goes idle).
    void Flush();

    // ---- Inspection ----
    // Top-level windows, bottom to top.
    std::vector<HWND> TopLevelWindows() const;
    int WindowCount() const;
    // The windows the pump has looked at so far to find the next to paint: a count of work, so
    // that tests can see it grow with the windows as it should (once per window and paint).
    std::uint64_t PaintSteps() const;
    // The backend's native window of a top-level window (0: none yet, or not a top-level window).
    NativeWindow NativeWindowOf(HWND hwnd) const;
    // MessageBeep calls so far.
    int BeepCount() const;

    win::DesktopState& State() { return *state_; }

    // ---- Parts of higher layers ----
    // The part kept under Key (an address its owner chooses), or nil.
    DesktopPart* Part(const void* key) const;
    // Keeps Part under Key and returns it; EInvalidOperation when Key is taken or Part is nil.
    DesktopPart& AddPart(const void* key, std::unique_ptr<DesktopPart> part);

private:
    void destroyParts();

    std::unique_ptr<win::DesktopState> state_;
    std::vector<std::pair<const void*, std::unique_ptr<DesktopPart>>> parts_;
};

} // namespace vb
