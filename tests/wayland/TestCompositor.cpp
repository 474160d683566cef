/*
 * Runs a small Wayland server on a thread of its own, to which a client in the same process
 * connects by socket name. Requests fill a Surface's pending fields, Commit moves them into its
 * TestSurface record and sends the configure and scale events due, and after each turn of the loop
 * Publish copies the records for the test's thread. The test's thread reads only those copies
 * under the lock, and acts on the server by queueing commands through Run, which the loop
 * executes. The protocol objects thus belong to the loop's thread until the destructor has joined
 * it.
 */
#include "tests/wayland/TestCompositor.h"

#include "fractional-scale-v1-server.h"
#include "viewporter-server.h"
#include "xdg-output-unstable-v1-server.h"
#include "xdg-shell-server.h"

#include <wayland-server.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vb::test {

namespace {

// The server's side of one wl_surface, owned by that resource and deleted in Forget. The xdg,
// viewport and fractional-scale resources carry a pointer to it as user data; each clears its
// field here when it is destroyed first, and Forget clears their pointers when the surface is.
struct Surface {
    TestCompositor::State* state = nullptr;
    wl_resource* resource = nullptr;
    wl_resource* xdgSurface = nullptr;
    wl_resource* role = nullptr;  // xdg_toplevel or xdg_popup
    wl_resource* fractional = nullptr;
    wl_resource* viewport = nullptr;
    wl_resource* pendingBuffer = nullptr;
    // Tells a commit after an attach from one without: a null pendingBuffer alone could mean
    // either.
    bool attached = false;
    int pendingScale = 1;
    // An empty size means that no destination is set.
    TSize pendingDestination{};
    TRect pendingGeometry{};
    // Set at the first commit with a role, so that later commits do not draw another initial
    // configure.
    bool configured = false;
    bool mapped = false;
    // Frame callbacks asked for since the last commit; they are answered by the next one.
    std::vector<wl_resource*> frames;
    // What the test gets to see. Most of it changes on commit, but title, role, parent and
    // positioner are written as their requests arrive.
    TestSurface shown;
};

struct Positioner {
    TestPositioner p;
};

// Null once Forget has run for the surface, which is why destructors of dependent resources test
// the result.
Surface* SurfaceOf(wl_resource* r) { return static_cast<Surface*>(wl_resource_get_user_data(r)); }

// Serves as the handler for destroy and release requests alike. Cleanup is left to the destructor
// given to wl_resource_set_implementation, which also runs when the client disconnects without
// asking.
void Destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

// Where an unconstrained popup goes relative to its parent's window geometry.
TRect Place(const TestPositioner& p) {
    // The anchor picks a point on the rectangle, its centre along an axis the anchor does not
    // name; gravity then says to which side of that point the popup extends. With a rectangle from
    // 10,20 to 110,40, anchor bottom-left, gravity bottom-right and size 80 x 60, the point is
    // 10,40 and the popup's top left is there too. Without gravity it would be centred on the
    // point, at -30,10.
    const TRect& a = p.anchorRect;
    int x = (a.Left + a.Right) / 2, y = (a.Top + a.Bottom) / 2;
    switch (p.anchor) {
    case XDG_POSITIONER_ANCHOR_TOP: y = a.Top; break;
    case XDG_POSITIONER_ANCHOR_BOTTOM: y = a.Bottom; break;
    case XDG_POSITIONER_ANCHOR_LEFT: x = a.Left; break;
    case XDG_POSITIONER_ANCHOR_RIGHT: x = a.Right; break;
    case XDG_POSITIONER_ANCHOR_TOP_LEFT: x = a.Left, y = a.Top; break;
    case XDG_POSITIONER_ANCHOR_BOTTOM_LEFT: x = a.Left, y = a.Bottom; break;
    case XDG_POSITIONER_ANCHOR_TOP_RIGHT: x = a.Right, y = a.Top; break;
    case XDG_POSITIONER_ANCHOR_BOTTOM_RIGHT: x = a.Right, y = a.Bottom; break;
    default: break;
    }
    const int w = p.size.cx, h = p.size.cy;
    int left = x - w / 2, top = y - h / 2;
    switch (p.gravity) {
    case XDG_POSITIONER_GRAVITY_TOP: top = y - h; break;
    case XDG_POSITIONER_GRAVITY_BOTTOM: top = y; break;
    case XDG_POSITIONER_GRAVITY_LEFT: left = x - w; break;
    case XDG_POSITIONER_GRAVITY_RIGHT: left = x; break;
    case XDG_POSITIONER_GRAVITY_TOP_LEFT: left = x - w, top = y - h; break;
    case XDG_POSITIONER_GRAVITY_BOTTOM_LEFT: left = x - w, top = y; break;
    case XDG_POSITIONER_GRAVITY_TOP_RIGHT: left = x, top = y - h; break;
    case XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT: left = x, top = y; break;
    default: break;
    }
    // The offset is added last. The adjustment flags play no part, so a popup may reach past the
    // output.
    return Bounds(left + p.offset.X, top + p.offset.Y, w, h);
}

} // namespace

// Everything the loop works on. Fields above the lock are set up before the thread starts and are
// then the loop's, except running, which is atomic, and wake, which Run writes to from the test's
// thread.
struct TestCompositor::State {
    TestCompositorOptions options;
    wl_display* display = nullptr;
    std::string socket;
    // An eventfd that ends the loop's wait when a command is queued.
    int wake = -1;
    wl_event_source* wakeSource = nullptr;
    std::thread thread;
    std::atomic<bool> running{true};
    // Ids count up and are not reused, so an id the test kept cannot come to mean a later surface.
    int nextId = 1;
    std::vector<Surface*> surfaces;  // the loop's own
    std::vector<wl_resource*> pointers;
    std::vector<std::shared_ptr<void>> globals;  // what each global's bind reads, as long as the display
    wl_resource* pointerFocus = nullptr;  // a wl_surface
    // Shared with the test's thread.
    mutable std::mutex lock;
    std::vector<TestSurface> published;
    std::vector<std::function<void()>> commands;

    // Runs on the loop's thread. The copy is made before taking the lock, as surfaces needs none
    // there, so the test's thread is held up only for the move.
    void Publish() {
        std::vector<TestSurface> now;
        for (Surface* s : surfaces) now.push_back(s->shown);
        std::lock_guard guard(lock);
        published = std::move(now);
    }
    // Callable from the test's thread; returns before the command has run, so the caller has to
    // wait for its effect. The command is queued before the wake-up is written, so the loop finds
    // it when it wakes.
    void Run(std::function<void()> command) {
        {
            std::lock_guard guard(lock);
            commands.push_back(std::move(command));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake, &one, sizeof one);
    }
    Surface* Find(int id) {
        for (Surface* s : surfaces)
            if (s->shown.id == id) return s;
        return nullptr;
    }
    // The role's event goes first, since in xdg-shell the xdg_surface configure closes the
    // sequence and tells the client to apply what came before it.
    void SendConfigure(Surface& s) {
        if (s.shown.role == "toplevel") {
            wl_array states;
            wl_array_init(&states);
            *static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))) = XDG_TOPLEVEL_STATE_ACTIVATED;
            // A size of 0 x 0 leaves the choice of size to the client.
            xdg_toplevel_send_configure(s.role, 0, 0, &states);
            wl_array_release(&states);
        } else if (s.shown.role == "popup") {
            // Placed is worked out afresh from the latest positioner, so the record holds exactly
            // the rectangle sent to the client.
            s.shown.placed = Place(s.shown.positioner);
            xdg_popup_send_configure(s.role, s.shown.placed.Left, s.shown.placed.Top, s.shown.placed.Width(), s.shown.placed.Height());
        }
        xdg_surface_send_configure(s.xdgSurface, wl_display_next_serial(display));
    }
    // Applies the pending state in one step. The pending scale, destination and geometry are not
    // reset, so they hold for later commits until the client changes them; the buffer counts only
    // for the commit that follows its attach.
    void Commit(Surface& s) {
        if (s.attached) {
            s.attached = false;
            if (s.pendingBuffer) {
                // Only shared-memory buffers have a size to read here; others yield null and leave
                // buffer and commits as they were. A commit that changes only geometry does not
                // raise the count either.
                if (wl_shm_buffer* shm = wl_shm_buffer_get(s.pendingBuffer)) {
                    s.shown.buffer = {wl_shm_buffer_get_width(shm), wl_shm_buffer_get_height(shm)};
                    ++s.shown.commits;
                }
                // Nothing is kept: the client may have it back at once.
                wl_buffer_send_release(s.pendingBuffer);
            }
            s.pendingBuffer = nullptr;
        }
        s.shown.bufferScale = s.pendingScale;
        s.shown.destination = s.pendingDestination;
        s.shown.geometry = s.pendingGeometry;
        // Callbacks are answered at once, not at a refresh, so a client that paces its drawing by
        // them is not held back. The list is moved out and each callback's user data cleared
        // first, because its destructor would otherwise erase from the surface's list.
        const std::vector<wl_resource*> frames = std::move(s.frames);
        s.frames.clear();
        for (wl_resource* frame : frames) {
            wl_resource_set_user_data(frame, nullptr);
            wl_callback_send_done(frame, 0);
            wl_resource_destroy(frame);
        }
        // In xdg-shell the client commits once without a buffer and waits for this configure
        // before it attaches one.
        if (s.xdgSurface && s.role && !s.configured) {
            s.configured = true;
            SendConfigure(s);
        }
        // The first commit with a buffer counts as showing the surface. The preferred scale is
        // sent only then if preferredOnMap is set, in 120ths as the protocol has it: 150 stands
        // for 1.25.
        if (s.role && !s.mapped && s.shown.commits > 0) {
            s.mapped = true;
            if (s.fractional && options.preferredOnMap > 0)
                wp_fractional_scale_v1_send_preferred_scale(s.fractional, static_cast<std::uint32_t>(options.preferredOnMap));
        }
    }
    // The surface goes; what still refers to it (a client that went without destroying them in
    // order) refers to nothing from now on.
    void Forget(Surface* s) {
        // Cleared so that the next PointerAt sends no leave event for a destroyed surface.
        if (pointerFocus == s->resource) pointerFocus = nullptr;
        surfaces.erase(std::remove(surfaces.begin(), surfaces.end(), s), surfaces.end());
        // On a disconnect the surface can go before the objects made from it. Their destructors
        // then find null instead of a deleted Surface.
        for (wl_resource* r : {s->xdgSurface, s->role, s->fractional, s->viewport})
            if (r) wl_resource_set_user_data(r, nullptr);
        const std::vector<wl_resource*> frames = std::move(s->frames);
        for (wl_resource* frame : frames) {
            wl_resource_set_user_data(frame, nullptr);
            wl_resource_destroy(frame);
        }
        delete s;
    }
};

namespace {

using State = TestCompositor::State;
// Valid only for resources whose user data is the State: those bound through Offer, and the
// pointers. Resources made for a surface carry a Surface instead.
State* StateOf(wl_resource* r) { return static_cast<State*>(wl_resource_get_user_data(r)); }

// ---- wl_surface, wl_region ----

const struct wl_region_interface kRegion = {
    Destroy, [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}};

// Handlers are matched to requests by position, in the order of the protocol's XML, so entries
// must not be moved or dropped. Requests whose content the tests do not look at have empty bodies,
// such as damage and the regions.
const struct wl_surface_interface kSurface = {
    Destroy,
    [](wl_client*, wl_resource* r, wl_resource* buffer, int32_t, int32_t) {
        Surface* s = SurfaceOf(r);
        s->pendingBuffer = buffer;
        s->attached = true;
    },
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    [](wl_client* client, wl_resource* r, uint32_t id) {
        wl_resource* frame = wl_resource_create(client, &wl_callback_interface, 1, id);
        SurfaceOf(r)->frames.push_back(frame);
        // If the client goes before a commit, the destructor takes the callback off the list so
        // that Commit does not answer a dead resource.
        wl_resource_set_implementation(frame, nullptr, SurfaceOf(r), [](wl_resource* f) {
            if (Surface* s = SurfaceOf(f)) s->frames.erase(std::remove(s->frames.begin(), s->frames.end(), f), s->frames.end());
        });
    },
    [](wl_client*, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource* r) { SurfaceOf(r)->state->Commit(*SurfaceOf(r)); },
    [](wl_client*, wl_resource*, int32_t) {},
    [](wl_client*, wl_resource* r, int32_t scale) { SurfaceOf(r)->pendingScale = scale; },
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    [](wl_client*, wl_resource*, int32_t, int32_t) {}};

// A surface enters the list as soon as it is created, so the published records include ones with
// no role and no buffer yet; the test tells them apart by role and commits.
const struct wl_compositor_interface kCompositor = {
    [](wl_client* client, wl_resource* r, uint32_t id) {
        State* state = StateOf(r);
        auto* s = new Surface;
        s->state = state;
        s->shown.id = state->nextId++;
        // New objects inherit the version the client bound, which decides the requests it may send
        // and the events it may get.
        s->resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(r), id);
        wl_resource_set_implementation(s->resource, &kSurface, s, [](wl_resource* res) {
            Surface* surface = SurfaceOf(res);
            surface->state->Forget(surface);
        });
        state->surfaces.push_back(s);
    },
    [](wl_client* client, wl_resource* r, uint32_t id) {
        wl_resource* region = wl_resource_create(client, &wl_region_interface, wl_resource_get_version(r), id);
        wl_resource_set_implementation(region, &kRegion, nullptr, nullptr);
    }};

// ---- xdg-shell ----

Positioner* PositionerOf(wl_resource* r) { return static_cast<Positioner*>(wl_resource_get_user_data(r)); }

// Requests write straight into the positioner. A popup copies the values when it is created or
// repositioned, so changing or destroying the positioner afterwards does not move it.
const struct xdg_positioner_interface kPositioner = {
    Destroy,
    [](wl_client*, wl_resource* r, int32_t w, int32_t h) { PositionerOf(r)->p.size = {w, h}; },
    [](wl_client*, wl_resource* r, int32_t x, int32_t y, int32_t w, int32_t h) { PositionerOf(r)->p.anchorRect = Bounds(x, y, w, h); },
    [](wl_client*, wl_resource* r, uint32_t anchor) { PositionerOf(r)->p.anchor = anchor; },
    [](wl_client*, wl_resource* r, uint32_t gravity) { PositionerOf(r)->p.gravity = gravity; },
    [](wl_client*, wl_resource* r, uint32_t adjustment) { PositionerOf(r)->p.adjustment = adjustment; },
    [](wl_client*, wl_resource* r, int32_t x, int32_t y) { PositionerOf(r)->p.offset = {x, y}; },
    [](wl_client*, wl_resource*) {},
    [](wl_client*, wl_resource*, int32_t, int32_t) {},
    [](wl_client*, wl_resource*, uint32_t) {}};

const struct xdg_toplevel_interface kToplevel = {
    Destroy,
    [](wl_client*, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource* r, const char* title) { SurfaceOf(r)->shown.title = title; },
    [](wl_client*, wl_resource*, const char*) {},
    [](wl_client*, wl_resource*, wl_resource*, uint32_t, int32_t, int32_t) {},
    [](wl_client*, wl_resource*, wl_resource*, uint32_t) {},
    [](wl_client*, wl_resource*, wl_resource*, uint32_t, uint32_t) {},
    [](wl_client*, wl_resource*, int32_t, int32_t) {},
    [](wl_client*, wl_resource*, int32_t, int32_t) {},
    [](wl_client*, wl_resource*) {},
    [](wl_client*, wl_resource*) {},
    [](wl_client*, wl_resource*, wl_resource*) {},
    [](wl_client*, wl_resource*) {},
    [](wl_client*, wl_resource*) {}};

// Reposition replaces the positioner, then sends repositioned with the client's token ahead of the
// new configure, the order xdg-shell asks for, so the client can tell which request the configure
// answers. The request exists from version 3 of xdg_wm_base on; under a lower wmBaseVersion the
// count stays 0.
const struct xdg_popup_interface kPopup = {
    Destroy, [](wl_client*, wl_resource*, wl_resource*, uint32_t) {},
    [](wl_client*, wl_resource* r, wl_resource* positioner, uint32_t token) {
        Surface* s = SurfaceOf(r);
        s->shown.positioner = PositionerOf(positioner)->p;
        ++s->shown.repositions;
        xdg_popup_send_repositioned(r, token);
        s->state->SendConfigure(*s);
    }};

// Shared by both roles. With role null, Commit sends no further role events for the surface.
void ForgetRole(wl_resource* r) {
    if (Surface* s = SurfaceOf(r)) s->role = nullptr;
}

const struct xdg_surface_interface kXdgSurface = {
    Destroy,
    [](wl_client* client, wl_resource* r, uint32_t id) {
        Surface* s = SurfaceOf(r);
        s->role = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(r), id);
        wl_resource_set_implementation(s->role, &kToplevel, s, ForgetRole);
        s->shown.role = "toplevel";
    },
    [](wl_client* client, wl_resource* r, uint32_t id, wl_resource* parent, wl_resource* positioner) {
        Surface* s = SurfaceOf(r);
        s->role = wl_resource_create(client, &xdg_popup_interface, wl_resource_get_version(r), id);
        wl_resource_set_implementation(s->role, &kPopup, s, ForgetRole);
        s->shown.role = "popup";
        s->shown.positioner = PositionerOf(positioner)->p;
        // The parent arrives as an xdg_surface, whose user data is the same Surface as its
        // wl_surface's. It may be null in the protocol, and then the record's parent keeps its
        // default.
        if (parent) s->shown.parent = SurfaceOf(parent)->shown.id;
    },
    [](wl_client*, wl_resource* r, int32_t x, int32_t y, int32_t w, int32_t h) { SurfaceOf(r)->pendingGeometry = Bounds(x, y, w, h); },
    [](wl_client*, wl_resource*, uint32_t) {}};

const struct xdg_wm_base_interface kWmBase = {
    Destroy,
    [](wl_client* client, wl_resource* r, uint32_t id) {
        wl_resource* p = wl_resource_create(client, &xdg_positioner_interface, wl_resource_get_version(r), id);
        // The Positioner belongs to its resource and is deleted with it.
        wl_resource_set_implementation(p, &kPositioner, new Positioner, [](wl_resource* res) { delete PositionerOf(res); });
    },
    [](wl_client* client, wl_resource* r, uint32_t id, wl_resource* surface) {
        Surface* s = SurfaceOf(surface);
        s->xdgSurface = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(r), id);
        wl_resource_set_implementation(s->xdgSurface, &kXdgSurface, s, [](wl_resource* res) {
            if (Surface* surface = SurfaceOf(res)) surface->xdgSurface = nullptr;
        });
    },
    [](wl_client*, wl_resource*, uint32_t) {}};

// ---- viewporter, fractional scale, xdg-output ----

const struct wp_viewport_interface kViewport = {
    [](wl_client*, wl_resource* r) {
        // Removing the viewport removes its destination too, but as pending state, so the record
        // changes at the next commit. The surface may already be gone, hence the test.
        if (Surface* s = SurfaceOf(r)) s->pendingDestination = {};
        wl_resource_destroy(r);
    },
    [](wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {},
    [](wl_client*, wl_resource* r, int32_t w, int32_t h) {
        // The protocol unsets the destination with -1 x -1; a width that is not positive is stored
        // as the empty size.
        if (Surface* s = SurfaceOf(r)) s->pendingDestination = w > 0 ? TSize{w, h} : TSize{};
    }};

const struct wp_viewporter_interface kViewporter = {
    Destroy, [](wl_client* client, wl_resource* r, uint32_t id, wl_resource* surface) {
        Surface* s = SurfaceOf(surface);
        s->viewport = wl_resource_create(client, &wp_viewport_interface, wl_resource_get_version(r), id);
        wl_resource_set_implementation(s->viewport, &kViewport, s, [](wl_resource* res) {
            if (Surface* surface = SurfaceOf(res)) surface->viewport = nullptr;
        });
    }};

const struct wp_fractional_scale_v1_interface kFractionalScale = {Destroy};

// Stands for a compositor that names its scale as soon as it is asked, if preferredAtOnce is set:
// 180 means 1.5. With 0 nothing is sent here, and the client has to start from what the outputs
// tell it.
const struct wp_fractional_scale_manager_v1_interface kFractionalScales = {
    Destroy, [](wl_client* client, wl_resource* r, uint32_t id, wl_resource* surface) {
        State* state = StateOf(r);
        Surface* s = SurfaceOf(surface);
        s->fractional = wl_resource_create(client, &wp_fractional_scale_v1_interface, 1, id);
        wl_resource_set_implementation(s->fractional, &kFractionalScale, s, [](wl_resource* res) {
            if (Surface* surface = SurfaceOf(res)) surface->fractional = nullptr;
        });
        if (state->options.preferredAtOnce > 0)
            wp_fractional_scale_v1_send_preferred_scale(s->fractional, static_cast<std::uint32_t>(state->options.preferredAtOnce));
    }};

const struct zxdg_output_v1_interface kXdgOutput = {Destroy};
// Reports the output's size in the compositor's units. Against the mode in pixels this gives a
// fractional scale: a mode 1920 wide with a logical width of 1536 is 1.25.
const struct zxdg_output_manager_v1_interface kXdgOutputs = {
    Destroy, [](wl_client* client, wl_resource* r, uint32_t id, wl_resource*) {
        State* state = StateOf(r);
        wl_resource* o = wl_resource_create(client, &zxdg_output_v1_interface, wl_resource_get_version(r), id);
        wl_resource_set_implementation(o, &kXdgOutput, nullptr, nullptr);
        zxdg_output_v1_send_logical_position(o, 0, 0);
        zxdg_output_v1_send_logical_size(o, state->options.logicalSize.cx, state->options.logicalSize.cy);
        // From version 3 on this done event is deprecated in favour of the one of wl_output.
        if (wl_resource_get_version(o) < 3) zxdg_output_v1_send_done(o);
    }};

// ---- the seat ----

const struct wl_pointer_interface kPointer = {[](wl_client*, wl_resource*, uint32_t, wl_resource*, int32_t, int32_t) {},
                                              Destroy};

// Pointers are kept in a list for PointerAt to reach, and taken off it by their destructor. The
// keyboard and touch handlers do nothing, in line with the capabilities, which name only a
// pointer.
const struct wl_seat_interface kSeat = {
    [](wl_client* client, wl_resource* r, uint32_t id) {
        State* state = StateOf(r);
        wl_resource* p = wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(r), id);
        state->pointers.push_back(p);
        wl_resource_set_implementation(p, &kPointer, state, [](wl_resource* res) {
            auto& all = StateOf(res)->pointers;
            all.erase(std::remove(all.begin(), all.end(), res), all.end());
        });
    },
    [](wl_client*, wl_resource*, uint32_t) {}, [](wl_client*, wl_resource*, uint32_t) {}, Destroy};

const struct wl_output_interface kOutput = {Destroy};

// Registers a global at the highest version a client may bind. The template accepts each
// interface's own handler struct, which is then kept as a plain pointer. announce, if given, runs
// directly after a bind to send the events a client expects first, such as the output's mode.
template <typename Implementation>
void Offer(State* state, const wl_interface* interface, int version, const Implementation* implementation,
           void (*announce)(State*, wl_resource*) = nullptr) {
    struct Global {
        State* state;
        const wl_interface* interface;
        const void* implementation;
        void (*announce)(State*, wl_resource*);
    };
    auto global = std::make_shared<Global>(Global{state, interface, implementation, announce});
    // libwayland keeps only the raw pointer, so the State holds the owner; it is destroyed after
    // the display.
    state->globals.push_back(global);
    wl_global_create(state->display, interface, version, global.get(), [](wl_client* client, void* data, uint32_t v, uint32_t id) {
        auto* g = static_cast<Global*>(data);
        wl_resource* r = wl_resource_create(client, g->interface, static_cast<int>(v), id);
        wl_resource_set_implementation(r, g->implementation, g->state, nullptr);
        if (g->announce) g->announce(g->state, r);
    });
}

} // namespace

// Makes the display and its globals before the thread starts, so none of this needs the lock. The
// socket exists once the constructor returns, so a client may connect right away.
TestCompositor::TestCompositor(TestCompositorOptions options) : state_(std::make_unique<State>()) {
    State* s = state_.get();
    s->options = options;
    s->display = wl_display_create();
    if (!s->display) throw std::runtime_error("the test compositor cannot make its display");
    const char* socket = wl_display_add_socket_auto(s->display);
    if (!socket) {
        // A destructor does not run for an object whose constructor throws, so the display is
        // released here.
        wl_display_destroy(s->display);
        throw std::runtime_error("the test compositor cannot listen (XDG_RUNTIME_DIR)");
    }
    s->socket = socket;
    wl_display_init_shm(s->display);
    // At version 4 clients cannot send wl_surface.offset, which came with version 5, but may use
    // damage_buffer.
    Offer(s, &wl_compositor_interface, 4, &kCompositor);
    Offer(s, &xdg_wm_base_interface, options.wmBaseVersion, &kWmBase);
    Offer(s, &wl_seat_interface, 5, &kSeat, [](State*, wl_resource* r) {
        wl_seat_send_capabilities(r, WL_SEAT_CAPABILITY_POINTER);
        if (wl_resource_get_version(r) >= 2) wl_seat_send_name(r, "seat0");
    });
    Offer(s, &wl_output_interface, 2, &kOutput, [](State* state, wl_resource* r) {
        const TestCompositorOptions& o = state->options;
        wl_output_send_geometry(r, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "velbrant", "test", WL_OUTPUT_TRANSFORM_NORMAL);
        wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, o.mode.cx, o.mode.cy, 60000);
        wl_output_send_scale(r, o.outputScale);
        wl_output_send_done(r);
    });
    // The two are offered together, as a client needs the viewport to show a buffer of fractional
    // scale at its size in units.
    if (options.fractional) {
        Offer(s, &wp_viewporter_interface, 1, &kViewporter);
        Offer(s, &wp_fractional_scale_manager_v1_interface, 1, &kFractionalScales);
    }
    // A zero width in the options means a compositor without xdg-output.
    if (options.logicalSize.cx > 0) Offer(s, &zxdg_output_manager_v1_interface, 3, &kXdgOutputs);

    s->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s->wakeSource = wl_event_loop_add_fd(wl_display_get_event_loop(s->display), s->wake, WL_EVENT_READABLE,
                         [](int fd, uint32_t, void* data) {
                             std::uint64_t count = 0;
                             // One read resets the eventfd's counter, so several wake-ups may fold
                             // into one; the swap below takes every command queued by then. The
                             // descriptor is non-blocking, so the read cannot stall the loop.
                             [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
                             auto* state = static_cast<State*>(data);
                             std::vector<std::function<void()>> commands;
                             {
                                 std::lock_guard guard(state->lock);
                                 commands.swap(state->commands);
                             }
                             // Run outside the lock, so a command may take it and the test's
                             // thread can go on queueing.
                             for (auto& command : commands) command();
                             return 0;
                         },
                         s);
    s->thread = std::thread([s] {
        wl_event_loop* loop = wl_display_get_event_loop(s->display);
        // The wait ends after 20 ms at the latest, so running is looked at regularly even when
        // idle. Events sent by handlers and commands sit in the clients' buffers until the flush,
        // and the records are published after it.
        while (s->running) {
            wl_event_loop_dispatch(loop, 20);
            wl_display_flush_clients(s->display);
            s->Publish();
        }
    });
}

// The order matters: the empty command wakes the loop so that it sees running cleared, and only
// after the join may this thread touch the display. Destroying the clients runs the resource
// destructors, which still use the State and its lists, so it precedes the display's end and the
// State's.
TestCompositor::~TestCompositor() {
    state_->running = false;
    state_->Run([] {});
    state_->thread.join();
    wl_event_source_remove(state_->wakeSource);
    wl_display_destroy_clients(state_->display);
    wl_display_destroy(state_->display);
    close(state_->wake);
}

// Needs no lock: the name is set before the thread starts and does not change afterwards.
const std::string& TestCompositor::Socket() const { return state_->socket; }

// Returns a copy as of the loop's last turn, so a test that waits for a change has to call it
// again.
std::vector<TestSurface> TestCompositor::Surfaces() const {
    std::lock_guard guard(state_->lock);
    return state_->published;
}

// Takes surface coordinates in the compositor's units. The move is queued, and dropped without
// notice if no surface has the id by the time it runs.
void TestCompositor::PointerAt(int surface, double x, double y) {
    State* s = state_.get();
    s->Run([s, surface, x, y] {
        Surface* target = s->Find(surface);
        if (!target) return;
        for (wl_resource* p : s->pointers) {
            // Events may name only objects of the receiving client, so other clients' pointers are
            // passed over.
            if (wl_resource_get_client(p) != wl_resource_get_client(target->resource)) continue;
            // A surface gets motion only after an enter. The first call for a surface sends enter
            // with the position, after a leave for the one before; a second call for the same
            // surface sends just motion.
            if (s->pointerFocus != target->resource) {
                if (s->pointerFocus) wl_pointer_send_leave(p, wl_display_next_serial(s->display), s->pointerFocus);
                wl_pointer_send_enter(p, wl_display_next_serial(s->display), target->resource, wl_fixed_from_double(x),
                                      wl_fixed_from_double(y));
            } else {
                wl_pointer_send_motion(p, 0, wl_fixed_from_double(x), wl_fixed_from_double(y));
            }
            if (wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(p);
        }
        // Set after the loop, so that every pointer of the client gets its own enter.
        s->pointerFocus = target->resource;
    });
}

} // namespace vb::test
