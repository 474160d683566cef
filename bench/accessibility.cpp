// Opening the demo's tool menu (a bar popup menu of the first panel) and closing it again, with
// the accessibility bridge off, on without a listener, and on with a listener registered (every
// change of the menus updates the accessible model and is sent as events). The bridge talks to a
// private bus daemon; a stand-in registry on the same bus (a thread of its own) embeds the
// application and hands out the listener; the listener itself is another process (dbus-monitor)
// that reads the events. Both processes run on the core given in VB_BENCH_BUS_CORE (default 3),
// the benchmark on the one it is pinned to.
#include "demo/Unit1.h"

#include "platform/accessibility/AccessibilityBridge.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/dbus/Bus.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormReader.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "support/KvLayeredWindows.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace vb;

namespace {

std::string BusCore() {
    const char* core = std::getenv("VB_BENCH_BUS_CORE");
    return core && *core ? core : "3";
}

// A program started without a shell on the bus core, its output thrown away, ended with the object.
struct Child {
    int pid = -1;
    explicit Child(std::vector<std::string> argv) {
        std::vector<std::string> all{"taskset", "-c", BusCore()};
        all.insert(all.end(), argv.begin(), argv.end());
        std::vector<char*> args;
        for (std::string& a : all) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t p = 0;
        const int r = posix_spawnp(&p, "taskset", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (r != 0) throw std::runtime_error("cannot start " + argv.front());
        pid = p;
    }
    ~Child() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// dbus-daemon on a socket of its own, ended with the object.
struct PrivateBusDaemon {
    int pid = -1;
    std::string address;
    PrivateBusDaemon() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        fcntl(fds[1], F_SETFD, 0);
        std::string print = "--print-address=" + std::to_string(fds[1]);
        std::string core = BusCore();
        char t0[] = "taskset", t1[] = "-c";
        char a0[] = "dbus-daemon", a1[] = "--session", a2[] = "--nofork", a3[] = "--address=unix:tmpdir=/tmp";
        char* argv[] = {t0, t1, core.data(), a0, a1, a2, print.data(), a3, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t p = 0;
        const int r = posix_spawnp(&p, "taskset", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (r != 0) throw std::runtime_error("cannot start dbus-daemon");
        pid = p;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
        close(fds[0]);
    }
    ~PrivateBusDaemon() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// What the registry does for the bridge: embeds it and names the listeners. It is another
// process in life, so it runs on a thread of its own on the bus core, never in the pump measured.
class StandInRegistry {
public:
    StandInRegistry(const std::string& address, bool listener) {
        std::promise<void> ready;
        std::future<void> started = ready.get_future();
        thread_ = std::thread([this, address, listener, &ready] { run(address, listener, ready); });
        started.get();
    }
    ~StandInRegistry() {
        stop_ = true;
        thread_.join();
    }

private:
    void run(const std::string& address, bool listener, std::promise<void>& ready) {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        CPU_SET(std::stoi(BusCore()), &cores);
        pthread_setaffinity_np(pthread_self(), sizeof cores, &cores);
        std::optional<dbus::Bus> connection;
        dbus::Slot socket, registry, status;
        try {
            connection.emplace(dbus::Bus::Connect(address));
            dbus::Bus& bus = *connection;
            bus.RequestName("org.a11y.atspi.Registry");
            socket = bus.ServeObject("/org/a11y/atspi/accessible/root", [&bus](dbus::Message& call) {
                dbus::Message reply = bus.NewReply(call);
                reply.Open('r', "so").Append("s", bus.UniqueName().c_str()).Append("o", "/org/a11y/atspi/accessible/root").Close();
                bus.Reply(reply);
                return true;
            });
            // The desktop's status, for the bridge that is off because nobody asked for it.
            bus.RequestName("org.a11y.Bus");
            status = bus.ServeObject("/org/a11y/bus", [&bus](dbus::Message& call) {
                dbus::Message reply = bus.NewReply(call);
                reply.Append("v", "b", 0);
                bus.Reply(reply);
                return true;
            });
            registry = bus.ServeObject("/org/a11y/atspi/registry", [&bus, listener](dbus::Message& call) {
                dbus::Message reply = bus.NewReply(call);
                reply.Open('a', "(ss)");
                if (listener) reply.Append("(ss)", ":1.0", "Object:StateChanged:").Append("(ss)", ":1.0", "Focus:");
                reply.Close();
                bus.Reply(reply);
                return true;
            });
        } catch (...) {
            ready.set_exception(std::current_exception());
            return;
        }
        ready.set_value();
        while (!stop_) {
            connection->Process();
            sd_bus_wait(connection->Get(), 10000);
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

enum Mode { kOff, kOnWithoutListener, kOnWithListener, kOffByTheDesktop };

void BM_OpenToolMenu(benchmark::State& state) {
    const Mode mode = static_cast<Mode>(state.range(0));
    std::optional<PrivateBusDaemon> daemon;
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string sessionBefore = session ? session : "";
    if (mode == kOnWithoutListener || mode == kOnWithListener) {
        daemon.emplace();
        setenv("AT_SPI_BUS_ADDRESS", daemon->address.c_str(), 1);
        setenv("VELBRANT_ACCESSIBILITY", "1", 1);
    } else if (mode == kOffByTheDesktop) {
        // The bridge asks the session bus, hears "off" and follows the status from then on.
        daemon.emplace();
        setenv("DBUS_SESSION_BUS_ADDRESS", daemon->address.c_str(), 1);
        unsetenv("VELBRANT_ACCESSIBILITY");
    } else {
        setenv("VELBRANT_ACCESSIBILITY", "0", 1);
    }
    {
        std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop({1024, 768, 96});
        InitKvLayeredWindows();
        std::optional<StandInRegistry> registry;
        std::optional<Child> listener;
        if (daemon) registry.emplace(daemon->address, mode == kOnWithListener);
        if (mode == kOnWithListener)
            listener.emplace(std::vector<std::string>{"dbus-monitor", "--address", daemon->address, "type='signal',interface='org.a11y.atspi.Event.Object'",
                                                      "type='signal',interface='org.a11y.atspi.Event.Focus'"});
        {
            TApplication app;
            UseBuiltInFormDescriptions(app);
            RegisterUnit1Classes();
            app.CreateForm(Form1);
            Form1->Show();
            AccessibilityBridge& bridge = AccessibilityBridge::Start();
            const bool on = mode == kOnWithoutListener || mode == kOnWithListener;
            for (int i = 0; i < 200 && on && !(bridge.Listening() || mode == kOnWithoutListener); ++i) {
                desktop->ProcessMessages();
                usleep(1000);
            }
            if (on != bridge.Enabled() || (mode == kOnWithListener) != bridge.Listening() ||
                (mode == kOffByTheDesktop && desktop->WatchCount() == 0)) {
                state.SkipWithError("the bridge did not reach the state measured");
                return;
            }
            TPopupMenu* menu = Form1->PopupMenu() ? Form1->PopupMenu() : As<TPopupMenu>(Form1->FindComponent("KvBarPopupMenu1"));
            app.ProcessMessages();
            for (auto _ : state) {
                menu->Popup(100, 100);
                app.ProcessMessages();
                desktop->ProcessMessages();
                MenuSystem::Get().CloseAll();
                desktop->ProcessMessages();
            }
        }
    }
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("VELBRANT_ACCESSIBILITY");
    if (session) setenv("DBUS_SESSION_BUS_ADDRESS", sessionBefore.c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
// Modes: 0 off by VELBRANT_ACCESSIBILITY=0, 3 off by the desktop's status (followed live), 1 on
// without a listener, 2 on with one.
BENCHMARK(BM_OpenToolMenu)
    ->ArgName("mode")
    ->Arg(kOff)
    ->Arg(kOffByTheDesktop)
    ->Arg(kOnWithoutListener)
    ->Arg(kOnWithListener)
    ->Unit(benchmark::kMicrosecond);

} // namespace
