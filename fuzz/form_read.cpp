// Feeds arbitrary bytes to the form reader, with the framework's classes and the bar menu
// components registered. A file that reads must write back to text that reads again and writes
// identically, unless its pictures make a text larger than a form file may be, which the writer
// refuses; a file that does not read must raise EReadError and nothing else.
// With VB_FUZZ_SHOW set, the reader's error for each input is printed (to check seed files).
#include "components/Velbrant.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormText.h"
#include "platform/forms/FormWriter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vb::RegisterVelbrantClasses();
    return 0;
}

namespace {

// A lenient read of what the strict one refused: written back with what it kept, the text must
// read leniently again and write the same.
void readLeniently(std::string_view text) {
    struct Lenient {
        vb::TKeptFormNames kept;
        std::unique_ptr<vb::TComponent> root;
        explicit Lenient(std::string_view text) {
            vb::TReadOptions options;
            options.Lenient = true;
            options.AllowUnboundMethods = true;
            options.UnregisteredRootAsForm = true;
            options.KeptNames = &kept;
            root.reset(vb::ReadComponentFromText(text, "lenient.vfm", nullptr, options));
        }
    };
    std::unique_ptr<Lenient> first;
    try {
        first = std::make_unique<Lenient>(text);
    } catch (const vb::EReadError&) {
        return;
    }
    std::string written;
    try {
        written = vb::WriteComponent(first->root.get(), first->kept);
    } catch (const vb::EWriteError& e) {
        if (e.Message().rfind("The form text would be ", 0) == 0) return;
        throw;
    }
    Lenient again(written);
    const std::string rewritten = vb::WriteComponent(again.root.get(), again.kept);
    if (rewritten != written) {
        std::fprintf(stderr, "a lenient resave changed on the second round:\n%s\n---\n%s\n", written.c_str(), rewritten.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<vb::TComponent> root;
    try {
        root.reset(vb::ReadComponentFromText(text, "fuzz.vfm", nullptr));
    } catch (const vb::EReadError& e) {
        if (std::getenv("VB_FUZZ_SHOW")) std::fprintf(stderr, "%s\n", e.what());
        readLeniently(text);
        return 0;
    }
    std::string first;
    try {
        first = vb::WriteComponent(root.get());
    } catch (const vb::EWriteError& e) {
        // A run-length picture within the pixel budget can still be too large to write out.
        if (e.Message().rfind("The form text would be ", 0) == 0) return 0;
        throw;
    }
    std::unique_ptr<vb::TComponent> again(vb::ReadComponentFromText(first, "first.vfm", nullptr));
    std::string second = vb::WriteComponent(again.get());
    if (first != second) {
        std::fprintf(stderr, "written text changed on the second round:\n%s\n---\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    // The syntax tree survives printing too.
    vb::TFormObject tree = vb::ParseFormText(first, "first.vfm");
    if (!(vb::ParseFormText(vb::PrintFormText(tree), "printed.vfm") == tree)) std::abort();
    return 0;
}
