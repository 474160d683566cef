// Menu window decoration: the opacity of popup menu windows, and the region and flat frame of
// the menu windows of components with FlatMenu. The state lives in the windows themselves (the
// layered style, the region and a marker bit in the user-data value); the unit keeps no list.
#include "components/PaintingPrivate.h"
#include "components/Velbrant.h"

#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"
#include "support/KvLayeredWindows.h"
#include "support/KvRectUtilities.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vb {

// ---- MenuEffects, kept on the desktop ----

namespace {
// The address that names the effects among the desktop's parts.
const char kMenuEffectsPart = 0;
struct MenuEffectsPart final : DesktopPart {
    TMenuEffects value;
};
} // namespace

TMenuEffectsSetting MenuEffects;

TMenuEffects TMenuEffectsSetting::Get() const {
    Desktop* desktop = Desktop::Current();
    const DesktopPart* part = desktop ? desktop->Part(&kMenuEffectsPart) : nullptr;
    return part ? static_cast<const MenuEffectsPart*>(part)->value : TMenuEffects{};
}

void TMenuEffectsSetting::Set(TMenuEffects Value) {
    Desktop* desktop = Desktop::Current();
    if (!desktop) throw EInvalidOperation(std::string("MenuEffects belongs to a desktop") + kMakeADesktop);
    DesktopPart* part = desktop->Part(&kMenuEffectsPart);
    if (!part) part = &desktop->AddPart(&kMenuEffectsPart, std::make_unique<MenuEffectsPart>());
    static_cast<MenuEffectsPart*>(part)->value = Value;
}

TMenuEffectsScope::TMenuEffectsScope(TMenuEffects Value) : desktop_(Desktop::Current()), saved_(MenuEffects) {
    MenuEffects = Value;
}

TMenuEffectsScope::~TMenuEffectsScope() {
    if (desktop_ && Desktop::Current() == desktop_) MenuEffects.Set(saved_);
}

namespace {

constexpr LONG kRegionDoneMarker = 1;
constexpr int kCornerCut = 12;
constexpr int kShadowOffset = 4;

LONG ExStyleWith(LONG ExStyle, DWORD Bits) { return static_cast<LONG>(static_cast<DWORD>(ExStyle) | Bits); }
LONG ExStyleWithout(LONG ExStyle, DWORD Bits) { return static_cast<LONG>(static_cast<DWORD>(ExStyle) & ~Bits); }

// Coordinates near the window's edges, computed wide so that no size can overflow.
int Near(std::int64_t V) { return Clamp32(V); }

// The region of a popup menu window W x H: a rectangle, or with cut corners a six-cornered
// polygon, joined with itself moved (4, 4) for the drop shadow. Null when none could be made.
HRGN MakePopupRegion(int W, int H, TMenuEffects Effects) {
    HRGN shape = 0;
    if (Effects.Contains(meCutCorners)) {
        const TPoint points[7] = {
            {0, 0}, {Near(std::int64_t{W} - kCornerCut), 0}, {W, kCornerCut}, {W, H},
            {kCornerCut, H}, {0, Near(std::int64_t{H} - kCornerCut)}, {0, 0},
        };
        shape = CreatePolygonRgn(points, 7, ALTERNATE);
    } else {
        shape = CreateRectRgn(0, 0, W, H);
    }
    OwnedGdiObject<HRGN> region(shape);
    if (region.Get() == 0) return 0;

    if (Effects.Contains(meDropShadow)) {
        // The moved copy is deleted on every exit.
        OwnedGdiObject<HRGN> shadow(CreateRectRgn(0, 0, 0, 0));
        if (shadow.Get() != 0 && CombineRgn(shadow.Get(), region.Get(), 0, RGN_COPY) != ERROR) {
            OffsetRgn(shadow.Get(), kShadowOffset, kShadowOffset);
            CombineRgn(region.Get(), region.Get(), shadow.Get(), RGN_OR);
        }
    }
    return region.Release();
}

// Gives the window its region once: popup menu windows get the shaped region, drop-downs of a
// main menu lose any region they carry. The marker is set on every exit, failures included.
void ApplyRegionOnce(TMenu* Menu, HWND Window, int W, int H) {
    const LONG userData = GetWindowLongA(Window, GWL_USERDATA);
    if (userData & kRegionDoneMarker) return;
    painting::OnExit mark([&] { SetWindowLongA(Window, GWL_USERDATA, userData | kRegionDoneMarker); });

    if (Is<TPopupMenu>(Menu)) {
        OwnedGdiObject<HRGN> region(MakePopupRegion(W, H, MenuEffects));
        if (region.Get() == 0) return;
        // The window owns the region from here on; when it refuses it, ours is deleted.
        if (SetWindowRgn(Window, region.Get(), TRUE) != 0) region.Release();
    } else {
        SetWindowRgn(Window, 0, TRUE);
    }
}

// The flat two-colour frame along the window's outer edge, with the diagonal lines along the
// cut corners. Drawn on a canvas over the whole-window DC, which is released on every exit.
void PaintFlatFrame(HWND Window, int W, int H) {
    const HDC dc = GetWindowDC(Window);
    if (dc == 0) return;
    auto canvas = std::make_unique<TCanvas>();
    canvas->SetHandle(dc);
    painting::OnExit release([&] {
        // Taking the DC off the canvas first puts the canvas's tools out of it, so the brush and
        // pen handles are free to go with the canvas.
        canvas->SetHandle(0);
        ReleaseDC(Window, dc);
        canvas.reset();
    });

    canvas->Brush()->SetColor(clBtnShadow);
    canvas->FrameRect(Rect(0, 0, W, H));
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FrameRect(Rect(1, 1, Near(std::int64_t{W} - 1), Near(std::int64_t{H} - 1)));

    if (MenuEffects.Contains(meCutCorners)) {
        TPen* pen = canvas->Pen();
        const TColor oldColor = pen->Color();
        painting::OnExit restorePen([&] { pen->SetColor(oldColor); });
        pen->SetWidth(1);
        pen->SetStyle(psSolid);
        const std::int64_t w = W, h = H;
        struct Line {
            TColor color;
            std::int64_t x1, y1, x2, y2;
        };
        const Line lines[6] = {
            {clBtnShadow, w - 13, 0, w, 13},          {clBtnShadow, 0, h - 12, 12, h},
            {clBtnFace, w - 13, 1, w - 1, 13},        {clBtnFace, w - 14, 1, w - 1, 14},
            {clBtnFace, 1, h - 12, 12, h - 1},        {clBtnFace, 1, h - 13, 13, h - 1},
        };
        for (const Line& line : lines) {
            pen->SetColor(line.color);
            canvas->MoveTo(Near(line.x1), Near(line.y1));
            canvas->LineTo(Near(line.x2), Near(line.y2));
        }
    }
}

} // namespace

void ApplyMenuWindowAlpha(IVelbrantIntf* Intf, HWND Window) {
    if (Window == 0 || !LayeredWindowsSupported()) return;
    const LONG exStyle = GetWindowLongA(Window, GWL_EXSTYLE);
    const bool layered = (static_cast<DWORD>(exStyle) & WS_EX_LAYERED) != 0;
    const TSetLayeredWindowAttributes setAttributes = SetLayeredWindowAttributesEntry();
    TMenu* menu = Intf->GetMenu();

    if (Is<TPopupMenu>(menu)) {
        // A window that is layered already keeps the opacity it has.
        if (layered) return;
        const std::uint8_t alpha = Intf->GetMenuAlpha();
        if (alpha < 255) {
            SetWindowLongA(Window, GWL_EXSTYLE, ExStyleWith(exStyle, WS_EX_LAYERED));
            if (setAttributes) setAttributes(Window, 0, alpha, LWA_ALPHA);
        }
    } else if (Is<TMainMenu>(menu) && layered) {
        // A main menu never shows a translucent window.
        if (setAttributes) setAttributes(Window, 0, 255, LWA_ALPHA);
        SetWindowLongA(Window, GWL_EXSTYLE, ExStyleWithout(exStyle, WS_EX_LAYERED));
    }
}

void ApplyMenuWindowFrame(IVelbrantIntf* Intf, HWND Window) {
    if (Window == 0) return;
    TMenu* menu = Intf->GetMenu();
    // A main menu's bar items are painted on the form's own window, which is left alone.
    if (menu->ComponentState().Contains(csDesigning) || !Intf->GetFlatMenu() || Window == menu->WindowHandle())
        return;

    TRect outer{};
    if (!GetWindowRect(Window, &outer)) return;
    const int W = RectWidth(outer);
    const int H = RectHeight(outer);

    ApplyRegionOnce(menu, Window, W, H);
    PaintFlatFrame(Window, W, H);
}

void UpdateMenuWindowAlpha(TMenuItem* Item, TCanvas* ACanvas) {
    IVelbrantIntf* intf = GetItemIntf(Item);
    if (!intf || !ACanvas) return;
    ApplyMenuWindowAlpha(intf, WindowFromDC(ACanvas->Handle()));
}

void UpdateMenuWindowFrame(TMenuItem* Item, TCanvas* ACanvas) {
    IVelbrantIntf* intf = GetItemIntf(Item);
    if (!intf || !ACanvas) return;
    ApplyMenuWindowFrame(intf, WindowFromDC(ACanvas->Handle()));
}

} // namespace vb
