#pragma once
// A headless desktop with bar menus on it, and helpers that read pixels and window state back.
#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"
#include "support/KvLayeredWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vb::painttest {

// An RGB colour as pixels hold it.
inline TColor Rgb(TColor c) { return ColorToRGB(c); }

// A pixel of a window: client coordinates, or window coordinates with Whole.
inline TColor WindowPixel(HWND window, int x, int y, bool whole = false) {
    const HDC dc = whole ? GetWindowDC(window) : GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

// Runs Paint with a canvas on the client area of a window, as the menu system hands one out.
template <class F>
void PaintOnWindow(HWND window, F Paint) {
    const HDC dc = GetDC(window);
    TCanvas canvas;
    canvas.SetHandle(dc);
    struct Release {
        TCanvas& canvas;
        HWND window;
        HDC dc;
        ~Release() {
            canvas.SetHandle(0);
            ReleaseDC(window, dc);
        }
    } release{canvas, window, dc};
    Paint(&canvas);
}

// The colours found in a rectangle of a window's client area.
inline std::set<TColor> ColoursIn(HWND window, TRect r) {
    std::set<TColor> colours;
    const HDC dc = GetDC(window);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) colours.insert(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return colours;
}

// A window's outer size.
inline TSize OuterSize(HWND window) {
    TRect r{};
    GetWindowRect(window, &r);
    return {r.Width(), r.Height()};
}

inline TColor BitmapPixel(TBitmap* bitmap, int x, int y) { return PixelToColor(bitmap->Pixels().At(x, y)); }

// An item under Parent; separators are items with the caption "-".
inline TMenuItem* AddItem(TMenuItem* Parent, const std::string& Caption, const std::string& Hint = "") {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(Caption);
    item->SetHint(Hint);
    Parent->Add(item);
    return item;
}

// A bitmap of one colour.
inline std::unique_ptr<TBitmap> SolidBitmap(int w, int h, TColor color) {
    auto b = std::make_unique<TBitmap>(w, h);
    b->Pixels().Fill(ColorToPixel(Rgb(color)));
    return b;
}

struct PaintDesktop : ::testing::Test {
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();

    void SetUp() override { InitKvLayeredWindows(); }
    void TearDown() override {
        if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
        Pump();
    }

    void Pump() { desktop->ProcessMessages(); }

    // Opens the popup at a screen point and lets it paint; returns its window.
    HWND Open(TKvBarPopupMenu& Menu, int X = 100, int Y = 100) {
        Menu.Popup(X, Y);
        Pump();
        return TopWindow();
    }
    HWND TopWindow() const {
        MenuSystem& menus = MenuSystem::Get();
        return menus.LevelCount() > 0 ? menus.Level(menus.LevelCount() - 1).window : 0;
    }
    // The client rectangle of a slot of the top open level.
    TRect SlotRect(int Slot, int Level = -1) const {
        MenuSystem& menus = MenuSystem::Get();
        const int index = Level < 0 ? menus.LevelCount() - 1 : Level;
        return menus.OpenItemRect(index, Slot);
    }
    int SlotCount(int Level = -1) const {
        MenuSystem& menus = MenuSystem::Get();
        const int index = Level < 0 ? menus.LevelCount() - 1 : Level;
        return static_cast<int>(menus.Level(index).layout->slots.size());
    }
    void CloseMenus() {
        MenuSystem::Get().CloseAll();
        Pump();
    }
};

} // namespace vb::painttest
