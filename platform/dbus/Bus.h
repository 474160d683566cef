#pragma once
// D-Bus for the desktop's parts: a small room over sd-bus (libsystemd).
//
// - Bus: one connection (the session bus, or a bus at an address such as the accessibility bus),
//   its blocking and asynchronous method calls, signal matches, served objects and, once joined,
//   its descriptor in the desktop's pump (PumpWatch), so replies, signals and incoming calls are
//   handled by the pump that runs the program (headless and X11 alike); a pump stepped in a loop
//   polls it once a millisecond (PumpWatch::StepPollIntervalMs), a waiting pump at once.
// - Message: an owned sd_bus_message with readers and writers for the common cases; Get() gives
//   the raw message for the rest (sd_bus_message_open_container and friends).
// - Value: any complete D-Bus value read into a tree, with the variants around it unwrapped on
//   request: `Bus::Call(...).ReadValue().Unwrapped().AsUInt()`.
// - Slot: keeps a match, a served object or a pending call alive; dropping it ends it.
// - SignalWriter: a small signal marshalled here, for senders of many (the accessibility events):
//   Bus::Queue keeps it with the others and the pump writes them together with one system call,
//   at once when it waits and at most a millisecond later when it is stepped in a loop. Every
//   other message of the connection is written after the signals queued before it.
//
// Errors: our C++ API raises EDBusError, with the D-Bus error name (Name()) and its text: a bus
// that cannot be reached, a call answered with an error or not answered in time, a reply whose
// signature is not the one read. Handlers run from the pump inside sd-bus and must not let an
// exception out into it: a method handler's exception becomes the error reply (an EDBusError's
// own name, else org.freedesktop.DBus.Error.Failed); a signal or reply handler's exception goes to
// the bus's error handler (SetErrorHandler; by default one line on stderr). A connection that is
// lost leaves the pump, and the disconnect handler (SetDisconnectHandler) is told once; calls on
// it raise afterwards.
#include "platform/core/Exceptions.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class Desktop;

namespace dbus {

class EDBusError : public Exception {
public:
    EDBusError(std::string name, std::string message) : Exception(std::move(message)), name_(std::move(name)) {}
    const char* ClassName() const noexcept override { return "EDBusError"; }
    // The D-Bus error name, "org.freedesktop.DBus.Error.Failed" and the like.
    const std::string& Name() const noexcept { return name_; }

private:
    std::string name_;
};

// Any complete D-Bus value. Type is its D-Bus type character ('u', 's', 'v', 'a', and as sd-bus
// names them 'r' for a struct, 'e' for a dict entry); containers keep their members in Items (a
// variant its one value, a dict entry its key and value).
class Value {
public:
    char Type = 0;            // 0: nothing was read
    bool Bool = false;
    std::int64_t Int = 0;     // y n i x (and h)
    std::uint64_t UInt = 0;   // q u t
    double Double = 0;
    std::string String;       // s o g
    std::string Signature;    // of a variant's value or an array's elements
    std::vector<Value> Items;

    // The value inside every variant wrapped around this one.
    const Value& Unwrapped() const;
    // The unwrapped value as a number or text; nothing when it is not one.
    std::optional<bool> AsBool() const;
    std::optional<std::int64_t> AsInt() const;    // any integer that fits
    std::optional<std::uint64_t> AsUInt() const;  // any integer that is not negative
    std::optional<double> AsDouble() const;       // any number
    std::optional<std::string> AsString() const;  // s o g
    // For a dictionary (an array of dict entries with text keys): the value under Key, else nil.
    const Value* Find(std::string_view key) const;
};

class Message {
public:
    Message() = default;
    // Takes over a reference the caller holds (adopt) or takes a new one.
    explicit Message(sd_bus_message* message, bool adopt = true);
    Message(Message&& other) noexcept;
    Message& operator=(Message&& other) noexcept;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message();

    sd_bus_message* Get() const { return message_; }
    explicit operator bool() const { return message_ != nullptr; }

    std::string_view Interface() const;
    std::string_view Member() const;
    std::string_view Path() const;
    std::string_view Sender() const;
    std::string_view Signature() const;  // of the whole body
    bool IsError() const;
    // For an error reply: its name and text.
    std::string ErrorName() const;
    std::string ErrorText() const;

    // Reads the next values (sd_bus_message_read types, such as "su"); EDBusError (InvalidArgs)
    // when the message holds others. Strings read point into the message.
    template <class... Args>
    void Read(const char* types, Args... args) {
        check(sd_bus_message_read(message_, types, args...), types);
    }
    std::string ReadString();
    // Reads the next complete value whatever its type.
    Value ReadValue();
    bool AtEnd() const;
    // Goes back to the start of the body for reading.
    void Rewind();

    // Appends values (sd_bus_message_append types, "s", "a{sv}" with counts and so on).
    template <class... Args>
    Message& Append(const char* types, Args... args) {
        check(sd_bus_message_append(message_, types, args...), types);
        return *this;
    }
    // Opens and closes a container ('a', 'v', 'r' for a struct, 'e' for a dict entry).
    Message& Open(char type, const char* contents);
    Message& Close();

private:
    void check(int r, const char* what) const;
    sd_bus_message* message_ = nullptr;
};

class Slot {
public:
    Slot();
    Slot(Slot&& other) noexcept;
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();
    void Reset();
    explicit operator bool() const { return slot_ != nullptr; }

    struct Callback;  // what sd-bus calls back (Bus.cpp)

private:
    friend class Bus;
    sd_bus_slot* slot_ = nullptr;
    std::unique_ptr<Callback> callback_;
};

// A signal marshalled here instead of by sd-bus, for a sender of many small signals (the
// accessibility bridge's events): Bus::Queue keeps it with the others of the moment and the pump
// writes them all with one system call, where sd-bus writes each message with one of its own.
// The writer has the few types such signals carry; the calls must follow Signature. Strings must
// be UTF-8 without NUL and paths object paths: EDBusError (InvalidArgs) otherwise, as from sd-bus.
class SignalWriter {
public:
    SignalWriter() = default;
    SignalWriter(std::string_view path, std::string_view interface, std::string_view member, std::string_view signature) {
        Start(path, interface, member, signature);
    }
    // Begins a new signal, the last one forgotten (a writer kept for many keeps its memory).
    SignalWriter& Start(std::string_view path, std::string_view interface, std::string_view member, std::string_view signature);
    SignalWriter& String(std::string_view value);
    SignalWriter& ObjectPath(std::string_view value);
    SignalWriter& Int32(std::int32_t value);
    // A variant's signature; its value follows.
    SignalWriter& Variant(std::string_view signature);
    // The start of a struct; its members follow.
    SignalWriter& Struct();
    // An array without elements whose elements align to Alignment bytes (8 for dict entries).
    SignalWriter& EmptyArray(int alignment);

private:
    friend class Bus;
    void align(std::size_t to);
    void put32(std::uint32_t value);
    void putString(std::string_view value);
    void putSignature(std::string_view value);
    std::string bytes_;
    std::size_t bodyStart_ = 0;
    // The header last begun and what it was made of: events come in runs on the same objects.
    std::string lastHeader_, lastKey_;
};

class Bus {
public:
    // The session bus (DBUS_SESSION_BUS_ADDRESS, else the user's bus socket).
    static Bus Session();
    // A message bus at a D-Bus address ("unix:path=/run/user/1000/at-spi/bus_0,guid=...").
    static Bus Connect(const std::string& address);

    Bus(Bus&&) noexcept;
    Bus& operator=(Bus&&) noexcept;
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    // Leaves the pump and closes the connection.
    ~Bus();

    sd_bus* Get() const;
    bool Connected() const;
    // This connection's unique name (":1.42").
    std::string UniqueName() const;

    // ---- Calls ----
    using Timeout = std::chrono::microseconds;
    static constexpr Timeout DefaultTimeout{0};  // sd-bus's default, 25 s
    Message NewCall(const char* destination, const char* path, const char* interface, const char* member);
    // Sends the call and waits for its reply; EDBusError for an error reply or none in time.
    Message Call(Message& call, Timeout timeout = DefaultTimeout);
    // A call without arguments.
    Message Call(const char* destination, const char* path, const char* interface, const char* member,
                 Timeout timeout = DefaultTimeout);
    // Sends the call; the pump gives the reply (an error reply too: Message::IsError) to Handler.
    // Dropping the slot forgets the call.
    using Handler = std::function<void(Message&)>;
    Slot CallAsync(Message& call, Handler onReply, Timeout timeout = DefaultTimeout);

    // ---- Signals ----
    Message NewSignal(const char* path, const char* interface, const char* member);
    // Sends a signal, reply or call without waiting; EDBusError when it cannot be queued.
    void Send(Message& message);
    // Queues a signal made by a SignalWriter (see there); written by the pump, or before the next
    // message sent otherwise. EDBusError when the connection is closed or never became ready.
    void Queue(SignalWriter& signal);
    // Whether queued signals wait to be written.
    bool Queued() const;
    // Hears the signals that match (a null field matches any); the pump calls Handler.
    Slot MatchSignal(const char* sender, const char* path, const char* interface, const char* member, Handler handler);
    // Hears the messages that match a match rule ("type='signal',interface='...'").
    Slot AddMatch(const std::string& rule, Handler handler);

    // ---- Serving objects ----
    // Hears the method calls to Path (with subtree, to every path below it too). The handler
    // answers with Reply or ReplyError, or lets an exception out (the error reply) and returns
    // true; false leaves the call to sd-bus, which answers UnknownMethod.
    using MethodHandler = std::function<bool(Message& call)>;
    Slot ServeObject(const char* path, MethodHandler handler, bool subtree = false);
    Message NewReply(Message& call);
    void Reply(Message& reply) { Send(reply); }
    void ReplyError(Message& call, const char* name, const std::string& text);
    // Asks for a well-known name.
    void RequestName(const char* name);

    // ---- The pump ----
    // Joins the desktop's pump: the pump waits on the connection and does its work. Once.
    void JoinPump(Desktop& desktop);
    // Does the work that is ready (replies, signals, incoming calls) without waiting.
    void Process();
    // Told once when the connection is lost (the reason in words).
    void SetDisconnectHandler(std::function<void(const std::string&)> handler);
    // Told when a signal or reply handler raised (the default prints one line on stderr).
    void SetErrorHandler(std::function<void(const std::string&)> handler);

    struct State;

private:
    explicit Bus(std::shared_ptr<State> state);
    // Writes the queued signals before sd-bus writes anything of its own.
    void beforeWrite();
    std::shared_ptr<State> state_;
};

} // namespace dbus
} // namespace vb
