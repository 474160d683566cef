// Renders an owner-drawn popup and a form with an owner-drawn main menu. With VB_MENU_SCREENSHOTS
// set to a folder, the two screens are written there as PNG files.
#include "platform/forms/Form.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/menus/MenuTestFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace vb;
using namespace vb::test;

namespace {

// An item handler that paints the framework's standard look, as a menu component does for its
// ordinary items.
TAdvancedMenuDrawItemEvent DefaultLook() {
    return TAdvancedMenuDrawItemEvent::FromCallable([](TObject* sender, TCanvas* canvas, TRect r, TOwnerDrawState state) {
        auto* item = static_cast<TMenuItem*>(sender);
        // The handler is taken off while DrawMenuItem runs, so that the standard look is painted
        // instead of this handler being entered again. Putting the copy back makes the next paint
        // come here once more.
        TAdvancedMenuDrawItemEvent saved = item->OnAdvancedDrawItem();
        item->SetOnAdvancedDrawItem({});
        DrawMenuItem(item, canvas, r, state);
        item->SetOnAdvancedDrawItem(saved);
    });
}

// Reaches submenus of any depth, but only items already present, so it must be called after the
// tree is filled.
void OwnerDrawTree(TMenuItem* parent) {
    for (int i = 0; i < parent->Count(); ++i) {
        parent->Items(i)->SetOnAdvancedDrawItem(DefaultLook());
        OwnerDrawTree(parent->Items(i));
    }
}

Surface Crop(const Surface& screen, TRect r) {
    // Clipping comes first so that a margin reaching past the screen edge reads no pixels outside
    // it; the result is then smaller than the rectangle asked for.
    r = IntersectRect(r, screen.Bounds());
    Surface out(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) out.At(x, y) = screen.At(r.Left + x, r.Top + y);
    return out;
}

void Save(const Surface& image, const char* name) {
    const char* dir = std::getenv("VB_MENU_SCREENSHOTS");
    // With the variable unset or empty nothing is written, and the tests still make their pixel
    // checks.
    if (!dir || !*dir) return;
    SavePng(image, std::string(dir) + "/" + name);
}

} // namespace

TEST_F(MenuFixture, OwnerDrawnPopupLooksLikeAClassicMenu) {
    auto* popup = new TPopupMenu(&owner);
    popup->SetOwnerDraw(true);
    AddItems(popup->Items(), {"Cu&t", "&Copy", "&Paste", "-", "Select &All", "&Enabled", "&Recent files", "-", "Disabled item",
                              "E&xit the Demo"});
    // Indexes count separators too: 4 is Select All, 6 is Recent files and 8 is the disabled item.
    popup->Items()->Items(0)->SetShortCut(TextToShortCut("Ctrl+X"));
    popup->Items()->Items(1)->SetShortCut(TextToShortCut("Ctrl+C"));
    popup->Items()->Items(2)->SetShortCut(TextToShortCut("Ctrl+V"));
    popup->Items()->Items(4)->SetShortCut(TextToShortCut("Ctrl+A"));
    popup->Items()->Items(5)->SetChecked(true);
    AddItems(popup->Items()->Items(6), {"one.txt", "two.txt"});
    popup->Items()->Items(8)->SetEnabled(false);
    popup->Items()->Items(9)->SetShortCut(TextToShortCut("Alt+F4"));
    OwnerDrawTree(popup->Items());
    popup->Popup(20, 20);
    Pump();
    // Selects Copy and pumps, so the screen read below already shows the highlight.
    MoveOver(Menus().Level(0), 1);
    TRect r{};
    GetWindowRect(Menus().Level(0).window, &r);
    const Surface& screen = desktop->Screenshot();
    // Raised border: light outer top-left, dark outer bottom-right.
    EXPECT_EQ(PixelToColor(screen.At(r.Left + 5, r.Top)), ColorToRGB(cl3DLight));
    // The bottom of a rectangle is exclusive, so the last row of the border is one above it.
    EXPECT_EQ(PixelToColor(screen.At(r.Left + 5, r.Bottom - 1)), ColorToRGB(cl3DDkShadow));
    // The selected item is in the highlight colour.
    const TPoint c = ScreenCenter(Menus().Level(0), 1);
    // Four pixels in is just past the 3-pixel border and left of the caption, so the probe meets
    // plain background.
    EXPECT_EQ(PixelToColor(screen.At(r.Left + 4, c.Y)), ColorToRGB(clHighlight));
    Save(Crop(screen, InflateRect(r, 20, 20)), "menus-popup.png");
}

TEST_F(MenuFixture, FormWithOwnerDrawnMainMenuLooksClassic) {
    auto* form = new TForm(&owner);
    form->SetCaption("Velbrant Demo");
    form->SetBorderStyle(bsSingle);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    // The client size was set first, so the outer size derived from it is passed back unchanged
    // and only the position moves.
    form->SetBounds(20, 20, form->Width(), form->Height());
    auto* menu = new TMainMenu(&owner);
    menu->SetOwnerDraw(true);
    AddItems(menu->Items(), {"&File", "&Edit", "&Search", "&Windows", "&Help"});
    AddItems(menu->Items()->Items(0), {"&New", "&Open", "-", "&Save", "Save &As...", "-", "E&xit"});
    menu->Items()->Items(0)->Items(0)->SetShortCut(TextToShortCut("Ctrl+N"));
    menu->Items()->Items(0)->Items(1)->SetShortCut(TextToShortCut("Ctrl+O"));
    menu->Items()->Items(0)->Items(3)->SetShortCut(TextToShortCut("Ctrl+S"));
    menu->Items()->Items(0)->Items(4)->SetEnabled(false);
    OwnerDrawTree(menu->Items());
    form->SetMenu(menu);
    form->Show();
    Pump();
    // Alt with the mnemonic opens the File menu from the keyboard; the Down after it brings the
    // selection to Open, index 1.
    Key('F', kmAlt);
    Key(VK_DOWN);
    ASSERT_EQ(Menus().LevelCount(), 1);
    TRect f{};
    GetWindowRect(form->Handle(), &f);
    TRect d{};
    GetWindowRect(Menus().Level(0).window, &d);
    // The drop-down is a window of its own and may reach beyond the form, so the picture covers
    // both rectangles.
    Save(Crop(desktop->Screenshot(), InflateRect(UnionRect(f, d), 10, 10)), "menus-main-menu.png");
    EXPECT_EQ(Menus().Level(0).selected, 1);
}

TEST_F(MenuFixture, ALongMenuScrollsBetweenItsArrows) {
    auto* popup = new TPopupMenu(&owner);
    std::vector<std::string> captions;
    for (int i = 1; i <= 60; ++i) captions.push_back("&Document number " + std::to_string(i));
    AddItems(popup->Items(), captions);
    popup->Popup(40, 0);
    Pump();
    // The first Down selects index 0, so 48 presses end at index 47. That is far enough to scroll,
    // yet leaves 12 items below, so both arrows have somewhere to go.
    for (int i = 0; i < 48; ++i) Key(VK_DOWN);
    Pump();
    const MenuLevelInfo level = Menus().Level(0);
    ASSERT_TRUE(level.scrolls);
    ASSERT_GT(level.scroll, 0);
    TRect window{};
    GetWindowRect(level.window, &window);
    const TPoint o = ClientOrigin(level.window);
    // Both arrows can move the items: the triangles' middle columns are in the menu text colour.
    const int cx = o.X + level.itemArea.Width() / 2;
    const Surface& screen = desktop->Screenshot();
    // Counts the pixels in the menu text colour along one column, from top up to but not including
    // bottom; each match adds 1.
    auto column = [&](int top, int bottom) {
        int text = 0;
        for (int y = top; y < bottom; ++y) text += PixelToColor(screen.At(cx, y)) == ColorToRGB(clMenuText);
        return text;
    };
    // The strip above the item area holds the upper arrow, whose middle column is 4 pixels high.
    EXPECT_EQ(column(o.Y, o.Y + level.itemArea.Top), 4);
    // The lower strip ends before the window's border, so border pixels are not counted.
    EXPECT_EQ(column(o.Y + level.itemArea.Bottom, window.Bottom - MenuMetrics::kBorder), 4);
    Save(Crop(screen, window), "menus-scrolling.png");
}
