// Menus readied for their first showing: no handler runs, no handle is left, and the opening
// after it finds every font realised.
#include "tests/menus/MenuTestFixture.h"

#include "platform/menus/MenuPreparation.h"
#include "platform/text/FontEngine.h"

namespace vb::test {
namespace {

class MenuPreparationTest : public MenuFixture {
protected:
    // Returns the new item so that calls can be chained or nested. The parent can be a menu's root
    // or any item.
    TMenuItem* Add(TMenuItem* parent, const std::string& caption) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }
    // A default item (drawn bold), a shortcut, a separator and a submenu.
    void Fill(TMenuItem* level) {
        Add(level, "&Open")->SetDefault(true);
        Add(level, "Save &as...")->SetShortCut(ShortCut('S', ShiftBit(TShiftStateFlag::ssCtrl)));
        Add(level, "-");
        // The inner call returns the "More" item, so "Deep" lands one level below it and makes it
        // a submenu.
        Add(Add(level, "More"), "Deep");
    }
};

TEST_F(MenuPreparationTest, NoHandlerRunsAndNoHandleIsLeft) {
    TPopupMenu* ownerDrawn = MakeOwnerDrawnPopup({"One", "-", "Two"});
    auto* plain = new TPopupMenu(&owner);
    Fill(plain->Items());
    auto* mainMenu = new TMainMenu(&owner);
    mainMenu->SetOwnerDraw(true);
    TMenuItem* file = Add(mainMenu->Items(), "&File");
    Fill(file);
    Instrument(file->Items(0));
    // Anything recorded during the setup is dropped here, so the empty log below speaks for the
    // preparation alone.
    events.clear();
    // The element type is spelled out because the pointers are of different menu classes and no
    // common type would be deduced.
    for (TMenu* menu : std::initializer_list<TMenu*>{ownerDrawn, plain, mainMenu}) {
        SCOPED_TRACE(menu->ClassName());
        // The handles are counted anew for each menu, so a leak shows up against the menu that
        // caused it.
        const GdiCounts handles = GdiObjectCounts();
        menu->PrepareForShowing();
        EXPECT_EQ(GdiObjectCounts(), handles);
        EXPECT_EQ(Events(), "");
        EXPECT_FALSE(Menus().IsTracking());
    }
}

TEST_F(MenuPreparationTest, TheFirstOpeningAfterItRealisesNoFont) {
    auto* popup = new TPopupMenu(&owner);
    Fill(popup->Items());
    // Fonts cached earlier would hide what the preparation does, so the count has to start from an
    // empty cache.
    FontEngine::Default().ClearCache();
    popup->PrepareForShowing();
    const std::size_t fonts = FontEngine::Default().CachedFontCount();
    EXPECT_GT(fonts, 0u);
    popup->Popup(20, 20);
    Pump();
    // If the popup had not opened, the unchanged font count below would prove nothing.
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(FontEngine::Default().CachedFontCount(), fonts);
    popup->CloseMenu();
    Pump();
}

TEST_F(MenuPreparationTest, ALevelIsPreparedUpToItsLimit) {
    auto* popup = new TPopupMenu(&owner);
    for (int i = 0; i < kMaxPreparedItems + 10; ++i) Add(popup->Items(), "Item " + std::to_string(i));
    // The hidden item must not use up a place: the result runs from index 1 to kMaxPreparedItems,
    // still the full number.
    popup->Items()->Items(0)->SetVisible(false);
    const std::vector<TMenuItem*> items = ItemsToPrepare(popup->Items());
    ASSERT_EQ(static_cast<int>(items.size()), kMaxPreparedItems);
    EXPECT_EQ(items.front(), popup->Items()->Items(1));
    EXPECT_EQ(items.back(), popup->Items()->Items(kMaxPreparedItems));
    EXPECT_TRUE(ItemsToPrepare(nullptr).empty());
}

} // namespace
} // namespace vb::test
