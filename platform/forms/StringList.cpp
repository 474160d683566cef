/*
 * Keeps an ordered list of text lines in one vector and calls OnChange, if a handler is set, after
 * the vector has been altered. Access by index is checked first and throws before anything is
 * touched. SetText() and Assign() have the whole new list ready before they hand it to SetLines(),
 * so a bulk change notifies once.
 */
#include "platform/forms/StringList.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/forms/Properties.h"

namespace vb {

void TStrings::check(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
}

const std::string& TStrings::Strings(int Index) const {
    check(Index);
    return lines_[static_cast<std::size_t>(Index)];
}

void TStrings::SetStrings(int Index, const std::string& Value) {
    check(Index);
    lines_[static_cast<std::size_t>(Index)] = Value;
    changed();
}

void TStrings::SetLines(std::vector<std::string> Value) {
    lines_ = std::move(Value);
    changed();
}

void TStrings::Add(const std::string& Line) {
    lines_.push_back(Line);
    changed();
}

void TStrings::Insert(int Index, const std::string& Line) {
    // Index may equal Count() here, which check() would refuse: with 3 lines, 3 appends and 4
    // throws.
    if (Index < 0 || Index > Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    lines_.insert(lines_.begin() + Index, Line);
    changed();
}

void TStrings::Delete(int Index) {
    check(Index);
    lines_.erase(lines_.begin() + Index);
    changed();
}

void TStrings::Clear() {
    // Clearing an empty list changes nothing, so OnChange stays silent.
    if (lines_.empty()) return;
    lines_.clear();
    changed();
}

int TStrings::IndexOf(std::string_view Text) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (SameIdent(lines_[i], Text)) return static_cast<int>(i);
    return -1;
}

std::string TStrings::Text() const {
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += '\n';
    }
    return out;
}

void TStrings::SetText(std::string_view Value) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < Value.size(); ++i)
        if (Value[i] == '\r' || Value[i] == '\n') {
            lines.emplace_back(Value.substr(start, i - start));
            // Steps over the LF of a CR LF pair, which would otherwise count as a second break and
            // add an empty line.
            if (Value[i] == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
            start = i + 1;
        }
    // Text that ends in a break adds no empty last line, which matches Text() ending each line
    // with one.
    if (start < Value.size()) lines.emplace_back(Value.substr(start));
    SetLines(std::move(lines));
}

void TStrings::Assign(TPersistent* Source) {
    if (auto* s = As<TStrings>(Source)) {
        SetLines(s->lines_);
        return;
    }
    TPersistent::Assign(Source);
}

} // namespace vb
