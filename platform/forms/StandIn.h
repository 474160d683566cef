#pragma once
// Stand-ins: what a lenient read (TReadOptions::Lenient) makes of an object whose class this
// program does not have. A stand-in keeps the object's class name, its property lines exactly as
// the file has them, and its children in order, so that writing it gives the object back; a
// control stand-in (for an object with a size) also takes its place and size, so that the form
// around it lays out and shows as it would. Stand-ins paint only their background.
#include "platform/core/Object.h"
#include "platform/forms/Control.h"
#include "platform/forms/FormText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// What both kinds hold.
class TStandInData {
public:
    const std::string& StoredClassName() const { return className_; }
    void SetStoredClassName(std::string Value) { className_ = std::move(Value); }
    // The property lines as read, written back unchanged. They are kept as text, some bytes a
    // line however many there are, and parsed again when asked for.
    std::vector<TFormProperty> StoredProperties() const;
    void SetStoredProperties(const std::vector<TFormProperty>& Value);
    // The same one line at a time, so that a writer need not hold them all parsed.
    std::size_t StoredPropertyCount() const { return starts_.size(); }
    TFormProperty StoredProperty(std::size_t Index) const;
    // Adds one line: its text as the file has it when given (one property line that the reader
    // took), else as Property prints.
    void AddStoredProperty(const TFormProperty& Property, std::string_view Text = {});
    // The components nested in the stand-in in the file, in order; a component leaves the list
    // when it is destroyed.
    const std::vector<TComponent*>& NestedComponents() const { return nested_; }

protected:
    void addNested(TComponent* Self, TComponent* Child);
    void removeNested(TComponent* Child);

private:
    std::string className_;
    std::string lines_;                  // the lines' text one after another
    std::vector<std::uint32_t> starts_;  // where each begins
    std::vector<TComponent*> nested_;
};

class TStandInComponent : public TComponent, public TStandInData {
    VB_CLASS(TStandInComponent, TComponent)
public:
    explicit TStandInComponent(TComponent* AOwner);
    ~TStandInComponent() override;
    // A stand-in nested in another stand-in has it for parent, so that it is written there.
    bool HasParent() const override { return parentStandIn_ != nullptr; }
    TComponent* GetParentComponent() const override { return parentStandIn_; }
    // Places Child in this stand-in (the reader calls it for each object nested in it).
    void AddNested(TComponent* Child) { addNested(this, Child); }
    void SetParentStandIn(TComponent* Value) { parentStandIn_ = Value; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* parentStandIn_ = nullptr;
};

class TStandInControl : public TCustomControl, public TStandInData {
    VB_CLASS(TStandInControl, TCustomControl)
public:
    explicit TStandInControl(TComponent* AOwner);
    ~TStandInControl() override;
    void AddNested(TComponent* Child) { addNested(this, Child); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

// The stand-in data of a component, or null when it is none.
TStandInData* StandInDataOf(TComponent* Component);

} // namespace vb
