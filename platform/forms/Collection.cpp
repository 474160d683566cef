#include "platform/forms/Collection.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <algorithm>

namespace vb {

int TCollectionItem::Index() const {
    const auto& items = collection_->items_;
    const auto it = std::find_if(items.begin(), items.end(), [this](const auto& I) { return I.get() == this; });
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed() {
    if (collection_) collection_->Changed();
}

TCollection::~TCollection() { OnChange = nullptr; }

TCollectionItem* TCollection::GetItem(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return items_[static_cast<std::size_t>(Index)].get();
}

TCollectionItem* TCollection::Add() {
    items_.push_back(NewItem());
    Changed();
    return items_.back().get();
}

void TCollection::Delete(int Index) {
    GetItem(Index);
    items_.erase(items_.begin() + Index);
    Changed();
}

void TCollection::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

void TCollection::Assign(TPersistent* Source) {
    auto* other = As<TCollection>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    if (other == this) return;
    auto change = std::move(OnChange); // one change for the whole copy
    items_.clear();
    for (int i = 0; i < other->Count(); ++i) {
        items_.push_back(NewItem());
        items_.back()->Assign(other->GetItem(i));
    }
    OnChange = std::move(change);
    Changed();
}

} // namespace vb
