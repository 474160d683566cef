// Laying out menu levels and menu bars: shown items, line reduction, columns, bar rows.
#include "platform/menus/MenuLayout.h"
#include "platform/menus/MenuPainter.h"
#include "platform/menus/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vb;

namespace {

// Builds items under a fresh popup from a compact description: "-" separators, "~X" invisible.
struct LevelFixture {
    // Declared before menu because members initialise in declaration order and menu's initialiser
    // already passes &owner.
    TComponent owner{nullptr};
    TPopupMenu* menu = new TPopupMenu(&owner);
    std::vector<TMenuItem*> items;

    // A leading "~" is stripped before the caption is set, so "~-" becomes a hidden separator, not
    // an item with that text. Hidden items go into the items vector too, so items[i] stays the
    // i-th caption given.
    explicit LevelFixture(const std::vector<std::string>& captions) {
        for (const std::string& c : captions) {
            auto* item = new TMenuItem(&owner);
            const bool hidden = !c.empty() && c[0] == '~';
            item->SetCaption(hidden ? c.substr(1) : c);
            item->SetVisible(!hidden);
            menu->Items()->Add(item);
            items.push_back(item);
        }
    }
    // Each caption is followed by a space, the last one too, which is why the expected strings end
    // in one and an empty level gives "".
    std::string Shown() const {
        std::string s;
        for (TMenuItem* item : ShownMenuItems(menu->Items())) s += item->Caption() + " ";
        return s;
    }
};

} // namespace

TEST(MenuLayout, AutomaticLineReductionHidesLeadingTrailingAndDoubledSeparators) {
    struct Case {
        std::vector<std::string> captions;
        const char* automatic;
        const char* manual;
    };
    // In the second row hiding B brings its two separators together: automatic reduction keeps one
    // of them, manual shows both. With nothing but separators, automatic reduction leaves an empty
    // level.
    const Case cases[] = {
        {{"-", "A", "-", "-", "B", "-"}, "A - B ", "- A - - B - "},
        {{"A", "-", "~B", "-", "C"}, "A - C ", "A - - C "},
        {{"~A", "-", "B"}, "B ", "- B "},
        {{"-", "-"}, "", "- - "},
        {{"A", "~-", "B"}, "A B ", "A B "},
    };
    for (const Case& c : cases) {
        LevelFixture f(c.captions);
        EXPECT_EQ(f.Shown(), c.automatic);
        // The items stay as they are and only the popup's flag changes, so the second result shows
        // that the list is worked out anew on each call.
        f.menu->SetAutoLineReduction(maManual);
        EXPECT_EQ(f.Shown(), c.manual);
    }
}

TEST(MenuLayout, AnItemsOwnFlagDecidesForItsSubMenu) {
    LevelFixture f({"Sub"});
    auto* line = new TMenuItem(&f.owner);
    line->SetCaption("-");
    auto* leaf = new TMenuItem(&f.owner);
    leaf->SetCaption("Leaf");
    f.items[0]->Add({line, leaf});
    // Sub's flag has not been touched yet, so its leading separator is dropped and only Leaf
    // counts.
    EXPECT_EQ(ShownMenuItems(f.items[0]).size(), 1u);
    f.items[0]->SetAutoLineReduction(maManual);
    EXPECT_EQ(ShownMenuItems(f.items[0]).size(), 2u);
}

TEST(MenuLayout, ItemsStackInColumnsAsWideAsTheWidest) {
    LevelFixture f({"A", "B", "C", "D", "E"});
    f.items[2]->SetBreak(mbBreak);
    f.items[4]->SetBreak(mbBarBreak);
    // Sizes pair with items by index. The breaks on C and E make the columns A-B, C-D and E, with
    // widths 80, 60 and 30 and heights 26, 34 and 20.
    const std::vector<TSize> sizes = {{50, 17}, {80, 9}, {40, 17}, {60, 17}, {30, 20}};
    const MenuLayout layout = LayoutMenuLevel(f.items, sizes);
    ASSERT_EQ(layout.slots.size(), 5u);
    EXPECT_EQ(layout.slots[0].rect, Rect(0, 0, 80, 17));
    EXPECT_EQ(layout.slots[1].rect, Rect(0, 17, 80, 26));
    // Both breaks leave the column gap, the platform's 4 pixels; only the bar break draws a
    // divider in it.
    EXPECT_EQ(MenuMetrics::kColumnDivider, 4);
    // With the gap of 4 the second column starts at 84 and the third at 84 + 60 + 4 = 148, so the
    // whole level is 178 wide.
    const int second = 80 + MenuMetrics::kColumnDivider;
    EXPECT_EQ(layout.slots[2].rect, Rect(second, 0, second + 60, 17));
    EXPECT_EQ(layout.slots[3].rect, Rect(second, 17, second + 60, 34));
    const int third = second + 60 + MenuMetrics::kColumnDivider;
    EXPECT_EQ(layout.slots[4].rect, Rect(third, 0, third + 30, 20));
    ASSERT_EQ(layout.dividers.size(), 1u);
    // The divider reaches down the full height of the level, 34, although the column to its right
    // is only 20 tall.
    EXPECT_EQ(layout.dividers[0].Bottom, 34);
    EXPECT_EQ(layout.dividers[0].Left, second + 60 + MenuMetrics::kColumnDivider / 2 - 1);
    EXPECT_EQ(layout.size, (TSize{third + 30, 34}));
    // Point (89, 20) falls in D, which covers y 17 to 34 of the second column.
    EXPECT_EQ(layout.HitTest(Point(second + 5, 20)), 3);
    EXPECT_EQ(layout.HitTest(Point(81, 5)), -1);              // the plain gap
    EXPECT_EQ(layout.HitTest(Point(second + 61, 5)), -1);     // the divider
    EXPECT_EQ(layout.IndexOf(f.items[4]), 4);
}

TEST(MenuLayout, TheFirstItemsBreakStartsNoEmptyColumn) {
    LevelFixture f({"A", "B"});
    f.items[0]->SetBreak(mbBarBreak);
    const MenuLayout layout = LayoutMenuLevel(f.items, {{20, 10}, {30, 10}});
    // A and B share one column: the wider gives 30, the heights add up to 20, and the break on A
    // leaves neither a gap nor a divider.
    EXPECT_TRUE(layout.dividers.empty());
    EXPECT_EQ(layout.size, (TSize{30, 20}));
}

TEST(MenuLayout, BarItemsWrapIntoRows) {
    LevelFixture f({"File", "Edit", "Search", "Help"});
    const std::vector<TSize> sizes = {{40, 19}, {40, 19}, {60, 19}, {40, 19}};
    MenuLayout one = LayoutMenuBar(f.items, sizes, 300);
    // The items take 180 pixels, but the bar reports the full width it was given.
    EXPECT_EQ(one.size, (TSize{300, 19}));
    EXPECT_EQ(one.slots[3].rect, Rect(140, 0, 180, 19));
    MenuLayout two = LayoutMenuBar(f.items, sizes, 150);
    EXPECT_EQ(two.slots[2].rect, Rect(80, 0, 140, 19));
    // The first three items end at 140, within 150; Help would end at 180, so it starts a second
    // row at y 19.
    EXPECT_EQ(two.slots[3].rect, Rect(0, 19, 40, 38));
    EXPECT_EQ(two.size.cy, 38);
    EXPECT_EQ(LayoutMenuBar({}, {}, 100).size.cy, MenuMetrics::kBarHeight);
}
