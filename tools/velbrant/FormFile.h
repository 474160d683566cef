#pragma once
// A form file as the tool reads it: the component tree, owned until the file object goes, and
// where each named object starts in the text, so that messages can name the line.
//
// The tool has no form classes of its own, so it reads leniently what only the file's own
// program could bind: event methods stay empty (each one is kept, to be warned about and written
// back), and a root of a form class that is not registered is read as a plain TForm whose class
// name is kept for writing. Everything else is as strict as the reader always is.
#include "platform/core/Object.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormText.h"
#include "platform/forms/FormWriter.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vb::tool {

class TFormFile {
public:
    // Reads the file with the form reader; its errors (EFOpenError, EReadError "file:line: ...")
    // pass through unchanged, and nothing read stays alive then.
    // Lenient reads what this program has no class or property for as stand-ins and skipped
    // lines (TReadOptions::Lenient), each told in Skipped(), or with Warnings written there
    // (SkippedWarning) as the reader tells it and not kept: a file may skip millions.
    explicit TFormFile(std::string Path, bool Lenient = false, std::ostream* Warnings = nullptr);
    // The same from text in memory; Path only names it in messages.
    TFormFile(std::string Path, std::string_view Text, bool Lenient = false, std::ostream* Warnings = nullptr);
    // The same from the tree that ParseFormText made of the file's text; the tree is used up
    // (freed as it is read) when it is given away.
    TFormFile(std::string Path, const TFormObject& Tree, bool Lenient = false);
    TFormFile(std::string Path, TFormObject&& Tree, bool Lenient = false);
    ~TFormFile();
    TFormFile(const TFormFile&) = delete;
    TFormFile& operator=(const TFormFile&) = delete;

    TComponent* Root() const { return root_.get(); }
    const std::string& Path() const { return path_; }

    // The events left empty because their methods could not be bound, in file order.
    const std::vector<TUnboundMethod>& UnboundMethods() const { return unbound_; }
    // What a lenient read skipped, in line order.
    const std::vector<TSkippedItem>& Skipped() const { return skipped_; }
    // What writing the tree needs to give the file's method and class names back.
    const TKeptFormNames& KeptNames() const { return kept_; }

    // The line on which the object Name begins (names compare without regard to case); the root
    // object's line when no object has that name.
    int LineOf(std::string_view Name) const;
    // "file:line: " for messages about the object Name.
    std::string Where(std::string_view Name) const;

private:
    void read(TFormObject&& Tree);
    TReadOptions readOptions();

    std::string path_;
    std::unique_ptr<TComponent> root_;
    int rootLine_ = 1;
    // Each object's name and line in the order of the text, the names one after another in
    // names_; only messages look them up.
    struct NameLine {
        std::uint32_t offset;
        std::uint32_t length;
        int line;
    };
    std::string names_;
    std::vector<NameLine> lines_;
    std::vector<TUnboundMethod> unbound_;
    std::vector<TSkippedItem> skipped_;
    bool lenient_ = false;
    std::ostream* warnings_ = nullptr;
    std::string pendingWarnings_;
    void flushWarnings();
    TKeptFormNames kept_;
};

// "FILE:LINE: skipped property Items.Strings of ListBox1"
std::string SkippedWarning(const TSkippedItem& Item);

// "FILE:LINE: warning: method MnuNewClick is not bound; OnClick stays empty"
std::string UnboundMethodWarning(const TUnboundMethod& Method);


// Reads a form file and writes it back in normal form, with its method names and root class
// name as the file has them. Raises the reader's errors.
// Leniently, what was skipped is told on Err and written back unchanged.
std::string ResaveFormFile(const std::string& Path);
std::string ResaveFormFile(const std::string& Path, bool Lenient, std::ostream& Err);

} // namespace vb::tool
