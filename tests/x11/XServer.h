#pragma once
// A real X server for a test: Xvfb on a free display, started with -displayfd and a 24-bit screen,
// stopped on every exit (and by the kernel should the test process die). Beside it: programs
// started against it (xdotool, xcompmgr, openbox, velbrant) and a connection of the test's own
// to read the root window, shapes and properties back.
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Surface.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vb::test {

// A program started without a shell, ended (SIGTERM, then SIGKILL) when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    // Raises std::runtime_error when the program cannot be started. With an Output path, the
    // program's standard output and error go to that file.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1,
                 const std::string& output = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Pid() const { return pid_; }
    bool Running();
    // Waits up to timeout for the program to end; its exit status, or -1 when it did not end
    // (or died by a signal).
    int Wait(std::chrono::milliseconds timeout);
    void Stop();

private:
    int pid_ = -1;
    int status_ = -1;
    bool done_ = false;
};

class XServer {
public:
    // Starts Xvfb; raises std::runtime_error saying why when it does not come up.
    XServer(int width = 1024, int height = 768);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return display_; }
    // Ends the server now, as a crash of the display would.
    void Stop();
    // DISPLAY=... for programs started against this server.
    std::vector<std::string> Environment() const;

    // Starts a program with DISPLAY set to this server (its output to the file Output when given).
    ChildProcess Start(const std::vector<std::string>& argv, const std::string& output = {}) const;
    // Runs xdotool with these arguments and waits for it; raises when it fails.
    void Xdotool(const std::vector<std::string>& args) const;

    // ---- The test's own connection ----
    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Root() const { return root_; }
    // The root window's pixels as the screen shows them ($00RRGGBB).
    Surface RootImage(const TRect& area) const;
    // A window's bounding shape as the server has it (window coordinates), from
    // xcb_shape_get_rectangles; the whole window when it has none.
    Region BoundingShape(xcb_window_t window) const;
    // A plain window of another client, mapped, filled with a colour.
    xcb_window_t MakeWindow(const TRect& rect, std::uint32_t pixel) const;
    std::string TextProperty(xcb_window_t window, const std::string& name) const;
    std::vector<std::uint32_t> CardinalProperty(xcb_window_t window, const std::string& name) const;
    xcb_atom_t Atom(const std::string& name) const;
    // The top-level windows (children of the root) that carry _NET_WM_PID pid, and a window's
    // geometry on the root.
    std::vector<xcb_window_t> WindowsOfPid(int pid) const;
    TRect Geometry(xcb_window_t window) const;
    bool IsViewable(xcb_window_t window) const;
    // Whether a window manager or a compositing manager runs now.
    bool WindowManagerRuns() const;
    // Whether another client holds the pointer grab: this connection tries to take it (and lets
    // it go again at once).
    bool PointerGrabbedElsewhere() const;
    bool CompositorRuns() const;
    void Sync() const;
    // Asks Window to close as a window manager does (WM_DELETE_WINDOW), and syncs.
    void AskToClose(xcb_window_t window) const;

private:
    ChildProcess server_;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

// Calls step until done() holds or timeout passes; returns done().
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

} // namespace vb::test
