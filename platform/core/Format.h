#pragma once
// Format: printf-style message formatting with the forms the library's messages use:
// %s, %d, %u, %x (lower), %X (upper), %% and an optional width, e.g. %4d, %-8s, %08X.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace vb {

class FormatArg {
public:
    FormatArg(int v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
    FormatArg(std::string v) : value_(std::move(v)) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}

    const std::variant<std::int64_t, std::string>& Value() const { return value_; }

private:
    std::variant<std::int64_t, std::string> value_;
};

// Raises EConvertError ("Format '%s' invalid or incompatible with argument") on a bad format.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

std::string IntToStr(std::int64_t value);

// A name or word from untrusted input as a message may quote it: at most 60 bytes of it, whole
// UTF-8 characters only, anything else that is not printable as '?', and "..." after a cut.
std::string ShortForMessage(std::string_view text);
// Parses a decimal or $-hexadecimal integer; raises EConvertError naming the text on failure.
std::int64_t StrToInt64(std::string_view text);
int StrToInt(std::string_view text);

} // namespace vb
