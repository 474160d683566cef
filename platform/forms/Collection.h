#pragma once
// TCollection: an ordered list of items of one class that a component owns and stores as one
// property, written `Panels = < item ... end item ... end >`. Items are made by the collection
// (Add), freed with it, and know their place (Index). Every change raises OnChange, so the owner
// repaints or lays out again.
#include "platform/core/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace vb {

class TCollection;

class TCollectionItem : public TPersistent {
    VB_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* ACollection) : collection_(ACollection) {}
    TCollection* Collection() const { return collection_; }
    // The item's place in its collection.
    int Index() const;
    TPersistent* GetOwner() const override;

protected:
    // A property of the item changed: the collection tells its owner.
    void Changed();

private:
    TCollection* collection_;
};

class TCollection : public TPersistent {
    VB_CLASS(TCollection, TPersistent)
public:
    explicit TCollection(TPersistent* AOwner) : owner_(AOwner) {}
    ~TCollection() override;

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError "List index out of bounds (N)" outside 0 to Count - 1.
    TCollectionItem* GetItem(int Index) const;
    // A new item at the end.
    TCollectionItem* Add();
    void Delete(int Index);
    void Clear();
    // Copies the items of another collection of the same item class (each by Assign).
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override { return owner_; }

    std::function<void()> OnChange;
    void Changed() {
        if (OnChange) OnChange();
    }

protected:
    virtual std::unique_ptr<TCollectionItem> NewItem() = 0;

private:
    friend class TCollectionItem;
    TPersistent* owner_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// A collection of items of class T, which takes its collection in its constructor.
template <class T>
class TCollectionOf : public TCollection {
public:
    using TCollection::TCollection;
    T* Items(int Index) const { return static_cast<T*>(GetItem(Index)); }
    T* Add() { return static_cast<T*>(TCollection::Add()); }

protected:
    std::unique_ptr<TCollectionItem> NewItem() override { return std::make_unique<T>(this); }
};

} // namespace vb
