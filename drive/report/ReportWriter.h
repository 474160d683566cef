#pragma once
// The tool's reports are written as they are walked, value by value, through a ReportWriter:
// JsonTextWriter turns them into the JSON text of the report file at once, with a buffer of a
// fixed size however long the report grows; JsonValueBuilder makes JSON values of them for
// callers in the same process. Both give the same report: the text is what the values print as
// with dump(2) (invalid UTF-8 replaced), byte for byte.
//
// A writer is used as a JSON document is read: BeginObject, then Key and a value for each
// member, End; BeginArray, the values, End. Misuse (a value without a key in an object, End
// with nothing open) is a fault of the caller's code and is not checked.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vb::report {

class ReportWriter {
public:
    virtual ~ReportWriter() = default;

    virtual void BeginObject() = 0;
    virtual void BeginArray() = 0;
    // Closes the innermost object or array.
    virtual void End() = 0;
    // The name of the next member of the object that is open.
    virtual void Key(std::string_view Name) = 0;

    virtual void Null() = 0;
    virtual void Bool(bool Value) = 0;
    virtual void Integer(std::int64_t Value) = 0;
    virtual void Unsigned(std::uint64_t Value) = 0;
    virtual void String(std::string_view Value) = 0;

    // A value of a C++ type, kept as JSON values keep it: bool, a signed or an unsigned number,
    // text, or null.
    template <class T>
    void Value(const T& V) {
        if constexpr (std::is_same_v<T, bool>)
            Bool(V);
        else if constexpr (std::is_same_v<T, std::nullptr_t>)
            Null();
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            Integer(V);
        else if constexpr (std::is_integral_v<T>)
            Unsigned(V);
        else
            String(std::string_view(V));
    }
    // A member of the object that is open.
    template <class T>
    void Member(std::string_view Name, const T& V) {
        Key(Name);
        Value(V);
    }
};

// Writes the report as JSON text, indented by two spaces, to Out. Text goes out in pieces of
// 64 KB; Finish writes the last piece and the final line end. Out's state tells whether writing
// failed.
class JsonTextWriter final : public ReportWriter {
public:
    explicit JsonTextWriter(std::ostream& Out);
    ~JsonTextWriter() override;
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;

    void BeginObject() override;
    void BeginArray() override;
    void End() override;
    void Key(std::string_view Name) override;
    void Null() override;
    void Bool(bool Value) override;
    void Integer(std::int64_t Value) override;
    void Unsigned(std::uint64_t Value) override;
    void String(std::string_view Value) override;

    // Ends the document with a line end and hands the rest of the text to Out.
    void Finish();

private:
    struct Level {
        bool object;
        bool empty;
    };
    void beforeValue();
    void begin(char Open, bool Object);
    void newLine();
    void quoted(std::string_view Text);
    void put(std::string_view Text) {
        buffer_.append(Text);
        if (buffer_.size() >= kFlushAt) flush();
    }
    void flush();

    static constexpr std::size_t kFlushAt = 1 << 16;
    std::ostream& out_;
    std::string buffer_;
    std::vector<Level> open_;
};

// Builds the report as JSON values.
class JsonValueBuilder final : public ReportWriter {
public:
    void BeginObject() override;
    void BeginArray() override;
    void End() override;
    void Key(std::string_view Name) override;
    void Null() override;
    void Bool(bool Value) override;
    void Integer(std::int64_t Value) override;
    void Unsigned(std::uint64_t Value) override;
    void String(std::string_view Value) override;

    // The document written so far.
    nlohmann::ordered_json Take() { return std::move(root_); }

private:
    nlohmann::ordered_json* put(nlohmann::ordered_json Value);

    nlohmann::ordered_json root_;
    std::vector<nlohmann::ordered_json*> open_;
    std::string key_;
};

// Hands every call to both writers.
class ReportTee final : public ReportWriter {
public:
    ReportTee(ReportWriter& A, ReportWriter& B) : a_(A), b_(B) {}
    void BeginObject() override { a_.BeginObject(), b_.BeginObject(); }
    void BeginArray() override { a_.BeginArray(), b_.BeginArray(); }
    void End() override { a_.End(), b_.End(); }
    void Key(std::string_view Name) override { a_.Key(Name), b_.Key(Name); }
    void Null() override { a_.Null(), b_.Null(); }
    void Bool(bool Value) override { a_.Bool(Value), b_.Bool(Value); }
    void Integer(std::int64_t Value) override { a_.Integer(Value), b_.Integer(Value); }
    void Unsigned(std::uint64_t Value) override { a_.Unsigned(Value), b_.Unsigned(Value); }
    void String(std::string_view Value) override { a_.String(Value), b_.String(Value); }

private:
    ReportWriter& a_;
    ReportWriter& b_;
};

} // namespace vb::report
