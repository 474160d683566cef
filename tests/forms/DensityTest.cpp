// The desktop's density: device caps, system metrics, fonts made from points, the screen object,
// and forms scaled from the density they were designed at.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/FormWriter.h"
#include "platform/forms/Screen.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <memory>

namespace vb {
namespace {

// One density is followed from the desktop's options through device caps, system metrics and new
// fonts to the sizes of forms read from text. The density is shared state: free functions such as
// GetDeviceCaps and GetScreenPixelsPerInch answer from the desktop that exists at the moment, and
// 96 holds again once it is destroyed. A test therefore keeps its desktop in a local for as long
// as it measures, and the loops make a new one for each case.
std::unique_ptr<Desktop> desktopAt(int ppi) {
    DesktopOptions o;
    o.pixelsPerInch = ppi;
    return CreateHeadlessDesktop(o);
}

TEST(Density, TheDesktopsPixelsPerInchReachesCapsMetricsAndFonts) {
    struct Case {
        int ppi;
        int fontHeight;  // 8 points
        int menuHeight, menuCheck, caption, icon;
    };
    // Metrics are the 96 values times ppi / 96, rounded: a menu of 19 gives 23.75, so 24, at 120
    // and 28.5, so 29, at 144. The font height is 8 * ppi / 72 with a minus sign: 10.67 becomes
    // -11 at 96 and 21.33 becomes -21 at 192.
    const Case cases[] = {{96, -11, 19, 13, 19, 32}, {120, -13, 24, 16, 24, 40}, {144, -16, 29, 20, 29, 48},
                          {192, -21, 38, 26, 38, 64}};
    for (const Case& c : cases) {
        auto desktop = desktopAt(c.ppi);
        HDC dc = GetDC(0);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.ppi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.ppi);
        ReleaseDC(0, dc);
        // A memory context has no window or screen of its own, yet must report the density of the
        // screen it is compatible with.
        HDC memory = CreateCompatibleDC(0);
        EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), c.ppi);
        DeleteDC(memory);
        EXPECT_EQ(Screen().PixelsPerInch(), c.ppi);
        EXPECT_EQ(GetSystemMetrics(SM_CYMENU), c.menuHeight) << c.ppi;
        EXPECT_EQ(GetSystemMetrics(SM_CXMENUCHECK), c.menuCheck) << c.ppi;
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.caption) << c.ppi;
        EXPECT_EQ(GetSystemMetrics(SM_CXICON), c.icon) << c.ppi;
        EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1) << "one-pixel borders stay";
        EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
        // A new font is 8 points at the screen's density; points convert there.
        TFont font;
        EXPECT_EQ(font.PixelsPerInch(), c.ppi);
        EXPECT_EQ(font.Height(), c.fontHeight) << c.ppi;
        EXPECT_EQ(font.Size(), 8);
        font.SetSize(12);
        // For 12 points this gives -16 at 96, -20 at 120 and -24 at 144. The minus sign marks a
        // character height rather than a cell height.
        EXPECT_EQ(font.Height(), -MulDiv(12, c.ppi, 72));
        // A height in pixels is kept as it is.
        font.SetHeight(-11);
        EXPECT_EQ(font.Height(), -11);
    }
    // 0 asks for the backend's density; the headless backend has none of its own.
    {
        auto desktop = desktopAt(0);
        EXPECT_EQ(desktop->PixelsPerInch(), 96);
        EXPECT_EQ(GetScreenPixelsPerInch(), 96);
    }
    // The failed call must leave no density behind, which the next check confirms.
    EXPECT_THROW(desktopAt(-1), Exception);
    // Without a desktop the classic 96 holds again.
    EXPECT_EQ(GetScreenPixelsPerInch(), 96);
    EXPECT_EQ(TFont().Height(), -11);
    // The setter reports a value outside its range by returning false, while making a desktop with
    // -1 throws.
    EXPECT_FALSE(SetScreenPixelsPerInch(0));
    EXPECT_FALSE(SetScreenPixelsPerInch(4801));
}

// The box stores a font height of its own, different from the form's, so the test can tell that
// each font is scaled from its own value.
const char* const kDesigned = R"(object Form1: TForm
  Caption = 'Designed'
  ClientHeight = 200
  ClientWidth = 300
  Font.Height = -11
  PixelsPerInch = 96
  object Box: TWinControl
    Left = 10
    Top = 20
    Width = 100
    Height = 50
    Font.Height = -12
  end
end
)";

TEST(Density, AScaledFormGrowsFromItsStoredDensityToTheScreens) {
    struct Case {
        int ppi;
        int clientWidth, clientHeight, left, top, width, height, formFont, boxFont;
    };
    // Sizes grow by ppi / 96, so 300 becomes 450 at 144. The fonts agree with whole points
    // instead: -11 is 8 points at 96, which gives -16 at 144 and -21 at 192, where doubling the
    // pixels would give -22. The box's -12 is 9 points and gives -18 and -24.
    const Case cases[] = {{96, 300, 200, 10, 20, 100, 50, -11, -12},
                          {144, 450, 300, 15, 30, 150, 75, -16, -18},
                          {192, 600, 400, 20, 40, 200, 100, -21, -24}};
    for (const Case& c : cases) {
        auto desktop = desktopAt(c.ppi);
        // The form has no owner, so the pointer frees it. Being declared after the desktop, it is
        // destroyed before the desktop at the end of each round.
        std::unique_ptr<TComponent> read(ReadComponentFromText(kDesigned, "designed.vfm", nullptr));
        auto* form = dynamic_cast<TForm*>(read.get());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->ControlCount(), 1);
        TControl* box = form->Controls(0);
        EXPECT_EQ(form->PixelsPerInch(), c.ppi);
        EXPECT_EQ(form->ClientWidth(), c.clientWidth) << c.ppi;
        EXPECT_EQ(form->ClientHeight(), c.clientHeight) << c.ppi;
        // TRect takes edges, not sizes: at 144 the box runs from 15, 30 to 165, 105.
        EXPECT_EQ(box->BoundsRect(), (TRect{c.left, c.top, c.left + c.width, c.top + c.height})) << c.ppi;
        EXPECT_EQ(form->Font()->Height(), c.formFont) << c.ppi;
        EXPECT_EQ(box->Font()->Height(), c.boxFont) << c.ppi;
    }
    // Scaled False keeps the pixels; so does a file that names no density (it was made for this screen).
    auto desktop = desktopAt(192);
    std::string fixed = kDesigned;
    // 21 is the length of the whole line: two spaces, 18 characters of text and the line break.
    fixed.replace(fixed.find("  PixelsPerInch = 96\n"), 21, "  PixelsPerInch = 96\n  Scaled = False\n");
    std::unique_ptr<TComponent> read(ReadComponentFromText(fixed, "fixed.vfm", nullptr));
    EXPECT_EQ(dynamic_cast<TForm*>(read.get())->ClientWidth(), 300);
    std::string unnamed = kDesigned;
    unnamed.erase(unnamed.find("  PixelsPerInch = 96\n"), 21);
    read.reset(ReadComponentFromText(unnamed, "unnamed.vfm", nullptr));
    EXPECT_EQ(dynamic_cast<TForm*>(read.get())->ClientWidth(), 300);
    EXPECT_EQ(dynamic_cast<TForm*>(read.get())->Controls(0)->Width(), 100);
}

// No desktop exists here, so there is no screen to scale to. The form keeps both its 300 pixels
// and its 144, although the default density is 96.
TEST(Density, AFormReadWithoutAScreenKeepsItsStoredSizes) {
    std::string text = kDesigned;
    text.replace(text.find("PixelsPerInch = 96"), 18, "PixelsPerInch = 144");
    std::unique_ptr<TComponent> read(ReadComponentFromText(text, "designed.vfm", nullptr));
    auto* form = dynamic_cast<TForm*>(read.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->PixelsPerInch(), 144);
    EXPECT_NE(WriteComponent(form).find("PixelsPerInch = 144"), std::string::npos);
    // An absurd density is an error naming the property.
    text.replace(text.find("PixelsPerInch = 144"), 19, "PixelsPerInch = 0");
    // The reader throws before reset is called, so the pointer still holds the form read earlier.
    EXPECT_THROW(read.reset(ReadComponentFromText(text, "bad.vfm", nullptr)), Exception);
}

} // namespace
} // namespace vb
