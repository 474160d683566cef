#pragma once
// A form file as the tool reads it: the component tree, owned until the file object goes, and
// where each named object starts in the text, so that messages can name the line.
#include "platform/core/Object.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vb::tool {

class TFormFile {
public:
    // Reads the file with the form reader; its errors (EFOpenError, EReadError "file:line: ...")
    // pass through unchanged, and nothing read stays alive then.
    explicit TFormFile(std::string Path);
    ~TFormFile();
    TFormFile(const TFormFile&) = delete;
    TFormFile& operator=(const TFormFile&) = delete;

    TComponent* Root() const { return root_.get(); }
    const std::string& Path() const { return path_; }

    // The line on which the object Name begins (names compare without regard to case); the root
    // object's line when no object has that name.
    int LineOf(std::string_view Name) const;
    // "file:line: " for messages about the object Name.
    std::string Where(std::string_view Name) const;

private:
    std::string path_;
    std::unique_ptr<TComponent> root_;
    int rootLine_ = 1;
    std::map<std::string, int> lines_; // lower-case names
};

// Reads a form file and writes it back in normal form. Raises the reader's errors.
std::string ResaveFormFile(const std::string& Path);

} // namespace vb::tool
