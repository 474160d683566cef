// Extreme settings read from a form file: the popup still opens, twice, without a fault, and the
// form is written back with them.
#include "components/Velbrant.h"
#include "platform/forms/FormWriter.h"
#include "tests/components/PaintFixture.h"
#include "tests/components/TestForm.h"

#include <gtest/gtest.h>

#include <string>

namespace vb {
namespace {

// Takes one popup menu through opening, closing, reopening and writing for each of five integers,
// from the lowest to the highest 32-bit value. FormWith builds the form text, the test reads it
// and finds the menu in it, and the fixture opens and closes that menu. The text written
// afterwards is read and written once more to show that it is stable.
struct ExtremeSettings : painttest::PaintDesktop {};

// The same value goes into the sizes, offsets and depth together, so sums of them are extreme too:
// with 2147483647, a width plus a positive offset no longer fits in an int.
std::string FormWith(const std::string& value) {
    return "object Form1: TBarTestForm\n"
           "  object PopupMenu1: TKvBarPopupMenu\n"
           "    OwnerDraw = True\n"
           "    Bar.Border = clRed\n"
           "    Bar.Width = " + value + "\n"
           "    Bar.Space = " + value + "\n"
           "    Bar.BarPicture.OffsetX = " + value + "\n"
           "    Bar.BarPicture.OffsetY = " + value + "\n"
           "    Bar.BarBackPicture.OffsetX = " + value + "\n"
           "    Bar.BarBackPicture.OffsetY = " + value + "\n"
           "    Bar.BarBackPicture.DrawStyle = dsTile\n"
           "    Bar.BarCaption.ShadowColor = clBlack\n"
           "    Bar.BarCaption.HighlightColor = clWhite\n"
           "    Bar.BarCaption.Depth = " + value + "\n"
           "    Bar.BarCaption.Caption = 'Extreme'\n"
           "    Bar.BarCaption.OffsetY = " + value + "\n"
           "    Bar.BarCaption.Alignment = vaMiddle\n"
           "    Separators.SeparatorStyle = ssCaption\n"
           "    object mnuOne: TMenuItem\n"
           "      Caption = 'One'\n"
           "    end\n"
           "    object mnuLine: TMenuItem\n"
           "      Caption = '-'\n"
           "      Hint = 'Line'\n"
           "    end\n"
           "    object mnuTwo: TMenuItem\n"
           "      Caption = 'Two'\n"
           "    end\n"
           "  end\n"
           "end\n";
}

TEST_F(ExtremeSettings, APopupOpensWithExtremeIntegersFromAFormFile) {
    for (const char* value : {"-2147483648", "-50", "0", "100000000", "2147483647"}) {
        auto form = test::Read(FormWith(value));
        ASSERT_TRUE(form) << value;
        auto* popup = As<TKvBarPopupMenu>(form->FindComponent("PopupMenu1"));
        ASSERT_NE(popup, nullptr) << value;
        EXPECT_EQ(popup->Bar()->Width(), std::stoi(value));

        const HWND window = Open(*popup);
        EXPECT_NE(window, 0u) << value;
        // The separator takes a slot as well: One, the line and Two make 3.
        EXPECT_EQ(SlotCount(), 3) << value;
        CloseMenus();
        // A second opening copies from the kept buffer.
        EXPECT_NE(Open(*popup), 0u) << value;
        CloseMenus();

        const std::string written = WriteComponent(form.get());
        // The newline at the end makes the whole number match, and the line has to be present for
        // 0 as well.
        EXPECT_NE(written.find(std::string("Bar.BarCaption.Depth = ") + value + "\n"), std::string::npos) << written;
        auto again = test::Read(written);
        ASSERT_TRUE(again) << value;
        // The second writing is compared with the first, not with the text from FormWith, so the
        // writer's own order and layout do not matter.
        EXPECT_EQ(WriteComponent(again.get()), written) << value;
    }
}

} // namespace
} // namespace vb
