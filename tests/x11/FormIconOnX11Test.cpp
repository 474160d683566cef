// A form's icon for the window manager: _NET_WM_ICON holds every size of the form's Icon (else
// the application's) as ARGB cardinals, read back from outside, and follows a change of Icon.
#include "tests/x11/XServer.h"

#include "platform/backends/x11/X11Backend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/windows/Desktop.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb::test {
namespace {

// An icon file of a 16-pixel red square and a 32-pixel green one whose left half is transparent.
std::vector<std::uint8_t> TwoSizes() {
    Surface small(16, 16), large(32, 32);
    small.Fill(0xFF0000);
    large.Fill(0x00FF00);
    std::vector<std::uint8_t> opaque, halfClear(32 * 32, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) halfClear[static_cast<std::size_t>(y * 32 + x)] = 0;
    const Surface images[] = {small, large};
    const std::vector<std::uint8_t> alphas[] = {opaque, halfClear};
    return EncodeIco(images, alphas);
}

std::vector<std::uint8_t> OneSize(Pixel colour) {
    Surface only(24, 24);
    only.Fill(colour);
    const Surface images[] = {only};
    return EncodeIco(images);
}

TEST(FormIconOnX11, TheWindowManagerReadsEverySizeOfTheFormsIconAndFollowsItsChanges) {
    std::unique_ptr<XServer> server;
    try {
        server = std::make_unique<XServer>(640, 480);
    } catch (const std::exception& e) {
        FAIL() << "cannot start the X server for the test: " << e.what();
    }
    std::unique_ptr<Desktop> desktop = CreateX11Desktop({server->Display()});
    TApplication app;
    auto* form = new TForm(&app);
    form->SetCaption("Icon");
    form->Icon()->SetData(TwoSizes());
    form->Show();
    desktop->ProcessMessages();
    X11BackendOf(*desktop)->Sync();
    const auto native = static_cast<xcb_window_t>(desktop->NativeWindowOf(form->Handle()));
    const auto icon = [&] {
        desktop->ProcessMessages();
        X11BackendOf(*desktop)->Sync();
        return server->CardinalProperty(native, "_NET_WM_ICON");
    };
    std::vector<std::uint32_t> p = icon();
    ASSERT_EQ(p.size(), 2u + 16 * 16 + 2u + 32 * 32);
    EXPECT_EQ(p[0], 16u);
    EXPECT_EQ(p[1], 16u);
    EXPECT_EQ(p[2], 0xFFFF0000u);
    const std::size_t large = 2 + 16 * 16;
    EXPECT_EQ(p[large], 32u);
    EXPECT_EQ(p[large + 1], 32u);
    EXPECT_EQ(p[large + 2] >> 24, 0u) << "the transparent half is not transparent";
    EXPECT_EQ(p[large + 2 + 31], 0xFF00FF00u);

    // A new icon replaces the property.
    form->Icon()->SetData(OneSize(0x0000FF));
    p = icon();
    ASSERT_EQ(p.size(), 2u + 24 * 24);
    EXPECT_EQ(p[0], 24u);
    EXPECT_EQ(p[2], 0xFF0000FFu);

    // Without its own, the form shows the application's; without either, none.
    app.Icon()->SetData(OneSize(0xFFFF00));
    form->Icon()->SetData({});
    p = icon();
    ASSERT_EQ(p.size(), 2u + 24 * 24);
    EXPECT_EQ(p[2], 0xFFFFFF00u);
    app.Icon()->SetData({});
    EXPECT_TRUE(icon().empty());
}

} // namespace
} // namespace vb::test
