// The backend the environment asks for: VELBRANT_BACKEND first, then WAYLAND_DISPLAY, then
// DISPLAY, else headless; an unknown name is an error that names it.
#include "platform/backends/native/NativeDesktop.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace vb;

namespace {

// Sets the three variables for the scope and puts back what was there.
class Environment {
public:
    // A null argument unsets the variable, while "" sets it to an empty value. All three old
    // values are saved before the first one is changed.
    Environment(const char* backend, const char* wayland, const char* x11) {
        for (int i = 0; i < 3; ++i) {
            const char* old = std::getenv(kNames[i]);
            // The value is copied because a later setenv or unsetenv may invalidate the pointer
            // from getenv. The optional keeps a variable that was unset apart from one that was
            // empty.
            saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Set(kNames[0], backend);
        Set(kNames[1], wayland);
        Set(kNames[2], x11);
    }
    ~Environment() {
        for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    // A copy would put the saved values back a second time, at the end of its own scope.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"VELBRANT_BACKEND", "WAYLAND_DISPLAY", "DISPLAY"};
    // Runs parallel to kNames: saved_[i] is the old value of kNames[i].
    std::optional<std::string> saved_[3];
};

TEST(BackendChoice, FollowsTheOverrideThenWaylandThenX11ElseHeadless) {
    struct Case {
        const char* backend;
        const char* wayland;
        const char* x11;
        BackendKind expected;
        bool fromOverride;
    };
    // An empty override counts as none and leaves fromOverride false. In the last row the override
    // alone decides, with no display variable set at all.
    const Case cases[] = {
        {nullptr, "wayland-1", ":1", BackendKind::Wayland, false},
        {nullptr, nullptr, ":1", BackendKind::X11, false},
        {nullptr, "", ":1", BackendKind::X11, false},  // set but empty is not set
        {"", "wayland-1", nullptr, BackendKind::Wayland, false},
        {nullptr, nullptr, nullptr, BackendKind::Headless, false},
        {"x11", "wayland-1", ":1", BackendKind::X11, true},
        {"headless", "wayland-1", ":1", BackendKind::Headless, true},
        {"wayland", nullptr, nullptr, BackendKind::Wayland, true},
    };
    for (const Case& c : cases) {
        // Rows for a backend that this build does not contain are skipped.
        if (!BackendBuilt(c.expected)) continue;
        // Lives for one pass of the loop, so the variables are restored before the next row sets
        // its own.
        Environment env(c.backend, c.wayland, c.x11);
        const BackendChoice choice = ChooseBackend();
        EXPECT_EQ(choice.kind, c.expected) << (c.backend ? c.backend : "-") << " " << (c.wayland ? c.wayland : "-") << " "
                                           << (c.x11 ? c.x11 : "-");
        EXPECT_EQ(choice.fromOverride, c.fromOverride);
        // A reason is given exactly when the choice is headless, even if the override asked for
        // it.
        EXPECT_EQ(choice.kind == BackendKind::Headless, !choice.why.empty());
    }
    Environment none(nullptr, nullptr, nullptr);
    EXPECT_EQ(ChooseBackend().why, "no display (neither WAYLAND_DISPLAY nor DISPLAY is set)");
}

TEST(BackendChoice, AnUnknownBackendIsAnErrorThatNamesIt) {
    // Both displays are set, so quietly falling back to one of them would be possible; the error
    // has to win.
    Environment env("mir", "wayland-1", ":1");
    try {
        ChooseBackend();
        // Reached only if nothing was thrown; without it the test would pass when the bad name was
        // accepted.
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "VELBRANT_BACKEND is \"mir\"; it takes wayland, x11 or headless");
    }
}

TEST(BackendChoice, TheHeadlessDesktopHasTheSizeAndDensityAsked) {
    auto desktop = CreateDesktopOn(BackendKind::Headless, {640, 480}, 120);
    EXPECT_EQ(desktop->ScreenSize(), (TSize{640, 480}));
    EXPECT_EQ(desktop->PixelsPerInch(), 120);
    // An empty string means that no display was lost.
    EXPECT_EQ(LostDisplay(*desktop), "");
}

} // namespace
