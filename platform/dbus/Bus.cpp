// The connection, its calls, matches, served objects and its place in the desktop's pump.
#include "platform/dbus/Bus.h"

#include "platform/windows/Desktop.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <bit>
#include <cerrno>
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

// Takes the negative errno that sd-bus functions return and lets sd-bus map it to a D-Bus error
// name, so that -EACCES becomes org.freedesktop.DBus.Error.AccessDenied. The text after the colon
// comes from strerror, which wants the positive number.
[[noreturn]] void ThrowErrno(int r, const std::string& what) {
    ErrorHolder e;
    sd_bus_error_set_errno(&e.error, r);
    throw EDBusError(e.error.name ? e.error.name : kFailed, what + ": " + std::strerror(-r));
}

} // namespace

// ---- Value ----

const Value& Value::Unwrapped() const {
    // Variants may be nested, so the loop goes down until it meets another type. A variant without
    // its one item is returned as it is, and the As methods then find no match for 'v'.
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
    // strchr also finds the terminating NUL, so a Value whose Type is 0 would pass as an integer
    // without the second test.
    if (std::strchr("nixh", v.Type) && v.Type) return v.Int;
    // Unsigned types are kept in UInt. A value above INT64_MAX has no signed form and gives
    // nullopt rather than a negative number.
    if (std::strchr("yqut", v.Type) && v.Type && v.UInt <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v.UInt);
    return std::nullopt;
}

std::optional<std::uint64_t> Value::AsUInt() const {
    const Value& v = Unwrapped();
    if (std::strchr("yqut", v.Type) && v.Type) return v.UInt;
    // The mirror of AsInt: a negative number gives nullopt instead of wrapping round to a huge
    // one.
    if (std::strchr("nixh", v.Type) && v.Type && v.Int >= 0) return static_cast<std::uint64_t>(v.Int);
    return std::nullopt;
}

// Integers are accepted too, but a 64-bit one beyond 2^53 may be rounded, as a double has no more
// bits for it.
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

// Looks a key up in a dictionary, which is an array of 'e' entries holding key and value. Keys
// that are not strings yield nullopt and so do not match; of equal keys the first wins. The result
// points into this Value and is valid only as long as it is unchanged. It may still be a variant,
// which the As methods unwrap.
const Value* Value::Find(std::string_view key) const {
    const Value& v = Unwrapped();
    if (v.Type != 'a') return nullptr;
    for (const Value& entry : v.Items)
        if (entry.Type == 'e' && entry.Items.size() == 2 && entry.Items[0].AsString() == key) return &entry.Items[1];
    return nullptr;
}

// ---- Message ----

Message::Message(sd_bus_message* message, bool adopt) : message_(message) {
    // With adopt the caller's reference passes to this object; otherwise the caller keeps its own
    // and a second one is taken. The destructor drops exactly one either way.
    if (message_ && !adopt) sd_bus_message_ref(message_);
}

Message::Message(Message&& other) noexcept : message_(other.message_) { other.message_ = nullptr; }

Message& Message::operator=(Message&& other) noexcept {
    // Without this test a self-assignment would drop the reference and then go on using the
    // message.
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
    // The 1 asks for the signature of the whole message, not just of the container being read, so
    // error texts show it in full wherever reading stopped.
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

// Turns a negative sd-bus result into an exception that names the member, the piece being read or
// written and the full signature. Zero and positive results pass.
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

// Reads one complete value at the message's read position and moves past it. Containers are
// entered, read by recursion until their end and left again, so an a{sv} becomes an 'a' holding
// 'e' items, each with a key and a 'v' that holds the real value. On an exception the read
// position stays where it was, possibly inside a container; Rewind goes back to the start.
Value ReadAt(sd_bus_message* m, const Message& owner) {
    char type = 0;
    const char* contents = nullptr;
    const int r = sd_bus_message_peek_type(m, &type, &contents);
    // 0 means that the current container or the message has no more values, which is an error here
    // because the caller asked for one.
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
            // The 0 asks about the container just entered; a 1 would ask about the whole message
            // and run past the container's end.
            const int end = sd_bus_message_at_end(m, 0);
            fail(end);
            if (end > 0) break;
            v.Items.push_back(ReadAt(m, owner));
        }
        fail(sd_bus_message_exit_container(m));
        break;
    }
    case SD_BUS_TYPE_BOOLEAN: {
        // sd-bus stores a boolean through a pointer to int, so a bool here would be written beyond
        // its size.
        int b = 0;
        fail(sd_bus_message_read_basic(m, type, &b));
        v.Bool = b != 0;
        break;
    }
    case SD_BUS_TYPE_BYTE: {
        // sd-bus writes through an untyped pointer as many bytes as the type has. Each case
        // therefore reads into a variable of exactly that width, and the assignment then widens it
        // with the right sign.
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
    // Only the descriptor's number is kept. The message still owns the descriptor, so it must be
    // duplicated if it is to outlive the message.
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
        // Copied, because s points into the message's own memory.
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

// The 1 asks about the whole message, so the end of an inner container does not count. Without a
// message there is nothing to read, which counts as the end.
bool Message::AtEnd() const { return !message_ || sd_bus_message_at_end(message_, 1) > 0; }

void Message::Rewind() {
    if (message_) check(sd_bus_message_rewind(message_, 1), "(start)");
}

Message& Message::Open(char type, const char* contents) {
    // For an array or a variant, contents is the signature of what goes inside. Containers must be
    // closed in the reverse order of opening before the message is sent.
    check(sd_bus_message_open_container(message_, type, contents), contents);
    return *this;
}

Message& Message::Close() {
    check(sd_bus_message_close_container(message_), ")");
    return *this;
}

// ---- SignalWriter ----

namespace {

// The wire format's numbers: the byte order mark, a signal, no reply expected, protocol 1, and
// the header fields a signal carries.
constexpr char kByteOrder = std::endian::native == std::endian::little ? 'l' : 'B';
constexpr char kTypeSignal = 4, kNoReplyExpected = 1, kProtocolVersion = 1;
constexpr char kFieldPath = 1, kFieldInterface = 2, kFieldMember = 3, kFieldSignature = 8;
// Offsets in the fixed start of a message: four single bytes at 0 to 3, then three 32-bit numbers.
// The first two are filled in by Queue, the third by Start.
constexpr std::size_t kBodyLengthAt = 4, kSerialAt = 8, kFieldsLengthAt = 12;
// Queued signals past this many bytes are written at once, whatever the pump does.
constexpr std::size_t kQueueLimit = 1u << 20;

// UTF-8 as D-Bus takes it: no NUL, no overlong forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(std::string_view text) {
    // The least code point for each count of continuation bytes. A smaller one is an overlong
    // form: C0 80 gives more = 1 and cp = 0, which is below 0x80 and refused.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) more = 1, cp = c & 0x1Fu;
        else if ((c & 0xF0) == 0xE0) more = 2, cp = c & 0x0Fu;
        else if ((c & 0xF8) == 0xF0) more = 3, cp = c & 0x07u;
        else return false;
        // The lead byte and its continuation bytes must all be there. E2 82 at the end of the text
        // leaves 2 bytes where more is 2, so it is refused before the loop could read past the
        // end.
        if (text.size() - i <= static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts with cp = 2, goes to 0x82 and
            // ends at 0x20AC, the euro sign.
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// Accepts "/" alone, or elements of letters, digits and underscores, each after a single slash.
// "/a/" fails on its last character and "/a//b" on the second slash in a row.
bool ValidObjectPath(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.size() == 1) return true;
    if (path.back() == '/') return false;
    char before = '/';
    for (const char c : path.substr(1)) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && (c != '/' || before == '/')) return false;
        before = c;
    }
    return true;
}

} // namespace

// Begins a new signal and drops what the writer held. The body is then appended by the other
// methods in the order the signature gives; nothing here compares the two, so that is up to the
// caller. A header built before is reused when all four names are the same.
SignalWriter& SignalWriter::Start(std::string_view path, std::string_view interface, std::string_view member, std::string_view signature) {
    bytes_.clear();
    bodyStart_ = 0;
    // The header depends on the four names alone (its lengths and serial are set when queued).
    const std::size_t keyLength = path.size() + interface.size() + member.size() + signature.size() + 3;
    // The key is the four names joined by three newlines: "/a", "b.c", "D" and "s" make 2 + 3 + 1
    // + 1 + 3 = 10 characters. Comparing the length first rules out most other signals cheaply,
    // and the loop then compares part by part without building a string.
    if (lastKey_.size() == keyLength && !lastHeader_.empty()) {
        std::string_view key = lastKey_;
        bool same = true;
        for (const std::string_view part : {path, interface, member, signature}) {
            same = same && key.substr(0, part.size()) == part && (key.size() == part.size() || key[part.size()] == '\n');
            key.remove_prefix(std::min(key.size(), part.size() + 1));
        }
        if (same) {
            bytes_ = lastHeader_;
            bodyStart_ = bytes_.size();
            return *this;
        }
    }
    if (!ValidObjectPath(path)) throw EDBusError(kInvalidArgs, "D-Bus signal: not an object path: \"" + std::string(path) + "\"");
    // The wire format gives a signature's length one byte, hence the limit of 255.
    if (interface.empty() || member.empty() || !ValidUtf8(interface) || !ValidUtf8(member) || signature.size() > 255)
        throw EDBusError(kInvalidArgs, "D-Bus signal: a bad interface, member or signature");
    bytes_ += kByteOrder;
    bytes_ += kTypeSignal;
    bytes_ += kNoReplyExpected;
    bytes_ += kProtocolVersion;
    // The three numbers hold their places now, because their values are known only later.
    put32(0);  // the body's length and the serial, set when it is queued
    put32(0);
    put32(0);  // the header fields' length, set below
    const std::size_t fields = bytes_.size();
    // A header field is a structure of a code and a variant: it starts on a multiple of 8, then
    // come the code, the variant's one-letter signature (length 1, letter, NUL) and the value.
    // With the path "/a" the first field starts at 16, its length is at 20 and its text ends at
    // 27, so the next field starts at 32.
    const auto field = [&](char code, char type, std::string_view value) {
        align(8);
        bytes_ += code;
        bytes_ += '\x01';
        bytes_ += type;
        bytes_ += '\0';
        if (type == 'g') putSignature(value);
        else putString(value);
    };
    field(kFieldPath, 'o', path);
    field(kFieldInterface, 's', interface);
    field(kFieldMember, 's', member);
    if (!signature.empty()) field(kFieldSignature, 'g', signature);
    // Measured before the padding below, since the length of the fields does not include the
    // padding that follows the last one.
    const auto length = static_cast<std::uint32_t>(bytes_.size() - fields);
    std::memcpy(&bytes_[kFieldsLengthAt], &length, sizeof length);
    // The body must start on a multiple of 8. This also lets align count from the start of the
    // message when it pads values in the body.
    align(8);
    bodyStart_ = bytes_.size();
    // Kept with body length and serial still 0. Queue fills those into bytes_ only, so the copy
    // stays usable for the next signal.
    lastHeader_ = bytes_;
    lastKey_.assign(path).append(1, '\n').append(interface).append(1, '\n').append(member).append(1, '\n').append(signature);
    return *this;
}

// Rounds the size up to a multiple of to and fills with zeros: at size 27, align(8) gives (27 + 7)
// / 8 * 8 = 32. A size that already fits stays.
void SignalWriter::align(std::size_t to) { bytes_.resize((bytes_.size() + to - 1) / to * to, '\0'); }

// Numbers go out in the machine's own byte order, which kByteOrder announces in the first byte of
// the message.
void SignalWriter::put32(std::uint32_t value) {
    align(4);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void SignalWriter::putString(std::string_view value) {
    // The length leaves out the closing NUL: "hi" is written as 2, then three bytes.
    put32(static_cast<std::uint32_t>(value.size()));
    bytes_.append(value);
    bytes_ += '\0';
}

void SignalWriter::putSignature(std::string_view value) {
    // Unlike a string, a signature has a one-byte length and needs no alignment. Start and Variant
    // have limited it to 255 before it gets here.
    bytes_ += static_cast<char>(value.size());
    bytes_.append(value);
    bytes_ += '\0';
}

SignalWriter& SignalWriter::String(std::string_view value) {
    if (!ValidUtf8(value)) throw EDBusError(kInvalidArgs, "D-Bus signal: a string that is not UTF-8");
    putString(value);
    return *this;
}

SignalWriter& SignalWriter::ObjectPath(std::string_view value) {
    if (!ValidObjectPath(value)) throw EDBusError(kInvalidArgs, "D-Bus signal: not an object path: \"" + std::string(value) + "\"");
    putString(value);
    return *this;
}

SignalWriter& SignalWriter::Int32(std::int32_t value) {
    put32(static_cast<std::uint32_t>(value));
    return *this;
}

// Writes only the signature of the variant; the value must follow at once through the method that
// fits it.
SignalWriter& SignalWriter::Variant(std::string_view signature) {
    if (signature.empty() || signature.size() > 255) throw EDBusError(kInvalidArgs, "D-Bus signal: a bad variant signature");
    putSignature(signature);
    return *this;
}

// A structure has no length or end mark on the wire, only its alignment to 8; its members simply
// follow.
SignalWriter& SignalWriter::Struct() {
    align(8);
    return *this;
}

SignalWriter& SignalWriter::EmptyArray(int alignment) {
    put32(0);
    // The padding up to the first element is due even when there is none, and it is not part of
    // the array's length. An array of structures or dictionary entries needs 8: a length that ends
    // at offset 20 is padded to 24. Anything but 8, 2 and 1 is taken as 4.
    align(alignment == 8 ? 8 : alignment == 2 ? 2 : alignment == 1 ? 1 : 4);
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
    // Signals queued by Queue, whole messages; Written of them are out already.
    std::string queued;
    // Moves forward after partial writes; queued is cleared only when all of it is out. The bytes
    // still waiting are therefore queued.size() - written.
    std::size_t written = 0;
    // Serials are only told apart within one connection, and both this queue and sd-bus number
    // messages on the same one.
    std::uint32_t serial = 0x80000000u;  // far from sd-bus's own, which count up from 1

    ~State() {
        // What is queued goes out if it can without waiting; the connection closes after it.
        if (connected && written < queued.size() && !(sd_bus_get_events(bus) & POLLOUT))
            if (const int fd = sd_bus_get_fd(bus); fd >= 0)
                [[maybe_unused]] const ssize_t n = ::send(fd, queued.data() + written, queued.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        // The watch leaves the pump before the descriptor it stands for is closed.
        leavePump();
        if (bus) sd_bus_close_unref(bus);
    }

    // Writes the queued signals; Wait: until all are out (before sd-bus writes a message of its
    // own, which must come after them). False when some are left or the connection was lost.
    bool writeQueued(bool wait) {
        // Goes on from written, which may be in the middle of a message: if 300 bytes are queued
        // and send takes 120, the next round offers the other 180. Nothing else may write to the
        // descriptor in between, or the stream would be torn.
        while (written < queued.size()) {
            if (!connected) return false;
            const int fd = sd_bus_get_fd(bus);
            if (fd < 0) return failWrite("the D-Bus connection has no descriptor to write to");
            // What sd-bus has queued itself was sent before these: it goes first, once the bus
            // takes something again (a bus that takes nothing for 5 s is given up).
            const int events = sd_bus_get_events(bus);
            if (events > 0 && (events & POLLOUT)) {
                if (!wait) return false;
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, 5000) <= 0) return failWrite("the D-Bus bus takes nothing more");
                if (const int r = sd_bus_flush(bus); r < 0) return failWrite(std::string("the D-Bus connection failed: ") + std::strerror(-r));
            }
            // MSG_NOSIGNAL makes a closed connection an EPIPE result instead of a SIGPIPE that
            // ends the process. MSG_DONTWAIT gives EAGAIN when the socket is full, so that the
            // wait is the limited poll below.
            const ssize_t n = ::send(fd, queued.data() + written, queued.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait) return false;
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, 5000) <= 0) return failWrite("the D-Bus bus takes nothing more");
                continue;
            }
            // A result of 0 sets no errno, so it is reported as a broken pipe.
            return failWrite(std::string("the D-Bus connection failed: ") + std::strerror(n < 0 ? errno : EPIPE));
        }
        queued.clear();
        written = 0;
        return true;
    }

    // Half a message may be out: the stream cannot go on.
    bool failWrite(const std::string& why) {
        sd_bus_close(bus);
        lost(why);
        return false;
    }

    void leavePump() {
        // The pointer is only compared here and is used only if that desktop is still the current
        // one. A watchId of 0 means that no pump has been joined.
        if (desktop && watchId && Desktop::Current() == desktop) desktop->RemoveWatch(watchId);
        desktop = nullptr;
        watchId = 0;
    }

    void lost(const std::string& why) {
        // Several paths can notice the same loss; this keeps the handler to one call for it.
        if (!connected) return;
        connected = false;
        leavePump();
        // Called last, when connected is already false and the watch is gone, so the handler sees
        // the state as it will stay.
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
        // Replies sd-bus writes while it works come after the signals queued before them.
        if (!writeQueued(true)) return;
        for (int i = 0; i < kMessagesPerTurn; ++i) {
            // A positive result means that something was done and there may be more, 0 that
            // nothing is waiting. Handlers run inside this call.
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0) {
                lost(std::string("the D-Bus connection failed: ") + std::strerror(-r));
                return;
            }
            if (r == 0) break;
            // A handler may have lost the connection itself, for instance by a call whose queued
            // signals could not be written.
            if (!connected) return;
        }
        if (sd_bus_is_open(bus) <= 0) lost("the D-Bus connection was closed");
    }
};

// What sd-bus gets as userdata. It lives on the heap behind a unique_ptr, so its address stays the
// same when the Slot is moved. The state is held weakly, so that a Slot does not keep the
// connection open. Either handler or method is set, depending on whether OnMessage or OnMethod is
// registered with it.
struct Slot::Callback {
    std::weak_ptr<Bus::State> state;
    Bus::Handler handler;
    Bus::MethodHandler method;
};

namespace {

// Takes matched signals as well as the replies to CallAsync; an error reply or a timeout arrives
// as a message for which IsError is true. Exceptions end here because they must not pass through
// the C code of sd-bus, and there is no caller to hand them to, so they are reported.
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

// A result of 1 tells sd-bus that the call is dealt with, 0 that it should look further and in the
// end answer with an error itself. A handler that returns true must therefore have seen to the
// reply. An exception becomes the error reply, and an EDBusError keeps its own name in it.
int OnMethod(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* c = static_cast<Slot::Callback*>(userdata);
    if (sd_bus_message_is_method_call(m, nullptr, nullptr) <= 0) return 0;
    try {
        Message call(m, false);
        return c->method && c->method(call) ? 1 : 0;
    } catch (const EDBusError& e) {
        // The text goes through "%s" because a percent sign in it would otherwise be read as a
        // format.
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
    // The desktop owns this watch, so it holds the state weakly: staying in the pump does not keep
    // a connection alive that no Bus uses any more.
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
        // Queued signals: the wait ends as soon as they can be written.
        const int queued = s && s->written < s->queued.size() ? POLLOUT : 0;
        // When sd-bus names no events or fails, incoming data is still waited for.
        return static_cast<short>((e > 0 ? e : POLLIN) | queued);
    }
    int TimeoutMs() const override {
        auto s = state_.lock();
        std::uint64_t due = 0;
        // due is an absolute time in microseconds on the monotonic clock, and UINT64_MAX means no
        // deadline. -1 tells the pump the same.
        if (!s || !s->connected || sd_bus_get_timeout(s->bus, &due) < 0 || due == UINT64_MAX) return -1;
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
        if (due <= now) return 0;
        // Rounded up: 1500 µs left give (1500 + 999) / 1000 = 2 ms. Rounding down would wake the
        // pump just before the deadline, to find nothing due.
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

// The callback moves along with the slot, and its address, which sd-bus holds, does not change.
Slot::Slot(Slot&& other) noexcept : slot_(other.slot_), callback_(std::move(other.callback_)) { other.slot_ = nullptr; }

Slot& Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        // The old registration ends before the new one is taken over; overwriting slot_ would
        // leave it in place with no owner.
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
// The connection closes with the last owner of the state. During process that may be its own local
// reference rather than a Bus.
Bus::~Bus() = default;

Bus Bus::Session() {
    sd_bus* b = nullptr;
    const int r = sd_bus_open_user(&b);
    if (r < 0) ThrowErrno(r, "Cannot connect to the D-Bus session bus");
    // From here on the State owns the connection and closes it.
    auto s = std::make_shared<State>();
    s->bus = b;
    return Bus(std::move(s));
}

Bus Bus::Connect(const std::string& address) {
    sd_bus* b = nullptr;
    int r = sd_bus_new(&b);
    if (r < 0) ThrowErrno(r, "Cannot make a D-Bus connection");
    // Made before the steps that can fail, so that a throw below frees the connection through
    // ~State.
    auto s = std::make_shared<State>();
    s->bus = b;
    r = sd_bus_set_address(b, address.c_str());
    // Makes sd-bus say hello to get a unique name, which has to be set before the start.
    // sd_bus_start does not wait for the answer, so a new connection can be open but not yet
    // ready; Queue checks for that.
    if (r >= 0) r = sd_bus_set_bus_client(b, 1);
    if (r >= 0) r = sd_bus_start(b);
    if (r < 0) ThrowErrno(r, "Cannot connect to the D-Bus bus at \"" + address + "\"");
    return Bus(std::move(s));
}

sd_bus* Bus::Get() const { return state_ ? state_->bus : nullptr; }
// Both are asked: connected falls when a loss is noticed here, while sd_bus_is_open knows what
// sd-bus has noticed itself.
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
    // Signals queued earlier go out first, so the receiver sees them before the call. The
    // connection is checked only afterwards, because this write may be what loses it.
    beforeWrite();
    if (!Connected()) throw EDBusError("org.freedesktop.DBus.Error.Disconnected", "The D-Bus connection is closed");
    ErrorHolder e;
    sd_bus_message* reply = nullptr;
    // Blocks until the reply, an error or the timeout. The count is handed over unconverted and
    // sd-bus reads it as microseconds, with 0 for its own default.
    const int r = sd_bus_call(Get(), call.Get(), static_cast<std::uint64_t>(timeout.count()), &e.error, &reply);
    if (r < 0) {
        const std::string what = std::string("D-Bus call ") + std::string(call.Interface()) + "." + std::string(call.Member());
        // When sd-bus has filled in the error, its name is kept so that the caller can tell causes
        // apart; otherwise the name comes from the errno.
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

// The returned Slot must be kept until the reply comes: destroying it cancels the call, and
// onReply is then not run.
Slot Bus::CallAsync(Message& call, Handler onReply, Timeout timeout) {
    beforeWrite();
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
    beforeWrite();
    if (!Connected()) throw EDBusError("org.freedesktop.DBus.Error.Disconnected", "The D-Bus connection is closed");
    const int r = sd_bus_send(Get(), message.Get(), nullptr);
    if (r < 0) ThrowErrno(r, "Cannot send the D-Bus message " + std::string(message.Member()));
}

// A null argument leaves that part of the match open. The handler runs from process for as long as
// the returned Slot lives.
Slot Bus::MatchSignal(const char* sender, const char* path, const char* interface, const char* member, Handler handler) {
    beforeWrite();
    Slot slot;
    slot.callback_ = std::make_unique<Slot::Callback>(Slot::Callback{state_, std::move(handler), {}});
    const int r = sd_bus_match_signal(Get(), &slot.slot_, sender, path, interface, member, OnMessage, slot.callback_.get());
    if (r < 0) ThrowErrno(r, std::string("Cannot listen to the D-Bus signal ") + (member ? member : "(any)"));
    return slot;
}

Slot Bus::AddMatch(const std::string& rule, Handler handler) {
    // Adding a match makes sd-bus send a call to the bus, so what is queued has to go first.
    beforeWrite();
    Slot slot;
    slot.callback_ = std::make_unique<Slot::Callback>(Slot::Callback{state_, std::move(handler), {}});
    const int r = sd_bus_add_match(Get(), &slot.slot_, rule.c_str(), OnMessage, slot.callback_.get());
    if (r < 0) ThrowErrno(r, "Cannot add the D-Bus match \"" + rule + "\"");
    return slot;
}

// With subtree the handler also gets calls for all paths below path, and has to look at the
// message's path to tell them apart. The registration is local to this process, so unlike a match
// it sends nothing and needs no beforeWrite.
Slot Bus::ServeObject(const char* path, MethodHandler handler, bool subtree) {
    Slot slot;
    slot.callback_ = std::make_unique<Slot::Callback>(Slot::Callback{state_, {}, std::move(handler)});
    const int r = subtree ? sd_bus_add_fallback(Get(), &slot.slot_, path, OnMethod, slot.callback_.get())
                          : sd_bus_add_object(Get(), &slot.slot_, path, OnMethod, slot.callback_.get());
    if (r < 0) ThrowErrno(r, std::string("Cannot serve the D-Bus object ") + (path ? path : ""));
    return slot;
}

// Only makes the message; the caller appends the results and passes it to Send.
Message Bus::NewReply(Message& call) {
    sd_bus_message* m = nullptr;
    const int r = sd_bus_message_new_method_return(call.Get(), &m);
    if (r < 0) ThrowErrno(r, "Cannot make the reply to " + std::string(call.Member()));
    return Message(m);
}

void Bus::ReplyError(Message& call, const char* name, const std::string& text) {
    beforeWrite();
    const int r = sd_bus_reply_method_errorf(call.Get(), name, "%s", text.c_str());
    if (r < 0) ThrowErrno(r, "Cannot answer " + std::string(call.Member()));
}

void Bus::RequestName(const char* name) {
    beforeWrite();
    // With flags of 0 the name is neither taken from another owner nor waited for: if someone has
    // it, sd-bus returns -EEXIST and this throws.
    const int r = sd_bus_request_name(Get(), name, 0);
    if (r < 0) ThrowErrno(r, std::string("Cannot own the D-Bus name ") + (name ? name : ""));
}

// sd-bus writes to the same descriptor, so a half-sent signal must be finished before it does. The
// result is not looked at: a loss shows in connected, which Call, CallAsync and Send check next.
void Bus::beforeWrite() {
    if (state_ && state_->written < state_->queued.size()) state_->writeQueued(true);
}

// Finishes the signal's header and adds the message to the queue, which is normally written later
// from process. Start must have been called on the writer, as the header is patched in place. The
// writer keeps its bytes, so queueing it again sends the same signal under a new serial.
void Bus::Queue(SignalWriter& signal) {
    if (!Connected()) throw EDBusError("org.freedesktop.DBus.Error.Disconnected", "The D-Bus connection is closed");
    State& s = *state_;
    // Nothing is written by hand before sd-bus has said hello: wait for it once.
    if (sd_bus_is_ready(s.bus) <= 0) {
        const int r = sd_bus_flush(s.bus);
        if (r < 0 || sd_bus_is_ready(s.bus) <= 0) ThrowErrno(r < 0 ? r : -ENOTCONN, "The D-Bus connection is not ready for signals");
    }
    std::string& m = signal.bytes_;
    // For a body of just the string "hi" this is 4 + 2 + 1 = 7.
    const auto body = static_cast<std::uint32_t>(m.size() - signal.bodyStart_);
    const std::uint32_t serial = s.serial;
    // After UINT32_MAX it returns to 0x80000000 rather than 0, which D-Bus forbids as a serial,
    // and so keeps to the upper half.
    s.serial = s.serial == UINT32_MAX ? 0x80000000u : s.serial + 1;
    std::memcpy(&m[kBodyLengthAt], &body, sizeof body);
    std::memcpy(&m[kSerialAt], &serial, sizeof serial);
    s.queued.append(m);
    // Waits for the bus to take everything, which bounds the memory used when signals are made
    // faster than they are read.
    if (s.queued.size() - s.written > kQueueLimit) s.writeQueued(true);
}

bool Bus::Queued() const { return state_ && state_->written < state_->queued.size(); }

void Bus::JoinPump(Desktop& desktop) {
    // A second call does nothing while the watch is there, so the connection is not dispatched
    // twice.
    if (!state_ || state_->watchId) return;
    state_->desktop = &desktop;
    state_->watchId = desktop.AddWatch(std::make_unique<BusWatch>(state_));
}

void Bus::Process() {
    if (state_) state_->process();
}

// Replaces the previous handler, and an empty one turns the notice off. A loss that has already
// happened is not reported again to a new handler.
void Bus::SetDisconnectHandler(std::function<void(const std::string&)> handler) {
    if (state_) state_->onDisconnect = std::move(handler);
}

// Receives the text of exceptions that leave signal and reply handlers; with an empty handler they
// go to standard error.
void Bus::SetErrorHandler(std::function<void(const std::string&)> handler) {
    if (state_) state_->onError = std::move(handler);
}

} // namespace vb::dbus
