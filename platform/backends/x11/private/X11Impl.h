#pragma once
// The X11 backend's state, shared by its rooms: the connection and its extensions (X11Connection),
// monitors (X11Monitors), windows (X11Windows), pixels (X11Present), grabs and focus (X11Grabs)
// and events (X11Events). The public face is X11Backend.cpp.
#include "platform/backends/x11/X11Backend.h"
#include "platform/backends/x11/private/X11Clipboard.h"
#include "platform/backends/x11/private/X11Keyboard.h"
#include "platform/backends/x11/private/X11Shadow.h"
#include "platform/backends/x11/private/X11Xcb.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vb {

namespace x11 {

// A window on the server, and what was last sent for it.
struct NativeRecord {
    xcb_window_t id = 0;
    bool overrideRedirect = false;
    bool mapped = false;
    TRect geometry{};            // on the root window, as last asked for or reported
    xcb_window_t parent = 0;     // a window manager's frame, or the root
    // Under a window manager's frame (a natively framed form) geometry is the frame's outside,
    // as the desktop has it, and the X window (shown) lies inside it. The frame's extents as the
    // window manager last set them, as last told to the desktop (Frames events), and as the
    // desktop laid the window out with them (the last state's).
    TRect shown{};
    TRect extents{};
    TRect toldExtents{};
    TRect laidOutExtents{};
    bool mapDeferred = false;    // mapped once the desktop has laid it out with the told extents
    // The sequence of our last configure request: notices from before it are overtaken by it.
    unsigned int configureSequence = 0;
    bool configureAsked = false;
    // A window manager handles our requests in turn, after what it does itself (it may configure
    // a window it takes over from what it read before our last request): until its answer (the
    // size asked) or a moment has passed, its other notices wait, and the last of them counts
    // then.
    std::optional<std::chrono::steady_clock::time_point> answerDue;
    std::optional<TRect> heldNotice;
    // What was last sent.
    bool hintsSent = false;
    WindowRole role = WindowRole::Normal;
    NativeWindow owner = 0;
    std::string title;
    std::shared_ptr<const std::vector<NativeIconImage>> icons;
    bool fixedSize = false;
    bool canMaximize = false;
    bool canMinimize = false;
    TSize hintedSize{};
    bool nativeFrame = false;
    std::uint32_t opacity = 0xFFFFFFFFu;
    bool hasShape = false;
    std::vector<TRect> shape;
    Shadow shadow;
    bool shadowFilled = false;
    // The sequence of the last put that covered the whole window: exposures reported before it
    // have been painted over already.
    unsigned int fullPutSequence = 0;
    bool fullPutValid = false;
    // What was last painted from the shadow when a window above went, and the sequence of that
    // put: exposures inside it reported before it are painted already.
    TRect repaired{};
    unsigned int repairSequence = 0;
    bool repairValid = false;
    // The window's background is a pixmap over its own shared segment (of the shadow's size), so
    // the server paints what it uncovers or maps from the copy itself, with no request from us.
    bool backdrop = false;
    TSize backdropSize{};
    xcb_shm_seg_t backdropSegment = 0;
    unsigned int backdropSequence = 0;  // the request that set it: exposures from then on are painted
    // The first picture of a menu window that names a key, copied once its first pixels went;
    // when the window goes, it is written back to the segment and kept under keptKey.
    std::uint64_t pictureKey = 0;
    std::vector<std::uint32_t> firstPicture;
    bool capturePending = false;
    std::uint64_t keptKey = 0;
};

// Menu windows that have gone wait unmapped, with their segments, for the next menus.
inline constexpr std::size_t kSpareWindows = 4;

} // namespace x11

class X11Backend::Impl {
public:
    using Shadow = x11::Shadow;
    using NativeRecord = x11::NativeRecord;
    template <typename T>
    using XcbPtr = x11::XcbPtr<T>;

    // ---- Connection, extensions and atoms (X11Connection.cpp) ----
    explicit Impl(const X11Options& options);
    ~Impl();
    void setUp(int screenNumber, const std::string& name);
    void checkVisual(const xcb_setup_t* setup, const std::string& name);
    void internAtoms(int screenNumber);
    bool probeShm();
    bool queryCompositing();
    bool supportsOpacity();
    std::string rootProperty(xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) const;
    std::optional<int> pixelsPerInch() const;
    bool windowManagerRuns() const;
    // windowManagerRuns, asked again only after the root's _NET_SUPPORTING_WM_CHECK changed.
    bool windowManagerFrames() const;
    mutable std::optional<bool> windowManagerKnown_;
    mutable xcb_window_t wmCheck_ = 0;  // the running window manager's check window, watched
    // A window manager came or went: asked again, and the desktop told when framing changed.
    void windowManagerChanged();
    TRect frameEstimate_{};  // the extents the last framed window got: a new one's likely ones
    std::optional<bool> requestsExtents_;  // whether the window manager answers _NET_REQUEST_FRAME_EXTENTS
    bool windowManagerSupports(xcb_atom_t atom) const;
    // Asks the window manager for a new window's frame extents and waits a moment for them.
    void requestFrameExtents(NativeRecord& r);
    // Reads a window's _NET_FRAME_EXTENTS; nothing when it has none.
    std::optional<TRect> readFrameExtents(xcb_window_t w) const;
    // Tells the desktop of a framed window's extents where they differ from what it was told
    // last; returns whether it was told.
    bool followExtents(NativeRecord& r);
    // The part of outer inside a frame of these extents.
    static TRect inside(const TRect& outer, const TRect& extents) {
        return {outer.Left + extents.Left, outer.Top + extents.Top, outer.Right - extents.Right, outer.Bottom - extents.Bottom};
    }

    // ---- Monitors and the work area (X11Monitors.cpp) ----
    std::vector<TRect> monitors() const;
    TRect workArea() const;
    // Asks for the monitors and the work area that are not known, without waiting: the replies
    // are taken when a menu first needs them, so that no opening waits for a round trip.
    void askScreenLayout() const;
    // The server told of a change: what was known, or asked before it, is asked again.
    void forgetScreenLayout(bool monitors, bool workArea);

    // ---- Windows, their properties and shapes (X11Windows.cpp) ----
    // Makes the X window of a record; r.overrideRedirect says whether it is managed.
    xcb_window_t makeWindow(NativeRecord& r, const TRect& rect);
    // Update, restack and present send without flushing; commit sends what they buffered.
    NativeWindow create(const NativeWindowState& state);
    void changeProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::uint32_t count,
                        const void* data);
    void setFixedProperties(NativeRecord& r);
    void sendHints(NativeRecord& r, const NativeWindowState& s);
    void update(NativeWindow window, const NativeWindowState& s);
    void updateShape(NativeRecord& r, const Region* shape);
    // Asks for the record's geometry; notices from before the request are overtaken by it.
    void askGeometry(NativeRecord& r);
    // Follows a configure notice: the X window is at rect on the root.
    void configured(NativeRecord& r, const TRect& rect);
    // Notices held for a window manager's answer that did not come in time count now.
    void releaseHeldNotices();
    void destroy(NativeWindow window);
    // Paints our windows below gone, from their shadows, where it lay.
    void repairUncovered(const NativeRecord& gone);
    void restack(std::span<const NativeWindow> order);
    NativeRecord* find(xcb_window_t w);
    const NativeRecord* find(xcb_window_t w) const;
    TRect frameExtents(NativeWindow window) const;

    // ---- Pixels: presenting and shared memory (X11Present.cpp) ----
    // The server reads a shared segment when it handles the put; wait for that before writing.
    // One round trip shows every earlier request handled.
    void syncPuts(Shadow& shadow);
    void sync();
    // Reads what has arrived, keeping everything but completions for the event queue.
    void drainCompletions();
    void completed(const xcb_shm_completion_event_t* ev);
    // Once the first window has its pixels, a menu window waits unmapped with a segment whose
    // pages are touched, so that the first menu makes neither a window nor a segment and faults
    // in no fresh pages.
    void makeSpareWindow();
    // Sends what update, restack and present buffered; the spare menu window is made after the
    // first window's pixels went, so that it does not hold them back.
    void commit();
    void present(NativeWindow window, const Surface& image, const TRect& dirty);
    // Sends one rectangle of the shadow; returns the sequence of the last request.
    unsigned int put(NativeRecord& r, const TRect& a);
    // Makes the filled shadow's segment the window's background (where the server makes pixmaps
    // of segments), or takes it away: an unmapped menu window waiting for the next menu shows
    // nothing of the last one when it maps.
    void setBackdrop(NativeRecord& r);
    // Maps a spare window whose segment holds the first picture kept under key, at rect.
    bool showKeptPicture(std::uint64_t key, const TRect& rect);
    // Writes a picture painted ahead into a waiting menu window's segment, kept under key.
    bool keepPicture(std::uint64_t key, const Surface& image);
    // A spare window going back to wait: its first picture kept, or its background taken away.
    void keepFirstPicture(NativeRecord& r);
    // Copies the window's picture after the commit that sends its first pixels (r.pictureKey).
    void captureFirstPicture(NativeRecord& r);
    void clearBackdrop(NativeRecord& r);
    // Whether the server paints the window from its shadow by itself.
    static bool paintsItself(const NativeRecord& r, unsigned int sequence) {
        return paintsItself(r) && !x11::SequenceBefore(static_cast<std::uint16_t>(sequence), r.backdropSequence);
    }
    static bool paintsItself(const NativeRecord& r) {
        return r.backdrop && r.shadowFilled && r.backdropSegment == r.shadow.Segment() &&
               r.backdropSize == TSize{r.shadow.Width(), r.shadow.Height()};
    }

    // ---- Grabs and focus (X11Grabs.cpp) ----
    // Asks for the grabs without waiting; settleGrabs takes the replies (waiting when block) and
    // asks again while another client holds one.
    void grab(const GrabRequest& request);
    void askGrabs();
    void settleGrabs(bool block);
    void activate(NativeWindow window);

    // ---- Events (X11Events.cpp) ----
    bool poll(NativeEvent& out);
    bool wait(int timeoutMs, std::span<pollfd> others = {});
    // Takes every event that has come, motion folded into its last position.
    void drain(bool queuedOnly);
    static KeyModifiers modifiersOf(std::uint16_t state);
    void pointer(NativeEventKind kind, xcb_window_t eventWindow, std::int16_t rootX, std::int16_t rootY, std::uint16_t state,
                 MouseButton button = MouseButton::Left, int wheel = 0);
    void handle(xcb_generic_event_t* e);

    // ---- State ----
    X11Options options_;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t helper_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::array<xcb_atom_t, x11::kAtomCount> atoms_{};
    bool shm_ = false;
    bool shmPixmaps_ = false;  // the server makes pixmaps of shared segments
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
    GrabRequest grab_;          // held (or, while asked, not known yet)
    GrabRequest wantedGrab_;
    std::optional<xcb_grab_pointer_cookie_t> pointerAsked_;
    std::optional<xcb_grab_keyboard_cookie_t> keyboardAsked_;
    int grabAttempts_ = 0;
    std::optional<std::chrono::steady_clock::time_point> grabRetry_;
    std::vector<Shadow> pool_;
    std::vector<NativeRecord> spareWindows_;
    bool spareMade_ = false;
    bool spareWanted_ = false;
    xcb_window_t shownAhead_ = 0;  // a spare mapped from its kept picture, for the next menu window
    std::vector<xcb_window_t> captures_;  // windows whose first picture is copied after the flush
    std::uint32_t lastTime_ = XCB_CURRENT_TIME;
    unsigned int focusSequence_ = 0;
    bool focusAsked_ = false;
    X11Statistics stats_;
    std::unique_ptr<x11::Clipboard> clipboard_;  // made when the desktop's clipboard first asks
};

} // namespace vb
