#pragma once
// Backend: what the desktop needs from the system that finally shows its windows.
//
// The desktop keeps every window, its backing surface and all window state itself; a backend only
// mirrors the top-level windows as native windows, shows their pixels and reports native input.
// The headless backend (platform/backends/headless) keeps everything in memory; an X11 backend
// implements the same interface with real windows, XShape for regions and the window opacity
// property for layered windows.
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class Region;
class Surface;

// A backend's own id of a native window; 0 is none.
using NativeWindow = std::uint64_t;

enum class MouseButton { Left, Right, Middle };

// Modifier keys held during an input event.
enum KeyModifier : std::uint32_t { kmNone = 0, kmShift = 1, kmCtrl = 2, kmAlt = 4 };
using KeyModifiers = std::uint32_t;

// How a top-level window should look on the native side.
struct NativeWindowState {
    HWND window = 0;
    TRect rect{};           // screen coordinates
    bool visible = false;
    bool topmost = false;
    bool layered = false;   // alpha and colour key apply
    BYTE alpha = 255;
    bool useColorKey = false;
    std::uint32_t colorKey = 0;  // COLORREF
    const Region* shape = nullptr;  // window coordinates; null: the whole rectangle
};

enum class NativeEventKind { MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Char, Close };

// One input event from the native side.
struct NativeEvent {
    NativeEventKind kind = NativeEventKind::MouseMove;
    // The native window the event belongs to; 0 when point is in screen coordinates.
    NativeWindow window = 0;
    TPoint point{};  // window coordinates of window, or screen coordinates
    MouseButton button = MouseButton::Left;
    int wheelDelta = 0;        // multiples of WHEEL_DELTA (120)
    std::uint32_t virtualKey = 0;
    char32_t character = 0;    // for Char
    KeyModifiers modifiers = kmNone;
};

// A request to open a document or address with the desktop's opener.
struct LaunchRequest {
    std::vector<std::string> argv;  // program and arguments; no shell is involved
    std::string directory;          // working directory, empty: the current one
};

class Backend {
public:
    virtual ~Backend();

    virtual std::string_view Name() const = 0;
    // Whether the backend can show a window translucent (layered windows).
    virtual bool SupportsOpacity() const = 0;

    virtual NativeWindow CreateNativeWindow(const NativeWindowState& state) = 0;
    virtual void UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) = 0;
    virtual void DestroyNativeWindow(NativeWindow window) = 0;
    // The stacking order of the visible native windows, bottom to top.
    virtual void Restack(std::span<const NativeWindow> bottomToTop) = 0;
    // Shows the window's pixels (window coordinates, the whole window) where dirty says they changed.
    virtual void Present(NativeWindow window, const Surface& image, const TRect& dirty) = 0;

    // Takes the next native event; false when there is none.
    virtual bool PollEvent(NativeEvent& event) = 0;
    // Waits up to timeoutMs for a native event (-1: no limit). Returns false when no event can ever
    // arrive (a backend without native input), so callers do not wait in vain; the desktop then
    // lets its clock jump to the next timer. A backend on a real clock advances the desktop's
    // clock (Desktop::AdvanceTime) by the time it waited.
    virtual bool WaitForEvent(int timeoutMs) = 0;

    // Starts the desktop's opener. The default spawns argv[0] (searched on PATH) with the argument
    // vector, never through a shell, and returns whether the program was started. The headless
    // backend records the request instead.
    virtual bool Launch(const LaunchRequest& request);

protected:
    // Collects finished children of earlier launches so they do not linger.
    void ReapChildren();

private:
    std::vector<int> children_;
};

} // namespace vb
