/*
 * Starts a dbus-daemon child, learns its address and ends it. The constructor hands the daemon one
 * end of a pipe and reads the address from the other up to the newline, so it returns only once
 * the address is known. Stop, which the destructor calls too, sends SIGTERM and waits for the
 * child.
 */
#include "PrivateBus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace vb::test {

PrivateBus::PrivateBus() {
    // The daemon writes its address to the pipe's writing end, the one end it inherits.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    fcntl(fds[1], F_SETFD, 0);
    std::string print = "--print-address=" + std::to_string(fds[1]);
    char a0[] = "dbus-daemon", a1[] = "--session", a2[] = "--nofork", a4[] = "--address=unix:tmpdir=/tmp";
    char* argv[] = {a0, a1, a2, print.data(), a4, nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;  // its notes on limits it may not raise are noise here
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int r = posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy open, the read below would never see the pipe's end if the daemon exited
    // without writing.
    close(fds[1]);
    if (r != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start dbus-daemon");
    }
    pid_ = pid;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(fds[0]);
    if (address_.empty()) {
        Stop();
        throw std::runtime_error("dbus-daemon gave no address");
    }
}

PrivateBus::~PrivateBus() { Stop(); }

void PrivateBus::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace vb::test
