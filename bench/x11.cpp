// Menus on a real X server, timed from outside: Xvfb runs here, the program under test (the
// velbrant tool's view of the sample form, or a Qt 5 window with a QMenu of 13 items) runs as a
// child process, XTest sends the right click or the pointer move, and the time ends when the
// root window shows the menu's pixels (read back with GetImage until they change). Bytes are
// what the program wrote (its /proc/PID/io wchar: the X socket) per popup.
//
//   first:  the first popup of a program just started (one process per iteration)
//   again:  a popup of a program that showed it before (Escape closes it between iterations)
//   close:  Escape until the form shows again where the menu was
//   hover:  the pointer moves from one item to the next
//
// The floor (bench/floor) is the denominator: a bare client that maps a ready override-redirect
// window on the press and unmaps it on Escape. Ratios runs it and velbrant alternately, round by
// round, and reports velbrant's medians over the floor's for the first opening and later ones,
// open and close. VB_XSERVER_CPU puts the server on a core of its own (taskset the benchmark on
// another).
#include "tests/x11/XServer.h"

#include "tools/velbrant/Render.h"

#include <benchmark/benchmark.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace vb::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test::ChildProcess;
using test::XServer;

constexpr TPoint kClick{60, 120};  // over the sample form's tool panel, inside both subjects
constexpr std::uint8_t kEscapeKeycode = 9;

struct Subject {
    std::vector<std::string> argv;
    TRect first{}, second{};  // the items to hover between, relative to the menu's top-left
    bool writesItems = false;  // argv[1] names the file where the program writes them
    TSize menu{};              // the menu window's size
};

void Fake(xcb_connection_t* c, std::uint8_t type, std::uint8_t detail, TPoint p = {}) {
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_WINDOW_NONE, static_cast<std::int16_t>(p.X),
                        static_cast<std::int16_t>(p.Y), 0);
}

std::uint64_t BytesWritten(int pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

bool Same(const Surface& a, const Surface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// Polls the root window until area differs from before; the moment it did.
bool WaitForChange(const XServer& server, const TRect& area, const Surface& before, Clock::time_point& when,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (!Same(server.RootImage(area), before)) {
            when = Clock::now();
            return true;
        }
    }
    return false;
}

// Waits until the area stays the same for a while (the program is done drawing).
Surface Settled(const XServer& server, const TRect& area) {
    Surface last = server.RootImage(area);
    for (int calm = 0, guard = 0; calm < 5 && guard < 400; ++guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        Surface now = server.RootImage(area);
        calm = Same(now, last) ? calm + 1 : 0;
        last = std::move(now);
    }
    return last;
}

// The sample form's tool menu as the headless desktop lays it out at the click point, shown by
// the velbrant tool (another build's when tool is given).
Subject VelbrantOf(const char* tool) {
    Subject s;
    s.argv = {tool, "view", std::string(VB_SOURCE_DIR) + "/examples/sample.vfm"};
    tool::RenderOptions options;
    options.FormPath = s.argv[2];
    options.MenuName = "ToolMenu";
    options.PopupAt = kClick;
    std::ostringstream out, err;
    const auto report = tool::Render(options, out, err);
    const auto& window = report["windows"][1]["client_rect"];
    const TPoint client{window[0].get<int>() - kClick.X, window[1].get<int>() - kClick.Y};
    s.menu = {window[2].get<int>() - window[0].get<int>(), window[3].get<int>() - window[1].get<int>()};
    for (const auto& item : report["items"]) {
        const auto& r = item["rect"];
        const TRect rect = OffsetRect(Rect(r[0], r[1], r[2], r[3]), client.X, client.Y);
        if (item["name"] == "mnuCut") s.first = rect;
        if (item["name"] == "mnuCopy") s.second = rect;
    }
    return s;
}

Subject Velbrant() { return VelbrantOf(VB_VELBRANT_TOOL); }

Subject Qt() {
    Subject s;
#ifdef VB_QT_MENU_SUBJECT
    const std::string geometry = "/tmp/vb-qt-menu-" + std::to_string(getpid());
    s.argv = {VB_QT_MENU_SUBJECT, geometry};
    s.writesItems = true;
#endif
    return s;
}

// The floor: a popup of the velbrant menu's size, mapped from a ready background.
Subject Floor() {
    const Subject v = Velbrant();
    Subject s;
    s.argv = {VB_FLOOR_CLIENT, std::to_string(v.menu.cx), std::to_string(v.menu.cy)};
    return s;
}

// One subject running under the server, ready to be clicked.
class Running {
public:
    Running(XServer& server, Subject& subject) : server_(server) {
        process_ = server.Start(subject.argv);
        // The window is up when the area under the click shows it.
        const TRect probe = Bounds(kClick.X, kClick.Y, 1, 1);
        const Surface black = server.RootImage(probe);
        Clock::time_point when;
        ok_ = WaitForChange(server, probe, black, when, std::chrono::milliseconds(10000));
        if (subject.writesItems) {
            // The Qt subject writes where its items lie once it runs.
            std::ifstream in(subject.argv[1]);
            int x, y, w, h;
            if (in >> x >> y >> w >> h) subject.first = Bounds(x, y, w, h);
            if (in >> x >> y >> w >> h) subject.second = Bounds(x, y, w, h);
        }
        Settled(server, Bounds(0, 0, 500, 400));
    }
    bool Ok() const { return ok_; }
    int Pid() const { return process_.Pid(); }

    // Right click at the click point; the time until the menu shows, and the bytes written.
    bool Popup(double& seconds, std::uint64_t& bytes) {
        const TRect area = Bounds(kClick.X + 4, kClick.Y + 4, 40, 40);
        const Surface before = server_.RootImage(area);
        const std::uint64_t written = BytesWritten(Pid());
        xcb_connection_t* c = server_.Connection();
        Fake(c, XCB_MOTION_NOTIFY, 0, kClick);
        server_.Sync();
        const auto start = Clock::now();
        Fake(c, XCB_BUTTON_PRESS, 3);
        Fake(c, XCB_BUTTON_RELEASE, 3);
        xcb_flush(c);
        Clock::time_point shown;
        if (!WaitForChange(server_, area, before, shown)) return false;
        seconds = std::chrono::duration<double>(shown - start).count();
        Settled(server_, Bounds(kClick.X, kClick.Y, 260, 320));
        bytes = BytesWritten(Pid()) - written;
        return true;
    }

    // Escape; the time until the area under the menu changes back.
    bool Close(double* seconds = nullptr) {
        const TRect area = Bounds(kClick.X + 4, kClick.Y + 4, 40, 40);
        const Surface before = server_.RootImage(area);
        const auto start = Clock::now();
        Fake(server_.Connection(), XCB_KEY_PRESS, kEscapeKeycode);
        Fake(server_.Connection(), XCB_KEY_RELEASE, kEscapeKeycode);
        xcb_flush(server_.Connection());
        Clock::time_point gone;
        const bool ok = WaitForChange(server_, area, before, gone);
        if (seconds) *seconds = std::chrono::duration<double>(gone - start).count();
        Settled(server_, Bounds(0, 0, 500, 500));
        // Two presses within the double-click time make a double click, which opens no menu.
        std::this_thread::sleep_for(std::chrono::milliseconds(550));
        return ok;
    }

    // Moves the pointer to a screen point; the time until the area changes.
    bool Hover(TPoint to, const TRect& area, double& seconds) {
        const Surface before = server_.RootImage(area);
        const auto start = Clock::now();
        Fake(server_.Connection(), XCB_MOTION_NOTIFY, 0, to);
        xcb_flush(server_.Connection());
        Clock::time_point changed;
        if (!WaitForChange(server_, area, before, changed)) return false;
        seconds = std::chrono::duration<double>(changed - start).count();
        Settled(server_, area);
        return true;
    }

private:
    XServer& server_;
    ChildProcess process_;
    bool ok_ = false;
};

std::unique_ptr<XServer> StartServer(benchmark::State& state) {
    try {
        return std::make_unique<XServer>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void PopupFirst(benchmark::State& state, Subject (*make)()) {
    Subject subject = make();
    if (subject.argv.empty()) return state.SkipWithError("not built (Qt 5 development files missing)");
    auto server = StartServer(state);
    if (!server) return;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        Running run(*server, subject);
        double seconds = 0;
        std::uint64_t b = 0;
        if (!run.Ok() || !run.Popup(seconds, b)) return state.SkipWithError("the menu did not show");
        state.SetIterationTime(seconds);
        bytes += b;
    }
    state.counters["bytes_per_popup"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void PopupAgain(benchmark::State& state, Subject (*make)()) {
    Subject subject = make();
    if (subject.argv.empty()) return state.SkipWithError("not built (Qt 5 development files missing)");
    auto server = StartServer(state);
    if (!server) return;
    Running run(*server, subject);
    if (!run.Ok()) return state.SkipWithError("the program did not show its window");
    double seconds = 0;
    std::uint64_t b = 0, bytes = 0;
    if (!run.Popup(seconds, b)) return state.SkipWithError("the menu did not show");
    run.Close();
    for (auto _ : state) {
        if (!run.Popup(seconds, b)) return state.SkipWithError("the menu did not show");
        state.SetIterationTime(seconds);
        bytes += b;
        state.PauseTiming();
        run.Close();
        state.ResumeTiming();
    }
    state.counters["bytes_per_popup"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void HoverMove(benchmark::State& state, Subject (*make)()) {
    Subject subject = make();
    if (subject.argv.empty()) return state.SkipWithError("not built (Qt 5 development files missing)");
    auto server = StartServer(state);
    if (!server) return;
    Running run(*server, subject);
    double seconds = 0;
    std::uint64_t b = 0;
    if (!run.Ok() || !run.Popup(seconds, b)) return state.SkipWithError("the menu did not show");
    if (subject.first.IsEmpty() || subject.second.IsEmpty()) return state.SkipWithError("no item rectangles");
    const TRect a = OffsetRect(subject.first, kClick.X, kClick.Y);
    const TRect c = OffsetRect(subject.second, kClick.X, kClick.Y);
    const TRect area = UnionRect(a, c);
    const TPoint pa{a.Left + a.Width() * 2 / 3, (a.Top + a.Bottom) / 2};
    const TPoint pc{c.Left + c.Width() * 2 / 3, (c.Top + c.Bottom) / 2};
    run.Hover(pa, area, seconds);
    bool toSecond = true;
    for (auto _ : state) {
        if (!run.Hover(toSecond ? pc : pa, area, seconds)) return state.SkipWithError("the item did not change");
        state.SetIterationTime(seconds);
        toSecond = !toSecond;
    }
}


double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Times of one subject: its first opening and close in a new process, then later ones.
struct Times {
    std::vector<double> openFirst, closeFirst, openAgain, closeAgain;
};

bool RunRound(XServer& server, Subject& subject, int again, Times& times) {
    Running run(server, subject);
    if (!run.Ok()) return false;
    double open = 0, close = 0;
    std::uint64_t bytes = 0;
    if (!run.Popup(open, bytes) || !run.Close(&close)) return false;
    times.openFirst.push_back(open);
    times.closeFirst.push_back(close);
    for (int i = 0; i < again; ++i) {
        if (!run.Popup(open, bytes) || !run.Close(&close)) return false;
        times.openAgain.push_back(open);
        times.closeAgain.push_back(close);
    }
    return true;
}

// Velbrant against the floor on one server, alternately: medians in milliseconds and the ratios.
// VB_BENCH_BASELINE_TOOL names another build's velbrant tool to run in the same rounds (its
// figures are prefixed "base_"), so that a change is compared before and after in one run.
void Ratios(benchmark::State& state) {
    std::vector<Subject> subjects = {Floor(), Velbrant()};
    const char* baseline = std::getenv("VB_BENCH_BASELINE_TOOL");
    if (baseline && *baseline) subjects.push_back(VelbrantOf(baseline));
    auto server = StartServer(state);
    if (!server) return;
    std::vector<Times> times(subjects.size());
    const int rounds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round)
            for (std::size_t k = 0; k < subjects.size(); ++k) {
                const std::size_t i = (k + static_cast<std::size_t>(round)) % subjects.size();
                if (!RunRound(*server, subjects[i], 4, times[i])) return state.SkipWithError("a menu did not show or close");
            }
        state.SetIterationTime(1);
    }
    auto report = [&](const std::string& prefix, const Times& v) {
        const Times& f = times[0];
        auto one = [&](const char* name, const std::vector<double>& of, const std::vector<double>& ov) {
            const double mf = Median(of) * 1e3, mv = Median(ov) * 1e3;
            if (prefix.empty()) state.counters[std::string(name) + "_floor_ms"] = mf;
            state.counters[prefix + name + "_ms"] = mv;
            state.counters[prefix + name + "_ratio"] = mf > 0 ? mv / mf : 0;
        };
        one("open_first", f.openFirst, v.openFirst);
        one("open_again", f.openAgain, v.openAgain);
        one("close_first", f.closeFirst, v.closeFirst);
        one("close_again", f.closeAgain, v.closeAgain);
    };
    report("", times[1]);
    if (times.size() > 2) report("base_", times[2]);
}

// From exec to the first pixels of a program's window with a menu bar (the demo's form, or a Qt
// main window with a menu bar), and its resident memory once it has settled.
void StartUp(benchmark::State& state, std::vector<std::string> (*make)()) {
    const std::vector<std::string> argv = make();
    if (argv.empty()) return state.SkipWithError("not built (Qt 5 development files missing), or no baseline given");
    auto server = StartServer(state);
    if (!server) return;
    const TRect area = Bounds(0, 0, 500, 400);
    const Surface black = server->RootImage(area);
    double rss = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        ChildProcess process = server->Start(argv);
        Clock::time_point shown;
        if (!WaitForChange(*server, area, black, shown, std::chrono::milliseconds(10000)))
            return state.SkipWithError("the window did not show");
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        Settled(*server, area);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ifstream status("/proc/" + std::to_string(process.Pid()) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                double kb = 0;
                status >> kb;
                rss += kb;
                break;
            }
        }
        process.Stop();
        Settled(*server, area);
    }
    state.counters["rss_MB"] = rss / 1024 / static_cast<double>(state.iterations());
}

std::vector<std::string> DemoArgs() { return {VB_VELBRANT_DEMO}; }
// Another build's demo (VB_BENCH_BASELINE_DEMO), to compare a change before and after.
std::vector<std::string> BaselineDemoArgs() {
    const char* demo = std::getenv("VB_BENCH_BASELINE_DEMO");
    if (!demo || !*demo) return {};
    return {demo};
}
std::vector<std::string> QtBarArgs() {
#ifdef VB_QT_MENU_SUBJECT
    return {VB_QT_MENU_SUBJECT, "--bar"};
#else
    return {};
#endif
}

BENCHMARK_CAPTURE(StartUp, velbrant_demo, &DemoArgs)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartUp, baseline_demo, &BaselineDemoArgs)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartUp, qt5_menubar, &QtBarArgs)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

BENCHMARK(Ratios)->Arg(6)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PopupFirst, floor, &Floor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PopupFirst, velbrant, &Velbrant)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PopupFirst, qt5_qmenu, &Qt)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PopupAgain, floor, &Floor)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PopupAgain, velbrant, &Velbrant)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PopupAgain, qt5_qmenu, &Qt)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HoverMove, velbrant, &Velbrant)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HoverMove, qt5_qmenu, &Qt)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vb::bench
