// The Wayland backend: the connection, its globals and outputs, the pump, the public calls.
#include "platform/backends/wayland/WaylandBackend.h"

#include "platform/backends/wayland/private/WaylandClipboard.h"
#include "platform/backends/wayland/private/WaylandImpl.h"
#include "platform/core/Exceptions.h"

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vb {

namespace wayland {

namespace {

// The compositor pings to see whether the client still responds; the pong must carry the same
// serial.
void WmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {WmBasePing};

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void OutputMode(void* data, wl_output* output, std::uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* c = static_cast<Connection*>(data);
    // The first output's current mode is the desktop's screen.
    if ((flags & WL_OUTPUT_MODE_CURRENT) && !c->outputs.empty() && c->outputs.front().second == output)
        c->outputSize = {width, height};
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void* data, wl_output* output, int32_t factor) {
    auto* c = static_cast<Connection*>(data);
    // Only the first output sets the desktop's scale. The factor is kept within 1 to 8, so every
    // size later multiplied by it stays bounded and above zero.
    if (!c->outputs.empty() && c->outputs.front().second == output) c->scale = std::clamp(factor, 1, 8);
}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone, OutputScale};

// The first output's size in the compositor's units: against its mode, the scale it shows at.
void XdgOutputPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
void XdgOutputSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    static_cast<Connection*>(data)->logicalSize = {width, height};
}
void XdgOutputDone(void*, zxdg_output_v1*) {}
void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgOutputPosition, XdgOutputSize, XdgOutputDone, XdgOutputName,
                                                    XdgOutputDescription};

// The scale comes in 120ths, so 180 means 1.5. It is capped at 960 (a scale of 8) while still
// unsigned, so the cast to int cannot overflow.
void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    static_cast<Connection*>(data)->preferredScale120 = static_cast<int>(std::min<std::uint32_t>(scale, 8 * 120));
}
const wp_fractional_scale_v1_listener kFractionalScaleListener = {PreferredScale};

// Called once for each global the compositor announces, during the constructor's first roundtrip
// and again whenever one appears later. Each bind takes the lower of the offered version and the
// highest one this code handles, so the compositor sends no events the listeners have no entry
// for. Interfaces not named here are ignored.
void RegistryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    const std::string_view i(interface);
    if (i == wl_compositor_interface.name) {
        c->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (i == wl_shm_interface.name) {
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (i == xdg_wm_base_interface.name) {
        c->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min(version, 3u)));
        xdg_wm_base_add_listener(c->wmBase, &kWmBaseListener, c);
    } else if (i == zxdg_decoration_manager_v1_interface.name) {
        c->decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    } else if (i == wp_viewporter_interface.name) {
        c->viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (i == wp_fractional_scale_manager_v1_interface.name) {
        c->fractionalScales = static_cast<wp_fractional_scale_manager_v1*>(
            wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
    } else if (i == zxdg_output_manager_v1_interface.name) {
        c->xdgOutputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
    } else if (i == wl_seat_interface.name && !c->seat) {
        c->seatName = name;
        c->BindSeat(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u))));
    } else if (i == wl_output_interface.name) {
        auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
        // The order of announcement matters: the front entry is the output whose mode and scale
        // the handlers above accept.
        c->outputs.emplace_back(name, output);
        wl_output_add_listener(output, &kOutputListener, c);
    }
}

// The name may belong to any kind of global; one that matches no output changes nothing here. The
// loop must stop after the erase, which invalidates the iterator.
void RegistryGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* c = static_cast<Connection*>(data);
    for (auto it = c->outputs.begin(); it != c->outputs.end(); ++it) {
        if (it->first != name) continue;
        wl_output_destroy(it->second);
        c->outputs.erase(it);
        break;
    }
}

const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

} // namespace

// Connects, collects the globals, settles the scale, then loads the cursor. The order counts: the
// scale needs the outputs' modes, and the cursor theme needs the scale and wl_shm.
Connection::Connection(const WaylandOptions& options) {
    // A null name lets libwayland pick the display itself, from WAYLAND_DISPLAY or else wayland-0;
    // shown repeats that rule only for the error messages.
    const char* name = options.display.empty() ? nullptr : options.display.c_str();
    const char* env = std::getenv("WAYLAND_DISPLAY");
    const std::string shown = name ? options.display : env && *env ? std::string(env) : std::string("wayland-0");
    display = wl_display_connect(name);
    if (!display) throw EInvalidOperation("Cannot connect to the Wayland display " + shown);
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    // The globals, then what binding them sent (output modes and scales, the seat's devices).
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    // These three are required; the other globals are optional and stay null when not offered.
    if (!compositor || !shm || !wmBase) {
        const std::string missing = !compositor ? "wl_compositor" : !shm ? "wl_shm" : "xdg_wm_base";
        // A constructor that throws never has its destructor run, so what was bound so far must be
        // released here.
        disconnect();
        throw EInvalidOperation("The Wayland display " + shown + " offers no " + missing);
    }
    chooseScale();
    // Without a usable mode the screen is 1024 x 768 units turned into pixels: at a scale120 of
    // 180 that is 1536 x 1152. It comes after chooseScale, which must not take this made-up size
    // for a real mode.
    if (outputSize.cx <= 0 || outputSize.cy <= 0) outputSize = {1024 * scale120 / 120, 768 * scale120 / 120};
    xkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const char* cursorSize = std::getenv("XCURSOR_SIZE");
    // An XCURSOR_SIZE that is missing, not a number or not positive gives 24; larger values stop
    // at 256.
    const int size = cursorSize && std::atoi(cursorSize) > 0 ? std::min(std::atoi(cursorSize), 256) : 24;
    cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size * CursorScale(), shm);
    cursorSurface = wl_compositor_create_surface(compositor);
}

// Sets scale120, the scale in 120ths, so a whole scale of 2 becomes 240. That value stands unless
// the surfaces go through viewports and a finer one is found below.
void Connection::chooseScale() {
    scale120 = scale * 120;
    if (!Viewported()) return;
    // Where the compositor scales by fractions, the desktop draws at the scale it prefers: the one
    // it names for a new surface where it does so at once, else the first output's mode against
    // its size in the compositor's units, else the whole scale.
    wl_surface* probe = wl_compositor_create_surface(compositor);
    wp_fractional_scale_v1* preferred = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalScales, probe);
    wp_fractional_scale_v1_add_listener(preferred, &kFractionalScaleListener, this);
    zxdg_output_v1* output = nullptr;
    if (xdgOutputs && !outputs.empty()) {
        output = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, outputs.front().second);
        zxdg_output_v1_add_listener(output, &kXdgOutputListener, this);
    }
    // Both listeners must be in place before this roundtrip, since their answers arrive during it.
    // The objects are destroyed right after, so neither value is updated through them later.
    wl_display_roundtrip(display);
    if (output) zxdg_output_v1_destroy(output);
    wp_fractional_scale_v1_destroy(preferred);
    wl_surface_destroy(probe);
    // A preferred scale below 1 is not used; the computed one, which is itself at least 1, is
    // tried instead.
    if (preferredScale120 >= 120) {
        scale120 = preferredScale120;
    } else if (logicalSize.cx > 0 && logicalSize.cy > 0 && outputSize.cx > 0 && outputSize.cy > 0) {
        // The larger sides, so that a rotated output reads the same.
        const std::int64_t pixels = std::max(outputSize.cx, outputSize.cy);
        const std::int64_t units = std::max(logicalSize.cx, logicalSize.cy);
        // Adding half the divisor rounds to the nearest 120th. A mode 2880 wide shown at 1920
        // units gives (345600 + 960) / 1920 = 180, a scale of 1.5. The result is kept between 1
        // and 8.
        scale120 = static_cast<int>(std::clamp<std::int64_t>((pixels * 120 + units / 2) / units, 120, 8 * 120));
    }
}

Connection::~Connection() { disconnect(); }

// Releases everything in dependency order and can be called twice, since display is null
// afterwards. The null checks let it also clean up after a constructor that stopped halfway.
void Connection::disconnect() {
    if (!display) return;
    // The clipboard and the windows go first, while the globals and the connection they were made
    // from still exist.
    clipboard.reset();
    windows.clear();
    if (cursorSurface) wl_surface_destroy(cursorSurface);
    if (cursorTheme) wl_cursor_theme_destroy(cursorTheme);
    if (xkbState) xkb_state_unref(xkbState);
    if (keymap) xkb_keymap_unref(keymap);
    if (xkbContext) xkb_context_unref(xkbContext);
    if (pointer) wl_pointer_release(pointer);
    if (keyboard) wl_keyboard_release(keyboard);
    if (seat) wl_seat_release(seat);
    for (auto& [id, output] : outputs) wl_output_destroy(output);
    if (decorations) zxdg_decoration_manager_v1_destroy(decorations);
    if (viewporter) wp_viewporter_destroy(viewporter);
    if (fractionalScales) wp_fractional_scale_manager_v1_destroy(fractionalScales);
    if (xdgOutputs) zxdg_output_manager_v1_destroy(xdgOutputs);
    if (wmBase) xdg_wm_base_destroy(wmBase);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    wl_display_disconnect(display);
    display = nullptr;
}

bool Connection::Alive() const { return lost.empty() && wl_display_get_error(display) == 0; }

// Keeps the first reason; later failures are usually consequences of it.
void Connection::NoteLost(const std::string& why) {
    if (lost.empty()) lost = why;
}

// One turn of the event loop: dispatch what is queued, send requests, wait up to timeoutMs
// (negative waits without limit), read, dispatch again and run key repeat. Returns false once the
// connection is lost, with the reason noted; a timeout still returns true.
bool Connection::Pump(int timeoutMs) {
    if (!Alive()) {
        if (lost.empty()) {
            const int error = wl_display_get_error(display);
            NoteLost(error == EPROTO ? "the Wayland compositor reported a protocol error"
                                     : std::string("the connection to the Wayland compositor was lost (") + std::strerror(error) + ")");
        }
        return false;
    }
    // Reading can be announced only while the queue is empty, so queued events are dispatched
    // until it is. After a successful prepare, every path must either read or cancel.
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) break;
    // Flushing before the wait matters: the compositor cannot answer requests still in the buffer.
    // EAGAIN only means the socket is full for now, and the rest goes out with a later flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        NoteLost(std::string("the connection to the Wayland compositor was lost (") + std::strerror(errno) + ")");
        return false;
    }
    pollfd p{wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        if (wl_display_read_events(display) < 0) {
            NoteLost(std::string("the connection to the Wayland compositor was lost (") + std::strerror(errno) + ")");
            return false;
        }
    } else {
        // Nothing to read, because the time ran out or a signal ended the wait; the announced read
        // must be withdrawn.
        wl_display_cancel_read(display);
    }
    // Reading only fills the queue; the listeners run here, and a protocol error can surface here
    // too.
    if (wl_display_dispatch_pending(display) < 0 || !Alive()) {
        NoteLost("the connection to the Wayland compositor was lost");
        return false;
    }
    // Comes last, so that key events just read are handled before any repeat is produced.
    RunRepeat();
    return true;
}

void Connection::Roundtrip() {
    if (Alive() && wl_display_roundtrip(display) < 0) NoteLost("the connection to the Wayland compositor was lost");
}

} // namespace wayland

using wayland::Connection;

// Gives Connection a name the public header can declare without including any Wayland headers.
class WaylandBackend::Impl : public Connection {
public:
    using Connection::Connection;
};

WaylandBackend::WaylandBackend(WaylandOptions options) : impl_(std::make_unique<Impl>(options)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
WaylandBackend::~WaylandBackend() = default;

// Adding 60 rounds to the nearest whole number: a scale120 of 132 (1.1) gives 12732 / 120 = 106
// for an exact 105.6.
std::optional<int> WaylandBackend::PixelsPerInch() const { return (96 * impl_->scale120 + 60) / 120; }

NativeWindow WaylandBackend::CreateNativeWindow(const NativeWindowState& state) { return impl_->Create(state); }
void WaylandBackend::UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) { impl_->Update(window, state); }
void WaylandBackend::DestroyNativeWindow(NativeWindow window) { impl_->Destroy(window); }
void WaylandBackend::Restack(std::span<const NativeWindow>) {}
void WaylandBackend::Present(NativeWindow window, const Surface& image, const TRect& dirty) { impl_->Present(window, image, dirty); }
void WaylandBackend::Grab(const GrabRequest& request) { impl_->grab = request; }
void WaylandBackend::Activate(NativeWindow) {}

// Pumps without waiting, and only when the queue is empty, so events already received are handed
// out in order, even after the connection is lost.
bool WaylandBackend::PollEvent(NativeEvent& event) {
    if (impl_->events.empty()) impl_->Pump(0);
    if (impl_->events.empty()) return false;
    event = impl_->events.front();
    impl_->events.pop_front();
    return true;
}

bool WaylandBackend::WaitForEvent(int timeoutMs) {
    ReapChildren();
    if (!impl_->events.empty()) return true;
    int wait = timeoutMs < 0 ? -1 : timeoutMs;
    // The wait ends early for the next key repeat, which the pump then runs: with a timeout of 500
    // and a repeat due in 30, it waits 30. A negative value from MillisecondsToRepeat leaves the
    // timeout as it is.
    if (const int repeat = impl_->MillisecondsToRepeat(); repeat >= 0) wait = wait < 0 ? repeat : std::min(wait, repeat);
    // Events queued before a loss still count as true, so the caller can drain them first.
    return impl_->Pump(wait) || !impl_->events.empty();
}

// Made at the first request and kept by the connection, which drops it in disconnect; callers must
// not delete it or keep it beyond the backend.
NativeClipboard* WaylandBackend::Clipboard() {
    if (!impl_->clipboard) impl_->clipboard = std::make_unique<wayland::Clipboard>(*impl_);
    return impl_->clipboard.get();
}

TSize WaylandBackend::ScreenSize() const { return impl_->outputSize; }
int WaylandBackend::Scale() const { return impl_->scale; }
double WaylandBackend::ScaleFactor() const { return impl_->scale120 / 120.0; }
bool WaylandBackend::Viewported() const { return impl_->Viewported(); }
bool WaylandBackend::Connected() const { return impl_->Alive(); }
std::string WaylandBackend::LostReason() const { return impl_->lost; }
const WaylandStatistics& WaylandBackend::Statistics() const { return impl_->stats; }
void WaylandBackend::Sync() { impl_->Roundtrip(); }

// Tests by really connecting and closing again. With no name given and WAYLAND_DISPLAY unset it
// answers false at once, without trying wayland-0 as the backend itself would.
bool WaylandDisplayAvailable(const std::string& display) {
    if (display.empty() && !std::getenv("WAYLAND_DISPLAY")) return false;
    wl_display* d = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (!d) return false;
    wl_display_disconnect(d);
    return true;
}

std::unique_ptr<Desktop> CreateWaylandDesktop(WaylandOptions options) {
    auto backend = std::make_unique<WaylandBackend>(std::move(options));
    DesktopOptions desktop;
    // Size and density must be read before the backend is moved into the desktop, which leaves
    // this pointer null. Each side is kept within 1 to 8192 pixels.
    const TSize size = backend->ScreenSize();
    desktop.width = std::clamp(size.cx, 1, 8192);
    desktop.height = std::clamp(size.cy, 1, 8192);
    desktop.pixelsPerInch = backend->PixelsPerInch().value_or(96);
    return std::make_unique<Desktop>(std::move(backend), desktop);
}

WaylandBackend* WaylandBackendOf(Desktop& desktop) { return dynamic_cast<WaylandBackend*>(&desktop.GetBackend()); }

} // namespace vb
