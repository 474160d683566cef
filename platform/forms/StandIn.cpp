#include "platform/forms/StandIn.h"

#include "platform/forms/private/FrameworkClasses.h"
#include "platform/forms/Properties.h"

#include <algorithm>

namespace vb {

void TStandInData::addNested(TComponent* self, TComponent* child) {
    child->FreeNotification(self); // first: a nested component is never kept without it
    nested_.push_back(child);
}

void TStandInData::removeNested(TComponent* child) {
    nested_.erase(std::remove(nested_.begin(), nested_.end(), child), nested_.end());
}

TStandInComponent::TStandInComponent(TComponent* AOwner) : TComponent(AOwner) {}
TStandInComponent::~TStandInComponent() = default;

void TStandInComponent::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        removeNested(AComponent);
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

void RegisterStandInClasses(TClassRegistry& r) {
    // The writer writes a stand-in's own lines; the children are the ones nested in it.
    auto nested = [](TComponent* self, TComponent*, const TClassInfo::ChildProc& proc) {
        const std::vector<TComponent*> children = StandInDataOf(self)->NestedComponents();
        for (TComponent* child : children) proc(child);
    };
    r.Register<TStandInComponent, TComponent>().Children(nested).ParentSetter([](TComponent* child, TComponent* parent) {
        if (auto* standIn = As<TStandInComponent>(parent)) static_cast<TStandInComponent*>(child)->SetParentStandIn(standIn);
    });
    r.Register<TStandInControl, TCustomControl>().Children(nested);
}

} // namespace vb
