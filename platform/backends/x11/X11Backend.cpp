// The X11 backend: the connection, native windows and their hints, pixels, input, grabs, focus.
#include "platform/backends/x11/X11Backend.h"

#include "platform/backends/x11/private/X11Keyboard.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"
#include "platform/windows/Messages.h"

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vb {

namespace {

// Frees what an XCB call returned.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

enum Atom : std::size_t {
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    NET_WM_PING,
    NET_WM_NAME,
    UTF8_STRING,
    NET_WM_PID,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_NORMAL,
    NET_WM_WINDOW_TYPE_DIALOG,
    NET_WM_WINDOW_TYPE_POPUP_MENU,
    NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
    NET_WM_WINDOW_TYPE_TOOLTIP,
    NET_WM_WINDOW_OPACITY,
    NET_WM_CM_S,
    MOTIF_WM_HINTS,
    NET_ACTIVE_WINDOW,
    NET_SUPPORTING_WM_CHECK,
    NET_WORKAREA,
    kAtomCount
};

constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_OPACITY",
    nullptr,  // _NET_WM_CM_Sn, named after the screen
    "_MOTIF_WM_HINTS",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WORKAREA",
};

// The side of the spare shared segment made for the first menu window (1 MiB of pixels: a menu
// of some 40 items; a larger window makes its own).
constexpr int kSpareSegmentSide = 512;

// The X coordinate types are 16 bits wide.
std::int16_t ToCoord(std::int32_t v) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }
std::uint16_t ToSide(std::int32_t v) { return static_cast<std::uint16_t>(std::clamp<std::int32_t>(v, 1, 32767)); }

// Whether sequence a (16 bits, from an event) comes before the full sequence b.
bool SequenceBefore(std::uint16_t a, unsigned int b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a - static_cast<std::uint16_t>(b))) < 0;
}

// The program's short name, for WM_CLASS.
std::string ProgramName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? std::string("velbrant") : name;
}

// The pixels a window shows, kept so exposures are repainted without the desktop: in a shared
// segment where the server reads them, or in memory for plain puts. A segment outlives its window
// in a small pool, since menu windows come and go and a new segment costs system calls, a
// request and fresh pages each time.
class Shadow {
public:
    Shadow() = default;
    ~Shadow() { Release(); }
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;
    Shadow(Shadow&& other) noexcept { *this = std::move(other); }
    Shadow& operator=(Shadow&& other) noexcept {
        if (this != &other) {
            Release();
            connection_ = other.connection_;
            width_ = other.width_;
            height_ = other.height_;
            capacity_ = other.capacity_;
            pixels_ = other.pixels_;
            shmid_ = other.shmid_;
            segment_ = other.segment_;
            heap_ = std::move(other.heap_);
            pending = other.pending;
            other.pixels_ = nullptr;
            other.segment_ = 0;
            other.shmid_ = -1;
            other.capacity_ = 0;
        }
        return *this;
    }

    // A shadow of at least width x height pixels, taken from the pool when one is big enough.
    void Allocate(xcb_connection_t* c, bool shm, int width, int height, std::vector<Shadow>& pool) {
        const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (shm && segment_ && capacity_ >= need) {
            width_ = width;
            height_ = height;
            return;
        }
        if (shm) {
            for (auto it = pool.begin(); it != pool.end(); ++it) {
                if (it->capacity_ < need) continue;
                *this = std::move(*it);
                pool.erase(it);
                width_ = width;
                height_ = height;
                return;
            }
        }
        Release();
        connection_ = c;
        width_ = width;
        height_ = height;
        const std::size_t bytes = need * 4;
        if (shm && bytes > 0) {
            shmid_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (shmid_ >= 0) {
                void* addr = shmat(shmid_, nullptr, 0);
                if (addr != reinterpret_cast<void*>(-1)) {
                    segment_ = xcb_generate_id(c);
                    xcb_shm_attach(c, segment_, static_cast<std::uint32_t>(shmid_), 0);
                    pixels_ = static_cast<std::uint32_t*>(addr);
                    capacity_ = need;
                }
                // Removed once both sides are attached; the segment goes when the last detaches.
                shmctl(shmid_, IPC_RMID, nullptr);
                if (!pixels_) shmid_ = -1;
            }
        }
        if (!pixels_) {
            heap_.assign(need, 0);
            pixels_ = heap_.data();
            capacity_ = need;
        }
    }

    // Gives a shared segment back to the pool (a few are kept), or frees the memory.
    void Recycle(std::vector<Shadow>& pool) {
        if (segment_ && pool.size() < 4) {
            pool.push_back(std::move(*this));
            return;
        }
        Release();
    }

    void Release() {
        if (segment_ && connection_) xcb_shm_detach(connection_, segment_);
        if (shmid_ >= 0 && pixels_) shmdt(pixels_);
        segment_ = 0;
        shmid_ = -1;
        pixels_ = nullptr;
        heap_.clear();
        width_ = height_ = 0;
        capacity_ = 0;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    xcb_shm_seg_t Segment() const { return segment_; }
    bool Empty() const { return !pixels_; }

    // Puts from the segment that the server has not reported done (ShmCompletion) yet.
    int pending = 0;

private:
    xcb_connection_t* connection_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::size_t capacity_ = 0;
    std::uint32_t* pixels_ = nullptr;
    int shmid_ = -1;
    xcb_shm_seg_t segment_ = 0;
    std::vector<std::uint32_t> heap_;
};

struct NativeRecord {
    xcb_window_t id = 0;
    bool overrideRedirect = false;
    bool mapped = false;
    TRect geometry{};            // on the root window, as last asked for or reported
    xcb_window_t parent = 0;     // a window manager's frame, or the root
    // What was last sent.
    bool hintsSent = false;
    WindowRole role = WindowRole::Normal;
    NativeWindow owner = 0;
    std::string title;
    bool fixedSize = false;
    bool canMaximize = false;
    bool canMinimize = false;
    TSize hintedSize{};
    std::uint32_t opacity = 0xFFFFFFFFu;
    bool hasShape = false;
    std::vector<TRect> shape;
    Shadow shadow;
    bool shadowFilled = false;
    // The sequence of the last put that covered the whole window: exposures reported before it
    // have been painted over already.
    unsigned int fullPutSequence = 0;
    bool fullPutValid = false;
};

} // namespace

class X11Backend::Impl {
public:
    explicit Impl(const X11Options& options) : options_(options) {
        int screenNumber = 0;
        connection_ = xcb_connect(options.display.empty() ? nullptr : options.display.c_str(), &screenNumber);
        const std::string name = options.display.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : options.display;
        if (!connection_ || xcb_connection_has_error(connection_)) {
            if (connection_) xcb_disconnect(connection_);
            connection_ = nullptr;
            throw EInvalidOperation(name.empty() ? std::string("Cannot open an X display: DISPLAY is not set")
                                                 : "Cannot open the X display \"" + name + "\"");
        }
        try {
            setUp(screenNumber, name);
        } catch (...) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            throw;
        }
    }

    ~Impl() {
        if (!connection_) return;
        if (grab_.pointer) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        if (grab_.keyboard) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        for (auto& [id, r] : windows_) {
            r.shadow.Release();
            xcb_destroy_window(connection_, id);
        }
        windows_.clear();
        pool_.clear();
        keyboard_.reset();
        xcb_flush(connection_);
        xcb_disconnect(connection_);
    }

    // ---- Set-up ----
    void setUp(int screenNumber, const std::string& name) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) throw EInvalidOperation("The X display \"" + name + "\" has no screen " + std::to_string(screenNumber));
        screen_ = it.data;
        root_ = screen_->root;
        checkVisual(setup, name);

        xcb_prefetch_extension_data(connection_, &xcb_shm_id);
        xcb_prefetch_extension_data(connection_, &xcb_shape_id);
        xcb_prefetch_extension_data(connection_, &xcb_randr_id);
        xcb_prefetch_extension_data(connection_, &xcb_xfixes_id);

        internAtoms(screenNumber);
        gc_ = xcb_generate_id(connection_);
        const std::uint32_t gcValues[] = {0};
        xcb_create_gc(connection_, gc_, root_, XCB_GC_GRAPHICS_EXPOSURES, gcValues);

        // MIT-SHM, checked by attaching a first segment (a remote server refuses it).
        if (options_.useShm) {
            const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
            if (shm && shm->present) shm_ = probeShm();
            if (shm_) shmEvent_ = shm->first_event;
        }
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection_, &xcb_shape_id);
        shape_ = shape && shape->present;
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
        randr_ = randr && randr->present;
        if (randr_) {
            XcbPtr<xcb_randr_query_version_reply_t> v(xcb_randr_query_version_reply(
                connection_, xcb_randr_query_version(connection_, 1, 5), nullptr));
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
        const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEvents);
        askScreenLayout();

        // A helper window: the owner of our selection watches and the sender of nothing else.
        helper_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, helper_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // The compositing manager's selection, followed live.
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
        if (xfixes && xfixes->present) {
            XcbPtr<xcb_xfixes_query_version_reply_t> v(
                xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
            if (v) {
                xfixesEvent_ = xfixes->first_event;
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

    void checkVisual(const xcb_setup_t* setup, const std::string& name) {
        bool ok = screen_->root_depth == 24 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        bool bpp32 = false;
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

    void internAtoms(int screenNumber) {
        std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
        const std::string cm = "_NET_WM_CM_S" + std::to_string(screenNumber);
        for (std::size_t i = 0; i < kAtomCount; ++i) {
            const char* n = kAtomNames[i] ? kAtomNames[i] : cm.c_str();
            cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(n)), n);
        }
        for (std::size_t i = 0; i < kAtomCount; ++i) {
            XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
            atoms_[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
    }

    bool probeShm() {
        const int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        if (id < 0) return false;
        void* addr = shmat(id, nullptr, 0);
        shmctl(id, IPC_RMID, nullptr);
        if (addr == reinterpret_cast<void*>(-1)) return false;
        const xcb_shm_seg_t segment = xcb_generate_id(connection_);
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 0));
        const bool ok = error == nullptr;
        std::free(error);
        if (ok) xcb_shm_detach(connection_, segment);
        xcb_flush(connection_);
        shmdt(addr);
        return ok;
    }

    bool queryCompositing() {
        XcbPtr<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atoms_[NET_WM_CM_S]), nullptr));
        return reply && reply->owner != XCB_WINDOW_NONE;
    }

    // ---- Answers ----
    bool supportsOpacity() {
        if (!xfixesEvent_) compositing_ = queryCompositing();
        return compositing_;
    }

    std::string rootProperty(xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) const {
        XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, property, type, 0, longs), nullptr));
        if (!reply || reply->format == 0) return {};
        const int length = xcb_get_property_value_length(reply.get());
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<std::size_t>(std::max(length, 0)));
    }

    std::optional<int> pixelsPerInch() const {
        const std::string resources = rootProperty(XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 1 << 16);
        std::size_t at = 0;
        while (at < resources.size()) {
            std::size_t end = resources.find('\n', at);
            if (end == std::string::npos) end = resources.size();
            const std::string line = resources.substr(at, end - at);
            at = end + 1;
            if (line.rfind("Xft.dpi:", 0) != 0) continue;
            const char* value = line.c_str() + 8;
            char* stop = nullptr;
            errno = 0;
            const double dpi = std::strtod(value, &stop);
            if (stop == value || errno != 0 || !(dpi >= 24 && dpi <= 4800)) return std::nullopt;
            return static_cast<int>(std::lround(dpi));
        }
        return std::nullopt;
    }

    std::vector<TRect> monitors() const {
        if (!monitors_) {
            askScreenLayout();
            std::vector<TRect> out;
            XcbPtr<xcb_randr_get_monitors_reply_t> reply(
                monitorsAsked_ ? xcb_randr_get_monitors_reply(connection_, *monitorsAsked_, nullptr) : nullptr);
            monitorsAsked_.reset();
            if (reply)
                for (xcb_randr_monitor_info_iterator_t m = xcb_randr_get_monitors_monitors_iterator(reply.get()); m.rem;
                     xcb_randr_monitor_info_next(&m))
                    out.push_back(Bounds(m.data->x, m.data->y, m.data->width, m.data->height));
            monitors_ = std::move(out);
        }
        return *monitors_;
    }

    TRect workArea() const {
        if (!workArea_) {
            askScreenLayout();
            XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, *workAreaAsked_, nullptr));
            workAreaAsked_.reset();
            workArea_ = TRect{};
            if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 16) {
                std::uint32_t v[4];
                std::memcpy(v, xcb_get_property_value(reply.get()), sizeof v);
                workArea_ = Bounds(static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                                   static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3]));
            }
        }
        return *workArea_;
    }

    // Asks for the monitors and the work area that are not known, without waiting: the replies
    // are taken when a menu first needs them, so that no opening waits for a round trip.
    void askScreenLayout() const {
        if (!monitors_ && !monitorsAsked_ && randr_) monitorsAsked_ = xcb_randr_get_monitors(connection_, root_, 1);
        if (!workArea_ && !workAreaAsked_)
            workAreaAsked_ = xcb_get_property(connection_, 0, root_, atoms_[NET_WORKAREA], XCB_ATOM_CARDINAL, 0, 4);
    }

    // The server told of a change: what was known, or asked before it, is asked again.
    void forgetScreenLayout(bool monitors, bool workArea) {
        if (monitors) {
            if (monitorsAsked_) xcb_discard_reply(connection_, monitorsAsked_->sequence);
            monitorsAsked_.reset();
            monitors_.reset();
        }
        if (workArea) {
            if (workAreaAsked_) xcb_discard_reply(connection_, workAreaAsked_->sequence);
            workAreaAsked_.reset();
            workArea_.reset();
        }
        askScreenLayout();
    }

    bool windowManagerRuns() const {
        return rootProperty(atoms_[NET_SUPPORTING_WM_CHECK], XCB_ATOM_WINDOW, 1).size() >= 4;
    }

    // ---- Windows ----
    NativeWindow create(const NativeWindowState& state) {
        const xcb_window_t newId = xcb_generate_id(connection_);
        NativeRecord& r = windows_[newId];
        r.id = newId;
        r.overrideRedirect = state.role != WindowRole::Normal;
        r.geometry = state.rect;
        r.parent = root_;
        const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                                     XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
                                     XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                     XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                     XCB_EVENT_MASK_FOCUS_CHANGE;
        // No background: the server does not clear what we are about to paint.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, XCB_GRAVITY_NORTH_WEST,
                                        r.overrideRedirect ? 1u : 0u, r.overrideRedirect ? 1u : 0u, events};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, r.id, root_, ToCoord(state.rect.Left), ToCoord(state.rect.Top),
                          ToSide(state.rect.Width()), ToSide(state.rect.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT |
                              XCB_CW_SAVE_UNDER | XCB_CW_EVENT_MASK,
                          values);
        setFixedProperties(r);
        update(newId, state);
        return newId;
    }

    void changeProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::uint32_t count,
                        const void* data) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
    }

    void setFixedProperties(NativeRecord& r) {
        const std::string cls = className_ + '\0' + "Velbrant" + '\0';
        changeProperty(r.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(cls.size()), cls.data());
        changeProperty(r.id, atoms_[NET_WM_PID], XCB_ATOM_CARDINAL, 32, 1, &pid_);
        if (r.overrideRedirect) return;
        const xcb_atom_t protocols[] = {atoms_[WM_DELETE_WINDOW], atoms_[NET_WM_PING]};
        changeProperty(r.id, atoms_[WM_PROTOCOLS], XCB_ATOM_ATOM, 32, 2, protocols);
        // WM_HINTS: takes input, starts normal.
        const std::uint32_t hints[9] = {1u | 2u, 1, 1, 0, 0, 0, 0, 0, 0};
        changeProperty(r.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    }

    void sendHints(NativeRecord& r, const NativeWindowState& s) {
        const bool first = !r.hintsSent;
        if (first || s.role != r.role) {
            xcb_atom_t type = atoms_[NET_WM_WINDOW_TYPE_NORMAL];
            switch (s.role) {
            case WindowRole::Normal: type = atoms_[s.owner ? NET_WM_WINDOW_TYPE_DIALOG : NET_WM_WINDOW_TYPE_NORMAL]; break;
            case WindowRole::Popup: type = atoms_[NET_WM_WINDOW_TYPE_TOOLTIP]; break;
            case WindowRole::PopupMenu: type = atoms_[NET_WM_WINDOW_TYPE_POPUP_MENU]; break;
            case WindowRole::DropdownMenu: type = atoms_[NET_WM_WINDOW_TYPE_DROPDOWN_MENU]; break;
            }
            changeProperty(r.id, atoms_[NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32, 1, &type);
            // A role that changes between managed and unmanaged takes effect at the next map.
            const bool redirect = s.role != WindowRole::Normal;
            if (redirect != r.overrideRedirect && !r.mapped) {
                const std::uint32_t v = redirect ? 1 : 0;
                xcb_change_window_attributes(connection_, r.id, XCB_CW_OVERRIDE_REDIRECT, &v);
                r.overrideRedirect = redirect;
                if (!redirect) setFixedProperties(r);
            }
            r.role = s.role;
        }
        if (first || s.owner != r.owner) {
            const auto owner = static_cast<xcb_window_t>(s.owner);
            if (owner) changeProperty(r.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
            else xcb_delete_property(connection_, r.id, XCB_ATOM_WM_TRANSIENT_FOR);
            r.owner = s.owner;
        }
        if (r.overrideRedirect) {
            r.hintsSent = true;
            return;
        }
        if (first || s.title != r.title) {
            const auto n = static_cast<std::uint32_t>(s.title.size());
            changeProperty(r.id, atoms_[NET_WM_NAME], atoms_[UTF8_STRING], 8, n, s.title.data());
            changeProperty(r.id, XCB_ATOM_WM_NAME, atoms_[UTF8_STRING], 8, n, s.title.data());
            changeProperty(r.id, XCB_ATOM_WM_ICON_NAME, atoms_[UTF8_STRING], 8, n, s.title.data());
            r.title = s.title;
        }
        const TSize size{s.rect.Width(), s.rect.Height()};
        if (first || s.fixedSize != r.fixedSize || s.canMaximize != r.canMaximize || s.canMinimize != r.canMinimize ||
            (s.fixedSize && size != r.hintedSize)) {
            // WM_NORMAL_HINTS: the program's position, and for a fixed form its one size.
            std::uint32_t hints[18] = {};
            hints[0] = 1u | 4u | 8u;  // USPosition, PPosition, PSize
            hints[1] = static_cast<std::uint32_t>(s.rect.Left);
            hints[2] = static_cast<std::uint32_t>(s.rect.Top);
            hints[3] = ToSide(size.cx);
            hints[4] = ToSide(size.cy);
            if (s.fixedSize) {
                hints[0] |= 16u | 32u;  // PMinSize, PMaxSize
                hints[5] = hints[7] = ToSide(size.cx);
                hints[6] = hints[8] = ToSide(size.cy);
            }
            changeProperty(r.id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
            // Motif hints: no frame of the window manager's (ours is drawn), and what it may do.
            std::uint32_t functions = 4u | 32u;  // move, close
            if (!s.fixedSize) functions |= 2u;   // resize
            if (s.canMinimize) functions |= 8u;
            if (s.canMaximize) functions |= 16u;
            const std::uint32_t motif[5] = {1u | 2u, functions, 0, 0, 0};
            changeProperty(r.id, atoms_[MOTIF_WM_HINTS], atoms_[MOTIF_WM_HINTS], 32, 5, motif);
            r.fixedSize = s.fixedSize;
            r.canMaximize = s.canMaximize;
            r.canMinimize = s.canMinimize;
            r.hintedSize = size;
        }
        r.hintsSent = true;
    }

    void update(NativeWindow window, const NativeWindowState& s) {
        auto it = windows_.find(static_cast<xcb_window_t>(window));
        if (it == windows_.end()) return;
        NativeRecord& r = it->second;
        sendHints(r, s);
        if (s.rect != r.geometry) {
            const std::uint32_t v[] = {static_cast<std::uint32_t>(ToCoord(s.rect.Left)), static_cast<std::uint32_t>(ToCoord(s.rect.Top)),
                                       ToSide(s.rect.Width()), ToSide(s.rect.Height())};
            xcb_configure_window(connection_, r.id,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v);
            r.geometry = s.rect;
        }
        // Opacity: the property a compositing manager reads; none for an opaque window.
        const std::uint32_t opacity = s.layered ? static_cast<std::uint32_t>(s.alpha) * 0x01010101u : 0xFFFFFFFFu;
        if (opacity != r.opacity) {
            if (opacity == 0xFFFFFFFFu) xcb_delete_property(connection_, r.id, atoms_[NET_WM_WINDOW_OPACITY]);
            else changeProperty(r.id, atoms_[NET_WM_WINDOW_OPACITY], XCB_ATOM_CARDINAL, 32, 1, &opacity);
            r.opacity = opacity;
        }
        if (shape_) updateShape(r, s.shape);
        if (s.visible != r.mapped) {
            if (s.visible) {
                xcb_map_window(connection_, r.id);
                r.fullPutValid = false;
            } else {
                xcb_unmap_window(connection_, r.id);
            }
            r.mapped = s.visible;
        }
        xcb_flush(connection_);
    }

    void updateShape(NativeRecord& r, const Region* shape) {
        if (!shape) {
            if (r.hasShape) {
                xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, r.id, 0, 0, XCB_PIXMAP_NONE);
                r.hasShape = false;
                r.shape.clear();
            }
            return;
        }
        if (r.hasShape && shape->Rects() == r.shape) return;
        std::vector<xcb_rectangle_t> rects;
        rects.reserve(shape->Rects().size());
        for (const TRect& t : shape->Rects())
            rects.push_back({ToCoord(t.Left), ToCoord(t.Top), static_cast<std::uint16_t>(std::clamp(t.Width(), 0, 32767)),
                             static_cast<std::uint16_t>(std::clamp(t.Height(), 0, 32767))});
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, r.id, 0, 0,
                             static_cast<std::uint32_t>(rects.size()), rects.data());
        r.hasShape = true;
        r.shape = shape->Rects();
    }

    void destroy(NativeWindow window) {
        auto it = windows_.find(static_cast<xcb_window_t>(window));
        if (it == windows_.end()) return;
        xcb_destroy_window(connection_, it->second.id);
        // The pool's segments are written again only after the server read them.
        it->second.shadow.Recycle(pool_);
        windows_.erase(it);
        std::erase(stacking_, window);
        xcb_flush(connection_);
    }

    void restack(std::span<const NativeWindow> order) {
        if (std::equal(order.begin(), order.end(), stacking_.begin(), stacking_.end())) return;
        for (std::size_t i = 1; i < order.size(); ++i) {
            const std::uint32_t v[] = {static_cast<std::uint32_t>(order[i - 1]), XCB_STACK_MODE_ABOVE};
            xcb_configure_window(connection_, static_cast<xcb_window_t>(order[i]),
                                 XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, v);
        }
        stacking_.assign(order.begin(), order.end());
        xcb_flush(connection_);
    }

    // ---- Pixels ----
    // The server reads a shared segment when it handles the put; wait for that before writing.
    // One round trip shows every earlier request handled.
    void syncPuts(Shadow& shadow) {
        if (shadow.pending <= 0) return;
        // The completions may have come already without being read.
        drainCompletions();
        if (shadow.pending > 0) sync();
    }
    void sync() {
        XcbPtr<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        for (auto& [id, w] : windows_) w.shadow.pending = 0;
        for (Shadow& p : pool_) p.pending = 0;
    }
    // Reads what has arrived, keeping everything but completions for the event queue.
    void drainCompletions() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
            XcbPtr<xcb_generic_event_t> event(e);
            if (shmEvent_ && (e->response_type & 0x7F) == shmEvent_ + XCB_SHM_COMPLETION)
                completed(reinterpret_cast<xcb_shm_completion_event_t*>(e));
            else
                queued_.push_back(std::move(event));
        }
    }
    void completed(const xcb_shm_completion_event_t* ev) {
        for (auto& [id, w] : windows_)
            if (w.shadow.Segment() == ev->shmseg && w.shadow.pending > 0) return void(--w.shadow.pending);
        for (Shadow& p : pool_)
            if (p.Segment() == ev->shmseg && p.pending > 0) return void(--p.pending);
    }

    // Once the first window has its pixels, a spare segment with its pages touched waits in the
    // pool, so that the first menu window neither makes a segment nor faults in fresh pages.
    void makeSpareSegment() {
        if (!shm_ || spareMade_) return;
        spareMade_ = true;
        std::vector<Shadow> none;
        Shadow spare;
        spare.Allocate(connection_, true, kSpareSegmentSide, kSpareSegmentSide, none);
        if (!spare.Segment()) return;
        std::fill_n(spare.Row(0), std::size_t{kSpareSegmentSide} * kSpareSegmentSide, 0u);
        pool_.push_back(std::move(spare));
    }

    void present(NativeWindow window, const Surface& image, const TRect& dirty) {
        auto it = windows_.find(static_cast<xcb_window_t>(window));
        if (it == windows_.end()) return;
        NativeRecord& r = it->second;
        ++stats_.presents;
        const int w = image.Width();
        const int h = image.Height();
        if (w <= 0 || h <= 0) return;
        TRect area = IntersectRect(dirty, image.Bounds());
        if (r.shadow.Width() != w || r.shadow.Height() != h || r.shadow.Empty()) {
            r.shadow.Allocate(connection_, shm_, w, h, pool_);
            r.shadowFilled = false;
            makeSpareSegment();
        }
        if (!r.shadowFilled) area = image.Bounds();
        if (area.IsEmpty()) return;

        // Bands of rows that changed, each with the columns that changed in it.
        struct Band {
            int top, bottom, left, right;
        };
        std::vector<Band> bands;
        for (int y = area.Top; y < area.Bottom; ++y) {
            const Pixel* src = image.Row(y);
            const std::uint32_t* dst = r.shadow.Row(y);
            int left = area.Left;
            int right = area.Right;
            if (r.shadowFilled) {
                while (left < right && (src[left] & 0xFFFFFFu) == dst[left]) ++left;
                if (left == right) continue;
                while (right > left && (src[right - 1] & 0xFFFFFFu) == dst[right - 1]) --right;
            }
            // Rows close together go in one band: fewer requests beat a few unchanged pixels.
            if (!bands.empty() && y - bands.back().bottom <= 8) {
                Band& b = bands.back();
                b.bottom = y + 1;
                b.left = std::min(b.left, left);
                b.right = std::max(b.right, right);
            } else {
                bands.push_back({y, y + 1, left, right});
            }
        }
        if (bands.empty()) return;
        syncPuts(r.shadow);
        for (const Band& b : bands)
            for (int y = b.top; y < b.bottom; ++y) {
                const Pixel* src = image.Row(y);
                std::uint32_t* dst = r.shadow.Row(y);
                for (int x = b.left; x < b.right; ++x) dst[x] = src[x] & 0xFFFFFFu;
            }
        r.shadowFilled = true;
        const bool whole = bands.size() == 1 && bands[0].top == 0 && bands[0].bottom == h && bands[0].left == 0 &&
                           bands[0].right == w;
        unsigned int sequence = 0;
        for (const Band& b : bands) sequence = put(r, TRect{b.left, b.top, b.right, b.bottom});
        if (whole && r.mapped) {
            r.fullPutSequence = sequence;
            r.fullPutValid = true;
        }
        xcb_flush(connection_);
    }

    // Sends one rectangle of the shadow; returns the sequence of the last request.
    unsigned int put(NativeRecord& r, const TRect& a) {
        const int w = r.shadow.Width();
        const int h = r.shadow.Height();
        ++stats_.puts;
        stats_.pixelsSent += static_cast<std::uint64_t>(a.Width()) * static_cast<std::uint64_t>(a.Height());
        if (r.shadow.Segment()) {
            ++stats_.shmPuts;
            stats_.bytesSent += 40;
            ++r.shadow.pending;
            // The server says when it has read the segment, so the next write need not ask.
            const xcb_void_cookie_t c = xcb_shm_put_image(
                connection_, r.id, gc_, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                static_cast<std::uint16_t>(a.Left), static_cast<std::uint16_t>(a.Top), static_cast<std::uint16_t>(a.Width()),
                static_cast<std::uint16_t>(a.Height()), ToCoord(a.Left), ToCoord(a.Top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 1,
                r.shadow.Segment(), 0);
            return c.sequence;
        }
        // Plain puts, in strips that fit the largest request the server takes.
        const std::size_t maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection_)) * 4 - 64;
        const std::size_t rowBytes = static_cast<std::size_t>(a.Width()) * 4;
        const int rowsPer = static_cast<int>(std::max<std::size_t>(1, maxBytes / rowBytes));
        unsigned int sequence = 0;
        std::vector<std::uint32_t> strip;
        for (int y = a.Top; y < a.Bottom; y += rowsPer) {
            const int rows = std::min(rowsPer, a.Bottom - y);
            strip.resize(static_cast<std::size_t>(a.Width()) * static_cast<std::size_t>(rows));
            for (int k = 0; k < rows; ++k)
                std::memcpy(strip.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(a.Width()),
                            r.shadow.Row(y + k) + a.Left, rowBytes);
            const auto bytes = static_cast<std::uint32_t>(strip.size() * 4);
            stats_.bytesSent += 24 + bytes;
            sequence = xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, r.id, gc_, static_cast<std::uint16_t>(a.Width()),
                                     static_cast<std::uint16_t>(rows), ToCoord(a.Left), ToCoord(y), 0, 24, bytes,
                                     reinterpret_cast<const std::uint8_t*>(strip.data()))
                           .sequence;
        }
        (void)h;
        return sequence;
    }

    // ---- Grabs and focus ----
    void grab(const GrabRequest& request) {
        const std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
        // Another program may hold a grab for a moment (a window manager's key binding): try
        // again a few times. Both grabs are asked for together, one round trip for the two.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const bool wantPointer = request.pointer && !grab_.pointer;
            const bool wantKeyboard = request.keyboard && !grab_.keyboard;
            if (!wantPointer && !wantKeyboard) break;
            xcb_grab_pointer_cookie_t pc{};
            xcb_grab_keyboard_cookie_t kc{};
            if (wantPointer)
                pc = xcb_grab_pointer(connection_, 1, root_, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE,
                                      XCB_CURSOR_NONE, XCB_CURRENT_TIME);
            if (wantKeyboard)
                kc = xcb_grab_keyboard(connection_, 1, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (wantPointer) {
                XcbPtr<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(connection_, pc, nullptr));
                grab_.pointer = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
            }
            if (wantKeyboard) {
                XcbPtr<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(connection_, kc, nullptr));
                grab_.keyboard = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
            }
            if ((request.pointer && !grab_.pointer) || (request.keyboard && !grab_.keyboard))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!request.pointer && grab_.pointer) {
            xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
            grab_.pointer = false;
        }
        if (!request.keyboard && grab_.keyboard) {
            xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
            grab_.keyboard = false;
        }
        xcb_flush(connection_);
    }

    void activate(NativeWindow window) {
        auto it = windows_.find(static_cast<xcb_window_t>(window));
        if (it == windows_.end() || !it->second.mapped || it->second.overrideRedirect) return;
        if (windowManagerRuns()) {
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = it->second.id;
            m.type = atoms_[NET_ACTIVE_WINDOW];
            m.data.data32[0] = 1;  // from an application
            m.data.data32[1] = lastTime_;
            focusSequence_ = xcb_send_event(connection_, 0, root_,
                                            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                            reinterpret_cast<const char*>(&m))
                                 .sequence;
        } else {
            focusSequence_ = xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, it->second.id, XCB_CURRENT_TIME).sequence;
        }
        focusAsked_ = true;
        xcb_flush(connection_);
    }

    // ---- Events ----
    bool poll(NativeEvent& out) {
        if (events_.empty()) drain(false);
        if (events_.empty()) return false;
        out = events_.front();
        events_.pop_front();
        return true;
    }

    // Waits on the connection and the desktop's other descriptors (their revents are filled in).
    bool wait(int timeoutMs, std::span<pollfd> others = {}) {
        for (pollfd& o : others) o.revents = 0;
        if (!events_.empty() || !queued_.empty()) return true;
        xcb_flush(connection_);
        if (xcb_connection_has_error(connection_)) return false;
        drain(true);
        if (!events_.empty()) return true;
        pollfd single{xcb_get_file_descriptor(connection_), POLLIN, 0};
        std::vector<pollfd> several;
        pollfd* fds = &single;
        if (!others.empty()) {
            several.reserve(others.size() + 1);
            several.push_back(single);
            several.insert(several.end(), others.begin(), others.end());
            fds = several.data();
        }
        const int n = ::poll(fds, others.size() + 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (n < 0 && errno != EINTR) return false;
        for (std::size_t i = 0; i < others.size(); ++i) others[i].revents = several[i + 1].revents;
        drain(false);
        return !xcb_connection_has_error(connection_);
    }

    // Takes every event that has come, motion folded into its last position.
    void drain(bool queuedOnly) {
        XcbPtr<xcb_generic_event_t> motion;
        for (;;) {
            xcb_generic_event_t* e = nullptr;
            if (!queued_.empty()) {
                e = queued_.front().release();
                queued_.pop_front();
            } else {
                e = queuedOnly ? xcb_poll_for_queued_event(connection_) : xcb_poll_for_event(connection_);
            }
            if (!e) break;
            XcbPtr<xcb_generic_event_t> event(e);
            if ((e->response_type & 0x7F) == XCB_MOTION_NOTIFY) {
                motion = std::move(event);
                continue;
            }
            if (motion) {
                handle(motion.get());
                motion.reset();
            }
            handle(event.get());
        }
        if (motion) handle(motion.get());
    }

    NativeRecord* find(xcb_window_t w) {
        auto it = windows_.find(w);
        return it == windows_.end() ? nullptr : &it->second;
    }

    static KeyModifiers modifiersOf(std::uint16_t state) {
        KeyModifiers m = kmNone;
        if (state & XCB_MOD_MASK_SHIFT) m |= kmShift;
        if (state & XCB_MOD_MASK_CONTROL) m |= kmCtrl;
        if (state & XCB_MOD_MASK_1) m |= kmAlt;
        return m;
    }

    void pointer(NativeEventKind kind, xcb_window_t eventWindow, std::int16_t rootX, std::int16_t rootY, std::uint16_t state,
                 MouseButton button = MouseButton::Left, int wheel = 0) {
        NativeEvent n;
        n.kind = kind;
        n.point = {rootX, rootY};
        // Under the grab, what is not over one of ours comes to the root window.
        n.outside = !find(eventWindow);
        n.button = button;
        n.wheelDelta = wheel;
        n.modifiers = modifiersOf(state);
        events_.push_back(n);
    }

    void handle(xcb_generic_event_t* e) {
        const std::uint8_t type = e->response_type & 0x7F;
        if (type == 0) return;  // an error of a request sent unchecked: nothing to do about it
        if (randrEvent_ && (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvent_ + XCB_RANDR_NOTIFY)) {
            forgetScreenLayout(true, true);
            return;
        }
        switch (type) {
        case XCB_PROPERTY_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (ev->window == root_ && ev->atom == atoms_[NET_WORKAREA]) forgetScreenLayout(false, true);
            return;
        }
        case XCB_EXPOSE: {
            auto* ev = reinterpret_cast<xcb_expose_event_t*>(e);
            NativeRecord* r = find(ev->window);
            if (!r || !r->shadowFilled) return;
            // Painted over already by a put that came after the exposure.
            if (r->fullPutValid && SequenceBefore(ev->sequence, r->fullPutSequence)) return;
            const TRect area = IntersectRect(Bounds(ev->x, ev->y, ev->width, ev->height), TRect{0, 0, r->shadow.Width(), r->shadow.Height()});
            if (area.IsEmpty()) return;
            ++stats_.exposeRepaints;
            put(*r, area);
            xcb_flush(connection_);
            return;
        }
        case XCB_MOTION_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_motion_notify_event_t*>(e);
            lastTime_ = ev->time;
            pointer(NativeEventKind::MouseMove, ev->event, ev->root_x, ev->root_y, ev->state);
            return;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* ev = reinterpret_cast<xcb_button_press_event_t*>(e);
            lastTime_ = ev->time;
            const bool down = type == XCB_BUTTON_PRESS;
            switch (ev->detail) {
            case 1: pointer(down ? NativeEventKind::ButtonDown : NativeEventKind::ButtonUp, ev->event, ev->root_x, ev->root_y, ev->state, MouseButton::Left); break;
            case 2: pointer(down ? NativeEventKind::ButtonDown : NativeEventKind::ButtonUp, ev->event, ev->root_x, ev->root_y, ev->state, MouseButton::Middle); break;
            case 3: pointer(down ? NativeEventKind::ButtonDown : NativeEventKind::ButtonUp, ev->event, ev->root_x, ev->root_y, ev->state, MouseButton::Right); break;
            case 4:
            case 5:
                // One notch away from the user is button 4.
                if (down) pointer(NativeEventKind::Wheel, ev->event, ev->root_x, ev->root_y, ev->state, MouseButton::Left, ev->detail == 4 ? 120 : -120);
                break;
            default: break;
            }
            return;
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_enter_notify_event_t*>(e);
            if (ev->mode != XCB_NOTIFY_MODE_NORMAL || ev->detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
            NativeEvent n;
            n.kind = NativeEventKind::MouseMove;
            n.point = {ev->root_x, ev->root_y};
            n.outside = type == XCB_LEAVE_NOTIFY || !find(ev->event);
            n.modifiers = modifiersOf(ev->state);
            events_.push_back(n);
            return;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* ev = reinterpret_cast<xcb_key_press_event_t*>(e);
            lastTime_ = ev->time;
            const x11::KeyInfo key = keyboard_->Translate(ev->detail, ev->state);
            if (!key.virtualKey && !key.character) return;
            NativeEvent n;
            n.point = {ev->root_x, ev->root_y};
            n.modifiers = modifiersOf(ev->state);
            if (key.virtualKey) {
                n.kind = type == XCB_KEY_PRESS ? NativeEventKind::KeyDown : NativeEventKind::KeyUp;
                n.virtualKey = key.virtualKey;
                n.character = key.character;
                n.textFromKey = true;
                events_.push_back(n);
            } else if (type == XCB_KEY_PRESS) {
                // A key the desktop has no virtual key for still writes its character.
                n.kind = NativeEventKind::Char;
                n.character = key.character;
                events_.push_back(n);
            }
            return;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            auto* ev = reinterpret_cast<xcb_focus_in_event_t*>(e);
            // Grabs move the focus for a while only; the pointer's focus is not the window's.
            if (ev->mode == XCB_NOTIFY_MODE_GRAB || ev->mode == XCB_NOTIFY_MODE_UNGRAB) return;
            if (ev->detail == XCB_NOTIFY_DETAIL_POINTER || ev->detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
            // A change from before our last request for the focus is overtaken by it.
            if (focusAsked_ && SequenceBefore(ev->sequence, focusSequence_)) return;
            if (!find(ev->event)) return;
            NativeEvent n;
            n.kind = NativeEventKind::Activate;
            n.window = ev->event;
            n.point = {};
            n.active = type == XCB_FOCUS_IN;
            // Window-relative events need a point; the desktop keeps its cursor for these.
            events_.push_back(n);
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            if (reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == root_) {
                forgetScreenLayout(true, true);
                return;
            }
            auto* ev = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            NativeRecord* r = find(ev->window);
            if (!r || r->overrideRedirect) return;
            TPoint at{ev->x, ev->y};
            // A window manager's own notice gives root coordinates; the server's, the parent's.
            if (!(e->response_type & 0x80) && r->parent != root_) {
                XcbPtr<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
                    connection_, xcb_translate_coordinates(connection_, r->id, root_, 0, 0), nullptr));
                if (!t) return;
                at = {t->dst_x, t->dst_y};
            }
            const TRect rect = Bounds(at.X, at.Y, ev->width, ev->height);
            if (rect == r->geometry) return;
            r->geometry = rect;
            NativeEvent n;
            n.kind = NativeEventKind::Configure;
            n.window = r->id;
            n.rect = rect;
            events_.push_back(n);
            return;
        }
        case XCB_REPARENT_NOTIFY: {
            auto* ev = reinterpret_cast<xcb_reparent_notify_event_t*>(e);
            if (NativeRecord* r = find(ev->window)) r->parent = ev->parent;
            return;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* ev = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (ev->type != atoms_[WM_PROTOCOLS] || ev->format != 32) return;
            if (ev->data.data32[0] == atoms_[WM_DELETE_WINDOW] && find(ev->window)) {
                NativeEvent n;
                n.kind = NativeEventKind::Close;
                n.window = ev->window;
                events_.push_back(n);
            } else if (ev->data.data32[0] == atoms_[NET_WM_PING]) {
                xcb_client_message_event_t reply = *ev;
                reply.response_type = XCB_CLIENT_MESSAGE;
                reply.window = root_;
                xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               reinterpret_cast<const char*>(&reply));
                xcb_flush(connection_);
            }
            return;
        }
        default: break;
        }
        if (shmEvent_ && type == shmEvent_ + XCB_SHM_COMPLETION) {
            completed(reinterpret_cast<xcb_shm_completion_event_t*>(e));
            return;
        }
        if (xfixesEvent_ && type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
            auto* ev = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
            if (ev->selection == atoms_[NET_WM_CM_S]) compositing_ = ev->owner != XCB_WINDOW_NONE;
            return;
        }
        if (keyboard_ && type == keyboard_->EventBase()) keyboard_->HandleEvent(e);
    }

    X11Options options_;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t helper_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::array<xcb_atom_t, kAtomCount> atoms_{};
    bool shm_ = false;
    bool shape_ = false;
    bool randr_ = false;
    std::uint8_t randrEvent_ = 0;
    mutable std::optional<std::vector<TRect>> monitors_;
    mutable std::optional<TRect> workArea_;
    mutable std::optional<xcb_randr_get_monitors_cookie_t> monitorsAsked_;
    mutable std::optional<xcb_get_property_cookie_t> workAreaAsked_;
    std::uint8_t xfixesEvent_ = 0;
    std::uint8_t shmEvent_ = 0;
    bool compositing_ = false;
    std::unique_ptr<x11::Keyboard> keyboard_;
    std::uint32_t pid_ = 0;
    std::string className_;
    std::map<xcb_window_t, NativeRecord> windows_;
    std::vector<NativeWindow> stacking_;
    std::deque<NativeEvent> events_;
    std::deque<XcbPtr<xcb_generic_event_t>> queued_;
    GrabRequest grab_;
    std::vector<Shadow> pool_;
    bool spareMade_ = false;
    std::uint32_t lastTime_ = XCB_CURRENT_TIME;
    unsigned int focusSequence_ = 0;
    bool focusAsked_ = false;
    X11Statistics stats_;
};

X11Backend::X11Backend(X11Options options) : impl_(std::make_unique<Impl>(options)) {}
X11Backend::~X11Backend() = default;

bool X11Backend::SupportsOpacity() const { return impl_->supportsOpacity(); }
std::optional<int> X11Backend::PixelsPerInch() const { return impl_->pixelsPerInch(); }
std::vector<TRect> X11Backend::Monitors() const { return impl_->monitors(); }
TRect X11Backend::WorkArea() const { return impl_->workArea(); }
NativeWindow X11Backend::CreateNativeWindow(const NativeWindowState& state) { return impl_->create(state); }
void X11Backend::UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) { impl_->update(window, state); }
void X11Backend::DestroyNativeWindow(NativeWindow window) { impl_->destroy(window); }
void X11Backend::Restack(std::span<const NativeWindow> bottomToTop) { impl_->restack(bottomToTop); }
void X11Backend::Present(NativeWindow window, const Surface& image, const TRect& dirty) { impl_->present(window, image, dirty); }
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
bool X11Backend::Grabbed() const { return impl_->grab_.pointer || impl_->grab_.keyboard; }
const X11Statistics& X11Backend::Statistics() const { return impl_->stats_; }

void X11Backend::Sync() { impl_->sync(); }

bool X11DisplayAvailable(const std::string& display) {
    if (display.empty() && !std::getenv("DISPLAY")) return false;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    return ok;
}

std::unique_ptr<Desktop> CreateX11Desktop(X11Options options) {
    auto backend = std::make_unique<X11Backend>(std::move(options));
    DesktopOptions desktop;
    const TSize size = backend->ScreenSize();
    desktop.width = std::min(size.cx, 8192);
    desktop.height = std::min(size.cy, 8192);
    desktop.pixelsPerInch = backend->PixelsPerInch().value_or(96);
    return std::make_unique<Desktop>(std::move(backend), desktop);
}

X11Backend* X11BackendOf(Desktop& desktop) { return dynamic_cast<X11Backend*>(&desktop.GetBackend()); }

} // namespace vb
