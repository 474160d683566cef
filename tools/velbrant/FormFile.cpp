/*
 * Builds the component tree of a form file and keeps what the tool needs around it: object lines
 * for messages, unbound methods, skipped items and the names to write back. All the constructors
 * go through readOptions, whose callbacks fill these members while the reader runs. Resaving reads
 * a file this way, then writes the tree with the kept names, and puts file and line in front of
 * writing errors.
 */
#include "tools/velbrant/FormFile.h"

#include "components/Velbrant.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormText.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Properties.h"

#include <new>
#include <ostream>
#include <sstream>

namespace vb::tool {

// From the text, the reader parses each line as it comes to it, so that what the text takes
// beside the components is a few bytes a line.
TFormFile::TFormFile(std::string Path, bool Lenient, std::ostream* Warnings)
    : path_(std::move(Path)), lenient_(Lenient), warnings_(Warnings) {
    const std::string text = ReadFileText(path_);
    root_.reset(ReadComponentFromText(text, path_, nullptr, readOptions()));
    flushWarnings();
}

void TFormFile::flushWarnings() {
    // The buffer is cleared even without a stream. The constructors that take a stream flush once
    // more after reading, since the last piece is usually below the size that triggers a write.
    if (warnings_ && !pendingWarnings_.empty()) warnings_->write(pendingWarnings_.data(), static_cast<std::streamsize>(pendingWarnings_.size()));
    pendingWarnings_.clear();
}

TFormFile::TFormFile(std::string Path, std::string_view Text, bool Lenient, std::ostream* Warnings)
    : path_(std::move(Path)), lenient_(Lenient), warnings_(Warnings) {
    root_.reset(ReadComponentFromText(Text, path_, nullptr, readOptions()));
    flushWarnings();
}

TFormFile::TFormFile(std::string Path, const TFormObject& Tree, bool Lenient) : path_(std::move(Path)), lenient_(Lenient) {
    rootLine_ = Tree.line;
    root_.reset(ReadComponentFromTree(Tree, path_, nullptr, readOptions()));
}

TFormFile::TFormFile(std::string Path, TFormObject&& Tree, bool Lenient) : path_(std::move(Path)), lenient_(Lenient) {
    read(std::move(Tree));
}

void TFormFile::read(TFormObject&& Tree) {
    // The line is taken before the tree is moved into the reader, which uses it up.
    rootLine_ = Tree.line;
    root_.reset(ReadComponentFromTree(std::move(Tree), path_, nullptr, readOptions()));
}

// The callbacks capture this and fill members during the read, so the options must not outlive the
// object.
TReadOptions TFormFile::readOptions() {
    RegisterVelbrantClasses();
    TReadOptions options;
    options.AllowUnboundMethods = true;
    options.OnUnboundMethod = [this](const TUnboundMethod& m) { unbound_.push_back(m); };
    options.UnregisteredRootAsForm = true;
    options.KeptNames = &kept_;
    options.Lenient = lenient_;
    options.OnSkipped = [this](const TSkippedItem& item) {
        if (!warnings_) {
            skipped_.push_back(item);
            return;
        }
        // Written in pieces of some kilobytes: standard error writes each output at once.
        pendingWarnings_ += SkippedWarning(item);
        pendingWarnings_ += '\n';
        // The limit is 65536 bytes; a warning is appended whole before the test, so a piece can be
        // somewhat longer.
        if (pendingWarnings_.size() >= 1 << 16) flushWarnings();
    };
    // Each object's line is noted as the reader comes to it.
    options.OnObject = [this](const TFormObject& node) {
        // The first object reported is the root, so an empty list marks it. Names are stored end
        // to end: after "Form1" and "Menu" the second entry has offset 5 and length 4.
        if (lines_.empty()) rootLine_ = node.line;
        lines_.push_back({static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(node.name.size()), node.line});
        names_ += node.name;
    };
    return options;
}

TFormFile::~TFormFile() = default;

int TFormFile::LineOf(std::string_view Name) const {
    // A linear search in text order, so the first of several equal names wins.
    for (const NameLine& l : lines_)
        if (SameIdent(std::string_view(names_).substr(l.offset, l.length), Name)) return l.line;
    return rootLine_;
}

std::string TFormFile::Where(std::string_view Name) const { return path_ + ":" + std::to_string(LineOf(Name)) + ": "; }

std::string UnboundMethodWarning(const TUnboundMethod& Method) {
    return Method.FileName + ":" + std::to_string(Method.Line) + ": warning: method " + Method.Method +
           " is not bound; " + Method.Property + " stays empty";
}

std::string SkippedWarning(const TSkippedItem& Item) {
    return Item.FileName + ":" + std::to_string(Item.Line) + ": skipped " + Item.What;
}

std::string ResaveFormFile(const std::string& Path) {
    std::ostringstream none; // a strict read skips nothing
    return ResaveFormFile(Path, false, none);
}

std::string ResaveFormFile(const std::string& Path, bool Lenient, std::ostream& Err) {
    TFormFile file(Path, Lenient, &Err);
    // Errors of writing name the file, and the line of the object when there is one.
    try {
        return WriteComponent(file.Root(), file.KeptNames());
    } catch (const EWriteOutOfMemory& e) {
        // Only this error carries the name of the component being written; the two handlers below
        // use the root's line instead.
        throw EWriteOutOfMemory(file.Where(e.ComponentName()) + e.Message(), e.ComponentName());
    } catch (const EWriteError& e) {
        throw EWriteError(file.Where(file.Root()->Name()) + e.Message());
    } catch (const std::bad_alloc&) {
        throw EWriteOutOfMemory(file.Where(file.Root()->Name()) + "Out of memory writing the form text", file.Root()->Name());
    }
}

} // namespace vb::tool
