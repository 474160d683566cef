// The D-Bus room against a private bus daemon: calls and error replies, a served object reached
// through the headless desktop's pump, nested variants, signals, malformed calls and a bus that
// goes away; signals marshalled by hand and queued, against the same signals built by sd-bus.
#include "PrivateBus.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/dbus/Bus.h"
#include "platform/windows/Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <thread>

namespace vb::test {
namespace {

using dbus::Bus;
using dbus::EDBusError;
using dbus::Message;

constexpr const char* kPath = "/org/example/Thing";
constexpr const char* kInterface = "org.example.Thing";

// Each test gets a fresh fixture, so a daemon and a desktop of its own. Members go in reverse
// order: the desktop first, then the daemon.
class BusTest : public ::testing::Test {
protected:
    BusTest() : desktop_(CreateHeadlessDesktop({200, 100, 96})) {}

    // Steps the pump until Done holds, for at most two seconds.
    template <class Pred>
    bool PumpUntil(Pred done) {
        // The condition is tested before each step, so one that already holds returns true without
        // pumping. The steady clock keeps the limit unaffected by changes of the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            desktop_->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Serves the test object on a bus of its own, joined to the pump.
    Bus Server() {
        Bus server = Bus::Connect(bus_.Address());
        // The connection stays watched when it is returned by value; ABusLeavesThePumpWhenItGoes
        // checks that a move keeps the one watch.
        server.JoinPump(*desktop_);
        return server;
    }

    // Calls the test object from another connection through the pump; the reply (maybe an error).
    Message CallThrough(Bus& client, const std::string& server, const char* member,
                        const std::function<void(Message&)>& args = {}) {
        // The call has to be asynchronous: the server answers from the same thread's pump, so a
        // blocking call would wait for a reply that only this thread can produce.
        Message call = client.NewCall(server.c_str(), kPath, kInterface, member);
        if (args) args(call);
        Message reply;
        // The reply is kept in a Message of its own because it is read after the callback has
        // returned. The slot is declared after the reply it writes to, so it is destroyed first.
        dbus::Slot pending = client.CallAsync(call, [&](Message& r) { reply = Message(r.Get(), false); });
        // An ASSERT cannot be used in a function that returns a value. After a timeout the failure
        // is recorded and an empty reply goes back to the caller.
        EXPECT_TRUE(PumpUntil([&] { return static_cast<bool>(reply); })) << member;
        return reply;
    }

    PrivateBus bus_;
    std::unique_ptr<Desktop> desktop_;
};

TEST_F(BusTest, CallsTheBusAndRaisesItsErrorsByName) {
    Bus bus = Bus::Connect(bus_.Address());
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the name begins with a colon, as unique bus names do.
    EXPECT_EQ(bus.UniqueName().rfind(':', 0), 0u);
    Message id = bus.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");
    EXPECT_FALSE(id.ReadString().empty());
    try {
        // Nobody owns this name and no service can be started for it, so the daemon itself answers
        // with the error.
        bus.Call("org.example.Nobody", "/", "org.example.Nobody", "Hello");
        FAIL() << "no error";
    } catch (const EDBusError& e) {
        EXPECT_EQ(e.Name(), "org.freedesktop.DBus.Error.ServiceUnknown");
    }
    EXPECT_THROW(Bus::Connect("unix:path=/nonexistent/velbrant-bus"), EDBusError);
}

TEST_F(BusTest, ServesAnObjectThroughThePump) {
    Bus server = Server();
    Bus client = Bus::Connect(bus_.Address());
    client.JoinPump(*desktop_);
    // One watch for each of the two joined connections.
    EXPECT_EQ(desktop_->WatchCount(), 2);
    // The handler returns true when it has replied. False becomes an UnknownMethod error, and a
    // thrown EDBusError becomes an error reply under its own name, as the cases below check.
    dbus::Slot object = server.ServeObject(kPath, [&](Message& call) {
        if (call.Member() == "Echo") {
            // With a missing argument or one of another type this raises, and the caller gets
            // InvalidArgs.
            const std::string text = call.ReadString();
            Message reply = server.NewReply(call);
            reply.Append("s", (text + "!").c_str());
            server.Reply(reply);
            return true;
        }
        if (call.Member() == "Nested") {  // the portal's way: a value inside one more variant
            Message reply = server.NewReply(call);
            // The first Open starts a variant that holds a variant, the second the inner one that
            // holds the number. Each needs its own Close, innermost first.
            reply.Open('v', "v").Open('v', "u").Append("u", 7u).Close().Close();
            // The 2 is the number of entries. Each entry is a key, the signature of its variant
            // and then the values: three doubles for accent, one string for name.
            reply.Append("a{sv}", 2, "accent", "(ddd)", 0.25, 0.5, 1.0, "name", "s", "dark");
            server.Reply(reply);
            return true;
        }
        if (call.Member() == "Fail") throw EDBusError("org.example.Error.Refused", "refused");
        return false;
    });

    Message echo = CallThrough(client, server.UniqueName(), "Echo", [](Message& m) { m.Append("s", "hello"); });
    ASSERT_FALSE(echo.IsError()) << echo.ErrorText();
    EXPECT_EQ(echo.ReadString(), "hello!");

    Message nested = CallThrough(client, server.UniqueName(), "Nested");
    ASSERT_FALSE(nested.IsError());
    const dbus::Value scheme = nested.ReadValue();
    EXPECT_EQ(scheme.Type, 'v');
    // The number is read through both layers of variant, and as a double too, while asking for a
    // string gives nothing.
    EXPECT_EQ(scheme.AsUInt(), 7u);
    EXPECT_EQ(scheme.AsDouble(), 7.0);
    EXPECT_FALSE(scheme.AsString());
    const dbus::Value dict = nested.ReadValue();
    ASSERT_NE(dict.Find("accent"), nullptr);
    // The entry is a variant, so it is unwrapped first to reach the structure with its three
    // doubles.
    const dbus::Value& accent = dict.Find("accent")->Unwrapped();
    ASSERT_EQ(accent.Items.size(), 3u);
    EXPECT_EQ(accent.Items[1].AsDouble(), 0.5);
    EXPECT_EQ(dict.Find("name")->AsString(), "dark");
    EXPECT_EQ(dict.Find("missing"), nullptr);
    EXPECT_TRUE(nested.AtEnd());
    EXPECT_THROW(nested.ReadValue(), EDBusError);

    // Errors: the handler's own, a malformed call, a method nobody serves.
    struct Case {
        const char* member;
        std::function<void(Message&)> args;
        const char* error;
    };
    // The second case sends a number where Echo reads a string, the third sends nothing at all.
    const Case cases[] = {
        {"Fail", {}, "org.example.Error.Refused"},
        {"Echo", [](Message& m) { m.Append("u", 3u); }, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Echo", {}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Unknown", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const Case& c : cases) {
        Message reply = CallThrough(client, server.UniqueName(), c.member, c.args);
        EXPECT_TRUE(reply.IsError()) << c.member;
        EXPECT_EQ(reply.ErrorName(), c.error) << c.member;
    }
    // The server still answers.
    EXPECT_EQ(CallThrough(client, server.UniqueName(), "Echo", [](Message& m) { m.Append("s", "a"); }).ReadString(), "a!");
}

TEST_F(BusTest, HearsSignalsAndReportsAFailingHandler) {
    Bus sender = Bus::Connect(bus_.Address());
    Bus listener = Bus::Connect(bus_.Address());
    listener.JoinPump(*desktop_);
    std::vector<std::string> heard;
    std::vector<std::string> errors;
    listener.SetErrorHandler([&](const std::string& e) { errors.push_back(e); });
    // The null sender leaves the match open to signals from any connection; path, interface and
    // member still have to fit.
    dbus::Slot match = listener.MatchSignal(nullptr, kPath, kInterface, "Changed", [&](Message& m) {
        const std::string key = m.ReadString();
        if (key == "bad") throw EDBusError("x", "the handler failed");
        // A value that is not an integer would show as -1 and fail the comparison below.
        heard.push_back(key + "=" + std::to_string(m.ReadValue().AsInt().value_or(-1)));
    });
    // The match is in place once the daemon has answered a call after it.
    listener.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");
    for (const char* key : {"contrast", "bad", "color-scheme"}) {
        Message signal = sender.NewSignal(kPath, kInterface, "Changed");
        signal.Append("sv", key, "i", 1);
        sender.Send(signal);
    }
    sender.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");  // flushes
    // Three signals are sent but only two are recorded. The bad one lies between them, so its
    // error has been reported by the time the second is heard.
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[0], "contrast=1");
    EXPECT_EQ(heard[1], "color-scheme=1");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the handler failed"), std::string::npos);
    // Dropping the slot stops the match.
    match.Reset();
    Message signal = sender.NewSignal(kPath, kInterface, "Changed");
    signal.Append("sv", "late", "i", 2);
    sender.Send(signal);
    // The first call makes sure that the daemon has handled the signal, the second that anything
    // it sent to the listener has arrived before the reply. One step of the pump is then enough to
    // show that nothing is heard.
    sender.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");
    listener.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");
    desktop_->ProcessMessages();
    EXPECT_EQ(heard.size(), 2u);
}

// A queued signal reads as the same signal built by sd-bus, in the order it was sent among the
// connection's other messages; bad strings and paths raise before anything is queued.
TEST_F(BusTest, QueuedSignalsReadAsSdBusOnesAndKeepTheirOrder) {
    Bus sender = Bus::Connect(bus_.Address());
    sender.JoinPump(*desktop_);
    Bus listener = Bus::Connect(bus_.Address());
    listener.JoinPump(*desktop_);
    std::vector<std::string> heard;
    // Turns a message into text so that two can be compared whole: path, member, signature, then
    // each value with its type letter. The arguments "showing", 1 and 0 become s'showing' i1 i0.
    const auto describe = [](Message& m) {
        std::string text = std::string(m.Path()) + " " + std::string(m.Member()) + " " + std::string(m.Signature()) + ":";
        while (!m.AtEnd()) {
            const dbus::Value v = m.ReadValue();
            // A std::function, because the lambda calls itself for nested items.
            const std::function<std::string(const dbus::Value&)> show = [&](const dbus::Value& x) -> std::string {
                std::string out(1, x.Type);
                if (x.AsString()) out += "'" + *x.AsString() + "'";
                else if (x.Type == 'i') out += std::to_string(x.Int);
                for (const dbus::Value& i : x.Items) out += "[" + show(i) + "]";
                return out;
            };
            text += " " + show(v);
        }
        return text;
    };
    // The rule names only the interface, so StateChanged, Last and Alone are all heard here.
    dbus::Slot match = listener.AddMatch("type='signal',interface='org.example.Event'", [&](Message& m) { heard.push_back(describe(m)); });
    listener.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");
    // Each shape twice: by sd-bus, then by hand.
    const std::string me = sender.UniqueName();
    struct Shape {
        const char* variant;
        std::function<void(Message&)> bySdBus;
        std::function<void(dbus::SignalWriter&)> byHand;
    };
    const Shape shapes[] = {
        {"i", [](Message& m) { m.Append("v", "i", -7); }, [](dbus::SignalWriter& w) { w.Variant("i").Int32(-7); }},
        {"s", [](Message& m) { m.Append("v", "s", "Ünïcode ✓"); }, [](dbus::SignalWriter& w) { w.Variant("s").String("Ünïcode ✓"); }},
        {"(so)", [&](Message& m) { m.Open('v', "(so)").Open('r', "so").Append("s", me.c_str()).Append("o", "/a/b_1").Close().Close(); },
         [&](dbus::SignalWriter& w) { w.Variant("(so)").Struct().String(me).ObjectPath("/a/b_1"); }},
    };
    for (const Shape& shape : shapes) {
        Message signal = sender.NewSignal("/org/example/node/12", "org.example.Event", "StateChanged");
        signal.Append("sii", "showing", 1, 0);
        shape.bySdBus(signal);
        signal.Open('a', "{sv}").Close();
        sender.Send(signal);
        dbus::SignalWriter w("/org/example/node/12", "org.example.Event", "StateChanged", "siiva{sv}");
        w.String("showing").Int32(1).Int32(0);
        shape.byHand(w);
        // The 8 is the alignment of dictionary entries: D-Bus pads up to the first element even
        // when the array is empty.
        w.EmptyArray(8);
        sender.Queue(w);
    }
    // Each Send in the loop was followed by a Queue, so the last shape's signal is still waiting.
    EXPECT_TRUE(sender.Queued());
    // A message sent otherwise goes after the queued ones.
    Message last = sender.NewSignal("/", "org.example.Event", "Last");
    sender.Send(last);
    EXPECT_FALSE(sender.Queued());
    // Two signals for each of the three shapes, and Last.
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 7; }));
    for (std::size_t i = 0; i < 3; ++i) {
        // Pairs lie side by side: shape 1 is heard[2] from sd-bus and heard[3] by hand. This holds
        // only if queued and sent signals keep their common order.
        EXPECT_EQ(heard[2 * i], heard[2 * i + 1]) << shapes[i].variant;
        EXPECT_NE(heard[2 * i].find("StateChanged siiva{sv}: s'showing' i1 i0 v"), std::string::npos) << heard[2 * i];
    }
    EXPECT_EQ(heard[6], "/ Last :");
    // Queued alone, the pump writes them.
    dbus::SignalWriter w("/", "org.example.Event", "Alone", "s");
    w.String("by the pump");
    sender.Queue(w);
    // No Send follows this time, so only the pump can write the queue out.
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 8; }));
    EXPECT_EQ(heard[7], "/ Alone s: s'by the pump'");
    // Bad input raises, and nothing of it goes out.
    EXPECT_THROW(dbus::SignalWriter("not/a/path", "org.example.Event", "X", ""), EDBusError);
    EXPECT_THROW(dbus::SignalWriter("/a//b", "org.example.Event", "X", ""), EDBusError);
    dbus::SignalWriter bad("/", "org.example.Event", "Bad", "s");
    EXPECT_THROW(bad.String(std::string("\xC3\x28", 2)), EDBusError);    // not UTF-8
    // The length is given because a plain literal would end at the NUL.
    EXPECT_THROW(bad.String(std::string("a\0b", 3)), EDBusError);        // a NUL
    EXPECT_THROW(bad.String("\xED\xA0\x80"), EDBusError);               // a surrogate
    EXPECT_THROW(bad.String("\xC0\xAF"), EDBusError);                    // overlong
    EXPECT_THROW(dbus::SignalWriter().Start("/", "org.example.Event", "X", "").ObjectPath("/x/"), EDBusError);
    // Refused input never reached the connection, which a malformed message could have cost.
    EXPECT_TRUE(sender.Connected());
}

TEST_F(BusTest, ABusThatGoesAwayIsToldOnceAndLeavesThePump) {
    Bus bus = Server();
    int told = 0;
    bus.SetDisconnectHandler([&](const std::string&) { ++told; });
    EXPECT_EQ(desktop_->WatchCount(), 1);
    bus_.Stop();
    ASSERT_TRUE(PumpUntil([&] { return told > 0; }));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(bus.Connected());
    // A lost connection must leave the pump, since a closed socket would report itself ready at
    // every step.
    EXPECT_EQ(desktop_->WatchCount(), 0);
    // A call on the lost connection raises at once instead of waiting for a reply.
    EXPECT_THROW(bus.Call("org.freedesktop.DBus", "/", "org.freedesktop.DBus", "GetId"), EDBusError);
    desktop_->ProcessMessages();
    EXPECT_EQ(told, 1);
}

TEST_F(BusTest, ABusLeavesThePumpWhenItGoes) {
    {
        Bus bus = Server();
        // The moved-from bus gives up its watch to the new one: the count stays 1, and drops to 0
        // when both are gone.
        Bus moved = std::move(bus);
        EXPECT_EQ(desktop_->WatchCount(), 1);
    }
    EXPECT_EQ(desktop_->WatchCount(), 0);
    // One that outlives its desktop is harmless.
    Bus late = Server();
    // The bus is destroyed after this, at the end of the test, so its destructor runs with the
    // pump it joined already gone.
    desktop_.reset();
}

} // namespace
} // namespace vb::test
