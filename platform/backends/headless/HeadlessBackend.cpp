/*
 * Stands in for a window system in memory: requests from the desktop are recorded, and input comes
 * from events queued by the caller. Window records are kept by id, with the stacking order in a
 * separate list. PollEvent hands out events first in, first out, whether they came from QueueEvent
 * or SetFrameExtents.
 */
#include "platform/backends/headless/HeadlessBackend.h"

namespace vb {

HeadlessBackend::HeadlessBackend(HeadlessOptions options) : options_(options) {}

NativeWindow HeadlessBackend::CreateNativeWindow(const NativeWindowState& state) {
    const NativeWindow id = next_++;
    NativeRecord& r = windows_[id];
    r.state = state;
    // Only the fact that a shape was given is kept; the pointer is cleared so the record does not
    // refer to the caller's shape after the call.
    r.hasShape = state.shape != nullptr;
    r.state.shape = nullptr;
    return id;
}

void HeadlessBackend::UpdateNativeWindow(NativeWindow window, const NativeWindowState& state) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // Replaces the whole state, but the present count and last dirty rectangle carry over.
    it->second.state = state;
    it->second.hasShape = state.shape != nullptr;
    it->second.state.shape = nullptr;
}

void HeadlessBackend::DestroyNativeWindow(NativeWindow window) {
    windows_.erase(window);
    std::erase(stacking_, window);
}

void HeadlessBackend::Restack(std::span<const NativeWindow> bottomToTop) {
    stacking_.assign(bottomToTop.begin(), bottomToTop.end());
}

void HeadlessBackend::Present(NativeWindow window, const Surface& image, const TRect& dirty) {
    (void)image;
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    // Three presents of a window add 3 here and 3 to the total, which stays when the window is
    // destroyed.
    ++it->second.presents;
    it->second.lastDirty = dirty;
    ++presents_;
}

void HeadlessBackend::Grab(const GrabRequest& request) {
    grab_ = request;
    grabChanges_.push_back(request);
}

void HeadlessBackend::Activate(NativeWindow window) { activations_.push_back(window); }

bool HeadlessBackend::PollEvent(NativeEvent& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

TRect HeadlessBackend::FrameExtents(NativeWindow window) const {
    (void)window;
    return options_.framesWindows ? options_.frameExtents : TRect{};
}

void HeadlessBackend::SetFrameExtents(const TRect& extents) {
    options_.frameExtents = extents;
    for (const auto& [id, r] : windows_) {
        // Windows without a native frame get no event.
        if (!r.state.nativeFrame) continue;
        NativeEvent e;
        e.kind = NativeEventKind::Frames;
        e.window = id;
        e.rect = extents;
        events_.push_back(e);
    }
}

bool HeadlessBackend::WaitForEvent(int timeoutMs) {
    (void)timeoutMs;
    // Returns at once whatever the timeout, false when the queue is empty.
    return !events_.empty();
}

bool HeadlessBackend::Launch(const LaunchRequest& request) {
    // An empty command is refused and not recorded; others report success without starting a
    // process.
    if (request.argv.empty()) return false;
    launches_.push_back(request);
    return true;
}

void HeadlessBackend::QueueEvent(const NativeEvent& event) { events_.push_back(event); }

const HeadlessBackend::NativeRecord* HeadlessBackend::Find(NativeWindow window) const {
    auto it = windows_.find(window);
    // The pointer is into the live record, so don't keep it past DestroyNativeWindow.
    return it == windows_.end() ? nullptr : &it->second;
}

std::unique_ptr<Desktop> CreateHeadlessDesktop(DesktopOptions desktop, HeadlessOptions headless) {
    return std::make_unique<Desktop>(std::make_unique<HeadlessBackend>(headless), desktop);
}

// Null when the desktop runs on another kind of backend.
HeadlessBackend* HeadlessBackendOf(Desktop& desktop) { return dynamic_cast<HeadlessBackend*>(&desktop.GetBackend()); }

} // namespace vb
