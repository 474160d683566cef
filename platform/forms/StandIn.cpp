#include "platform/forms/StandIn.h"

#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/Properties.h"
#include "platform/forms/private/CompactFormText.h"

#include <algorithm>
#include <limits>

namespace vb {

std::vector<TFormProperty> TStandInData::StoredProperties() const {
    std::vector<TFormProperty> properties;
    properties.reserve(starts_.size());
    for (const std::uint32_t start : starts_) properties.push_back(ParseFormPropertyAt(lines_, "stand-in lines", {start, 1}));
    return properties;
}

TFormProperty TStandInData::StoredProperty(std::size_t Index) const {
    // An Index past the last line throws std::out_of_range.
    return ParseFormPropertyAt(lines_, "stand-in lines", {starts_.at(Index), 1});
}

void TStandInData::SetStoredProperties(const std::vector<TFormProperty>& Value) {
    lines_.clear();
    starts_.clear();
    // Each property is printed anew here, as no original text comes with it.
    for (const TFormProperty& p : Value) AddStoredProperty(p);
}

void TStandInData::AddStoredProperty(const TFormProperty& Property, std::string_view Text) {
    // Declared outside the block because Text becomes a view of it and is used further down.
    std::string printed;
    if (Text.empty()) {
        printed = PrintFormProperty(Property);
        printed.pop_back(); // its line break
        Text = printed;
    }
    if (lines_.size() + Text.size() + 1 > std::numeric_limits<std::uint32_t>::max())
        throw EOutOfResources("Too many lines for a stand-in");
    // The start is the size before appending: "A = 1" and then "B = 2" start at 0 and 6, the line
    // break included.
    starts_.push_back(static_cast<std::uint32_t>(lines_.size()));
    lines_.append(Text).push_back('\n');
}

void TStandInData::addNested(TComponent* Self, TComponent* Child) {
    Child->FreeNotification(Self); // first: a nested component is never kept without it
    nested_.push_back(Child);
}

void TStandInData::removeNested(TComponent* Child) {
    // Drops each entry equal to Child and does nothing when there is none, so it can be called for
    // any removed component.
    nested_.erase(std::remove(nested_.begin(), nested_.end(), Child), nested_.end());
}

TStandInComponent::TStandInComponent(TComponent* AOwner) : TComponent(AOwner) {}
TStandInComponent::~TStandInComponent() = default;

void TStandInComponent::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        removeNested(AComponent);
        // Without this, HasParent would go on reporting a destroyed parent.
        if (AComponent == parentStandIn_) parentStandIn_ = nullptr;
    }
}

TStandInControl::TStandInControl(TComponent* AOwner) : TCustomControl(AOwner) {}
TStandInControl::~TStandInControl() = default;

void TStandInControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove) removeNested(AComponent);
}

TStandInData* StandInDataOf(TComponent* Component) {
    if (auto* c = As<TStandInComponent>(Component)) return c;
    if (auto* c = As<TStandInControl>(Component)) return c;
    return nullptr;
}

void RegisterStandInClasses(TClassRegistry& R) {
    // The writer writes a stand-in's own lines; the children are the ones nested in it.
    auto nested = [](TComponent* Self, TComponent*, const TClassInfo::ChildProc& Proc) {
        // A copy, so that the loop stays valid if Proc changes the nested list, for instance by
        // destroying a child.
        const std::vector<TComponent*> children = StandInDataOf(Self)->NestedComponents();
        for (TComponent* child : children) Proc(child);
    };
    R.Register<TStandInComponent, TComponent>().Children(nested).ParentSetter([](TComponent* Child, TComponent* Parent) {
        // Only a TStandInComponent is recorded as parent; for another kind of Parent this setter
        // does nothing.
        if (auto* standIn = As<TStandInComponent>(Parent)) static_cast<TStandInComponent*>(Child)->SetParentStandIn(standIn);
    });
    R.Register<TStandInControl, TCustomControl>().Children(nested);
}

} // namespace vb
