// The X11 backend's connection: opening the display, the extensions it uses, the atoms, and what
// the server answers about itself (shared memory, the compositing manager, Xft.dpi, a window
// manager).
#include "platform/backends/x11/private/X11Impl.h"

#include "platform/core/Exceptions.h"

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

namespace vb {

using namespace x11;

namespace {

// The program's short name, for WM_CLASS.
std::string ProgramName() {
    // On Linux this file holds the process name, cut to 15 characters. If it cannot be opened,
    // getline leaves the string empty and the fixed name below is used.
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? std::string("velbrant") : name;
}

} // namespace

X11Backend::Impl::Impl(const X11Options& options) : options_(options) {
    int screenNumber = 0;
    // A null name makes xcb read DISPLAY itself. The screen number comes from the display string,
    // so ":0.1" gives 1. A failed connection normally comes back as an object in an error state,
    // not as null, and must still be disconnected.
    connection_ = xcb_connect(options.display.empty() ? nullptr : options.display.c_str(), &screenNumber);
    const std::string name = options.display.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : options.display;
    if (!connection_ || xcb_connection_has_error(connection_)) {
        if (connection_) xcb_disconnect(connection_);
        connection_ = nullptr;
        throw EInvalidOperation(name.empty() ? std::string("Cannot open an X display: DISPLAY is not set")
                                             : "Cannot open the X display \"" + name + "\"");
    }
    // The destructor does not run for an object whose constructor threw, so a failure in setUp()
    // has to close the connection here.
    try {
        setUp(screenNumber, name);
    } catch (...) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw;
    }
}

X11Backend::Impl::~Impl() {
    if (!connection_) return;
    // The clipboard, pool and keyboard are let go in this body because members are otherwise
    // destroyed after it, when the connection is already closed.
    clipboard_.reset();
    // A grab that was asked for but not yet answered is given up too: the server takes requests in
    // order, so this one follows the grab and undoes it if it was granted.
    if (grab_.pointer || pointerAsked_) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    if (grab_.keyboard || keyboardAsked_) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    for (auto& [id, r] : windows_) {
        r.shadow.Release();
        xcb_destroy_window(connection_, id);
    }
    windows_.clear();
    for (NativeRecord& r : spareWindows_) {
        r.shadow.Release();
        xcb_destroy_window(connection_, r.id);
    }
    spareWindows_.clear();
    pool_.clear();
    keyboard_.reset();
    xcb_flush(connection_);
    xcb_disconnect(connection_);
}

void X11Backend::Impl::setUp(int screenNumber, const std::string& name) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Stops early when the screens run out. With one screen and number 1, a single step leaves rem
    // at 0, which the next line reports as a missing screen.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) throw EInvalidOperation("The X display \"" + name + "\" has no screen " + std::to_string(screenNumber));
    screen_ = it.data;
    root_ = screen_->root;
    checkVisual(setup, name);

    // Prefetching sends the queries without waiting, so the four answers travel together and the
    // xcb_get_extension_data calls below need not make a round trip each.
    xcb_prefetch_extension_data(connection_, &xcb_shm_id);
    xcb_prefetch_extension_data(connection_, &xcb_shape_id);
    xcb_prefetch_extension_data(connection_, &xcb_randr_id);
    xcb_prefetch_extension_data(connection_, &xcb_xfixes_id);

    internAtoms(screenNumber);
    gc_ = xcb_generate_id(connection_);
    // With graphics exposures off, copies made through this context do not send an exposure or
    // no-exposure event back for each copy.
    const std::uint32_t gcValues[] = {0};
    xcb_create_gc(connection_, gc_, root_, XCB_GC_GRAPHICS_EXPOSURES, gcValues);

    // MIT-SHM, checked by attaching a first segment (a remote server refuses it).
    if (options_.useShm) {
        // The reply belongs to xcb's own cache and must not be freed, unlike the version replies
        // held in XcbPtr.
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
        if (shm && shm->present) shm_ = probeShm();
        // handle() adds the completion code to this base to recognise finished puts, and skips
        // that test while the base is zero.
        if (shm_) shmEvent_ = shm->first_event;
        if (shm_) {
            XcbPtr<xcb_shm_query_version_reply_t> v(
                xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
            shmPixmaps_ = v && v->shared_pixmaps && v->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
        }
    }
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection_, &xcb_shape_id);
    shape_ = shape && shape->present;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
    randr_ = randr && randr->present;
    if (randr_) {
        XcbPtr<xcb_randr_query_version_reply_t> v(xcb_randr_query_version_reply(
            connection_, xcb_randr_query_version(connection_, 1, 5), nullptr));
        // Version 1.5 is where RandR gained its monitor list. A server answering 1.4 is treated as
        // having no RandR at all, while 1.6 or 2.0 passes.
        randr_ = v && (v->major_version > 1 || v->minor_version >= 5);
    }
    // Monitors and the work area are kept and asked again only after the server tells of a
    // change (menus ask at every opening): RandR's notifications, the root window's
    // configure notice (which a change of the monitor list sends) and _NET_WORKAREA changes.
    if (randr_) {
        randrEvent_ = randr->first_event;
        xcb_randr_select_input(connection_, root_,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    // Property changes also tell handle() when _NET_SUPPORTING_WM_CHECK is set or removed, which
    // is how a starting window manager is noticed.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEvents);
    // Asked after the events are selected, so a change that comes in between still arrives as an
    // event and is not lost.
    askScreenLayout();

    // A helper window: the owner of our selection watches and the sender of nothing else.
    helper_ = xcb_generate_id(connection_);
    // An input-only window must have depth 0 and no border, or the server refuses it. It is never
    // drawn to.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, helper_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // The compositing manager's selection, followed live.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes expects a client to state its version before its other requests, so this exchange
        // comes before the selection is watched.
        XcbPtr<xcb_xfixes_query_version_reply_t> v(
            xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
        if (v) {
            xfixesEvent_ = xfixes->first_event;
            // Watched before queryCompositing() asks for the owner, so a manager that starts or
            // ends in between is still reported to handle().
            xcb_xfixes_select_selection_input(connection_, helper_, atoms_[NET_WM_CM_S],
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    // Without XFixes the answer is asked each time.
    compositing_ = queryCompositing();

    keyboard_ = std::make_unique<x11::Keyboard>(connection_);
    pid_ = static_cast<std::uint32_t>(getpid());
    className_ = ProgramName();
    xcb_flush(connection_);
}

void X11Backend::Impl::checkVisual(const xcb_setup_t* setup, const std::string& name) {
    // Together with the masks below this fixes the layout of a pixel: 32 bits, low byte first,
    // blue at the bottom. Pure red, 0x00FF0000, lies in memory as 00 00 FF 00.
    bool ok = screen_->root_depth == 24 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    bool bpp32 = false;
    // Depth 24 may also be packed into 24 bits per pixel, which is refused. A server that lists no
    // format for that depth leaves the flag false and is refused as well.
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) bpp32 = f.data->bits_per_pixel == 32;
    bool trueColour = false;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id != screen_->root_visual) continue;
            trueColour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                         v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
        }
    }
    if (!ok || !bpp32 || !trueColour)
        throw EInvalidOperation("The X display \"" + name + "\" is not 24-bit true colour (depth " +
                                std::to_string(screen_->root_depth) + "); start it with a 24-bit screen");
}

void X11Backend::Impl::internAtoms(int screenNumber) {
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    const std::string cm = "_NET_WM_CM_S" + std::to_string(screenNumber);
    // All requests go out before the first reply is read, so the whole table costs about one round
    // trip. A null entry in the table stands for the name that depends on the screen, such as
    // _NET_WM_CM_S0.
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        const char* n = kAtomNames[i] ? kAtomNames[i] : cm.c_str();
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(n)), n);
    }
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        // A failed request leaves XCB_ATOM_NONE, which windowManagerSupports() turns away before
        // searching.
        atoms_[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
}

bool X11Backend::Impl::probeShm() {
    const int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* addr = shmat(id, nullptr, 0);
    // Marked for removal at once, so the segment disappears with its last attachment even if the
    // process dies. Linux still lets the server attach it by id while our own attachment keeps it
    // alive.
    shmctl(id, IPC_RMID, nullptr);
    if (addr == reinterpret_cast<void*>(-1)) return false;
    const xcb_shm_seg_t segment = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 0));
    const bool ok = error == nullptr;
    std::free(error);
    if (ok) xcb_shm_detach(connection_, segment);
    xcb_flush(connection_);
    // Our side is detached only after the server's answer is in. Earlier, the segment could
    // already be gone when the server tried to attach it.
    shmdt(addr);
    return ok;
}

bool X11Backend::Impl::queryCompositing() {
    XcbPtr<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atoms_[NET_WM_CM_S]), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool X11Backend::Impl::supportsOpacity() {
    // With XFixes, handle() keeps the flag current and this costs nothing. Without it, each call
    // makes a round trip.
    if (!xfixesEvent_) compositing_ = queryCompositing();
    return compositing_;
}

std::string X11Backend::Impl::rootProperty(xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) const {
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, property, type, 0, longs), nullptr));
    // Format 0 means the property does not exist. If it has another type, the server sends no data
    // and the result is empty too. The length asked for is in units of 4 bytes, so 1 fetches a
    // single window id.
    if (!reply || reply->format == 0) return {};
    const int length = xcb_get_property_value_length(reply.get());
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<std::size_t>(std::max(length, 0)));
}

std::optional<int> X11Backend::Impl::pixelsPerInch() const {
    const std::string resources = rootProperty(XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 1 << 16);
    std::size_t at = 0;
    while (at < resources.size()) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string::npos) end = resources.size();
        const std::string line = resources.substr(at, end - at);
        at = end + 1;
        // The first line that starts with the key decides: if its value is unusable, the search
        // ends without looking at later ones.
        if (line.rfind("Xft.dpi:", 0) != 0) continue;
        const char* value = line.c_str() + 8;
        char* stop = nullptr;
        errno = 0;
        const double dpi = std::strtod(value, &stop);
        // The negated range test also rejects NaN. "96" gives 96, "120.6" rounds to 121, and "10"
        // or a line without a number gives no answer.
        if (stop == value || errno != 0 || !(dpi >= 24 && dpi <= 4800)) return std::nullopt;
        return static_cast<int>(std::lround(dpi));
    }
    return std::nullopt;
}

bool X11Backend::Impl::windowManagerRuns() const {
    const std::string check = rootProperty(atoms_[NET_SUPPORTING_WM_CHECK], XCB_ATOM_WINDOW, 1);
    // Cleared first, so that after a failed check handle() does not take the destruction of an old
    // window for the end of a window manager.
    wmCheck_ = 0;
    if (check.size() < 4) return false;
    xcb_window_t id = 0;
    std::memcpy(&id, check.data(), sizeof id);
    // A window manager that ends may leave the root's property behind; its check window goes with
    // it. Its destruction is watched first, then the window asked for, so neither end is missed.
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Sent unchecked: if the window is already gone, the error reaches handle() as type 0 and is
    // dropped, and the property request below fails and gives false.
    xcb_change_window_attributes(connection_, id, XCB_CW_EVENT_MASK, &events);
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, id, atoms_[NET_SUPPORTING_WM_CHECK], XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return false;
    wmCheck_ = id;
    return true;
}

bool X11Backend::Impl::windowManagerFrames() const {
    // The answer is kept until windowManagerChanged() clears it, so repeated questions do not go
    // to the server.
    if (!windowManagerKnown_) windowManagerKnown_ = windowManagerRuns();
    return *windowManagerKnown_;
}

void X11Backend::Impl::windowManagerChanged() {
    const std::optional<bool> was = windowManagerKnown_;
    windowManagerKnown_.reset();
    requestsExtents_.reset();
    const bool now = windowManagerFrames();
    // When one window manager replaces another the answer stays true and no event is sent, but
    // what was remembered about frame extent requests has been cleared. An answer not known before
    // counts as a change.
    if (was && *was == now) return;
    frameEstimate_ = {};
    NativeEvent n;
    n.kind = NativeEventKind::Frames;
    n.active = now;
    events_.push_back(n);
}

bool X11Backend::Impl::windowManagerSupports(xcb_atom_t atom) const {
    if (!windowManagerFrames() || atom == XCB_ATOM_NONE) return false;
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atoms_[NET_SUPPORTED], XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32) return false;
    const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and each atom takes 4, so 240 bytes are 60 atoms. At most 4096 atoms
    // are fetched, and an empty list finds nothing.
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(list, list + n, atom) != list + n;
}
} // namespace vb
