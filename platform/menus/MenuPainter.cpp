/*
 * Measures menu items and paints them in the classic look. MeasureMenuItem takes the size from
 * DefaultMenuItemSize and lets an owner-drawn item's handler adjust it; DrawMenuItem sets the
 * colours, then hands over to a draw handler or to the bar or popup painter. Measuring and
 * painting share itemImage and the constants of MenuMetrics, so a metric changed on one side must
 * be changed on the other or captions no longer fit their rows. The painters borrow the canvas's
 * font and brush and rely on the colours DrawMenuItem has put there.
 */
#include "platform/menus/MenuPainter.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/gdi/SystemLook.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/private/ScaledPicture.h"

#include <algorithm>
#include <string>

namespace vb {

using namespace MenuMetrics;

namespace {

// A solid brush made for one drawing step and deleted on every exit.
class ScopedBrush {
public:
    explicit ScopedBrush(TColor Color) : brush_(CreateSolidBrush(ColorToRGB(Color))) {}
    ~ScopedBrush() {
        if (brush_) DeleteObject(brush_);
    }
    // A copy would delete the same brush a second time.
    ScopedBrush(const ScopedBrush&) = delete;
    ScopedBrush& operator=(const ScopedBrush&) = delete;
    HBRUSH Get() const { return brush_; }

private:
    HBRUSH brush_;
};

void fillPixels(HDC DC, const TRect& R, const ScopedBrush& Brush) { FillRect(DC, &R, Brush.Get()); }

// Looks at direct children only. A submenu whose items are all hidden counts as empty and gets no
// arrow.
bool hasVisibleSubItems(const TMenuItem* Item) {
    for (int i = 0; i < Item->Count(); ++i)
        if (Item->Items(i)->Visible()) return true;
    return false;
}

// The image that an item shows: from its image list, else its bitmap.
struct ItemImage {
    // At most one of list and bitmap is set; with neither, there is no picture to draw.
    TCustomImageList* list = nullptr;
    TBitmap* bitmap = nullptr;
    // The size holds even without a picture: it reserves the column in which the check mark is
    // centred and keeps captions aligned.
    int width = Scaled(kDefaultImageSize);
    int height = Scaled(kDefaultImageSize);
};

// An image list sets the column size even when the item's index is out of its range. The bitmap is
// then the fallback and can only enlarge that size: with a 16-pixel list and an unscaled 24-pixel
// bitmap the width becomes 24.
ItemImage itemImage(TMenuItem* Item) {
    ItemImage image;
    if (TCustomImageList* list = Item->GetImageList()) {
        image.width = menus::PictureScaled(list->Width());
        image.height = menus::PictureScaled(list->Height());
        if (Item->ImageIndex() >= 0 && Item->ImageIndex() < list->Count()) image.list = list;
    }
    if (!image.list && Item->HasBitmap()) {
        image.bitmap = Item->Bitmap();
        image.width = std::max(image.width, menus::PictureScaled(image.bitmap->Width()));
        image.height = std::max(image.height, menus::PictureScaled(image.bitmap->Height()));
    }
    return image;
}

// Draws the item's image with its top-left corner at (X, Y), at the screen's density.
void drawItemImage(TCanvas* Canvas, const ItemImage& Image, TMenuItem* Item, int X, int Y, bool Enabled) {
    // The caller must have checked that the image has a list or a bitmap, since without a list the
    // bitmap is used unconditionally.
    if (!menus::ScalesPictures()) {
        if (Image.list)
            Image.list->Draw(Canvas, X, Y, Item->ImageIndex(), Enabled);
        else
            Canvas->Draw(X, Y, Image.bitmap);
        return;
    }
    if (Image.list) {
        Image.list->DrawScaled(Canvas, X, Y, Item->ImageIndex(), Enabled);
        return;
    }
    const Surface& pixels = Image.bitmap->Pixels();
    menus::Picture picture;
    picture.width = pixels.Width();
    picture.height = pixels.Height();
    // Only the low 24 bits of colour are compared, so the top byte of a pixel cannot keep it from
    // matching the transparent colour.
    const Pixel key = ColorToPixel(ColorToRGB(Image.bitmap->TransparentColor()) & 0xFFFFFFu);
    // Goes row by row from the top, so that the colour and the transparency of pixel (px, py) both
    // land at index py * width + px.
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            const Pixel p = pixels.At(px, py) & 0xFFFFFFu;
            picture.pixels.push_back(p);
            picture.transparent.push_back(Image.bitmap->Transparent() && p == key);
        }
    menus::DrawPicture(Canvas->Handle(), Bounds(X, Y, menus::PictureScaled(picture.width), menus::PictureScaled(picture.height)),
                       picture);
}

// The margins are not scaled, only the image is: 2 + 16 + 2 = 20 at 96 pixels per inch, and 2 + 24
// + 2 = 28 at 144 with the default image size.
int imageColumnWidth(const ItemImage& Image) { return kImageMargin + Image.width + kImageMargin; }

// The size of a caption as it is drawn: read right to left in such a menu.
TSize textSize(TCanvas* Canvas, const std::string& Text, bool RightToLeft = false) {
    TSize size{};
    // The hotkey marker is not drawn as a character, so it must not add to the width.
    const std::string plain = StripHotkey(Text);
    if (!RightToLeft) {
        GetTextExtentPoint32A(Canvas->Handle(), plain.c_str(), static_cast<int>(plain.size()), &size);
        return size;
    }
    const UINT align = SetTextAlign(Canvas->Handle(), TA_RTLREADING);
    GetTextExtentPoint32A(Canvas->Handle(), plain.c_str(), static_cast<int>(plain.size()), &size);
    // The canvas is shared with later drawing, so the previous alignment goes back.
    SetTextAlign(Canvas->Handle(), align);
    return size;
}

// Text with the item's state: embossed when disabled and not selected, grey when disabled and
// selected, else in the canvas's font colour. The canvas's brush is left clear for the text.
void drawStateText(TCanvas* Canvas, const std::string& Text, TRect Rect, UINT Format, bool Enabled, bool Selected) {
    // Kept because each pass below changes the font colour; it is put back at the end, so the
    // shortcut drawn after a caption starts from the same colour.
    const TColor textColor = Canvas->Font()->Color();
    Canvas->Brush()->SetStyle(bsClear);
    auto draw = [&](TColor Color, int Dx) {
        Canvas->Font()->SetColor(Color);
        TRect r = OffsetRect(Rect, Dx, Dx);
        DrawTextA(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &r, Format);
    };
    if (Enabled) {
        draw(textColor, 0);
    } else if (Selected || !CurrentColorScheme().EmbossedDisabledText) {
        draw(clGrayText, 0);
    } else {
        // The highlight copy, one pixel right and down, must come first: the shadow copy then
        // covers it and leaves only a light rim.
        draw(clBtnHighlight, 1);
        draw(clBtnShadow, 0);
    }
    Canvas->Font()->SetColor(textColor);
}

// A glyph of one colour from its classic pixels (Ink(X, Y) for the ink), drawn at the density.
template <class Ink>
void drawGlyph(HDC DC, int X, int Y, int W, int H, TColor Color, Ink InkAt) {
    menus::Picture glyph;
    glyph.width = W;
    glyph.height = H;
    // Each pixel gets the same colour; the shape comes only from the transparency flags, which are
    // set where InkAt returns false.
    const Pixel colour = ColorToPixel(ColorToRGB(Color) & 0xFFFFFFu);
    for (int gy = 0; gy < H; ++gy)
        for (int gx = 0; gx < W; ++gx) {
            glyph.pixels.push_back(colour);
            glyph.transparent.push_back(!InkAt(gx, gy));
        }
    // W and H count classic pixels, while the target rectangle has the scaled size, so DrawPicture
    // does the enlarging.
    menus::DrawPicture(DC, Bounds(X, Y, menus::PictureScaled(W), menus::PictureScaled(H)), glyph);
}

void drawCheckMark(HDC DC, int X, int Y, TColor Color, bool Radio) {
    // For each row, the first inked column and the one after the last: row 0 covers columns 1 to
    // 3, row 1 columns 0 to 4.
    static constexpr int kDot[5][2] = {{1, 4}, {0, 5}, {0, 5}, {0, 5}, {1, 4}};
    // The classic 7 x 7 tick, three pixels thick.
    static constexpr int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
    if (menus::ScalesPictures()) {
        if (Radio)
            drawGlyph(DC, X, Y, 5, 5, Color, [](int Gx, int Gy) { return Gx >= kDot[Gy][0] && Gx < kDot[Gy][1]; });
        else
            drawGlyph(DC, X, Y, 7, 7, Color, [](int Gx, int Gy) { return Gy >= kTop[Gx] && Gy < kTop[Gx] + 3; });
        return;
    }
    const ScopedBrush brush(Color);
    if (Radio) {
        for (int row = 0; row < 5; ++row) fillPixels(DC, Rect(X + kDot[row][0], Y + row, X + kDot[row][1], Y + row + 1), brush);
        return;
    }
    // kTop gives the first of three inked rows in each column: column 0 covers rows 2 to 4, column
    // 2 reaches the bottom with rows 4 to 6, and column 6 ends at the top with rows 0 to 2.
    for (int col = 0; col < 7; ++col) fillPixels(DC, Rect(X + col, Y + kTop[col], X + col + 1, Y + kTop[col] + 3), brush);
}

// The submenu arrow from column X: a triangle pointing right, or left (its base on the right).
void drawArrow(HDC DC, int X, int Y, TColor Color, bool Left = false) {
    if (menus::ScalesPictures()) {
        drawGlyph(DC, X, Y, kArrowWidth, kArrowHeight, Color, [Left](int Gx, int Gy) {
            // Counts columns from the base, so that one test serves both directions. Pointing
            // left, Gx 3 becomes column 0, the full-height base.
            const int col = Left ? kArrowWidth - 1 - Gx : Gx;
            return Gy >= col && Gy < kArrowHeight - col;
        });
        return;
    }
    const ScopedBrush brush(Color);
    const int width = Scaled(kArrowWidth), height = Scaled(kArrowHeight);
    // Each column away from the base loses one row at the top and one at the bottom. At 96 pixels
    // per inch the four columns are 7, 5, 3 and 1 pixels high.
    for (int col = 0; col < width; ++col) {
        const int at = Left ? X + width - 1 - col : X + col;
        fillPixels(DC, Rect(at, Y + col, at + 1, Y + height - col), brush);
    }
}

// A rectangle of R mirrored inside R when Mirror is set.
TRect mirrorIn(const TRect& R, TRect Inner, bool Mirror) {
    // The distance to the left edge becomes the distance to the right edge, and the width stays.
    // In an R from 0 to 100, an inner rectangle from 2 to 18 moves to 82 to 98.
    if (!Mirror) return Inner;
    return Rect(R.Left + (R.Right - Inner.Right), Inner.Top, R.Left + (R.Right - Inner.Left), Inner.Bottom);
}

// Chooses colours by the same three cases as drawStateText, so that a check mark or arrow matches
// its caption. The glyph callback gets the offset to apply in both directions and the colour, and
// may be called twice.
void drawStateGlyph(HDC dc, TColor color, bool enabled, bool selected, const auto& glyph) {
    if (enabled) {
        glyph(0, color);
    } else if (selected || !CurrentColorScheme().EmbossedDisabledText) {
        glyph(0, clGrayText);
    } else {
        glyph(1, clBtnHighlight);
        glyph(0, clBtnShadow);
    }
    (void)dc;
}

void paintBarItem(TMenuItem* Item, TCanvas* Canvas, const TRect& R, TOwnerDrawState State) {
    HDC dc = Canvas->Handle();
    const bool mirror = IsMirroredItem(Item);
    // Must come before the text: drawStateText leaves the brush clear, and the background could no
    // longer be filled with it.
    Canvas->FillRect(R);
    const bool selected = State.Contains(odSelected);
    // The state can disable an item that is enabled itself, but it cannot enable a disabled one.
    const bool enabled = Item->Enabled() && !State.Contains(odDisabled);
    if (State.Contains(odHotLight) && !selected) {
        TRect edge = R;
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    }
    // The caption is centred in what the image leaves free. A 16-pixel image takes 20 pixels with
    // its margins, the same amount DefaultMenuItemSize adds to the width of a bar item.
    TRect text = R;
    const ItemImage image = itemImage(Item);
    if (image.list || image.bitmap) {
        const int y = R.Top + (R.Height() - image.height) / 2;
        const int x = mirror ? R.Right - kImageMargin - image.width : R.Left + kImageMargin;
        drawItemImage(Canvas, image, Item, x, y, enabled);
        if (mirror)
            text.Right -= image.width + 2 * kImageMargin;
        else
            text.Left += image.width + 2 * kImageMargin;
    }
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (ReadsRightToLeft(Item)) format |= DT_RTLREADING;
    if (State.Contains(odNoAccel)) format |= DT_HIDEPREFIX;
    drawStateText(Canvas, Item->Caption(), text, format, enabled, selected);
}

void paintPopupItem(TMenuItem* Item, TCanvas* Canvas, const TRect& R, TOwnerDrawState State) {
    HDC dc = Canvas->Handle();
    Canvas->FillRect(R);
    if (Item->IsLine()) {
        // A row too low for the usual offset moves the two-pixel line up: a height of 9 gives
        // offset 3, a height of 4 gives 2, and the offset never goes below 0.
        const int offset = std::min(Scaled(kSeparatorLineOffset), std::max(0, R.Height() - 2));
        TRect line = Rect(R.Left, R.Top + offset, R.Right, R.Bottom);
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const bool selected = State.Contains(odSelected);
    const bool enabled = Item->Enabled() && !State.Contains(odDisabled);
    const TColor textColor = Canvas->Font()->Color();
    const bool mirror = IsMirroredItem(Item);
    const UINT reading = ReadsRightToLeft(Item) ? DT_RTLREADING : 0;

    // Image column: the image (pushed in when checked) or the check mark.
    const ItemImage image = itemImage(Item);
    // Laid out as if the menu read left to right and then mirrored as a whole, like the caption
    // rectangle below. Without a picture the cell still has the default size.
    const TRect cell = mirrorIn(
        R, Bounds(R.Left + kImageMargin, R.Top + (R.Height() - image.height) / 2, image.width, image.height), mirror);
    if (image.list || image.bitmap) {
        if (Item->Checked()) {
            TRect frame = InflateRect(cell, 1, 1);
            // The frame is one pixel larger than the image on each side and could leave the row
            // when a handler has made it small, so it is cut to R.
            frame = IntersectRect(frame, R);
            DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
        }
        drawItemImage(Canvas, image, Item, cell.Left, cell.Top, enabled);
    } else if (Item->Checked()) {
        // Five pixels for the radio dot and seven for the tick, before scaling. In an unscaled
        // 16-pixel cell the tick starts (16 - 7) / 2 = 4 pixels in.
        const int size = menus::PictureScaled(Item->RadioItem() ? 5 : 7);
        const int x = cell.Left + (cell.Width() - size) / 2;
        const int y = cell.Top + (cell.Height() - size) / 2;
        drawStateGlyph(dc, textColor, enabled, selected,
                       [&](int D, TColor C) { drawCheckMark(dc, x + D, y + D, C, Item->RadioItem()); });
    }

    // Caption and shortcut.
    TRect text = mirrorIn(
        R, Rect(R.Left + imageColumnWidth(image) + Scaled(kCaptionGap), R.Top, R.Right - Scaled(kRightColumn), R.Bottom), mirror);
    UINT format = (mirror ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | reading;
    if (State.Contains(odNoAccel)) format |= DT_HIDEPREFIX;
    const bool bold = Item->Default();
    const TFontStyles oldStyle = Canvas->Font()->Style();
    // The old style is put back further down, so that bold does not carry over to what the canvas
    // draws next.
    if (bold) Canvas->Font()->SetStyle(oldStyle + TFontStyles{fsBold});
    drawStateText(Canvas, Item->Caption(), text, format, enabled, selected);
    if (Item->ShortCut() != scNone) {
        const std::string shortcut = ShortCutToText(Item->ShortCut());
        // DT_NOPREFIX shows an ampersand in the shortcut text as itself instead of taking it as a
        // hotkey marker.
        drawStateText(Canvas, shortcut, text, (mirror ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                      enabled, selected);
    }
    if (bold) Canvas->Font()->SetStyle(oldStyle);

    // Submenu arrow.
    if (hasVisibleSubItems(Item)) {
        const bool pictured = menus::ScalesPictures();
        const int width = pictured ? menus::PictureScaled(kArrowWidth) : Scaled(kArrowWidth);
        const int height = pictured ? menus::PictureScaled(kArrowHeight) : Scaled(kArrowHeight);
        int x = R.Right - Scaled(kArrowRight) - width / 2;
        if (mirror) x = R.Left + (R.Right - (x + width));
        const int y = R.Top + (R.Height() - height) / 2;
        // A row too narrow for the whole arrow gets none, since painting must stay inside R.
        if (x >= R.Left && x + width <= R.Right)
            drawStateGlyph(dc, textColor, enabled, selected,
                           [&](int D, TColor C) { drawArrow(dc, x + D, y + D, C, mirror); });
    }
}

} // namespace

namespace MenuMetrics {
int Scaled(int At96) {
    const int ppi = GetScreenPixelsPerInch();
    // MulDiv rounds to the nearest whole pixel: 9 at 120 pixels per inch is 11.25 and becomes 11.
    return ppi == 96 ? At96 : MulDiv(At96, ppi, 96);
}
int FontHeight() { return SystemMenuFontHeight(); }
} // namespace MenuMetrics

void ApplySystemMenuFont(TFont* Font) {
    Font->SetName(GetSystemLook().Fonts.Menu.Name);
    Font->SetHeight(FontHeight());
    Font->SetColor(clMenuText);
    Font->SetStyle(TFontStyles{});
    Font->SetCharset(DEFAULT_CHARSET);
    Font->SetPitch(fpDefault);
}

// A null menu counts as not mirrored, so items that belong to no menu are laid out left to right.
bool IsMirroredMenu(const TMenu* Menu) { return Menu && Menu->BiDiMode() == bdRightToLeft; }

bool IsMirroredItem(const TMenuItem* Item) { return Item && IsMirroredMenu(Item->GetParentMenu()); }

bool ReadsRightToLeft(const TMenuItem* Item) {
    const TMenu* menu = Item ? Item->GetParentMenu() : nullptr;
    return menu && menu->IsRightToLeft();
}

// True does not mean that a handler exists. Callers also test the event they need and otherwise
// use the default size or look.
bool IsOwnerDrawItem(const TMenuItem* Item) {
    TMenu* menu = Item ? Item->GetParentMenu() : nullptr;
    return menu && (menu->OwnerDraw() || menu->Images() != nullptr);
}

bool IsMenuBarItem(const TMenuItem* Item) {
    const TComponent* parent = Item ? Item->GetParentComponent() : nullptr;
    // Items of submenus have their parent item here, which is no main menu; the cast is left
    // for menus.
    if (!parent || parent == Item->Parent()) return false;
    return Is<TMainMenu>(parent);
}

TSize DefaultMenuItemSize(TMenuItem* Item, TCanvas* ACanvas, bool TopLevel) {
    const ItemImage image = itemImage(Item);
    if (TopLevel) {
        // A caption 30 pixels wide gives 30 + 2 * 6 = 42 at 96 pixels per inch, and 62 with a
        // 16-pixel image.
        int width = textSize(ACanvas, Item->Caption(), ReadsRightToLeft(Item)).cx + 2 * Scaled(kBarItemPadding);
        if (image.list || image.bitmap) width += image.width + 2 * kImageMargin;
        return {width, Scaled(kBarHeight)};
    }
    if (Item->IsLine())
        return {imageColumnWidth(image) + Scaled(kCaptionGap) + Scaled(kRightColumn), Scaled(kSeparatorHeight)};

    const TFontStyles oldStyle = ACanvas->Font()->Style();
    // Bold text is wider, so a default item's caption is measured in the style paintPopupItem
    // draws it in.
    if (Item->Default()) ACanvas->Font()->SetStyle(oldStyle + TFontStyles{fsBold});
    const TSize caption = textSize(ACanvas, Item->Caption(), ReadsRightToLeft(Item));
    if (Item->Default()) ACanvas->Font()->SetStyle(oldStyle);

    // At 96 pixels per inch with a 16-pixel image column, a caption of 50 gives 20 + 4 + 50 + 16 =
    // 90; a shortcut text of 40 adds 12 + 40 and makes it 142.
    int width = imageColumnWidth(image) + Scaled(kCaptionGap) + caption.cx + Scaled(kRightColumn);
    if (Item->ShortCut() != scNone)
        width += Scaled(kShortCutGap) + textSize(ACanvas, ShortCutToText(Item->ShortCut())).cx;
    // Room for an image only when an image list or a bitmap can supply one.
    const bool imageRow = image.bitmap || Item->GetImageList();
    // The image size is filled in even when the item has no image, so counting it without the test
    // would raise plain rows. A text height of 13 gives 17, while a 16-pixel image gives 18.
    int height = std::max({Scaled(kMinItemHeight), caption.cy + 4, imageRow ? image.height + 2 : 0});
    return {width, height};
}

// MenuMeasureCache::MeasureAll keeps the result, so an item's OnMeasureItem handler is not asked
// again there until the size is forgotten or the system fonts change.
TSize MeasureMenuItem(TMenuItem* Item, TCanvas* ACanvas, bool TopLevel) {
    TSize size = DefaultMenuItemSize(Item, ACanvas, TopLevel);
    if (IsOwnerDrawItem(Item) && Item->OnMeasureItem()) {
        int width = size.cx;
        int height = size.cy;
        // The handler starts from the default size, so it can change one dimension and leave the
        // other.
        Item->OnMeasureItem()(Item, ACanvas, width, height);
        size = {std::max(0, width), std::max(0, height)};
    }
    return size;
}

TOwnerDrawState MenuItemState(const TMenuItem* Item, bool Selected, bool HotLight, bool Inactive, bool NoAccel) {
    TOwnerDrawState state;
    if (Selected) state.Include(odSelected);
    if (HotLight) state.Include(odHotLight);
    if (Inactive) state.Include(odInactive);
    if (NoAccel) state.Include(odNoAccel);
    // Both flags are set together; the default painters look only at odDisabled, and draw handlers
    // receive the whole set.
    if (!Item->Enabled()) {
        state.Include(odDisabled);
        state.Include(odGrayed);
    }
    if (Item->Checked()) state.Include(odChecked);
    if (Item->Default()) state.Include(odDefault);
    return state;
}

void DrawMenuItem(TMenuItem* Item, TCanvas* ACanvas, TRect R, TOwnerDrawState State) {
    const bool selected = State.Contains(odSelected);
    // The colours are set before any handler runs, so that owner-drawn items start from the same
    // ones as the default look. Selection wins over odInactive.
    ACanvas->Brush()->SetColor(selected ? clHighlight : clMenu);
    if (selected)
        ACanvas->Font()->SetColor(clHighlightText);
    else if (State.Contains(odInactive))
        ACanvas->Font()->SetColor(clGrayText);
    else
        ACanvas->Font()->SetColor(clMenuText);

    if (IsOwnerDrawItem(Item)) {
        // A handler replaces the default painting completely, and OnAdvancedDrawItem wins when
        // both are assigned. The canvas is then left as the handler leaves it.
        if (Item->OnAdvancedDrawItem()) {
            Item->OnAdvancedDrawItem()(Item, ACanvas, R, State);
            return;
        }
        if (Item->OnDrawItem()) {
            Item->OnDrawItem()(Item, ACanvas, R, selected);
            return;
        }
    }
    // Tested only after the handlers, which are therefore called for an empty rectangle too.
    if (R.IsEmpty()) return;
    // Kept because drawStateText sets the brush to clear while the painters run.
    const TColor brushColor = ACanvas->Brush()->Color();
    if (IsMenuBarItem(Item))
        paintBarItem(Item, ACanvas, R, State);
    else
        paintPopupItem(Item, ACanvas, R, State);
    // Leave the canvas as the state's colours set it: a solid brush in the background colour.
    ACanvas->Brush()->SetColor(brushColor);
}

} // namespace vb
