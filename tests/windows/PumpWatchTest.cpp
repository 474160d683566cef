// Sources of input besides the backend: the pump serves a pipe when it is ready, a watch with
// work already without waiting, and a watch removed by another watch's work is not called.
#include "Fixture.h"

#include "platform/core/Exceptions.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vb::test {
namespace {

class PipeWatch : public PumpWatch {
public:
    PipeWatch(int fd, std::function<void()> onReady) : fd_(fd), onReady_(std::move(onReady)) {}
    int Descriptor() const override { return fd_; }
    void Dispatch() override {
        char buffer[64];
        while (read(fd_, buffer, sizeof buffer) > 0) {
        }
        onReady_();
    }

private:
    int fd_;
    std::function<void()> onReady_;
};

class DueWatch : public PumpWatch {
public:
    explicit DueWatch(int& runs) : runs_(runs) {}
    int Descriptor() const override { return -1; }
    int TimeoutMs() const override { return runs_ == 0 ? 0 : -1; }
    void Dispatch() override { ++runs_; }

private:
    int& runs_;
};

// A pipe whose reading end does not block.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        EXPECT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

using PumpWatchTest = DesktopTest;

TEST_F(PumpWatchTest, ServesAReadyDescriptorOnceTheQueueIsEmpty) {
    Pipe p;
    int ready = 0;
    HWND posted = Make({0, 0, 10, 10});
    desktop().AddWatch(std::make_unique<PipeWatch>(p.fds[0], [&] {
        ++ready;
        PostMessageA(posted, WM_USER, 0, 0);
    }));
    EXPECT_EQ(desktop().WatchCount(), 1);
    desktop().ProcessMessages();
    EXPECT_EQ(ready, 0);  // nothing written yet
    ASSERT_EQ(write(p.fds[1], "x", 1), 1);
    ClearLog();
    desktop().ProcessMessages();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(Count(posted, WM_USER), 1);  // what the watch posted is handled in the same run
    // A waiting pump serves it too.
    ASSERT_EQ(write(p.fds[1], "y", 1), 1);
    PostMessageA(posted, WM_USER + 1, 0, 0);
    MSG m;
    while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);  // ends when nothing can come
    EXPECT_EQ(ready, 2);
}

TEST_F(PumpWatchTest, AWatchWithWorkAlreadyRunsWithoutItsDescriptor) {
    int runs = 0;
    const int id = desktop().AddWatch(std::make_unique<DueWatch>(runs));
    desktop().ProcessMessages();
    EXPECT_EQ(runs, 1);
    desktop().ProcessMessages();
    EXPECT_EQ(runs, 1);
    desktop().RemoveWatch(id);
    desktop().RemoveWatch(id);  // twice is harmless
    EXPECT_EQ(desktop().WatchCount(), 0);
    EXPECT_THROW(desktop().AddWatch(nullptr), EInvalidOperation);
}

TEST_F(PumpWatchTest, AWatchRemovedByAnotherIsNotCalled) {
    Pipe a, b;
    int second = 0;
    int secondId = 0;
    desktop().AddWatch(std::make_unique<PipeWatch>(a.fds[0], [&] { desktop().RemoveWatch(secondId); }));
    secondId = desktop().AddWatch(std::make_unique<PipeWatch>(b.fds[0], [&] { ++second; }));
    ASSERT_EQ(write(a.fds[1], "x", 1), 1);
    ASSERT_EQ(write(b.fds[1], "x", 1), 1);
    desktop().ProcessMessages();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(desktop().WatchCount(), 1);
}

} // namespace
} // namespace vb::test
