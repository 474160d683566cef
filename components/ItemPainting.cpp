// Item measuring and painting of the bar menus: room for the bar and the separator style, the
// bar height summed while measuring, and the per-item draw driver that paints the item beside the
// bar strip, hands the bar to the pipeline and the window to the decoration.
#include "components/PaintingPrivate.h"
#include "components/Velbrant.h"

#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuPainter.h"
#include "platform/windows/Windows.h"
#include "support/KvRectUtilities.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vb {

TSide painting::BarSideIn(const TKvBar* Bar, const TMenu* Menu) {
    const TSide side = Bar->Side();
    if (!IsMirroredMenu(Menu)) return side;
    return side == sLeft ? sRight : sLeft;
}

namespace {

constexpr int kSeparatorHeight = 12;
constexpr int kCaptionSeparatorHeight = 14;
constexpr int kShortLineStrip = 10;
constexpr int kNoImageExtra = 15;
constexpr int kShortLineInset = 12;
constexpr int kLineOffset = 5;
constexpr int kCaptionLineOffset = 6;
constexpr UINT kCaptionBandFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr UINT kMeasureFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT; // $C25
constexpr UINT kCentredFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;               // $825

// Sums of sizes and edges are computed wide and kept in range, so no setting can overflow them.
int Add(std::int64_t A, std::int64_t B) { return Clamp32(A + B); }

bool HasShortLineStrip(const TMenuItem* Item, const TKvSeparators* Separators) {
    return Separators->SeparatorStyle() == ssShortLine && !IsMainMenuTopLevelItem(Item);
}

// The separator caption padded with one blank on each side.
std::string PaddedCaption(const std::string& Caption) { return " " + Caption + " "; }

void DrawEtchedTop(TCanvas* ACanvas, TRect R) { DrawEdge(ACanvas->Handle(), &R, EDGE_ETCHED, BF_TOP); }

void DrawTextIn(TCanvas* ACanvas, const std::string& Text, TRect& R, UINT Flags) {
    DrawTextExA(ACanvas->Handle(), Text.data(), static_cast<int>(Text.size()), &R, Flags, nullptr);
}

UINT AlignmentFlag(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    case taLeftJustify:
        break;
    }
    return DT_LEFT;
}

// The separators' heights and line offsets at the screen's density (as given at 96 pixels per inch).
int Scaled(int At96) { return MenuMetrics::Scaled(At96); }

// The font a separator caption is painted in (see PaintSeparator and DrawItemWithBar).
TFont* CaptionFontOf(IVelbrantIntf* Intf, TKvSeparators* Separators, TCanvas* ACanvas) {
    if (Separators->SeparatorStyle() == ssCaption && !Separators->UseSystemFont()) return Separators->Font();
    if (!Intf->GetUseSystemFont()) return Intf->GetMenuFont();
    return ACanvas->Font();
}

// The height of a line of text in Font (its cell height), on ACanvas, whose font is left as it was.
int LineHeightIn(TCanvas* ACanvas, TFont* Font) {
    auto cell = [ACanvas] {
        TEXTMETRICA tm{};
        return GetTextMetricsA(ACanvas->Handle(), &tm) ? static_cast<int>(tm.tmHeight) : 0;
    };
    TFont* canvasFont = ACanvas->Font();
    if (Font == canvasFont) return cell();
    TFont saved;
    saved.Assign(canvasFont);
    canvasFont->Assign(Font);
    const int height = cell();
    canvasFont->Assign(&saved);
    return height;
}

// The item's default size measured in Font (the menu font it is painted in).
TSize DefaultSizeIn(TMenuItem* Item, TCanvas* ACanvas, TFont* Font) {
    TFont* canvasFont = ACanvas->Font();
    TFont saved;
    saved.Assign(canvasFont);
    canvasFont->Assign(Font);
    const TSize size = DefaultMenuItemSize(Item, ACanvas, IsMainMenuTopLevelItem(Item));
    canvasFont->Assign(&saved);
    return size;
}

} // namespace

bool GetSeparatorCaption(TMenuItem* Item, std::string& Caption) {
    if (!Item->IsLine()) return false;
    Caption = Item->Enabled() ? Item->Hint() : std::string();
    return true;
}

void MeasureItemWithBar(TMenuItem* Item, TCanvas* ACanvas, int& Width, int& Height, bool HasBar) {
    IVelbrantIntf* intf = GetItemIntf(Item);
    if (!intf) return;
    TKvSeparators* separators = intf->GetSeparators();

    std::string caption;
    const bool separator = GetSeparatorCaption(Item, caption);
    // An item painted in the menu font is as large as that font needs: the size the platform
    // measured in the system font grows to it, and never shrinks.
    if (!separator && !intf->GetUseSystemFont() && ACanvas) {
        const TSize inMenuFont = DefaultSizeIn(Item, ACanvas, intf->GetMenuFont());
        Width = std::max(Width, inMenuFont.cx);
        Height = std::max(Height, inMenuFont.cy);
    }
    if (separator) {
        Height = Scaled(caption.empty() ? kSeparatorHeight : kCaptionSeparatorHeight);
        // A caption is never clipped: the separator is a pixel higher than the caption's line.
        if (!caption.empty() && ACanvas)
            Height = std::max(Height, Add(LineHeightIn(ACanvas, CaptionFontOf(intf, separators, ACanvas)), 1));
    }
    if (HasShortLineStrip(Item, separators)) Width = Add(Width, kShortLineStrip);
    if (intf->GetMenu()->Images() == nullptr && !Item->HasBitmap()) Width = Add(Width, kNoImageExtra);
    if (HasBar && !IsAfterColumnBreak(Item)) {
        TKvBar* bar = intf->GetBar();
        Width = Add(Width, std::int64_t{bar->Width()} + bar->Space());
        TKvBarProtected* state = intf->GetBarProtected();
        if (state->Measuring() && Item->Visible()) state->SetBarHeight(Add(state->BarHeight(), Height));
    }
}

void PaintSeparator(TMenuItem* Item, const std::string& Caption, TCanvas* ACanvas, TRect R, TOwnerDrawState State,
                    TKvSeparators* Separators) {
    (void)Item;
    (void)State;
    TRect S = R;
    if (Separators->SeparatorStyle() == ssShortLine) {
        // Take back the strip the draw driver removed, then inset the line on both sides.
        S.Right = Add(S.Right, kShortLineStrip);
        S.Left = Add(S.Left, kShortLineInset);
        S.Right = Add(S.Right, -kShortLineInset);
    }
    const TRect saved = S;

    if (Caption.empty()) {
        S.Top = Add(S.Top, Scaled(kLineOffset));
        DrawEtchedTop(ACanvas, S);
        return;
    }

    const std::string text = PaddedCaption(Caption);
    if (Separators->SeparatorStyle() == ssCaption) {
        if (!Separators->UseSystemFont()) ACanvas->Font()->Assign(Separators->Font());
        ACanvas->Brush()->SetColor(Separators->GetGradientColor(0));
        ACanvas->FillRect(S);
        DrawTextIn(ACanvas, text, S, kCaptionBandFlags | AlignmentFlag(Separators->Alignment()));
        return;
    }

    // A line across the separator, and the caption centred on a face-coloured box over it.
    S.Top = Add(S.Top, Scaled(kCaptionLineOffset));
    DrawEtchedTop(ACanvas, S);
    S = saved;
    S.Bottom = Add(S.Bottom, -1);
    DrawTextIn(ACanvas, text, S, kMeasureFlags);
    const std::int64_t slack = std::int64_t{RectWidth(saved)} - RectWidth(S);
    S = OffsetRect(S, Clamp32(painting::RoundedHalf(slack)), 0);
    ACanvas->Brush()->SetColor(clBtnFace);
    ACanvas->FillRect(S);
    DrawTextIn(ACanvas, text, S, kCentredFlags);
}

void PaintMenuItem(TMenuItem* Item, TCanvas* ACanvas, TRect R, TOwnerDrawState State, TKvSeparators* Separators) {
    std::string caption;
    if (GetSeparatorCaption(Item, caption)) {
        PaintSeparator(Item, caption, ACanvas, R, State, Separators);
        return;
    }
    // The strip takes the brush the menu system set for the item's state.
    if (HasShortLineStrip(Item, Separators))
        ACanvas->FillRect(Rect(R.Right, R.Top, Add(R.Right, kShortLineStrip), R.Bottom));
    DrawMenuItem(Item, ACanvas, R, State);
}

void DrawItemWithBar(TMenuItem* Item, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool HasBar) {
    // 1-3. The window behind the canvas gets the component's opacity first.
    const HWND window = WindowFromDC(ACanvas->Handle());
    IVelbrantIntf* intf = GetItemIntf(Item);
    if (!intf) return;
    TKvBar* bar = intf->GetBar();
    TKvSeparators* separators = intf->GetSeparators();
    intf->SetMenuWindow(window);
    ApplyMenuWindowAlpha(intf, window);

    const bool drawBar = HasBar && !IsAfterColumnBreak(Item);
    {
        // 4, 10. The component's own draw handler would bring the default painter straight back
        // here; without it the painter paints the standard look. It comes back on every exit.
        const TAdvancedMenuDrawItemEvent saved = Item->OnAdvancedDrawItem();
        Item->SetOnAdvancedDrawItem({});
        painting::OnExit restore([&] { Item->SetOnAdvancedDrawItem(saved); });

        // 5-7. The item loses the bar strip on its side, and the short-line strip on the right.
        TRect R = ARect;
        if (drawBar) {
            const std::int64_t room = std::int64_t{bar->Width()} + bar->Space();
            R.Right = Add(R.Right, -room);
            if (painting::BarSideIn(bar, Item->GetParentMenu()) == sLeft)
                R = Rect(Add(R.Left, room), R.Top, Add(R.Right, room), R.Bottom);
        }
        if (HasShortLineStrip(Item, separators)) R.Right = Add(R.Right, -kShortLineStrip);

        // 8, 9. The component's menu font, every attribute and its colour included.
        if (!intf->GetUseSystemFont()) ACanvas->Font()->Assign(intf->GetMenuFont());
        PaintMenuItem(Item, ACanvas, R, State, separators);
    }

    // 11, 12. The bar slice, then the window's frame, for every item.
    if (drawBar) DrawBarSlice(intf, Item, ACanvas, ARect, window);
    ApplyMenuWindowFrame(intf, window);
}

} // namespace vb
