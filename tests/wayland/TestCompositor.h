#pragma once
// A small Wayland compositor of the tests' own, in a thread of the test program, for what the
// compositors at hand do not offer: sway 1.7 has no fractional-scale-v1 and an xdg_wm_base of
// version 2. Built on libwayland-server, it offers one output and only the globals the backend
// binds (wl_compositor, wl_shm, wl_seat with a pointer, wl_output, xdg_wm_base of a chosen
// version, and where asked wp_viewporter, wp_fractional_scale_manager_v1 and zxdg_output_manager_v1),
// configures toplevels at the client's size and places popups by their positioner's anchor,
// gravity and offset without constraints. It shows nothing: it records what each surface
// committed (buffer size and scale, viewport destination, window geometry, the positioner) for
// the tests to read, and sends pointer events where they ask.
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vb::test {

struct TestCompositorOptions {
    TSize mode{1920, 1080};     // the output's current mode, pixels
    int outputScale = 1;        // wl_output.scale
    TSize logicalSize{};        // the output in the compositor's units (xdg-output); empty: none offered
    bool fractional = false;    // wp_fractional_scale_manager_v1 and wp_viewporter offered
    int preferredAtOnce = 0;    // preferred_scale (120ths) sent as a surface's fractional scale is made; 0: none
    int preferredOnMap = 0;     // preferred_scale sent when a surface with a role first commits; 0: none
    int wmBaseVersion = 3;
};

struct TestPositioner {
    TSize size{};
    TRect anchorRect{};
    std::uint32_t anchor = 0, gravity = 0, adjustment = 0;
    TPoint offset{};
};

// What one surface committed, as the compositor holds it.
struct TestSurface {
    int id = 0;                 // in the order made, from 1
    std::string role;           // "", "toplevel", "popup", "cursor"
    std::string title;
    int parent = 0;             // a popup's parent surface
    int commits = 0;            // commits with a buffer
    TSize buffer{};             // the committed buffer's size, pixels
    int bufferScale = 1;
    TSize destination{};        // the viewport's destination; empty: none
    TRect geometry{};           // xdg_surface window geometry
    TestPositioner positioner;  // a popup's, the last given
    TRect placed{};             // a popup's place relative to its parent, as configured
    int repositions = 0;        // xdg_popup.reposition requests
};

class TestCompositor {
public:
    // Listens on a new socket in $XDG_RUNTIME_DIR; raises std::runtime_error when it cannot.
    explicit TestCompositor(TestCompositorOptions options);
    ~TestCompositor();
    TestCompositor(const TestCompositor&) = delete;
    TestCompositor& operator=(const TestCompositor&) = delete;

    // The display name a client connects to.
    const std::string& Socket() const;
    // What the surfaces committed, as of now.
    std::vector<TestSurface> Surfaces() const;
    // The pointer enters or moves over a surface, at surface coordinates.
    void PointerAt(int surface, double x, double y);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace vb::test
