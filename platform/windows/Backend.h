#pragma once
// Backend: what the desktop needs from the system that finally shows its windows.
//
// The desktop keeps every window, its backing surface and all window state itself; a backend only
// mirrors the top-level windows as native windows, shows their pixels and reports native input.
// The headless backend (platform/backends/headless) keeps everything in memory; the X11 backend
// (platform/backends/x11) implements the same interface with real windows, XShape for regions,
// the window opacity property for layered windows and a pointer and keyboard grab while a menu
// tracks.
//
// Errors: a backend that cannot reach its system at all raises EInvalidOperation when it is made;
// afterwards its calls report nothing and fail harmlessly (a native window that the system
// refused simply shows nothing), as painting does.
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class NativeClipboard;
class PumpWatch;
class Region;
class Surface;

// A backend's own id of a native window; 0 is none.
using NativeWindow = std::uint64_t;

enum class MouseButton { Left, Right, Middle };

// Modifier keys held during an input event.
enum KeyModifier : std::uint32_t { kmNone = 0, kmShift = 1, kmCtrl = 2, kmAlt = 4 };
using KeyModifiers = std::uint32_t;

// What a top-level window is to the native side.
enum class WindowRole {
    Normal,        // a managed window: a form or a dialog
    Popup,         // an unmanaged popup window that is not a menu (hints, hidden helper windows)
    PopupMenu,     // a popup (context) menu or one of its submenus
    DropdownMenu,  // the drop-down of a menu bar
};

// Where a menu window opens, for a backend that places menus itself (Backend::PlacesMenus): a
// compositor that never tells a client where its windows are moves, flips, slides and cuts the
// menu to keep it on the output, and reports where it went (a Configure event). The anchor is a
// rectangle of the window the menu opens over (the click point, the bar item, the parent item's
// row); the menu hangs from the anchor's point named by anchorEdges, extends the way gravity
// names, moved by offset. Other backends show the menu at the rectangle the desktop gives.
enum PlacementEdge : std::uint8_t { peCentre = 0, peTop = 1, peBottom = 2, peLeft = 4, peRight = 8 };
enum PlacementAdjustment : std::uint8_t {
    adjFlipX = 1,   // to the anchor's other side horizontally when it does not fit
    adjFlipY = 2,
    adjSlideX = 4,  // moved along the axis until it fits
    adjSlideY = 8,
    adjResizeY = 16,  // cut to what fits (a tall menu then scrolls)
};
struct MenuPlacement {
    TRect anchor{};                // screen coordinates; empty: not placed by anchor
    std::uint8_t anchorEdges = 0;  // PlacementEdge bits
    std::uint8_t gravity = 0;      // PlacementEdge bits
    TPoint offset{};
    std::uint8_t adjustments = 0;  // PlacementAdjustment bits
    bool IsSet() const { return anchor.Right > anchor.Left && anchor.Bottom > anchor.Top; }
    friend bool operator==(const MenuPlacement&, const MenuPlacement&) = default;
};

// One picture of a window's icon for the native side: row by row, each pixel $AARRGGBB, not
// premultiplied.
struct NativeIconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// How a top-level window should look on the native side.
struct NativeWindowState {
    HWND window = 0;
    WindowRole role = WindowRole::Normal;
    // The native window this one belongs to (its owner, or for menus the form they open over):
    // a managed window is transient for it; 0 for none.
    NativeWindow owner = 0;
    std::string title;      // the window text of a managed window
    bool fixedSize = false; // a managed window the user cannot resize (no sizing frame)
    // A managed window framed by the native side (its caption, border and buttons); the
    // desktop draws no frame of its own for it (SystemLook::DesktopFrames).
    bool nativeFrame = false;
    // For a natively framed window: the native frame's thickness on each side (left, top, right,
    // bottom), as the desktop laid the window out with it (FrameExtents). rect is the frame's
    // outer rectangle, and the native window shows the part of the window inside it.
    TRect frameExtents{};
    bool canMaximize = false;
    bool canMinimize = false;
    TRect rect{};           // screen coordinates
    bool visible = false;
    bool topmost = false;
    bool layered = false;   // alpha and colour key apply
    BYTE alpha = 255;
    bool useColorKey = false;
    std::uint32_t colorKey = 0;  // COLORREF
    const Region* shape = nullptr;  // window coordinates; null: the whole rectangle
    // For a menu window on a backend that places menus itself: how it hangs from what it opens at.
    MenuPlacement placement;
    // A menu window whose first picture may be kept for a later opening of the same, unchanged
    // menu (Backend::ShowKeptPicture); 0 for none. Each opening names a key of its own.
    std::uint64_t pictureKey = 0;
    // A managed window's icon in each of its sizes (SetWindowIcons); null: none. A new list is a
    // new pointer, so a backend sends it only when it changed.
    std::shared_ptr<const std::vector<NativeIconImage>> icons;
};

// Close: the user asked the native side to close the window.
// Configure: the native side moved or sized the window (rect, screen coordinates).
// Activate: the window took (active) or lost the keyboard focus on the native side.
// Configure of a natively framed window gives the native window's rectangle: the part inside the
// native frame.
// Frames: the native side began (active) or stopped framing windows (FramesWindows changed: a
// window manager came or went; window is 0), or the frame around one window got new extents
// (rect: FrameExtents). The desktop holds to it from there on: the events before it describe the
// windows as they were.
enum class NativeEventKind { MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Char, Close, Configure, Activate, Frames };

// One input event from the native side.
struct NativeEvent {
    NativeEventKind kind = NativeEventKind::MouseMove;
    // The native window the event belongs to; 0 when point is in screen coordinates.
    NativeWindow window = 0;
    TPoint point{};  // window coordinates of window, or screen coordinates
    // For pointer events: the pointer is over none of this desktop's windows (another program's
    // window or the bare screen), wherever the desktop's own windows lie.
    bool outside = false;
    MouseButton button = MouseButton::Left;
    int wheelDelta = 0;        // multiples of WHEEL_DELTA (120)
    std::uint32_t virtualKey = 0;
    // For Char: the character. For KeyDown: the character the key makes in the native keyboard
    // layout (0 for none); when textFromKey is false the desktop's own US layout decides.
    char32_t character = 0;
    bool textFromKey = false;
    KeyModifiers modifiers = kmNone;
    TRect rect{};              // for Configure
    bool active = false;       // for Activate
};

// What the desktop wants held while a menu tracks: every pointer and key event comes to this
// program, wherever the pointer is, until it is released.
struct GrabRequest {
    bool pointer = false;
    bool keyboard = false;
    friend bool operator==(const GrabRequest&, const GrabRequest&) = default;
};

// The pointer's standard shapes over a window (the system cursors); None hides the pointer.
enum class CursorShape : std::uint8_t {
    Arrow, IBeam, Wait, Cross, UpArrow, SizeNWSE, SizeNESW, SizeWE, SizeNS, SizeAll, No, Hand,
    AppStarting, Help, None,
};

// A request to open a document or address with the desktop's opener.
struct LaunchRequest {
    std::vector<std::string> argv;  // program and arguments; no shell is involved
    std::string directory;          // working directory, empty: the current one
};

// The desktop's look as a native side states it: whether a settings manager answered, the
// interface font's name ("Cantarell 11"), the theme's name ("Adwaita-dark"), whether text is
// smoothed, its subpixel order (none, rgb, bgr, vrgb, vbgr), whether it is hinted and how
// (hintnone, hintslight, hintmedium, hintfull).
struct DisplayLookHints {
    bool settingsManager = false;
    std::optional<std::string> fontName;
    std::optional<std::string> themeName;
    std::optional<bool> antialias;
    std::optional<std::string> rgba;
    std::optional<bool> hinting;
    std::optional<std::string> hintStyle;
};

class Backend {
public:
    virtual ~Backend();

    virtual std::string_view Name() const = 0;
    // Whether the backend can show a window translucent (layered windows) now; a real backend
    // gives the live answer (a compositing manager may start or stop).
    virtual bool SupportsOpacity() const = 0;
    // Whether translucency can ever be had here: the system's layered-window entry points are
    // offered (GetProcAddress) exactly then, and report ERROR_NOT_SUPPORTED while it is not.
    virtual bool MaySupportOpacity() const { return SupportsOpacity(); }

    // Whether the desktop's clock runs in real time. A virtual clock (the default) only moves
    // through Desktop::AdvanceTime, and waiting for a timer lets it jump; a real one follows the
    // monotonic clock of the machine.
    virtual bool RealTime() const { return false; }
    // Whether what is drawn on the desktop window (GetDC(0)) is seen: true where the desktop's
    // windows are composed on its background (the headless screen). A server that shows the
    // windows itself never shows it, and the desktop's screen-sized surface is then made only
    // when a screenshot composes one; until then the screen DC measures and draws nowhere.
    virtual bool ShowsDesktopSurface() const { return true; }
    // The screen's density as the native side states it (the X resource Xft.dpi), if it does.
    virtual std::optional<int> PixelsPerInch() const { return std::nullopt; }
    // Whether the native side places menu windows from their MenuPlacement (a Wayland compositor
    // through xdg_positioner): the menus then leave flipping and clamping to it and follow the
    // Configure events that say where they went.
    virtual bool PlacesMenus() const { return false; }
    // Whether the native side can frame managed windows now (NativeWindowState::nativeFrame): X11
    // while a window manager runs. The desktop asks when it lays a window out.
    virtual bool FramesWindows() const { return false; }
    // The thickness of the native frame around a natively framed window on each side (left, top,
    // right, bottom; X11: the window manager's _NET_FRAME_EXTENTS); for window 0, what a new one is
    // likely to get. The desktop asks when a window becomes natively framed and then follows the
    // Frames events; it lays such a window out with the frame's outer rectangle and the client
    // area inside the frame. None by default.
    virtual TRect FrameExtents(NativeWindow window) const {
        (void)window;
        return {};
    }
    // The monitors (screen coordinates); empty: one monitor covering the screen.
    virtual std::vector<TRect> Monitors() const { return {}; }
    // The part of the screen not taken by panels and docks; empty: the whole screen.
    virtual TRect WorkArea() const { return {}; }
    // The address of the accessibility bus as the native side publishes it (X11: the root
    // window's AT_SPI_BUS property); empty when it publishes none.
    virtual std::string AccessibilityBusAddress() const { return {}; }
    // What the native side says about the desktop's look (X11: the XSETTINGS of the display's
    // settings manager and its Xft resources); nothing when it says nothing. The desktop's look
    // (platform/look) reads it here, so it links no backend.
    virtual std::optional<DisplayLookHints> LookHints() const { return std::nullopt; }
    // A watch for the desktop's pump (Desktop::AddWatch) that runs changed whenever what
    // LookHints says may have changed (X11: the settings manager's settings, or the manager
    // itself); nil when the native side never tells.
    virtual std::unique_ptr<PumpWatch> WatchLookHints(std::function<void()> changed) const;
    // The native side's clipboard (NativeClipboard.h), kept by the backend; nil when there is none
    // and the desktop's clipboard is its own.
    virtual NativeClipboard* Clipboard() { return nullptr; }

    virtual NativeWindow CreateNativeWindow(const NativeWindowState& state) = 0;
    virtual void UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) = 0;
    virtual void DestroyNativeWindow(NativeWindow window) = 0;
    // The stacking order of the visible native windows, bottom to top.
    virtual void Restack(std::span<const NativeWindow> bottomToTop) = 0;
    // Shows the window's pixels: image is the whole window, dirty (window coordinates) the part
    // that may have changed since the last present; what lies outside it is as presented before.
    virtual void Present(NativeWindow window, const Surface& image, const TRect& dirty) = 0;
    // Maps at once, at rect, the kept first picture of the menu window that had key (a window
    // gone since, waiting for the next menu), when the backend kept one of rect's size; the next
    // menu window created takes that window, and what its painting changes is presented as
    // usual. A picture shown and not taken by the next commit is unmapped again. False when
    // nothing was shown (nothing is kept by default).
    // Keeps image, a menu window's whole picture painted ahead, under key, as if a window that
    // showed it had gone; false when nothing was kept (nothing is by default).
    virtual bool KeepPicture(std::uint64_t key, const Surface& image) {
        (void)key;
        (void)image;
        return false;
    }
    // Whether the backend keeps menu pictures at all (KeepPicture, ShowKeptPicture).
    virtual bool KeepsPictures() const { return false; }
    virtual bool ShowKeptPicture(std::uint64_t key, const TRect& rect) {
        (void)key;
        (void)rect;
        return false;
    }
    // The desktop has handed over everything one update of the screen changed (windows placed,
    // shown, presented, stacked, grabs); a backend that buffers its requests sends them now, in
    // one piece.
    virtual void Commit() {}
    // Sets the pointer's shape while it is over the top-level native window. Called only when the
    // shape the desktop wants there changes; a new window starts with the arrow.
    virtual void SetWindowCursor(NativeWindow window, CursorShape shape) {
        (void)window;
        (void)shape;
    }
    // Holds or releases the pointer and keyboard grab. Called whenever the wish changes; a
    // backend without other programs to take input from only records it.
    virtual void Grab(const GrabRequest& request) = 0;
    // Gives the keyboard focus to the window, as the desktop activated it.
    virtual void Activate(NativeWindow window) = 0;

    // Takes the next native event; false when there is none.
    virtual bool PollEvent(NativeEvent& event) = 0;
    // Waits up to timeoutMs for a native event (-1: no limit). Returns false when no event can ever
    // arrive (a backend without native input), so callers do not wait in vain; the desktop then
    // lets its clock jump to the next timer. A backend on a real clock advances the desktop's
    // clock (Desktop::AdvanceTime) by the time it waited.
    virtual bool WaitForEvent(int timeoutMs) = 0;
    // Waits like WaitForEvent and also until one of the descriptors is ready (the desktop's
    // PumpWatch sources); fills in their revents and returns true when input came, a descriptor
    // is ready or the time is up. The default, for a backend that cannot wait on both at once,
    // waits on the backend for at most 10 ms and then looks at the descriptors without waiting;
    // a backend with native input overrides it with one wait.
    virtual bool WaitForEventOrDescriptors(int timeoutMs, std::span<pollfd> descriptors);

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
