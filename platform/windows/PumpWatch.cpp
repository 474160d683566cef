// The desktop's other sources of input: keeping them, waiting on them with the backend, letting
// the ready ones work.
#include "platform/windows/PumpWatch.h"

#include "platform/core/Exceptions.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/private/DesktopState.h"

#include <poll.h>

#include <algorithm>

namespace vb {

using namespace win;

short PumpWatch::Events() const { return POLLIN; }

int Desktop::AddWatch(std::unique_ptr<PumpWatch> watch) {
    if (!watch) throw EInvalidOperation("A pump watch cannot be nil");
    const int id = state_->nextWatchId++;
    state_->watches.emplace_back(id, std::shared_ptr<PumpWatch>(std::move(watch)));
    return id;
}

void Desktop::RemoveWatch(int id) {
    auto& w = state_->watches;
    w.erase(std::remove_if(w.begin(), w.end(), [&](const auto& e) { return e.first == id; }), w.end());
}

int Desktop::WatchCount() const { return static_cast<int>(state_->watches.size()); }

namespace win {

namespace {

// One wait's view of the watches: their descriptors in the order of ids.
struct WatchWait {
    std::vector<pollfd> fds;
    std::vector<std::pair<int, std::shared_ptr<PumpWatch>>> watches;  // fd index i belongs to watches[i]
    bool due = false;  // a watch has work already
};

WatchWait Prepare(DesktopState& s, int& timeoutMs) {
    WatchWait w;
    w.watches = s.watches;  // a watch may add or remove watches while it works
    w.fds.reserve(w.watches.size());
    for (const auto& [id, watch] : w.watches) {
        w.fds.push_back(pollfd{watch->Descriptor(), watch->Events(), 0});
        const int t = watch->TimeoutMs();
        if (t == 0) w.due = true;
        if (t >= 0 && (timeoutMs < 0 || t < timeoutMs)) timeoutMs = t;
    }
    return w;
}

// Lets the watches that are ready work; true when one did that may have posted messages.
// ByDescriptor: one whose descriptor was ready did.
bool Dispatch(DesktopState& s, WatchWait& w, bool* byDescriptor = nullptr) {
    bool worked = false;
    for (std::size_t i = 0; i < w.watches.size(); ++i) {
        const int id = w.watches[i].first;
        PumpWatch& watch = *w.watches[i].second;
        // Skip one removed by an earlier watch's work.
        if (std::none_of(s.watches.begin(), s.watches.end(), [&](const auto& e) { return e.first == id; })) continue;
        const bool ready = w.fds[i].fd >= 0 && (w.fds[i].revents & (w.fds[i].events | POLLHUP | POLLERR)) != 0;
        if (!ready && watch.TimeoutMs() != 0) continue;
        watch.Dispatch();
        worked = worked || watch.Posted();
        if (ready && byDescriptor) *byDescriptor = true;
    }
    return worked;
}

} // namespace

bool DesktopState::WaitForInput(int timeoutMs) {
    if (watches.empty()) return backend->WaitForEvent(timeoutMs);
    WatchWait w = Prepare(*this, timeoutMs);
    if (w.due) timeoutMs = 0;
    const bool input = backend->WaitForEventOrDescriptors(timeoutMs, w.fds);
    const bool worked = Dispatch(*this, w);
    return input || worked;
}

bool DesktopState::ServeWatches() {
    if (watches.empty()) return false;
    int timeoutMs = 0;
    WatchWait w = Prepare(*this, timeoutMs);
    // A program that steps the pump in a loop would pay a poll(2) at every step, most of a
    // step's cost: the descriptors of watches that allow it are looked at once in their interval
    // while they bring nothing (and at every step while they do). Work a watch has already
    // (TimeoutMs 0) is done at once.
    const auto now = std::chrono::steady_clock::now();
    bool look = watchesWorked;
    for (std::size_t i = 0; i < w.fds.size() && !look; ++i) {
        if (w.fds[i].fd < 0) continue;
        const int interval = w.watches[i].second->StepPollIntervalMs();
        look = interval <= 0 || now - lastWatchPoll >= std::chrono::milliseconds(interval);
    }
    if (look) {
        lastWatchPoll = now;
        if (::poll(w.fds.data(), w.fds.size(), 0) < 0) return false;
    }
    watchesWorked = false;
    return Dispatch(*this, w, &watchesWorked);
}

} // namespace win

} // namespace vb
