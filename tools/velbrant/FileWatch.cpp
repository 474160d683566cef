/*
 * Turns bursts of inotify events about one file into a single callback. Dispatch first drains the
 * descriptor, and each event that concerns the file moves due_ a full settle time ahead; the
 * callback runs in the first Dispatch that finds due_ passed. TimeoutMs gives the wait that
 * remains, so that Dispatch can be called again without a further event.
 */
#include "tools/velbrant/FileWatch.h"

#include "tools/velbrant/ToolError.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vb::tool {

FileWatch::FileWatch(const std::string& Path, std::chrono::milliseconds Settle, std::function<void()> OnSettled)
    : settle_(Settle), onSettled_(std::move(OnSettled)) {
    // A bare name such as "a.txt" has an empty parent and is watched through ".".
    const std::filesystem::path path(Path);
    name_ = path.filename().string();
    const std::filesystem::path parent = path.parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) throw EToolError(std::string("--watch: cannot watch files: ") + std::strerror(errno));
    // Writes in place end in IN_CLOSE_WRITE (IN_MODIFY for a writer that keeps the file open),
    // a save by rename in IN_MOVED_TO, a new file in IN_CREATE.
    constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;
    if (::inotify_add_watch(fd_, folder.c_str(), kEvents) < 0) {
        // errno is saved before close can change it. A constructor that throws gets no destructor
        // call, so the descriptor is closed here.
        const int error = errno;
        ::close(fd_);
        std::string message("--watch: cannot watch the folder ");
        message.append(folder).append(": ").append(std::strerror(error));
        throw EToolError(message);
    }
}

FileWatch::~FileWatch() {
    if (fd_ >= 0) ::close(fd_);
}

int FileWatch::TimeoutMs() const {
    if (!pending_) return -1;
    // The cast drops fractions: 0.6 ms left gives 0, and a Dispatch that comes too early just
    // returns.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void FileWatch::readEvents() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return; // EAGAIN: all read
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the header is followed by len bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // An overflow may have lost events of the file: look at it again.
            const bool ours = (event->mask & IN_Q_OVERFLOW) || (event->len > 0 && name_ == event->name);
            if (!ours) continue;
            pending_ = true;
            due_ = Clock::now() + settle_;
        }
    }
}

void FileWatch::Dispatch() {
    readEvents();
    if (!pending_ || Clock::now() < due_) return;
    pending_ = false;
    onSettled_();
}

} // namespace vb::tool
