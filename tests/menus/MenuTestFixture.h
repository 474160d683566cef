/*
 * Runs menus on a desktop without a real display, so that a test can open them, send mouse and key
 * input and check the outcome. The input helpers inject an event and then pump the messages, so a
 * test can look at the menus as soon as a helper returns; a test that opens a popup directly pumps
 * for itself. Owner-drawn popups made here write their change, measure and draw calls into one log
 * of strings, in the order they happen. Menus and items belong to a single owner, which is emptied
 * before the desktop goes.
 */
#pragma once
// A headless desktop with helpers to open menus, inject input and read the screen.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/MenuSystem.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vb::test {

// A popup that reports its change notifications into a log.
class RecordingPopup : public TPopupMenu {
public:
    // The log is borrowed and must outlive the popup; null turns the recording off.
    RecordingPopup(TComponent* owner, std::vector<std::string>* log) : TPopupMenu(owner), log_(log) {}
    // The entry is written before the base class reacts, so anything logged during that reaction
    // comes after it. A null Source is logged as "changed(nil)".
    void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override {
        if (log_) log_->push_back(std::string("changed(") + (Source ? Source->Caption() : "nil") + ")");
        TPopupMenu::MenuChanged(Sender, Source, Rebuild);
    }
    std::vector<std::string>* log_;
};

class MenuFixture : public ::testing::Test {
protected:
    std::unique_ptr<Desktop> desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>());
    TComponent owner{nullptr};
    std::vector<std::string> events;

    // Done in the destructor's body because events is still alive here. Left to member order,
    // events would be destroyed before owner, while recording popups still point to it.
    ~MenuFixture() override {
        owner.DestroyComponents(); // menus go before the desktop
    }

    MenuSystem& Menus() { return MenuSystem::Get(); }
    void Pump() { desktop->ProcessMessages(); }

    // Entries are joined by single spaces with none at the end, as in "measure:A draw:A[sel]".
    std::string Events() const {
        std::string s;
        for (const std::string& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }

    // These items get no recording handlers, so they add no measure or draw entries to the log.
    void AddItems(TMenuItem* parent, const std::vector<std::string>& captions) {
        for (const std::string& caption : captions) {
            auto* item = new TMenuItem(&owner);
            item->SetCaption(caption);
            parent->Add(item);
        }
    }

    // Gives an item the recording handlers: 150 x 20 (separators 150 x 12), and a paint that fills
    // the rectangle in the state's brush and writes the caption.
    void Instrument(TMenuItem* item) {
        // The size goes back through the references w and h. The handler captures the fixture, so
        // the item must not be measured after the fixture is gone.
        item->SetOnMeasureItem(TMenuMeasureItemEvent::FromCallable([this](TObject* sender, TCanvas*, int& w, int& h) {
            auto* it = static_cast<TMenuItem*>(sender);
            events.push_back("measure:" + it->Caption());
            w = 150;
            h = it->IsLine() ? 12 : 20;
        }));
        item->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
            [this](TObject* sender, TCanvas* canvas, TRect r, TOwnerDrawState state) {
                auto* it = static_cast<TMenuItem*>(sender);
                events.push_back("draw:" + it->Caption() + (state.Contains(odSelected) ? "[sel]" : ""));
                canvas->FillRect(r);
                // Cleared only after the fill, which needs the state's brush; the text then goes
                // on top without painting a background of its own.
                canvas->Brush()->SetStyle(bsClear);
                TRect text = r;
                text.Left += 24;
                DrawTextA(canvas->Handle(), it->Caption().c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
            }));
    }

    RecordingPopup* MakeOwnerDrawnPopup(const std::vector<std::string>& captions) {
        auto* popup = new RecordingPopup(&owner, &events);
        popup->SetOwnerDraw(true);
        for (const std::string& caption : captions) {
            auto* item = new TMenuItem(&owner);
            item->SetCaption(caption);
            Instrument(item);
            popup->Items()->Add(item);
        }
        // Drops what building the popup logged, along with any earlier entries, so a test sees
        // only what happens from here on.
        events.clear();
        return popup;
    }

    static TPoint ClientOrigin(HWND window) {
        TPoint p{0, 0};
        ClientToScreen(window, &p);
        return p;
    }
    // Only the index is taken from the level passed in. The rectangle is asked for at the time of
    // the call, so the point follows a window that has moved since.
    static TPoint ScreenCenter(const MenuLevelInfo& level, int slot) {
        const TRect r = MenuSystem::Get().OpenItemScreenRect(level.index, slot);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void MoveOver(const MenuLevelInfo& level, int slot) {
        const TPoint p = ScreenCenter(level, slot);
        desktop->MoveMouse(p.X, p.Y);
        Pump();
    }
    void ClickOn(const MenuLevelInfo& level, int slot) {
        const TPoint p = ScreenCenter(level, slot);
        desktop->Click(p.X, p.Y);
        Pump();
    }
    void Key(UINT vk, KeyModifiers modifiers = kmNone) {
        desktop->PressKey(vk, modifiers);
        Pump();
    }
    TColor ScreenPixel(int x, int y) { return PixelToColor(desktop->Screenshot().At(x, y)); }
};

} // namespace vb::test
