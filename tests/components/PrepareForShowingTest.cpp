// A bar menu readied for its first showing: the opening after it realises no font, paints the
// same pixels as an unprepared one, and nothing the menu keeps or reports has moved.
#include "components/Velbrant.h"
#include "tests/components/TestForm.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Surface.h"
#include "platform/menus/MenuSystem.h"
#include "platform/text/FontEngine.h"
#include "platform/windows/Desktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vb {
namespace {

// A side bar with a turned caption in a face no other text uses, items in a menu font of their
// own, a captioned separator in the separators' font, a default item and a shortcut.
std::string FormText(const std::string& direction, const std::string& useSystemFont) {
    return R"(object Form1: TBarTestForm
  object Popup1: TKvBarPopupMenu
    Bar.BarCaption.Caption = 'Prepared'
    Bar.BarCaption.Direction = )" +
           direction + R"(
    Bar.BarCaption.Font.Height = -21
    Bar.BarCaption.Font.Name = 'Times New Roman'
    Bar.BarCaption.Font.Style = [fsBold, fsItalic]
    Separators.SeparatorStyle = ssCaption
    Separators.UseSystemFont = False
    Separators.Font.Height = -13
    Separators.Font.Name = 'Courier New'
    MenuFont.Height = -12
    MenuFont.Name = 'Arial'
    UseSystemFont = )" +
           useSystemFont + R"(
    OnAfterDrawBar = AfterDrawBar
    object mnuOpen: TMenuItem
      Caption = '&Open'
      Default = True
    end
    object mnuSave: TMenuItem
      Caption = 'Save &as...'
      ShortCut = 16467
    end
    object mnuLine: TMenuItem
      Caption = '-'
      Hint = 'Recent'
    end
    object mnuOwn: TMenuItem
      Caption = 'Own'
      OnAdvancedDrawItem = CustomDraw
    end
  end
end
)";
}

struct Opened {
    Surface screen;
    int barEvents = 0;
};

// Reads the form on a desktop of its own, readies the menu when asked, then opens it and takes
// the screen.
Opened Open(const std::string& text, bool prepare) {
    auto desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>());
    std::unique_ptr<test::TBarTestForm> form = test::Read(text);
    EXPECT_TRUE(form);
    if (!form) return {};
    auto* popup = As<TKvBarPopupMenu>(form->FindComponent("Popup1"));
    TKvBarProtected* bar = popup->BarProtected();
    Opened result;
    if (prepare) {
        FontEngine::Default().ClearCache();
        const GdiCounts handles = GdiObjectCounts();
        const bool measuring = bar->Measuring();
        const std::int32_t barHeight = bar->BarHeight();
        popup->PrepareForShowing();
        EXPECT_EQ(GdiObjectCounts(), handles);
        EXPECT_EQ(bar->Measuring(), measuring);
        EXPECT_EQ(bar->BarHeight(), barHeight);
        EXPECT_EQ(form->Calls, 0) << "a bar event ran while preparing";
        EXPECT_FALSE(popup->IsOpen());
    }
    const std::size_t fonts = FontEngine::Default().CachedFontCount();
    popup->Popup(30, 40);
    desktop->ProcessMessages();
    EXPECT_TRUE(popup->IsOpen());
    if (prepare) {
        EXPECT_EQ(FontEngine::Default().CachedFontCount(), fonts) << "the opening realised a font";
    }
    result.screen = desktop->Screenshot();
    result.barEvents = form->Calls;
    popup->CloseMenu();
    desktop->ProcessMessages();
    form.reset(); // before the desktop
    return result;
}

TEST(PrepareForShowing, TheOpeningAfterItRealisesNoFontAndPaintsTheSamePixels) {
    struct Case {
        const char* direction;
        const char* useSystemFont;
    };
    const Case cases[] = {{"dDownToUp", "False"}, {"dUpToDown", "True"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + ", UseSystemFont " + c.useSystemFont);
        const std::string text = FormText(c.direction, c.useSystemFont);
        const Opened plain = Open(text, false);
        const Opened prepared = Open(text, true);
        ASSERT_EQ(prepared.screen.Width(), plain.screen.Width());
        ASSERT_EQ(prepared.screen.Height(), plain.screen.Height());
        int differing = 0;
        for (int y = 0; y < plain.screen.Height(); ++y)
            for (int x = 0; x < plain.screen.Width(); ++x) differing += plain.screen.At(x, y) != prepared.screen.At(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_GT(plain.barEvents, 0);
        EXPECT_EQ(prepared.barEvents, plain.barEvents);
    }
}

} // namespace
} // namespace vb
