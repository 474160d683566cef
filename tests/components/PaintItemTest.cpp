// Item measuring and painting: separator heights and lines in the three styles, the short-line
// strip and inset, the extra widths, later columns and invisible items, the centring of
// separator captions, their fonts and colours, and the saved draw handler.
#include "components/PaintingPrivate.h"
#include "tests/components/PaintFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/Form.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/MenuPainter.h"
#include "support/KvRectUtilities.h"

#include <set>

namespace vb::painttest {
namespace {

// Columns holding pixels other than Background in one rectangle.
TRect InkIn(HWND window, TRect r, TColor background) {
    // The box starts inside out, so the first differing pixel sets all four edges. Right and
    // Bottom are exclusive, hence the + 1. With no differing pixel, Right stays at r.Left - 1,
    // below Left, which callers can test for.
    TRect ink{r.Right, r.Bottom, r.Left - 1, r.Top - 1};
    const HDC dc = GetDC(window);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (GetPixel(dc, x, y) != background) {
                ink.Left = std::min(ink.Left, x);
                ink.Top = std::min(ink.Top, y);
                ink.Right = std::max(ink.Right, x + 1);
                ink.Bottom = std::max(ink.Bottom, y + 1);
            }
    ReleaseDC(window, dc);
    return ink;
}

// The width of a separator caption (padded) in the system menu font.
int PaddedWidth(const std::string& caption, TFont* font = nullptr) {
    // The bitmap only supplies a canvas to measure on. DT_CALCRECT makes DrawTextExA compute the
    // rectangle without drawing, so the 10 by 10 size does not limit the result.
    TBitmap bitmap(10, 10);
    if (font)
        bitmap.Canvas()->Font()->Assign(font);
    else
        ApplySystemMenuFont(bitmap.Canvas()->Font());
    // One space on each side is part of the width, so an empty caption measures two spaces.
    // CaptionBandAlignment halves that to get the width of one.
    const std::string text = " " + caption + " ";
    TRect r{0, 0, 500, 13};
    DrawTextExA(bitmap.Canvas()->Handle(), text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT,
                nullptr);
    return r.Width();
}

// The menu holds cut, edit, selection, line and copy in that order, and the tests address them as
// slots 0 to 4. Inserting an item here shifts the slot numbers used throughout.
struct ItemTest : PaintDesktop {
    // As a member of the derived fixture, the popup is destroyed before the desktop in the base,
    // and only after TearDown has closed the open menus.
    TKvBarPopupMenu popup{nullptr};
    TMenuItem* cut = nullptr;
    TMenuItem* edit = nullptr;      // separator with a caption
    TMenuItem* selection = nullptr; // disabled separator with a hint
    TMenuItem* line = nullptr;      // separator without a hint
    TMenuItem* copy = nullptr;

    void SetUp() override {
        PaintDesktop::SetUp();
        // Separators in a row stay, as in the sample menus.
        popup.SetAutoLineReduction(maManual);
        cut = AddItem(popup.Items(), "Cut");
        edit = AddItem(popup.Items(), "-", "Edit");
        selection = AddItem(popup.Items(), "-", "Selection");
        // Being disabled is what makes this a plain line: the hint is set, yet GetSeparatorCaption
        // is expected to give an empty caption and the height is 12, not 14.
        selection->SetEnabled(false);
        line = AddItem(popup.Items(), "-");
        copy = AddItem(popup.Items(), "Copy");
    }
    int ClientWidth(HWND window) {
        TRect r{};
        GetClientRect(window, &r);
        // A client rectangle starts at 0, 0, so its right edge is the width.
        return r.Right;
    }
    // Selects an item by moving the mouse over it and pumping messages so that the repaint is done
    // before pixels are read. The point is 50 pixels into the slot at half its height, and is
    // converted because the desktop takes screen coordinates.
    void Hover(HWND window, int slot) {
        const TRect r = SlotRect(slot);
        TPoint p{r.Left + 50, r.Top + r.Height() / 2};
        ClientToScreen(window, &p);
        desktop->MoveMouse(p.X, p.Y);
        Pump();
    }
};

// The return value says whether the item is a separator, not whether it has a caption. An ordinary
// item leaves the output string alone, while a separator overwrites it, with an empty string if it
// is disabled or has no hint.
TEST_F(ItemTest, SeparatorCaptions) {
    std::string caption = "unchanged";
    EXPECT_FALSE(GetSeparatorCaption(cut, caption));
    EXPECT_EQ(caption, "unchanged");
    EXPECT_TRUE(GetSeparatorCaption(edit, caption));
    EXPECT_EQ(caption, "Edit");
    EXPECT_TRUE(GetSeparatorCaption(selection, caption));
    EXPECT_EQ(caption, "");
    EXPECT_TRUE(GetSeparatorCaption(line, caption));
    EXPECT_EQ(caption, "");
}

// The height depends on the caption and not on the style: 14 with a caption, 12 without. The style
// decides what is drawn inside that height.
TEST_F(ItemTest, SeparatorHeightsAndLinesInEveryStyle) {
    for (TSeparatorStyle style : {ssNormal, ssShortLine, ssCaption}) {
        SCOPED_TRACE(testing::Message() << "style " << int(style));
        popup.Separators()->SetSeparatorStyle(style);
        const HWND window = Open(popup);
        const int W = ClientWidth(window);
        EXPECT_EQ(SlotRect(1).Height(), 14);
        EXPECT_EQ(SlotRect(2).Height(), 12);
        EXPECT_EQ(SlotRect(3).Height(), 12);

        // Plain lines: rows Top + 5 and Top + 6, inset 12 on both sides in the short-line style.
        const int left = style == ssShortLine ? 33 + 12 : 33;
        // The 33 on the left is the bar's 32 pixels plus 1 of space. The right edge is exclusive:
        // with W = 200 the short line covers x 45 to 187, the other styles 33 to 199.
        const int right = style == ssShortLine ? W - 12 : W;
        // A disabled separator with a hint and an enabled one without must look the same.
        for (int slot : {2, 3}) {
            const int top = SlotRect(slot).Top;
            // Checks the first, middle and last pixel of the line. The menu colour in rows 4 and 7
            // shows that the line is exactly two rows thick.
            for (int x : {left, (left + right) / 2, right - 1}) {
                EXPECT_EQ(WindowPixel(window, x, top + 4), Rgb(clMenu)) << slot << " x " << x;
                EXPECT_EQ(WindowPixel(window, x, top + 5), Rgb(clBtnShadow)) << slot << " x " << x;
                EXPECT_EQ(WindowPixel(window, x, top + 6), Rgb(clBtnHighlight)) << slot << " x " << x;
                EXPECT_EQ(WindowPixel(window, x, top + 7), Rgb(clMenu)) << slot << " x " << x;
            }
            // Only the inset style has item area beyond the ends of the line. In the other styles
            // left - 1 belongs to the space beside the bar and right is outside the window.
            if (style == ssShortLine) {
                EXPECT_EQ(WindowPixel(window, left - 1, top + 5), Rgb(clMenu));
                EXPECT_EQ(WindowPixel(window, right, top + 5), Rgb(clMenu));
            }
        }

        const TRect band = SlotRect(1);
        if (style == ssCaption) {
            // The whole area in CaptionColor, no line.
            EXPECT_EQ(WindowPixel(window, 33, band.Top), Rgb(clGray));
            EXPECT_EQ(WindowPixel(window, W - 1, band.Bottom - 1), Rgb(clGray));
            // Row 6 is where the other styles draw the line of a captioned separator, so the
            // caption colour here shows that it is left out.
            EXPECT_EQ(WindowPixel(window, 34, band.Top + 6), Rgb(clGray));
        } else {
            // The line at Top + 6 and a face-coloured box centred on it by the rounded half.
            const int areaWidth = right - left;
            const int textWidth = PaddedWidth("Edit");
            // The free width is what remains beside the padded text. A free width of 11, for
            // example, moves the box 5 pixels, from 33 to 38.
            const int box = left + static_cast<int>(painting::RoundedHalf(areaWidth - textWidth));
            EXPECT_EQ(WindowPixel(window, left + 1, band.Top + 6), Rgb(clBtnShadow));
            EXPECT_EQ(WindowPixel(window, left + 1, band.Top + 7), Rgb(clBtnHighlight));
            // The next four checks pin both edges of the box: line just outside, face colour on
            // the first and last pixel inside. A box one pixel off or one pixel too wide fails.
            EXPECT_EQ(WindowPixel(window, box - 1, band.Top + 6), Rgb(clBtnShadow));
            EXPECT_EQ(WindowPixel(window, box, band.Top + 6), Rgb(clBtnFace));
            EXPECT_EQ(WindowPixel(window, box + textWidth - 1, band.Top + 6), Rgb(clBtnFace));
            EXPECT_EQ(WindowPixel(window, box + textWidth, band.Top + 6), Rgb(clBtnShadow));
            EXPECT_EQ(WindowPixel(window, box, band.Top), Rgb(clBtnFace));
        }
        // The menu is closed before the next round changes the style, so each style is measured
        // and painted in a newly opened menu.
        CloseMenus();
    }
}

TEST_F(ItemTest, CaptionBandAlignment) {
    popup.Separators()->SetSeparatorStyle(ssCaption);
    struct Case {
        TAlignment alignment;
        const char* name;
    };
    for (Case c : {Case{taLeftJustify, "left"}, Case{taRightJustify, "right"}, Case{taCenter, "centre"}}) {
        SCOPED_TRACE(c.name);
        popup.Separators()->SetAlignment(c.alignment);
        const HWND window = Open(popup);
        const int W = ClientWidth(window);
        const TRect band = SlotRect(1);
        // Starting at 33 keeps the bar and its space out. The rest of the band is filled with the
        // caption colour, so the pixels that differ are the text.
        const TRect ink = InkIn(window, Rect(33, band.Top, W, band.Bottom), Rgb(clGray));
        // A band without text gives Right below Left. The test stops here then, since the position
        // checks below would compare meaningless edges.
        ASSERT_GT(ink.Right, ink.Left);
        // Half of two spaces is the single space that separates the text from the edge of the
        // band.
        const int blank = PaddedWidth("") / 2;
        const int textWidth = PaddedWidth("Edit");
        switch (c.alignment) {
        case taLeftJustify:
            EXPECT_GE(ink.Left, 33 + blank);
            // The ink may begin up to 3 pixels after the blank, because a glyph need not fill its
            // cell to the edge. The right-aligned case allows the same on its side.
            EXPECT_LE(ink.Left, 33 + blank + 3);
            break;
        case taRightJustify:
            EXPECT_LE(ink.Right, W - blank);
            EXPECT_GE(ink.Right, W - blank - 3);
            break;
        case taCenter:
            // The middle is that of the area beside the bar, not of the window: with W = 233 it is
            // 33 + 100 = 133.
            EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 33 + (W - 33) / 2.0, 3.0);
            break;
        }
        EXPECT_LE(ink.Right - ink.Left, textWidth);
        // Centred vertically in the whole separator.
        EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, band.Top + 7.0, 2.0);
        CloseMenus();
    }
}

TEST_F(ItemTest, CaptionBoxCentringRoundsHalfToEven) {
    // A slack of 10 shifts the box by 4, a slack of 11 by 5.
    const int textWidth = PaddedWidth("Edit");
    // The shifts equal (slack - 1) / 2 with ties going to the even number: 10 gives 4.5 and so 4,
    // 11 gives 5, 12 gives 5.5 and so 6, and 0 gives -0.5 and so 0. Plain halving would give 5 for
    // a slack of 10.
    for (auto [slack, shift] : {std::pair{10, 4}, std::pair{11, 5}, std::pair{12, 6}, std::pair{0, 0}}) {
        SCOPED_TRACE(slack);
        // The bitmap is exactly the text plus the slack wide, so the slack is all the room there
        // is to centre in. No bar is involved, and box positions count from 0.
        TBitmap target(textWidth + slack, 14);
        target.Pixels().Fill(ColorToPixel(clWhite));
        // This must be the font PaddedWidth measures with, or the expected right edge of the box
        // would not match the text painted.
        ApplySystemMenuFont(target.Canvas()->Font());
        PaintSeparator(edit, "Edit", target.Canvas(), Rect(0, 0, textWidth + slack, 14), {}, popup.Separators());
        // With a slack of 0 the box fills the whole width, so there is no pixel on either side of
        // it to read. The check on the right edge is guarded for the same reason.
        if (shift > 0) {
            EXPECT_EQ(BitmapPixel(&target, shift - 1, 6), Rgb(clBtnShadow));
        }
        EXPECT_EQ(BitmapPixel(&target, shift, 6), Rgb(clBtnFace));
        EXPECT_EQ(BitmapPixel(&target, shift + textWidth - 1, 6), Rgb(clBtnFace));
        if (shift + textWidth < target.Width()) {
            EXPECT_EQ(BitmapPixel(&target, shift + textWidth, 6), Rgb(clBtnShadow));
        }
        // The box is as high as the text and starts at the top; the row below the item's last
        // one belongs to nobody.
        EXPECT_EQ(BitmapPixel(&target, shift, 0), Rgb(clBtnFace));
    }
}

TEST_F(ItemTest, ShortLineStripTakesTheItemBackground) {
    popup.Separators()->SetSeparatorStyle(ssShortLine);
    const HWND window = Open(popup);
    const int W = ClientWidth(window);
    // Selects "Cut", so that its background differs from the menu colour and the strip can be told
    // apart.
    Hover(window, 0);
    const TRect r = SlotRect(0);
    // These points lie in the last 10 pixels, the room the short-line style adds to an item's
    // width. The highlight has to reach the window edge without a gap.
    for (int x : {W - 10, W - 5, W - 1}) EXPECT_EQ(WindowPixel(window, x, r.Top + 2), Rgb(clHighlight)) << x;
    EXPECT_EQ(WindowPixel(window, 33, r.Top + 2), Rgb(clHighlight));
    // Pixel 32 is the space between bar and item. The highlight must start after it.
    EXPECT_NE(WindowPixel(window, 32, r.Top + 2), Rgb(clHighlight));
    // An item that is not selected shows the strip in the menu colour.
    EXPECT_EQ(WindowPixel(window, W - 5, SlotRect(4).Top + 2), Rgb(clMenu));
}

TEST_F(ItemTest, ItemsArePaintedBesideTheBarOnEitherSide) {
    struct Case {
        TSide side;
        TSeparatorStyle style;
    };
    for (Case c : {Case{sLeft, ssNormal}, Case{sRight, ssNormal}, Case{sRight, ssShortLine}}) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << " style " << int(c.style));
        // The side and style are set while the menu is closed, so the Open below lays the menu out
        // with them.
        popup.Bar()->SetSide(c.side);
        popup.Separators()->SetSeparatorStyle(c.style);
        const HWND window = Open(popup);
        const int W = ClientWidth(window);
        Hover(window, 4);
        const int top = SlotRect(4).Top + 2;
        if (c.side == sLeft) {
            EXPECT_EQ(WindowPixel(window, 33, top), Rgb(clHighlight));
            EXPECT_NE(WindowPixel(window, 32, top), Rgb(clHighlight));
            EXPECT_EQ(WindowPixel(window, W - 1, top), Rgb(clHighlight));
        } else {
            // The item, and in the short-line style its strip, end where the space begins.
            EXPECT_EQ(WindowPixel(window, 0, top), Rgb(clHighlight));
            // The bar and its space take the last 33 pixels. With W = 200 the item covers x 0 to
            // 166, and 167 is the first pixel that must not be highlighted.
            EXPECT_EQ(WindowPixel(window, W - 34, top), Rgb(clHighlight));
            EXPECT_NE(WindowPixel(window, W - 33, top), Rgb(clHighlight));
        }
        CloseMenus();
    }
}

// One row of the measuring table: the defaults describe a plain visible item beside a bar of 32 +
// 1, and each case names only what differs. Designated initialisers must follow the declaration
// order, which matters when a field is added or moved.
struct MeasureCase {
    const char* name;
    TSeparatorStyle style = ssNormal;
    bool images = false;
    int bitmap = 0; // 0 none, 1 with pixels, 2 empty
    bool hasBar = true;
    // This puts a separate item with a break before the measured one, startsColumn puts the break
    // on the measured item itself, and invisibleBreak puts it on a hidden item, which must not
    // begin a column.
    bool afterBreak = false;
    bool startsColumn = false;
    bool invisibleBreak = false;
    bool visible = true;
    bool measuring = true;
    bool separator = false;
    int barWidth = 32, space = 1;
    // Expected results, with no defaults, so every case has to state them. They come from an
    // initial size of 100 by 17.
    int width, height, barHeight;
};

TEST_F(ItemTest, MeasuringAddsRoomAndSumsTheBar) {
    // Widths add up from 100: 15 if there is neither an image list nor a bitmap with pixels, 10
    // for the short-line style, then bar width plus space. So the short line gives 100 + 15 + 10 +
    // 33 = 158 and the wide bar 100 + 15 + 48 + 3 = 166. Items in a later column get no bar room.
    // The bar height grows only by visible first-column items while measuring is on.
    const MeasureCase cases[] = {
        {.name = "plain bar item", .width = 100 + 15 + 33, .height = 17, .barHeight = 17},
        {.name = "image list", .images = true, .width = 133, .height = 17, .barHeight = 17},
        {.name = "bitmap", .bitmap = 1, .width = 133, .height = 17, .barHeight = 17},
        {.name = "empty bitmap", .bitmap = 2, .width = 148, .height = 17, .barHeight = 17},
        {.name = "short line", .style = ssShortLine, .width = 158, .height = 17, .barHeight = 17},
        {.name = "no bar", .hasBar = false, .width = 115, .height = 17, .barHeight = 0},
        {.name = "later column", .afterBreak = true, .width = 115, .height = 17, .barHeight = 0},
        {.name = "starts the column", .startsColumn = true, .width = 115, .height = 17, .barHeight = 0},
        {.name = "invisible break", .invisibleBreak = true, .width = 148, .height = 17, .barHeight = 17},
        {.name = "invisible item", .visible = false, .width = 148, .height = 17, .barHeight = 0},
        {.name = "not measuring", .measuring = false, .width = 148, .height = 17, .barHeight = 5},
        {.name = "separator with caption", .separator = true, .width = 148, .height = 14, .barHeight = 14},
        {.name = "wide bar", .barWidth = 48, .space = 3, .width = 166, .height = 17, .barHeight = 17},
    };
    // The list stays empty: that the menu has one is enough to drop the 15 pixels. It is declared
    // outside the loop so that it outlives each menu that refers to it.
    TImageList images(nullptr);
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own menu, since the bar height is summed in the menu's state and
        // would otherwise carry over.
        TKvBarPopupMenu menu(nullptr);
        menu.Separators()->SetSeparatorStyle(c.style);
        menu.Bar()->SetWidth(c.barWidth);
        menu.Bar()->SetSpace(c.space);
        if (c.images) menu.SetImages(&images);
        // A visible item ahead of the measured one, so that a break on the latter opens a second
        // column.
        AddItem(menu.Items(), "First");
        if (c.afterBreak) AddItem(menu.Items(), "Break")->SetBreak(mbBreak);
        if (c.invisibleBreak) {
            TMenuItem* hidden = AddItem(menu.Items(), "Hidden");
            hidden->SetBreak(mbBarBreak);
            hidden->SetVisible(false);
        }
        TMenuItem* item = AddItem(menu.Items(), c.separator ? "-" : "Item", c.separator ? "Edit" : "");
        if (c.startsColumn) item->SetBreak(mbBreak);
        item->SetVisible(c.visible);
        if (c.bitmap == 1) {
            auto b = SolidBitmap(16, 16, clRed);
            item->SetBitmap(b.get());
        } else if (c.bitmap == 2) {
            // Asks for the bitmap without giving it any pixels. Such an item must be measured like
            // one without a bitmap: 100 + 15 + 33 = 148.
            item->Bitmap();
        }
        TKvBarProtected* state = menu.BarProtected();
        // No menu is opened here, so the test sets the measuring flag itself.
        state->SetMeasuring(c.measuring);
        // The 5 tells an untouched height from one that was reset to 0 or had the item's 17 added,
        // which would make 22.
        if (!c.measuring) state->SetBarHeight(5);

        int width = 100, height = 17;
        MeasureItemWithBar(item, nullptr, width, height, c.hasBar);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(state->BarHeight(), c.barHeight);
    }
}

// An item on the menu bar gets only the 15 pixels, even in the short-line style. An item in its
// submenu gets the strip and the bar as well: 40 + 10 + 15 + 33 = 98.
TEST_F(ItemTest, MenuBarItemsGetNoShortLineRoom) {
    TKvBarMainMenu mainMenu(nullptr);
    mainMenu.Separators()->SetSeparatorStyle(ssShortLine);
    TMenuItem* top = AddItem(mainMenu.Items(), "&File");
    TMenuItem* sub = AddItem(top, "Open");
    int width = 40, height = 19;
    MeasureItemWithBar(top, nullptr, width, height, false);
    EXPECT_EQ(width, 40 + 15);
    // The width is changed in place, so it has to be set again before the second call.
    width = 40;
    MeasureItemWithBar(sub, nullptr, width, height, true);
    EXPECT_EQ(width, 40 + 10 + 15 + 33);
}

// The sum must stop at the largest int. The width starts 5 below it, so even the 15 pixels for an
// item without an image would pass the limit before the bar is added.
TEST_F(ItemTest, ExtremeSettingsDoNotOverflowTheSizes) {
    popup.Bar()->SetWidth(std::numeric_limits<std::int32_t>::max());
    popup.Bar()->SetSpace(std::numeric_limits<std::int32_t>::max());
    int width = std::numeric_limits<int>::max() - 5, height = 17;
    MeasureItemWithBar(cut, nullptr, width, height, true);
    EXPECT_EQ(width, std::numeric_limits<int>::max());
    TBitmap target(50, 20);
    EXPECT_NO_THROW(DrawItemWithBar(cut, target.Canvas(), Rect(0, 0, 50, 20), {}, true));
}

TEST_F(ItemTest, LaterColumnItemsCarryNoBar) {
    TKvBarPopupMenu menu(nullptr);
    // Equal gradient ends make the whole bar one red, so a single pixel tells whether the bar is
    // there.
    menu.Bar()->SetGradientStart(clRed);
    menu.Bar()->SetGradientEnd(clRed);
    AddItem(menu.Items(), "Alpha");
    AddItem(menu.Items(), "Beta");
    AddItem(menu.Items(), "Gamma")->SetBreak(mbBreak);
    AddItem(menu.Items(), "Delta");
    const HWND window = Open(menu);
    for (int slot : {0, 1}) EXPECT_EQ(WindowPixel(window, 0, SlotRect(slot).Top), clRed);
    for (int slot : {2, 3}) {
        const TRect r = SlotRect(slot);
        // The break on "Gamma" starts a second column, which lies to the right of the 32-pixel
        // bar.
        EXPECT_GT(r.Left, 32);
        // Samples x at 0, 8, 16 and 24 from the slot's left edge, the stretch a bar would cover if
        // this column had one.
        for (int x = r.Left; x < r.Left + 32; x += 8) EXPECT_NE(WindowPixel(window, x, r.Top + 1), clRed) << slot;
    }
}

TEST_F(ItemTest, SeparatorTextFontsAndColours) {
    // ssCaption with its own font: the separator font's colour.
    popup.Separators()->SetSeparatorStyle(ssCaption);
    popup.Separators()->SetUseSystemFont(false);
    popup.Separators()->Font()->SetColor(clRed);
    popup.Separators()->Font()->SetStyle({fsBold});
    HWND window = Open(popup);
    std::set<TColor> band = ColoursIn(window, Rect(33, SlotRect(1).Top, ClientWidth(window), SlotRect(1).Bottom));
    EXPECT_TRUE(band.count(clRed));
    // The state's text colour must be absent, not merely joined by red, to show that the separator
    // font's colour replaced it.
    EXPECT_FALSE(band.count(Rgb(clMenuText)));
    CloseMenus();

    // ssNormal with the component's menu font: the caption keeps the menu font's colour, while
    // ordinary items take the state's colour.
    popup.Separators()->SetSeparatorStyle(ssNormal);
    // The separators keep their own red font from the part above, yet in this style the caption is
    // expected in the blue menu font.
    popup.SetUseSystemFont(false);
    popup.MenuFont()->SetColor(clBlue);
    popup.MenuFont()->SetStyle({fsBold});
    window = Open(popup);
    band = ColoursIn(window, SlotRect(1));
    EXPECT_TRUE(band.count(clBlue));
    std::set<TColor> item = ColoursIn(window, SlotRect(0));
    EXPECT_FALSE(item.count(clBlue));
    EXPECT_TRUE(item.count(Rgb(clMenuText)));
    CloseMenus();

    // With the system font the caption is in the state's text colour.
    popup.SetUseSystemFont(true);
    // This last menu stays open until TearDown closes it.
    window = Open(popup);
    band = ColoursIn(window, SlotRect(1));
    EXPECT_FALSE(band.count(clBlue));
    EXPECT_TRUE(band.count(Rgb(clMenuText)));
}

// While DrawItemWithBar runs the application's handler, the item's advanced handler is taken off.
// It must be put back even if the application's handler throws.
TEST_F(ItemTest, AThrowingDrawHandlerStillGetsTheSavedHandlerBack) {
    const HWND window = Open(popup);
    const TAdvancedMenuDrawItemEvent installed = cut->OnAdvancedDrawItem();
    // Opening the menu is what installs the handler. Without one, the comparison at the end would
    // prove nothing.
    ASSERT_TRUE(installed.Assigned());
    int calls = 0;
    cut->SetOnDrawItem(TMenuDrawItemEvent::FromCallable([&](TObject*, TCanvas*, TRect, bool) {
        ++calls;
        EXPECT_FALSE(cut->OnAdvancedDrawItem().Assigned());
        throw EInvalidOperation("application handler failed");
    }));
    // The baseline is taken before PaintOnWindow obtains its device context. That context is
    // released when the call returns, so the two counts can be compared.
    const GdiCounts before = GdiObjectCounts();
    PaintOnWindow(window, [&](TCanvas* canvas) {
        // The exception is caught inside the callback, so PaintOnWindow returns normally.
        EXPECT_THROW(DrawItemWithBar(cut, canvas, SlotRect(0), {}, true), EInvalidOperation);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(cut->OnAdvancedDrawItem() == installed);
    EXPECT_EQ(GdiObjectCounts(), before);
    // The handler refers to the local call counter and throws. It has to go before this scope
    // ends, because TearDown still processes messages with the item alive.
    cut->SetOnDrawItem({});
}

TEST_F(ItemTest, AThrowingBarEventLeavesTheItemAndHandlesAsTheyWere) {
    popup.Bar()->BarCaption()->SetCaption("Toolmenu");
    const HWND window = Open(popup);
    const TAdvancedMenuDrawItemEvent installed = cut->OnAdvancedDrawItem();
    TKvBarProtected* state = popup.BarProtected();
    popup.SetOnAfterDrawBar(TOnAfterDrawBarEvent::FromCallable(
        [](TObject*, TCanvas*, TRect) { throw EInvalidOperation("after draw bar failed"); }));
    // Marks the bar's buffer as stale, so that the next draw repaints the bar and reaches the
    // throwing event.
    state->SetBufferValid(false);
    const GdiCounts before = GdiObjectCounts();
    PaintOnWindow(window, [&](TCanvas* canvas) {
        EXPECT_THROW(DrawItemWithBar(cut, canvas, SlotRect(0), {}, true), EInvalidOperation);
    });
    EXPECT_TRUE(cut->OnAdvancedDrawItem() == installed);
    EXPECT_EQ(GdiObjectCounts(), before);
    // The repaint did not finish, so the next paint repaints again.
    EXPECT_FALSE(state->BufferValid());
    // Removed so that no paint during TearDown throws.
    popup.SetOnAfterDrawBar({});
}

TEST_F(ItemTest, NoDrawingHandleOutlivesAMenu) {
    popup.Separators()->SetSeparatorStyle(ssCaption);
    popup.Separators()->SetUseSystemFont(false);
    popup.SetUseSystemFont(false);
    popup.Bar()->BarCaption()->SetCaption("Toolmenu");
    popup.Bar()->SetBorder(clBlack);
    // Counted after the settings and before the menu opens, so what is compared is what opening,
    // painting and closing leave behind.
    const GdiCounts before = GdiObjectCounts();
    const HWND window = Open(popup);
    // Moving the selection from the first item to the last has both painted in their selected
    // state, and the first again without it.
    Hover(window, 0);
    Hover(window, 4);
    CloseMenus();
    // The double buffer belongs to the popup, not to the open menu, so it is released explicitly
    // before the handles are counted.
    popup.FreeDoubleBuffer();
    EXPECT_EQ(GdiObjectCounts(), before);
}


// ---- The caption band's text colour ----

struct BandFontTest : PaintDesktop {
    // Slot 1 is the only separator here. The two fonts get different colours, red for the
    // separators and blue for the menu, so the colour found in the band tells which font was used.
    TKvBarPopupMenu popup{nullptr};

    void SetUp() override {
        PaintDesktop::SetUp();
        AddItem(popup.Items(), "Cut");
        AddItem(popup.Items(), "-", "Edit");
        AddItem(popup.Items(), "Copy");
        popup.Separators()->SetSeparatorStyle(ssCaption);
        popup.Separators()->SetCaptionColor(clGray);
        popup.Separators()->Font()->SetColor(clRed);
        popup.MenuFont()->SetColor(clBlue);
    }
};

// The separators' own font wins whenever they do not use the system font, whatever the component
// is set to. If they do, the component's menu font applies, and the system font is used only when
// both flags are set.
TEST_F(BandFontTest, CaptionBandTextColourFollowsTheFontInUse) {
    struct Case {
        const char* name;
        bool separatorsSystemFont, componentSystemFont;
        TColor text;
    } cases[] = {
        {"separators' font", false, true, clRed},
        {"separators' font over the menu font", false, false, clRed},
        {"the component's menu font", true, false, clBlue},
        {"the system menu font", true, true, Rgb(clMenuText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup.Separators()->SetUseSystemFont(c.separatorsSystemFont);
        popup.SetUseSystemFont(c.componentSystemFont);
        const HWND window = Open(popup);
        TRect client{};
        GetClientRect(window, &client);
        const TRect slot = SlotRect(1);
        const std::set<TColor> band = ColoursIn(window, Rect(33, slot.Top, client.Right, slot.Bottom));
        EXPECT_TRUE(band.count(Rgb(clGray)));
        EXPECT_TRUE(band.count(c.text));
        // Each of the other two colours must be missing from the band. The menu text colour is
        // resolved to RGB first because pixels hold RGB values.
        for (TColor other : {TColor{clRed}, TColor{clBlue}, Rgb(clMenuText)})
            if (other != c.text) {
                EXPECT_FALSE(band.count(other)) << std::hex << other;
            }
        CloseMenus();
    }
}

} // namespace
} // namespace vb::painttest
