// The backend's scale and popup repositioning against a small compositor of the test's own
// (TestCompositor: libwayland-server, one output, only the globals the backend binds), since sway
// 1.7 offers neither fractional-scale-v1 nor xdg_popup.reposition: the desktop's density follows
// the scale the compositor prefers, buffers show through a viewport at their size in its units
// (or with a whole buffer scale), pointer coordinates and positioners are converted both ways,
// and a menu that grows while it shows is placed anew where the compositor can do so.
#include "tests/wayland/TestCompositor.h"
#include "tests/wayland/WaylandDesktopParts.h"
#include "tests/x11/XServer.h"

#include "platform/backends/wayland/WaylandBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/InputState.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vb::test {
namespace {

struct ScaleCase {
    const char* name;
    TestCompositorOptions options;
    double scale;
    int pixelsPerInch;
    bool viewported;
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c) { return out << c.name; }

TestCompositorOptions Options(int outputScale, TSize logical, bool fractional, int preferredAtOnce, int preferredOnMap, int wmBase) {
    TestCompositorOptions o;
    o.outputScale = outputScale;
    o.logicalSize = logical;
    o.fractional = fractional;
    o.preferredAtOnce = preferredAtOnce;
    o.preferredOnMap = preferredOnMap;
    o.wmBaseVersion = wmBase;
    return o;
}

const ScaleCase kCases[] = {
    // A compositor that names its preferred scale as soon as a surface asks (1.5 on a 1920 x 1080
    // output shown as 1280 x 720).
    {"PreferredScaleSentAtOnce", Options(2, {1280, 720}, true, 180, 180, 3), 1.5, 144, true},
    // One that names it only once a surface shows (as wlroots does): the output's mode against its
    // size in the compositor's units gives it at the start (1920 / 1536 = 1.25).
    {"PreferredScaleFromTheOutputsLogicalSize", Options(2, {1536, 864}, true, 0, 150, 3), 1.25, 120, true},
    // Without fractional-scale-v1 the whole scale is the buffers' scale, and an xdg_wm_base of
    // version 2 has no reposition.
    {"WholeScaleWithoutFractionalScale", Options(2, {960, 540}, false, 0, 0, 2), 2.0, 192, false},
};

class ScaleOnWayland : public ::testing::TestWithParam<ScaleCase>, protected WaylandDesktopParts {
protected:
    // The test compositor answers at once: a shorter wait and time-out than under sway.
    ScaleOnWayland() {
        pumpWaitMs = 5;
        pumpTimeout = std::chrono::milliseconds(5000);
    }
    void TearDown() override { EndDesktop(); }
    // The surface of a role whose last commit has a buffer of the size, if the compositor has one.
    std::optional<TestSurface> Committed(const TestCompositor& compositor, const std::string& role, TSize size) {
        for (const TestSurface& s : compositor.Surfaces())
            if (s.role == role && s.commits > 0 && s.buffer == size) return s;
        return std::nullopt;
    }
    static TRect WindowRect(HWND window) {
        TRect r{};
        GetWindowRect(window, &r);
        return r;
    }
    static TSize SizeOf(const TRect& r) { return {r.Width(), r.Height()}; }

};

TEST_P(ScaleOnWayland, TheDesktopDrawsAtTheCompositorsScaleAndConvertsWhatCrosses) {
    const ScaleCase& c = GetParam();
    TestCompositor compositor(c.options);
    desktop = CreateWaylandDesktop({compositor.Socket()});
    app = std::make_unique<TApplication>();
    WaylandBackend& backend = *WaylandBackendOf(*desktop);
    EXPECT_DOUBLE_EQ(backend.ScaleFactor(), c.scale);
    EXPECT_EQ(desktop->PixelsPerInch(), c.pixelsPerInch);
    EXPECT_EQ(backend.Viewported(), c.viewported);
    const auto units = [&](int pixels) { return static_cast<int>(std::lround(pixels / c.scale)); };
    const auto unitsOf = [&](TSize s) { return TSize{units(s.cx), units(s.cy)}; };

    // A form's buffer has its pixels; its surface, the compositor's units.
    auto* form = new TForm(&owner);
    form->SetCaption("Scaled");
    form->SetBorderStyle(bsSingle);
    form->SetBounds(0, 0, 600, 450);
    auto* popup = new TPopupMenu(&owner);
    for (const char* caption : {"First", "Second", "Third"}) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        popup->Items()->Add(item);
    }
    form->Show();
    const TRect formRect = WindowRect(form->Handle());
    std::optional<TestSurface> toplevel;
    ASSERT_TRUE(PumpUntil([&] { return (toplevel = Committed(compositor, "toplevel", SizeOf(formRect))).has_value(); }))
        << "the form committed no buffer of its size";
    EXPECT_EQ(toplevel->title, "Scaled");
    EXPECT_EQ(toplevel->geometry, Bounds(0, 0, units(600), units(450)));
    EXPECT_EQ(toplevel->destination, c.viewported ? unitsOf({600, 450}) : TSize{});
    EXPECT_EQ(toplevel->bufferScale, c.viewported ? 1 : static_cast<int>(c.scale));

    // The pointer at surface coordinates is at the desktop's pixels.
    compositor.PointerAt(toplevel->id, 100, 50);
    const TPoint expected{formRect.Left + static_cast<int>(100 * c.scale), formRect.Top + static_cast<int>(50 * c.scale)};
    TPoint at{};
    EXPECT_TRUE(PumpUntil([&] { return GetCursorPos(&at) && at == expected; }))
        << "the pointer is at " << at.X << "," << at.Y << ", not " << expected.X << "," << expected.Y;

    // A menu's positioner is in the compositor's units, and it shows where the compositor put it.
    popup->Popup(formRect.Left + 300, formRect.Top + 150);
    MenuSystem& menus = MenuSystem::Get();
    ASSERT_EQ(menus.LevelCount(), 1);
    // (With a whole buffer scale the compositor's configure gives it a size of whole units.)
    TRect menu{};
    std::optional<TestSurface> shown;
    ASSERT_TRUE(PumpUntil([&] {
        menu = WindowRect(menus.Level(0).window);
        return (shown = Committed(compositor, "popup", SizeOf(menu))).has_value();
    })) << "the menu committed no buffer of its size";
    EXPECT_EQ(shown->parent, toplevel->id);
    EXPECT_EQ(shown->positioner.anchorRect.TopLeft(), (TPoint{units(300), units(150)}));
    EXPECT_EQ(shown->positioner.size, unitsOf(SizeOf(menu)));
    EXPECT_EQ(shown->destination, c.viewported ? unitsOf(SizeOf(menu)) : TSize{});
    const TRect placed = WindowRect(menus.Level(0).window);
    EXPECT_EQ(placed.Left, formRect.Left + static_cast<int>(shown->placed.Left * c.scale));
    EXPECT_EQ(placed.Top, formRect.Top + static_cast<int>(shown->placed.Top * c.scale));

    // An item added while it shows makes it taller: where the compositor offers reposition, the
    // level is placed anew at its new size; else the buffer of that size shows where it was.
    auto* added = new TMenuItem(&owner);
    added->SetCaption("Added while open");
    popup->Items()->Add(added);
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(menus.Level(0).window).Height() > menu.Height(); })) << "the menu did not grow";
    TRect grown{};
    ASSERT_TRUE(PumpUntil([&] {
        grown = WindowRect(menus.Level(0).window);
        return (shown = Committed(compositor, "popup", SizeOf(grown))).has_value();
    })) << "the grown menu committed no buffer of its size";
    const bool repositions = c.options.wmBaseVersion >= 3;
    EXPECT_EQ(shown->repositions, repositions ? 1 : 0);
    EXPECT_EQ(backend.Statistics().repositions, repositions ? 1u : 0u);
    if (repositions) {
        EXPECT_EQ(shown->positioner.size, unitsOf(SizeOf(grown)));
    }
    EXPECT_EQ(shown->geometry, Bounds(0, 0, units(grown.Width()), units(grown.Height())));
    EXPECT_EQ(grown.TopLeft(), placed.TopLeft());
    EXPECT_TRUE(backend.Connected());
}

INSTANTIATE_TEST_SUITE_P(Compositors, ScaleOnWayland, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vb::test
