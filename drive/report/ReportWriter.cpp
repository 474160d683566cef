/*
 * Turns a sequence of writer calls into JSON, either as text on a stream or as values in memory.
 * The text writer keeps a stack of open containers, which decides commas, line breaks and
 * indentation, and collects its output in a buffer that goes to the stream once it reaches
 * kFlushAt. The value builder keeps a stack of pointers into the document it is building and
 * remembers the last key for the next member. Calls must nest properly, and the text writer needs
 * Finish as its last call.
 */
#include "drive/report/ReportWriter.h"

#include <charconv>

namespace vb::report {

using json = nlohmann::ordered_json;

// ---- JsonTextWriter -------------------------------------------------------------------------

JsonTextWriter::JsonTextWriter(std::ostream& Out) : out_(Out) { buffer_.reserve(kFlushAt + 4096); }

// Does not flush: text still in the buffer reaches the stream only through Finish.
JsonTextWriter::~JsonTextWriter() = default;

void JsonTextWriter::flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

void JsonTextWriter::Finish() {
    buffer_ += '\n';
    flush();
    out_.flush();
}

void JsonTextWriter::newLine() {
    buffer_ += '\n';
    // Two spaces for each open container, so a member inside two of them starts after four.
    buffer_.append(open_.size() * 2, ' ');
}

// Every member and every element of an array stands on a line of its own, indented by its depth.
void JsonTextWriter::beforeValue() {
    if (open_.empty() || open_.back().object) return; // a member's key wrote its line already
    if (!open_.back().empty) buffer_ += ',';
    open_.back().empty = false;
    newLine();
}

void JsonTextWriter::begin(char Open, bool Object) {
    // Runs before the push, so that the bracket is placed by the rules of the container around it.
    beforeValue();
    buffer_ += Open;
    open_.push_back({Object, true});
}

void JsonTextWriter::BeginObject() { begin('{', true); }
void JsonTextWriter::BeginArray() { begin('[', false); }

void JsonTextWriter::End() {
    const Level level = open_.back();
    // Popped before newLine so that the closing bracket lines up with the parent's depth. An empty
    // container gets no line break and closes as "{}" or "[]".
    open_.pop_back();
    if (!level.empty) newLine();
    put(level.object ? "}" : "]");
}

// Writes the comma and the indentation for the whole member; the value that follows finds an
// object open, and beforeValue then adds nothing.
void JsonTextWriter::Key(std::string_view Name) {
    Level& level = open_.back();
    if (!level.empty) buffer_ += ',';
    level.empty = false;
    newLine();
    quoted(Name);
    buffer_ += ": ";
}

void JsonTextWriter::Null() {
    beforeValue();
    put("null");
}

void JsonTextWriter::Bool(bool Value) {
    beforeValue();
    put(Value ? "true" : "false");
}

void JsonTextWriter::Integer(std::int64_t Value) {
    beforeValue();
    // The longest 64-bit values take 20 characters, sign included, so to_chars has room enough. It
    // writes no terminating null, hence the length taken from end.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonTextWriter::Unsigned(std::uint64_t Value) {
    beforeValue();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonTextWriter::String(std::string_view Value) {
    beforeValue();
    quoted(Value);
    // quoted appends to the buffer directly, not through put, so the size is tested here.
    if (buffer_.size() >= kFlushAt) flush();
}

// Printable ASCII without quotes and backslashes stands as it is. Anything else (escapes, other
// scripts, bytes that are not UTF-8) is quoted by the JSON library itself, so that the text is
// exactly what its values print as.
void JsonTextWriter::quoted(std::string_view Text) {
    bool plain = true;
    for (const char c : Text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        buffer_ += '"';
        buffer_.append(Text);
        buffer_ += '"';
    } else {
        buffer_ += json(std::string(Text)).dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

// ---- JsonValueBuilder -----------------------------------------------------------------------

json* JsonValueBuilder::put(json Value) {
    // Stores the value in the innermost open container and returns its address, which the Begin
    // methods stack. Adding to a container may move its earlier children, but by then those are
    // closed and their pointers popped, so the stacked pointers stay valid while calls nest.
    if (open_.empty()) {
        root_ = std::move(Value);
        return &root_;
    }
    json& container = *open_.back();
    if (container.is_array()) {
        container.push_back(std::move(Value));
        return &container.back();
    }
    // A key used twice in one object replaces the first value here, whereas the text writer writes
    // both; keys must be unique for the two to agree.
    json& member = container[key_];
    member = std::move(Value);
    return &member;
}

void JsonValueBuilder::BeginObject() { open_.push_back(put(json::object())); }
void JsonValueBuilder::BeginArray() { open_.push_back(put(json::array())); }
void JsonValueBuilder::End() { open_.pop_back(); }
void JsonValueBuilder::Key(std::string_view Name) { key_.assign(Name); }
void JsonValueBuilder::Null() { put(nullptr); }
void JsonValueBuilder::Bool(bool Value) { put(Value); }
void JsonValueBuilder::Integer(std::int64_t Value) { put(Value); }
void JsonValueBuilder::Unsigned(std::uint64_t Value) { put(Value); }
void JsonValueBuilder::String(std::string_view Value) { put(std::string(Value)); }

} // namespace vb::report
