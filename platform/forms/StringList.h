#pragma once
// TStrings: the lines of a list box, combo box, memo or radio group. In a form file the owner's
// list is stored as Items.Strings (Lines.Strings of a memo), a list of strings in file order;
// an empty list is not written. Every change raises OnChange once.
#include "platform/core/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class TStrings : public TPersistent {
    VB_CLASS(TStrings, TPersistent)
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    // Raises EListError "List index out of bounds (i)" outside [0, Count()).
    const std::string& Strings(int Index) const;
    void SetStrings(int Index, const std::string& Value);
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> Value);
    void Add(const std::string& Line);
    void Insert(int Index, const std::string& Line);
    void Delete(int Index);
    void Clear();
    // The first line equal to Text (case-insensitive), or -1.
    int IndexOf(std::string_view Text) const;
    // The lines joined by line breaks (each line ends with one); setting splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(std::string_view Value);
    // Copies another list's lines.
    void Assign(TPersistent* Source) override;

    std::function<void()> OnChange;

private:
    void changed() {
        if (OnChange) OnChange();
    }
    void check(int Index) const;
    std::vector<std::string> lines_;
};

} // namespace vb
