#pragma once
// The desktop's internals: the window table, the queue, the input state and the compositor.
// Only the window layer's own sources include this header.
#include "platform/gdi/DrawingState.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"
#include "platform/windows/Backend.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vb::win {

enum class FrameKind { None, Border, Fixed, Sizable, Menu };

// The non-client layout of a window, in window coordinates.
struct NcLayout {
    FrameKind frameKind = FrameKind::None;
    int frame = 0;        // outer frame thickness
    int clientEdge = 0;   // sunken edge around the client area
    // A natively framed window: the native frame's thickness on each side, outside what we draw.
    TRect nativeFrame{};
    TRect caption{};      // the caption bar (empty: none), without its bottom line
    TRect closeButton{};  // empty: none
    TRect minButton{};    // empty: none (both or neither of minimise and maximise are shown)
    TRect maxButton{};
    TRect sysMenuIcon{};  // the system menu's icon at the caption's left end; empty: none
    TRect menuBar{};      // empty: none
    TRect client{};
    friend bool operator==(const NcLayout&, const NcLayout&) = default;
};

struct LayeredAttributes {
    bool set = false;
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
};

struct WindowRecord {
    HWND handle = 0;
    std::string className;
    std::string text;
    HWND parent = 0;  // child windows only
    HWND owner = 0;   // top-level windows only
    TRect rect{};     // screen (top-level) or parent client coordinates (children)
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    std::uintptr_t background = 0;
    std::uintptr_t classStyle = 0;
    bool menuWindow = false;
    bool desktopWindow = false;
    NcLayout nc;
    LayeredAttributes layered;
    HRGN regionHandle = 0;
    std::optional<Region> region;  // a copy of the region behind regionHandle
    Surface surface;
    // The picture of the system menu's icon in the caption, with its opacity (empty: the generic one).
    Surface captionIcon;
    std::vector<std::uint8_t> captionIconAlpha;
    std::shared_ptr<const std::vector<NativeIconImage>> icons;  // for the native side
    std::shared_ptr<WNDPROC> proc;
    std::vector<HWND> children;  // bottom to top
    MenuBarHook menuBar;

    // Painting state.
    Region update;  // client coordinates
    bool erasePending = false;
    bool ncDirty = false;
    bool internalPaint = false;
    int paintSerial = 0;  // counts BeginPaint/ValidateRect, so the pump knows a WM_PAINT was handled

    // Native mirror (top-level windows).
    NativeWindow native = 0;
    std::optional<WindowRole> role;  // settled when the window first shows
    // A natively framed window: the native frame's extents, asked of the backend when it became
    // so and then followed through its Frames events, in turn with the events before them.
    std::optional<TRect> frameExtents;
    MenuPlacement placement;          // a menu window's, for a backend that places menus itself
    std::uint64_t pictureKey = 0;     // a menu window's first picture may be kept under it
    CursorShape nativeCursor = CursorShape::Arrow;  // the pointer's shape as last set natively
    TRect presentArea{0, 0, kMaxWindowSide, kMaxWindowSide};  // window coordinates; empty: as shown

    // Show state of a top-level window: minimised (hidden, with no window manager asked) and
    // maximised (sized to the work area). A minimised window that was maximised keeps `zoomed`,
    // so restoring it maximises it again. `normalRect` is the rectangle restoring gives back.
    bool iconic = false;
    bool zoomed = false;
    TRect normalRect{};

    bool destroying = false;
    // The window's place in DesktopState::paintOrder while that is up to date.
    std::size_t paintIndex = 0;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    TPoint ClientOrigin() const { return nc.client.TopLeft(); }
};

struct DcRecord {
    enum class Kind { Client, Window, Paint, Screen };
    HWND window = 0;
    Kind kind = Kind::Client;
};

struct Timer {
    HWND hwnd = 0;
    UINT_PTR id = 0;
    UINT interval = 0;
    std::uint64_t due = 0;
    bool pending = false;
    std::shared_ptr<TIMERPROC> proc;
};

struct RawInput {
    NativeEventKind kind = NativeEventKind::MouseMove;
    HWND window = 0;  // the window a Close request is for
    TPoint point{};
    MouseButton button = MouseButton::Left;
    int wheelDelta = 0;
    UINT virtualKey = 0;
    char32_t character = 0;
    bool textFromKey = false;
    bool outside = false;  // the pointer is over another program's window
    KeyModifiers modifiers = kmNone;
    TRect rect{};          // Configure
    bool active = false;   // Activate
    std::uint64_t time = 0;
};

class DesktopState {
public:
    DesktopState(std::unique_ptr<Backend> backend, DesktopOptions options);

    // The desktop's drawing handles, made first and freed last: after the windows, their DCs and
    // the desktop's parts.
    DrawingState drawing;

    std::unique_ptr<Backend> backend;
    // Whether the native side frames windows (Backend::FramesWindows), asked once and then
    // followed through its Frames events, in turn with the events before them.
    std::optional<bool> framesWindows;
    bool FramesWindows() {
        if (!framesWindows) framesWindows = backend->FramesWindows();
        return *framesWindows;
    }
    DesktopOptions options;
    unsigned lookChanges = 0;

    // ---- Windows ----
    // The window table. A handle names a slot (its low kSlotBits, from kFirstHandle on) and how
    // often the slot was used before (the bits above), so a look-up is an index, and the handle
    // of a window that went names nothing even once its slot holds another window.
    static constexpr HWND kFirstHandle = 0x100;
    static constexpr int kSlotBits = 24;
    static constexpr std::size_t kMaxWindows = (std::size_t{1} << kSlotBits) - kFirstHandle;
    struct Slot {
        std::unique_ptr<WindowRecord> record;
        std::uint64_t uses = 0;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t windowCount = 0;  // the desktop window too
    HWND desktopHandle = 0;
    std::vector<HWND> zorder;  // visible or not, bottom to top; topmost windows at the end
    bool restackNeeded = true;

    // Takes a new window's record into the table and gives it its handle; null when the table is
    // full.
    WindowRecord* AddWindow(std::unique_ptr<WindowRecord> record);
    // Frees the window's record.
    void RemoveWindow(HWND hwnd);

    // ---- The paint order ----
    // Every window, in the order the pump asks them to paint: bottom to top, parents before
    // children (so a window's descendants follow it). Made again only when the window tree or a
    // z-order changed (paintOrderStale); each record keeps its place in it (paintIndex).
    std::vector<HWND> paintOrder;
    bool paintOrderStale = true;
    // No window before paintFrom in the paint order waits for painting (hidden ones may: they
    // are invalidated again when they show), and while paintWaiting is false none does at all.
    std::size_t paintFrom = 0;
    bool paintWaiting = false;
    // Windows the pump has looked at while finding the next to paint, for tests of its growth.
    std::uint64_t paintSteps = 0;
    // Called whenever a window may come to wait for painting (its update region, internal paint
    // or frame was marked, or it was shown).
    void WantsPaint(const WindowRecord& r);
    // The window tree or a z-order changed.
    void TreeChanged() { paintOrderStale = true; }
    // Makes the paint order again when it is stale.
    void UpdatePaintOrder();
    // The pixel storage of menu windows that went, for the next ones (menus come and go; a new
    // block each time costs an allocation and fresh pages). At most kSpareSurfaces are kept, each
    // of a menu of at most kSpareSurfacePixels.
    static constexpr std::size_t kSpareSurfaces = 4;
    static constexpr std::int64_t kSpareSurfacePixels = 512 * 512;
    std::vector<std::vector<Pixel>> spareSurfaces;

    WindowRecord* Find(HWND hwnd);
    WindowRecord* Live(HWND hwnd);  // a window that is not being destroyed
    WindowRecord& DesktopRecord() { return *Find(desktopHandle); }
    // The desktop window's surface and the composed screen, made on first use.
    Surface& DesktopSurface();
    Surface& Screen();

    // The window's rectangle on the screen.
    TRect ScreenRect(const WindowRecord& r);
    // The screen position of the window's (0, 0).
    TPoint ScreenOrigin(const WindowRecord& r);
    bool Visible(const WindowRecord& r);  // the window and all its parents
    bool Enabled(const WindowRecord& r);
    // Can take the activation: a visible, enabled top-level window that is not a menu.
    bool Activatable(const WindowRecord& r);
    HWND Root(HWND hwnd);

    // ---- Device contexts ----
    std::unordered_map<HDC, DcRecord> dcs;
    // Points every DC still out for the window at its current surface, origin and clip.
    void RefreshDcs(HWND hwnd);
    // Makes the window's DCs draw nowhere (the window is going away).
    void DetachDcs(HWND hwnd);

    // ---- Queue ----
    std::deque<MSG> posted;
    std::deque<RawInput> rawInput;
    std::deque<MSG> input;
    bool quitPending = false;
    bool quitTaken = false;
    int exitCode = 0;
    MSG lastMessage{};
    int beeps = 0;             // MessageBeep calls (the headless desktop makes no sound)
    bool keyboardCues = false; // SPI_SETKEYBOARDCUES: mnemonics always underlined
    std::vector<std::pair<int, Desktop::MessageFilter>> filters;
    int nextFilterId = 1;

    // ---- Other sources of input ----
    std::vector<std::pair<int, std::shared_ptr<PumpWatch>>> watches;
    int nextWatchId = 1;
    // Waits up to timeoutMs (-1: no limit) on the backend and the watches together and lets the
    // watches that are ready work; true when input came, a watch worked or the time is up (as
    // Backend::WaitForEvent). With timeoutMs 0 and no watches it costs nothing beyond the backend.
    bool WaitForInput(int timeoutMs);
    // Lets the watches that are ready now work, without waiting; true when one did. Descriptors
    // of watches with a step poll interval are polled once in it while they bring nothing.
    bool ServeWatches();
    std::chrono::steady_clock::time_point lastWatchPoll{};
    bool watchesWorked = false;

    // ---- Timers and the clock ----
    std::vector<Timer> timers;
    std::uint64_t now = 0;
    // A real clock follows the machine's monotonic clock from the desktop's start.
    bool realTime = false;
    std::chrono::steady_clock::time_point clockStart{};
    // Brings a real clock up to date; timers that fall due become pending.
    void SyncClock();
    UINT_PTR nextTimerId = 0x7F00;

    // ---- Input state ----
    HWND capture = 0;
    HWND focus = 0;
    HWND active = 0;
    TPoint cursor{};
    bool cursorOutside = false;    // the pointer is over another program's window, not ours
    std::uintptr_t cursorHandle = 32512;  // SetCursor's cursor (IDC_ARROW); 0: hidden
    HWND pointerRoot = 0;          // the top-level window the pointer last moved over
    std::array<BYTE, 256> keys{};  // bit 7 down, bit 0 toggled
    // The character the native keyboard layout gives a key that went down, for TranslateMessage.
    std::array<char32_t, 256> keyText{};
    std::bitset<256> keyTextSet;
    bool altAlone = false;         // Alt went down and nothing else was pressed since
    KeyModifiers heldModifiers = kmNone;  // modifier keys pressed on their own and not yet released
    HWND moving = 0;               // a window being dragged by its caption
    struct LastPress {
        HWND window = 0;
        MouseButton button = MouseButton::Left;
        std::uint64_t time = 0;
        TPoint point{};
    } lastPress;                   // for double-clicks
    HWND leaveTracked = 0;         // TrackMouseEvent(TME_LEAVE)
    bool leaveNonClient = false;
    TPoint moveGrab{};

    DWORD lastError = 0;

    // ---- The native side ----
    GrabRequest grab;                // as last asked of the backend
    NativeWindow activeNative = 0;   // the native window last given the focus, or that took it
    // Asks the backend for the grab the desktop needs now: while a menu window shows and a
    // window holds the capture. Releases at once; takes when flushing (the menu must show).
    void SyncGrab(bool mayTake);

    // ---- Screen ----
    Surface screen;
    Surface scratch;  // a layered window's composed look before blending

    // Native events become raw input.
    void CollectNativeEvents();
};

// The current desktop's state, or null.
DesktopState* State();

// ---- Shared helpers of the window layer ----

NcLayout ComputeLayout(DesktopState& s, HWND hwnd);
// Whether the native side frames the window (a captioned top-level window while the look asks
// for the desktop's frames and the backend can give them): it gets no caption or frame of ours.
bool NativelyFramed(DesktopState& s, const WindowRecord& r);
// Lays out the non-client area again; sends WM_NCCALCSIZE, and WM_SIZE when the client size
// changed. Returns whether the layout changed.
// The WM_SIZE kind the window's show state gives.
inline WPARAM SizeKind(const WindowRecord& r) {
    return r.iconic ? SIZE_MINIMIZED : r.zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
}
bool Relayout(DesktopState& s, HWND hwnd);
// Lays out every top-level window again and repaints it, frame and all: who frames them changed.
void RelayoutTopLevels(DesktopState& s);
// The same for one top-level window: its native frame changed.
void RelayoutTopLevel(DesktopState& s, HWND hwnd);
void PaintNonClient(DesktopState& s, HWND hwnd);
// Marks a window's whole look, or a part of it (window coordinates of hwnd), for presenting.
void MarkPresent(DesktopState& s, HWND hwnd);
void MarkPresentArea(DesktopState& s, HWND hwnd, const TRect& area);
// Marks the screen area under a window for the backend.
void InvalidateWhole(DesktopState& s, HWND hwnd, bool erase, bool frame);
// Composes area (screen coordinates) of the screen.
void ComposeArea(DesktopState& s, const TRect& area);
// The window's full look (surface and children) for presenting.
const Surface& WindowImage(DesktopState& s, WindowRecord& r, Surface& scratch);
// Routes one raw input event into zero or more input messages.
void RouteInput(DesktopState& s, const RawInput& event);
// Takes the next message; see PeekMessageA.
bool Retrieve(DesktopState& s, MSG& msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove);
void DestroyAll(DesktopState& s);
// The deepest visible window under a screen point, skipping the windows in skip.
HWND HitWindow(DesktopState& s, TPoint screen, const std::vector<HWND>& skip, bool skipDisabledChildren);
BYTE ModifierKeyState(DesktopState& s, UINT vk);

} // namespace vb::win
