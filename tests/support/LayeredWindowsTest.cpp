/*
 * Checks how the probe for layered-window support answers, first through the headless backend,
 * whose opacity option decides the result, and then through stub functions handed straight to the
 * probe. The stubs stand for a user32 that lacks the needed entry point and for a load that fails,
 * and they count how often the module is freed. Another test initialises the unit twice and
 * expects its stored answer to stay the same.
 */
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Modules.h"
#include "support/KvLayeredWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

using namespace vb;

TEST(KvLayeredWindows, ProbeFollowsTheBackendsOpacity) {
    struct Case {
        bool opacity;
        bool supported;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity ? "backend with opacity" : "backend without opacity");
        Desktop desktop(std::make_unique<HeadlessBackend>(HeadlessOptions{c.opacity}));
        LayeredWindowsProbe p = ProbeLayeredWindows();
        // The module handle is there in both cases; only the entry point and the flag depend on
        // opacity.
        EXPECT_NE(p.User32, 0u);
        EXPECT_EQ(p.Supported, c.supported);
        EXPECT_EQ(p.SetLayeredWindowAttributes != nullptr, c.supported);
    }
}

TEST(KvLayeredWindows, UnitStateIsFixedAtStartUp) {
    Desktop desktop(std::make_unique<HeadlessBackend>());
    InitKvLayeredWindows();
    const bool first = LayeredWindowsSupported();
    const auto entry = SetLayeredWindowAttributesEntry();
    InitKvLayeredWindows();
    EXPECT_EQ(LayeredWindowsSupported(), first);
    EXPECT_EQ(SetLayeredWindowAttributesEntry(), entry);
    EXPECT_TRUE(first);
    EXPECT_NE(entry, nullptr);
}

namespace {
// A user32 that has UpdateLayeredWindow but no SetLayeredWindowAttributes, and one that is missing.
void updateLayeredWindowStub() {}
HMODULE loadUser32(const char*) { return 7; }
HMODULE loadNothing(const char*) { return 0; }
FARPROC onlyUpdateLayeredWindow(HMODULE, const char* name) {
    return std::string_view(name) == "UpdateLayeredWindow" ? &updateLayeredWindowStub : nullptr;
}
// Both probes of the test below add to this count, and it is reset only at the start of that test.
int freed = 0;
BOOL countFree(HMODULE) {
    ++freed;
    return TRUE;
}
} // namespace

TEST(KvLayeredWindows, OnlySetLayeredWindowAttributesCounts) {
    freed = 0;
    LayeredWindowsProbe p = ProbeLayeredWindows({&loadUser32, &onlyUpdateLayeredWindow, &countFree});
    EXPECT_EQ(p.User32, 7u);
    EXPECT_NE(p.UpdateLayeredWindow, nullptr);
    EXPECT_EQ(p.SetLayeredWindowAttributes, nullptr);
    EXPECT_FALSE(p.Supported);
    EXPECT_EQ(freed, 1);

    p = ProbeLayeredWindows({&loadNothing, &onlyUpdateLayeredWindow, &countFree});
    EXPECT_EQ(p.User32, 0u);
    EXPECT_EQ(p.UpdateLayeredWindow, nullptr);
    EXPECT_FALSE(p.Supported);
    // Still 1 from the first probe: a load that returned 0 leaves nothing to free.
    EXPECT_EQ(freed, 1);
}
