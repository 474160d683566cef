#pragma once
// The root of the class tree: TObject, TPersistent and TComponent.
//
// A component is told (Notification) of components inserted into or removed from its own list,
// and of the going of the components linked to it by FreeNotification; nobody else is told. A
// component that keeps a reference to another therefore links them with FreeNotification and
// clears the reference on opRemove. Owning, naming, finding by name and destroying cost the same
// per component however many an owner holds.
//
// Each class names itself and its nearest named ancestor with VB_CLASS(TName, TParent) inside its
// body, which gives ClassName() and a class record. Is<TPopupMenu>(obj) tests whether obj is a
// TPopupMenu or derives from it: for named classes it walks the chain of class records, which
// costs a few loads where a failing dynamic_cast walks the whole C++ type tree and compares names.
#include "platform/core/Closure.h"
#include "platform/core/Flags.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace vb {

// One per named class, constant-initialised: the name, the nearest named ancestor and the number
// of named ancestors (TObject has depth 0).
struct TClassRecord {
    const char* name;
    const TClassRecord* parent;
    int depth;
};

#define VB_CLASS(Name, Parent)                                                                    \
public:                                                                                           \
    using VbNamedClass = Name;                                                                    \
    static constexpr const char* StaticClassName() { return #Name; }                              \
    static constexpr ::vb::TClassRecord vbClassRecord{#Name, &Parent::vbClassRecord,              \
                                                      Parent::vbClassRecord.depth + 1};           \
    const char* ClassName() const override { return #Name; }                                      \
    const ::vb::TClassRecord& ClassRecord() const override {                                      \
        static_assert(std::is_base_of_v<Parent, Name> && !std::is_same_v<Parent, Name>,           \
                      "VB_CLASS names a class that is not an ancestor");                          \
        static_assert(std::is_same_v<typename Parent::VbNamedClass, Parent>,                      \
                      "the ancestor named in VB_CLASS has no VB_CLASS of its own");               \
        return vbClassRecord;                                                                     \
    }                                                                                             \
                                                                                                  \
private:

class TObject {
public:
    using VbNamedClass = TObject;
    static constexpr TClassRecord vbClassRecord{"TObject", nullptr, 0};

    virtual ~TObject() = default;
    static constexpr const char* StaticClassName() { return "TObject"; }
    virtual const char* ClassName() const { return "TObject"; }
    // The record of the nearest named class of this object.
    virtual const TClassRecord& ClassRecord() const { return vbClassRecord; }

    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

namespace object_detail {
// True for a class with its own VB_CLASS (not one that only inherits it).
template <class T>
constexpr bool IsNamedClass = requires { typename T::VbNamedClass; } && std::is_same_v<typename T::VbNamedClass, T>;
} // namespace object_detail

// True when object is a T (or derives from it); false for null.
template <class T>
bool Is(const TObject* object) {
    if constexpr (object_detail::IsNamedClass<T> && std::is_base_of_v<TObject, T>) {
        if (!object) return false;
        const TClassRecord* record = &object->ClassRecord();
        while (record->depth > T::vbClassRecord.depth) record = record->parent;
        return record == &T::vbClassRecord;
    } else {
        return dynamic_cast<const T*>(object) != nullptr;
    }
}
template <class T>
T* As(TObject* object) {
    if constexpr (object_detail::IsNamedClass<T> && std::is_base_of_v<TObject, T>)
        return Is<T>(object) ? static_cast<T*>(object) : nullptr;
    else
        return dynamic_cast<T*>(object);
}

// Class name of an object, or "nil" for null.
inline std::string ClassNameOf(const TObject* object) { return object ? object->ClassName() : "nil"; }

class TPersistent : public TObject {
    VB_CLASS(TPersistent, TObject)
public:
    // Copies source into this object. The default asks source to copy itself into this object
    // (AssignTo), and raises EConvertError "Cannot assign a %s to a %s" when neither side knows how.
    virtual void Assign(TPersistent* source);

    // The object that owns this one, for naming nested properties; null by default.
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* dest);
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

enum class TComponentStateFlag : std::uint32_t {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csAncestor = 1u << 5,
    csUpdating = 1u << 6,
    csFixups = 1u << 7,
};
using enum TComponentStateFlag;

using TComponentState = TFlags<TComponentStateFlag>;

class TComponent;

enum class TOperation { opInsert, opRemove };
using enum TOperation;

namespace object_detail {
// Identifiers compared as the form files compare them: without regard to ASCII case.
struct IdentHash {
    std::size_t operator()(const std::string& s) const noexcept;
};
struct IdentEqual {
    bool operator()(const std::string& a, const std::string& b) const noexcept;
};

// The named components of an owner by name, compared as IdentEqual compares: open addressing
// over two arrays of a power-of-two size, a byte of each name's hash (or free, or gone) and the
// component. The bytes of a hundred thousand names take 256 KB, so that a lookup mostly reads
// them alone, from a cache, and a component's name only where the bytes agree. Each component
// knows its slot, so taking it out writes one byte and reads nothing; the slot stays marked as
// gone until the arrays are laid out again.
class TNameIndex {
public:
    TComponent* Find(const std::string& name) const;
    // Indexes the component under its name, unless another has that name already.
    void Insert(TComponent* component);
    // Takes the component out, if it is indexed.
    void Erase(TComponent* component);
    // Makes room for count names in all.
    void Reserve(std::size_t count);
    // The slots a lookup of name reads: how well the names are spread.
    std::size_t Probes(const std::string& name) const;
    std::size_t Capacity() const { return tags_.size(); }

private:
    static constexpr std::uint8_t kFree = 0x80;
    static constexpr std::uint8_t kGone = 0x81;
    // Seven bits of the hash that the slot's place does not use.
    static std::uint8_t tagOf(std::size_t hash) { return static_cast<std::uint8_t>(hash >> 57); }
    std::size_t home(std::size_t hash) const { return (hash * 0x9E3779B97F4A7C15ull) >> shift_; }
    void rehash(std::size_t capacity);
    std::vector<std::uint8_t> tags_;
    std::vector<TComponent*> components_;
    std::size_t live_ = 0;
    std::size_t used_ = 0; // live and gone
    unsigned shift_ = 64;
};

// The components linked to one by free notification, in the order the links were made, with
// constant-time adding, finding and removing however many there are. A link counts how often it
// was asked for: two references between the same two components keep it until both are gone.
class TNotifySet {
public:
    void Add(TComponent* c);
    // Takes back one request; the link goes with the last.
    void Remove(TComponent* c);
    // Drops the link whatever its count.
    void Drop(TComponent* c);
    bool Empty() const { return !links_ || links_->items.empty(); }
    TComponent* PopBack();

private:
    struct Link {
        TComponent* component;
        int count;
    };
    // Made with the first link: most components have none.
    struct Links {
        std::vector<Link> items;
        std::unique_ptr<std::unordered_map<TComponent*, std::size_t>> index;
    };
    static constexpr std::size_t kIndexFrom = 16; // below this a scan is cheaper than a map
    Link* find(TComponent* c);
    void erase(Link* link);
    std::unique_ptr<Links> links_;
};
} // namespace object_detail

class TComponent : public TPersistent {
    VB_CLASS(TComponent, TPersistent)
public:
    // The owner, when given, takes the new component into its list and frees it with itself.
    explicit TComponent(TComponent* owner);
    // Frees the owned components in reverse order of creation, then leaves the owner's list.
    // The components linked to it by FreeNotification are told first.
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    TPersistent* GetOwner() const override { return owner_; }

    const std::string& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier or is taken by a sibling.
    virtual void SetName(const std::string& newName);

    std::uintptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t value) { tag_ = static_cast<std::uintptr_t>(value); }

    // Where a designer placed a component that has no window (stored as Left and Top).
    std::int32_t DesignLeft() const { return designLeft_; }
    void SetDesignLeft(std::int32_t value) { designLeft_ = value; }
    std::int32_t DesignTop() const { return designTop_; }
    void SetDesignTop(std::int32_t value) { designTop_ = value; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // The owned component of that name (compared without regard to case), or null.
    TComponent* FindComponent(const std::string& name) const;

    // Makes room for count owned components in all, so that a reader that knows how many come
    // need not grow the list and the name index as they arrive.
    void ReserveComponents(int count);
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component now, last created first.
    void DestroyComponents();

    TComponentState ComponentState() const { return state_; }
    void SetDesigning(bool value);
    // Marks this component as being read from a stored form (csLoading, csReading).
    void BeginLoading();
    // Called once reading is over; the default removes csLoading.
    virtual void Loaded();
    // Marks this component and everything it owns as being destroyed. Derived destructors call it
    // before they tear down.
    void Destroying();

    // Links this component and component so that whichever goes first tells the other (through
    // Notification). RemoveFreeNotification takes one such request back; a link asked for twice
    // (a reference each way, say) stays until both are taken back.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // The component that holds this one in a tree (a menu for its items); null by default.
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual bool HasParent() const { return false; }

protected:
    // Told when a component is inserted into or removed from this one, or when a component this
    // one asked for goes away. Overrides clear references to component on opRemove. The default
    // does nothing.
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName);
    TComponentState& MutableState() { return state_; }

private:
    void removeNotification(TComponent* component);
    void indexName(TComponent* component);
    void unindexName(TComponent* component);

    friend class object_detail::TNameIndex;

    // What the walks over many components read (loading, destroying, leaving the owner) comes first.
    TComponent* owner_ = nullptr;
    TComponentState state_;
    std::int32_t nameSlot_ = -1; // where the owner's name index keeps this component
    std::string name_;
    std::vector<TComponent*> components_;
    // The named ones among components_, by name; made with the first of them.
    std::unique_ptr<object_detail::TNameIndex> names_;
    object_detail::TNotifySet freeNotifies_;
    std::uintptr_t tag_ = 0;
    std::int32_t designLeft_ = 0;
    std::int32_t designTop_ = 0;
};

bool IsValidIdent(const std::string& ident);

} // namespace vb
