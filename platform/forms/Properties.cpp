#include "platform/forms/Properties.h"

#include "platform/forms/private/FrameworkClasses.h"

#include <algorithm>

namespace vb {

namespace {

// Identifiers fold ASCII letters only, whatever the locale.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

} // namespace

bool SameIdent(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::optional<int> TEnumInfo::Find(std::string_view name) const {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (SameIdent(Names[i], name)) return static_cast<int>(i);
    return std::nullopt;
}

std::string_view TEnumInfo::NameOf(std::int64_t ordinal) const {
    if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(Names.size())) return {};
    return Names[static_cast<std::size_t>(ordinal)];
}

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent) : name_(std::move(name)), parent_(parent) {
    if (parent_) properties_ = parent_->properties_;
}

bool TClassInfo::InheritsFrom(const TClassInfo* other) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

bool TClassInfo::InheritsFrom(std::string_view className) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (SameIdent(c->name_, className)) return true;
    return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    for (const TPropInfo* p : properties_)
        if (SameIdent(p->Name, name)) return p;
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TMethodInfo& m : c->methods_)
            if (SameIdent(m.Name, name)) return &m;
    return nullptr;
}

std::string TClassInfo::MethodName(TPersistent* instance, TMethodValue value) const {
    if (!value) return {};
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TMethodInfo& m : c->methods_)
            if (m.Bind(instance) == value) return m.Name;
    return {};
}

TComponent* TClassInfo::Create(TComponent* owner) const {
    if (!create_) throw EClassNotFound("Class " + name_ + " cannot be created by name");
    return create_(owner);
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
    TClassInfo& persistent = classes_.emplace_back("TPersistent", nullptr);
    persistent.isInstance_ = [](const TPersistent* o) { return o != nullptr; };
    byName_.emplace("tpersistent", &persistent);
}

TClassRegistry& TClassRegistry::Instance() {
    static TClassRegistry registry;
    static const bool filled = (RegisterFrameworkClasses(registry), true);
    (void)filled;
    return registry;
}

TClassInfo& TClassRegistry::add(std::string name, std::string_view base) {
    if (Find(name)) throw EInvalidOperation("Class " + name + " is registered already");
    const TClassInfo* parent = Find(base);
    if (!parent) throw EClassNotFound("Class " + std::string(base) + " not found");
    TClassInfo& info = classes_.emplace_back(name, parent);
    byName_.emplace(lower(name), &info);
    return info;
}

const TClassInfo* TClassRegistry::Find(std::string_view className) const {
    auto it = byName_.find(lower(className));
    return it == byName_.end() ? nullptr : it->second;
}

const TClassInfo& TClassRegistry::Of(const TPersistent* object) const {
    const TClassInfo* info = object ? Find(object->ClassName()) : nullptr;
    if (!info) throw EClassNotFound("Class " + ClassNameOf(object) + " not found");
    return *info;
}

} // namespace vb
