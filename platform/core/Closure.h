#pragma once
// TMethod: an event handler, a function bound to an object (a "method pointer").
//
// A closure has a code part and a data part. The code part identifies the function alone, so two
// closures bound to the same member function of different objects share their code part. Every
// On... event of the system is a TMethod of the event's signature.
//
//   TNotifyEvent e = TNotifyEvent::Bind<&TForm1::Button1Click>(form);
//   if (e) e(sender);
//   e.Code() == other.Code();  // same function, whatever the object
//
// Any callable converts to a closure of a signature it can be called with, so event setters take
// lambdas directly; a callable that takes no arguments serves an event without a result too:
//
//   item->SetOnClick([&](TObject* Sender) { ... });
//   item->SetOnClick([&] { document.Save(); });
#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace vb {

class TObject;

template <class Signature>
class TMethod;

namespace detail {
template <class T>
inline constexpr bool kIsMethod = false;
template <class Signature>
inline constexpr bool kIsMethod<TMethod<Signature>> = true;

// F can be the code of a TMethod<R(Args...)>: called with the event's arguments, or, for an
// event without a result, with none.
template <class F, class R, class... Args>
concept MethodCallable =
    !kIsMethod<std::remove_cvref_t<F>> && !std::same_as<std::remove_cvref_t<F>, std::nullptr_t> &&
    (std::is_invocable_r_v<R, std::decay_t<F>&, Args...> ||
     (std::is_void_v<R> && std::is_invocable_v<std::decay_t<F>&>));
} // namespace detail

template <class R, class... Args>
class TMethod<R(Args...)> {
public:
    using Thunk = R (*)(void*, Args...);

    TMethod() = default;
    TMethod(std::nullptr_t) {}
    // A lambda or any other callable, kept alive by the closure (see FromCallable).
    template <class F>
        requires detail::MethodCallable<F, R, Args...>
    TMethod(F&& f) : TMethod(FromCallable(std::forward<F>(f))) {}

    // Binds a member function to an object. The object is not owned.
    template <auto MemberFn, class C>
    static TMethod Bind(C* object) {
        TMethod m;
        m.code_ = &invokeMember<MemberFn, C>;
        m.data_ = object;
        return m;
    }

    // Binds any callable. The closure keeps its own copy alive, shared by its copies. Every
    // callable type has a code part of its own.
    template <class F>
        requires detail::MethodCallable<F, R, Args...>
    static TMethod FromCallable(F&& f) {
        using Fn = std::decay_t<F>;
        auto holder = std::make_shared<Fn>(std::forward<F>(f));
        TMethod m;
        m.code_ = &invokeCallable<Fn>;
        m.data_ = holder.get();
        m.keep_ = std::move(holder);
        return m;
    }

    // Builds a closure from raw parts, as a reader of stored method names does.
    static TMethod FromParts(Thunk code, void* data) {
        TMethod m;
        m.code_ = code;
        m.data_ = data;
        return m;
    }

    explicit operator bool() const { return code_ != nullptr; }
    bool Assigned() const { return code_ != nullptr; }

    R operator()(Args... args) const { return code_(data_, std::forward<Args>(args)...); }

    Thunk Code() const { return code_; }
    void* Data() const { return data_; }

    // Same function, possibly bound to another object.
    bool SameCode(const TMethod& other) const { return code_ == other.code_; }
    // Same function bound to the same object.
    friend bool operator==(const TMethod& a, const TMethod& b) { return a.code_ == b.code_ && a.data_ == b.data_; }
    friend bool operator!=(const TMethod& a, const TMethod& b) { return !(a == b); }

private:
    template <auto MemberFn, class C>
    static R invokeMember(void* data, Args... args) {
        return (static_cast<C*>(data)->*MemberFn)(std::forward<Args>(args)...);
    }
    template <class Fn>
    static R invokeCallable(void* data, Args... args) {
        if constexpr (std::is_invocable_r_v<R, Fn&, Args...>)
            return (*static_cast<Fn*>(data))(std::forward<Args>(args)...);
        else
            (*static_cast<Fn*>(data))();
    }

    Thunk code_ = nullptr;
    void* data_ = nullptr;
    std::shared_ptr<void> keep_;
};

using TNotifyEvent = TMethod<void(TObject* Sender)>;

} // namespace vb
