// The connection, its calls, matches, served objects and its place in the desktop's pump.
#include "platform/dbus/Bus.h"

#include "platform/windows/Desktop.h"

#include <poll.h>
#include <time.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace vb::dbus {

namespace {

constexpr const char* kFailed = "org.freedesktop.DBus.Error.Failed";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
// Incoming messages handled in one turn of the pump; the rest wait for the next.
constexpr int kMessagesPerTurn = 256;

// Frees an sd_bus_error on every exit.
struct ErrorHolder {
    sd_bus_error error{}; // SD_BUS_ERROR_NULL, without its C compound literal (clang warns in C++)
    ~ErrorHolder() { sd_bus_error_free(&error); }
};

[[noreturn]] void ThrowErrno(int r, const std::string& what) {
    ErrorHolder e;
    sd_bus_error_set_errno(&e.error, r);
    throw EDBusError(e.error.name ? e.error.name : kFailed, what + ": " + std::strerror(-r));
}

} // namespace

// ---- Value ----

const Value& Value::Unwrapped() const {
    const Value* v = this;
    while (v->Type == 'v' && v->Items.size() == 1) v = &v->Items.front();
    return *v;
}

std::optional<bool> Value::AsBool() const {
    const Value& v = Unwrapped();
    if (v.Type == 'b') return v.Bool;
    return std::nullopt;
}

std::optional<std::int64_t> Value::AsInt() const {
    const Value& v = Unwrapped();
    if (std::strchr("nixh", v.Type) && v.Type) return v.Int;
    if (std::strchr("yqut", v.Type) && v.Type && v.UInt <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v.UInt);
    return std::nullopt;
}

std::optional<std::uint64_t> Value::AsUInt() const {
    const Value& v = Unwrapped();
    if (std::strchr("yqut", v.Type) && v.Type) return v.UInt;
    if (std::strchr("nixh", v.Type) && v.Type && v.Int >= 0) return static_cast<std::uint64_t>(v.Int);
    return std::nullopt;
}

std::optional<double> Value::AsDouble() const {
    const Value& v = Unwrapped();
    if (v.Type == 'd') return v.Double;
    if (std::strchr("nixh", v.Type) && v.Type) return static_cast<double>(v.Int);
    if (std::strchr("yqut", v.Type) && v.Type) return static_cast<double>(v.UInt);
    return std::nullopt;
}

std::optional<std::string> Value::AsString() const {
    const Value& v = Unwrapped();
    if (std::strchr("sog", v.Type) && v.Type) return v.String;
    return std::nullopt;
}

const Value* Value::Find(std::string_view key) const {
    const Value& v = Unwrapped();
    if (v.Type != 'a') return nullptr;
    for (const Value& entry : v.Items)
        if (entry.Type == 'e' && entry.Items.size() == 2 && entry.Items[0].AsString() == key) return &entry.Items[1];
    return nullptr;
}

// ---- Message ----

Message::Message(sd_bus_message* message, bool adopt) : message_(message) {
    if (message_ && !adopt) sd_bus_message_ref(message_);
}

Message::Message(Message&& other) noexcept : message_(other.message_) { other.message_ = nullptr; }

Message& Message::operator=(Message&& other) noexcept {
    if (this != &other) {
        sd_bus_message_unref(message_);
        message_ = other.message_;
        other.message_ = nullptr;
    }
    return *this;
}

Message::~Message() { sd_bus_message_unref(message_); }

std::string_view Message::Interface() const {
    const char* s = message_ ? sd_bus_message_get_interface(message_) : nullptr;
    return s ? s : "";
}
std::string_view Message::Member() const {
    const char* s = message_ ? sd_bus_message_get_member(message_) : nullptr;
    return s ? s : "";
}
std::string_view Message::Path() const {
    const char* s = message_ ? sd_bus_message_get_path(message_) : nullptr;
    return s ? s : "";
}
std::string_view Message::Sender() const {
    const char* s = message_ ? sd_bus_message_get_sender(message_) : nullptr;
    return s ? s : "";
}
std::string_view Message::Signature() const {
    const char* s = message_ ? sd_bus_message_get_signature(message_, 1) : nullptr;
    return s ? s : "";
}
bool Message::IsError() const { return message_ && sd_bus_message_is_method_error(message_, nullptr) > 0; }
std::string Message::ErrorName() const {
    const sd_bus_error* e = message_ ? sd_bus_message_get_error(message_) : nullptr;
    return e && e->name ? e->name : "";
}
std::string Message::ErrorText() const {
    const sd_bus_error* e = message_ ? sd_bus_message_get_error(message_) : nullptr;
    return e && e->message ? e->message : "";
}

void Message::check(int r, const char* what) const {
    if (r >= 0) return;
    throw EDBusError(kInvalidArgs, std::string("D-Bus message ") + std::string(Member()) + ": cannot read or write \"" +
                                       (what ? what : "") + "\" (signature \"" + std::string(Signature()) +
                                       "\"): " + std::strerror(-r));
}

std::string Message::ReadString() {
    const char* s = nullptr;
    Read("s", &s);
    return s ? s : "";
}

namespace {

Value ReadAt(sd_bus_message* m, const Message& owner) {
    char type = 0;
    const char* contents = nullptr;
    const int r = sd_bus_message_peek_type(m, &type, &contents);
    if (r <= 0)
        throw EDBusError(kInvalidArgs, std::string("D-Bus message ") + std::string(owner.Member()) +
                                           ": a value was expected (signature \"" + std::string(owner.Signature()) + "\")");
    Value v;
    v.Type = type;
    const auto fail = [&](int e) {
        if (e < 0) ThrowErrno(e, "D-Bus message " + std::string(owner.Member()) + ": unreadable value");
    };
    switch (type) {
    case SD_BUS_TYPE_ARRAY:
    case SD_BUS_TYPE_VARIANT:
    case SD_BUS_TYPE_STRUCT:
    case SD_BUS_TYPE_DICT_ENTRY: {
        v.Signature = contents ? contents : "";
        fail(sd_bus_message_enter_container(m, type, contents));
        for (;;) {
            const int end = sd_bus_message_at_end(m, 0);
            fail(end);
            if (end > 0) break;
            v.Items.push_back(ReadAt(m, owner));
        }
        fail(sd_bus_message_exit_container(m));
        break;
    }
    case SD_BUS_TYPE_BOOLEAN: {
        int b = 0;
        fail(sd_bus_message_read_basic(m, type, &b));
        v.Bool = b != 0;
        break;
    }
    case SD_BUS_TYPE_BYTE: {
        std::uint8_t x = 0;
        fail(sd_bus_message_read_basic(m, type, &x));
        v.UInt = x;
        break;
    }
    case SD_BUS_TYPE_INT16: {
        std::int16_t x = 0;
        fail(sd_bus_message_read_basic(m, type, &x));
        v.Int = x;
        break;
    }
    case SD_BUS_TYPE_UINT16: {
        std::uint16_t x = 0;
        fail(sd_bus_message_read_basic(m, type, &x));
        v.UInt = x;
        break;
    }
    case SD_BUS_TYPE_INT32:
    case SD_BUS_TYPE_UNIX_FD: {
        std::int32_t x = 0;
        fail(sd_bus_message_read_basic(m, type, &x));
        v.Int = x;
        break;
    }
    case SD_BUS_TYPE_UINT32: {
        std::uint32_t x = 0;
        fail(sd_bus_message_read_basic(m, type, &x));
        v.UInt = x;
        break;
    }
    case SD_BUS_TYPE_INT64: {
        std::int64_t x = 0;
        fail(sd_bus_message_read_basic(m, type, &x));
        v.Int = x;
        break;
    }
    case SD_BUS_TYPE_UINT64: {
        std::uint64_t x = 0;
        fail(sd_bus_message_read_basic(m, type, &x));
        v.UInt = x;
        break;
    }
    case SD_BUS_TYPE_DOUBLE:
        fail(sd_bus_message_read_basic(m, type, &v.Double));
        break;
    case SD_BUS_TYPE_STRING:
    case SD_BUS_TYPE_OBJECT_PATH:
    case SD_BUS_TYPE_SIGNATURE: {
        const char* s = nullptr;
        fail(sd_bus_message_read_basic(m, type, &s));
        v.String = s ? s : "";
        break;
    }
    default:
        throw EDBusError(kInvalidArgs, std::string("D-Bus message ") + std::string(owner.Member()) +
                                           ": unknown value type '" + type + "'");
    }
    return v;
}

} // namespace

Value Message::ReadValue() {
    if (!message_) throw EDBusError(kInvalidArgs, "D-Bus message: there is no message to read");
    return ReadAt(message_, *this);
}

bool Message::AtEnd() const { return !message_ || sd_bus_message_at_end(message_, 1) > 0; }

void Message::Rewind() {
    if (message_) check(sd_bus_message_rewind(message_, 1), "(start)");
}

Message& Message::Open(char type, const char* contents) {
    check(sd_bus_message_open_container(message_, type, contents), contents);
    return *this;
}

Message& Message::Close() {
    check(sd_bus_message_close_container(message_), ")");
    return *this;
}

// ---- Bus state ----

struct Bus::State : std::enable_shared_from_this<Bus::State> {
    sd_bus* bus = nullptr;
    bool connected = true;
    Desktop* desktop = nullptr;
    int watchId = 0;
    std::function<void(const std::string&)> onDisconnect;
    std::function<void(const std::string&)> onError;

    ~State() {
        leavePump();
        if (bus) sd_bus_close_unref(bus);
    }

    void leavePump() {
        if (desktop && watchId && Desktop::Current() == desktop) desktop->RemoveWatch(watchId);
        desktop = nullptr;
        watchId = 0;
    }

    void lost(const std::string& why) {
        if (!connected) return;
        connected = false;
        leavePump();
        if (onDisconnect) onDisconnect(why);
    }

    void report(const std::string& text) {
        if (onError) {
            onError(text);
            return;
        }
        std::fprintf(stderr, "velbrant: D-Bus handler failed: %s\n", text.c_str());
    }

    void process() {
        const auto keep = shared_from_this();  // a handler may drop the last Bus
        if (!connected) return;
        for (int i = 0; i < kMessagesPerTurn; ++i) {
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0) {
                lost(std::string("the D-Bus connection failed: ") + std::strerror(-r));
                return;
            }
            if (r == 0) break;
            if (!connected) return;
        }
        if (sd_bus_is_open(bus) <= 0) lost("the D-Bus connection was closed");
    }
};

struct Slot::Callback {
    std::weak_ptr<Bus::State> state;
    Bus::Handler handler;
    Bus::MethodHandler method;
};

namespace {

int OnMessage(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* c = static_cast<Slot::Callback*>(userdata);
    try {
        Message message(m, false);
        if (c->handler) c->handler(message);
    } catch (const std::exception& e) {
        if (auto s = c->state.lock()) s->report(e.what());
    } catch (...) {
        if (auto s = c->state.lock()) s->report("unknown exception");
    }
    return 0;  // other matches see the message too
}

int OnMethod(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* c = static_cast<Slot::Callback*>(userdata);
    if (sd_bus_message_is_method_call(m, nullptr, nullptr) <= 0) return 0;
    try {
        Message call(m, false);
        return c->method && c->method(call) ? 1 : 0;
    } catch (const EDBusError& e) {
        sd_bus_reply_method_errorf(m, e.Name().c_str(), "%s", e.what());
    } catch (const std::exception& e) {
        sd_bus_reply_method_errorf(m, kFailed, "%s", e.what());
    } catch (...) {
        sd_bus_reply_method_errorf(m, kFailed, "unknown exception");
    }
    return 1;
}

// The bus's descriptor in the desktop's pump.
class BusWatch : public PumpWatch {
public:
    explicit BusWatch(std::weak_ptr<Bus::State> state) : state_(std::move(state)) {}
    int Descriptor() const override {
        auto s = state_.lock();
        if (!s || !s->connected) return -1;
        const int fd = sd_bus_get_fd(s->bus);
        return fd < 0 ? -1 : fd;
    }
    short Events() const override {
        auto s = state_.lock();
        const int e = s && s->connected ? sd_bus_get_events(s->bus) : 0;
        return static_cast<short>(e > 0 ? e : POLLIN);
    }
    int TimeoutMs() const override {
        auto s = state_.lock();
        std::uint64_t due = 0;
        if (!s || !s->connected || sd_bus_get_timeout(s->bus, &due) < 0 || due == UINT64_MAX) return -1;
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
        if (due <= now) return 0;
        const std::uint64_t ms = (due - now + 999) / 1000;
        return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    }
    // A connection is mostly quiet: a pump stepped in a loop looks at it once a millisecond
    // (what sd-bus has read already is worked off at once, through TimeoutMs).
    int StepPollIntervalMs() const override { return 1; }
    void Dispatch() override {
        if (auto s = state_.lock()) s->process();
    }

private:
    std::weak_ptr<Bus::State> state_;
};

} // namespace

// ---- Slot ----

Slot::Slot() = default;

Slot::Slot(Slot&& other) noexcept : slot_(other.slot_), callback_(std::move(other.callback_)) { other.slot_ = nullptr; }

Slot& Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        Reset();
        slot_ = other.slot_;
        callback_ = std::move(other.callback_);
        other.slot_ = nullptr;
    }
    return *this;
}

Slot::~Slot() { Reset(); }

void Slot::Reset() {
    // The slot goes first: sd-bus must not call a callback that is being freed.
    slot_ = sd_bus_slot_unref(slot_);
    callback_.reset();
}

// ---- Bus ----

Bus::Bus(std::shared_ptr<State> state) : state_(std::move(state)) {}
Bus::Bus(Bus&&) noexcept = default;
Bus& Bus::operator=(Bus&&) noexcept = default;
Bus::~Bus() = default;

Bus Bus::Session() {
    sd_bus* b = nullptr;
    const int r = sd_bus_open_user(&b);
    if (r < 0) ThrowErrno(r, "Cannot connect to the D-Bus session bus");
    auto s = std::make_shared<State>();
    s->bus = b;
    return Bus(std::move(s));
}

Bus Bus::Connect(const std::string& address) {
    sd_bus* b = nullptr;
    int r = sd_bus_new(&b);
    if (r < 0) ThrowErrno(r, "Cannot make a D-Bus connection");
    auto s = std::make_shared<State>();
    s->bus = b;
    r = sd_bus_set_address(b, address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(b, 1);
    if (r >= 0) r = sd_bus_start(b);
    if (r < 0) ThrowErrno(r, "Cannot connect to the D-Bus bus at \"" + address + "\"");
    return Bus(std::move(s));
}

sd_bus* Bus::Get() const { return state_ ? state_->bus : nullptr; }
bool Bus::Connected() const { return state_ && state_->connected && sd_bus_is_open(state_->bus) > 0; }

std::string Bus::UniqueName() const {
    const char* name = nullptr;
    if (!state_ || sd_bus_get_unique_name(state_->bus, &name) < 0 || !name) return "";
    return name;
}

Message Bus::NewCall(const char* destination, const char* path, const char* interface, const char* member) {
    sd_bus_message* m = nullptr;
    const int r = sd_bus_message_new_method_call(Get(), &m, destination, path, interface, member);
    if (r < 0) ThrowErrno(r, std::string("Cannot make the D-Bus call ") + (member ? member : ""));
    return Message(m);
}

Message Bus::Call(Message& call, Timeout timeout) {
    if (!Connected()) throw EDBusError("org.freedesktop.DBus.Error.Disconnected", "The D-Bus connection is closed");
    ErrorHolder e;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call(Get(), call.Get(), static_cast<std::uint64_t>(timeout.count()), &e.error, &reply);
    if (r < 0) {
        const std::string what = std::string("D-Bus call ") + std::string(call.Interface()) + "." + std::string(call.Member());
        if (e.error.name)
            throw EDBusError(e.error.name, what + " failed: " + (e.error.message ? e.error.message : e.error.name));
        ThrowErrno(r, what + " failed");
    }
    return Message(reply);
}

Message Bus::Call(const char* destination, const char* path, const char* interface, const char* member, Timeout timeout) {
    Message call = NewCall(destination, path, interface, member);
    return Call(call, timeout);
}

Slot Bus::CallAsync(Message& call, Handler onReply, Timeout timeout) {
    if (!Connected()) throw EDBusError("org.freedesktop.DBus.Error.Disconnected", "The D-Bus connection is closed");
    Slot slot;
    slot.callback_ = std::make_unique<Slot::Callback>(Slot::Callback{state_, std::move(onReply), {}});
    const int r = sd_bus_call_async(Get(), &slot.slot_, call.Get(), OnMessage, slot.callback_.get(),
                                    static_cast<std::uint64_t>(timeout.count()));
    if (r < 0) ThrowErrno(r, "Cannot send the D-Bus call " + std::string(call.Member()));
    return slot;
}

Message Bus::NewSignal(const char* path, const char* interface, const char* member) {
    sd_bus_message* m = nullptr;
    const int r = sd_bus_message_new_signal(Get(), &m, path, interface, member);
    if (r < 0) ThrowErrno(r, std::string("Cannot make the D-Bus signal ") + (member ? member : ""));
    return Message(m);
}

void Bus::Send(Message& message) {
    if (!Connected()) throw EDBusError("org.freedesktop.DBus.Error.Disconnected", "The D-Bus connection is closed");
    const int r = sd_bus_send(Get(), message.Get(), nullptr);
    if (r < 0) ThrowErrno(r, "Cannot send the D-Bus message " + std::string(message.Member()));
}

Slot Bus::MatchSignal(const char* sender, const char* path, const char* interface, const char* member, Handler handler) {
    Slot slot;
    slot.callback_ = std::make_unique<Slot::Callback>(Slot::Callback{state_, std::move(handler), {}});
    const int r = sd_bus_match_signal(Get(), &slot.slot_, sender, path, interface, member, OnMessage, slot.callback_.get());
    if (r < 0) ThrowErrno(r, std::string("Cannot listen to the D-Bus signal ") + (member ? member : "(any)"));
    return slot;
}

Slot Bus::AddMatch(const std::string& rule, Handler handler) {
    Slot slot;
    slot.callback_ = std::make_unique<Slot::Callback>(Slot::Callback{state_, std::move(handler), {}});
    const int r = sd_bus_add_match(Get(), &slot.slot_, rule.c_str(), OnMessage, slot.callback_.get());
    if (r < 0) ThrowErrno(r, "Cannot add the D-Bus match \"" + rule + "\"");
    return slot;
}

Slot Bus::ServeObject(const char* path, MethodHandler handler, bool subtree) {
    Slot slot;
    slot.callback_ = std::make_unique<Slot::Callback>(Slot::Callback{state_, {}, std::move(handler)});
    const int r = subtree ? sd_bus_add_fallback(Get(), &slot.slot_, path, OnMethod, slot.callback_.get())
                          : sd_bus_add_object(Get(), &slot.slot_, path, OnMethod, slot.callback_.get());
    if (r < 0) ThrowErrno(r, std::string("Cannot serve the D-Bus object ") + (path ? path : ""));
    return slot;
}

Message Bus::NewReply(Message& call) {
    sd_bus_message* m = nullptr;
    const int r = sd_bus_message_new_method_return(call.Get(), &m);
    if (r < 0) ThrowErrno(r, "Cannot make the reply to " + std::string(call.Member()));
    return Message(m);
}

void Bus::ReplyError(Message& call, const char* name, const std::string& text) {
    const int r = sd_bus_reply_method_errorf(call.Get(), name, "%s", text.c_str());
    if (r < 0) ThrowErrno(r, "Cannot answer " + std::string(call.Member()));
}

void Bus::RequestName(const char* name) {
    const int r = sd_bus_request_name(Get(), name, 0);
    if (r < 0) ThrowErrno(r, std::string("Cannot own the D-Bus name ") + (name ? name : ""));
}

void Bus::JoinPump(Desktop& desktop) {
    if (!state_ || state_->watchId) return;
    state_->desktop = &desktop;
    state_->watchId = desktop.AddWatch(std::make_unique<BusWatch>(state_));
}

void Bus::Process() {
    if (state_) state_->process();
}

void Bus::SetDisconnectHandler(std::function<void(const std::string&)> handler) {
    if (state_) state_->onDisconnect = std::move(handler);
}

void Bus::SetErrorHandler(std::function<void(const std::string&)> handler) {
    if (state_) state_->onError = std::move(handler);
}

} // namespace vb::dbus
