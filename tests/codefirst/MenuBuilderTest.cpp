// Menus built in code, one call per item, and driven through injected input.
#include "CodeFirstFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/windows/Windows.h"

#include <string>

namespace vb::test {
namespace {

using CodeFirst = CodeFirstFixture;
using testing::ClickMenuItem;
using testing::FindOpenItem;
using testing::HoverMenuItem;
using testing::OpenItemScreenRect;
using testing::PopupMenuAt;

TEST_F(CodeFirst, EachCallAddsOneItemAndReturnsIt) {
    TMenuItem* cut = popup->AddItem("Cu&t", "Ctrl+X", 2, Record());
    TMenuItem* line = popup->AddSeparator("Clipboard");
    TMenuItem* more = popup->AddSubmenu("&More", 5);
    TMenuItem* deeper = more->AddItem("Deeper", Record());
    TMenuItem* plain = popup->AddItem("Plain");

    // Five items were made but the root counts four: Deeper was added through the returned
    // submenu, so it belongs to More and not to the popup's first level.
    ASSERT_EQ(popup->Items()->Count(), 4);
    EXPECT_EQ(popup->Items()->Items(0), cut);
    // The text "Ctrl+X" must parse to the same value that ShortCut builds from the key and the
    // shift state.
    EXPECT_EQ(cut->ShortCut(), ShortCut('X', ShiftBit(TShiftStateFlag::ssCtrl)));
    EXPECT_EQ(cut->ImageIndex(), 2);
    EXPECT_TRUE(cut->OnClick());
    EXPECT_TRUE(line->IsLine());
    EXPECT_EQ(line->Hint(), "Clipboard");
    EXPECT_EQ(more->ImageIndex(), 5);
    EXPECT_EQ(more->Count(), 1);
    EXPECT_EQ(deeper->Parent(), more);
    // Plain was added with a caption alone, so this and the next two lines pin the defaults: no
    // shortcut, image index -1 and an empty click handler.
    EXPECT_EQ(plain->ShortCut(), scNone);
    EXPECT_EQ(plain->ImageIndex(), -1);
    EXPECT_FALSE(plain->OnClick());
    // Owned as items read from a form file are: by the menu's owner.
    for (TMenuItem* item : {cut, line, more, deeper, plain}) EXPECT_EQ(item->Owner(), form);
}

TEST_F(CodeFirst, AnUnknownShortcutIsAnErrorAndAddsNothing) {
    // Taken before the failing call, so that an item created and then left behind under the form's
    // ownership would show as a higher count even if it never reached the menu.
    const int owned = form->ComponentCount();
    try {
        popup->AddItem("Copy", "Ctrl+Nothing");
        FAIL() << "no error";
    } catch (const EMenuError& e) {
        EXPECT_STREQ(e.what(), "Unknown shortcut 'Ctrl+Nothing' for Copy");
    }
    EXPECT_EQ(popup->Items()->Count(), 0);
    EXPECT_EQ(form->ComponentCount(), owned);
}

TEST_F(CodeFirst, ItemsOfAMenuWithoutOwnerGoWithTheirParent) {
    auto lonely = std::make_unique<TPopupMenu>(nullptr);
    TMenuItem* sub = lonely->AddSubmenu("Sub");
    TMenuItem* leaf = sub->AddItem("Leaf");
    // The menu has no owner to pass on, so both items have none either. Only the parent chain,
    // lonely to Sub to Leaf, is left to free them.
    EXPECT_EQ(sub->Owner(), nullptr);
    EXPECT_EQ(leaf->Owner(), nullptr);
    lonely.reset(); // frees both; the sanitizer build would report a leak or a double free
}

TEST_F(CodeFirst, PopsUpHoversAndClicksByCaptionOrName) {
    popup->AddItem("&Copy", "Ctrl+C", -1, Record());
    popup->AddSeparator("More");
    TMenuItem* more = popup->AddSubmenu("More");
    // AddItem returns the new item, so it can be named in the same statement. The caption stays
    // "Deeper", and the path further down finds the item by this name instead.
    more->AddItem("Deeper", Record())->SetName("mnuDeeper");
    popup->AddItem("Paste", Record());

    EXPECT_EQ(OpenItemScreenRect(popup->Items()->Items(0)), std::nullopt); // nothing is open yet
    // A click needs an open menu: without one the call throws instead of returning null, and it
    // records nothing, as the final list of clicks shows.
    EXPECT_THROW(ClickMenuItem("Copy"), EMenuError);

    PopupMenuAt(popup, 100, 120);
    ASSERT_TRUE(Open());
    TMenuItem* copy = FindOpenItem("copy"); // mnemonics stripped, any case
    ASSERT_NE(copy, nullptr);
    const auto rect = OpenItemScreenRect(copy);
    ASSERT_TRUE(rect);
    EXPECT_GE(rect->Left, 100);
    EXPECT_GE(rect->Top, 120);
    EXPECT_GT(rect->Right - rect->Left, popup->Bar()->Width());

    // Hovering selects through the menu's own hit-testing.
    HoverMenuItem("Paste");
    const MenuLevelInfo level = MenuSystem::Get().Level(0);
    // A negative index means that nothing is selected. The assertion must come before the cast to
    // size_t, which would turn -1 into a huge slot index.
    ASSERT_GE(level.selected, 0);
    EXPECT_EQ(level.layout->slots[static_cast<std::size_t>(level.selected)].item->Caption(), "Paste");

    // Clicking runs the item and closes the menu, so the popup has to be opened again before the
    // next path is tried.
    EXPECT_EQ(ClickMenuItem("Copy"), copy);
    EXPECT_FALSE(Open());
    PopupMenuAt(popup, 100, 120);
    // Each part of the path, split at the bar sign, names one level. The first part must lead to
    // the submenu, although the separator before it was given the same text, "More".
    EXPECT_EQ(ClickMenuItem("More|mnuDeeper")->Caption(), "Deeper");
    EXPECT_FALSE(Open());
    // Captions are recorded as stored, with the ampersand, although the lookups leave it out.
    EXPECT_EQ(clicks, (std::vector<std::string>{"&Copy", "Deeper"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(CodeFirst, ClicksTheLastItemOfAScrolledLevelWhereItShows) {
    // Taller than the screen: the level scrolls, and after End its last item shows at the bottom.
    for (int i = 0; i < 80; ++i) popup->AddItem("Item " + std::to_string(i), Record());
    PopupMenuAt(popup, 100, 0);
    // The rest of the test means something only if 80 items overflow the screen, so this is
    // asserted first.
    ASSERT_TRUE(MenuSystem::Get().Level(0).scrolls);
    desktop->KeyDown(VK_END);
    desktop->KeyUp(VK_END);
    // The keys go in as input, so messages are pumped before the scroll position is read.
    testing::PumpMessages();
    ASSERT_GT(MenuSystem::Get().Level(0).scroll, 0);

    const auto rect = OpenItemScreenRect(popup->Items()->Items(79));
    ASSERT_TRUE(rect);
    TRect window{};
    GetWindowRect(MenuSystem::Get().Level(0).window, &window);
    // The item's rectangle is in screen coordinates, like the window's. With the level scrolled it
    // must still lie between the window's top and bottom edges, or a click aimed at it would land
    // outside the menu.
    EXPECT_GE(rect->Top, window.Top);
    EXPECT_LE(rect->Bottom, window.Bottom);
    EXPECT_EQ(ClickMenuItem("Item 79")->Caption(), "Item 79");
    EXPECT_FALSE(Open());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Item 79"}));
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace vb::test

namespace vb::test {
namespace {
TEST_F(CodeFirstFixture, MainMenusAreBuiltAndClickedTheSameWay) {
    auto* menu = new TKvBarMainMenu(form);
    TMenuItem* file = menu->AddSubmenu("&File");
    file->AddItem("&Open...", "Ctrl+O", -1, Record());
    // AddSubmenu returns the new submenu, so the chained call puts notes.txt inside Recent and not
    // beside it.
    file->AddSubmenu("&Recent")->AddItem("notes.txt", Record());
    menu->AddItem("&Help", Record()); // a bar item without a drop-down runs at once
    form->SetMenu(menu);
    testing::PumpMessages();

    const auto rect = testing::MenuBarItemScreenRect(form, file);
    ASSERT_TRUE(rect);
    EXPECT_LT(rect->Left, rect->Right);
    EXPECT_EQ(testing::ClickMenuBarItem(form, "File|Open...")->Caption(), "&Open...");
    EXPECT_EQ(testing::ClickMenuBarItem(form, "file|recent|NOTES.TXT")->Caption(), "notes.txt");
    // Help is the second first-level item, so it has index 1 behind File at 0.
    EXPECT_EQ(testing::ClickMenuBarItem(form, "Help"), menu->Items()->Items(1));
    // A caption that matches nothing throws, and the list of clicks below still holds only the
    // three real ones.
    EXPECT_THROW(testing::ClickMenuBarItem(form, "Edit"), EMenuError);
    EXPECT_EQ(clicks, (std::vector<std::string>{"&Open...", "notes.txt", "&Help"}));
    EXPECT_FALSE(Open());
    EXPECT_TRUE(errors.empty());
}
} // namespace
} // namespace vb::test
