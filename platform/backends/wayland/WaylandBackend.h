#pragma once
// The Wayland backend: the desktop's top-level windows as surfaces of a Wayland compositor.
//
// Forms are xdg_toplevels (title, app_id "velbrant", a fixed form's size as minimum and maximum,
// the close request as the form's close, activation from the toplevel's state); in the classic
// look the desktop draws their frames itself and xdg-decoration is asked for client-side ones, in
// any other for the compositor's, under which a form's surface shows its client area and menu bar. Menus are xdg_popups
// placed by an xdg_positioner from the menu's MenuPlacement: the compositor flips, slides and cuts
// them to keep them on the output, and each configure moves the desktop's window to where the
// popup went, relative to its parent. A menu grabs with the serial of the input that opened it;
// a submenu's parent is the topmost popup; popup_done closes every menu, as a click outside does.
//
// The client never learns where its toplevels are: the desktop's screen is the output's size, and
// a toplevel keeps the rectangle the desktop gives it (the compositor places it). Pixels go in
// wl_shm buffers, two per surface, reused, premultiplied ARGB where a window is translucent or has
// a region (whose rectangles are also the surface's input region), else XRGB; only what changed is
// copied and damaged. The output's integer scale becomes the desktop's density (96 per unit) and
// the buffers' scale; where the compositor offers fractional-scale-v1 and wp_viewporter, its
// preferred scale becomes the density, and each surface's viewport shows the buffer at its size
// in the compositor's units. Keys go through libxkbcommon with the compositor's keymap and repeat
// settings, to the desktop's focus whichever surface the compositor gives the keyboard to. The
// clock is real; the pump waits on the connection, the next timer and the next key repeat.
#include "platform/windows/Backend.h"
#include "platform/windows/Desktop.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vb {

struct WaylandOptions {
    std::string display;  // empty: $WAYLAND_DISPLAY (or wayland-0)
};

// What went to the compositor, for benchmarks and tests.
struct WaylandStatistics {
    std::uint64_t presents = 0;     // Present calls
    std::uint64_t commits = 0;      // surface commits with a buffer
    std::uint64_t pixelsCopied = 0; // pixels written into buffers
    std::uint64_t buffersMade = 0;  // wl_shm buffers made
    std::uint64_t popupsDone = 0;   // popup chains the compositor dismissed
    std::uint64_t repositions = 0;  // popups placed anew (xdg_popup.reposition) as their size changed
};

class WaylandBackend : public Backend {
public:
    // Connects to the compositor; raises EInvalidOperation naming the display when it cannot, or
    // when it lacks wl_compositor, wl_shm or xdg_wm_base.
    explicit WaylandBackend(WaylandOptions options = {});
    ~WaylandBackend() override;
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    std::string_view Name() const override { return "wayland"; }
    // Translucency is the buffers' own alpha: every compositor blends it.
    bool SupportsOpacity() const override { return true; }
    bool RealTime() const override { return true; }
    std::optional<int> PixelsPerInch() const override;
    bool PlacesMenus() const override { return true; }

    NativeWindow CreateNativeWindow(const NativeWindowState& state) override;
    void UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) override;
    void DestroyNativeWindow(NativeWindow window) override;
    // The compositor stacks: popups over their parents, toplevels as the user raised them.
    void Restack(std::span<const NativeWindow> bottomToTop) override;
    void Present(NativeWindow window, const Surface& image, const TRect& dirty) override;
    // Popups grab on their own when they map; this only records the wish.
    void Grab(const GrabRequest& request) override;
    // A client cannot take the keyboard focus on Wayland; the compositor gives it.
    void Activate(NativeWindow window) override;
    bool PollEvent(NativeEvent& event) override;
    // The selection and the primary selection (WaylandClipboard.cpp).
    NativeClipboard* Clipboard() override;
    // Waits on the connection; true when input came or the time is up, false once the
    // connection is lost.
    bool WaitForEvent(int timeoutMs) override;

    // The output's size in the desktop's pixels (1024 x 768 before any output is announced).
    TSize ScreenSize() const;
    // The first output's whole scale (1 without one).
    int Scale() const;
    // The scale the desktop draws at: the whole scale, or the compositor's preferred fractional
    // scale where it offers fractional-scale-v1 (and wp_viewporter); 96 pixels per inch per unit.
    double ScaleFactor() const;
    // Whether surfaces show their buffers through a viewport (a fractional scale) rather than
    // with a buffer scale.
    bool Viewported() const;
    // False once the connection to the compositor is lost (it went away or reported an error).
    bool Connected() const;
    // Why the connection was lost, for the message a program ends with.
    std::string LostReason() const;
    const WaylandStatistics& Statistics() const;
    // Sends what is buffered and waits until the compositor has handled it.
    void Sync();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whether a Wayland compositor answers (WAYLAND_DISPLAY or the named display).
bool WaylandDisplayAvailable(const std::string& display = {});

// A desktop on a new Wayland backend, the output's size and density; it becomes Desktop::Current().
// Raises EInvalidOperation when the compositor cannot be reached.
std::unique_ptr<Desktop> CreateWaylandDesktop(WaylandOptions options = {});
// The Wayland backend of a desktop, or null when it runs on another one.
WaylandBackend* WaylandBackendOf(Desktop& desktop);

} // namespace vb
