// Menus on a Wayland compositor (a headless sway), key press to pixels: the program under test
// (the velbrant tool's view of the sample form, or bench/qt's Qt 5 window with a QMenu of 13 items
// on qtwayland) runs as a child process with WAYLAND_DEBUG=1; wtype presses the key that opens
// the menu (Shift+F10 for velbrant, the Menu key for Qt, each toolkit's own), and the time is that
// from the key event's arrival in the program to the commit of the popup's first buffer, both as
// the program's protocol log stamps them. The compositor's part is the same for both and is not
// in the figure; the logging itself costs both programs a little for every message.
//
// The benchmark runs inside tests/wayland/sway-session.sh; started outside one it runs itself
// there. VB_SWAY_CPU puts sway on a core of its own (taskset the benchmark on another).
#include "tests/wayland/SwayClient.h"
#include "tests/x11/XServer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vb::bench {
namespace {

using test::ChildProcess;

struct Subject {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    const char* appId;
    const char* title;
    std::vector<std::string> openKeys;  // wtype arguments
};

std::string LogPath(const char* name) { return test::ScratchFolder() + "/bench-" + name + ".log"; }

Subject Velbrant() {
    return {"velbrant",
            {"sh", "-c", "exec \"$0\" view \"$1\" 2>\"$2\"", VB_VELBRANT_TOOL, std::string(VB_SOURCE_DIR) + "/examples/sample.vfm",
             LogPath("velbrant")},
            {"WAYLAND_DEBUG=1", "VELBRANT_BACKEND="},
            "velbrant",
            "Velbrant Sample",
            {"-M", "shift", "-k", "F10", "-m", "shift"}};
}

#ifdef VB_QT_MENU_SUBJECT
Subject Qt() {
    return {"qt5_qmenu",
            {"sh", "-c", "exec \"$0\" 2>\"$1\"", VB_QT_MENU_SUBJECT, LogPath("qt5_qmenu")},
            {"WAYLAND_DEBUG=1", "QT_QPA_PLATFORM=wayland", "QT_WAYLAND_DISABLE_WINDOWDECORATION=1"},
            "qt-menu-subject",
            "Qt menu",
            {"-k", "Menu"}};
}
#endif

std::string ReadFrom(const std::string& path, std::size_t offset) {
    std::ifstream in(path);
    in.seekg(static_cast<std::streamoff>(offset));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double Stamp(const std::string& line) {
    const std::size_t open = line.find('[');
    return open == std::string::npos ? 0 : std::atof(line.c_str() + open + 1);
}

// In the part of the log written since the key went out: the milliseconds from the first key
// press to the first commit of a buffer on a new popup's surface; none while it has not come.
std::optional<double> KeyToPopupCommit(const std::string& log) {
    static const std::regex press(R"(wl_keyboard@\d+\.key\(\d+, \d+, \d+, 1\))");
    static const std::regex surfaceOf(R"(get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))");
    static const std::regex popup(R"(xdg_surface@(\d+)\.get_popup\()");
    std::istringstream lines(log);
    std::string line;
    std::optional<double> pressed;
    std::map<std::string, std::string> surfaces;  // xdg_surface -> wl_surface
    std::string popupSurface;
    bool attached = false;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!pressed) {
            if (std::regex_search(line, press)) pressed = Stamp(line);
            continue;
        }
        if (std::regex_search(line, m, surfaceOf)) surfaces[m[1].str()] = m[2].str();
        if (popupSurface.empty() && std::regex_search(line, m, popup)) popupSurface = surfaces[m[1].str()];
        if (popupSurface.empty()) continue;
        if (line.find("-> wl_surface@" + popupSurface + ".attach(wl_buffer@") != std::string::npos) attached = true;
        if (attached && line.find("-> wl_surface@" + popupSurface + ".commit()") != std::string::npos) return Stamp(line) - *pressed;
    }
    return std::nullopt;
}

void KeyToPixels(benchmark::State& state, Subject (*make)()) {
    const Subject s = make();
    ChildProcess program(s.argv, s.env);
    if (!test::WaitUntil([&] { return test::ToplevelRect(s.appId, s.title).has_value(); }, [] { usleep(50000); },
                         std::chrono::milliseconds(10000))) {
        state.SkipWithError("the program's window did not show");
        return;
    }
    usleep(300000);  // the window settles; velbrant readies its menus while idle
    const std::string log = LogPath(s.name);
    std::vector<double> times;
    for (auto _ : state) {
        const std::size_t offset = ReadFrom(log, 0).size();
        // One wtype run opens the menu and, a while later, closes it with Escape: its keyboard
        // stays while the menu shows (Qt closes a menu whose keyboard goes away).
        std::vector<std::string> keys = s.openKeys;
        keys.insert(keys.end(), {"-s", "400", "-k", "Escape", "-s", "100"});
        test::Wtype(keys);
        std::optional<double> ms;
        test::WaitUntil([&] { return (ms = KeyToPopupCommit(ReadFrom(log, offset))).has_value(); }, [] { usleep(20000); },
                        std::chrono::milliseconds(5000));
        if (!ms) {
            state.SkipWithError("the menu did not show");
            break;
        }
        state.SetIterationTime(*ms / 1000.0);
        times.push_back(*ms);
    }
    program.Stop();
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
    }
}

BENCHMARK_CAPTURE(KeyToPixels, velbrant, &Velbrant)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
#ifdef VB_QT_MENU_SUBJECT
BENCHMARK_CAPTURE(KeyToPixels, qt5_qmenu, &Qt)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
#endif

} // namespace
} // namespace vb::bench

int main(int argc, char** argv) {
    // Outside a compositor the benchmark runs itself inside a headless sway.
    if (!vb::test::InSwaySession()) {
        std::vector<char*> args{const_cast<char*>(VB_SOURCE_DIR "/tests/wayland/sway-session.sh"), argv[0]};
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(args[0], args.data());
        return 127;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
