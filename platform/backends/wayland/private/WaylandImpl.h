#pragma once
// The Wayland backend's state: the connection and its globals, the surfaces of the desktop's
// windows with their roles and buffers, the seat's pointer and keyboard, and the events waiting
// for the desktop.
#include "platform/backends/wayland/WaylandBackend.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_cursor_theme;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_popup;
struct xdg_positioner;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct wp_fractional_scale_manager_v1;
struct wp_viewport;
struct wp_viewporter;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace vb::wayland {

class Clipboard;
class Connection;

// One wl_shm buffer: a memory file mapped here and shared with the compositor. Busy from the
// commit that shows it until the compositor releases it; stale is what changed in the window
// since this buffer was last written.
class ShmBuffer {
public:
    ShmBuffer() = default;
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    // A buffer of width x height pixels in the format (a wl_shm format); false when the memory
    // or the buffer cannot be had.
    bool Make(wl_shm* shm, int width, int height, std::uint32_t format);
    void Release();
    bool Valid() const { return buffer_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t Format() const { return format_; }
    std::uint32_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    wl_buffer* Buffer() const { return buffer_; }

    bool busy = false;
    TRect stale{};

private:
    wl_buffer* buffer_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t format_ = 0;
};

// The surface of one top-level window of the desktop.
struct Window {
    Connection* connection = nullptr;
    NativeWindow id = 0;
    NativeWindowState state;  // as last asked for; shape points into shape below
    std::optional<Region> shape;
    Surface image;            // the window's pixels as last presented, kept to redo the buffer
    bool haveImage = false;

    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    xdg_popup* popup = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    wp_viewport* viewport = nullptr;  // where the desktop's scale is fractional: the surface's size
    TSize viewportSize{};             // the destination last set
    NativeWindow parent = 0;  // a popup's parent window
    bool configured = false;  // the first configure came: buffers may be attached
    bool activated = false;   // a toplevel's activated state
    // A toplevel's frame: the compositor's (server-side, granted by its decoration configure)
    // or ours. Under the compositor's the surface shows only the client area and the menu bar.
    bool serverFrame = false;
    bool pendingServerFrame = false;
    bool askedServerFrame = false;
    bool grabbing = false;    // a popup that grabbed the input
    // A configured popup's place relative to its parent, and a toplevel's or popup's size, in
    // surface units; the size the desktop shows must match before a buffer goes out.
    TSize configuredSize{};
    bool waitForSize = false;
    bool repositioning = false;  // a reposition was asked; its configure has not come yet
    // What the role's configure said, applied with the xdg_surface's configure that ends it.
    TRect pendingGeometry{};  // a popup's place relative to its parent, surface units
    TSize askedSize{};        // the size a popup's positioner asked for, surface units
    TSize pendingSize{};      // a toplevel's suggested size, surface units (0: ours)
    bool pendingActivated = false;
    ShmBuffer buffers[2];
    bool needsCommit = false;  // pixels are ready in a buffer that has not been committed yet
    int committedBuffer = -1;
    int pendingBuffer = -1;  // the buffer the next commit attaches
    TRect commitDamage{};
};

class Connection {
public:
    explicit Connection(const WaylandOptions& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // ---- Windows (WaylandWindows.cpp) ----
    NativeWindow Create(const NativeWindowState& state);
    void Update(NativeWindow id, const NativeWindowState& state);
    void Destroy(NativeWindow id);
    void Present(NativeWindow id, const Surface& image, const TRect& dirty);
    Window* Find(NativeWindow id);
    Window* FindSurface(const wl_surface* surface);
    void OnSurfaceConfigure(Window& w, std::uint32_t serial);
    void OnToplevelConfigure(Window& w, int width, int height, bool activated);
    void OnToplevelClose(Window& w);
    void OnPopupConfigure(Window& w, int x, int y, int width, int height);
    void OnPopupDone(Window& w);

    // The part of the window its surface shows (window coordinates): all of it, or under the
    // compositor's frame the client area with the menu bar; and where the surface's origin is on
    // the screen.
    TRect ShownArea(const Window& w) const;
    TPoint SurfaceOrigin(const Window& w) const {
        const TRect shown = ShownArea(w);
        return {w.state.rect.Left + shown.Left, w.state.rect.Top + shown.Top};
    }
    // Whether the desktop's look asks for the compositor's frames: any look but the classic one,
    // whose frame is ours, where the compositor offers xdg-decoration.
    bool WantsServerFrames() const;
    // Asks for the frame the look wants, when that changed.
    void FollowLook(Window& w);
    void OnDecorationConfigure(Window& w, bool serverSide);

    // ---- Pixels (WaylandBuffers.cpp) ----
    // Writes what is stale of a free buffer and commits it, when the surface may show it.
    void Show(Window& w, const TRect& dirty);
    void Commit(Window& w);

    // ---- Input (WaylandInput.cpp) ----
    void BindSeat(wl_seat* seat);
    void SeatCapabilities(std::uint32_t capabilities);
    void PointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y);
    void PointerLeave(wl_surface* surface);
    void PointerMotion(double x, double y);
    void PointerButton(std::uint32_t serial, std::uint32_t button, bool down);
    void PointerAxis(std::uint32_t axis, double value);
    void PointerDiscrete(std::uint32_t axis, int notches);
    void Keymap(std::uint32_t format, int fd, std::uint32_t size);
    void Key(std::uint32_t serial, std::uint32_t key, bool down);
    void Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    void RepeatInfo(int rate, int delay);
    void KeyboardLeave();
    // Key repeat: the milliseconds to the next repeat (-1: none), and the repeats due now.
    int MillisecondsToRepeat() const;
    void RunRepeat();

    // ---- The connection (WaylandBackend.cpp) ----
    bool Alive() const;
    // Sends what is buffered, reads what has come within timeoutMs (0: only what is there) and
    // dispatches it. False once the connection is lost.
    bool Pump(int timeoutMs);
    void Roundtrip();
    void NoteLost(const std::string& why);
    void Push(const NativeEvent& e) { events.push_back(e); }
    // The desktop's pixels in the compositor's units (surface coordinates), and back. Through a
    // viewport lengths round to the nearest unit; with a whole buffer scale they are cut, as the
    // compositor cuts a buffer's size to the surface's.
    int ToSurface(int pixels) const {
        const std::int64_t scaled = std::int64_t{pixels} * 120;
        if (!Viewported()) return static_cast<int>(scaled / scale120);
        return static_cast<int>((scaled + (pixels < 0 ? -scale120 / 2 : scale120 / 2)) / scale120);
    }
    int ToPixels(double units) const { return static_cast<int>(std::floor(units * scale120 / 120.0 + 1e-6)); }
    // A length in the compositor's units as pixels. Through a viewport, the window's own length
    // when that is what they round to, so that a fractional scale does not move a window by the
    // rounding; with a whole buffer scale, a multiple of it, as the buffer must be.
    int PixelsOf(int units, int own) const { return Viewported() && units == ToSurface(own) ? own : ToPixels(units); }
    // Whether buffers are shown through a viewport (a fractional scale) rather than a buffer scale.
    bool Viewported() const { return viewporter && fractionalScales; }
    // The whole scale a cursor's buffer is drawn at.
    int CursorScale() const { return (scale120 + 119) / 120; }

    // Globals.
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    wl_seat* seat = nullptr;
    std::uint32_t seatName = 0;
    std::vector<std::pair<std::uint32_t, wl_output*>> outputs;
    int scale = 1;       // the first output's whole scale (wl_output.scale)
    // The desktop's scale in 120ths (fractional-scale-v1's unit): 120 per whole scale, or the
    // preferred fractional scale where the compositor offers one.
    int scale120 = 120;
    TSize outputSize{};     // in pixels, the first output's current mode
    TSize logicalSize{};    // the first output's size in the compositor's units (xdg-output), if sent
    int preferredScale120 = 0;  // what the compositor prefers for a new surface, if it said at once

    // The seat.
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_cursor_theme* cursorTheme = nullptr;
    wl_surface* cursorSurface = nullptr;
    NativeWindow pointerWindow = 0;
    TPoint pointerAt{};  // window coordinates of pointerWindow
    std::uint32_t inputSerial = 0;  // the last button or key press: popups grab with it
    std::uint32_t focusSerial = 0;  // the last keyboard focus: a selection is taken with the latest
    int pendingNotches = 0;
    bool haveNotches = false;
    xkb_context* xkbContext = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* xkbState = nullptr;
    int repeatRate = 25;  // per second; 0: keys do not repeat
    int repeatDelay = 600;
    std::uint32_t repeatKey = 0;
    std::chrono::steady_clock::time_point nextRepeat{};

    // Windows, newest last; open popups in the order they mapped.
    std::map<NativeWindow, std::unique_ptr<Window>> windows;
    std::vector<NativeWindow> popups;
    NativeWindow next = 1;
    std::uint32_t repositionToken = 0;
    bool dismissed = false;  // the compositor ended the popup chain; the menus are closing

    std::deque<NativeEvent> events;
    GrabRequest grab;
    WaylandStatistics stats;
    std::string lost;
    std::unique_ptr<Clipboard> clipboard;  // made when the desktop's clipboard first asks (WaylandClipboard.cpp)

private:
    // Frees every protocol object and closes the connection (the constructor's failure, the end).
    void disconnect();
    // The desktop's scale from what the compositor said at the start.
    void chooseScale();
    void mapWindow(Window& w);
    void unmapWindow(Window& w);
    NativeWindow popupParent(const Window& w) const;
    // A positioner for a popup at its placement (or its rectangle) over its parent, of its size.
    xdg_positioner* makePositioner(Window& w, const Window& parent);
    void reposition(Window& w);
    // A fixed form's size (that of the part shown) as the toplevel's minimum and maximum.
    void applySizeHints(Window& w);
};

} // namespace vb::wayland
