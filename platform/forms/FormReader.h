#pragma once
// Reading form files into component trees.
//
// Every component read carries csLoading from its creation until reading ends. Nested objects are
// created by class name, owned by the root and placed in the object they are nested in (menu
// items in their menu). Component references and event methods are resolved by name after the
// whole text has been read; then Loaded runs on every component read, the root first, in creation
// order. Bad input raises EReadError "<file>:<line>: <what is wrong>", and every component created
// by the failed read is destroyed again. A read has budgets for the pixels its pictures decode to
// and its windows cover (TReadOptions), so that a small file cannot claim gigabytes.
#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"
#include "platform/forms/FormWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vb {

class TApplication;
class TForm;

// An event method named in a file that the root's class does not publish.
struct TUnboundMethod {
    std::string FileName;
    int Line = 0;
    std::string Component; // the component's name; empty for one without a name
    std::string Property;  // the event's dotted key in registered spelling: OnClick
    std::string Method;    // the method name as the file spells it
};

// Something a lenient read went past: "class TStatusBar of StatusBar1: read as a stand-in",
// "property Items.Strings of ListBox1", "reference to ImageList1 in MainMenu1.Images, which is a
// stand-in". Tools print it as "FILE:LINE: skipped WHAT".
struct TSkippedItem {
    std::string FileName;
    int Line = 0;
    std::string What;
};

// How a read treats what a program without the file's own form class cannot bind. By default
// everything is strict, as with the overloads without options.
struct TReadOptions {
    // Leave events whose method the root's class does not publish empty instead of failing. A
    // method that exists with another parameter list, a reference to another form's method and
    // every other fault still fail.
    bool AllowUnboundMethods = false;
    // Called once for each such event, in file order, after the read has succeeded.
    std::function<void(const TUnboundMethod&)> OnUnboundMethod;
    // Read a root whose class is not registered as a plain TForm. Reading into an existing root
    // allows it when the root is a TForm.
    bool UnregisteredRootAsForm = false;
    // When set, receives the names of unbound methods and the class name of a root read as a
    // TForm, so that WriteComponent(root, *KeptNames) writes them back. Filled only on success.
    TKeptFormNames* KeptNames = nullptr;
    // Read what this program has no class or property for instead of failing: an object of an
    // unknown class becomes a stand-in (StandIn.h) that keeps its name, lines and children (a
    // control stand-in, with its place and size, when it has a size and stands in a control); a
    // property line no class here has is skipped, and kept in KeptNames for writing back; a
    // reference to a stand-in from a property that takes another class reads as none and is
    // kept likewise. Everything else is as strict as without it.
    bool Lenient = false;
    // Called once for each thing skipped, in line order, after the read has succeeded.
    std::function<void(const TSkippedItem&)> OnSkipped;
    // Called with each object of the tree as the reader comes to it, in the order of the text,
    // before its lines are read.
    std::function<void(const TFormObject&)> OnObject;
    // The pixels that all pictures of the file together may decode to (bitmaps, image lists), and
    // that all its controls and forms together may cover (each side counted up to the largest
    // window side). A real form stays far below either; a file that goes over is refused with
    // "pictures in this file need more than N pixels" or "windows in this file need more than N
    // pixels" at the line where it went over, before the pixels are allocated. The windows are bounded
    // twice: at the sizes the file gives, and at those the controls have once laid out (Align,
    // Anchors, scaling to the screen, AutoSize), before any of their windows is made.
    std::int64_t MaxPicturePixels = kDefaultReadPixels;
    std::int64_t MaxWindowPixels = kDefaultReadPixels;

    // 64 Mi pixels: one 8192 x 8192 picture, or window.
    static constexpr std::int64_t kDefaultReadPixels = std::int64_t{64} << 20;
};

// Reads a form description into Root. The text's root class must be Root's class or one of its
// registered ancestors. On failure the components created so far are destroyed; Root keeps the
// properties read until then and is no longer loading.
void ReadComponent(TComponent* Root, std::string_view Text, std::string_view FileName);
void ReadComponent(TComponent* Root, std::string_view Text, std::string_view FileName, const TReadOptions& Options);

// Creates the root component of the text's class, owned by Owner (may be null), and reads it.
// Nothing stays alive when reading fails.
TComponent* ReadComponentFromText(std::string_view Text, std::string_view FileName, TComponent* Owner);
TComponent* ReadComponentFromText(std::string_view Text, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options);

// The same from the tree that ParseFormText made of a text, for a caller that wants the tree too
// (the lines where objects begin, say); the text is parsed once.
TComponent* ReadComponentFromTree(const TFormObject& Tree, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options);
// The same from a tree that the reader may use up: each object's lines and nested objects are
// freed as soon as they are read (the root object keeps its own name, class and line).
TComponent* ReadComponentFromTree(TFormObject&& Tree, std::string_view FileName, TComponent* Owner,
                                  const TReadOptions& Options);

// The same from a file; raises EFOpenError when the file cannot be read.
TComponent* ReadComponentFromFile(const std::string& Path, TComponent* Owner);
TComponent* ReadComponentFromFile(const std::string& Path, TComponent* Owner, const TReadOptions& Options);
void ReadComponentFile(TComponent* Root, const std::string& Path);

// Typed forms of the above: raises EReadError when the file's root is not a T.
template <class T>
T* ReadComponentFromFileAs(const std::string& Path, TComponent* Owner) {
    TComponent* c = ReadComponentFromFile(Path, Owner);
    if (T* t = As<T>(c)) return t;
    delete c;
    throw EReadError(Path + ":1: The root object is not a " + T::StaticClassName());
}

// Reads a form file whose root is a TForm (or a registered form class); raises EReadError when
// the root is anything else.
TForm* CreateFormFromFile(const std::string& Path, TComponent* Owner);

// The whole content of a form file (at most the 64 MiB that a form text may have); raises
// EFOpenError for a file that cannot be read, is not a regular file, or is larger.
std::string ReadFileText(const std::string& Path);

// Form descriptions built into the program (see cmake/VelbrantEmbed.cmake). The build's
// embedding step registers each embedded file at start-up under the name it was built from.
bool RegisterFormResource(const char* Name, const char* Text, std::size_t Size);
// The built-in description whose root object has the class ClassName; empty when there is none.
struct TFormResource {
    std::string Name;
    std::string_view Text;
};
const TFormResource* FindFormResource(std::string_view ClassName);

// Reads the built-in description of Root's class into Root. Returns false, reading nothing,
// when the program has no description of that class.
bool ReadFormResource(TComponent* Root);

// Makes App.CreateForm read the built-in description of each new form's class (ReadFormResource).
void UseBuiltInFormDescriptions(TApplication& App);

} // namespace vb
