// The bar menu components: construction, the interface, lookups, handler installation, the bar
// rule and bar changes.
#include "components/Velbrant.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DrawingState.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vb {
namespace {

// The real components, counting how often the items are handed to the menu system again.
class TCountingPopup : public TKvBarPopupMenu {
public:
    using TKvBarPopupMenu::TKvBarPopupMenu;
    // Counts first and then runs the inherited version, so the component behaves as it would
    // without the counter.
    void UpdateItems() override {
        ++Updates;
        TKvBarPopupMenu::UpdateItems();
    }
    // Holds the calls since construction, or since a test last wrote 0 here. A test that expects
    // an exact number after some setup resets it just before the step it measures.
    int Updates = 0;
};

class TCountingMainMenu : public TKvBarMainMenu {
public:
    using TKvBarMainMenu::TKvBarMainMenu;
    void UpdateItems() override {
        ++Updates;
        TKvBarMainMenu::UpdateItems();
    }
    int Updates = 0;
};

// Owner and parent are separate: the owner frees the item, the parent gives it its place in a
// menu. The caption is set before Add, while the item is still in no menu, so a menu is notified
// once, by Add, and not a second time for the caption. The test that counts OnChange calls relies
// on this.
TMenuItem* NewItem(TComponent* owner, const std::string& caption, TMenuItem* parent) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// An application's own handlers, as a form would have them.
struct Handlers {
    // The bodies are empty because the tests look at which handler an item holds and not at what
    // it paints.
    void Draw(TObject*, TCanvas*, TRect, TOwnerDrawState) {}
    void DrawPlain(TObject*, TCanvas*, TRect, bool) {}
    void Measure(TObject*, TCanvas*, int&, int&) {}
    // Each call binds a new event value to the same object and method. Two such values compare
    // equal, which is what lets the tests check an item's handler against app.draw().
    TAdvancedMenuDrawItemEvent draw() { return TAdvancedMenuDrawItemEvent::Bind<&Handlers::Draw>(this); }
    TMenuDrawItemEvent drawPlain() { return TMenuDrawItemEvent::Bind<&Handlers::DrawPlain>(this); }
    TMenuMeasureItemEvent measure() { return TMenuMeasureItemEvent::Bind<&Handlers::Measure>(this); }
};

// These four fetch the component's own handlers, bound to the component passed in. Tests use them
// both as arguments for InstallItemHandlers and as the expected values afterwards.
TMenuMeasureItemEvent PopupMeasure(TKvCustomBarPopupMenu* m) { return m->MeasureItemHandler(); }
TAdvancedMenuDrawItemEvent PopupDraw(TKvCustomBarPopupMenu* m) { return m->AdvancedDrawItemHandler(); }
TMenuMeasureItemEvent MainMeasure(TKvCustomBarMainMenu* m) { return m->MeasureItemHandler(); }
TAdvancedMenuDrawItemEvent MainDraw(TKvCustomBarMainMenu* m) { return m->AdvancedDrawItemHandler(); }

// ---- Construction and the interface ---------------------------------------------------------

TEST(BarMenus, ConstructionSetsUpBothComponents) {
    TComponent owner(nullptr);
    auto* popup = new TKvBarPopupMenu(&owner);
    auto* mainMenu = new TKvBarMainMenu(&owner);
    // Both components are checked through the shared interface, so a default that differed between
    // popup and main menu would fail in one of the two rounds.
    for (IVelbrantIntf* intf : {GetMenuIntf(popup), GetMenuIntf(mainMenu)}) {
        ASSERT_NE(intf, nullptr);
        TMenu* menu = intf->GetMenu();
        EXPECT_TRUE(menu->OwnerDraw()) << menu->ClassName();
        EXPECT_FALSE(intf->GetFlatMenu());
        EXPECT_EQ(intf->GetMenuAlpha(), 255);
        EXPECT_TRUE(intf->GetUseSystemFont());
        EXPECT_FALSE(intf->GetOnBeforeDrawBar());
        EXPECT_FALSE(intf->GetOnAdvancedBeforeDrawBar());
        EXPECT_FALSE(intf->GetOnAfterDrawBar());
        // The bar, the separators and the protected state are owned by the menu itself, so they
        // live and die with it.
        EXPECT_EQ(intf->GetBar()->Owner(), menu);
        EXPECT_EQ(intf->GetSeparators()->Owner(), menu);
        EXPECT_EQ(intf->GetBarProtected()->Owner(), menu);
        EXPECT_TRUE(intf->GetMenuFont()->SameAs(TFont()));
    }
    EXPECT_EQ(popup->MenuWindow(), 0u);
    // Only the main menu listens to its font, because a font change has to redraw its menu bar.
    // The popup has nothing on screen to redraw and leaves OnChange empty.
    EXPECT_FALSE(popup->MenuFont()->OnChange);
    EXPECT_TRUE(mainMenu->MenuFont()->OnChange);
    EXPECT_EQ(std::string(popup->ClassName()), "TKvBarPopupMenu");
    EXPECT_TRUE(Is<TPopupMenu>(popup));
    EXPECT_TRUE(Is<TKvCustomBarPopupMenu>(popup));
    EXPECT_TRUE(Is<TMainMenu>(mainMenu));
    EXPECT_TRUE(Is<TKvCustomBarMainMenu>(mainMenu));
    // The owner frees both with their settings (checked by the sanitizer build).
}

TEST(BarMenus, InterfaceSlotsReachTheComponent) {
    // Made on the stack without an owner, so each is destroyed at the end of the test and nothing
    // else may free it.
    TKvBarPopupMenu popup(nullptr);
    TKvBarMainMenu mainMenu(nullptr);
    IVelbrantIntf* p = GetMenuIntf(&popup);
    IVelbrantIntf* m = GetMenuIntf(&mainMenu);
    EXPECT_EQ(p->GetMenu(), &popup);
    EXPECT_EQ(m->GetMenu(), &mainMenu);
    EXPECT_EQ(p->GetBar(), popup.Bar());
    EXPECT_EQ(p->GetSeparators(), popup.Separators());
    EXPECT_EQ(p->GetBarProtected(), popup.BarProtected());
    EXPECT_EQ(p->GetMenuFont(), popup.MenuFont());

    // Only the popup keeps the window it was given.
    p->SetMenuWindow(42);
    m->SetMenuWindow(42);
    EXPECT_EQ(popup.MenuWindow(), 42u);

    for (IVelbrantIntf* intf : {p, m}) {
        // Zero is a legal alpha and must be stored as it is, not taken for a missing value and
        // replaced by the default of 255.
        intf->SetMenuAlpha(0);
        EXPECT_EQ(intf->GetMenuAlpha(), 0);
        intf->SetMenuAlpha(128);
        EXPECT_EQ(intf->GetMenuAlpha(), 128);
        intf->SetFlatMenu(true);
        EXPECT_TRUE(intf->GetFlatMenu());
        intf->SetUseSystemFont(false);
        EXPECT_FALSE(intf->GetUseSystemFont());

        TFont font;
        font.SetName("Courier New");
        font.SetColor(clRed);
        // The setter takes over the contents and not the pointer: afterwards the menu still has
        // its own font object, now equal to the given one. That is why a font local to this loop
        // can be passed.
        TFont* own = intf->GetMenuFont();
        intf->SetMenuFont(&font);
        EXPECT_EQ(intf->GetMenuFont(), own);
        EXPECT_TRUE(own->SameAs(font));

        int before = 0, advanced = 0, after = 0;
        intf->SetOnBeforeDrawBar(TOnBeforeDrawBarEvent::FromCallable(
            [&](TObject*, TCanvas*, TRect, bool& DefaultDraw) { ++before, DefaultDraw = false; }));
        intf->SetOnAdvancedBeforeDrawBar(TOnAdvancedBeforeDrawBarEvent::FromCallable(
            [&](TObject*, TCanvas*, TRect, TBarParts& Parts) { ++advanced, Parts.Exclude(bpGradient); }));
        intf->SetOnAfterDrawBar(TOnAfterDrawBarEvent::FromCallable([&](TObject*, TCanvas*, TRect) { ++after; }));
        bool defaultDraw = true;
        TBarParts parts = AllBarParts;
        // The events are called directly with a null canvas, which works because the three
        // handlers above ignore it. The second and third arguments matter only where a handler
        // writes back through a reference.
        intf->GetOnBeforeDrawBar()(intf->GetMenu(), nullptr, TRect{}, defaultDraw);
        intf->GetOnAdvancedBeforeDrawBar()(intf->GetMenu(), nullptr, TRect{}, parts);
        intf->GetOnAfterDrawBar()(intf->GetMenu(), nullptr, TRect{});
        // One call for each of the three events: 1 + 1 + 1. A slot wired to the wrong event would
        // leave the later checks on defaultDraw and parts to fail.
        EXPECT_EQ(before + advanced + after, 3);
        EXPECT_FALSE(defaultDraw);
        // 0x0E is binary 1110, so bits 1 to 3 are left after the handler excluded bpGradient. The
        // change was made through the reference and so reaches the caller's set.
        EXPECT_EQ(parts.Bits(), 0x0E);
    }
    // Read from the component this time, to show that the interface and the component share one
    // set of values and that the interface keeps no copy.
    EXPECT_FALSE(popup.UseSystemFont());
    EXPECT_TRUE(popup.OnAfterDrawBar());
}

TEST(BarMenus, QueryInterfaceAndReferenceCounting) {
    TKvBarPopupMenu popup(nullptr);
    TKvBarMainMenu mainMenu(nullptr);
    const TGUID other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    for (IVelbrantIntf* intf : {GetMenuIntf(&popup), GetMenuIntf(&mainMenu)}) {
        // Starts as a non-null dummy, so the checks can tell a pointer that was written from one
        // that was left alone.
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(intf->QueryInterface(IID_IUnknown, &obj), S_OK);
        // IUnknown must be answered with this same interface pointer. COM clients compare that
        // pointer to decide whether two interfaces belong to one object.
        EXPECT_EQ(obj, static_cast<IUnknown*>(intf));
        obj = nullptr;
        // The null GUID is accepted too and yields the interface itself.
        EXPECT_EQ(intf->QueryInterface(GUID_NULL, &obj), S_OK);
        EXPECT_EQ(obj, intf);
        EXPECT_EQ(intf->QueryInterface(IVelbrantIntf::IID, &obj), S_OK);
        // Made non-null again, because a refused request has to clear the caller's pointer and not
        // merely return an error. Without this the check for null below would prove nothing.
        obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(intf->QueryInterface(other, &obj), E_NOINTERFACE);
        EXPECT_EQ(obj, nullptr);
        // With nowhere to store the result, the answer is E_POINTER, even for an interface that is
        // supported.
        EXPECT_EQ(intf->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

        // No counting: every call answers 1, and dropping references frees nothing.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(intf->AddRef(), 1);
        // Five releases against three AddRefs would take a real count below zero. The component
        // has to live on, since its lifetime belongs to its owner or its scope.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(intf->Release(), 1);
        // Reading a setting after the surplus releases shows that the component is still there. 32
        // is the bar's default width.
        EXPECT_EQ(intf->GetBar()->Width(), 32);
    }
}

// ---- Lookups --------------------------------------------------------------------------------

TEST(BarMenus, FindingTheComponentOfAnItem) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    auto* plainPopup = new TPopupMenu(&form);
    auto* plainMain = new TMainMenu(&form);
    TMenuItem* top = NewItem(&form, "Top", popup->Items());
    // The inner call builds Sub under Top first, so Deep sits at the third level: root, Top, Sub,
    // Deep.
    TMenuItem* deep = NewItem(&form, "Deep", NewItem(&form, "Sub", top));
    TMenuItem* plainItem = NewItem(&form, "Plain", plainPopup->Items());
    // Neither of these two is added to a parent, so the owner is the only link that could lead to
    // a menu. A form as owner gives no menu, while the popup as owner does.
    auto* looseOwnedByForm = new TMenuItem(&form);
    auto* looseOwnedByMenu = new TMenuItem(popup);
    TMenuItem loose(nullptr);

    struct Case {
        const char* name;
        const TMenuItem* item;
        TMenu* menu;
        IVelbrantIntf* intf;
    };
    const Case cases[] = {
        {"nil", nullptr, nullptr, nullptr},
        {"root item", popup->Items(), popup, popup},
        {"first level", top, popup, popup},
        {"deep", deep, popup, popup},
        {"plain popup's item", plainItem, plainPopup, nullptr},
        {"plain main menu's root", plainMain->Items(), plainMain, nullptr},
        // Parentless items: the owner counts only when it is a menu.
        {"loose, owned by a form", looseOwnedByForm, nullptr, nullptr},
        {"loose, owned by the component", looseOwnedByMenu, popup, popup},
        {"loose, no owner", &loose, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // FindItemMenu answers with whatever menu the item belongs to, plain ones included.
        // GetItemIntf goes one step further and gives null when that menu does not offer the
        // interface, as in the two plain rows of the table.
        EXPECT_EQ(FindItemMenu(c.item), c.menu) << c.name;
        EXPECT_EQ(GetItemIntf(c.item), c.intf) << c.name;
    }
    // Null and menus of the plain classes are answered with null, so callers can pass any menu and
    // test the result.
    EXPECT_EQ(GetMenuIntf(nullptr), nullptr);
    EXPECT_EQ(GetMenuIntf(plainPopup), nullptr);
    EXPECT_EQ(GetMenuIntf(plainMain), nullptr);
}

TEST(BarMenus, ItemClassification) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    auto* plainPopup = new TPopupMenu(&form);
    auto* mainMenu = new TKvBarMainMenu(&form);
    auto* plainMain = new TMainMenu(&form);
    TMenuItem* popupTop = NewItem(&form, "a", popup->Items());
    TMenuItem* popupSub = NewItem(&form, "b", popupTop);
    TMenuItem* plainTop = NewItem(&form, "c", plainPopup->Items());
    TMenuItem* barItem = NewItem(&form, "File", mainMenu->Items());
    TMenuItem* dropItem = NewItem(&form, "Open", barItem);
    TMenuItem* plainBarItem = NewItem(&form, "Edit", plainMain->Items());
    TMenuItem loose(nullptr);

    struct Case {
        const char* name;
        const TMenuItem* item;
        // The expected answers depend on the kind of menu and the item's level, not on whether the
        // menu is one of the bar components: the plain popup and the plain main menu give the same
        // results. No row has both flags set.
        bool popupTop, menuBar;
    };
    const Case cases[] = {
        {"popup first level", popupTop, true, false},
        {"popup sub-item", popupSub, false, false},
        {"plain popup first level", plainTop, true, false},
        {"menu-bar item", barItem, false, true},
        {"plain menu-bar item", plainBarItem, false, true},
        {"drop-down item", dropItem, false, false},
        {"root", popup->Items(), false, false},
        {"loose", &loose, false, false},
        {"nil", nullptr, false, false},
    };
    for (const Case& c : cases) {
        // The root item is neither kind, since it only holds the first level. Loose items and null
        // answer false without an error.
        EXPECT_EQ(IsPopupTopLevelItem(c.item), c.popupTop) << c.name;
        EXPECT_EQ(IsMainMenuTopLevelItem(c.item), c.menuBar) << c.name;
    }
}

TEST(BarMenus, ColumnBreaks) {
    TComponent form(nullptr);
    TKvBarPopupMenu* popup = new TKvBarPopupMenu(&form);
    // a | b (invisible, break) | c | d (break) | e | f (bar break)
    std::vector<TMenuItem*> items;
    for (const char* caption : {"a", "b", "c", "d", "e", "f"}) items.push_back(NewItem(&form, caption, popup->Items()));
    // A hidden item's break does not count. With b hidden, c still stands in the first column, and
    // the first column break that takes effect is the one at d.
    items[1]->SetVisible(false);
    items[1]->SetBreak(mbBreak);
    items[3]->SetBreak(mbBreak);
    items[5]->SetBreak(mbBarBreak);
    // The item that carries the break counts as being after it, so d is true along with e and f.
    // The answer covers every column after the first, not only the item next to a break.
    const bool expected[] = {false, false, false, true, true, true};
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(IsAfterColumnBreak(items[i]), expected[i]) << items[i]->Caption();
    // The root has no position among siblings and null has none at all, so both answer false.
    EXPECT_FALSE(IsAfterColumnBreak(popup->Items()));
    EXPECT_FALSE(IsAfterColumnBreak(nullptr));

    // Each change after the answers above must be seen by the next answers.
    struct Step {
        const char* change;
        // Each step works on what the steps before it left behind, so their order is part of the
        // test and a step cannot be moved or dropped alone.
        std::function<void()> apply;
        const char* expected; // one letter per item in menu order: x after a break, . before
    };
    // Shared by the last three steps through capture by reference. It stays null until the insert
    // step fills it, then the next step hides that item and the last one deletes it.
    TMenuItem* g = nullptr;
    const std::vector<Step> steps = {
        {"b shown", [&] { items[1]->SetVisible(true); }, ".xxxxx"},
        {"b hidden, d without break", [&] { items[1]->SetVisible(false); items[3]->SetBreak(mbNone); }, ".....x"},
        {"f moved first", [&] { items[5]->SetMenuIndex(0); }, "xxxxxx"},
        {"f removed", [&] { popup->Items()->Remove(items[5]); }, "....."},
        {"a visible break inserted second", [&] { g = new TMenuItem(&form); g->SetBreak(mbBarBreak); popup->Items()->Insert(1, g); }, ".xxxxx"},
        {"the inserted item hidden", [&] { g->SetVisible(false); }, "......"},
        {"the inserted item freed", [&] { delete g; }, "....."},
    };
    // Two steps traced: moving f to index 0 puts its bar break in front of everything, so all six
    // items read x. Removing f leaves a to e, where b's break is hidden and d's was cleared, so
    // five dots remain.
    for (const Step& step : steps) {
        step.apply();
        std::string answers;
        // The answers are built from the menu's current order and count, so the length of the
        // string also checks how many items are left after an insert, a removal or a delete.
        for (int i = 0; i < popup->Items()->Count(); ++i) answers += IsAfterColumnBreak(popup->Items()->Items(i)) ? 'x' : '.';
        EXPECT_EQ(answers, step.expected) << step.change;
    }
}

TEST(BarMenus, FirstVisibleDropDownOfAMainMenu) {
    TComponent form(nullptr);
    auto* mainMenu = new TKvBarMainMenu(&form);
    // A menu without items has no first visible one, and the answer is null.
    EXPECT_EQ(GetFirstVisibleItem(mainMenu), nullptr);
    TMenuItem* file = NewItem(&form, "File", mainMenu->Items());
    TMenuItem* edit = NewItem(&form, "Edit", mainMenu->Items());
    TMenuItem* open = NewItem(&form, "Open", file);
    TMenuItem* recent = NewItem(&form, "Recent", open);
    TMenuItem* cut = NewItem(&form, "Cut", edit);

    struct Case {
        const char* name;
        bool fileVisible, editVisible;
        // The expected first visible top-level item, followed by the expected answer of
        // IsInFirstVisibleMenu for each of the four items of the same names.
        const TMenuItem* first;
        bool open, recent, cut, file;
    };
    const Case cases[] = {
        {"both visible", true, true, file, true, false, false, false},
        {"first hidden", false, true, edit, false, false, true, false},
        {"both hidden", false, false, nullptr, false, false, false, false},
    };
    for (const Case& c : cases) {
        file->SetVisible(c.fileVisible);
        edit->SetVisible(c.editVisible);
        EXPECT_EQ(GetFirstVisibleItem(mainMenu), c.first) << c.name;
        // Only direct children of the first visible top-level item count. With both shown that is
        // Open alone; Recent lies one level deeper, Cut hangs under the second item, and File is
        // the top-level item itself. With File hidden, the answer moves to Cut.
        EXPECT_EQ(IsInFirstVisibleMenu(mainMenu, open), c.open) << c.name;
        EXPECT_EQ(IsInFirstVisibleMenu(mainMenu, recent), c.recent) << c.name;
        EXPECT_EQ(IsInFirstVisibleMenu(mainMenu, cut), c.cut) << c.name;
        EXPECT_EQ(IsInFirstVisibleMenu(mainMenu, file), c.file) << c.name;
    }
    // A null item and, below, a null menu are answered without an error.
    EXPECT_FALSE(IsInFirstVisibleMenu(mainMenu, nullptr));
    EXPECT_EQ(GetFirstVisibleItem(nullptr), nullptr);
}

// ---- The bar rule ---------------------------------------------------------------------------

TEST(BarMenus, BarRuleOfThePopup) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    TMenuItem* first = NewItem(&form, "First", popup->Items());
    TMenuItem* second = NewItem(&form, "Second", popup->Items());
    TMenuItem* sub = NewItem(&form, "Sub", second);
    TMenuItem* deeper = NewItem(&form, "Deeper", sub);
    struct Case {
        const TMenuItem* item;
        // The first flag is the expected answer while the bar is shown, the second while it is
        // hidden. Nothing carries a hidden bar, so the second column is false throughout.
        bool visibleBar, hiddenBar;
    };
    const Case cases[] = {
        {first, true, false}, {second, true, false}, {sub, false, false}, {deeper, false, false},
        {popup->Items(), false, false},
    };
    for (const Case& c : cases) {
        // The bar is switched on and off again for each item, so the answer has to follow the
        // current setting. While it shows, the two first-level items have it, and the sub-items
        // and the root do not.
        popup->Bar()->SetVisible(true);
        EXPECT_EQ(popup->ItemHasBar(c.item), c.visibleBar) << c.item->Caption();
        popup->Bar()->SetVisible(false);
        EXPECT_EQ(popup->ItemHasBar(c.item), c.hiddenBar) << c.item->Caption();
    }
}

TEST(BarMenus, BarRuleOfTheMainMenu) {
    TComponent form(nullptr);
    auto* mainMenu = new TKvBarMainMenu(&form);
    TMenuItem* help = NewItem(&form, "Help", mainMenu->Items()); // no sub-items
    TMenuItem* file = NewItem(&form, "File", mainMenu->Items());
    TMenuItem* open = NewItem(&form, "Open", file);
    TMenuItem* recent = NewItem(&form, "Recent", open);
    // Edit is never hidden in this test, so a visible top-level item with a drop-down remains once
    // Help and File are gone.
    TMenuItem* edit = NewItem(&form, "Edit", mainMenu->Items());
    TMenuItem* cut = NewItem(&form, "Cut", edit);

    struct Case {
        const char* name;
        bool helpVisible, fileVisible, barVisible;
        bool open, recent, cut, file;
    };
    const Case cases[] = {
        // The first visible top-level item has no drop-down: no item carries the bar.
        {"first has no sub-items", true, true, true, false, false, false, false},
        {"first hidden", false, true, true, true, false, false, false},
        {"first two hidden", false, false, true, false, false, true, false},
        {"bar hidden", false, true, false, false, false, false, false},
    };
    // Only the drop-down of the first visible top-level item carries the bar. With Help hidden
    // that is File's, so Open has it; with File hidden as well it is Edit's, so Cut has it. Help
    // comes first in the first row and has no drop-down, and the search does not go on to File.
    for (const Case& c : cases) {
        help->SetVisible(c.helpVisible);
        file->SetVisible(c.fileVisible);
        mainMenu->Bar()->SetVisible(c.barVisible);
        EXPECT_EQ(mainMenu->ItemHasBar(open), c.open) << c.name;
        EXPECT_EQ(mainMenu->ItemHasBar(recent), c.recent) << c.name;
        EXPECT_EQ(mainMenu->ItemHasBar(cut), c.cut) << c.name;
        EXPECT_EQ(mainMenu->ItemHasBar(file), c.file) << c.name;
    }
}

// ---- Handler installation -------------------------------------------------------------------

TEST(BarMenus, InstallationKeepsTheApplicationsHandlers) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    Handlers app;
    struct Case {
        const char* name;
        // What the item brings with it when it is added.
        bool ownDraw, ownPlainDraw, ownMeasure;
        // Whether the component's own handler is expected on the item afterwards. Measuring and
        // drawing are decided separately: an item with its own draw handler still gets the
        // component's measuring, and the other way round.
        bool componentMeasure, componentDraw;
    };
    const Case cases[] = {
        {"no handlers", false, false, false, true, true},
        {"own advanced draw", true, false, false, true, false},
        {"own plain draw", false, true, false, true, false},
        {"own measure", false, false, true, false, true},
        {"own draw and measure", true, false, true, false, false},
        {"everything own", true, true, true, false, false},
    };
    std::vector<TMenuItem*> items;
    for (const Case& c : cases) {
        auto* item = new TMenuItem(&form);
        item->SetCaption(c.name);
        // The application's handlers have to be in place before Add, because Add already installs.
        // Set later, they would overwrite the component's handlers and the test would no longer
        // show that installing respects them.
        if (c.ownDraw) item->SetOnAdvancedDrawItem(app.draw());
        if (c.ownPlainDraw) item->SetOnDrawItem(app.drawPlain());
        if (c.ownMeasure) item->SetOnMeasureItem(app.measure());
        popup->Items()->Add(item); // the popup's change notification installs here already
        items.push_back(item);
    }
    for (int run = 0; run < 2; ++run) { // a second run changes nothing
        // A null item means the menu's items from the first level down, the first flag asks for
        // sub-items too, and the last one keeps handlers that are already set.
        InstallItemHandlers(popup, nullptr, true, PopupMeasure(popup), PopupDraw(popup), true);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Case& c = cases[i];
            TMenuItem* item = items[i];
            // For measuring, exactly one of this check and the next is expected to be true in
            // every row: the item has either the component's handler or the application's.
            EXPECT_EQ(item->OnMeasureItem() == PopupMeasure(popup), c.componentMeasure) << c.name;
            EXPECT_EQ(item->OnMeasureItem() == app.measure(), c.ownMeasure) << c.name;
            EXPECT_EQ(item->OnAdvancedDrawItem() == PopupDraw(popup), c.componentDraw) << c.name;
            EXPECT_EQ(item->OnAdvancedDrawItem() == app.draw(), c.ownDraw) << c.name;
            // A plain draw handler alone must leave the advanced one empty. In the row "own plain
            // draw" both c.ownDraw and c.componentDraw are false, so an empty handler is expected
            // here.
            EXPECT_EQ(static_cast<bool>(item->OnAdvancedDrawItem()), c.ownDraw || c.componentDraw) << c.name;
            EXPECT_EQ(item->OnDrawItem() == app.drawPlain(), c.ownPlainDraw) << c.name;
        }
    }
}

TEST(BarMenus, InstallationWithoutKeepingReplacesAllButThePlainDrawHandler) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    Handlers app;
    TMenuItem* item = NewItem(&form, "x", popup->Items());
    // NewItem has already had the component's handlers installed through Add. These three lines
    // put the application's in their place, so the call below has something to replace.
    item->SetOnAdvancedDrawItem(app.draw());
    item->SetOnDrawItem(app.drawPlain());
    item->SetOnMeasureItem(app.measure());
    InstallItemHandlers(popup, item, false, PopupMeasure(popup), PopupDraw(popup), false);
    EXPECT_EQ(item->OnMeasureItem(), PopupMeasure(popup));
    EXPECT_EQ(item->OnAdvancedDrawItem(), PopupDraw(popup));
    // Installing replaces only the measuring and the advanced draw handler. The plain one is not
    // written, even when handlers are not to be kept.
    EXPECT_EQ(item->OnDrawItem(), app.drawPlain());
}

TEST(BarMenus, InstallationWalksTheTreeOrOnlyTheGivenItem) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    TMenuItem* a = NewItem(&form, "a", popup->Items());
    TMenuItem* b = NewItem(&form, "b", a);
    TMenuItem* c = NewItem(&form, "c", b);
    TMenuItem* d = NewItem(&form, "d", popup->Items());
    // The draw handler alone serves as the mark that an item was visited.
    auto handled = [&](TMenuItem* item) { return item->OnAdvancedDrawItem() == PopupDraw(popup); };
    // Building the tree has already installed handlers on the items, so both are wiped before each
    // call. Otherwise the marks of an earlier visit would be counted again.
    auto clear = [&] {
        for (TMenuItem* item : {a, b, c, d}) {
            item->SetOnAdvancedDrawItem(nullptr);
            item->SetOnMeasureItem(nullptr);
        }
    };

    clear();
    // With an item given, only that item is visited, even though the flag for sub-items is true:
    // c, the child of b, stays without handlers.
    InstallItemHandlers(popup, b, true, PopupMeasure(popup), PopupDraw(popup), true);
    EXPECT_EQ((std::vector<bool>{handled(a), handled(b), handled(c), handled(d)}),
              (std::vector<bool>{false, true, false, false}));
    clear();
    // Without an item and without sub-items only the first level is visited, which is a and d.
    InstallItemHandlers(popup, nullptr, false, PopupMeasure(popup), PopupDraw(popup), true);
    EXPECT_EQ((std::vector<bool>{handled(a), handled(b), handled(c), handled(d)}),
              (std::vector<bool>{true, false, false, true}));
    clear();
    InstallItemHandlers(popup, nullptr, true, PopupMeasure(popup), PopupDraw(popup), true);
    EXPECT_EQ((std::vector<bool>{handled(a), handled(b), handled(c), handled(d)}),
              (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(popup->Items()->OnAdvancedDrawItem()); // the root is never touched
    EXPECT_FALSE(popup->Items()->OnMeasureItem());
    // A null menu is accepted: the call has to return without touching anything.
    InstallItemHandlers(nullptr, nullptr, true, PopupMeasure(popup), PopupDraw(popup), true);
}

TEST(BarMenus, InstallationComparesOnlyTheFunction) {
    TComponent form(nullptr);
    auto* first = new TKvBarPopupMenu(&form);
    auto* second = new TKvBarPopupMenu(&form);
    auto* mainMenu = new TKvBarMainMenu(&form);
    TMenuItem* item = NewItem(&form, "x", first->Items());
    // The item carries another popup's draw handler: the same function, so it is left alone.
    item->SetOnAdvancedDrawItem(PopupDraw(second));
    // The measuring handler is emptied so that a visit would show. The item's draw handler marks
    // it as already done, so it is skipped as a whole and the gap in measuring is not filled
    // either.
    item->SetOnMeasureItem(nullptr);
    InstallItemHandlers(first, nullptr, true, PopupMeasure(first), PopupDraw(first), true);
    EXPECT_EQ(item->OnAdvancedDrawItem(), PopupDraw(second));
    EXPECT_FALSE(item->OnMeasureItem());
    // A main menu's handler is another function; with KeepUserHandlers it still stays.
    item->SetOnAdvancedDrawItem(MainDraw(mainMenu));
    InstallItemHandlers(first, nullptr, true, PopupMeasure(first), PopupDraw(first), true);
    EXPECT_EQ(item->OnAdvancedDrawItem(), MainDraw(mainMenu));
    // Compare the first call: there the item was skipped, here it is visited. The foreign draw
    // handler is kept because handlers are to be kept, and the empty measuring slot is filled.
    EXPECT_EQ(item->OnMeasureItem(), PopupMeasure(first));
}

TEST(BarMenus, NothingIsInstalledWhileLoading) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    auto* mainMenu = new TKvBarMainMenu(&form);
    // Loading has to begin before the items are added, because adding an item is what makes the
    // menu install.
    popup->BeginLoading();
    mainMenu->BeginLoading();
    TMenuItem* p = NewItem(&form, "p", popup->Items()); // the popup's change notification runs here
    TMenuItem* m = NewItem(&form, "m", mainMenu->Items());
    TMenuItem* sub = NewItem(&form, "sub", m);
    // The direct calls are held back by the loading state as well, not just those that come from
    // change notifications.
    InstallItemHandlers(popup, nullptr, true, PopupMeasure(popup), PopupDraw(popup), true);
    InstallItemHandlers(mainMenu, nullptr, true, MainMeasure(mainMenu), MainDraw(mainMenu), true);
    for (TMenuItem* item : {p, m, sub}) {
        EXPECT_FALSE(item->OnAdvancedDrawItem()) << item->Caption();
        EXPECT_FALSE(item->OnMeasureItem()) << item->Caption();
    }
    // The main menu installs over the whole tree as loading ends; the popup installs nothing then.
    mainMenu->Loaded();
    popup->Loaded();
    // A first-level item and a sub-item are checked with different handlers, so the two lines
    // together cover both depth and both kinds.
    EXPECT_EQ(m->OnAdvancedDrawItem(), MainDraw(mainMenu));
    EXPECT_EQ(sub->OnMeasureItem(), MainMeasure(mainMenu));
    // The popup's item stays bare after loading. It gets its handlers later, from a change or from
    // the rebuilding of its handles.
    EXPECT_FALSE(p->OnAdvancedDrawItem());
}

// A main menu installs as items are added, as the popup does: a menu built in code, or grown after
// loading, paints like one read from a form file.
TEST(BarMenus, MainMenuItemsAddedInCodeGetTheirHandlers) {
    TComponent form(nullptr);
    auto* mainMenu = new TKvBarMainMenu(&form);
    auto installed = [&](TMenuItem* item) {
        // Both handlers have to be the main menu's own, since drawing and measuring are installed
        // separately and one could be missing without the other.
        return item->OnAdvancedDrawItem() == MainDraw(mainMenu) && item->OnMeasureItem() == MainMeasure(mainMenu);
    };
    mainMenu->BeginLoading();
    TMenuItem* file = NewItem(&form, "File", mainMenu->Items());
    EXPECT_FALSE(file->OnAdvancedDrawItem()); // nothing while loading
    mainMenu->Loaded();
    // Added to File and not to the root, so the main menu has to notice additions below its first
    // level as well.
    TMenuItem* open = NewItem(&form, "Open", file);
    TMenuItem* edit = NewItem(&form, "Edit", mainMenu->Items());
    // An item that brings sub-items of its own, put in front; one put in the middle of a drop-down.
    auto* branch = new TMenuItem(&form);
    // Leaf and Deeper are attached while the branch is still in no menu, so no menu can install on
    // them yet. Inserting the branch has to reach all three levels at once.
    TMenuItem* leaf = NewItem(&form, "Leaf", branch);
    TMenuItem* deeper = NewItem(&form, "Deeper", leaf);
    mainMenu->Items()->Insert(0, branch);
    TMenuItem* close = NewItem(&form, "Close", file);
    auto* middle = new TMenuItem(&form);
    file->Insert(1, middle);
    // Built from the top down, the reverse of the branch above: Help is in the menu before About
    // is added to it, so each one arrives by a change of its own.
    TMenuItem* built = mainMenu->Items()->AddItem("&Help");
    TMenuItem* about = built->AddItem("&About");
    for (TMenuItem* item : {file, open, edit, branch, leaf, deeper, close, middle, built, about})
        EXPECT_TRUE(installed(item)) << item->Caption();
    // The application's own painter stays, as from a form file.
    Handlers app;
    auto* own = new TMenuItem(&form);
    own->SetOnDrawItem(app.drawPlain());
    file->Add(own);
    EXPECT_FALSE(own->OnAdvancedDrawItem());
    // Keeping the application's painter does not stop the measuring handler from being installed,
    // as the item brought none of its own.
    EXPECT_EQ(own->OnMeasureItem(), MainMeasure(mainMenu));
}

// Items added to a popup in code get the handlers from the change that brought them in, with
// their sub-items; wherever they are put in the first level.
TEST(BarMenus, PopupItemsAddedInCodeGetTheirHandlersAtOnce) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    auto installed = [&](TMenuItem* item) {
        return item->OnAdvancedDrawItem() == PopupDraw(popup) && item->OnMeasureItem() == PopupMeasure(popup);
    };
    TMenuItem* last = NewItem(&form, "Last", popup->Items());
    // An item that brings sub-items of its own.
    auto* branch = new TMenuItem(&form);
    TMenuItem* leaf = NewItem(&form, "Leaf", branch);
    TMenuItem* deeper = NewItem(&form, "Deeper", leaf);
    // Inserting at index 0 and then at index 1 moves the items behind them, so finding the new
    // item must not depend on its being the last.
    popup->Items()->Insert(0, branch);
    auto* middle = new TMenuItem(&form);
    popup->Items()->Insert(1, middle);
    TMenuItem* appended = NewItem(&form, "Appended", popup->Items());
    for (TMenuItem* item : {last, branch, leaf, deeper, middle, appended}) EXPECT_TRUE(installed(item)) << item->Caption();
    // Items going, then more coming: still found.
    delete middle;
    delete appended;
    TMenuItem* again = NewItem(&form, "Again", popup->Items());
    EXPECT_TRUE(installed(again));
    Handlers app;
    auto* own = new TMenuItem(&form);
    // Set before Add, so the popup meets an item that already has a painter. It keeps that one and
    // adds only the measuring.
    own->SetOnAdvancedDrawItem(app.draw());
    popup->Items()->Add(own);
    EXPECT_EQ(own->OnAdvancedDrawItem(), app.draw());
    EXPECT_EQ(own->OnMeasureItem(), PopupMeasure(popup));
}

TEST(BarMenus, PopupChangeNotifications) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    int changes = 0;
    // The application's OnChange is expected to fire in addition to the component's own
    // installing, so the counter goes up while the handlers appear on the items.
    popup->SetOnChange(TMenuChangeEvent::FromCallable([&](TObject*, TMenuItem*, bool) { ++changes; }));
    TMenuItem* top = NewItem(&form, "Top", popup->Items()); // Source nil: the whole tree
    EXPECT_EQ(top->OnAdvancedDrawItem(), PopupDraw(popup));
    EXPECT_GT(changes, 0);

    Handlers app;
    TMenuItem* sub = new TMenuItem(&form);
    // Gives the sub-item a painter of its own. If adding it caused a visit, the painter would stay
    // and the empty measuring slot would be filled, so the check after Add shows whether a visit
    // took place.
    sub->SetOnAdvancedDrawItem(app.draw());
    top->Add(sub); // Source is top: only top is visited
    EXPECT_FALSE(sub->OnMeasureItem());
    // Emptied so that the next notification, whose source is the sub-item, can install both
    // handlers.
    sub->SetOnAdvancedDrawItem(nullptr);
    TKvBarProtected* state = popup->BarProtected();

    // A deeper item as Source: installs into it alone and leaves the bar state.
    state->SetMeasuring(false);
    state->SetBarHeight(90);
    state->SetBufferValid(true);
    const int before = changes;
    sub->SetCaption("Sub"); // notifies with Source = sub
    EXPECT_EQ(sub->OnAdvancedDrawItem(), PopupDraw(popup));
    EXPECT_EQ(sub->OnMeasureItem(), PopupMeasure(popup));
    EXPECT_FALSE(state->Measuring());
    EXPECT_EQ(state->BarHeight(), 90);
    EXPECT_TRUE(state->BufferValid());
    EXPECT_GT(changes, before);

    // A first-level item as Source restarts the bar.
    top->SetCaption("Changed");
    EXPECT_TRUE(state->Measuring());
    EXPECT_EQ(state->BarHeight(), 0);
    EXPECT_FALSE(state->BufferValid());

    // The same through a direct call, as the framework makes it.
    state->SetMeasuring(false);
    state->SetBufferValid(true);
    // Source is the first-level item, so this call has to restart the bar just as the caption
    // change did. The two flags were put back before it to make the effect visible.
    popup->MenuChanged(popup->Items(), top, false);
    EXPECT_TRUE(state->Measuring());
    EXPECT_FALSE(state->BufferValid());
}

TEST(BarMenus, RebuildingThePopupsHandlesInstallsOverTheTree) {
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    popup->BeginLoading();
    TMenuItem* top = NewItem(&form, "Top", popup->Items());
    TMenuItem* sub = NewItem(&form, "Sub", top);
    popup->Loaded();
    // Loading has ended and the items are still bare, so whatever appears after the next line
    // comes from the rebuild alone.
    EXPECT_FALSE(top->OnAdvancedDrawItem());
    popup->Items()->RebuildHandle(); // what opening the popup does first
    EXPECT_EQ(top->OnAdvancedDrawItem(), PopupDraw(popup));
    EXPECT_EQ(sub->OnMeasureItem(), PopupMeasure(popup));
}

TEST(BarMenus, MainMenuChangesStillReachOnChange) {
    TComponent form(nullptr);
    auto* mainMenu = new TKvBarMainMenu(&form);
    int changes = 0;
    mainMenu->SetOnChange(TMenuChangeEvent::FromCallable([&](TObject*, TMenuItem*, bool) { ++changes; }));
    TMenuItem* file = NewItem(&form, "File", mainMenu->Items());
    file->SetCaption("Changed");
    mainMenu->MenuChanged(mainMenu->Items(), nullptr, true);
    EXPECT_EQ(file->OnAdvancedDrawItem(), MainDraw(mainMenu));
    // Three notifications: File being added, its caption changing, and the direct call. The
    // caption that NewItem sets does not count, since the item was not yet in the menu then.
    EXPECT_EQ(changes, 3);
}

// ---- Bar changes ----------------------------------------------------------------------------

struct BarChangeCase {
    const char* name;
    // The two arguments passed to BarChanged.
    bool resetBuffer, rebuild;
    // The bar state expected afterwards, starting from not measuring with a valid buffer.
    bool measuring, bufferValid;
    // How often the items are handed over again. Either flag alone causes one call, and both
    // together still cause just one.
    int updates;
};

TEST(BarMenus, BarChangedOnBothComponents) {
    const BarChangeCase cases[] = {
        {"nothing", false, false, false, true, 0},
        {"rebuild", false, true, false, true, 1},
        {"reset", true, false, true, false, 1},
        {"reset and rebuild", true, true, true, false, 1},
    };
    for (const BarChangeCase& c : cases) {
        TCountingPopup popup(nullptr);
        TCountingMainMenu mainMenu(nullptr);
        // A generic lambda, because the two counting classes have no common base that knows
        // Updates. The state is passed in separately and is put back to a measured bar of height
        // 120 for every run.
        auto run = [&](auto& menu, TKvBarProtected* state) {
            state->SetMeasuring(false);
            state->SetBarHeight(120);
            state->SetBufferValid(true);
            menu.Updates = 0;
            menu.BarChanged(c.resetBuffer, c.rebuild);
            EXPECT_EQ(state->Measuring(), c.measuring) << c.name << " " << menu.ClassName();
            // Height and measuring change together: a reset puts the height back to 0, and without
            // a reset the 120 set above has to survive, even when the items are rebuilt.
            EXPECT_EQ(state->BarHeight(), c.measuring ? 0 : 120) << c.name << " " << menu.ClassName();
            EXPECT_EQ(state->BufferValid(), c.bufferValid) << c.name << " " << menu.ClassName();
            EXPECT_EQ(menu.Updates, c.updates) << c.name << " " << menu.ClassName();
        };
        run(popup, popup.BarProtected());
        run(mainMenu, mainMenu.BarProtected());
        // A main menu "shown" in a window that is not there: the menu bar redraw fails harmlessly.
        mainMenu.SetWindowHandle(0x7fff);
        run(mainMenu, mainMenu.BarProtected());
        mainMenu.SetWindowHandle(0);
    }
    // A null menu is accepted even with both flags set.
    DoBarChanged(nullptr, true, true);
}

TEST(BarMenus, FreeDoubleBufferOnBothComponents) {
    TCountingPopup popup(nullptr);
    TCountingMainMenu mainMenu(nullptr);
    struct Case {
        IVelbrantIntf* intf;
        // The interface does not expose the counter, so each case carries a pointer to it.
        int* updates;
        int expectedUpdates;
    };
    const Case cases[] = {{&popup, &popup.Updates, 0}, {&mainMenu, &mainMenu.Updates, 1}};
    for (const Case& c : cases) {
        TKvBarProtected* state = c.intf->GetBarProtected();
        // Gives the bar a buffer of 32 by 80 first, so there is something to free. Afterwards
        // Buffer answers null.
        state->GetBuffer()->SetSize(32, 80);
        state->SetBarHeight(80);
        state->SetMeasuring(false);
        state->SetBufferValid(true);
        *c.updates = 0;
        c.intf->FreeDoubleBuffer();
        EXPECT_EQ(state->Buffer(), nullptr) << c.intf->GetMenu()->ClassName();
        EXPECT_TRUE(state->Measuring());
        EXPECT_EQ(state->BarHeight(), 0);
        // Freeing restarts the measuring but leaves this flag as it was. That is unlike a reset
        // through BarChanged, which clears it, so the flag alone does not tell whether a buffer
        // exists.
        EXPECT_TRUE(state->BufferValid());
        // The main menu hands its items over once more after freeing, while the popup leaves them
        // as they are.
        EXPECT_EQ(*c.updates, c.expectedUpdates) << c.intf->GetMenu()->ClassName();
    }
}

TEST(BarMenus, FontSettingsRedrawOnlyTheMainMenu) {
    TCountingPopup popup(nullptr);
    TCountingMainMenu mainMenu(nullptr);
    TFont font;
    font.SetName("Courier New");
    // Runs once without a window and once with a handle that names none, so the redraw of the menu
    // bar is tried in both situations.
    for (HWND window : {HWND{0}, HWND{0x7fff}}) {
        mainMenu.SetWindowHandle(window);
        popup.SetUseSystemFont(false);
        popup.MenuFont()->SetColor(clRed);
        popup.SetMenuFont(&font);
        mainMenu.SetUseSystemFont(false);
        mainMenu.MenuFont()->SetColor(clRed);
        mainMenu.SetMenuFont(&font);
        // Neither rebuilds its items: the popup does nothing, the main menu redraws its menu bar.
        EXPECT_EQ(popup.Updates, 0);
        EXPECT_EQ(mainMenu.Updates, 0);
        EXPECT_FALSE(popup.UseSystemFont());
        EXPECT_FALSE(mainMenu.UseSystemFont());
    }
    // The made-up handle is taken back before the menu is destroyed at the end of the test.
    mainMenu.SetWindowHandle(0);
}

TEST(BarMenus, HidingTheBarOfAMainMenuInAWindowRebuildsItsItems) {
    TCountingPopup popup(nullptr);
    TCountingMainMenu mainMenu(nullptr);
    struct Case {
        const char* name;
        HWND window;
        bool visible;
        // The rebuilds expected of the main menu. They depend on whether it has a window and not
        // on the direction of the change: hiding and showing both cost one. For the popup the
        // number is 0 in every row.
        int mainUpdates;
    };
    const Case cases[] = {
        {"no window, hide", 0, false, 0},
        {"no window, show", 0, true, 0},
        {"window, hide", 0x7fff, false, 1},
        {"window, show", 0x7fff, true, 1},
    };
    for (const Case& c : cases) {
        // The window has to be set before the bar changes, since the setter's effect depends on
        // it. The counters are cleared after that, so only the change itself is counted.
        mainMenu.SetWindowHandle(c.window);
        mainMenu.Updates = 0;
        popup.Updates = 0;
        // The bar starts out visible and the rows alternate between hiding and showing, so each
        // call here is a real change.
        mainMenu.Bar()->SetVisible(c.visible);
        popup.Bar()->SetVisible(c.visible);
        EXPECT_EQ(mainMenu.Updates, c.mainUpdates) << c.name;
        EXPECT_EQ(popup.Updates, 0) << c.name;
        // Assign always writes Visible through the setter.
        mainMenu.Updates = 0;
        // Both bars already have the same visibility at this point, so the value written is not
        // new. With a window the main menu still rebuilds once, which shows that the setter does
        // not skip equal values.
        mainMenu.Bar()->Assign(popup.Bar());
        EXPECT_EQ(mainMenu.Updates, c.mainUpdates) << c.name;
    }
    mainMenu.SetWindowHandle(0);
}

} // namespace
} // namespace vb

namespace vb {
namespace {

// The bar rule as the measuring sees it: items next to the bar are Bar.Width + Bar.Space wider.
TEST(BarMenus, TheBarRuleReachesTheMeasuring) {
    DrawingState drawing; // measures on a bitmap's canvas, without a desktop
    TComponent form(nullptr);
    auto* popup = new TKvBarPopupMenu(&form);
    auto* mainMenu = new TKvBarMainMenu(&form);
    // The main menu is filled while loading, and its items get their handlers together when Loaded
    // is called below. The popup's items get theirs as they are added.
    mainMenu->BeginLoading();
    TMenuItem* first = NewItem(&form, "First", popup->Items());
    TMenuItem* second = NewItem(&form, "Second", popup->Items());
    TMenuItem* sub = NewItem(&form, "Sub", second);
    TMenuItem* column = NewItem(&form, "Column", popup->Items());
    // Starts a second column at this item. It is still a first-level item of the popup, but no
    // longer one next to the bar.
    column->SetBreak(mbBreak);
    TMenuItem* file = NewItem(&form, "File", mainMenu->Items());
    TMenuItem* open = NewItem(&form, "Open", file);
    TMenuItem* edit = NewItem(&form, "Edit", mainMenu->Items());
    TMenuItem* cut = NewItem(&form, "Cut", edit);
    mainMenu->Loaded();
    // Installs over the popup's whole tree once more, so every item has its measuring handler
    // before the widths are compared.
    popup->Items()->RebuildHandle();

    TBitmap bitmap(16, 16);
    // Measures an item with its handlers and subtracts the default size of the same item on the
    // same canvas. What is left is the width that the component adds.
    auto extra = [&](TMenuItem* item) {
        const bool topLevel = IsMainMenuTopLevelItem(item);
        return MeasureMenuItem(item, bitmap.Canvas(), topLevel).cx -
               DefaultMenuItemSize(item, bitmap.Canvas(), topLevel).cx;
    };
    // The default bar is 32 wide with a space of 1, so an item beside it gains 33.
    const int bar = 32 + 1;
    // What the component adds to each of these items even without a bar. None of them has an
    // image.
    const int noImage = 15;
    // 33 for the bar and 15 for the item make 48, while an item away from the bar, such as Sub,
    // gains only the 15.
    EXPECT_EQ(extra(first), bar + noImage);
    EXPECT_EQ(extra(second), bar + noImage);
    EXPECT_EQ(extra(sub), noImage);
    EXPECT_EQ(extra(column), noImage); // a later column never carries the bar
    EXPECT_EQ(extra(open), bar + noImage);
    EXPECT_EQ(extra(cut), noImage);
    // File stands in the menu bar itself. The bar belongs to its drop-down, so File gets only the
    // 15.
    EXPECT_EQ(extra(file), noImage);

    // Hiding the first top-level item moves the bar to the next drop-down.
    file->SetVisible(false);
    // Puts the bar state back to measuring with height 0 and hands the items over again, so that
    // Cut is measured as part of the drop-down that now comes first.
    mainMenu->FreeDoubleBuffer();
    EXPECT_EQ(extra(cut), bar + noImage);
    // Without the bar no item carries it.
    popup->Bar()->SetVisible(false);
    // First loses the 33 for the bar and keeps the 15, down from 48.
    EXPECT_EQ(extra(first), noImage);
}

} // namespace
} // namespace vb
