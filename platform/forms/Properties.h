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
bool SameIdent(std::string_view A, std::string_view B);

// The names of an enumeration type's values, by ordinal.
struct TEnumInfo {
    std::string TypeName;
    std::vector<std::string> Names;

    std::optional<int> Find(std::string_view Name) const;
    // The name of an ordinal, or an empty view when it is out of range.
    std::string_view NameOf(std::int64_t Ordinal) const;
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
TMethodValue EraseMethod(const M& Method) {
    return {reinterpret_cast<void (*)()>(Method.Code()), Method.Data()};
}
template <class M>
M RestoreMethod(const TMethodValue& V) {
    return M::FromParts(reinterpret_cast<typename M::Thunk>(V.Code), V.Data);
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
    TClassInfo(std::string AName, const TClassInfo* AParent);

    const std::string& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    bool InheritsFrom(const TClassInfo* Other) const;
    bool InheritsFrom(std::string_view ClassName) const;

    // Every stored property, the ancestors' first, each class's in declared order.
    const std::vector<const TPropInfo*>& Properties() const { return properties_; }
    const TPropInfo* FindProperty(std::string_view AName) const;

    // Published methods of this class and its ancestors.
    const TMethodInfo* FindMethod(std::string_view AName) const;
    // The name under which Instance publishes the method Value, or empty.
    std::string MethodName(TPersistent* Instance, TMethodValue Value) const;

    bool CanCreate() const { return static_cast<bool>(create_); }
    TComponent* Create(TComponent* Owner) const;
    bool IsInstance(const TPersistent* Object) const { return isInstance_ && isInstance_(Object); }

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
T& self(TPersistent* Object, const char* ClassName) {
    if (T* t = As<T>(Object)) return *t; // the class records, where the class has one: cheaper than a cast
    throw EPropertyError(std::string("Object of class ") + ClassNameOf(Object) + " has no properties of " + ClassName);
}

template <class T, class G>
decltype(auto) get(TPersistent* Object, const G& Getter) {
    return std::invoke(Getter, self<T>(Object, T::StaticClassName()));
}

template <class T, class V, class S>
void set(TPersistent* Object, const S& Setter, V&& Value) {
    T& t = self<T>(Object, T::StaticClassName());
    if constexpr (std::is_member_object_pointer_v<S>)
        t.*Setter = std::forward<V>(Value);
    else
        std::invoke(Setter, t, std::forward<V>(Value));
}

template <class T, class G>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<const G&, T&>>;

} // namespace detail

// Adds the properties and methods of one class, in declared order.
template <class T>
class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& AInfo) : info_(AInfo) {}

    template <class G, class S>
    TClassBuilder& Integer(std::string Name, G Get, S ASet) {
        using V = detail::ValueOf<T, G>;
        static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "integer property needs an integral getter");
        TPropInfo& p = add(std::move(Name), pkInteger);
        ordinal<V>(p, Get, ASet);
        if constexpr (std::is_integral_v<V>) {
            p.Min = std::max<std::int64_t>(std::numeric_limits<V>::min(), std::numeric_limits<std::int32_t>::min());
            p.Max = std::min<std::uint64_t>(std::numeric_limits<V>::max(), std::numeric_limits<std::int32_t>::max());
        }
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Boolean(std::string Name, G Get, S ASet) {
        TPropInfo& p = add(std::move(Name), pkBoolean);
        ordinal<bool>(p, Get, ASet);
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Enumeration(std::string Name, const TEnumInfo& Type, G Get, S ASet) {
        return ofEnumType(std::move(Name), pkEnumeration, Type, Get, ASet);
    }
    // A set of the values of ElementType; the accessors read and write a bit mask in which bit n
    // stands for the value with ordinal n.
    template <class G, class S>
    TClassBuilder& Set(std::string Name, const TEnumInfo& ElementType, G Get, S ASet) {
        return ofEnumType(std::move(Name), pkSet, ElementType, Get, ASet);
    }
    template <class G, class S>
    TClassBuilder& Color(std::string Name, G Get, S ASet) {
        using V = detail::ValueOf<T, G>;
        TPropInfo& p = add(std::move(Name), pkColor);
        ordinal<V>(p, Get, ASet);
        return *this;
    }
    template <class G, class S>
    TClassBuilder& String(std::string Name, G Get, S ASet) {
        TPropInfo& p = add(std::move(Name), pkString);
        p.StringDefault = std::string();
        p.GetString = [Get](TPersistent* O) { return std::string(detail::get<T>(O, Get)); };
        p.SetString = [ASet](TPersistent* O, const std::string& V) { detail::set<T>(O, ASet, V); };
        return *this;
    }
    // An owned persistent object. The setter, when given, copies with Assign; the reader never
    // replaces the object and sets its properties through dotted keys instead.
    template <class G>
    TClassBuilder& Object(std::string Name, G Get) {
        TPropInfo& p = add(std::move(Name), pkObject);
        p.GetObject = [Get](TPersistent* O) -> TPersistent* { return detail::get<T>(O, Get); };
        p.SetObject = [Get](TPersistent* O, TPersistent* AValue) {
            if (TPersistent* target = detail::get<T>(O, Get)) target->Assign(AValue);
        };
        return *this;
    }
    // An owned TCollection (Collection.h): GetObject returns it. The reader empties it and adds
    // one item for each stored one; the writer leaves an empty collection out.
    template <class G>
    TClassBuilder& Collection(std::string Name, G Get) {
        TPropInfo& p = add(std::move(Name), pkCollection);
        p.GetObject = [Get](TPersistent* O) -> TPersistent* { return detail::get<T>(O, Get); };
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Object(std::string Name, G Get, S ASet) {
        using V = detail::ValueOf<T, G>;
        Object(std::move(Name), Get);
        last().SetObject = [ASet](TPersistent* O, TPersistent* AValue) {
            V typed = dynamic_cast<V>(AValue);
            if (AValue && !typed)
                throw EConvertError(std::string("Cannot assign a ") + AValue->ClassName() + " to a " +
                                    std::remove_pointer_t<V>::StaticClassName());
            detail::set<T>(O, ASet, typed);
        };
        return *this;
    }
    // A reference to a component of the class Ref (or a descendant), written by name.
    template <class Ref, class G, class S>
    TClassBuilder& Reference(std::string Name, G Get, S ASet) {
        TPropInfo& p = add(std::move(Name), pkComponent);
        p.ComponentClass = Ref::StaticClassName();
        p.AcceptsComponent = [](const TComponent* C) { return C == nullptr || Is<Ref>(C); };
        p.GetComponent = [Get](TPersistent* O) -> TComponent* { return detail::get<T>(O, Get); };
        p.SetComponent = [ASet](TPersistent* O, TComponent* C) { detail::set<T>(O, ASet, dynamic_cast<Ref*>(C)); };
        return *this;
    }
    // An event; the getter returns the TMethod of the event's signature.
    template <class G, class S>
    TClassBuilder& Event(std::string Name, G Get, S ASet) {
        using M = detail::ValueOf<T, G>;
        TPropInfo& p = add(std::move(Name), pkMethod);
        p.MethodType = typeid(M);
        p.GetMethod = [Get](TPersistent* O) { return EraseMethod<M>(detail::get<T>(O, Get)); };
        p.SetMethod = [ASet](TPersistent* O, TMethodValue V) { detail::set<T>(O, ASet, RestoreMethod<M>(V)); };
        return *this;
    }
    // Binary data; not written while the getter gives no bytes.
    template <class G, class S>
    TClassBuilder& Binary(std::string Name, G Get, S ASet) {
        TPropInfo& p = add(std::move(Name), pkBinary);
        p.GetBytes = [Get](TPersistent* O) { return TBytes(detail::get<T>(O, Get)); };
        p.SetBytes = [ASet](TPersistent* O, const TBytes& V) { detail::set<T>(O, ASet, V); };
        return *this;
    }

    // A list of integers, each in the 32-bit range; not written while it is empty.
    template <class G, class S>
    TClassBuilder& IntegerList(std::string Name, G Get, S ASet) {
        TPropInfo& p = add(std::move(Name), pkIntegerList);
        p.GetIntegers = [Get](TPersistent* O) { return std::vector<std::int64_t>(detail::get<T>(O, Get)); };
        p.SetIntegers = [ASet](TPersistent* O, const std::vector<std::int64_t>& V) { detail::set<T>(O, ASet, V); };
        return *this;
    }
    // A list of strings (a list's lines); not written when empty.
    template <class G, class S>
    TClassBuilder& StringList(std::string Name, G Get, S ASet) {
        TPropInfo& p = add(std::move(Name), pkStringList);
        p.GetStrings = [Get](TPersistent* O) { return std::vector<std::string>(detail::get<T>(O, Get)); };
        p.SetStrings = [ASet](TPersistent* O, const std::vector<std::string>& V) { detail::set<T>(O, ASet, V); };
        return *this;
    }

    // Modifiers of the property declared last.
    template <class V>
    TClassBuilder& Default(V Value) {
        TPropInfo& p = last();
        if constexpr (std::is_convertible_v<V, std::string_view>) {
            if (p.Kind != pkString) throw EPropertyError("A text default needs a string property: " + p.Name);
            p.StringDefault = std::string(std::string_view(Value));
        } else {
            if (p.Kind == pkString) throw EPropertyError("A string property needs a text default: " + p.Name);
            p.OrdinalDefault = static_cast<std::int64_t>(Value);
        }
        return *this;
    }
    TClassBuilder& NoDefault() {
        last().OrdinalDefault.reset();
        last().StringDefault.reset();
        return *this;
    }
    TClassBuilder& Range(std::int64_t Min, std::int64_t Max) {
        last().Min = Min;
        last().Max = Max;
        return *this;
    }
    TClassBuilder& Idents(const TIdentMap& AIdents) {
        last().Idents = &AIdents;
        return *this;
    }
    template <class P>
    TClassBuilder& Stored(P Predicate) {
        last().Stored = [Predicate](TPersistent* O) { return static_cast<bool>(detail::get<T>(O, Predicate)); };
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
    TClassBuilder& Redeclare(std::string_view Name) {
        auto& all = info_.properties_;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!SameIdent(all[i]->Name, Name)) continue;
            TPropInfo& p = info_.ownProperties_.emplace_back(*all[i]);
            all[i] = &p;
            last_ = &p;
            return *this;
        }
        throw EPropertyError("Property " + std::string(Name) + " does not exist in " + info_.Name());
    }

    // Declares an inherited event again with another signature (an up-down's OnClick names the
    // button that was pressed).
    template <class G, class S>
    TClassBuilder& RedeclareEvent(std::string_view Name, G Get, S ASet) {
        Redeclare(Name);
        using M = detail::ValueOf<T, G>;
        TPropInfo& p = last();
        if (p.Kind != pkMethod) throw EPropertyError("Property " + std::string(Name) + " of " + info_.Name() + " is no event");
        p.MethodType = typeid(M);
        p.GetMethod = [Get](TPersistent* O) { return EraseMethod<M>(detail::get<T>(O, Get)); };
        p.SetMethod = [ASet](TPersistent* O, TMethodValue V) { detail::set<T>(O, ASet, RestoreMethod<M>(V)); };
        return *this;
    }

    // Writes the property declared last just before an inherited one, where the designer puts it
    // (a list box's Items before the TabOrder of every windowed control).
    TClassBuilder& WrittenBefore(std::string_view Name) {
        auto& all = info_.properties_;
        TPropInfo* moved = &last();
        all.erase(std::remove(all.begin(), all.end(), moved), all.end());
        for (std::size_t i = 0; i < all.size(); ++i)
            if (SameIdent(all[i]->Name, Name)) {
                all.insert(all.begin() + static_cast<std::ptrdiff_t>(i), moved);
                return *this;
            }
        throw EPropertyError("Property " + std::string(Name) + " does not exist in " + info_.Name());
    }

    // A published method of a form class: `OnClick = MnuNewClick` binds Fn to the form.
    template <auto Fn>
    TClassBuilder& Method(std::string Name) {
        using Traits = detail::MemberFunction<decltype(Fn)>;
        using C = typename Traits::Class;
        using M = typename Traits::Method;
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the class");
        TMethodInfo m;
        m.Name = std::move(Name);
        m.Type = typeid(M);
        m.Bind = [](TPersistent* O) {
            return EraseMethod<M>(M::template Bind<Fn>(static_cast<C*>(&detail::self<T>(O, T::StaticClassName()))));
        };
        info_.methods_.push_back(std::move(m));
        return *this;
    }

    TClassBuilder& Children(TClassInfo::GetChildrenFn Fn) {
        info_.getChildren_ = std::move(Fn);
        return *this;
    }
    TClassBuilder& ParentSetter(TClassInfo::SetParentFn Fn) {
        info_.setParent_ = std::move(Fn);
        return *this;
    }

    const TClassInfo& Info() const { return info_; }

private:
    TPropInfo& add(std::string Name, TPropKind Kind) {
        if (info_.FindProperty(Name))
            throw EPropertyError("Property " + Name + " is declared twice in " + info_.Name());
        TPropInfo& p = info_.ownProperties_.emplace_back();
        p.Name = std::move(Name);
        p.Kind = Kind;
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
    TClassBuilder& ofEnumType(std::string Name, TPropKind Kind, const TEnumInfo& Type, const G& Get, const S& ASet) {
        TPropInfo& p = add(std::move(Name), Kind);
        p.Enum = &Type;
        ordinal<detail::ValueOf<T, G>>(p, Get, ASet);
        return *this;
    }

    template <class V, class G, class S>
    void ordinal(TPropInfo& P, const G& Get, const S& ASet) {
        P.GetOrdinal = [Get](TPersistent* O) { return static_cast<std::int64_t>(detail::get<T>(O, Get)); };
        P.SetOrdinal = [ASet](TPersistent* O, std::int64_t AValue) { detail::set<T>(O, ASet, static_cast<V>(AValue)); };
    }

    TClassInfo& info_;
    TPropInfo* last_ = nullptr;
};

class TClassRegistry {
public:
    // The one registry. The framework's classes are in it from the first call on.
    static TClassRegistry& Instance();

    const TClassInfo* Find(std::string_view ClassName) const;
    // The class information of an object's own class; raises EClassNotFound when it is missing.
    const TClassInfo& Of(const TPersistent* Object) const;

    // Adds class T under T::StaticClassName(), deriving from the registered class Base.
    // Components that can be made from an owner are creatable by name. Raises EInvalidOperation
    // when the class is registered already, EClassNotFound when Base is not.
    template <class T, class Base>
    TClassBuilder<T> Register() {
        static_assert(std::is_base_of_v<Base, T> && std::is_base_of_v<TPersistent, T>);
        TClassInfo& info = add(T::StaticClassName(), Base::StaticClassName());
        info.isInstance_ = [](const TPersistent* O) { return dynamic_cast<const T*>(O) != nullptr; };
        if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                      std::is_constructible_v<T, TComponent*>)
            info.create_ = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
        return TClassBuilder<T>(info);
    }

private:
    TClassRegistry();
    TClassInfo& add(std::string Name, std::string_view Base);

    std::deque<TClassInfo> classes_;
    std::map<std::string, TClassInfo*, std::less<>> byName_; // lower-case names
};

template <class T, class Base>
TClassBuilder<T> RegisterClass() {
    return TClassRegistry::Instance().Register<T, Base>();
}

inline const TClassInfo* FindClassInfo(std::string_view ClassName) { return TClassRegistry::Instance().Find(ClassName); }

} // namespace vb
