// The parts of a backend every backend shares: starting the desktop's opener.
#include "platform/windows/Backend.h"
#include "platform/windows/PumpWatch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

// Starts programs without waiting for them to end and remembers their process ids in children_;
// each launch, and the destructor, first drops the ids of children that have finished. The rest is
// the fallback wait, which serves native events and descriptors in turn.
extern char** environ;

namespace vb {

Backend::~Backend() { ReapChildren(); }

std::unique_ptr<PumpWatch> Backend::WatchLookHints(std::function<void()>) const { return nullptr; }

bool Backend::WaitForEventOrDescriptors(int timeoutMs, std::span<pollfd> descriptors) {
    if (descriptors.empty()) return WaitForEvent(timeoutMs);
    for (pollfd& p : descriptors) p.revents = 0;
    // The descriptors are not watched during this wait, so it is cut to 10 ms: 500 or -1 becomes
    // 10, 3 stays 3. False can thus come before timeoutMs is over.
    const bool input = WaitForEvent(timeoutMs < 0 ? 10 : std::min(timeoutMs, 10));
    const int ready = ::poll(descriptors.data(), descriptors.size(), 0);
    return input || ready > 0;
}

bool Backend::Launch(const LaunchRequest& request) {
    ReapChildren();
    if (request.argv.empty() || request.argv.front().empty()) return false;
    std::vector<char*> argv;
    argv.reserve(request.argv.size() + 1);
    // The pointers borrow the request's strings, which outlive the spawn call.
    for (const std::string& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    struct ActionsGuard {
        posix_spawn_file_actions_t* a;
        ~ActionsGuard() { posix_spawn_file_actions_destroy(a); }
    } guard{&actions};
    if (!request.directory.empty() && posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str()) != 0)
        return false;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return false;
    children_.push_back(static_cast<int>(pid));
    return true;
}

void Backend::ReapChildren() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](int pid) {
                                       int status = 0;
                                       // 0 means the child still runs, so its id stays; a
                                       // collected child or an error (-1) drops it.
                                       return waitpid(static_cast<pid_t>(pid), &status, WNOHANG) != 0;
                                   }),
                    children_.end());
}

} // namespace vb
