#include "tests/x11/XServer.h"

#include <xcb/shape.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vb::test {

namespace {

// xcb hands out replies allocated with malloc, so they are released with free rather than delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

} // namespace

// ---- ChildProcess ----

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd,
                           const std::string& output) {
    if (argv.empty()) throw std::runtime_error("no program to start");
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& add : env)
            if (entry.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0) replaced = true;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int failPipe[2];
    if (pipe2(failPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(failPipe[0]);
        close(failPipe[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Ended with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        if (!output.empty()) {
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(127);
        }
        execvpe(args[0], args.data(), envp.data());
        const int error = errno;
        (void)!write(failPipe[1], &error, sizeof error);
        _exit(127);
    }
    close(failPipe[1]);
    int error = 0;
    const ssize_t n = read(failPipe[0], &error, sizeof error);
    close(failPipe[0]);
    pid_ = pid;
    if (n == static_cast<ssize_t>(sizeof error)) {
        Wait(std::chrono::milliseconds(1000));
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
}

ChildProcess::~ChildProcess() { Stop(); }

// The source gives up its pid; otherwise its destructor would stop the program that now belongs to
// this object.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), status_(other.status_), done_(other.done_) {
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The program held so far is ended before its pid is overwritten, as nothing else could
        // reap it afterwards.
        Stop();
        pid_ = other.pid_;
        status_ = other.status_;
        done_ = other.done_;
        other.pid_ = -1;
    }
    return *this;
}

// Asks without blocking. A child can be reaped only once, so the first waitpid that reports its
// end stores the result in done_ and status_, and later calls answer from there. Death by a signal
// is stored as -1.
bool ChildProcess::Running() {
    if (pid_ < 0 || done_) return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        done_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

// Polls Running every 5 ms. Since -1 stands for both a timeout and death by a signal, a caller
// that must tell them apart asks Running afterwards, as Stop does.
int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (Running()) {
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done_ ? status_ : -1;
}

void ChildProcess::Stop() {
    if (pid_ < 0) return;
    if (Running()) {
        kill(pid_, SIGTERM);
        // A program that SIGTERM killed also yields -1, so Running is asked again, and SIGKILL
        // goes only to one that outlived the two seconds. The blocking waitpid then reaps it.
        if (Wait(std::chrono::milliseconds(2000)) == -1 && Running()) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    // Makes a second Stop, or the destructor after a Stop, do nothing.
    pid_ = -1;
}

// ---- XServer ----

XServer::XServer(int width, int height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    try {
        std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                                         "-noreset", "-br", "+extension", "Composite"};
        // Benchmarks put the server on a core of its own, away from the program they time.
        if (const char* cpu = std::getenv("VB_XSERVER_CPU"); cpu && *cpu) argv.insert(argv.begin(), {"taskset", "-c", cpu});
        server_ = ChildProcess(argv, {}, fds[1]);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    // The server writes its display number when it takes connections.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') throw std::runtime_error("Xvfb did not come up (no display number within 20 s)");
    number.pop_back();
    display_ = ":" + number;
    int screenNumber = 0;
    connection_ = xcb_connect(display_.c_str(), &screenNumber);
    if (!connection_ || xcb_connection_has_error(connection_)) throw std::runtime_error("cannot connect to Xvfb at " + display_);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

// The connection closes while the server still runs, and only then is the server stopped.
XServer::~XServer() {
    if (connection_) xcb_disconnect(connection_);
    server_.Stop();
}

void XServer::Stop() {
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
    server_.Stop();
}

std::vector<std::string> XServer::Environment() const { return {"DISPLAY=" + display_}; }

ChildProcess XServer::Start(const std::vector<std::string>& argv, const std::string& output) const {
    return ChildProcess(argv, Environment(), -1, output);
}

void XServer::Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess p(argv, Environment());
    const int status = p.Wait(std::chrono::milliseconds(10000));
    // A timeout gives -1 and so counts as failure too; unwinding then stops the xdotool that is
    // still running.
    if (status != 0) throw std::runtime_error("xdotool failed (status " + std::to_string(status) + ")");
}

// Reads the pixels as one 32-bit word each, without row padding, and masks off the unused top
// byte. The area must lie within the screen, or the server refuses the request and this throws.
// Words missing from the reply become black.
Surface XServer::RootImage(const TRect& area) const {
    Surface out(area.Width(), area.Height());
    XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(area.Left),
                      static_cast<std::int16_t>(area.Top), static_cast<std::uint16_t>(area.Width()),
                      static_cast<std::uint16_t>(area.Height()), 0xFFFFFFFFu),
        nullptr));
    if (!reply) throw std::runtime_error("GetImage of the root window failed");
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
    const std::size_t n = static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) / 4;
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(area.Width()) + static_cast<std::size_t>(x);
            out.At(x, y) = i < n ? (data[i] & 0xFFFFFFu) : 0;
        }
    return out;
}

Region XServer::BoundingShape(xcb_window_t window) const {
    XcbPtr<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        connection_, xcb_shape_get_rectangles(connection_, window, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!reply) return Region();
    std::vector<TRect> rects;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        rects.push_back(Bounds(r[i].x, r[i].y, r[i].width, r[i].height));
    return Region::FromRects(rects);
}

xcb_window_t XServer::MakeWindow(const TRect& rect, std::uint32_t pixel) const {
    const xcb_window_t w = xcb_generate_id(connection_);
    // The values must follow the order of the mask bits: background pixel first, then
    // override-redirect. The latter keeps a window manager from framing or moving the window.
    const std::uint32_t values[] = {pixel, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, root_, static_cast<std::int16_t>(rect.Left),
                      static_cast<std::int16_t>(rect.Top), static_cast<std::uint16_t>(rect.Width()),
                      static_cast<std::uint16_t>(rect.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, w);
    // The window exists and is mapped on the server once this returns, so a screen read straight
    // after can see it.
    Sync();
    return w;
}

xcb_atom_t XServer::Atom(const std::string& name) const {
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    // The atom is created if the server lacks it, so NONE means the request itself failed.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Accepts only 8-bit properties; a missing one has format 0 and gives an empty string. The limit
// of 4096 counts 32-bit units, so up to 16384 bytes are read. The explicit length keeps embedded
// zeros, as between the two parts of WM_CLASS.
std::string XServer::TextProperty(xcb_window_t window, const std::string& name) const {
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Accepts any property of 32-bit items whatever its type, including WM_NORMAL_HINTS. The value
// length is in bytes, hence the division by 4. An empty result stands for missing, of another
// format, or failed.
std::vector<std::uint32_t> XServer::CardinalProperty(xcb_window_t window, const std::string& name) const {
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    std::vector<std::uint32_t> out;
    if (!reply || reply->format != 32) return out;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    out.assign(v, v + xcb_get_property_value_length(reply.get()) / 4);
    return out;
}

std::vector<xcb_window_t> XServer::WindowsOfPid(int pid) const {
    std::vector<xcb_window_t> out;
    // Managed windows may sit inside a window manager's frame: look one level down too.
    std::vector<xcb_window_t> candidates;
    XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        candidates.push_back(children[i]);
        XcbPtr<xcb_query_tree_reply_t> sub(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, children[i]), nullptr));
        // A window can vanish between the two queries; it is then passed over.
        if (!sub) continue;
        const xcb_window_t* grand = xcb_query_tree_children(sub.get());
        for (int k = 0; k < xcb_query_tree_children_length(sub.get()); ++k) candidates.push_back(grand[k]);
    }
    for (xcb_window_t w : candidates) {
        const auto p = CardinalProperty(w, "_NET_WM_PID");
        if (!p.empty() && static_cast<int>(p[0]) == pid) out.push_back(w);
    }
    return out;
}

// GetGeometry gives a position relative to the parent, which may be a window manager's frame, so
// the window's own origin is translated to the root instead. A window that is gone yields a
// default rectangle.
TRect XServer::Geometry(xcb_window_t window) const {
    XcbPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!g) return {};
    XcbPtr<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!t) return {};
    return Bounds(t->dst_x, t->dst_y, g->width, g->height);
}

bool XServer::IsViewable(xcb_window_t window) const {
    XcbPtr<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XServer::WindowManagerRuns() const {
    return !CardinalProperty(root_, "_NET_SUPPORTING_WM_CHECK").empty();
}

bool XServer::PointerGrabbedElsewhere() const {
    XcbPtr<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                         XCB_CURRENT_TIME),
        nullptr));
    const bool taken = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (taken) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    Sync();
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

// A compositing manager owns this selection while it runs; S0 names screen 0, the one this server
// is started with.
bool XServer::CompositorRuns() const {
    XcbPtr<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, Atom("_NET_WM_CM_S0")), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

// The server handles one client's requests in order, so a reply to this cheap request proves that
// everything sent earlier on this connection has been processed. It says nothing about other
// clients' requests.
void XServer::Sync() const {
    XcbPtr<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void XServer::AskToClose(xcb_window_t window) const {
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = Atom("WM_PROTOCOLS");
    close.data.data32[0] = Atom("WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    Sync();
}

// A condition that already holds returns without a step. Without a step it sleeps 5 ms between
// checks; with one, the step sets the pace and a slow one can overrun the timeout. The condition
// is asked once more after the deadline, so a change made by the last step still counts.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        if (step) step();
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace vb::test
