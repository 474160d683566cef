// The list box's scroll track: the classic dither, painted without leaving a drawing handle.
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "tests/controls/ControlsFixture.h"

#include <string>
#include <vector>

namespace vb::test {
namespace {

class ListBoxTrackTest : public ControlsFixture {
protected:
    ListBoxTrackTest() {
        list = new TListBox(form);
        list->SetParent(form);
        list->SetBounds(8, 8, 150, 120);
        list->SetItems({"One", "Two"});
    }
    TListBox* list = nullptr;
};

TEST_F(ListBoxTrackTest, IsADitherOfFaceAndHighlightAndLeavesNoHandle) {
    ShowForm();
    ASSERT_TRUE(list->ScrollBarRect().IsEmpty());
    const GdiCounts before = GdiObjectCounts();
    // More lines than fit: the scroll bar and its track are painted for the first time.
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) lines.push_back("Line " + std::to_string(i));
    list->SetItems(lines);
    Pump();
    const TRect bar = list->ScrollBarRect();
    ASSERT_FALSE(bar.IsEmpty());
    list->Invalidate();
    Pump();
    EXPECT_EQ(GdiObjectCounts(), before) << "painting the track keeps no brush or bitmap";
    // Below the thumb: the pattern's two colours alternate along a row and a column, the
    // highlight where x + y is even on the screen's pattern grid.
    const int y = bar.Bottom - bar.Width() - 4;
    const int x = bar.Left + bar.Width() / 2;
    const std::uint32_t here = Rgb(PixelAt(list, x, y));
    const std::uint32_t other = here == Rgb(clBtnFace) ? Rgb(clBtnHighlight) : Rgb(clBtnFace);
    EXPECT_TRUE(here == Rgb(clBtnFace) || here == Rgb(clBtnHighlight));
    EXPECT_EQ(Rgb(PixelAt(list, x + 1, y)), other);
    EXPECT_EQ(Rgb(PixelAt(list, x, y + 1)), other);
    EXPECT_EQ(Rgb(PixelAt(list, x + 1, y + 1)), here);
}

} // namespace
} // namespace vb::test
