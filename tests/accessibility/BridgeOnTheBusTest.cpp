// The bridge on a private accessibility bus with a stand-in registry: the tree over D-Bus,
// malformed calls answered with errors, and a bus that refuses, lies or goes away turning the
// bridge off with one line on stderr while the menus go on.
#include "tests/dbus/PrivateBus.h"
#include "tests/demo/DemoFixture.h"

#include "platform/accessibility/AccessibilityBridge.h"
#include "platform/dbus/Bus.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace vb::demotest {
namespace {

using dbus::Bus;
using dbus::Message;

// Runs the accessibility bridge against a private bus on which a small registry answers its calls.
// Registry, client and bridge share the desktop's pump, so calls are sent asynchronously and the
// test pumps until the reply or state it awaits arrives; a blocking wait would stall the side that
// has to answer. The fixture sets the environment before a test starts the bridge, and any
// registry is built before that start too. The tests then cover normal and malformed calls,
// switching on and off by a status signal, and one run per kind of bus fault.
constexpr const char* kRoot = "/org/a11y/atspi/accessible/root";

// The registry's part: embeds the application (or answers Embed with Reply) and names one listener.
struct StandInRegistry {
    // Answer returns the (so) reference an embed call expects, Refuse ends in a D-Bus error, and
    // Lie sends a valid reply of the wrong type, a lone unsigned number.
    enum class Embed { Answer, Refuse, Lie };
    Bus bus;
    // Declared after bus, so the slots are destroyed before the connection they were made on.
    dbus::Slot socket, registry;
    // Both handlers capture this, so a registry must stay where it was built and not be copied or
    // moved.
    explicit StandInRegistry(const std::string& address, Desktop& desktop, Embed embed = Embed::Answer)
        : bus(Bus::Connect(address)) {
        bus.RequestName("org.a11y.atspi.Registry");
        bus.JoinPump(desktop);
        socket = bus.ServeObject(kRoot, [this, embed](Message& call) {
            if (embed == Embed::Refuse) throw dbus::EDBusError("org.freedesktop.DBus.Error.AccessDenied", "not you");
            Message reply = bus.NewReply(call);
            if (embed == Embed::Lie) reply.Append("u", 7u);
            else reply.Open('r', "so").Append("s", bus.UniqueName().c_str()).Append("o", kRoot).Close();
            bus.Reply(reply);
            return true;
        });
        registry = bus.ServeObject("/org/a11y/atspi/registry", [this](Message& call) {
            Message reply = bus.NewReply(call);
            // The array holds one (bus name, event) pair. The list must not be empty, because
            // tests wait for the bridge to report that someone is listening.
            reply.Open('a', "(ss)").Append("(ss)", ":1.99", "Object:StateChanged:").Close();
            bus.Reply(reply);
            return true;
        });
    }
};

class BridgeOnTheBusTest : public DemoFixture {
protected:
    BridgeOnTheBusTest() {
        // The daemon is a member and so already constructed when this body runs, which is why its
        // address can be read here.
        setenv("AT_SPI_BUS_ADDRESS", daemon.Address().c_str(), 1);
        setenv("VELBRANT_ACCESSIBILITY", "1", 1);
    }
    ~BridgeOnTheBusTest() override {
        // The environment belongs to the whole process, so without this a later test would inherit
        // the address of a bus that is gone.
        unsetenv("AT_SPI_BUS_ADDRESS");
        unsetenv("VELBRANT_ACCESSIBILITY");
    }
    // The condition is tested before the first pump, so one that already holds returns at once.
    // After three seconds the result is false without a test failure of its own; the caller
    // decides what that means. The short sleep keeps the loop from spinning.
    template <class Pred>
    bool PumpUntil(Pred done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pump();
            desktop->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A client's call to the bridge through the pump; the reply, maybe an error.
    Message Ask(Bus& client, const std::string& path, const char* interface, const char* member,
                const std::function<void(Message&)>& args = {}) {
        Message call = client.NewCall(AccessibilityBridge::Instance()->BusName().c_str(), path.c_str(), interface, member);
        if (args) args(call);
        Message reply;
        // The callback writes to the local reply, so pending is declared after it and destroyed
        // first.
        dbus::Slot pending = client.CallAsync(call, [&](Message& r) { reply = Message(r.Get(), false); });
        // An error reply also counts as arrived. On a timeout the expectation fails and the caller
        // gets the message still empty.
        EXPECT_TRUE(PumpUntil([&] { return static_cast<bool>(reply); })) << member;
        return reply;
    }
    // The menus still work: the tool menu opens and closes.
    void MenusGoOn() {
        RightClick(Find<TControl>("Panel1"));
        EXPECT_TRUE(MenuSystem::Get().IsTracking());
        MenuSystem::Get().CloseAll();
        Pump();
    }

    test::PrivateBus daemon;
};

TEST_F(BridgeOnTheBusTest, ServesTheTreeAndAnswersMalformedCallsWithErrors) {
    StandInRegistry registry(daemon.Address(), *desktop);
    AccessibilityBridge& bridge = AccessibilityBridge::Start();
    ASSERT_TRUE(bridge.Enabled());
    // The bridge must have finished with the registry before the client begins to ask.
    ASSERT_TRUE(PumpUntil([&] { return bridge.Listening(); }));
    Bus client = Bus::Connect(daemon.Address());
    client.JoinPump(*desktop);

    Message role = Ask(client, kRoot, "org.a11y.atspi.Accessible", "GetRole");
    ASSERT_FALSE(role.IsError()) << role.ErrorText();
    std::uint32_t r = 0;
    role.Read("u", &r);
    EXPECT_EQ(r, 75u);  // application
    Message child = Ask(client, kRoot, "org.a11y.atspi.Accessible", "GetChildAtIndex", [](Message& m) { m.Append("i", 0); });
    const char* name = nullptr;
    const char* path = nullptr;
    // Both fields have to be read to match the signature, though only the path is used; it is
    // copied into a string that the later calls and the case table use.
    child.Read("(so)", &name, &path);
    const std::string frame = path;
    Message frameName = Ask(client, frame, "org.freedesktop.DBus.Properties", "Get",
                            [](Message& m) { m.Append("ss", "org.a11y.atspi.Accessible", "Name"); });
    EXPECT_EQ(frameName.ReadValue().AsString(), Form1->Caption());
    Message extents = Ask(client, frame, "org.a11y.atspi.Component", "GetExtents", [](Message& m) { m.Append("u", 0u); });
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    extents.Read("(iiii)", &x, &y, &w, &h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);

    // An empty args function means that the call is sent with no arguments at all.
    struct Case {
        std::string path;
        const char* interface;
        const char* member;
        std::function<void(Message&)> args;
        const char* error;
    };
    // The cases separate what is wrong with a call: a bad or missing argument or an unknown
    // property gives InvalidArgs, a member or interface the object lacks gives UnknownMethod, and
    // a path that names no node, by number or by form, gives UnknownObject.
    const Case cases[] = {
        {kRoot, "org.a11y.atspi.Accessible", "GetChildAtIndex", [](Message& m) { m.Append("s", "zero"); },
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {kRoot, "org.a11y.atspi.Accessible", "GetChildAtIndex", {}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {kRoot, "org.a11y.atspi.Accessible", "Explode", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {kRoot, "org.a11y.atspi.Component", "GetExtents", [](Message& m) { m.Append("u", 0u); },
         "org.freedesktop.DBus.Error.UnknownMethod"},  // the application has no extents
        {"/org/a11y/atspi/accessible/4000000", "org.a11y.atspi.Accessible", "GetRole", {},
         "org.freedesktop.DBus.Error.UnknownObject"},
        {"/org/a11y/atspi/accessible/x1", "org.a11y.atspi.Accessible", "GetRole", {}, "org.freedesktop.DBus.Error.UnknownObject"},
        {frame, "org.a11y.atspi.Action", "DoAction", [](Message& m) { m.Append("i", 0); },
         "org.freedesktop.DBus.Error.UnknownMethod"},  // a frame has no action
        {kRoot, "org.freedesktop.DBus.Properties", "Get", [](Message& m) { m.Append("ss", "org.a11y.atspi.Accessible", "Nope"); },
         "org.freedesktop.DBus.Error.InvalidArgs"},
    };
    // All the calls go to the same bridge in turn, so damage done by one malformed call would show
    // in the ones after it.
    for (const Case& c : cases) {
        Message reply = Ask(client, c.path, c.interface, c.member, c.args);
        EXPECT_TRUE(reply.IsError()) << c.member;
        EXPECT_EQ(reply.ErrorName(), c.error) << c.path << " " << c.member;
    }
    // Still on and answering.
    EXPECT_TRUE(bridge.Enabled());
    EXPECT_FALSE(Ask(client, kRoot, "org.a11y.atspi.Accessible", "GetRole").IsError());
}

// org.a11y.Status on a session bus of its own: the bridge follows IsEnabled live.
TEST_F(BridgeOnTheBusTest, FollowsTheStatusOfAssistiveTechnologyLive) {
    // Without this override the status on the session bus decides whether the bridge is on.
    unsetenv("VELBRANT_ACCESSIBILITY");
    test::PrivateBus session;
    const char* oldSession = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards
    // oldSession serves only to tell an unset variable from a set one, so that the end of the test
    // restores the right state.
    const std::string saved = oldSession ? oldSession : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", session.Address().c_str(), 1);
    StandInRegistry registry(daemon.Address(), *desktop);
    Bus status = Bus::Connect(session.Address());
    status.RequestName("org.a11y.Bus");
    status.JoinPump(*desktop);
    bool enabled = false;
    // Only Get is answered; false leaves other members unhandled. The lambda refers to enabled and
    // status, which are declared earlier and so outlive this slot.
    dbus::Slot object = status.ServeObject("/org/a11y/bus", [&](Message& call) {
        if (call.Member() != "Get") return false;
        Message reply = status.NewReply(call);
        reply.Append("v", "b", enabled ? 1 : 0);
        status.Reply(reply);
        return true;
    });
    const auto announce = [&](bool on) {
        // The stored value changes before the signal goes out, so a Get prompted by the signal
        // reads the same state.
        enabled = on;
        Message signal = status.NewSignal("/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged");
        // The body is the interface, an array of one changed property and an empty array of
        // invalidated ones; the 1 and the 0 are the element counts.
        signal.Append("s", "org.a11y.Status").Append("a{sv}", 1, "IsEnabled", "b", on ? 1 : 0).Append("as", 0);
        status.Send(signal);
    };
    AccessibilityBridge& bridge = AccessibilityBridge::Start();
    EXPECT_FALSE(bridge.Enabled());
    announce(true);
    EXPECT_TRUE(PumpUntil([&] { return bridge.Enabled(); }));
    EXPECT_TRUE(PumpUntil([&] { return bridge.Listening(); }));
    announce(false);
    EXPECT_TRUE(PumpUntil([&] { return !bridge.Enabled(); }));
    if (oldSession) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// NoRegistry needs no setup in the test: the bus runs but nobody owns the registry's name.
enum class Fault { NoRegistry, Refuses, Lies, GoesAway, Unreachable };

class BusFaultTest : public BridgeOnTheBusTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(BusFaultTest, TurnsTheBridgeOffWithOneLineAndTheMenusGoOn) {
    const Fault fault = GetParam();
    // Replaces the address set by the fixture, and must come before Start for the bridge to see
    // it.
    if (fault == Fault::Unreachable) setenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/velbrant-a11y", 1);
    // Optional, so that the registry is built in place only for the faults that need one and can
    // be dropped in mid-test.
    std::optional<StandInRegistry> registry;
    if (fault == Fault::Refuses) registry.emplace(daemon.Address(), *desktop, StandInRegistry::Embed::Refuse);
    if (fault == Fault::Lies) registry.emplace(daemon.Address(), *desktop, StandInRegistry::Embed::Lie);
    if (fault == Fault::GoesAway) registry.emplace(daemon.Address(), *desktop);
    // Capture begins before Start, since a fault may be reported during the start itself.
    testing::internal::CaptureStderr();
    AccessibilityBridge& bridge = AccessibilityBridge::Start();
    if (fault == Fault::GoesAway) {
        // The bridge has to be working first, so that this case tests losing a live bus and not
        // failing to join one.
        EXPECT_TRUE(PumpUntil([&] { return bridge.Listening(); }));
        registry.reset();
        daemon.Stop();
    }
    // Kept in a variable and checked after the capture has ended. The extra pump that follows
    // gives a second, unwanted line the chance to appear and be counted.
    const bool off = PumpUntil([&] { return !bridge.Enabled(); });
    Pump();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(off);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // text begins with this prefix.
    EXPECT_EQ(err.rfind("velbrant: accessibility is off: ", 0), 0u) << err;
    MenusGoOn();
}

// Each value is a separate run with a fresh fixture and bus; a new fault must be added here as
// well as to the enum.
INSTANTIATE_TEST_SUITE_P(Faults, BusFaultTest,
                         ::testing::Values(Fault::NoRegistry, Fault::Refuses, Fault::Lies, Fault::GoesAway, Fault::Unreachable));

} // namespace
} // namespace vb::demotest
