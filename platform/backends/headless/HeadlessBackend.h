#pragma once
// The headless backend: native windows kept in memory, no real screen and no real input.
//
// The desktop composes the screen itself (Desktop::Screenshot); this backend records what a real
// one would be asked to do (native windows with their roles, owners and titles, their stacking,
// presented frames and the parts that changed, grabs, focus, opener requests) and hands out
// events queued with QueueEvent, as a real backend reports them. It never starts a program: ShellExecuteA requests
// are recorded. It can be made without opacity support, to run code against a system whose
// windows cannot be translucent.
#include "platform/windows/Backend.h"
#include "platform/windows/Desktop.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace vb {

struct HeadlessOptions {
    bool supportsOpacity = true;
    // Monitors and work area as a real backend would report them; empty: one monitor covering
    // the screen, all of it free.
    std::vector<TRect> monitors;
    TRect workArea{};
    // Acts as a backend that places menus itself: the menus hand it their placement and open
    // unflipped and unclamped, waiting for Configure events (queued by a test) to move them.
    bool placesMenus = false;
    // Acts as a backend whose native side frames managed windows (Backend::FramesWindows), so
    // that a look with the desktop's frames takes effect; the frames themselves are not drawn.
    bool framesWindows = false;
    // The native frame's extents it reports for each such window (FrameExtents).
    TRect frameExtents{};
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(HeadlessOptions options = {});

    std::string_view Name() const override { return "headless"; }
    bool SupportsOpacity() const override { return options_.supportsOpacity; }
    std::vector<TRect> Monitors() const override { return options_.monitors; }
    TRect WorkArea() const override { return options_.workArea; }
    bool PlacesMenus() const override { return options_.placesMenus; }
    bool FramesWindows() const override { return options_.framesWindows; }
    TRect FrameExtents(NativeWindow window) const override;
    NativeWindow CreateNativeWindow(const NativeWindowState& state) override;
    void UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) override;
    void DestroyNativeWindow(NativeWindow window) override;
    void Restack(std::span<const NativeWindow> bottomToTop) override;
    void Present(NativeWindow window, const Surface& image, const TRect& dirty) override;
    void Grab(const GrabRequest& request) override;
    void Activate(NativeWindow window) override;
    bool PollEvent(NativeEvent& event) override;
    // Nothing arrives unless it was queued: returns whether an event is waiting.
    bool WaitForEvent(int timeoutMs) override;
    // Records the request; nothing is started.
    bool Launch(const LaunchRequest& request) override;

    // Queues an event for the next PollEvent, as if the native side had reported it.
    void QueueEvent(const NativeEvent& event);
    // Gives the natively framed windows frames of new extents, as a window manager that changes
    // its decorations does: each such window's Frames event is queued.
    void SetFrameExtents(const TRect& extents);

    // What the desktop asked for.
    struct NativeRecord {
        NativeWindowState state;  // shape is not kept; hasShape tells whether there was one
        bool hasShape = false;
        int presents = 0;
        TRect lastDirty{};  // the part the last present said had changed
    };
    const std::map<NativeWindow, NativeRecord>& NativeWindows() const { return windows_; }
    const NativeRecord* Find(NativeWindow window) const;
    const std::vector<NativeWindow>& Stacking() const { return stacking_; }
    int PresentCount() const { return presents_; }
    const std::vector<LaunchRequest>& Launches() const { return launches_; }
    // The grab as last asked for, and every change asked for, in turn.
    const GrabRequest& CurrentGrab() const { return grab_; }
    const std::vector<GrabRequest>& GrabChanges() const { return grabChanges_; }
    // The windows given the keyboard focus, in turn.
    const std::vector<NativeWindow>& Activations() const { return activations_; }

private:
    HeadlessOptions options_;
    NativeWindow next_ = 1;
    std::map<NativeWindow, NativeRecord> windows_;
    std::vector<NativeWindow> stacking_;
    std::deque<NativeEvent> events_;
    std::vector<LaunchRequest> launches_;
    int presents_ = 0;
    GrabRequest grab_;
    std::vector<GrabRequest> grabChanges_;
    std::vector<NativeWindow> activations_;
};

// A desktop on a new headless backend; it becomes Desktop::Current().
std::unique_ptr<Desktop> CreateHeadlessDesktop(DesktopOptions desktop = {}, HeadlessOptions headless = {});
// The headless backend of a desktop, or null when it runs on another one.
HeadlessBackend* HeadlessBackendOf(Desktop& desktop);

} // namespace vb
