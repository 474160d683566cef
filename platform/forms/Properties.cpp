/*
 * Answers lookups by name over the registered classes, ignoring ASCII case. The registry owns the
 * class records and links each to its parent. A class copies its parent's property list when it is
 * created, while methods, child enumeration and parent setting are searched up the parent chain at
 * each call. A base therefore has to be registered, with its properties declared, before its
 * descendants.
 */
#include "platform/forms/Properties.h"

#include "platform/forms/private/FrameworkClasses.h"

#include <algorithm>

namespace vb {

namespace {

// Identifiers fold ASCII letters only, whatever the locale.
char lowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C; }

std::string lower(std::string_view S) {
    std::string out(S);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

} // namespace

bool SameIdent(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (lowerAscii(A[i]) != lowerAscii(B[i])) return false;
    return true;
}

std::optional<int> TEnumInfo::Find(std::string_view Name) const {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (SameIdent(Names[i], Name)) return static_cast<int>(i);
    return std::nullopt;
}

// With three names, ordinals 0 to 2 give a name, while -1 and 3 give an empty view. The view
// points into Names.
std::string_view TEnumInfo::NameOf(std::int64_t Ordinal) const {
    if (Ordinal < 0 || Ordinal >= static_cast<std::int64_t>(Names.size())) return {};
    return Names[static_cast<std::size_t>(Ordinal)];
}

TClassInfo::TClassInfo(std::string AName, const TClassInfo* AParent) : name_(std::move(AName)), parent_(AParent) {
    // Only pointers are copied: a descendant shares its ancestor's records until Redeclare puts a
    // copy of its own in the same place.
    if (parent_) properties_ = parent_->properties_;
}

bool TClassInfo::InheritsFrom(const TClassInfo* Other) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == Other) return true;
    return false;
}

bool TClassInfo::InheritsFrom(std::string_view ClassName) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (SameIdent(c->name_, ClassName)) return true;
    return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view AName) const {
    for (const TPropInfo* p : properties_)
        if (SameIdent(p->Name, AName)) return p;
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view AName) const {
    // The nearest class comes first, so a method published again in a descendant hides the
    // ancestor's.
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TMethodInfo& m : c->methods_)
            if (SameIdent(m.Name, AName)) return &m;
    return nullptr;
}

std::string TClassInfo::MethodName(TPersistent* Instance, TMethodValue Value) const {
    if (!Value) return {};
    // Each method is bound to Instance and compared by code and data, so a handler bound to
    // another object yields no name.
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TMethodInfo& m : c->methods_)
            if (m.Bind(Instance) == Value) return m.Name;
    return {};
}

TComponent* TClassInfo::Create(TComponent* Owner) const {
    if (!create_) throw EClassNotFound("Class " + name_ + " cannot be created by name");
    return create_(Owner);
}

const TClassInfo::GetChildrenFn* TClassInfo::GetChildren() const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c->getChildren_) return &c->getChildren_;
    return nullptr;
}

const TClassInfo::SetParentFn* TClassInfo::SetParent() const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c->setParent_) return &c->setParent_;
    return nullptr;
}

TClassRegistry::TClassRegistry() {
    // The root has no base, so it cannot go through add. Its key is lower case because Find folds
    // the name it looks up.
    TClassInfo& persistent = classes_.emplace_back("TPersistent", nullptr);
    persistent.isInstance_ = [](const TPersistent* O) { return O != nullptr; };
    byName_.emplace("tpersistent", &persistent);
}

TClassRegistry& TClassRegistry::Instance() {
    static TClassRegistry registry;
    // Runs once, after the registry exists. Registration must use the reference it is given:
    // calling Instance from there would re-enter this initialisation.
    static const bool filled = (RegisterFrameworkClasses(registry), true);
    (void)filled;
    return registry;
}

TClassInfo& TClassRegistry::add(std::string Name, std::string_view Base) {
    if (Find(Name)) throw EInvalidOperation("Class " + Name + " is registered already");
    const TClassInfo* parent = Find(Base);
    if (!parent) throw EClassNotFound("Class " + std::string(Base) + " not found");
    // A deque keeps its elements in place as it grows, so the pointers in byName_ and parent_ stay
    // valid.
    TClassInfo& info = classes_.emplace_back(Name, parent);
    byName_.emplace(lower(Name), &info);
    return info;
}

const TClassInfo* TClassRegistry::Find(std::string_view ClassName) const {
    auto it = byName_.find(lower(ClassName));
    return it == byName_.end() ? nullptr : it->second;
}

const TClassInfo& TClassRegistry::Of(const TPersistent* Object) const {
    // There is no fallback to an ancestor: an object whose own class name is not registered
    // raises, as nil does.
    const TClassInfo* info = Object ? Find(Object->ClassName()) : nullptr;
    if (!info) throw EClassNotFound("Class " + ClassNameOf(Object) + " not found");
    return *info;
}

} // namespace vb
