// Closures made from lambdas and other callables, as the event setters take them.
#include "platform/core/Closure.h"
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

using namespace vb;

namespace {
using TCountEvent = TMethod<int(TObject* Sender, int Value)>;
using TRefEvent = TMethod<void(TObject* Sender, int& Width)>;

struct Holder {
    TNotifyEvent onClick;
    void SetOnClick(TNotifyEvent Value) { onClick = std::move(Value); }
};

int gFreeCalls = 0;
void FreeHandler(TObject*) { ++gFreeCalls; }
} // namespace

// Only callables that fit the event convert; closures of another signature do not.
static_assert(std::is_convertible_v<void (*)(TObject*), TNotifyEvent>);
static_assert(!std::is_convertible_v<void (*)(int), TNotifyEvent>);
static_assert(!std::is_convertible_v<TCountEvent, TNotifyEvent>);
static_assert(!std::is_convertible_v<int (*)(), TCountEvent>); // no arguments: only for events without a result
static_assert(std::is_convertible_v<int (*)(TObject*, int), TCountEvent>);

TEST(Closure, SettersTakeLambdasAndFunctions) {
    Holder h;
    TObject sender;
    TObject* seen = nullptr;
    h.SetOnClick([&](TObject* Sender) { seen = Sender; });
    ASSERT_TRUE(h.onClick);
    h.onClick(&sender);
    EXPECT_EQ(seen, &sender);

    int plain = 0;
    h.SetOnClick([&] { ++plain; }); // the sender is not needed
    h.onClick(&sender);
    h.onClick(nullptr);
    EXPECT_EQ(plain, 2);

    h.SetOnClick(&FreeHandler);
    h.onClick(nullptr);
    EXPECT_EQ(gFreeCalls, 1);

    h.SetOnClick(nullptr);
    EXPECT_FALSE(h.onClick);
}

TEST(Closure, ResultsReferencesAndSharedState) {
    TCountEvent twice = [](TObject*, int v) { return 2 * v; };
    EXPECT_EQ(twice(nullptr, 21), 42);

    TRefEvent widen = [](TObject*, int& w) { w += 10; };
    int width = 5;
    widen(nullptr, width);
    EXPECT_EQ(width, 15);

    // The callable lives as long as any copy of the closure, and copies share it.
    auto counter = std::make_shared<int>(0);
    TNotifyEvent first = [counter, n = 0](TObject*) mutable { *counter = ++n; };
    TNotifyEvent second = first;
    first = nullptr;
    second(nullptr);
    second(nullptr);
    EXPECT_EQ(*counter, 2);
    EXPECT_TRUE(second == second);

    // A move-only callable is kept too.
    auto owned = std::make_unique<int>(7);
    int got = 0;
    TNotifyEvent moveOnly = [p = std::move(owned), &got](TObject*) { got = *p; };
    moveOnly(nullptr);
    EXPECT_EQ(got, 7);
}
