// The screen as the compositor makes it: regions, layered windows, z-order, screenshots.
#include "Fixture.h"

#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodec.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vb::test {
namespace {

// Composes a screen from several windows and reads single pixels back to check what shows where. A
// test makes windows, runs the message loop, fills each window with a flat colour and then takes a
// screenshot; the order matters, since messages left from creation are handled before the colours
// go on. Near and Mix supply the tolerance and the expected colour for blended pixels, and
// CutCorners the odd-shaped region. Later tests look past the pixels, at the stacking order, the
// single current desktop and the window copies kept by the backend.
class CompositorTest : public DesktopTest {};

// Each channel of a pixel within tolerance of the expected one.
::testing::AssertionResult Near(Pixel actual, Pixel expected, int tolerance) {
    // The top byte is not compared, so pixels that differ only there count as near.
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "pixel " << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Averages each channel and rounds a half up: 255 and 0 give (255 + 0 + 1) / 2 = 128. The order of
// a and b makes no difference, and the top byte of the result stays 0, which Near ignores.
Pixel Mix(Pixel a, Pixel b) {
    Pixel out = 0;
    for (int shift : {0, 8, 16}) out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
    return out;
}

// Cuts the top-right and bottom-left corners with legs of 12 pixels, so w and h have to be larger
// than that. For 200 x 150 the cuts run from (188, 0) to (200, 12) and from (12, 150) to (0, 138).
// The seventh point repeats the first and closes the outline.
HRGN CutCorners(int w, int h) {
    const TPoint pts[] = {{0, 0}, {w - 12, 0}, {w, 12}, {w, h}, {12, h}, {0, h - 12}, {0, 0}};
    return CreatePolygonRgn(pts, 7, ALTERNATE);
}

// Two windows: one with cut corners, one layered at alpha 128 partly over it.
TEST_F(CompositorTest, RegionAndLayeredWindowShowCorrectly) {
    const HWND shaped = Make(Bounds(50, 50, 200, 150));
    // Made without WS_VISIBLE, so that the alpha is in place before the window is first shown.
    const HWND layered = Make(Bounds(150, 100, 200, 150), WS_POPUP, WS_EX_LAYERED);
    ASSERT_TRUE(shaped && layered);
    ASSERT_EQ(SetWindowRgn(shaped, CutCorners(200, 150), TRUE), 1);
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0, 128, LWA_ALPHA));
    ShowWindow(layered, SW_SHOWNA);
    desktop().ProcessMessages();
    Fill(shaped, clRed);
    Fill(layered, clBlue);
    const Surface& screen = desktop().Screenshot();

    const Pixel background = Px(clBackground), red = Px(clRed), blue = Px(clBlue);
    EXPECT_EQ(screen.At(10, 10), background);
    EXPECT_EQ(screen.At(60, 60), red);
    // Outside the region the desktop shows: the cut top-right and bottom-left corners.
    EXPECT_EQ(screen.At(50 + 199, 50), background);
    // In window coordinates this is (190, 1). The cut runs along x - y = 188, and 190 - 1 = 189
    // lies just beyond it.
    EXPECT_EQ(screen.At(50 + 190, 50 + 1), background);
    EXPECT_EQ(screen.At(50, 50 + 149), background);
    // The other cut runs along y - x = 138; the window's point (1, 140) gives 139, again one step
    // outside.
    EXPECT_EQ(screen.At(50 + 1, 50 + 140), background);
    // The square corners stay.
    EXPECT_EQ(screen.At(50, 50), red);
    // The last pixel of the shaped window, (249, 199), also lies inside the layered one, which
    // starts at (150, 100). A corner that was wrongly cut would blend blue with the background
    // instead.
    EXPECT_TRUE(Near(screen.At(50 + 199, 50 + 149), Mix(red, blue), 1)) << "under the layered window";
    // The layered window blends half and half with whatever lies below.
    EXPECT_TRUE(Near(screen.At(160, 110), Mix(red, blue), 1));
    EXPECT_TRUE(Near(screen.At(340, 240), Mix(blue, background), 1));
    // The layered window spans x 150 to 349 and y 100 to 249, so this is its last pixel and (350,
    // 250) is the first one past it.
    EXPECT_TRUE(Near(screen.At(349, 249), Mix(blue, background), 1));
    EXPECT_EQ(screen.At(350, 250), background);
}

TEST_F(CompositorTest, ScreenshotPngHoldsTheScreen) {
    const HWND w = Make(Bounds(10, 20, 30, 40));
    desktop().ProcessMessages();
    Fill(w, clLime);
    // The process id keeps test processes that run at the same time from using the same file.
    const auto path = std::filesystem::temp_directory_path() / ("vb-screen-" + std::to_string(::getpid()) + ".png");
    desktop().SaveScreenshot(path.string());
    const DecodedImage image = LoadImageFile(path.string());
    // Removed before the checks, so a failed expectation leaves no file behind.
    std::filesystem::remove(path);
    EXPECT_EQ(image.pixels, desktop().Screen());
    EXPECT_EQ(image.pixels.At(15, 25), Px(clLime));
}

TEST_F(CompositorTest, LayeredOpacityCases) {
    struct Case {
        const char* name;
        // The alpha counts only when flags holds LWA_ALPHA: the last case passes 10 without it and
        // still expects solid black. The key likewise needs LWA_COLORKEY.
        BYTE alpha;
        DWORD flags;
        COLORREF key;
        TColor fill;
        Pixel expected;  // at the window's centre, over a white window
    };
    const Pixel white = Px(clWhite);
    const Case cases[] = {
        {"alpha 0 is invisible", 0, LWA_ALPHA, 0, clBlack, white},
        {"alpha 255 is opaque", 255, LWA_ALPHA, 0, clBlack, Px(clBlack)},
        {"colour key leaves the key out", 255, LWA_COLORKEY, clBlack, clBlack, white},
        {"colour key keeps other colours", 255, LWA_COLORKEY, clRed, clBlack, Px(clBlack)},
        {"attributes without LWA_ALPHA are opaque", 10, 0, 0, clBlack, Px(clBlack)},
    };
    const HWND below = Make(Bounds(0, 0, 100, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, destroyed at the end of the pass, so no attributes carry
        // over and no earlier window covers the white one.
        const HWND top = Make(Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
        ASSERT_TRUE(SetLayeredWindowAttributes(top, c.key, c.alpha, c.flags));
        desktop().ProcessMessages();
        Fill(below, clWhite);
        Fill(top, c.fill);
        EXPECT_EQ(desktop().Screenshot().At(50, 50), c.expected);
        DestroyWindow(top);
    }
}

TEST_F(CompositorTest, LayeredWindowWithoutAttributesIsNotShown) {
    const HWND w = Make(Bounds(0, 0, 50, 50), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    desktop().ProcessMessages();
    Fill(w, clRed);
    EXPECT_EQ(desktop().Screenshot().At(10, 10), Px(clBackground));
    SetLayeredWindowAttributes(w, 0, 255, LWA_ALPHA);
    // Nothing is filled again after the attributes are set: the red drawn while the window was not
    // shown has been kept.
    EXPECT_EQ(desktop().Screenshot().At(10, 10), Px(clRed));
    // Removing the style drops the attributes; the window is an ordinary one again.
    SetWindowLongA(w, GWL_EXSTYLE, 0);
    BYTE alpha = 0;
    EXPECT_FALSE(GetLayeredWindowAttributes(w, nullptr, &alpha, nullptr));
    EXPECT_EQ(desktop().Screenshot().At(10, 10), Px(clRed));
}

TEST_F(CompositorTest, RegionIsClippedToTheWindowAndCanBeRemoved) {
    const HWND w = Make(Bounds(100, 100, 50, 50));
    // A region larger than the window shows no more than the window.
    SetWindowRgn(w, CreateRectRgn(-20, -20, 100, 100), TRUE);
    desktop().ProcessMessages();
    Fill(w, clRed);
    const Surface& s1 = desktop().Screenshot();
    // The region would reach from 80 to 199 on the desktop, but the window ends it at 100 and 149.
    EXPECT_EQ(s1.At(99, 99), Px(clBackground));
    EXPECT_EQ(s1.At(150, 150), Px(clBackground));
    EXPECT_EQ(s1.At(149, 149), Px(clRed));
    // Region coordinates count from the window's corner, so this one shows desktop pixels 110 to
    // 119 and hides (105, 105). It replaces the earlier region instead of adding to it.
    SetWindowRgn(w, CreateRectRgn(10, 10, 20, 20), TRUE);
    EXPECT_EQ(desktop().Screenshot().At(105, 105), Px(clBackground));
    EXPECT_EQ(desktop().Screen().At(115, 115), Px(clRed));
    // A zero handle takes the region away, and the whole window shows again with its old contents.
    SetWindowRgn(w, 0, TRUE);
    EXPECT_EQ(desktop().Screenshot().At(105, 105), Px(clRed));
}

TEST_F(CompositorTest, ZOrderTopmostAndChildren) {
    const HWND topmost = Make(Bounds(0, 0, 60, 60), WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    const HWND normal = Make(Bounds(30, 30, 60, 60));
    // The parent starts at (30, 30), so the child covers desktop pixels 35 to 44 and lies wholly
    // behind the topmost window, which reaches to 59.
    const HWND child = Make(Bounds(5, 5, 10, 10), WS_CHILD | WS_VISIBLE, 0, normal);
    ASSERT_TRUE(child);
    desktop().ProcessMessages();
    Fill(topmost, clRed);
    Fill(normal, clBlue);
    Fill(child, clLime);
    // The ordinary window was activated last, yet the topmost one stays above it.
    EXPECT_EQ(GetActiveWindow(), normal);
    const Surface& s = desktop().Screenshot();
    EXPECT_EQ(s.At(40, 40), Px(clRed));
    EXPECT_EQ(s.At(70, 70), Px(clBlue));
    EXPECT_EQ(s.At(37, 37), Px(clRed)) << "the child lies under the topmost window";
    MoveWindow(child, 40, 40, 10, 10, TRUE);
    // The child now starts at 30 + 40 = 70. Its colour has moved with it, without a new fill.
    EXPECT_EQ(desktop().Screenshot().At(75, 75), Px(clLime));
    // A child never shows outside its parent's client area.
    MoveWindow(child, 55, 55, 20, 20, TRUE);
    // The child would cover 85 to 104, but the parent ends at 89: 92 is cut off and 87 still
    // shows.
    EXPECT_EQ(desktop().Screenshot().At(92, 92), Px(clBackground));
    EXPECT_EQ(desktop().Screen().At(87, 87), Px(clLime));
    const std::vector<HWND> order = desktop().TopLevelWindows();
    // The child is not in this list, which runs from the bottom window to the top one.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order.back(), topmost);
    // A window owned by a topmost one stays above it, and above windows activated later.
    const HWND owned = Make(Bounds(0, 0, 5, 5), WS_POPUP | WS_VISIBLE, 0, topmost);
    SetActiveWindow(normal);
    EXPECT_EQ(desktop().TopLevelWindows().back(), owned);
    // The style was not passed to Make; the window took it over from its owner.
    EXPECT_TRUE(GetWindowLongA(owned, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST));
}

TEST_F(CompositorTest, OnlyOneDesktopAtATime) {
    EXPECT_THROW(CreateHeadlessDesktop(), EInvalidOperation);
    // The refused attempt must leave the existing desktop in place as the current one.
    EXPECT_EQ(Desktop::Current(), &desktop());
}

// Uses a desktop whose backend refuses layered attributes.
class OpaqueBackendTest : public DesktopTest {
protected:
    OpaqueBackendTest() : DesktopTest(HeadlessOptions{false}) {}
};

TEST_F(OpaqueBackendTest, LayeredWindowsAreOrdinaryWindows) {
    const HWND w = Make(Bounds(0, 0, 50, 50), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    EXPECT_FALSE(SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
    // Read straight after the failed call, before another call can change the last error.
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    desktop().ProcessMessages();
    Fill(w, clRed);
    // With the default options a layered window without attributes stays unseen; here it has to
    // show, or it could never appear.
    EXPECT_EQ(desktop().Screenshot().At(10, 10), Px(clRed));
}

TEST_F(CompositorTest, FlushMirrorsTopLevelWindowsOnTheBackend) {
    const HWND a = Make(Bounds(0, 0, 50, 50));
    const HWND b = Make(Bounds(10, 10, 50, 50), WS_POPUP, WS_EX_LAYERED);
    // Alpha and region are set while the window is hidden, and have to reach the backend once it
    // is shown.
    SetLayeredWindowAttributes(b, 0, 77, LWA_ALPHA);
    SetWindowRgn(b, CreateRectRgn(0, 0, 5, 5), FALSE);
    desktop().ProcessMessages();
    // The hidden window has a native counterpart too, though the stacking leaves it out.
    EXPECT_EQ(backend().NativeWindows().size(), 2u);
    EXPECT_GE(backend().PresentCount(), 1);
    const auto stacking = backend().Stacking();
    ASSERT_EQ(stacking.size(), 1u) << "only visible windows are stacked";
    ShowWindow(b, SW_SHOWNA);
    desktop().ProcessMessages();
    ASSERT_EQ(backend().Stacking().size(), 2u);
    const auto* native = backend().Find(backend().Stacking().back());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->state.window, b);
    EXPECT_EQ(native->state.alpha, 77);
    EXPECT_TRUE(native->hasShape);
    DestroyWindow(a);
    // The native window goes within DestroyWindow itself, with no message loop in between.
    EXPECT_EQ(backend().NativeWindows().size(), 1u);
}

} // namespace
} // namespace vb::test
