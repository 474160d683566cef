#pragma once
// FileWatch: tells when a file's content may have changed, once the writes to it have settled.
//
// The file's folder is watched with inotify, so that every way an editor saves is seen: written
// in place, written beside and renamed over it, deleted and written again. Each event that names
// the file starts the settle time again; when it has passed without another, OnSettled runs (from
// the desktop's pump: the watch is a PumpWatch). Whether the content really changed is the
// caller's to decide. Errors: the constructor raises EToolError when the folder cannot be watched.
#include "platform/windows/PumpWatch.h"

#include <chrono>
#include <functional>
#include <string>

namespace vb::tool {

class FileWatch : public PumpWatch {
public:
    FileWatch(const std::string& Path, std::chrono::milliseconds Settle, std::function<void()> OnSettled);
    ~FileWatch() override;
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    int Descriptor() const override { return fd_; }
    int TimeoutMs() const override;
    void Dispatch() override;

private:
    using Clock = std::chrono::steady_clock;
    void readEvents();

    int fd_ = -1;
    std::string name_; // the file's name in its folder
    std::chrono::milliseconds settle_;
    std::function<void()> onSettled_;
    bool pending_ = false;
    Clock::time_point due_{};
};

} // namespace vb::tool
