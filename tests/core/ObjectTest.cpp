/*
 * Checks the component tree, class membership, method values and message formatting by driving
 * small test classes and reading back what they recorded. Owned components are created with plain
 * new and left to their owner, so the tests delete only those whose removal is being observed.
 * TTracked ties most component tests together: it writes its tag to a shared Log when destroyed
 * and drops its reference when told that the component is going. The membership tests hold the
 * class records against dynamic_cast, and the large name test holds the owner's lookup against a
 * std::map.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace vb;

namespace {

// Tracked components keep a plain pointer to this and write to it from their destructors, so each
// test declares its Log first and it is destroyed last.
struct Log {
    std::vector<std::string> lines;
};

class TTracked : public TComponent {
    VB_CLASS(TTracked, TComponent)
public:
    TTracked(TComponent* owner, Log* log, std::string tag) : TComponent(owner), log_(log), tag_(std::move(tag)) {}
    // A derived destructor body runs before the base destructor, so an owner's line is written
    // before the lines of the components it owns.
    ~TTracked() override { log_->lines.push_back("free " + tag_); }
    TComponent* ref = nullptr;
    // Asks c to tell this component when it is freed. An earlier link is not taken back here;
    // Notification compares against the current ref, so news of a former one changes nothing.
    void SetRef(TComponent* c) {
        ref = c;
        if (c) c->FreeNotification(this);
    }
    int loadedCalls = 0;
    void Loaded() override {
        TComponent::Loaded();
        ++loadedCalls;
    }

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        // Only the address is compared, because c is already on its way out. The op test keeps
        // other operations from clearing the reference.
        if (op == opRemove && c == ref) ref = nullptr;
    }

private:
    Log* log_;
    std::string tag_;
};

class TShape : public TPersistent {
    VB_CLASS(TShape, TPersistent)
public:
    int size = 0;
    void Assign(TPersistent* Source) override {
        // As gives null both for a null Source and for another class, so either case goes on to
        // the base, which asks the source's AssignTo or raises.
        if (auto* s = As<TShape>(Source)) {
            size = s->size;
            return;
        }
        TPersistent::Assign(Source);
    }
};

class TOther : public TPersistent {
    VB_CLASS(TOther, TPersistent)
};

// Copies itself into a TShape through AssignTo, which the default Assign asks for.
class TShapeSource : public TPersistent {
    VB_CLASS(TShapeSource, TPersistent)
protected:
    void AssignTo(TPersistent* Dest) override {
        if (auto* s = As<TShape>(Dest)) {
            // A fixed value unlike any size set in the tests, so a result of 42 proves the copy
            // went through AssignTo.
            s->size = 42;
            return;
        }
        TPersistent::AssignTo(Dest);
    }
};

} // namespace

TEST(Component, OwnerFreesOwnedComponentsInReverseOrder) {
    Log log;
    {
        auto owner = std::make_unique<TTracked>(nullptr, &log, "owner");
        new TTracked(owner.get(), &log, "a");
        new TTracked(owner.get(), &log, "b");
        new TTracked(owner.get(), &log, "c");
        EXPECT_EQ(owner->ComponentCount(), 3);
    }
    // Created a, b, c and freed c, b, a, after the owner's own line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"free owner", "free c", "free b", "free a"}));
}

TEST(Component, FreeNotificationClearsReferences) {
    Log log;
    TTracked root(nullptr, &log, "root");
    auto* a = new TTracked(&root, &log, "a");
    auto* b = new TTracked(&root, &log, "b");
    TTracked outside(nullptr, &log, "outside");
    a->SetRef(b);
    outside.SetRef(b);
    // Both holders must hear of it: a shares b's owner, while outside has no owner and is reached
    // by its link alone.
    delete b;
    EXPECT_EQ(a->ref, nullptr);
    EXPECT_EQ(outside.ref, nullptr);
    EXPECT_EQ(root.ComponentCount(), 1);
}

// Only the owner and the components linked by free notification hear of a component's going, so
// freeing many siblings costs nothing per sibling that did not ask.
class TCountingComponent : public TComponent {
    VB_CLASS(TCountingComponent, TComponent)
public:
    using TComponent::TComponent;
    int removals = 0;

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove) ++removals;
    }
};

TEST(Component, OnlyTheOwnerAndLinkedComponentsAreTold) {
    TCountingComponent owner(nullptr);
    auto* bystander = new TCountingComponent(&owner);
    auto* watcher = new TCountingComponent(&owner);
    std::vector<TComponent*> siblings;
    for (int i = 0; i < 50; ++i) siblings.push_back(new TComponent(&owner));
    // One sibling of the fifty is linked, so the watcher counts 1 removal, the owner 50 and the
    // bystander none.
    watcher->FreeNotification(siblings[7]);
    for (TComponent* c : siblings) delete c;
    EXPECT_EQ(bystander->removals, 0);
    EXPECT_EQ(watcher->removals, 1);
    EXPECT_EQ(owner.removals, 50);
    EXPECT_EQ(owner.ComponentCount(), 2);
}

// Two references between the same pair (a menu shown for a control that holds the menu, say):
// taking one back leaves the other in force.
TEST(Component, AFreeNotificationLinkLastsUntilEveryRequestIsTakenBack) {
    Log log;
    TTracked root(nullptr, &log, "root");
    TTracked elsewhere(nullptr, &log, "elsewhere");
    auto* control = new TTracked(&root, &log, "control");
    auto* menu = new TTracked(&elsewhere, &log, "menu");
    control->FreeNotification(menu); // the control holds the menu
    menu->FreeNotification(control); // the menu remembers the control it was shown for
    // Set directly, since SetRef would add a third request and the count of two would no longer be
    // what is tested.
    control->ref = menu;
    // Requests between a pair count together whichever side made them: two were made and one is
    // taken back, so one remains and control still hears of the menu's deletion.
    menu->RemoveFreeNotification(control); // the menu forgets the control first
    delete menu;
    EXPECT_EQ(control->ref, nullptr);
    // Many links on one component, taken back in any order.
    std::vector<TTracked*> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(new TTracked(&elsewhere, &log, "m"));
        many.back()->SetRef(control);
    }
    // The request was made on control and is taken back from the other end, for the even indexes
    // only.
    for (int i = 0; i < 40; i += 2) many[static_cast<std::size_t>(i)]->RemoveFreeNotification(control);
    delete control;
    // Odd entries were told and hold null. Even entries still hold the address of the freed
    // control, which may be compared but not dereferenced.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(many[static_cast<std::size_t>(i)]->ref == nullptr, i % 2 == 1) << i;
}

TEST(Component, NamesAreCheckedAndFound) {
    Log log;
    TTracked root(nullptr, &log, "root");
    auto* a = new TTracked(&root, &log, "a");
    a->SetName("Button1");
    EXPECT_EQ(root.FindComponent("button1"), a);
    auto* b = new TTracked(&root, &log, "b");
    // Names are unique within an owner. A refused name leaves b unnamed, so it can take Button2
    // afterwards.
    EXPECT_THROW(b->SetName("Button1"), EComponentError);
    EXPECT_THROW(b->SetName("1abc"), EComponentError);
    b->SetName("Button2");
    EXPECT_EQ(b->Name(), "Button2");
    // A rename is found under the new name only, and the old name is free again.
    a->SetName("OkButton");
    EXPECT_EQ(root.FindComponent("BUTTON1"), nullptr);
    EXPECT_EQ(root.FindComponent("okbutton"), a);
    b->SetName("Button1");
    EXPECT_EQ(root.FindComponent("Button1"), b);
    // An empty name is allowed and takes the component out of the lookup.
    b->SetName("");
    EXPECT_EQ(root.FindComponent("Button1"), nullptr);
    // A component that moves to another owner is found there only.
    TTracked other(nullptr, &log, "other");
    // Inserting into a new owner also removes the component from the old one, so from here on
    // other would free it.
    other.InsertComponent(a);
    EXPECT_EQ(root.FindComponent("OkButton"), nullptr);
    EXPECT_EQ(other.FindComponent("OkButton"), a);
    delete a;
    EXPECT_EQ(other.FindComponent("OkButton"), nullptr);
}

// Thousands of names given, changed, taken back and freed in a random order: the owner finds
// exactly the names a plain map of the same changes holds.
TEST(Component, ManyNamesStayFoundThroughRenamesAndFrees) {
    TComponent root(nullptr);
    std::map<std::string, TComponent*> expected; // by lower-case name
    std::vector<TComponent*> alive;
    const auto folded = [](std::string s) {
        // std::tolower is defined only for unsigned char values and EOF, hence the cast before the
        // call.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // A fixed seed gives the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(15);
    const auto someName = [&] {
        // Mixed case over 4000 numbers makes clashes frequent: Item7 and ITEM7 are the same name
        // to the owner.
        std::string name = random() % 2 ? "Item" : "ITEM";
        return name + std::to_string(random() % 4000);
    };
    for (int step = 0; step < 20000; ++step) {
        // Of eight values, 0 to 2 create, 3 renames, 4 takes the name back and 5 to 7 free. With
        // nothing alive, a component is created whatever the value.
        const unsigned what = random() % 8;
        if (what < 3 || alive.empty()) {
            auto* c = new TComponent(&root);
            // Kept even if its name is refused below; it then lives on unnamed and may be renamed
            // later.
            alive.push_back(c);
            const std::string name = someName();
            if (expected.count(folded(name))) {
                EXPECT_THROW(c->SetName(name), EComponentError);
            } else {
                c->SetName(name);
                expected[folded(name)] = c;
            }
        } else {
            const std::size_t at = random() % alive.size();
            TComponent* c = alive[at];
            if (what < 5) {
                // Renamed, or its name taken back.
                const std::string name = what == 3 ? someName() : std::string();
                // count is asked first because operator[] would insert a null entry, which later
                // steps would mistake for a name in use.
                TComponent* holder = name.empty() ? nullptr : expected.count(folded(name)) ? expected[folded(name)] : nullptr;
                // A component may be given its own name again, even in another case, so only a
                // different holder makes the call throw.
                if (holder && holder != c) {
                    EXPECT_THROW(c->SetName(name), EComponentError);
                } else {
                    // The old key has to go before SetName, while Name() still returns it. Erasing
                    // after the insertion would also lose the entry when both names fold to the
                    // same key.
                    if (!c->Name().empty()) expected.erase(folded(c->Name()));
                    c->SetName(name);
                    if (!name.empty()) expected[folded(name)] = c;
                }
            } else {
                if (!c->Name().empty()) expected.erase(folded(c->Name()));
                // The last element fills the gap, since the order of alive does not matter. The
                // map entry was erased first because the name cannot be read after the delete.
                alive[at] = alive.back();
                alive.pop_back();
                delete c;
            }
        }
        // The full comparison is costly, so it runs at steps 0, 997, 1994 and so on up to 19940,
        // and once more after the loop.
        if (step % 997 == 0) {
            for (const auto& [name, c] : expected) ASSERT_EQ(root.FindComponent(name), c) << name << " at step " << step;
        }
    }
    for (const auto& [name, c] : expected) EXPECT_EQ(root.FindComponent(name), c) << name;
    // The opposite check: each possible number without an entry in the map must be unknown to the
    // owner too, which shows stale names left by renames or frees.
    for (int i = 0; i < 4000; ++i) {
        const std::string name = "item" + std::to_string(i);
        if (!expected.count(name)) {
            EXPECT_EQ(root.FindComponent(name), nullptr) << name;
        }
    }
}

TEST(Component, LoadedRemovesLoadingState) {
    Log log;
    TTracked c(nullptr, &log, "c");
    c.BeginLoading();
    EXPECT_TRUE(c.ComponentState().Contains(csLoading));
    // The override calls the base, which clears csLoading, and then counts itself.
    c.Loaded();
    EXPECT_FALSE(c.ComponentState().Contains(csLoading));
    EXPECT_EQ(c.loadedCalls, 1);
    c.SetDesigning(true);
    EXPECT_TRUE(c.ComponentState().Contains(csDesigning));
}

TEST(Persistent, AssignFallsBackToAssignToThenRaises) {
    TShape target;
    TShape source;
    source.size = 7;
    target.Assign(&source);
    EXPECT_EQ(target.size, 7);

    TShapeSource viaAssignTo;
    target.Assign(&viaAssignTo);
    EXPECT_EQ(target.size, 42);

    TOther other;
    struct Case {
        TPersistent* source;
        // The text names the source's class first, and a null source appears as nil.
        const char* message;
    } cases[] = {{&other, "Cannot assign a TOther to a TShape"}, {nullptr, "Cannot assign a nil to a TShape"}};
    for (const auto& c : cases) {
        try {
            target.Assign(c.source);
            FAIL() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Object, ClassNamesAndMembership) {
    TShape s;
    EXPECT_STREQ(s.ClassName(), "TShape");
    EXPECT_TRUE(Is<TPersistent>(&s));
    EXPECT_FALSE(Is<TComponent>(&s));
    EXPECT_FALSE(Is<TShape>(nullptr));
    EXPECT_EQ(ClassNameOf(nullptr), "nil");
}

namespace {
// A class without VB_CLASS of its own between two named ones, and an interface beside the tree.
class TUnnamedShape : public TShape {};
struct IExtra {
    virtual ~IExtra() = default;
};
class TDeepShape : public TUnnamedShape, public IExtra {
    // Names TShape as parent because TUnnamedShape has no record of its own; the chain of records
    // steps over it.
    VB_CLASS(TDeepShape, TShape)
};

// Is<T> through the class records must answer exactly what dynamic_cast answers.
template <class T>
void ExpectMembershipAsCast(const std::vector<TObject*>& objects, const char* name) {
    for (TObject* object : objects) {
        SCOPED_TRACE(std::string(name) + " of " + ClassNameOf(object));
        EXPECT_EQ(Is<T>(object), dynamic_cast<T*>(object) != nullptr);
        // Compares the pointers as well as the yes or no answer, so a cast to a wrong address
        // would show.
        EXPECT_EQ(As<T>(object), dynamic_cast<T*>(object));
    }
}
} // namespace

TEST(Object, MembershipAnswersAsDynamicCast) {
    TObject plain;
    TShape shape;
    TOther other;
    TUnnamedShape unnamed;
    TDeepShape deep;
    TComponent component(nullptr);
    Log log;
    TTracked tracked(nullptr, &log, "");
    const std::vector<TObject*> objects = {nullptr, &plain, &shape, &other, &unnamed, &deep, &component, &tracked};
    ExpectMembershipAsCast<TObject>(objects, "TObject");
    ExpectMembershipAsCast<TPersistent>(objects, "TPersistent");
    ExpectMembershipAsCast<TShape>(objects, "TShape");
    ExpectMembershipAsCast<TOther>(objects, "TOther");
    // The hard case: an unnamed object reports TShape's name, yet shape must be refused here while
    // unnamed and deep are accepted.
    ExpectMembershipAsCast<TUnnamedShape>(objects, "TUnnamedShape");
    ExpectMembershipAsCast<TDeepShape>(objects, "TDeepShape");
    ExpectMembershipAsCast<TComponent>(objects, "TComponent");
    ExpectMembershipAsCast<TTracked>(objects, "TTracked");
    EXPECT_EQ(deep.ClassRecord().parent, &TShape::vbClassRecord);
    // Depth counts the steps up to TObject: TDeepShape, TShape, TPersistent, TObject makes 3.
    EXPECT_EQ(TDeepShape::vbClassRecord.depth, 3);
    EXPECT_STREQ(unnamed.ClassName(), "TShape");
}

namespace {
struct Target {
    int calls = 0;
    void OnA(TObject*) { ++calls; }
    // Adds 10 where OnA adds 1, so the total tells which handlers ran: one call of each gives 11.
    void OnB(TObject*) { calls += 10; }
};
} // namespace

TEST(Method, ComparesByCodeAndByObject) {
    Target t1, t2;
    auto a1 = TNotifyEvent::Bind<&Target::OnA>(&t1);
    auto a2 = TNotifyEvent::Bind<&Target::OnA>(&t2);
    auto b1 = TNotifyEvent::Bind<&Target::OnB>(&t1);
    // SameCode ignores the bound object, whereas equality needs the same method on the same
    // object.
    EXPECT_TRUE(a1.SameCode(a2));
    EXPECT_FALSE(a1 == a2);
    EXPECT_FALSE(a1.SameCode(b1));
    a1(nullptr);
    b1(nullptr);
    EXPECT_EQ(t1.calls, 11);
    TNotifyEvent empty;
    EXPECT_FALSE(empty);
    int seen = 0;
    auto l = TNotifyEvent::FromCallable([&](TObject*) { ++seen; });
    l(nullptr);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(l.SameCode(a1));
}

// In the third case 0x1B is padded with zeros to eight digits, -1 prints in hex as its 32-bit
// pattern, 42 is right-aligned in five columns and a is left-aligned in three.
TEST(FormatText, FormsUsedByMessages) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {Format("Invalid property index %d.", {-1}), "Invalid property index -1."},
        {Format("Tried to create %s with no owner.", {"TKvBar"}), "Tried to create TKvBar with no owner."},
        {Format("%08X|%x|%5d|%-3s|%%", {0x1B, -1, 42, "a"}), "0000001B|ffffffff|   42|a  |%"},
        {Format("%d", {static_cast<long long>(INT64_MIN)}), "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // A text argument for %d raises, and so does a form with more placeholders than arguments.
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
}

TEST(FormatText, IntegerParsing) {
    EXPECT_EQ(StrToInt("-12"), -12);
    // The $ prefix means hexadecimal. All 32 bits may be used, so this value, above the largest
    // int, wraps to -2147483621.
    EXPECT_EQ(StrToInt("$8000001B"), static_cast<int>(0x8000001Bu));
    EXPECT_EQ(StrToInt("$1FFFFFFF"), 0x1FFFFFFF);
    EXPECT_THROW(StrToInt("12x"), EConvertError);
    // Decimal input beyond the range of int raises instead of wrapping.
    EXPECT_THROW(StrToInt("99999999999"), EConvertError);
    EXPECT_THROW(StrToInt(""), EConvertError);
}

TEST(Component, DestroyingMarksOwnedComponents) {
    Log log;
    TTracked root(nullptr, &log, "root");
    auto* child = new TTracked(&root, &log, "child");
    auto* grandchild = new TTracked(child, &log, "grandchild");
    // Marks the whole subtree without freeing it, so both pointers can still be read below.
    root.Destroying();
    EXPECT_TRUE(child->ComponentState().Contains(csDestroying));
    EXPECT_TRUE(grandchild->ComponentState().Contains(csDestroying));
}
