// The sample form of examples/: its pictures are the generator's, and they have the sizes,
// depths and transparent colours that make the bars look as intended.
#include "tests/tools/ToolFixture.h"

#include "tools/sample/SampleForm.h"

#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/gdi/Bitmap.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/MenuSystem.h"
#include "drive/testing/MenuTesting.h"
#include "platform/windows/Desktop.h"

#include <memory>

namespace vb::test {
namespace {

// Each test gets its own form, read from the sample file by the constructor, so a change made by
// one test can't reach another. The tests look components up by name and compare what was read
// with fixed values or freshly generated pictures.
class SampleFormTest : public ToolFixture {
protected:
    SampleFormTest() {
        RegisterVelbrantClasses();
        // No owner is passed, so the unique_ptr is what deletes the form and, with it, the
        // components the tests look up.
        form.reset(ReadComponentFromFileAs<TForm>(SamplePath(), nullptr));
    }
    template <class T>
    T* Find(const char* name) {
        // ASSERT macros can't be used in a function that returns a value, so a missing name only
        // records a failure here and null is returned. Callers have to check the pointer before
        // using it.
        T* c = As<T>(form->FindComponent(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    std::unique_ptr<TForm> form;
};

TEST_F(SampleFormTest, TheStoredPicturesAreTheOnesTheGeneratorDraws) {
    struct Case {
        const char* menu;
        bool background;
        std::unique_ptr<TBitmap> expected;
        int bitsPerPixel;
        TColor lowerLeft;
    };
    // Each of the three menus appears twice, once for its bar picture and once for its background.
    Case cases[] = {
        {"ToolMenu", false, sample::MakeCogPicture(), 24, RGB(0, 149, 151)},
        {"ToolMenu", true, sample::MakeEveningSkyPicture(), 24, RGB(36, 14, 22)},
        {"MainMenu", false, sample::MakeEmblemPicture(32), 8, RGB(0, 32, 96)},
        {"MainMenu", true, sample::MakeStripeTile(), 8, clWhite},
        {"SamplePopup", false, sample::MakeEmblemPicture(48), 8, RGB(0, 32, 96)},
        {"SamplePopup", true, sample::MakeCheckerTile(), 8, clWhite},
    };
    for (Case& c : cases) {
        TComponent* menu = form->FindComponent(c.menu);
        // The interface gives popup and main menus one path to their bar, so the loop needs no
        // case for either class.
        IVelbrantIntf* intf = GetMenuIntf(As<TMenu>(menu));
        ASSERT_TRUE(intf) << c.menu;
        TKvBar* bar = intf->GetBar();
        TBitmap* stored = c.background ? bar->BarBackPicture()->Picture() : bar->BarPicture()->Picture();
        const std::string what = std::string(c.menu) + (c.background ? " background" : " picture");
        // The saved bytes also cover how the picture is stored, such as its depth; the pixels
        // cover what is painted.
        EXPECT_EQ(stored->SaveToBytes(), c.expected->SaveToBytes()) << what;
        EXPECT_EQ(stored->Pixels(), c.expected->Pixels()) << what;
        const std::vector<std::uint8_t> bytes = stored->SaveToBytes();
        ASSERT_GT(bytes.size(), 30u);
        // In a BMP file the bit count starts at offset 28: 14 bytes of file header, then 14 into
        // the info header. Its low byte is enough for 8 and 24, and the size check above keeps the
        // index in range.
        EXPECT_EQ(bytes[28], c.bitsPerPixel) << what;
        EXPECT_EQ(PixelToColor(stored->Pixels().At(0, stored->Height() - 1)), c.lowerLeft) << what;
    }
}

TEST_F(SampleFormTest, TheMenusAreSetUpAsTheyAreMeantToShow) {
    auto* tool = Find<TKvBarPopupMenu>("ToolMenu");
    auto* main = Find<TKvBarMainMenu>("MainMenu");
    auto* popup = Find<TKvBarPopupMenu>("SamplePopup");
    ASSERT_TRUE(tool && main && popup);
    EXPECT_EQ(form->Menu(), main);

    // A gradient under a stretched background that lets it show through its lower-left colour.
    EXPECT_EQ(tool->Bar()->BarBackPicture()->DrawStyle(), dsStretch);
    EXPECT_TRUE(tool->Bar()->BarBackPicture()->Transparent());
    // Equal ends would give one flat colour instead of a gradient.
    EXPECT_NE(tool->Bar()->GradientStart(), tool->Bar()->GradientEnd());
    EXPECT_EQ(tool->Bar()->BarCaption()->Caption(), "Toolmenu");
    EXPECT_EQ(tool->Items()->Count(), 13);

    EXPECT_EQ(main->Bar()->Side(), sRight);
    EXPECT_EQ(main->Bar()->BarBackPicture()->DrawStyle(), dsTile);
    EXPECT_EQ(main->Bar()->BarCaption()->Direction(), dUpToDown);

    EXPECT_EQ(popup->Separators()->SeparatorStyle(), ssCaption);
    EXPECT_FALSE(popup->Separators()->UseSystemFont());
    TMenuItem* submenu = As<TMenuItem>(form->FindComponent("spSample"));
    ASSERT_TRUE(submenu);
    EXPECT_GT(submenu->Count(), 0);
    int captioned = 0;
    // Only separators with a hint are counted; others may exist, as long as at least three have
    // one.
    for (int i = 0; i < popup->Items()->Count(); ++i)
        if (popup->Items()->Items(i)->IsLine() && !popup->Items()->Items(i)->Hint().empty()) ++captioned;
    EXPECT_GE(captioned, 3);

    auto* images = Find<TImageList>("MenuImages");
    ASSERT_TRUE(images);
    EXPECT_EQ(images->Count(), 10);
    // Compares pointers: the menu must refer to the form's own list, not an equal copy.
    EXPECT_EQ(tool->Images(), images);
}

// The main menu built in code gets its item handlers as items are added, so its File drop-down
// (the bar on the right, the pictures, the captions) paints the same pixels as the one read from
// the form file, whose items get them when reading ends.
TEST(SampleFormMainMenu, BuiltInCodeAndReadFromTheFilePaintTheSame) {
    RegisterVelbrantClasses();
    auto paint = [](bool fromFile) {
        // Declared before the application so that it is destroyed after it. The form is owned by
        // the application, and the screenshot is returned by value, so it outlives all three.
        auto desktop = CreateHeadlessDesktop({.width = 480, .height = 360});
        TApplication app;
        TForm* form = fromFile ? ReadComponentFromFileAs<TForm>(SamplePath(), &app) : sample::BuildSampleForm(&app);
        form->Show();
        testing::PumpMessages();
        MenuSystem::Get().OpenBarItem(form->Handle(), 0, false);
        // The drop-down's messages are handled before the hover, which needs the item on screen.
        testing::PumpMessages();
        testing::HoverMenuItem("mnuOpen");
        return desktop->Screenshot();
    };
    const Surface code = paint(false);
    const Surface file = paint(true);
    // Stops on a size mismatch, since the loops below index both surfaces by the first one's size.
    ASSERT_EQ(code.Width(), file.Width());
    ASSERT_EQ(code.Height(), file.Height());
    // Each unequal pixel adds 1, so a mismatch is reported as one total rather than a failure per
    // pixel.
    int differing = 0;
    for (int y = 0; y < code.Height(); ++y)
        for (int x = 0; x < code.Width(); ++x) differing += code.At(x, y) != file.At(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace vb::test
