#pragma once
// The X11 backend: the desktop's top-level windows as real windows on an X server, through XCB.
//
// Each top-level window of the desktop is an X window of the same rectangle on the root window;
// the desktop's screen is the X screen. Forms are managed windows with their caption as title
// (WM_NAME, _NET_WM_NAME), WM_CLASS, WM_DELETE_WINDOW (the form's close), _NET_WM_PID, size hints
// that keep a form without a sizing frame at its size, and Motif hints that ask the window manager
// for no frame of its own: the desktop draws the form's caption, frame and menu bar itself, so
// the pixels are the same as on the headless desktop. Where the look asks for the desktop's
// frames (SystemLook::DesktopFrames, the desktop scheme) and a window manager runs, the hints
// leave the frame to the window manager and the form's X window is its menu bar and client area. Menus and popups are override-redirect
// windows with their window type (_NET_WM_WINDOW_TYPE_POPUP_MENU, _DROPDOWN_MENU), transient for
// the form they open over.
//
// Pixels go by MIT-SHM where the server offers it (a shared segment per window, also the copy of
// what the window shows), else by plain puts; only the rows and columns that changed are sent,
// and exposures are repainted from that copy. Regions are XShape bounding shapes; translucency is
// _NET_WM_WINDOW_OPACITY, offered while a compositing manager owns _NET_WM_CM_Sn (followed through
// XFixes). A tracking menu holds the pointer and keyboard grab on the root window; events over
// other programs' windows come marked as outside. Keys go through XKB (libxkbcommon-x11). The
// clock is real; the pump waits on the connection and the next timer together.
#include "platform/windows/Backend.h"
#include "platform/windows/Desktop.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vb {

struct X11Options {
    std::string display;      // empty: $DISPLAY
    bool useShm = true;       // false: plain puts even where the server has MIT-SHM
};

// What went to the server, for benchmarks and tests.
struct X11Statistics {
    std::uint64_t presents = 0;      // Present calls
    std::uint64_t puts = 0;          // image requests sent
    std::uint64_t shmPuts = 0;       // of them through shared memory
    std::uint64_t pixelsSent = 0;    // pixels in those requests
    std::uint64_t bytesSent = 0;     // bytes of the image requests on the socket
    std::uint64_t exposeRepaints = 0;
    std::uint64_t keptPicturesShown = 0;  // openings mapped at once from a kept first picture
};

class X11Backend : public Backend {
public:
    // Opens the display; raises EInvalidOperation naming it when it cannot, or when its screen
    // is not 24-bit true colour.
    explicit X11Backend(X11Options options = {});
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    std::string_view Name() const override { return "x11"; }
    bool SupportsOpacity() const override;
    // A compositing manager may start at any time.
    bool MaySupportOpacity() const override { return true; }
    bool RealTime() const override { return true; }
    bool ShowsDesktopSurface() const override { return false; }
    std::optional<int> PixelsPerInch() const override;
    std::vector<TRect> Monitors() const override;
    // While a window manager runs (_NET_SUPPORTING_WM_CHECK on the root window).
    bool FramesWindows() const override;
    // The window manager's _NET_FRAME_EXTENTS of a natively framed window (asked for with
    // _NET_REQUEST_FRAME_EXTENTS before it maps, followed afterwards).
    TRect FrameExtents(NativeWindow window) const override;
    TRect WorkArea() const override;
    // The root window's AT_SPI_BUS property.
    std::string AccessibilityBusAddress() const override;
    // The XSETTINGS and Xft resources of this display (ReadX11DesktopSettings).
    std::optional<DisplayLookHints> LookHints() const override;
    // Follows them on a connection of its own (WatchX11DesktopSettings).
    std::unique_ptr<PumpWatch> WatchLookHints(std::function<void()> changed) const override;
    // The CLIPBOARD and PRIMARY selections (X11Clipboard.cpp).
    NativeClipboard* Clipboard() override;

    NativeWindow CreateNativeWindow(const NativeWindowState& state) override;
    void UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) override;
    void DestroyNativeWindow(NativeWindow window) override;
    void Restack(std::span<const NativeWindow> bottomToTop) override;
    void Present(NativeWindow window, const Surface& image, const TRect& dirty) override;
    // Where the server makes pixmaps of shared segments: a menu window that goes keeps its first
    // picture in its segment, which is its background, so mapping it is all a later opening of
    // the same menu needs for its first pixels.
    bool ShowKeptPicture(std::uint64_t key, const TRect& rect) override;
    bool KeepPicture(std::uint64_t key, const Surface& image) override;
    bool KeepsPictures() const override;
    void Commit() override;
    // Asks for the grabs without waiting for the server's answer; Grabbed waits for it.
    void Grab(const GrabRequest& request) override;
    void Activate(NativeWindow window) override;
    bool PollEvent(NativeEvent& event) override;
    // Waits on the connection; true when input came or the time is up, false when the
    // connection is lost.
    bool WaitForEvent(int timeoutMs) override;
    // The same wait, on the desktop's other descriptors too.
    bool WaitForEventOrDescriptors(int timeoutMs, std::span<pollfd> descriptors) override;

    // The X screen's size.
    TSize ScreenSize() const;
    // Whether pixels go through shared memory.
    bool UsesShm() const;
    // False once the connection to the server is lost (the server went away).
    bool Connected() const;
    // Whether the pointer and keyboard are grabbed now.
    bool Grabbed() const;
    const X11Statistics& Statistics() const;
    // Sends what is buffered and waits until the server has handled it.
    void Sync();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whether an X display can be opened (DISPLAY set and the server answering).
bool X11DisplayAvailable(const std::string& display = {});

// A desktop on a new X11 backend, the X screen's size and density; it becomes Desktop::Current().
// Raises EInvalidOperation when the display cannot be opened.
std::unique_ptr<Desktop> CreateX11Desktop(X11Options options = {});
// The X11 backend of a desktop, or null when it runs on another one.
X11Backend* X11BackendOf(Desktop& desktop);

} // namespace vb
