/*
 * Drives the compositor's pointer over a Wayland connection of its own. The constructor connects,
 * takes the seat and the manager from the registry and makes the pointer from them. Each move,
 * button or wheel call then sends its requests and ends in Done(), which closes the frame and
 * waits for a round trip. A click is three such calls, so its move, press and release arrive as
 * separate frames.
 */
#include "tests/wayland/VirtualPointer.h"

#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>

#include <chrono>
#include <stdexcept>
#include <string_view>

namespace vb::test {

struct VirtualPointer::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    TSize extent{};

    // Runs also when the constructor throws halfway, since c_ is complete by then, hence the null
    // checks. The proxies go before the display they belong to, and the round trip gets the
    // destroy requests to the compositor before the connection closes.
    ~Connection() {
        if (pointer) zwlr_virtual_pointer_v1_destroy(pointer);
        if (manager) zwlr_virtual_pointer_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) {
            wl_display_roundtrip(display);
            wl_display_disconnect(display);
        }
    }
    // Milliseconds cut to the protocol's 32 bits, so the value wraps about every 49.7 days.
    static std::uint32_t Now() {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    // The compositor has handled everything sent once this returns.
    void Done() {
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) throw std::runtime_error("the virtual pointer's connection to the compositor was lost");
    }
};

namespace {

// Called for each global during the constructor's first round trip. The first seat announced is
// kept, and later ones are passed over.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* c = static_cast<VirtualPointer::Connection*>(data);
    const std::string_view i(interface);
    if (i == wl_seat_interface.name && !c->seat)
        c->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (i == zwlr_virtual_pointer_manager_v1_interface.name)
        c->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

} // namespace

VirtualPointer::VirtualPointer(TSize outputSize) : c_(std::make_unique<Connection>()) {
    c_->extent = outputSize;
    c_->display = wl_display_connect(nullptr);
    if (!c_->display) throw std::runtime_error("the virtual pointer cannot reach the compositor");
    c_->registry = wl_display_get_registry(c_->display);
    wl_registry_add_listener(c_->registry, &kRegistryListener, c_.get());
    // The listener runs inside this round trip, so manager and seat are settled only after it.
    wl_display_roundtrip(c_->display);
    if (!c_->manager) throw std::runtime_error("the compositor offers no zwlr_virtual_pointer_manager_v1");
    c_->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c_->manager, c_->seat);
    if (wl_display_roundtrip(c_->display) < 0) throw std::runtime_error("the compositor refused the virtual pointer");
}

VirtualPointer::~VirtualPointer() = default;

void VirtualPointer::MoveTo(TPoint at) {
    // The position is sent as a fraction of the extent: with 1024x768, (512, 384) is the middle of
    // the output. Coordinates must not be negative, as the casts would make them huge.
    zwlr_virtual_pointer_v1_motion_absolute(c_->pointer, Connection::Now(), static_cast<std::uint32_t>(at.X),
                                            static_cast<std::uint32_t>(at.Y), static_cast<std::uint32_t>(c_->extent.cx),
                                            static_cast<std::uint32_t>(c_->extent.cy));
    c_->Done();
}

void VirtualPointer::Press(unsigned button) {
    zwlr_virtual_pointer_v1_button(c_->pointer, Connection::Now(), button, WL_POINTER_BUTTON_STATE_PRESSED);
    c_->Done();
}

void VirtualPointer::Release(unsigned button) {
    zwlr_virtual_pointer_v1_button(c_->pointer, Connection::Now(), button, WL_POINTER_BUTTON_STATE_RELEASED);
    c_->Done();
}

void VirtualPointer::Click(TPoint at, unsigned button) {
    MoveTo(at);
    Press(button);
    Release(button);
}

void VirtualPointer::Wheel(int notches) {
    // A mouse wheel's notch is 15 units of the axis with one discrete step, as libinput reports it.
    zwlr_virtual_pointer_v1_axis_source(c_->pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    // Two notches give an axis value of 30 and 2 discrete steps, minus one gives -15 and -1. The
    // source set before belongs to the same frame.
    zwlr_virtual_pointer_v1_axis_discrete(c_->pointer, Connection::Now(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_int(15 * notches), notches);
    c_->Done();
}

} // namespace vb::test
