#pragma once
// Writing component trees as form files.
//
// Each object's stored properties are written in declared order; a property equal to its
// default is left out, one without a default always written. Owned persistent objects appear as
// their own properties under dotted keys (Font.Name), component references by name, events by
// the name of the root's published method (not at all when empty or bound to anything else),
// binary data as hexadecimal, and child components as nested objects in order. Writing the same
// tree twice gives the same text, and reading the text back gives an equal tree.
#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"
#include "platform/forms/FormText.h"

#include <deque>
#include <map>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

namespace vb {

// What a read kept of a file that the components themselves cannot hold, so that writing them
// gives the file's text back: the names of event methods that could not be bound (the events stay
// empty), the class name of a root whose class is not registered and that was read as a plain
// TForm, the `inherited` keyword and child order index of an object's header, and, from a lenient
// read, the property lines it skipped. The reader fills it (TReadOptions::KeptNames); the writer
// takes it as an argument. Components are known by address: call Forget before destroying one
// while the names are still used.
class TKeptFormNames {
public:
    // Key is the event's dotted key in registered spelling ("OnClick", "Bar.OnDraw").
    void KeepMethod(const TComponent* Component, std::string Key, std::string Method);
    // The kept method name, or null.
    const std::string* Method(const TComponent* Component, std::string_view Key) const;
    std::size_t MethodCount() const { return methodCount_; }

    // One root's class is kept; a null Root keeps none.
    void KeepRootClass(const TComponent* Root, std::string ClassName);
    // The class name kept for Root, or null.
    const std::string* RootClass(const TComponent* Root) const;

    // `inherited Name: TClass [2]`: the keyword (when Inherited) and the index of the header.
    void KeepHeader(const TComponent* Component, bool Inherited, std::optional<std::int64_t> ChildIndex);
    bool Inherited(const TComponent* Component) const;
    std::optional<std::int64_t> ChildIndex(const TComponent* Component) const;

    // A property line that a lenient read skipped, with the key of the line before it in the
    // component's block (empty when it came first), so that it is written back in its place.
    // The lines are kept as text, some bytes each however many there are.
    void KeepSkipped(const TComponent* Component, std::string_view After, const TFormProperty& Property);
    // The same from the line's text as a form file has it ("Font.Quality = fqClearType"); the
    // text must be one property line that the reader took.
    void KeepSkippedText(const TComponent* Component, std::string_view After, std::string_view Line);
    struct TSkipped {
        std::string After;
        TFormProperty Property;
    };
    // The lines kept for Component, in the order kept; empty when there are none.
    std::vector<TSkipped> Skipped(const TComponent* Component) const;
private:
    struct TKept;

public:
    // The same one line at a time, so that a writer need not hold them all parsed: Line(I) is
    // the I-th line kept, AfterIndex(I) the index among the distinct keys Key(K) of the key it
    // follows. The view lasts while the names are not changed.
    class TSkippedLines {
    public:
        std::size_t Count() const;
        std::size_t KeyCount() const;
        std::string_view Key(std::size_t K) const;
        std::size_t AfterIndex(std::size_t I) const;
        TFormProperty Line(std::size_t I) const;

    private:
        friend class TKeptFormNames;
        const TKept* kept_ = nullptr;
    };
    TSkippedLines SkippedLines(const TComponent* Component) const;

    void Forget(const TComponent* Component);
    void Clear();
    bool Empty() const { return components_.empty() && !rootClassOf_; }

private:
    struct TKept {
        TKept() = default;
        TKept(const TKept&) = delete; // the index views the keys of this one
        TKept& operator=(const TKept&) = delete;
        std::map<std::string, std::string, std::less<>> methods;
        bool inherited = false;
        std::optional<std::int64_t> childIndex;
        // The skipped lines' text one after another, where each begins, and the index of the
        // key it follows among the distinct keys. The keys stay where they were put, so that
        // the index by spelling can view them.
        std::string skippedText;
        std::vector<std::uint32_t> skippedStarts;
        std::vector<std::uint32_t> skippedAfter;
        std::deque<std::string> afterKeys;
        std::map<std::string_view, std::uint32_t, std::less<>> afterIndex;
    };
    void keepSkippedText(const TComponent* Component, std::string_view After, std::string_view Line);
    const TKept* find(const TComponent* Component) const;

    std::map<const TComponent*, TKept> components_;
    std::size_t methodCount_ = 0;
    const TComponent* rootClassOf_ = nullptr;
    std::string rootClass_;
};

// Raised when memory runs out while a component's properties are written ("Out of memory writing
// Popup1.Bar.BarPicture.Picture.Data"); names the component, so that a caller can name its line.
class EWriteOutOfMemory : public EWriteError {
public:
    EWriteOutOfMemory(std::string AMessage, std::string Component)
        : EWriteError(std::move(AMessage)), component_(std::move(Component)) {}
    const char* ClassName() const noexcept override { return "EWriteOutOfMemory"; }
    const std::string& ComponentName() const { return component_; }

private:
    std::string component_;
};

// The tree that WriteComponent prints. Raises EWriteError for a class that is not registered.
TFormObject ComponentToFormObject(TComponent* Root);
// Raises EWriteError too for a text larger than the reader takes (TFormTextLimits::maxBytes).
std::string WriteComponent(TComponent* Root);
// Raises EFCreateError when the file cannot be written.
void WriteComponentFile(TComponent* Root, const std::string& Path);

// The same, writing back what a read kept in Kept: an empty event with a kept method name is
// written with that name, and a root with a kept class name under that name.
TFormObject ComponentToFormObject(TComponent* Root, const TKeptFormNames& Kept);
std::string WriteComponent(TComponent* Root, const TKeptFormNames& Kept);
void WriteComponentFile(TComponent* Root, const std::string& Path, const TKeptFormNames& Kept);

} // namespace vb
