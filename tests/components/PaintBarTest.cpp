// The side bar pipeline on real pixels: the whole bar after a repaint and slices afterwards, the
// three events and the choice of parts, gradient rows, tiling, the caption's place, the border
// and the right-hand bar.
#include "components/PaintingPrivate.h"
#include "tests/components/PaintFixture.h"

#include "platform/core/Exceptions.h"
#include "support/KvFontUtilities.h"
#include "support/KvRectUtilities.h"

#include <limits>
#include <set>

namespace vb::painttest {
namespace {

// Paints the side bar of a popup menu, through real menu windows and through direct calls on
// bitmaps, and compares the pixels with colours and positions worked out beforehand. The fixtures
// share a popup whose protected state gives access to the off-screen buffer, the bar height and
// the valid and measuring flags. A full paint raises the before event, lets a handler choose
// parts, draws them into the buffer, copies the bar to the target and raises the after event;
// later slices copy rows from the buffer. Tests that call a single drawing step need the buffer
// sized and the bar height set first, which the Sized helpers do.
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr TColor kMagenta = 0xFF00FF;
// A TColor keeps red in its lowest byte, so 0xFFFF00 is blue plus green.
constexpr TColor kCyan = 0xFFFF00;

struct BarTest : PaintDesktop {
    // Declared before the two pointers because their initialisers take addresses from it.
    TKvBarPopupMenu popup{nullptr};
    IVelbrantIntf* intf = &popup;
    TKvBarProtected* state = popup.BarProtected();

    // Sizes the buffer for a bar of Height rows, as the first bar paint of an opening does, and
    // fills it with Fill.
    TBitmap* Sized(int Height, TColor Fill = clWhite) {
        TBitmap* buffer = state->GetBuffer();
        // The height is set in the state as well as on the bitmap, because the gradient takes its
        // row count from the state and not from the buffer's size.
        state->SetBarHeight(Height);
        buffer->SetSize(popup.Bar()->Width(), Height);
        // Successive cases reuse the same popup, so the fill also wipes out what an earlier case
        // drew.
        buffer->Pixels().Fill(ColorToPixel(Fill));
        return buffer;
    }
    // One bar paint without a window, as for a canvas that has none: the bar keeps BarHeight.
    void PaintSlice(TCanvas* Target, TRect ItemRect, int Height) {
        // With measuring set, the next slice is treated as the first of an opening and copies the
        // whole bar, not just the rows of ItemRect. Calling DrawBarSlice directly afterwards gives
        // the behaviour of a later item.
        state->SetMeasuring(true);
        state->SetBarHeight(Height);
        DrawBarSlice(intf, nullptr, Target, ItemRect, 0);
    }
    void AddItems(int Count) {
        for (int i = 0; i < Count; ++i) AddItem(popup.Items(), "Item " + std::to_string(i));
    }
};

// Linear blend per channel, kept in integers. Multiplying before dividing keeps the precision, and
// the division cuts towards zero: from 200 to 100 over 3 rows, row 1 is 200 - 33 = 167 and row 2
// is 200 - 66 = 134. Since y stays below height, the end colour itself is not reached when the two
// differ. Height must not be 0.
TColor GradientRow(TColor from, TColor to, int y, int height) {
    auto byte = [&](int a, int b) { return static_cast<std::uint8_t>(a + (b - a) * y / height); };
    return RGB(byte(GetRValue(from), GetRValue(to)), byte(GetGValue(from), GetGValue(to)),
               byte(GetBValue(from), GetBValue(to)));
}

// Colour tells which paint a pixel came from: the gradient means the first full copy, magenta a
// slice copied after the after event, and cyan the single slice drawn by hand at the end.
TEST_F(BarTest, FirstItemCopiesTheWholeBarAndLaterItemsOnlyTheirRows) {
    AddItems(4);
    int before = 0, after = 0;
    popup.SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect, bool&) { ++before; }));
    // Paints the buffer after the full copy: only the slices of later items show it.
    popup.SetOnAfterDrawBar(TOnAfterDrawBarEvent::FromCallable([&](TObject* sender, TCanvas* canvas, TRect r) {
        ++after;
        EXPECT_EQ(sender, &popup);
        // The rectangle handed to the event covers the whole buffer, not the first item's rows.
        EXPECT_EQ(r, BitmapRect(state->Buffer()));
        canvas->Brush()->SetColor(kMagenta);
        canvas->FillRect(r);
    }));
    const HWND window = Open(popup);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(state->BufferValid());
    // The first slice clears the measuring flag, which is what makes the following items copy
    // their own rows.
    EXPECT_FALSE(state->Measuring());

    TRect client{};
    GetClientRect(window, &client);
    EXPECT_EQ(state->BarHeight(), client.Bottom);
    // Fatal on failure because the expected gradient below is computed from this height.
    ASSERT_EQ(state->Buffer()->Height(), client.Bottom);
    ASSERT_EQ(state->Buffer()->Width(), 32);

    const TRect first = SlotRect(0);
    for (int y = first.Top; y < first.Bottom; ++y) {
        // No gradient colours were set, so the bar runs from its default start colour to black
        // over the full client height.
        const TColor expected = GradientRow(0xD8BDAF, 0, y, client.Bottom);
        // Columns 0 and 31 are the outermost ones of the 32-pixel bar, so a copy shifted or cut
        // sideways shows up.
        EXPECT_EQ(WindowPixel(window, 0, y), expected) << "row " << y;
        EXPECT_EQ(WindowPixel(window, 31, y), expected) << "row " << y;
    }
    for (int slot = 1; slot < SlotCount(); ++slot) {
        const TRect r = SlotRect(slot);
        EXPECT_EQ(WindowPixel(window, 0, r.Top), kMagenta) << "slot " << slot;
        EXPECT_EQ(WindowPixel(window, 31, r.Bottom - 1), kMagenta) << "slot " << slot;
    }
    // The space column beside the bar is the item's, not the bar's.
    EXPECT_NE(WindowPixel(window, 32, SlotRect(1).Top), kMagenta);

    // With a valid buffer an item copies exactly its own rows.
    state->Buffer()->Pixels().Fill(ColorToPixel(kCyan));
    // Redraws item 1 alone. The checks that follow read its first and last row, then the rows
    // directly above and below, which must keep their earlier colours.
    PaintOnWindow(window, [&](TCanvas* canvas) { DrawBarSlice(intf, popup.Items()->Items(1), canvas, SlotRect(1), window); });
    EXPECT_EQ(WindowPixel(window, 0, SlotRect(1).Top), kCyan);
    EXPECT_EQ(WindowPixel(window, 31, SlotRect(1).Bottom - 1), kCyan);
    EXPECT_EQ(WindowPixel(window, 0, SlotRect(0).Bottom - 1), GradientRow(0xD8BDAF, 0, SlotRect(0).Bottom - 1, client.Bottom));
    EXPECT_EQ(WindowPixel(window, 0, SlotRect(2).Top), kMagenta);
    // Still 1: copying from a valid buffer raises no further before event.
    EXPECT_EQ(before, 1);
}

// The before event serves as the repaint counter, since it is raised once for each full repaint.
// The buffer and its valid flag survive closing the menu, so the second opening needs no painting
// of the bar.
TEST_F(BarTest, ReopeningWithAValidBufferRepaintsNothing) {
    AddItems(3);
    int before = 0;
    popup.SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect, bool&) { ++before; }));
    Open(popup);
    CloseMenus();
    const HWND window = Open(popup);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(WindowPixel(window, 0, 0), Rgb(0xD8BDAF));
    // Invalidating the buffer brings one repaint at the next opening.
    CloseMenus();
    state->SetBufferValid(false);
    Open(popup);
    EXPECT_EQ(before, 2);
}

// The handler paints the whole bar itself and turns default drawing off. That skips the choice of
// parts along with the parts, but the copy to the window, the valid flag and the after event still
// follow.
TEST_F(BarTest, DefaultDrawFalseSkipsThePartsButCopiesAndFinishes) {
    AddItems(3);
    int advanced = 0, after = 0;
    popup.SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas* canvas, TRect r, bool& draw) {
        // The flag arrives as true, so a handler that leaves it alone gets the default drawing.
        EXPECT_TRUE(draw);
        canvas->Brush()->SetColor(clLime);
        canvas->FillRect(r);
        draw = false;
    }));
    popup.SetOnAdvancedBeforeDrawBar(
        TOnAdvancedBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect, TBarParts&) { ++advanced; }));
    popup.SetOnAfterDrawBar(TOnAfterDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect) { ++after; }));
    // The border and the caption are set so that a part drawn in spite of the handler would have
    // something to show over the lime.
    popup.Bar()->SetBorder(clBlack);
    popup.Bar()->BarCaption()->SetCaption("Bar");

    const HWND window = Open(popup);
    EXPECT_EQ(advanced, 0);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(state->BufferValid());
    TRect client{};
    GetClientRect(window, &client);
    // The nine points take in the corners and edges, where a border would lie, and the middle of
    // the bar.
    for (int y : {0, client.Bottom / 2, client.Bottom - 1})
        for (int x : {0, 15, 31}) EXPECT_EQ(WindowPixel(window, x, y), clLime) << x << "," << y;
}

// Relies on the buffer not being cleared before a repaint. The first opening leaves the default
// gradient and a red picture in it; the second repaints with the gradient excluded, so the old
// gradient must remain around the new picture.
TEST_F(BarTest, PartsLeftOutOfDrawPartsKeepThePreviousContent) {
    AddItems(3);
    auto picture = SolidBitmap(8, 8, clRed);
    popup.Bar()->BarPicture()->SetPicture(picture.get());
    popup.Bar()->BarPicture()->SetTransparent(false);
    popup.Bar()->BarPicture()->SetVertAlignment(vaTop);
    popup.Bar()->BarPicture()->SetHorzAlignment(haLeft);
    Open(popup);
    CloseMenus();

    // Only the advanced event is assigned, and it takes the gradient out.
    TBarParts seen;
    popup.SetOnAdvancedBeforeDrawBar(TOnAdvancedBeforeDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect, TBarParts& parts) {
        // Copied before the exclusion, so it records the set as the event received it.
        seen = parts;
        parts.Exclude(bpGradient);
    }));
    // Another picture in place; the buffer still holds the earlier bar.
    auto other = SolidBitmap(8, 8, clBlue);
    popup.Bar()->BarPicture()->SetPicture(other.get());
    // Yellow does not occur in the earlier bar, so it could come only from a gradient drawn by the
    // second paint.
    popup.Bar()->SetGradientStart(clYellow);
    popup.Bar()->SetGradientEnd(clYellow);
    state->SetBufferValid(false);
    const HWND window = Open(popup);

    EXPECT_EQ(seen, AllBarParts);
    // Pins the set's layout as well: the full set fills exactly the four lowest bits.
    EXPECT_EQ(seen.Bits(), 0x0F);
    EXPECT_EQ(WindowPixel(window, 0, 0), clBlue);
    EXPECT_EQ(WindowPixel(window, 7, 7), clBlue);
    // Below the picture the old gradient is still there, not the new yellow.
    EXPECT_EQ(WindowPixel(window, 0, 20), GradientRow(0xD8BDAF, 0, 20, state->BarHeight()));
}

struct GradientCase {
    const char* name;
    TColor start, end;
    int height;
    // Pairs of a buffer row and the colour expected there; a row has to be below height.
    std::vector<std::pair<int, TColor>> rows;
};

TEST_F(BarTest, GradientRows) {
    // In the first case row 50 is 255 * 50 / 100 = 127, or 0x7F, and row 99 is 252, or 0xFC, just
    // short of white. The last two cases use a system colour, whose constant is an index and not a
    // mix of red, green and blue; it must be resolved before its bytes are blended.
    const GradientCase cases[] = {
        {"black to white", 0x000000, 0xFFFFFF, 100, {{0, 0x000000}, {50, 0x7F7F7F}, {99, 0xFCFCFC}}},
        {"red falls", RGB(200, 0, 0), RGB(100, 0, 0), 3, {{0, RGB(200, 0, 0)}, {1, RGB(167, 0, 0)}, {2, RGB(134, 0, 0)}}},
        {"system colours", clBtnFace, clBtnFace, 10, {{0, Rgb(clBtnFace)}, {9, Rgb(clBtnFace)}}},
        {"resolved before the split", clBtnFace, clBlack, 2,
         {{0, Rgb(clBtnFace)}, {1, GradientRow(Rgb(clBtnFace), 0, 1, 2)}}},
    };
    for (const GradientCase& c : cases) {
        SCOPED_TRACE(c.name);
        popup.Bar()->SetGradientStart(c.start);
        popup.Bar()->SetGradientEnd(c.end);
        // Magenta marks rows that the gradient failed to reach.
        TBitmap* buffer = Sized(c.height, kMagenta);
        DrawBarGradient(intf, BitmapRect(buffer));
        for (auto [row, color] : c.rows) {
            EXPECT_EQ(BitmapPixel(buffer, 0, row), color) << "row " << row;
            EXPECT_EQ(BitmapPixel(buffer, 31, row), color) << "row " << row;
        }
    }
}

// The two colour setups take different paths. Differing colours are blended over the state's bar
// height, so a height of 0 leaves the buffer alone although the rectangle has 5 rows. Equal
// colours fill the rectangle without needing the height, which is still 0 in the second half.
TEST_F(BarTest, GradientWithoutHeightDrawsNothingButEqualColoursStillFill) {
    TBitmap* buffer = Sized(5, kMagenta);
    state->SetBarHeight(0);
    DrawBarGradient(intf, BitmapRect(buffer));
    EXPECT_EQ(BitmapPixel(buffer, 0, 0), kMagenta);

    popup.Bar()->SetGradientStart(clNavy);
    popup.Bar()->SetGradientEnd(clNavy);
    DrawBarGradient(intf, BitmapRect(buffer));
    EXPECT_EQ(BitmapPixel(buffer, 0, 0), clNavy);
    EXPECT_EQ(BitmapPixel(buffer, 31, 4), clNavy);
}

TEST_F(BarTest, GradientHonoursAClipThatAnEventHandlerSet) {
    TBitmap* buffer = Sized(10, kMagenta);
    popup.Bar()->SetGradientStart(clNavy);
    popup.Bar()->SetGradientEnd(clNavy);
    // The right and bottom edges of a clip are exclusive, so (15, 4) is the last pixel inside; its
    // neighbour to the right and row 5 lie outside.
    IntersectClipRect(buffer->Canvas()->Handle(), 0, 0, 16, 5);
    DrawBarGradient(intf, BitmapRect(buffer));
    EXPECT_EQ(BitmapPixel(buffer, 15, 4), clNavy);
    EXPECT_EQ(BitmapPixel(buffer, 16, 4), kMagenta);
    EXPECT_EQ(BitmapPixel(buffer, 0, 5), kMagenta);
}

struct SuppressCase {
    bool transparent;
    TDrawStyle style;
    // Makes the picture 0 x 0, which has nothing to cover the bar with.
    bool empty;
    bool suppressed;
};

// The gradient is skipped when the background picture is opaque, not empty, and tiled or
// stretched. Missing one of these conditions, as the last four cases do in turn, brings the
// gradient back.
TEST_F(BarTest, ACoveringBackgroundPictureSuppressesTheGradient) {
    const SuppressCase cases[] = {
        {false, dsTile, false, true},   {false, dsStretch, false, true}, {false, dsNormal, false, false},
        {true, dsTile, false, false},   {true, dsStretch, false, false}, {false, dsStretch, true, false},
    };
    for (const SuppressCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "transparent " << c.transparent << " style " << int(c.style) << " empty "
                                        << c.empty);
        TKvBarBackPicture* back = popup.Bar()->BarBackPicture();
        auto picture = SolidBitmap(c.empty ? 0 : 8, c.empty ? 0 : 8, clRed);
        back->SetPicture(picture.get());
        back->SetTransparent(c.transparent);
        back->SetDrawStyle(c.style);
        TBitmap* buffer = Sized(20, kMagenta);
        // Draws the gradient step alone, so magenta left in row 0 means that it was skipped, not
        // that a picture covered it.
        DrawBarGradient(intf, BitmapRect(buffer));
        EXPECT_EQ(BitmapPixel(buffer, 5, 0), c.suppressed ? kMagenta : Rgb(0xD8BDAF));
    }
}

// Columns of the buffer's first row that show the tile's marked first column.
std::set<int> MarkedColumns(TBitmap* buffer) {
    // A tile that begins left of column 0 has its red column outside the buffer and is not
    // counted.
    std::set<int> cols;
    for (int x = 0; x < buffer->Width(); ++x)
        if (BitmapPixel(buffer, x, 0) == clRed) cols.insert(x);
    return cols;
}

struct TileCase {
    THorzAlignment align;
    std::int32_t offsetX;
    std::set<int> marked; // where tiles start inside the buffer
};

TEST_F(BarTest, TilePositions) {
    // A 10-pixel-wide tile with its first column red, over a 32-pixel buffer.
    auto tile = SolidBitmap(10, 4, clBlue);
    // The mark runs down the full height of the tile, so the vertical position does not affect
    // which columns are red in row 0.
    for (int y = 0; y < 4; ++y) tile->Pixels().At(0, y) = ColorToPixel(clRed);
    TKvBarBackPicture* back = popup.Bar()->BarBackPicture();
    back->SetPicture(tile.get());
    back->SetTransparent(false);
    back->SetDrawStyle(dsTile);
    // Tiles start at or left of 0 and repeat every 10 pixels. Right alignment begins at 32 - 40 =
    // -8, and the centred start is half of that, -4. The offset is added before the start is
    // brought down to 0 or less. For kMaxInt, which ends in 7, that gives -3 and so 7, 17, 27. For
    // kMinInt, which is 2 more than a multiple of 10, the tiles reach 2, 12, 22.
    const TileCase cases[] = {
        {haLeft, 0, {0, 10, 20, 30}},  // 0, 10, 20, 30
        {haRight, 0, {2, 12, 22}},     // -8, 2, 12, 22: the last tile ends at 32
        {haCenter, 0, {6, 16, 26}},    // -4, 6, 16, 26
        {haLeft, 5, {5, 15, 25}},      // -5, 5, 15, 25
        {haLeft, -25, {5, 15, 25}},    // far below 0: unchanged start, tiles walk in
        {haLeft, kMaxInt, {7, 17, 27}},
        {haLeft, kMinInt, {2, 12, 22}},
        {haRight, kMinInt, {4, 14, 24}}, // kMinInt - 8 computed wide
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << int(c.align) << " offset " << c.offsetX);
        back->SetHorzAlignment(c.align);
        back->SetOffsetX(c.offsetX);
        TBitmap* buffer = Sized(8);
        DrawBarBackPicture(intf);
        EXPECT_EQ(MarkedColumns(buffer), c.marked);
        // Row 7 belongs to the second row of the 4-pixel-high tiles, so this also checks that
        // tiling repeats downwards.
        EXPECT_EQ(BitmapPixel(buffer, 1, 7), c.marked.count(1) ? clRed : clBlue);
    }
    // Extreme vertical offsets finish at once too, and cover every row.
    back->SetOffsetY(kMinInt);
    back->SetVertAlignment(vaMiddle);
    // The horizontal settings of the last case still apply. White is neither of the tile's
    // colours, so a sampled pixel that is not white was covered; steps of 37 sample rows 0 to 296.
    TBitmap* buffer = Sized(300);
    DrawBarBackPicture(intf);
    for (int y = 0; y < 300; y += 37) EXPECT_NE(BitmapPixel(buffer, 31, y), clWhite) << "row " << y;
}

// The plain definition that TileStart is compared with: 35 with step 10 goes 25, 15, 5, -5, while
// a start of 0 or less comes back unchanged. Step must be positive, or a positive start would not
// come down to 0.
std::int32_t TileStartByLoop(std::int32_t step, std::int32_t start) {
    while (start > 0) start -= step;
    return start;
}

TEST(TileStartTest, ClosedFormGivesTheLoopsValues) {
    for (std::int32_t step : {1, 2, 3, 7, 10, 16})
        for (std::int32_t start = -40; start <= 40; ++start)
            EXPECT_EQ(TileStart(step, start), TileStartByLoop(step, start)) << step << ", " << start;
    // These values are written out because the loop would be far too slow for some of them: step 1
    // from kMaxInt takes over two thousand million rounds. kMaxInt ends in 7, hence 7 - 10 = -3
    // for step 10.
    EXPECT_EQ(TileStart(10, kMaxInt), -3);
    EXPECT_EQ(TileStart(1, kMaxInt), 0);
    EXPECT_EQ(TileStart(kMaxInt, kMaxInt), 0);
    // One step is enough to pass 0 here, and the result, -2147483646, still fits in 32 bits.
    EXPECT_EQ(TileStart(kMaxInt, 1), 1 - kMaxInt);
    EXPECT_EQ(TileStart(10, kMinInt), kMinInt);
    EXPECT_EQ(TileStart(10, -35), -35);
}

// The value is (n - 1) / 2, and a tie goes to the even neighbour: 4 gives 1.5 and so 2, 6 gives
// 2.5 and so also 2, and -2 gives -1.5 and so -2. Plain integer halving would get several of these
// wrong.
TEST(RoundedHalfTest, NearestToHalfLessAHalfWithTiesToEven) {
    const std::pair<int, int> cases[] = {{2, 0}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}, {9, 4},  {10, 4},
                                         {11, 5}, {12, 6}, {13, 6}, {14, 6}, {-2, -2}, {-3, -2}, {0, 0}, {1, 0}};
    for (auto [n, half] : cases) EXPECT_EQ(painting::RoundedHalf(n), half) << n;
    // A caption cell 23 across a bar 32 wide.
    EXPECT_EQ(painting::RoundedHalf(32 - 23), 4);
    // The x of a downward caption's reference point: left edge 4, plus the cell's 23, plus 1.
    EXPECT_EQ(painting::RoundedHalf(32 - 23) + 23 + 1, 28);
}

// The caption drawn by hand where the rules put it, for comparison with the pipeline's.
struct CaptionPlace {
    // x and y are the point passed to the text output. cx is the length of the text and cy the
    // height of its cell, both measured along the writing; on the bar the text is turned, so cx
    // runs vertically and cy across.
    int x, y, cx, cy;
};

// Works out the reference point for upward text first and then converts it for downward text.
// Upward text starts at its lower end, so y is the bottom of the caption: top alignment adds the
// text length to the offset, and bottom alignment counts up from the bar's end.
CaptionPlace ExpectedPlace(TKvBarPopupMenu& popup, TKvBarCaption* caption, int barHeight) {
    TFont font;
    font.Assign(caption->Font());
    const int angle = caption->Direction() == dUpToDown ? -90 : 90;
    // A separate memory context keeps the measuring away from the buffer's canvas and the font
    // selected there.
    const HDC dc = CreateCompatibleDC(0);
    const HFONT f = CreateRotatedFont(font, angle);
    const HGDIOBJ old = SelectObject(dc, f);
    TSize ext{};
    GetTextExtentPoint32A(dc, caption->Caption().c_str(), -1, &ext);
    // The old font goes back in before the rotated one is deleted, because a font must not be
    // deleted while a context has it selected.
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);

    CaptionPlace p{0, 0, ext.cx, ext.cy};
    p.x = static_cast<int>(painting::RoundedHalf(popup.Bar()->Width() - ext.cy));
    switch (caption->Alignment()) {
    case vaTop:
        p.y = caption->OffsetY() + ext.cx;
        break;
    case vaBottom:
        p.y = barHeight - caption->OffsetY();
        // A picture at the same end takes its height away from the caption: with a bar of 200, an
        // offset of 6 and a picture of 32, y is 162.
        if (popup.Bar()->BarPicture()->VertAlignment() == vaBottom) p.y -= popup.Bar()->BarPicture()->Picture()->Height();
        break;
    case vaMiddle:
        // Neither the offset nor the picture counts here. With a bar of 200 and a text length of
        // 60, RoundedHalf(260) is 130, so the text covers rows 70 to 130 and is centred.
        p.y = static_cast<int>(painting::RoundedHalf(barHeight + ext.cx));
        break;
    }
    // Downward text starts at its upper end, so y moves up by the text length. Its cell extends to
    // the left of the reference point, so x moves right by the cell height plus 1.
    if (caption->Direction() == dUpToDown) {
        p.y -= ext.cx;
        p.x += ext.cy + 1;
    }
    return p;
}

void DrawReference(TBitmap* target, TKvBarCaption* caption, CaptionPlace p) {
    const HDC dc = target->Canvas()->Handle();
    const HFONT f = CreateRotatedFont(*caption->Font(), caption->Direction() == dUpToDown ? -90 : 90);
    const HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    TRect clip = BitmapRect(target);
    clip.Bottom += 1;
    auto write = [&](TColor color, int x, int y) {
        SetTextColor(dc, ColorToRGB(color));
        ExtTextOutA(dc, x, y, ETO_CLIPPED, &clip, caption->Caption().c_str(),
                    static_cast<UINT>(caption->Caption().size()), nullptr);
    };
    const int d = caption->Depth();
    // Order matters: highlight and shadow go down first, so the text itself ends up on top of
    // both. The highlight is shifted to the lower left and the shadow to the upper right by the
    // depth; clNone leaves that copy out.
    if (caption->HighlightColor() != clNone) write(caption->HighlightColor(), p.x - d, p.y + d);
    if (caption->ShadowColor() != clNone) write(caption->ShadowColor(), p.x + d, p.y - d);
    write(caption->Font()->Color(), p.x, p.y);
    SelectObject(dc, old);
    DeleteObject(f);
    SetBkMode(dc, OPAQUE);
}

// The rows and columns holding ink of a colour other than the background.
TRect InkBounds(TBitmap* b, TColor background) {
    // Starts inside out so that the first ink pixel sets all four edges. Right and Bottom are
    // exclusive. Without any ink Right stays at -1, which callers can test for.
    TRect r{b->Width(), b->Height(), -1, -1};
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            if (BitmapPixel(b, x, y) != background) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r;
}

struct CaptionCase {
    TDirection direction;
    TVertAlignment alignment;
    int offsetY;
    // Puts a picture on the bar and relies on the bar picture's default alignment, which is the
    // bottom.
    bool bottomPicture;
    TColor highlight, shadow;
    int depth;
};

// Checks each case twice: pixel for pixel against the same text drawn by hand, and by the bounds
// of the ink, so that a mistake repeated in the hand drawing could still be noticed.
TEST_F(BarTest, CaptionPlaceInBothDirections) {
    TKvBarCaption* caption = popup.Bar()->BarCaption();
    caption->SetCaption("Velbrant");
    auto picture = SolidBitmap(32, 32, clLime);
    const CaptionCase cases[] = {
        {dDownToUp, vaTop, 12, false, clNone, clNone, 1},
        {dUpToDown, vaTop, 12, false, clNone, clNone, 1},
        {dDownToUp, vaBottom, 6, true, clNone, clNone, 1},
        {dUpToDown, vaBottom, 6, false, clNone, clNone, 1},
        {dDownToUp, vaMiddle, 0, false, clRed, clBlue, 2},
        {dUpToDown, vaMiddle, 0, true, clRed, clNone, 1},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " alignment " << int(c.alignment));
        caption->SetDirection(c.direction);
        caption->SetAlignment(c.alignment);
        caption->SetOffsetY(c.offsetY);
        caption->SetHighlightColor(c.highlight);
        caption->SetShadowColor(c.shadow);
        caption->SetDepth(c.depth);
        // A null picture removes the one that an earlier case may have set.
        popup.Bar()->BarPicture()->SetPicture(c.bottomPicture ? picture.get() : nullptr);

        TBitmap* buffer = Sized(200, clBlack);
        // The caption step alone: the lime picture influences the place but is not painted, so it
        // does not count as ink.
        DrawBarCaption(intf, BitmapRect(buffer));
        const CaptionPlace p = ExpectedPlace(popup, caption, 200);
        // Has the size and background of the buffer, as the comparison below covers the complete
        // pixel contents.
        TBitmap reference(32, 200);
        reference.Pixels().Fill(ColorToPixel(clBlack));
        DrawReference(&reference, caption, p);
        EXPECT_TRUE(buffer->Pixels() == reference.Pixels());

        // The ink lies in the columns of the text cell the reference point gives; along the
        // writing direction slanted glyphs may overhang the cell by a few pixels.
        const TRect ink = InkBounds(buffer, clBlack);
        ASSERT_GT(ink.Right, 0);
        // The shifted copies widen the allowed area by the depth, but only if at least one of them
        // is drawn.
        const int d = c.highlight != clNone || c.shadow != clNone ? c.depth : 0;
        const int overhang = 3;
        // Upward text fills its cell to the right of and above the reference point; downward text
        // fills it to the left and below. The overhang is allowed only at the end where the
        // writing stops.
        if (c.direction == dDownToUp) {
            EXPECT_GE(ink.Left, p.x - d);
            EXPECT_LE(ink.Right, p.x + p.cy + d + 1);
            EXPECT_GE(ink.Top, p.y - p.cx - d - overhang);
            EXPECT_LE(ink.Bottom, p.y + d + 1);
        } else {
            EXPECT_GE(ink.Left, p.x - p.cy - d - 1);
            EXPECT_LE(ink.Right, p.x + d + 1);
            EXPECT_GE(ink.Top, p.y - d);
            EXPECT_LE(ink.Bottom, p.y + p.cx + d + 1 + overhang);
        }
    }
}

TEST_F(BarTest, CaptionEndsAboveABottomAlignedPicture) {
    TKvBarCaption* caption = popup.Bar()->BarCaption();
    caption->SetCaption("Toolmenu");
    auto picture = SolidBitmap(32, 32, clLime);
    popup.Bar()->BarPicture()->SetPicture(picture.get());
    TBitmap* buffer = Sized(200, clBlack);
    DrawBarCaption(intf, BitmapRect(buffer));
    const TRect ink = InkBounds(buffer, clBlack);
    // The reference point sits at row 200 - 6 - 32 = 162, the cell's lower end.
    EXPECT_EQ(ExpectedPlace(popup, caption, 200).y, 162);
    // The bottom is exclusive, so 163 lets row 162 be the last one with ink. The lower limit of
    // 150 makes sure that the caption sits close above the picture and not somewhere higher.
    EXPECT_LE(ink.Bottom, 163);
    EXPECT_GE(ink.Bottom, 150);
}

TEST_F(BarTest, CaptionRestoresTheFontAndModeOnEveryExit) {
    TKvBarCaption* caption = popup.Bar()->BarCaption();
    caption->SetCaption("Toolmenu");
    TBitmap* buffer = Sized(200);
    DrawBarCaption(intf, BitmapRect(buffer)); // the canvas's own font handle is made here
    TCanvas* canvas = buffer->Canvas();
    const HDC dc = canvas->Handle();
    const HGDIOBJ own = GetCurrentObject(dc, OBJ_FONT);
    // Taken after the first drawing, so that handles the canvas creates once and keeps do not look
    // like leaks.
    const GdiCounts baseline = GdiObjectCounts();

    DrawBarCaption(intf, BitmapRect(buffer));
    EXPECT_EQ(GdiObjectCounts(), baseline);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), own);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);

    // A handler of the canvas's change events that throws while the rotated font is selected.
    int calls = 0;
    canvas->OnChanging = TNotifyEvent::FromCallable([&](TObject*) {
        LOGFONTA lf{};
        GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
        // The change event can also arrive while an ordinary font is selected. A non-zero
        // escapement identifies the rotated one, so the exception strikes exactly when there is a
        // font to put back and delete.
        if (lf.lfEscapement != 0) {
            ++calls;
            throw EInvalidOperation("handler failed");
        }
    });
    EXPECT_THROW(DrawBarCaption(intf, BitmapRect(buffer)), EInvalidOperation);
    // Removed before the checks so that the handler cannot throw again.
    canvas->OnChanging = {};
    // Shows that the exception came from the moment intended; otherwise the checks for restored
    // state would prove little.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GdiObjectCounts(), baseline);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), own);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

// Three colours show the stacking order: red for the background picture, black for the frame and
// lime for the bar picture.
TEST_F(BarTest, BorderLiesAboveTheBackgroundPictureAndBelowThePicture) {
    popup.Bar()->SetBorder(clBlack);
    auto back = SolidBitmap(34, 200, clRed);
    popup.Bar()->BarBackPicture()->SetPicture(back.get());
    popup.Bar()->BarBackPicture()->SetTransparent(false);
    popup.Bar()->BarBackPicture()->SetDrawStyle(dsStretch);
    auto picture = SolidBitmap(8, 8, clLime);
    popup.Bar()->BarPicture()->SetPicture(picture.get());
    popup.Bar()->BarPicture()->SetTransparent(false);
    popup.Bar()->BarPicture()->SetHorzAlignment(haLeft);

    TBitmap target(150, 100);
    PaintSlice(target.Canvas(), Rect(0, 0, 150, 20), 100);
    TBitmap* buffer = state->Buffer();
    EXPECT_EQ(BitmapPixel(buffer, 0, 0), clBlack);
    EXPECT_EQ(BitmapPixel(buffer, 31, 50), clBlack);
    EXPECT_EQ(BitmapPixel(buffer, 15, 0), clBlack);
    EXPECT_EQ(BitmapPixel(buffer, 5, 5), clRed);
    // The 8 x 8 picture stands in the lower left corner, in columns 0 to 7 and rows 92 to 99, and
    // covers the frame there. Column 8 of the bottom row shows the frame again.
    EXPECT_EQ(BitmapPixel(buffer, 0, 99), clLime);
    EXPECT_EQ(BitmapPixel(buffer, 7, 92), clLime);
    EXPECT_EQ(BitmapPixel(buffer, 8, 99), clBlack);
    // The whole bar reached the target after the repaint.
    EXPECT_EQ(BitmapPixel(&target, 0, 99), clLime);

    // Without the background picture part there is no frame either (the picture is made
    // transparent so that it no longer hides the gradient).
    popup.Bar()->BarBackPicture()->SetTransparent(true);
    popup.SetOnAdvancedBeforeDrawBar(TOnAdvancedBeforeDrawBarEvent::FromCallable(
        [](TObject*, TCanvas*, TRect, TBarParts& parts) { parts.Exclude(bpBackPicture); }));
    state->SetBufferValid(false);
    PaintSlice(target.Canvas(), Rect(0, 0, 150, 20), 100);
    // Row 0 was black in the first paint; now the gradient's start colour shows that the frame
    // went away together with the background picture.
    EXPECT_EQ(BitmapPixel(buffer, 15, 0), Rgb(0xD8BDAF));
    EXPECT_EQ(BitmapPixel(buffer, 31, 50), GradientRow(0xD8BDAF, 0, 50, 100));
}

// On a target 150 wide, a right-hand bar of 32 starts at column 150 - 32 = 118 and ends at 149.
TEST_F(BarTest, RightSideBarColumns) {
    popup.Bar()->SetSide(sRight);
    popup.Bar()->SetGradientStart(clRed);
    popup.Bar()->SetGradientEnd(clRed);
    TBitmap target(150, 40);
    target.Pixels().Fill(ColorToPixel(clWhite));
    PaintSlice(target.Canvas(), Rect(0, 0, 150, 20), 40);
    // Row 39 lies below the item's 20 rows and is red because the first slice copies the whole
    // bar.
    for (int y : {0, 39}) {
        EXPECT_EQ(BitmapPixel(&target, 117, y), clWhite);
        EXPECT_EQ(BitmapPixel(&target, 118, y), clRed);
        EXPECT_EQ(BitmapPixel(&target, 149, y), clRed);
    }
    // A later item copies its rows to the same columns.
    target.Pixels().Fill(ColorToPixel(clWhite));
    // Called without setting the measuring flag again, so it acts as a later item: row 19 stays
    // white and rows 20 to 39 are copied.
    DrawBarSlice(intf, nullptr, target.Canvas(), Rect(0, 20, 150, 40), 0);
    EXPECT_EQ(BitmapPixel(&target, 118, 19), clWhite);
    EXPECT_EQ(BitmapPixel(&target, 118, 20), clRed);
    EXPECT_EQ(BitmapPixel(&target, 149, 39), clRed);
    EXPECT_EQ(BitmapPixel(&target, 117, 30), clWhite);
}

TEST_F(BarTest, RightSideBarInARealPopup) {
    AddItems(3);
    popup.Bar()->SetSide(sRight);
    popup.Bar()->SetGradientStart(clRed);
    popup.Bar()->SetGradientEnd(clRed);
    const HWND window = Open(popup);
    TRect client{};
    GetClientRect(window, &client);
    for (int slot = 0; slot < SlotCount(); ++slot) {
        const TRect r = SlotRect(slot);
        // Counts from the right edge of the client area, since the menu's width depends on its
        // items. Column client.Right - 33 is the last one left of the bar.
        EXPECT_EQ(WindowPixel(window, client.Right - 32, r.Top), clRed);
        EXPECT_EQ(WindowPixel(window, client.Right - 1, r.Bottom - 1), clRed);
        EXPECT_NE(WindowPixel(window, client.Right - 33, r.Top), clRed);
        EXPECT_NE(WindowPixel(window, 0, r.Top), clRed);
    }
}

// A negative width and one of 1048576 pixels are ignored without an exception, and the buffer
// stays marked as not valid. That mark lets the next paint at a usable size draw the bar properly.
TEST_F(BarTest, AbsurdBarSizesPaintNothingAndDoNotFail) {
    TBitmap target(150, 20);
    target.Pixels().Fill(ColorToPixel(clWhite));
    for (int width : {-5, 1 << 20}) {
        popup.Bar()->SetWidth(width);
        EXPECT_NO_THROW(PaintSlice(target.Canvas(), Rect(0, 0, 150, 20), 20));
        EXPECT_FALSE(state->BufferValid());
    }
    EXPECT_EQ(BitmapPixel(&target, 0, 0), clWhite);
    popup.Bar()->SetWidth(32);
    // A negative height must not throw either, nor keep the following paint from succeeding.
    EXPECT_NO_THROW(PaintSlice(target.Canvas(), Rect(0, 0, 150, 20), -7));
    EXPECT_NO_THROW(PaintSlice(target.Canvas(), Rect(0, 0, 150, 20), 20));
    EXPECT_TRUE(state->BufferValid());
    EXPECT_EQ(BitmapPixel(&target, 0, 0), Rgb(0xD8BDAF));
}


// ---- Tiles and the events' canvas ----

struct TileGridTest : PaintDesktop {
    TKvBarPopupMenu popup{nullptr};
    IVelbrantIntf* intf = &popup;

    // A buffer of Width x Height, white, as the first bar paint of an opening sizes it.
    TBitmap* Sized(int Width, int Height) {
        // Sets the width on the bar too, so that the bar, the state's height and the bitmap agree
        // for the size of the current case.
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
    // Tiles that begin above or to the left of the buffer have their red corner outside it and are
    // missing from the result.
    std::set<std::pair<int, int>> starts;
    for (int y = 0; y < buffer->Height(); ++y)
        for (int x = 0; x < buffer->Width(); ++x)
            if (BitmapPixel(buffer, x, y) == clRed) starts.insert({x, y});
    return starts;
}

// Combines every column with every row: {0, 10} and {2} give (0, 2) and (10, 2).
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

    // Both directions follow the same rule. For 32 pixels, right or bottom starts at -8 and the
    // centre at half of that, -4; for an exact fit these are -10 and -5. Offsets are added to the
    // start: bottom with offset 3 gives -8 + 3 = -5 and so 5, 15, 25. A start of -27 is kept and
    // reaches the buffer at 3.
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
        // Comparing complete sets also catches extra tiles, not just misplaced ones.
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
            // A fatal assertion inside a handler leaves only the handler, not the test; here it
            // prevents the null buffer from being used in the next line.
            ASSERT_NE(state->Buffer(), nullptr);
            EXPECT_EQ(canvas, state->Buffer()->Canvas());
        }));
    popup.SetOnAfterDrawBar(TOnAfterDrawBarEvent::FromCallable([&](TObject*, TCanvas* canvas, TRect) {
        ++after;
        ASSERT_NE(state->Buffer(), nullptr);
        ASSERT_EQ(canvas, state->Buffer()->Canvas());
        // Drawing on the canvas, besides comparing its address, shows that it can still be used
        // after the buffer was replaced.
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(Rect(0, 0, 1, 1));
    }));
    Open(popup);
    // The real checks sit inside the handlers, so without these counts the test would pass even if
    // the events were not raised.
    EXPECT_GT(advanced, 0);
    EXPECT_GT(after, 0);
}

} // namespace
} // namespace vb::painttest
