#pragma once
// Published properties: a registry of the classes that can be stored in a form file, with their
// stored properties in declared order, the published methods of form classes, and how a class
// places its children in a tree. The form reader and writer know classes only through it.
//
//   RegisterClass<TKvBarPicture, TPersistent>()
//       .Boolean("Transparent", &TKvBarPicture::Transparent, &TKvBarPicture::SetTransparent).Default(true)
//       .Object("Picture", &TKvBarPicture::Picture)
//       .Integer("OffsetX", &TKvBarPicture::OffsetX, &TKvBarPicture::SetOffsetX).Default(0)
//       .Enumeration("VertAlignment", VertAlignmentType, &TKvBarPicture::VertAlignment,
//                    &TKvBarPicture::SetVertAlignment).Default(vaBottom);
//
// The registry is filled once at start-up; the framework's own classes are registered on first use.
#include "platform/core/Closure.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace vb {

enum class TPropKind {
    pkInteger,     // a signed integer in [Min, Max], optionally with names for some values
    pkBoolean,     // True / False
    pkEnumeration, // an ordinal written by the name of its value
    pkSet,         // a set of enumeration values, [a, b]
    pkString,      // UTF-8 text
    pkColor,       // a TColor, written by its cl name when it has one
    pkObject,      // an owned persistent object, stored as its own properties under dotted keys
    pkComponent,   // a reference to another component of the form, by name
    pkMethod,      // an event: a method of the form, by name
    pkBinary,      // bytes, written as hexadecimal in braces
    pkIntegerList, // integers, written as a list: ( 401 815 )
    pkStringList,  // strings, written as a list: ( 'one' 'two' )
    pkCollection,  // an owned TCollection, written as its items: < item Text = 'a' end >
};
using enum TPropKind;

// Case-insensitive comparison of identifiers, as the form files treat every name.
bool SameIdent(std::string_view a, std::string_view b);

// The names of an enumeration type's values, by ordinal.
struct TEnumInfo {
    std::string TypeName;
    std::vector<std::string> Names;

    std::optional<int> Find(std::string_view name) const;
    // The name of an ordinal, or an empty view when it is out of range.
    std::string_view NameOf(std::int64_t ordinal) const;
};

// Names for particular values of an integer property (character sets, for example).
struct TIdentMap {
    std::optional<std::string> (*ToIdent)(std::int64_t value) = nullptr;
    std::optional<std::int64_t> (*FromIdent)(std::string_view ident) = nullptr;
};

// An event value without its signature: the code and data parts of a TMethod.
struct TMethodValue {
    void (*Code)() = nullptr;
    void* Data = nullptr;
    explicit operator bool() const { return Code != nullptr; }
    friend bool operator==(const TMethodValue&, const TMethodValue&) = default;
};

template <class M>
TMethodValue EraseMethod(const M& m) {
    return {reinterpret_cast<void (*)()>(m.Code()), m.Data()};
}
template <class M>
M RestoreMethod(const TMethodValue& v) {
    return M::FromParts(reinterpret_cast<typename M::Thunk>(v.Code), v.Data);
}

using TBytes = std::vector<std::uint8_t>;

// One stored property of a class. The accessors take the object the property belongs to; they
// are set according to Kind.
struct TPropInfo {
    std::string Name;
    TPropKind Kind = pkInteger;
    const char* DeclaringClass = "";

    const TEnumInfo* Enum = nullptr;   // pkEnumeration, pkSet (the element type)
    const TIdentMap* Idents = nullptr; // pkInteger
    std::int64_t Min = std::numeric_limits<std::int32_t>::min();
    std::int64_t Max = std::numeric_limits<std::int32_t>::max();

    // No value means "no default": the property is always stored.
    std::optional<std::int64_t> OrdinalDefault; // integer, boolean, enumeration, set (bits), colour
    std::optional<std::string> StringDefault;   // strings: "" unless declared NoDefault

    std::function<std::int64_t(TPersistent*)> GetOrdinal;
    std::function<void(TPersistent*, std::int64_t)> SetOrdinal;
    std::function<std::string(TPersistent*)> GetString;
    std::function<void(TPersistent*, const std::string&)> SetString;
    std::function<TPersistent*(TPersistent*)> GetObject;
    std::function<void(TPersistent*, TPersistent*)> SetObject; // copies with Assign
    std::function<TComponent*(TPersistent*)> GetComponent;
    std::function<void(TPersistent*, TComponent*)> SetComponent;
    std::function<bool(const TComponent*)> AcceptsComponent;
    std::string ComponentClass;
    std::function<TMethodValue(TPersistent*)> GetMethod;
    std::function<void(TPersistent*, TMethodValue)> SetMethod;
    std::type_index MethodType = typeid(void);
    std::function<TBytes(TPersistent*)> GetBytes;
    std::function<void(TPersistent*, const TBytes&)> SetBytes;
    std::function<std::vector<std::int64_t>(TPersistent*)> GetIntegers;
    std::function<void(TPersistent*, const std::vector<std::int64_t>&)> SetIntegers;
    std::function<std::vector<std::string>(TPersistent*)> GetStrings;
    std::function<void(TPersistent*, const std::vector<std::string>&)> SetStrings;

    // When set and false for an object, the property is not written at all.
    std::function<bool(TPersistent*)> Stored;
    // Read from files but never written (for example a menu's Items, which are written as children).
    bool ReadOnlyInFiles = false;
    // Written after every other property of the object, as the designer's Left and Top are.
    bool WrittenLast = false;

    bool HasDefault() const { return Kind == pkString ? StringDefault.has_value() : OrdinalDefault.has_value(); }
};

// A published method of a form class: binds the method to an instance of the class.
struct TMethodInfo {
    std::string Name;
    std::type_index Type = typeid(void);
    std::function<TMethodValue(TPersistent*)> Bind;
};

class TClassInfo {
public:
    TClassInfo(std::string name, const TClassInfo* parent);

    const std::string& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    bool InheritsFrom(const TClassInfo* other) const;
    bool InheritsFrom(std::string_view className) const;

    // Every stored property, the ancestors' first, each class's in declared order.
    const std::vector<const TPropInfo*>& Properties() const { return properties_; }
    const TPropInfo* FindProperty(std::string_view name) const;

    // Published methods of this class and its ancestors.
    const TMethodInfo* FindMethod(std::string_view name) const;
    // The name under which Instance publishes the method Value, or empty.
    std::string MethodName(TPersistent* instance, TMethodValue value) const;

    bool CanCreate() const { return static_cast<bool>(create_); }
    TComponent* Create(TComponent* owner) const;
    bool IsInstance(const TPersistent* object) const { return isInstance_ && isInstance_(object); }

    // The children written nested in a component's object block, in order, and how a child
    // read nested in Parent joins it. Inherited from the nearest ancestor that has them.
    using ChildProc = std::function<void(TComponent*)>;
    using GetChildrenFn = std::function<void(TComponent* self, TComponent* root, const ChildProc& proc)>;
    using SetParentFn = std::function<void(TComponent* child, TComponent* parent)>;
    const GetChildrenFn* GetChildren() const;
    const SetParentFn* SetParent() const;

private:
    template <class T>
    friend class TClassBuilder;
    friend class TClassRegistry;

    std::string name_;
    const TClassInfo* parent_;
    std::deque<TPropInfo> ownProperties_;
    std::vector<const TPropInfo*> properties_;
    std::vector<TMethodInfo> methods_;
    std::function<TComponent*(TComponent*)> create_;
    std::function<bool(const TPersistent*)> isInstance_;
    GetChildrenFn getChildren_;
    SetParentFn setParent_;
};

namespace detail {

template <class F>
struct MemberFunction;
template <class C, class R, class... A>
struct MemberFunction<R (C::*)(A...)> {
    using Class = C;
    using Method = TMethod<R(A...)>;
};
template <class C, class R, class... A>
struct MemberFunction<R (C::*)(A...) const> {
    using Class = C;
    using Method = TMethod<R(A...)>;
};

template <class T>
T& self(TPersistent* object, const char* className) {
    if (T* t = As<T>(object)) return *t; // the class records, where the class has one: cheaper than a cast
    throw EPropertyError(std::string("Object of class ") + ClassNameOf(object) + " has no properties of " + className);
}

template <class T, class G>
decltype(auto) get(TPersistent* object, const G& getter) {
    return std::invoke(getter, self<T>(object, T::StaticClassName()));
}

template <class T, class V, class S>
void set(TPersistent* object, const S& setter, V&& value) {
    T& t = self<T>(object, T::StaticClassName());
    if constexpr (std::is_member_object_pointer_v<S>)
        t.*setter = std::forward<V>(value);
    else
        std::invoke(setter, t, std::forward<V>(value));
}

template <class T, class G>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<const G&, T&>>;

} // namespace detail

// Adds the properties and methods of one class, in declared order.
template <class T>
class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : info_(info) {}

    template <class G, class S>
    TClassBuilder& Integer(std::string name, G get, S set) {
        using V = detail::ValueOf<T, G>;
        static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "integer property needs an integral getter");
        TPropInfo& p = add(std::move(name), pkInteger);
        ordinal<V>(p, get, set);
        if constexpr (std::is_integral_v<V>) {
            p.Min = std::max<std::int64_t>(std::numeric_limits<V>::min(), std::numeric_limits<std::int32_t>::min());
            p.Max = std::min<std::uint64_t>(std::numeric_limits<V>::max(), std::numeric_limits<std::int32_t>::max());
        }
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Boolean(std::string name, G get, S set) {
        TPropInfo& p = add(std::move(name), pkBoolean);
        ordinal<bool>(p, get, set);
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Enumeration(std::string name, const TEnumInfo& type, G get, S set) {
        return ofEnumType(std::move(name), pkEnumeration, type, get, set);
    }
    // A set of the values of ElementType; the accessors read and write a bit mask in which bit n
    // stands for the value with ordinal n.
    template <class G, class S>
    TClassBuilder& Set(std::string name, const TEnumInfo& elementType, G get, S set) {
        return ofEnumType(std::move(name), pkSet, elementType, get, set);
    }
    template <class G, class S>
    TClassBuilder& Color(std::string name, G get, S set) {
        using V = detail::ValueOf<T, G>;
        TPropInfo& p = add(std::move(name), pkColor);
        ordinal<V>(p, get, set);
        return *this;
    }
    template <class G, class S>
    TClassBuilder& String(std::string name, G get, S set) {
        TPropInfo& p = add(std::move(name), pkString);
        p.StringDefault = std::string();
        p.GetString = [get](TPersistent* o) { return std::string(detail::get<T>(o, get)); };
        p.SetString = [set](TPersistent* o, const std::string& v) { detail::set<T>(o, set, v); };
        return *this;
    }
    // An owned persistent object. The setter, when given, copies with Assign; the reader never
    // replaces the object and sets its properties through dotted keys instead.
    template <class G>
    TClassBuilder& Object(std::string name, G get) {
        TPropInfo& p = add(std::move(name), pkObject);
        p.GetObject = [get](TPersistent* o) -> TPersistent* { return detail::get<T>(o, get); };
        p.SetObject = [get](TPersistent* o, TPersistent* v) {
            if (TPersistent* target = detail::get<T>(o, get)) target->Assign(v);
        };
        return *this;
    }
    // An owned TCollection (Collection.h): GetObject returns it. The reader empties it and adds
    // one item for each stored one; the writer leaves an empty collection out.
    template <class G>
    TClassBuilder& Collection(std::string name, G get) {
        TPropInfo& p = add(std::move(name), pkCollection);
        p.GetObject = [get](TPersistent* o) -> TPersistent* { return detail::get<T>(o, get); };
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Object(std::string name, G get, S set) {
        using V = detail::ValueOf<T, G>;
        Object(std::move(name), get);
        last().SetObject = [set](TPersistent* o, TPersistent* v) {
            V typed = dynamic_cast<V>(v);
            if (v && !typed)
                throw EConvertError(std::string("Cannot assign a ") + v->ClassName() + " to a " +
                                    std::remove_pointer_t<V>::StaticClassName());
            detail::set<T>(o, set, typed);
        };
        return *this;
    }
    // A reference to a component of the class Ref (or a descendant), written by name.
    template <class Ref, class G, class S>
    TClassBuilder& Reference(std::string name, G get, S set) {
        TPropInfo& p = add(std::move(name), pkComponent);
        p.ComponentClass = Ref::StaticClassName();
        p.AcceptsComponent = [](const TComponent* c) { return c == nullptr || Is<Ref>(c); };
        p.GetComponent = [get](TPersistent* o) -> TComponent* { return detail::get<T>(o, get); };
        p.SetComponent = [set](TPersistent* o, TComponent* c) { detail::set<T>(o, set, dynamic_cast<Ref*>(c)); };
        return *this;
    }
    // An event; the getter returns the TMethod of the event's signature.
    template <class G, class S>
    TClassBuilder& Event(std::string name, G get, S set) {
        using M = detail::ValueOf<T, G>;
        TPropInfo& p = add(std::move(name), pkMethod);
        p.MethodType = typeid(M);
        p.GetMethod = [get](TPersistent* o) { return EraseMethod<M>(detail::get<T>(o, get)); };
        p.SetMethod = [set](TPersistent* o, TMethodValue v) { detail::set<T>(o, set, RestoreMethod<M>(v)); };
        return *this;
    }
    // Binary data; not written while the getter gives no bytes.
    template <class G, class S>
    TClassBuilder& Binary(std::string name, G get, S set) {
        TPropInfo& p = add(std::move(name), pkBinary);
        p.GetBytes = [get](TPersistent* o) { return TBytes(detail::get<T>(o, get)); };
        p.SetBytes = [set](TPersistent* o, const TBytes& v) { detail::set<T>(o, set, v); };
        return *this;
    }

    // A list of integers, each in the 32-bit range; not written while it is empty.
    template <class G, class S>
    TClassBuilder& IntegerList(std::string name, G get, S set) {
        TPropInfo& p = add(std::move(name), pkIntegerList);
        p.GetIntegers = [get](TPersistent* o) { return std::vector<std::int64_t>(detail::get<T>(o, get)); };
        p.SetIntegers = [set](TPersistent* o, const std::vector<std::int64_t>& v) { detail::set<T>(o, set, v); };
        return *this;
    }
    // A list of strings (a list's lines); not written when empty.
    template <class G, class S>
    TClassBuilder& StringList(std::string name, G get, S set) {
        TPropInfo& p = add(std::move(name), pkStringList);
        p.GetStrings = [get](TPersistent* o) { return std::vector<std::string>(detail::get<T>(o, get)); };
        p.SetStrings = [set](TPersistent* o, const std::vector<std::string>& v) { detail::set<T>(o, set, v); };
        return *this;
    }

    // Modifiers of the property declared last.
    template <class V>
    TClassBuilder& Default(V value) {
        TPropInfo& p = last();
        if constexpr (std::is_convertible_v<V, std::string_view>) {
            if (p.Kind != pkString) throw EPropertyError("A text default needs a string property: " + p.Name);
            p.StringDefault = std::string(std::string_view(value));
        } else {
            if (p.Kind == pkString) throw EPropertyError("A string property needs a text default: " + p.Name);
            p.OrdinalDefault = static_cast<std::int64_t>(value);
        }
        return *this;
    }
    TClassBuilder& NoDefault() {
        last().OrdinalDefault.reset();
        last().StringDefault.reset();
        return *this;
    }
    TClassBuilder& Range(std::int64_t min, std::int64_t max) {
        last().Min = min;
        last().Max = max;
        return *this;
    }
    TClassBuilder& Idents(const TIdentMap& idents) {
        last().Idents = &idents;
        return *this;
    }
    template <class P>
    TClassBuilder& Stored(P predicate) {
        last().Stored = [predicate](TPersistent* o) { return static_cast<bool>(detail::get<T>(o, predicate)); };
        return *this;
    }
    TClassBuilder& NotStored() {
        last().ReadOnlyInFiles = true;
        return *this;
    }
    TClassBuilder& WrittenLast() {
        last().WrittenLast = true;
        return *this;
    }
    // Left and Top of a component without a window: where the designer placed it, 0 by default
    // and written after the class's other properties. The designer keeps them as unsigned 16-bit
    // positions (a component dragged off the left edge is at 65528); older files of ours hold
    // small negative ones. Either is written back as read.
    TClassBuilder& DesignPosition() {
        Integer("Left", &TComponent::DesignLeft, &TComponent::SetDesignLeft).Default(0).Range(-32768, 65535).WrittenLast();
        Integer("Top", &TComponent::DesignTop, &TComponent::SetDesignTop).Default(0).Range(-32768, 65535).WrittenLast();
        return *this;
    }
    // Declares an inherited property again in this class, in its inherited place, so that the
    // modifiers that follow (a new default) apply to this class and its descendants only.
    TClassBuilder& Redeclare(std::string_view name) {
        auto& all = info_.properties_;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!SameIdent(all[i]->Name, name)) continue;
            TPropInfo& p = info_.ownProperties_.emplace_back(*all[i]);
            all[i] = &p;
            last_ = &p;
            return *this;
        }
        throw EPropertyError("Property " + std::string(name) + " does not exist in " + info_.Name());
    }

    // Declares an inherited event again with another signature (an up-down's OnClick names the
    // button that was pressed).
    template <class G, class S>
    TClassBuilder& RedeclareEvent(std::string_view name, G get, S set) {
        Redeclare(name);
        using M = detail::ValueOf<T, G>;
        TPropInfo& p = last();
        if (p.Kind != pkMethod) throw EPropertyError("Property " + std::string(name) + " of " + info_.Name() + " is no event");
        p.MethodType = typeid(M);
        p.GetMethod = [get](TPersistent* o) { return EraseMethod<M>(detail::get<T>(o, get)); };
        p.SetMethod = [set](TPersistent* o, TMethodValue v) { detail::set<T>(o, set, RestoreMethod<M>(v)); };
        return *this;
    }

    // Writes the property declared last just before an inherited one, where the designer puts it
    // (a list box's Items before the TabOrder of every windowed control).
    TClassBuilder& WrittenBefore(std::string_view name) {
        auto& all = info_.properties_;
        TPropInfo* moved = &last();
        all.erase(std::remove(all.begin(), all.end(), moved), all.end());
        for (std::size_t i = 0; i < all.size(); ++i)
            if (SameIdent(all[i]->Name, name)) {
                all.insert(all.begin() + static_cast<std::ptrdiff_t>(i), moved);
                return *this;
            }
        throw EPropertyError("Property " + std::string(name) + " does not exist in " + info_.Name());
    }

    // A published method of a form class: `OnClick = MnuNewClick` binds Fn to the form.
    template <auto Fn>
    TClassBuilder& Method(std::string name) {
        using Traits = detail::MemberFunction<decltype(Fn)>;
        using C = typename Traits::Class;
        using M = typename Traits::Method;
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the class");
        TMethodInfo m;
        m.Name = std::move(name);
        m.Type = typeid(M);
        m.Bind = [](TPersistent* o) {
            return EraseMethod<M>(M::template Bind<Fn>(static_cast<C*>(&detail::self<T>(o, T::StaticClassName()))));
        };
        info_.methods_.push_back(std::move(m));
        return *this;
    }

    TClassBuilder& Children(TClassInfo::GetChildrenFn fn) {
        info_.getChildren_ = std::move(fn);
        return *this;
    }
    TClassBuilder& ParentSetter(TClassInfo::SetParentFn fn) {
        info_.setParent_ = std::move(fn);
        return *this;
    }

    const TClassInfo& Info() const { return info_; }

private:
    TPropInfo& add(std::string name, TPropKind kind) {
        if (info_.FindProperty(name))
            throw EPropertyError("Property " + name + " is declared twice in " + info_.Name());
        TPropInfo& p = info_.ownProperties_.emplace_back();
        p.Name = std::move(name);
        p.Kind = kind;
        p.DeclaringClass = T::StaticClassName();
        info_.properties_.push_back(&p);
        last_ = &p;
        return p;
    }
    TPropInfo& last() {
        if (!last_) throw EPropertyError("No property declared yet in " + info_.Name());
        return *last_;
    }

    template <class G, class S>
    TClassBuilder& ofEnumType(std::string name, TPropKind kind, const TEnumInfo& type, const G& get, const S& set) {
        TPropInfo& p = add(std::move(name), kind);
        p.Enum = &type;
        ordinal<detail::ValueOf<T, G>>(p, get, set);
        return *this;
    }

    template <class V, class G, class S>
    void ordinal(TPropInfo& p, const G& get, const S& set) {
        p.GetOrdinal = [get](TPersistent* o) { return static_cast<std::int64_t>(detail::get<T>(o, get)); };
        p.SetOrdinal = [set](TPersistent* o, std::int64_t v) { detail::set<T>(o, set, static_cast<V>(v)); };
    }

    TClassInfo& info_;
    TPropInfo* last_ = nullptr;
};

class TClassRegistry {
public:
    // The one registry. The framework's classes are in it from the first call on.
    static TClassRegistry& Instance();

    const TClassInfo* Find(std::string_view className) const;
    // The class information of an object's own class; raises EClassNotFound when it is missing.
    const TClassInfo& Of(const TPersistent* object) const;

    // Adds class T under T::StaticClassName(), deriving from the registered class Base.
    // Components that can be made from an owner are creatable by name. Raises EInvalidOperation
    // when the class is registered already, EClassNotFound when Base is not.
    template <class T, class Base>
    TClassBuilder<T> Register() {
        static_assert(std::is_base_of_v<Base, T> && std::is_base_of_v<TPersistent, T>);
        TClassInfo& info = add(T::StaticClassName(), Base::StaticClassName());
        info.isInstance_ = [](const TPersistent* o) { return dynamic_cast<const T*>(o) != nullptr; };
        if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                      std::is_constructible_v<T, TComponent*>)
            info.create_ = [](TComponent* owner) -> TComponent* { return new T(owner); };
        return TClassBuilder<T>(info);
    }

private:
    TClassRegistry();
    TClassInfo& add(std::string name, std::string_view base);

    std::deque<TClassInfo> classes_;
    std::map<std::string, TClassInfo*, std::less<>> byName_; // lower-case names
};

template <class T, class Base>
TClassBuilder<T> RegisterClass() {
    return TClassRegistry::Instance().Register<T, Base>();
}

inline const TClassInfo* FindClassInfo(std::string_view className) { return TClassRegistry::Instance().Find(className); }

} // namespace vb
