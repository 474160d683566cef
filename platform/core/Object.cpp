#include "platform/core/Object.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <algorithm>
#include <cctype>

namespace vb {

void TPersistent::Assign(TPersistent* Source) {
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
    throw EConvertError(Format("Cannot assign a %s to a %s", {ClassNameOf(Source), std::string(ClassName())}));
}

bool IsValidIdent(const std::string& Ident) {
    if (Ident.empty()) return false;
    auto alpha = [](unsigned char c) { return std::isalpha(c) || c == '_'; };
    if (!alpha(static_cast<unsigned char>(Ident[0]))) return false;
    return std::all_of(Ident.begin(), Ident.end(), [&](char c) {
        return alpha(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
    });
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Tell everyone who asked that this component goes away, so they drop their references.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        other->removeNotification(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    // Owned components go with their owner, so they count as being destroyed from now on too.
    for (TComponent* c : components_) c->Destroying();
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw EListError(Format("List index out of bounds (%d)", {Index}));
    return components_[static_cast<std::size_t>(Index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return it == owner_->components_.end() ? -1 : static_cast<int>(it - owner_->components_.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty()) return nullptr;
    for (TComponent* c : components_) {
        const std::string& n = c->Name();
        if (n.size() == AName.size() &&
            std::equal(n.begin(), n.end(), AName.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return c;
    }
    return nullptr;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
    (void)CurName;
    if (TComponent* other = FindComponent(NewName); other && other != AComponent)
        throw EComponentError(Format("A component named %s already exists", {NewName}));
}

void TComponent::SetName(const std::string& NewName) {
    if (NewName == name_) return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError(Format("'%s' is not a valid component name", {NewName}));
    if (owner_) owner_->ValidateRename(this, name_, NewName);
    name_ = NewName;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->owner_ == this) return;
    if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
    if (!AComponent->Name().empty()) ValidateRename(AComponent, "", AComponent->Name());
    components_.push_back(AComponent);
    AComponent->owner_ = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->owner_ != this) return;
    Notification(AComponent, opRemove);
    components_.erase(std::remove(components_.begin(), components_.end(), AComponent), components_.end());
    AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // The destructor removes the component from this list through RemoveComponent.
        delete last;
    }
}

void TComponent::SetDesigning(bool Value) {
    if (Value)
        state_.Include(csDesigning);
    else
        state_.Exclude(csDesigning);
}

void TComponent::BeginLoading() {
    state_.Include(csLoading);
    state_.Include(csReading);
}

void TComponent::Loaded() {
    state_.Exclude(csLoading);
    state_.Exclude(csReading);
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
        freeNotifies_.push_back(AComponent);
    if (std::find(AComponent->freeNotifies_.begin(), AComponent->freeNotifies_.end(), this) ==
        AComponent->freeNotifies_.end())
        AComponent->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    removeNotification(AComponent);
    AComponent->removeNotification(this);
}

void TComponent::removeNotification(TComponent* AComponent) {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), AComponent), freeNotifies_.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A component that leaves tells the components it owns as well, so their references clear too.
    if (Operation == opRemove && AComponent)
        for (TComponent* c : components_)
            if (c != AComponent) c->Notification(AComponent, Operation);
}

} // namespace vb
