// The X11 backend's public face: the Backend calls handed to its rooms (private/X11Impl.h), and
// the desktop made on it.
#include "platform/backends/x11/X11Backend.h"
#include "platform/backends/x11/X11Settings.h"
#include "platform/windows/PumpWatch.h"

#include "platform/backends/x11/private/X11Impl.h"

#include <algorithm>
#include <cstdlib>

namespace vb {

// Passes most calls straight to one Impl, which holds the connection, the windows and the grabs
// that the calls share. What is done here is small: reading the desktop's settings and the
// accessibility property, making the clipboard on first use, and testing whether a display opens.
// CreateX11Desktop makes the backend first, because the desktop's size and density are asked of
// it, and then hands its ownership to the Desktop.
X11Backend::X11Backend(X11Options options) : impl_(std::make_unique<Impl>(options)) {}
// Defaulted here and not in the header, where Impl is only declared and unique_ptr could not
// delete it.
X11Backend::~X11Backend() = default;

bool X11Backend::SupportsOpacity() const { return impl_->supportsOpacity(); }
std::optional<int> X11Backend::PixelsPerInch() const { return impl_->pixelsPerInch(); }
std::vector<TRect> X11Backend::Monitors() const { return impl_->monitors(); }
bool X11Backend::FramesWindows() const { return impl_->windowManagerFrames(); }
TRect X11Backend::FrameExtents(NativeWindow window) const { return impl_->frameExtents(window); }
TRect X11Backend::WorkArea() const { return impl_->workArea(); }
std::optional<DisplayLookHints> X11Backend::LookHints() const {
    const std::optional<X11DesktopSettings> x = ReadX11DesktopSettings(impl_->options_.display);
    if (!x) return std::nullopt;
    // The values are matched by position, so their order must stay that of the fields in
    // DisplayLookHints.
    return DisplayLookHints{x->settingsManager, x->fontName, x->themeName, x->antialias, x->rgba, x->hinting, x->hintStyle};
}
std::unique_ptr<PumpWatch> X11Backend::WatchLookHints(std::function<void()> changed) const {
    return WatchX11DesktopSettings(impl_->options_.display, std::move(changed));
}

std::string X11Backend::AccessibilityBusAddress() const {
    xcb_connection_t* c = impl_->connection_;
    using x11::XcbPtr;
    // The 1 asks for the atom only if it exists already, so looking does not create it; 10 is the
    // length of the name. Where no program has made the atom, the address is empty.
    XcbPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 10, "AT_SPI_BUS"), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return {};
    // Lengths count in units of four bytes, so 1024 reads up to 4096 bytes. A property that is not
    // set comes back with format 0 and gives an empty address too.
    XcbPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, impl_->root_, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr));
    if (!reply || reply->format != 8) return {};
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}
NativeClipboard* X11Backend::Clipboard() {
    // The clipboard works on the backend's own connection, so it is given the event queue as well:
    // what it reads while waiting and does not use itself goes there for the backend.
    if (!impl_->clipboard_)
        impl_->clipboard_ = std::make_unique<x11::Clipboard>(impl_->connection_, impl_->root_, impl_->xfixesEvent_, impl_->queued_);
    return impl_->clipboard_.get();
}
NativeWindow X11Backend::CreateNativeWindow(const NativeWindowState& state) { return impl_->create(state); }
void X11Backend::UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) { impl_->update(window, state); }
void X11Backend::DestroyNativeWindow(NativeWindow window) { impl_->destroy(window); }
void X11Backend::Restack(std::span<const NativeWindow> bottomToTop) { impl_->restack(bottomToTop); }
void X11Backend::Present(NativeWindow window, const Surface& image, const TRect& dirty) { impl_->present(window, image, dirty); }
bool X11Backend::ShowKeptPicture(std::uint64_t key, const TRect& rect) { return impl_->showKeptPicture(key, rect); }
bool X11Backend::KeepPicture(std::uint64_t key, const Surface& image) { return impl_->keepPicture(key, image); }
bool X11Backend::KeepsPictures() const { return impl_->shmPixmaps_; }
void X11Backend::Grab(const GrabRequest& request) { impl_->grab(request); }
void X11Backend::Activate(NativeWindow window) { impl_->activate(window); }
bool X11Backend::PollEvent(NativeEvent& event) { return impl_->poll(event); }
bool X11Backend::WaitForEvent(int timeoutMs) { return impl_->wait(timeoutMs); }
bool X11Backend::WaitForEventOrDescriptors(int timeoutMs, std::span<pollfd> descriptors) {
    return impl_->wait(timeoutMs, descriptors);
}
TSize X11Backend::ScreenSize() const { return {impl_->screen_->width_in_pixels, impl_->screen_->height_in_pixels}; }
bool X11Backend::UsesShm() const { return impl_->shm_; }
bool X11Backend::Connected() const { return xcb_connection_has_error(impl_->connection_) == 0; }
bool X11Backend::Grabbed() const {
    // Grab does not wait for the server, so the answers must be in before the flags are read. One
    // of the two grabs is enough for true.
    impl_->settleGrabs(true);
    return impl_->grab_.pointer || impl_->grab_.keyboard;
}
void X11Backend::Commit() { impl_->commit(); }
const X11Statistics& X11Backend::Statistics() const { return impl_->stats_; }

void X11Backend::Sync() { impl_->sync(); }

bool X11DisplayAvailable(const std::string& display) {
    if (display.empty() && !std::getenv("DISPLAY")) return false;
    // xcb_connect gives back an object even when it fails, so success shows only in the error
    // check, and the object has to be released in both cases.
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    return ok;
}

std::unique_ptr<Desktop> CreateX11Desktop(X11Options options) {
    auto backend = std::make_unique<X11Backend>(std::move(options));
    DesktopOptions desktop;
    // Asked before the move below, which leaves backend null.
    const TSize size = backend->ScreenSize();
    // Each side is capped by itself: a screen of 10240 by 2880 makes a desktop of 8192 by 2880.
    desktop.width = std::min(size.cx, 8192);
    desktop.height = std::min(size.cy, 8192);
    desktop.pixelsPerInch = backend->PixelsPerInch().value_or(96);
    return std::make_unique<Desktop>(std::move(backend), desktop);
}

X11Backend* X11BackendOf(Desktop& desktop) { return dynamic_cast<X11Backend*>(&desktop.GetBackend()); }

} // namespace vb
