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
    explicit ScopedBrush(TColor color) : brush_(CreateSolidBrush(ColorToRGB(color))) {}
    ~ScopedBrush() {
        if (brush_) DeleteObject(brush_);
    }
    ScopedBrush(const ScopedBrush&) = delete;
    ScopedBrush& operator=(const ScopedBrush&) = delete;
    HBRUSH Get() const { return brush_; }

private:
    HBRUSH brush_;
};

void fillPixels(HDC dc, const TRect& r, const ScopedBrush& brush) { FillRect(dc, &r, brush.Get()); }

bool hasVisibleSubItems(const TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Visible()) return true;
    return false;
}

// The image that an item shows: from its image list, else its bitmap.
struct ItemImage {
    TCustomImageList* list = nullptr;
    TBitmap* bitmap = nullptr;
    int width = Scaled(kDefaultImageSize);
    int height = Scaled(kDefaultImageSize);
};

ItemImage itemImage(TMenuItem* item) {
    ItemImage image;
    if (TCustomImageList* list = item->GetImageList()) {
        image.width = menus::PictureScaled(list->Width());
        image.height = menus::PictureScaled(list->Height());
        if (item->ImageIndex() >= 0 && item->ImageIndex() < list->Count()) image.list = list;
    }
    if (!image.list && item->HasBitmap()) {
        image.bitmap = item->Bitmap();
        image.width = std::max(image.width, menus::PictureScaled(image.bitmap->Width()));
        image.height = std::max(image.height, menus::PictureScaled(image.bitmap->Height()));
    }
    return image;
}

// Draws the item's image with its top-left corner at (X, Y), at the screen's density.
void drawItemImage(TCanvas* canvas, const ItemImage& image, TMenuItem* item, int x, int y, bool enabled) {
    if (!menus::ScalesPictures()) {
        if (image.list)
            image.list->Draw(canvas, x, y, item->ImageIndex(), enabled);
        else
            canvas->Draw(x, y, image.bitmap);
        return;
    }
    if (image.list) {
        image.list->DrawScaled(canvas, x, y, item->ImageIndex(), enabled);
        return;
    }
    const Surface& pixels = image.bitmap->Pixels();
    menus::Picture picture;
    picture.width = pixels.Width();
    picture.height = pixels.Height();
    const Pixel key = ColorToPixel(ColorToRGB(image.bitmap->TransparentColor()) & 0xFFFFFFu);
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            const Pixel p = pixels.At(px, py) & 0xFFFFFFu;
            picture.pixels.push_back(p);
            picture.transparent.push_back(image.bitmap->Transparent() && p == key);
        }
    menus::DrawPicture(canvas->Handle(), Bounds(x, y, menus::PictureScaled(picture.width), menus::PictureScaled(picture.height)),
                       picture);
}

int imageColumnWidth(const ItemImage& image) { return kImageMargin + image.width + kImageMargin; }

// The size of a caption as it is drawn: read right to left in such a menu.
TSize textSize(TCanvas* canvas, const std::string& text, bool rightToLeft = false) {
    TSize size{};
    const std::string plain = StripHotkey(text);
    if (!rightToLeft) {
        GetTextExtentPoint32A(canvas->Handle(), plain.c_str(), static_cast<int>(plain.size()), &size);
        return size;
    }
    const UINT align = SetTextAlign(canvas->Handle(), TA_RTLREADING);
    GetTextExtentPoint32A(canvas->Handle(), plain.c_str(), static_cast<int>(plain.size()), &size);
    SetTextAlign(canvas->Handle(), align);
    return size;
}

// Text with the item's state: embossed when disabled and not selected, grey when disabled and
// selected, else in the canvas's font colour. The canvas's brush is left clear for the text.
void drawStateText(TCanvas* canvas, const std::string& text, TRect rect, UINT format, bool enabled, bool selected) {
    const TColor textColor = canvas->Font()->Color();
    canvas->Brush()->SetStyle(bsClear);
    auto draw = [&](TColor color, int dx) {
        canvas->Font()->SetColor(color);
        TRect r = OffsetRect(rect, dx, dx);
        DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, format);
    };
    if (enabled) {
        draw(textColor, 0);
    } else if (selected || !CurrentColorScheme().EmbossedDisabledText) {
        draw(clGrayText, 0);
    } else {
        draw(clBtnHighlight, 1);
        draw(clBtnShadow, 0);
    }
    canvas->Font()->SetColor(textColor);
}

// A glyph of one colour from its classic pixels (Ink(x, y) for the ink), drawn at the density.
template <class Ink>
void drawGlyph(HDC dc, int x, int y, int w, int h, TColor color, Ink ink) {
    menus::Picture glyph;
    glyph.width = w;
    glyph.height = h;
    const Pixel colour = ColorToPixel(ColorToRGB(color) & 0xFFFFFFu);
    for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx) {
            glyph.pixels.push_back(colour);
            glyph.transparent.push_back(!ink(gx, gy));
        }
    menus::DrawPicture(dc, Bounds(x, y, menus::PictureScaled(w), menus::PictureScaled(h)), glyph);
}

void drawCheckMark(HDC dc, int x, int y, TColor color, bool radio) {
    static constexpr int kDot[5][2] = {{1, 4}, {0, 5}, {0, 5}, {0, 5}, {1, 4}};
    // The classic 7 x 7 tick, three pixels thick.
    static constexpr int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
    if (menus::ScalesPictures()) {
        if (radio)
            drawGlyph(dc, x, y, 5, 5, color, [](int gx, int gy) { return gx >= kDot[gy][0] && gx < kDot[gy][1]; });
        else
            drawGlyph(dc, x, y, 7, 7, color, [](int gx, int gy) { return gy >= kTop[gx] && gy < kTop[gx] + 3; });
        return;
    }
    const ScopedBrush brush(color);
    if (radio) {
        for (int row = 0; row < 5; ++row) fillPixels(dc, Rect(x + kDot[row][0], y + row, x + kDot[row][1], y + row + 1), brush);
        return;
    }
    for (int col = 0; col < 7; ++col) fillPixels(dc, Rect(x + col, y + kTop[col], x + col + 1, y + kTop[col] + 3), brush);
}

// The submenu arrow from column x: a triangle pointing right, or left (its base on the right).
void drawArrow(HDC dc, int x, int y, TColor color, bool left = false) {
    if (menus::ScalesPictures()) {
        drawGlyph(dc, x, y, kArrowWidth, kArrowHeight, color, [left](int gx, int gy) {
            const int col = left ? kArrowWidth - 1 - gx : gx;
            return gy >= col && gy < kArrowHeight - col;
        });
        return;
    }
    const ScopedBrush brush(color);
    const int width = Scaled(kArrowWidth), height = Scaled(kArrowHeight);
    for (int col = 0; col < width; ++col) {
        const int at = left ? x + width - 1 - col : x + col;
        fillPixels(dc, Rect(at, y + col, at + 1, y + height - col), brush);
    }
}

// A rectangle of R mirrored inside R when Mirror is set.
TRect mirrorIn(const TRect& r, TRect inner, bool mirror) {
    if (!mirror) return inner;
    return Rect(r.Left + (r.Right - inner.Right), inner.Top, r.Left + (r.Right - inner.Left), inner.Bottom);
}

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

void paintBarItem(TMenuItem* item, TCanvas* canvas, const TRect& r, TOwnerDrawState state) {
    HDC dc = canvas->Handle();
    const bool mirror = IsMirroredItem(item);
    canvas->FillRect(r);
    const bool selected = state.Contains(odSelected);
    const bool enabled = item->Enabled() && !state.Contains(odDisabled);
    if (state.Contains(odHotLight) && !selected) {
        TRect edge = r;
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    }
    TRect text = r;
    const ItemImage image = itemImage(item);
    if (image.list || image.bitmap) {
        const int y = r.Top + (r.Height() - image.height) / 2;
        const int x = mirror ? r.Right - kImageMargin - image.width : r.Left + kImageMargin;
        drawItemImage(canvas, image, item, x, y, enabled);
        if (mirror)
            text.Right -= image.width + 2 * kImageMargin;
        else
            text.Left += image.width + 2 * kImageMargin;
    }
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (ReadsRightToLeft(item)) format |= DT_RTLREADING;
    if (state.Contains(odNoAccel)) format |= DT_HIDEPREFIX;
    drawStateText(canvas, item->Caption(), text, format, enabled, selected);
}

void paintPopupItem(TMenuItem* item, TCanvas* canvas, const TRect& r, TOwnerDrawState state) {
    HDC dc = canvas->Handle();
    canvas->FillRect(r);
    if (item->IsLine()) {
        const int offset = std::min(Scaled(kSeparatorLineOffset), std::max(0, r.Height() - 2));
        TRect line = Rect(r.Left, r.Top + offset, r.Right, r.Bottom);
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const bool selected = state.Contains(odSelected);
    const bool enabled = item->Enabled() && !state.Contains(odDisabled);
    const TColor textColor = canvas->Font()->Color();
    const bool mirror = IsMirroredItem(item);
    const UINT reading = ReadsRightToLeft(item) ? DT_RTLREADING : 0;

    // Image column: the image (pushed in when checked) or the check mark.
    const ItemImage image = itemImage(item);
    const TRect cell = mirrorIn(
        r, Bounds(r.Left + kImageMargin, r.Top + (r.Height() - image.height) / 2, image.width, image.height), mirror);
    if (image.list || image.bitmap) {
        if (item->Checked()) {
            TRect frame = InflateRect(cell, 1, 1);
            frame = IntersectRect(frame, r);
            DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
        }
        drawItemImage(canvas, image, item, cell.Left, cell.Top, enabled);
    } else if (item->Checked()) {
        const int size = menus::PictureScaled(item->RadioItem() ? 5 : 7);
        const int x = cell.Left + (cell.Width() - size) / 2;
        const int y = cell.Top + (cell.Height() - size) / 2;
        drawStateGlyph(dc, textColor, enabled, selected,
                       [&](int d, TColor c) { drawCheckMark(dc, x + d, y + d, c, item->RadioItem()); });
    }

    // Caption and shortcut.
    TRect text = mirrorIn(
        r, Rect(r.Left + imageColumnWidth(image) + Scaled(kCaptionGap), r.Top, r.Right - Scaled(kRightColumn), r.Bottom), mirror);
    UINT format = (mirror ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | reading;
    if (state.Contains(odNoAccel)) format |= DT_HIDEPREFIX;
    const bool bold = item->Default();
    const TFontStyles oldStyle = canvas->Font()->Style();
    if (bold) canvas->Font()->SetStyle(oldStyle + TFontStyles{fsBold});
    drawStateText(canvas, item->Caption(), text, format, enabled, selected);
    if (item->ShortCut() != scNone) {
        const std::string shortcut = ShortCutToText(item->ShortCut());
        drawStateText(canvas, shortcut, text, (mirror ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                      enabled, selected);
    }
    if (bold) canvas->Font()->SetStyle(oldStyle);

    // Submenu arrow.
    if (hasVisibleSubItems(item)) {
        const bool pictured = menus::ScalesPictures();
        const int width = pictured ? menus::PictureScaled(kArrowWidth) : Scaled(kArrowWidth);
        const int height = pictured ? menus::PictureScaled(kArrowHeight) : Scaled(kArrowHeight);
        int x = r.Right - Scaled(kArrowRight) - width / 2;
        if (mirror) x = r.Left + (r.Right - (x + width));
        const int y = r.Top + (r.Height() - height) / 2;
        if (x >= r.Left && x + width <= r.Right)
            drawStateGlyph(dc, textColor, enabled, selected,
                           [&](int d, TColor c) { drawArrow(dc, x + d, y + d, c, mirror); });
    }
}

} // namespace

namespace MenuMetrics {
int Scaled(int at96) {
    const int ppi = GetScreenPixelsPerInch();
    return ppi == 96 ? at96 : MulDiv(at96, ppi, 96);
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

bool IsMirroredMenu(const TMenu* Menu) { return Menu && Menu->BiDiMode() == bdRightToLeft; }

bool IsMirroredItem(const TMenuItem* Item) { return Item && IsMirroredMenu(Item->GetParentMenu()); }

bool ReadsRightToLeft(const TMenuItem* Item) {
    const TMenu* menu = Item ? Item->GetParentMenu() : nullptr;
    return menu && menu->IsRightToLeft();
}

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
        int width = textSize(ACanvas, Item->Caption(), ReadsRightToLeft(Item)).cx + 2 * Scaled(kBarItemPadding);
        if (image.list || image.bitmap) width += image.width + 2 * kImageMargin;
        return {width, Scaled(kBarHeight)};
    }
    if (Item->IsLine())
        return {imageColumnWidth(image) + Scaled(kCaptionGap) + Scaled(kRightColumn), Scaled(kSeparatorHeight)};

    const TFontStyles oldStyle = ACanvas->Font()->Style();
    if (Item->Default()) ACanvas->Font()->SetStyle(oldStyle + TFontStyles{fsBold});
    const TSize caption = textSize(ACanvas, Item->Caption(), ReadsRightToLeft(Item));
    if (Item->Default()) ACanvas->Font()->SetStyle(oldStyle);

    int width = imageColumnWidth(image) + Scaled(kCaptionGap) + caption.cx + Scaled(kRightColumn);
    if (Item->ShortCut() != scNone)
        width += Scaled(kShortCutGap) + textSize(ACanvas, ShortCutToText(Item->ShortCut())).cx;
    // Room for an image only when an image list or a bitmap can supply one.
    const bool imageRow = image.bitmap || Item->GetImageList();
    int height = std::max({Scaled(kMinItemHeight), caption.cy + 4, imageRow ? image.height + 2 : 0});
    return {width, height};
}

TSize MeasureMenuItem(TMenuItem* Item, TCanvas* ACanvas, bool TopLevel) {
    TSize size = DefaultMenuItemSize(Item, ACanvas, TopLevel);
    if (IsOwnerDrawItem(Item) && Item->OnMeasureItem()) {
        int width = size.cx;
        int height = size.cy;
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
    ACanvas->Brush()->SetColor(selected ? clHighlight : clMenu);
    if (selected)
        ACanvas->Font()->SetColor(clHighlightText);
    else if (State.Contains(odInactive))
        ACanvas->Font()->SetColor(clGrayText);
    else
        ACanvas->Font()->SetColor(clMenuText);

    if (IsOwnerDrawItem(Item)) {
        if (Item->OnAdvancedDrawItem()) {
            Item->OnAdvancedDrawItem()(Item, ACanvas, R, State);
            return;
        }
        if (Item->OnDrawItem()) {
            Item->OnDrawItem()(Item, ACanvas, R, selected);
            return;
        }
    }
    if (R.IsEmpty()) return;
    const TColor brushColor = ACanvas->Brush()->Color();
    if (IsMenuBarItem(Item))
        paintBarItem(Item, ACanvas, R, State);
    else
        paintPopupItem(Item, ACanvas, R, State);
    // Leave the canvas as the state's colours set it: a solid brush in the background colour.
    ACanvas->Brush()->SetColor(brushColor);
}

} // namespace vb
