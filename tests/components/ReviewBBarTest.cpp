// Tiles of the background picture in both directions, for every alignment, including buffers
// that a whole number of tiles fills exactly.
#include "tests/components/PaintFixture.h"

#include "support/KvRectUtilities.h"

#include <set>

namespace vb::painttest {
namespace {

struct TileGridTest : PaintDesktop {
    TKvBarPopupMenu popup{nullptr};
    IVelbrantIntf* intf = &popup;

    // A buffer of Width x Height, white, as the first bar paint of an opening sizes it.
    TBitmap* Sized(int Width, int Height) {
        popup.Bar()->SetWidth(Width);
        TKvBarProtected* state = popup.BarProtected();
        state->SetBarHeight(Height);
        TBitmap* buffer = state->GetBuffer();
        buffer->SetSize(Width, Height);
        buffer->Pixels().Fill(ColorToPixel(clWhite));
        return buffer;
    }
};

// Where the tiles' top-left corners fall inside the buffer: the tile is blue with a red pixel at
// its top-left corner, so every red pixel marks a tile start.
std::set<std::pair<int, int>> TileStarts(TBitmap* buffer) {
    std::set<std::pair<int, int>> starts;
    for (int y = 0; y < buffer->Height(); ++y)
        for (int x = 0; x < buffer->Width(); ++x)
            if (BitmapPixel(buffer, x, y) == clRed) starts.insert({x, y});
    return starts;
}

std::set<std::pair<int, int>> Grid(std::set<int> xs, std::set<int> ys) {
    std::set<std::pair<int, int>> grid;
    for (int y : ys)
        for (int x : xs) grid.insert({x, y});
    return grid;
}

TEST_F(TileGridTest, TilesStartWhereTheAlignmentsAndOffsetsPutThem) {
    // A tile 10 wide and 10 high.
    auto tile = SolidBitmap(10, 10, clBlue);
    tile->Pixels().At(0, 0) = ColorToPixel(clRed);
    TKvBarBackPicture* back = popup.Bar()->BarBackPicture();
    back->SetPicture(tile.get());
    back->SetTransparent(false);
    back->SetDrawStyle(dsTile);

    struct Case {
        const char* name;
        int width, height;
        THorzAlignment horz;
        TVertAlignment vert;
        int offsetX, offsetY;
        std::set<int> xs, ys; // tile starts inside the buffer
    } cases[] = {
        // 32 x 32: a slack of 2 in each direction.
        {"top left", 32, 32, haLeft, vaTop, 0, 0, {0, 10, 20, 30}, {0, 10, 20, 30}},
        {"bottom", 32, 32, haLeft, vaBottom, 0, 0, {0, 10, 20, 30}, {2, 12, 22}},    // -8, 2, 12, 22
        {"middle", 32, 32, haLeft, vaMiddle, 0, 0, {0, 10, 20, 30}, {6, 16, 26}},    // -4, 6, 16, 26
        {"top, offset 5", 32, 32, haLeft, vaTop, 0, 5, {0, 10, 20, 30}, {5, 15, 25}}, // -5, 5, 15, 25
        {"bottom, offset 3", 32, 32, haLeft, vaBottom, 0, 3, {0, 10, 20, 30}, {5, 15, 25}}, // -5, 5, ...
        {"right middle", 32, 32, haRight, vaMiddle, 0, 0, {2, 12, 22}, {6, 16, 26}},
        {"centre bottom", 32, 32, haCenter, vaBottom, 0, 0, {6, 16, 26}, {2, 12, 22}},
        // 30 x 40: the tiles fit exactly, so right and bottom start a whole tile above 0 and
        // centre half a tile.
        {"exact right bottom", 30, 40, haRight, vaBottom, 0, 0, {0, 10, 20}, {0, 10, 20, 30}},
        {"exact centre middle", 30, 40, haCenter, vaMiddle, 0, 0, {5, 15, 25}, {5, 15, 25, 35}},
        // A start left more than a tile below 0 is kept; the tiles walk in from there.
        {"negative offsets", 32, 32, haLeft, vaTop, -13, -27, {7, 17, 27}, {3, 13, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        back->SetHorzAlignment(c.horz);
        back->SetVertAlignment(c.vert);
        back->SetOffsetX(c.offsetX);
        back->SetOffsetY(c.offsetY);
        TBitmap* buffer = Sized(c.width, c.height);
        DrawBarBackPicture(intf);
        EXPECT_EQ(TileStarts(buffer), Grid(c.xs, c.ys));
        // Every pixel is covered by some tile.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (BitmapPixel(buffer, x, y) == clWhite) ADD_FAILURE() << "uncovered " << x << "," << y;
    }
}


// A bar event handler may free the buffer (FreeDoubleBuffer). The events raised after it get the
// canvas of the buffer that is there then, never the canvas of the freed one.
TEST_F(TileGridTest, EventsAfterAHandlerFreedTheBufferGetTheLiveCanvas) {
    AddItem(popup.Items(), "Cut");
    AddItem(popup.Items(), "Copy");
    TKvBarProtected* state = popup.BarProtected();
    int advanced = 0, after = 0;
    popup.SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect, bool&) {
        popup.FreeDoubleBuffer();
    }));
    popup.SetOnAdvancedBeforeDrawBar(
        TOnAdvancedBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas* canvas, TRect, TBarParts&) {
            ++advanced;
            ASSERT_NE(state->Buffer(), nullptr);
            EXPECT_EQ(canvas, state->Buffer()->Canvas());
        }));
    popup.SetOnAfterDrawBar(TOnAfterDrawBarEvent::FromCallable([&](TObject*, TCanvas* canvas, TRect) {
        ++after;
        ASSERT_NE(state->Buffer(), nullptr);
        ASSERT_EQ(canvas, state->Buffer()->Canvas());
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(Rect(0, 0, 1, 1));
    }));
    Open(popup);
    EXPECT_GT(advanced, 0);
    EXPECT_GT(after, 0);
}

} // namespace
} // namespace vb::painttest
