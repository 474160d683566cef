// The menu data model: the item tree, change notifications, parent lookups and shortcuts.
#include "platform/core/Exceptions.h"
#include "platform/menus/ImageList.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vb;

namespace {

// One recorded notification. The pointers are kept only to be compared with the expected objects.
struct Change {
    TObject* sender;
    TMenuItem* source;
    bool rebuild;
};

// A popup that records every MenuChanged call it receives.
class RecordingPopup : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    // The call is recorded first and then passed on, so the popup still behaves as an ordinary one
    // while it is being watched.
    void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override {
        changes.push_back({Sender, Source, Rebuild});
        TPopupMenu::MenuChanged(Sender, Source, Rebuild);
    }
    std::vector<Change> changes;
};

// The new item belongs to the owner but has no parent yet, so it is in no menu until a test adds
// it.
TMenuItem* NewItem(TComponent* owner, const std::string& caption) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    return item;
}

} // namespace

// The root item is the menu's own component, not the form's. It has no parent item, so finding the
// menu from it cannot depend on walking up through parents.
TEST(MenuModel, RootItemIsOwnedByItsMenu) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    EXPECT_EQ(menu->Items()->Owner(), menu);
    EXPECT_EQ(menu->Items()->Parent(), nullptr);
    EXPECT_EQ(menu->Items()->GetParentMenu(), menu);
    EXPECT_EQ(menu->Items()->RootOfMenu(), menu);
}

// A first-level item has the root item as its Parent, but its parent component is the menu, so the
// root stays out of sight. The root itself reports no parent component, and neither does an item
// that was never added.
TEST(MenuModel, ParentComponentIsTheMenuOnTheFirstLevelAndTheItemBelow) {
    TComponent form(nullptr);
    auto* menu = new TMainMenu(&form);
    auto* file = NewItem(&form, "&File");
    auto* open = NewItem(&form, "Open");
    auto* loose = NewItem(&form, "Loose");
    menu->Items()->Add(file);
    file->Add(open);
    EXPECT_EQ(file->GetParentComponent(), menu);
    EXPECT_EQ(open->GetParentComponent(), file);
    EXPECT_EQ(loose->GetParentComponent(), nullptr);
    EXPECT_EQ(open->GetParentMenu(), menu);
    EXPECT_EQ(loose->GetParentMenu(), nullptr);
    EXPECT_EQ(menu->Items()->GetParentComponent(), nullptr);
    EXPECT_TRUE(open->HasParent());
}

// Given a menu, the item goes under that menu's root; given an item, it goes under that item. Any
// other component, here the form, is refused with an exception.
TEST(MenuModel, SetParentComponentAttachesUnderAMenuOrAnItem) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* a = NewItem(&form, "A");
    auto* b = NewItem(&form, "B");
    a->SetParentComponent(menu);
    b->SetParentComponent(a);
    EXPECT_EQ(a->Parent(), menu->Items());
    EXPECT_EQ(b->Parent(), a);
    EXPECT_THROW(b->SetParentComponent(&form), EMenuError);
}

TEST(MenuModel, ChangeNotificationsNameTheirSource) {
    TComponent form(nullptr);
    auto* menu = new RecordingPopup(&form);
    auto* top = NewItem(&form, "Top");
    auto* sub = NewItem(&form, "Sub");
    auto* deep = NewItem(&form, "Deep");
    top->Add(sub); // not yet in a menu: nobody hears of it
    EXPECT_TRUE(menu->changes.empty());

    struct Case {
        const char* what;
        std::function<void()> act;
        TObject* sender;
        TMenuItem* source;
    };
    // The order matters, as each case builds on the state left by those before it: the deeper
    // insert is heard only because the first case put top into the menu. The expected source is
    // null wherever the root's own level changes, and otherwise it is the item that changed.
    // Rebuilding the root is the one case where the menu itself is the sender.
    std::vector<Case> cases = {
        {"insert into the root", [&] { menu->Items()->Add(top); }, menu->Items(), nullptr},
        {"insert deeper", [&] { sub->Add(deep); }, sub, sub},
        {"caption", [&] { deep->SetCaption("Deeper"); }, deep, deep},
        {"visible", [&] { top->SetVisible(false); }, top, top},
        {"enabled", [&] { sub->SetEnabled(false); }, sub, sub},
        {"break", [&] { deep->SetBreak(mbBarBreak); }, deep, deep},
        {"image", [&] { deep->SetImageIndex(3); }, deep, deep},
        {"check", [&] { deep->SetChecked(true); }, deep, deep},
        {"delete deeper", [&] { sub->Delete(0); }, sub, sub},
        {"rebuild the root", [&] { menu->Items()->RebuildHandle(); }, menu, nullptr},
        {"delete from the root", [&] { menu->Items()->Remove(top); }, menu->Items(), nullptr},
    };
    for (const Case& c : cases) {
        // Clearing before each action ties the count of one to that action alone.
        menu->changes.clear();
        c.act();
        // This has to be an ASSERT, because the next two checks read element 0 and the list may be
        // empty after a failure.
        ASSERT_EQ(menu->changes.size(), 1u) << c.what;
        EXPECT_EQ(menu->changes[0].sender, c.sender) << c.what;
        EXPECT_EQ(menu->changes[0].source, c.source) << c.what;
    }
    // Setting a value it already has notifies nothing.
    menu->changes.clear();
    deep->SetCaption("Deeper");
    top->SetVisible(false);
    EXPECT_TRUE(menu->changes.empty());
    // Delete(0) took this item out of its parent without freeing it, so the object is still valid
    // here.
    delete deep;
}

TEST(MenuModel, OnChangeIsSilentWhileLoadingAndWhileDestroying) {
    // A unique_ptr lets the test destroy the form halfway through and still read the counter,
    // which the handler captured by reference and which must therefore outlive the form.
    auto form = std::make_unique<TComponent>(nullptr);
    auto* menu = new TPopupMenu(form.get());
    int fired = 0;
    menu->SetOnChange(TMenuChangeEvent::FromCallable([&](TObject*, TMenuItem*, bool) { ++fired; }));
    // Between BeginLoading and Loaded the insert fires nothing. The count is 1 after the later
    // insert, so the change made during loading is not delivered afterwards either.
    menu->BeginLoading();
    menu->Items()->Add(NewItem(form.get(), "Loaded"));
    EXPECT_EQ(fired, 0);
    menu->Loaded();
    menu->Items()->Add(NewItem(form.get(), "Later"));
    EXPECT_EQ(fired, 1);
    form.reset(); // items and menu go away with the form
    EXPECT_EQ(fired, 1);
}

TEST(MenuModel, DestroyingAnItemDetachesItAndFreesItsSubItems) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* top = NewItem(&form, "Top");
    auto* sub = NewItem(&form, "Sub");
    menu->Items()->Add(top);
    top->Add(sub);
    // The count drops by two for one delete: top goes, and sub goes with it although the form owns
    // both. The items must also leave the form's list, or the form would free them a second time.
    const int before = form.ComponentCount();
    delete top;
    EXPECT_EQ(menu->Items()->Count(), 0);
    EXPECT_EQ(form.ComponentCount(), before - 2);
}

TEST(MenuModel, InsertRefusesItemsThatCannotGoThere) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* a = NewItem(&form, "A");
    auto* b = NewItem(&form, "B");
    menu->Items()->Add(a);
    a->Add(b);
    EXPECT_THROW(menu->Items()->Add(b), EMenuError);      // has a parent already
    EXPECT_THROW(b->Add(a), EMenuError);                  // has a parent already
    // b is detached first, so that adding it to itself is refused for that reason and not because
    // it already has a parent.
    a->Remove(b);
    EXPECT_THROW(b->Add(b), EMenuError);                  // itself
    // a has no sub-items left at this point, so index 5 lies beyond its end and there is no item 0
    // to return.
    EXPECT_THROW(a->Insert(5, b), EMenuError);            // index out of range
    EXPECT_THROW(a->Items(0), EMenuError);
    EXPECT_THROW(a->Add(menu->Items()), EMenuError);      // a menu's root
    // The nesting is turned round: a now sits under b. b has no parent, so only the ancestor check
    // can stop the last call from closing a loop in which each item contains the other.
    menu->Items()->Remove(a);
    b->Add(a);
    EXPECT_THROW(a->Add(b), EMenuError);                  // its own ancestor
}

TEST(MenuModel, MenuIndexMovesAnItem) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* a = NewItem(&form, "A");
    auto* b = NewItem(&form, "B");
    auto* c = NewItem(&form, "C");
    menu->Items()->Add({a, b, c});
    // Moving c from index 2 to 0 gives the order c, a, b, so a shifts from 0 to 1.
    c->SetMenuIndex(0);
    EXPECT_EQ(menu->Items()->Items(0), c);
    EXPECT_EQ(a->MenuIndex(), 1);
    // The caption is "B", so the lookup by "b" shows that Find ignores case.
    EXPECT_EQ(menu->Items()->Find("b"), b);
}

TEST(MenuModel, RadioItemsOfAGroupExcludeEachOther) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    TMenuItem* r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = NewItem(&form, "R");
        r[i]->SetRadioItem(true);
        // The first two items share group 1 and the third is alone in group 2.
        r[i]->SetGroupIndex(i < 2 ? 1 : 2);
        menu->Items()->Add(r[i]);
    }
    r[0]->SetChecked(true);
    r[2]->SetChecked(true);
    // Checking the second item clears the first, as both are in group 1. The third keeps its mark.
    r[1]->SetChecked(true);
    EXPECT_FALSE(r[0]->Checked());
    EXPECT_TRUE(r[1]->Checked());
    EXPECT_TRUE(r[2]->Checked()); // another group
}

TEST(MenuModel, AutoFlagsResolveThroughParentsAndMenu) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* top = NewItem(&form, "Top");
    auto* sub = NewItem(&form, "Sub");
    menu->Items()->Add(top);
    top->Add(sub);
    // Nothing has been set on the items or the menu yet, so this is the default the lookup ends
    // in.
    EXPECT_EQ(sub->GetAutoLineReduction(), maAutomatic);
    menu->SetAutoLineReduction(maManual);
    EXPECT_EQ(sub->GetAutoLineReduction(), maManual);
    // top is nearer to sub than the menu is, so its setting wins over the menu's manual mode.
    top->SetAutoLineReduction(maAutomatic);
    EXPECT_EQ(sub->GetAutoLineReduction(), maAutomatic);
    // The hotkey flag is resolved separately, so changing line reduction leaves it alone.
    EXPECT_EQ(sub->GetAutoHotkeys(), maAutomatic);
}

TEST(MenuModel, ImageListIsTheNearestSubMenuImagesThenTheMenus) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* menuImages = new TImageList(&form);
    auto* subImages = new TImageList(&form);
    auto* top = NewItem(&form, "Top");
    auto* sub = NewItem(&form, "Sub");
    menu->Items()->Add(top);
    top->Add(sub);
    EXPECT_EQ(sub->GetImageList(), nullptr);
    menu->SetImages(menuImages);
    EXPECT_EQ(sub->GetImageList(), menuImages);
    // The submenu list serves the items below top, not top itself: sub switches to it, while top
    // goes on using the menu's list.
    top->SetSubMenuImages(subImages);
    EXPECT_EQ(sub->GetImageList(), subImages);
    EXPECT_EQ(top->GetImageList(), menuImages);
    delete subImages; // references clear when the list goes away
    EXPECT_EQ(top->SubMenuImages(), nullptr);
    delete menuImages;
    EXPECT_EQ(menu->Images(), nullptr);
}

// IsShortCut does more than look up a key: on a match it also clicks the item, and it returns true
// only when an item took the key.
TEST(MenuModel, ShortCutsRunTheEnabledVisibleItem) {
    TComponent form(nullptr);
    auto* menu = new TMainMenu(&form);
    auto* edit = NewItem(&form, "Edit");
    auto* cut = NewItem(&form, "Cut");
    menu->Items()->Add(edit);
    edit->Add(cut);
    cut->SetShortCut(TextToShortCut("Ctrl+X"));
    int clicks = 0;
    cut->SetOnClick(TNotifyEvent::FromCallable([&](TObject* s) { EXPECT_EQ(s, cut); ++clicks; }));
    EXPECT_TRUE(menu->IsShortCut(ShortCut('X', ShiftBit(TShiftStateFlag::ssCtrl))));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(menu->IsShortCut(ShortCut('C', ShiftBit(TShiftStateFlag::ssCtrl))));
    // Only the parent is disabled here. cut is still enabled itself, yet its shortcut no longer
    // runs, so the whole path down to the item counts.
    edit->SetEnabled(false);
    EXPECT_FALSE(menu->IsShortCut(TextToShortCut("Ctrl+X")));
    EXPECT_EQ(clicks, 1);
}

TEST(ShortCutText, NamesRoundTrip) {
    struct Case {
        const char* text;
        TShortCut value;
    };
    // A value is a key code combined with modifier bits. The texts must be spelled exactly as
    // ShortCutToText writes them, for example "Shift+Ctrl+Del" with Shift first, because each one
    // is checked in both directions.
    const Case cases[] = {
        {"Ctrl+X", scCtrl | 'X'},     {"Alt+F4", scAlt | 0x73}, {"F3", 0x72},
        {"Ctrl+1", scCtrl | '1'},     {"Shift+Ctrl+Del", scShift | scCtrl | 0x2E},
        {"Enter", 0x0D},              {"Ctrl+PgDn", scCtrl | 0x22}, {"F12", 0x7B},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToShortCut(c.text), c.value) << c.text;
        EXPECT_EQ(ShortCutToText(c.value), c.text) << c.text;
    }
    EXPECT_EQ(TextToShortCut("ctrl+x"), scCtrl | 'X');
    // 16472 is 16384 + 88, the Ctrl bit 0x4000 plus the code of 'X'. These numbers must stay as
    // they are, or stored forms would load with other shortcuts.
    EXPECT_EQ(ShortCutToText(16472), "Ctrl+X"); // the value form files store
    // A missing key or an unknown modifier voids the whole text; no partial shortcut comes back.
    EXPECT_EQ(TextToShortCut("Ctrl+"), scNone);
    EXPECT_EQ(TextToShortCut("Hyper+X"), scNone);
    EXPECT_EQ(TextToShortCut(""), scNone);
    EXPECT_EQ(ShortCutToText(scNone), "");
}

// A single ampersand marks the hotkey, and a doubled one stands for a literal ampersand. In "Fish
// && &Chips" the pair shrinks to one sign and the mark before the C disappears. GetHotkey returns
// the letter in upper case, and 0 when no character follows the mark or only a doubled sign is
// present.
TEST(ShortCutText, Hotkeys) {
    EXPECT_EQ(StripHotkey("&Exit the Demo"), "Exit the Demo");
    EXPECT_EQ(StripHotkey("Fish && &Chips"), "Fish & Chips");
    EXPECT_EQ(GetHotkey("&Exit"), 'E');
    EXPECT_EQ(GetHotkey("Fish && &chips"), 'C');
    EXPECT_EQ(GetHotkey("No hotkey &"), 0);
    EXPECT_EQ(GetHotkey("A && B"), 0);
}
