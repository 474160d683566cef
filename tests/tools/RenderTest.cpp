// velbrant render on the sample form: what opens, what the report says about it, and the pixels
// of the screenshot and the bar buffer.
#include "tests/tools/ToolFixture.h"

#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Windows.h"

#include <algorithm>

namespace vb::test {
namespace {

// Renders forms through the fixture's Render and compares three views of the result: the JSON
// report, the screenshot and the picture of the bar buffer. A test fills in RenderOptions to
// choose the menu, the hovered items and the look, then reads windows and items from the report.
// Rectangles from the report locate the bar inside the screenshot, where it is compared with the
// buffer pixel by pixel. Several tests also compare the handle counts taken before and after, to
// show that a render leaves nothing behind.
class RenderTest : public ToolFixture {};

TEST_F(RenderTest, ThePopupReportListsItsWindowItemsAndBarAndLeavesNoHandleBehind) {
    tool::RenderOptions options;
    options.MenuName = "ToolMenu";
    options.PopupAt = Point(40, 60);
    options.PngPath = Scratch("screen.png");
    options.BarPngPath = Scratch("bar.png");
    options.JsonPath = Scratch("report.json");
    const Json report = Render(options);

    // The paths are listed in a fixed order: screenshot, bar picture, report. Nothing else may
    // stand on standard output.
    EXPECT_EQ(out.str(), options.PngPath + "\n" + options.BarPngPath + "\n" + options.JsonPath + "\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(report["opened"]["menu"], "ToolMenu");
    EXPECT_EQ(report["opened"]["kind"], "popup");
    // The form comes first and the popup after it. The size is asserted because the next lines use
    // index 1.
    ASSERT_EQ(report["windows"].size(), 2u);
    EXPECT_EQ(report["windows"][0]["kind"], "form");
    const Json& popup = report["windows"][1];
    EXPECT_EQ(popup["kind"], "popup");
    const TRect window = RectOf(popup["window_rect"]);
    const TRect client = RectOf(popup["client_rect"]);
    // The requested point becomes the top left corner of the window including its frame. The
    // client area, where the items and the bar are drawn, begins further in.
    EXPECT_EQ(window.Left, 40);
    EXPECT_EQ(window.Top, 60);
    EXPECT_TRUE(client.Left > window.Left && client.Right < window.Right) << popup.dump();
    // A menu with neither opacity nor a flat frame has no alpha value, no window region and no
    // user data. Null means not set, which is different from a value of 0 or 255.
    EXPECT_TRUE(popup["alpha"].is_null());
    EXPECT_TRUE(popup["region"].is_null());
    EXPECT_EQ(popup["user_data"], 0);

    // The report lists all items of the open menu in their order from top to bottom, separator
    // lines included.
    const std::vector<std::string> names = {
        "mnuEditingLine", "mnuCut",         "mnuCopy",   "mnuPaste",      "mnuSelectionLine",
        "mnuSelectAll",   "mnuSearchLine",  "mnuSearch", "mnuReplace",    "mnuEnabledLine",
        "mnuEnabled",     "mnuConfigurationLine",        "mnuProperties"};
    ASSERT_EQ(report["items"].size(), names.size());
    int top = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Json& item = report["items"][i];
        EXPECT_EQ(item["name"], names[i]);
        EXPECT_EQ(item["window"], popup["handle"]);
        EXPECT_TRUE(item["has_bar"].get<bool>()) << names[i];
        const TRect r = RectOf(item["rect"]);
        // Each item starts where the one above it ended, so the column has neither gaps nor
        // overlaps. With heights of 20 and 8, for instance, the third item would have to start at
        // 28.
        EXPECT_EQ(r.Top, top) << names[i];
        EXPECT_EQ(r.Left, 0) << names[i];
        EXPECT_EQ(r.Width(), client.Width()) << names[i];
        EXPECT_EQ(item["height"], r.Height()) << names[i];
        // An item's width is what it measured for itself, while its rectangle always spans the
        // full column, so the first can be smaller.
        EXPECT_LE(item["width"].get<int>(), r.Width()) << names[i];
        top = r.Bottom;
    }
    // The last bottom edge equals the client height, so the items fill the window completely.
    EXPECT_EQ(top, client.Height());
    // Widths are the measured ones: the column is as wide as its widest item.
    int widest = 0;
    for (const Json& item : report["items"]) widest = std::max(widest, item["width"].get<int>());
    EXPECT_EQ(widest, client.Width());
    EXPECT_EQ((*FindItem(report, "mnuCut"))["shortcut"], "Ctrl+X");
    EXPECT_FALSE((*FindItem(report, "mnuSelectionLine"))["enabled"].get<bool>());
    EXPECT_TRUE((*FindItem(report, "mnuEnabled"))["checked"].get<bool>());
    EXPECT_TRUE((*FindItem(report, "mnuSearchLine"))["separator"].get<bool>());

    const Json& bar = report["bar"];
    EXPECT_EQ(bar["menu"], "ToolMenu");
    // The bar is as tall as the whole column of items, and its buffer has that same height with a
    // width of 32.
    EXPECT_EQ(bar["BarHeight"], client.Height());
    EXPECT_EQ(bar["buffer"], Json::array({32, client.Height()}));
    EXPECT_TRUE(bar["BufferValid"].get<bool>());
    EXPECT_FALSE(bar["Measuring"].get<bool>());
    // The bar is drawn once into its buffer although thirteen items show a part of it. A count
    // above 1 would mean that it was drawn again for further items.
    EXPECT_EQ(bar["events"], (Json{{"OnBeforeDrawBar", 1}, {"OnAdvancedBeforeDrawBar", 1}, {"OnAfterDrawBar", 1}}));
    EXPECT_EQ(report["handles"], report["handles_before"]);

    // The file holds the same report; the screenshot shows the bar buffer at the window's
    // client origin, pixel for pixel, since every item copied its rows of it.
    EXPECT_EQ(Json::parse(std::ifstream(options.JsonPath)), report);
    const Surface screen = ReadPng(options.PngPath);
    const Surface barPicture = ReadPng(options.BarPngPath);
    // No screen size was set, so this is the default one. Asserting the sizes of both pictures
    // first also keeps the loops below within their bounds.
    ASSERT_EQ(screen.Width(), 1024);
    ASSERT_EQ(screen.Height(), 768);
    ASSERT_EQ(barPicture.Width(), 32);
    ASSERT_EQ(barPicture.Height(), client.Height());
    // Differences are counted and checked once after the loops, so a shifted bar gives one failure
    // with a number instead of one for each pixel.
    int differing = 0;
    for (int y = 0; y < barPicture.Height(); ++y)
        for (int x = 0; x < barPicture.Width(); ++x)
            if (screen.At(client.Left + x, client.Top + y) != barPicture.At(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderTest, HoveringADeepItemOpensTheSubmenusOnTheWay) {
    tool::RenderOptions options;
    options.MenuName = "SamplePopup";
    options.PopupAt = Point(150, 60);
    // Only the item in the submenu is named. Its parent spSample has to be found and opened by the
    // render itself.
    options.Hover = {"spMore2"};
    const Json report = Render(options);

    const std::vector<Json> popups = WindowsOfKind(report, "popup");
    ASSERT_EQ(popups.size(), 2u);
    // The first popup has no parent because it was opened directly; the second names the item
    // whose submenu it shows.
    EXPECT_TRUE(popups[0]["parent"].is_null());
    EXPECT_EQ(popups[1]["parent"], "spSample");
    const Json* sample = FindItem(report, "spSample");
    const Json* more = FindItem(report, "spMore2");
    // FindItem gives a pointer that is null when the name is not in the report, so both are
    // checked before they are used.
    ASSERT_TRUE(sample && more);
    // The parent stays selected while the selection is in its submenu, so two items are selected
    // at once, one on each level.
    EXPECT_TRUE((*sample)["selected"].get<bool>());
    EXPECT_TRUE((*sample)["has_bar"].get<bool>());
    EXPECT_TRUE((*sample)["submenu"].get<bool>());
    EXPECT_TRUE((*more)["selected"].get<bool>());
    EXPECT_FALSE((*more)["has_bar"].get<bool>());
    // Level 0 is the menu that was opened and level 1 its submenu. The bar belongs to level 0, as
    // the loop below confirms for every item of level 1.
    EXPECT_EQ((*more)["level"], 1);
    EXPECT_EQ((*more)["window"], popups[1]["handle"]);
    for (const Json& item : report["items"])
        if (item["level"] == 1) {
            EXPECT_FALSE(item["has_bar"].get<bool>()) << item["name"];
        }
    EXPECT_EQ(report["bar"]["width"], 48);
    EXPECT_EQ(report["bar"]["buffer"][0], 48);
    EXPECT_EQ(report["handles"], report["handles_before"]);
}

TEST_F(RenderTest, TheFirstDropDownOfTheMainMenuCarriesTheBarOnItsRight) {
    tool::RenderOptions options;
    // Drop opens an entry of the form's menu bar by its index, here the first one, mnuFile, in
    // place of a popup menu chosen by name.
    options.Drop = 0;
    options.Hover = {"mnuOpen"};
    options.PngPath = Scratch("screen.png");
    options.BarPngPath = Scratch("bar.png");
    const Json report = Render(options);

    EXPECT_EQ(report["opened"]["kind"], "dropdown");
    const std::vector<Json> dropDowns = WindowsOfKind(report, "dropdown");
    ASSERT_EQ(dropDowns.size(), 1u);
    EXPECT_EQ(dropDowns[0]["parent"], "mnuFile");
    const TRect client = RectOf(dropDowns[0]["client_rect"]);
    EXPECT_EQ(report["bar"]["side"], "sRight");
    EXPECT_TRUE((*FindItem(report, "mnuOpen"))["selected"].get<bool>());
    for (const Json& item : report["items"]) EXPECT_TRUE(item["has_bar"].get<bool>()) << item["name"];

    // The entries of the menu bar are reported apart from the items of the open drop-down, and
    // their order here is what the index in Drop counts.
    std::vector<std::string> barItems;
    for (const Json& item : report["menu_bar"]["items"]) barItems.push_back(item["name"]);
    EXPECT_EQ(barItems, (std::vector<std::string>{"mnuFile", "mnuEdit", "mnuSearchMenu", "mnuHelp"}));

    // The bar's columns are the rightmost ones of the items.
    const Surface screen = ReadPng(options.PngPath);
    const Surface barPicture = ReadPng(options.BarPngPath);
    // The bar touches the right edge of the client area, so its first column is found by going
    // back its own width: a right edge at 300 and a bar 32 wide would give 268.
    const int barLeft = client.Right - barPicture.Width();
    int differing = 0;
    for (int y = 0; y < barPicture.Height(); ++y)
        for (int x = 0; x < barPicture.Width(); ++x)
            if (screen.At(barLeft + x, client.Top + y) != barPicture.At(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(report["handles"], report["handles_before"]);
}

TEST_F(RenderTest, LaterDropDownsShowNoBarAndThereIsNoBufferToWrite) {
    tool::RenderOptions options;
    options.Drop = 1;
    options.BarPngPath = Scratch("bar.png");
    const Json report = Render(options);

    EXPECT_EQ(WindowsOfKind(report, "dropdown")[0]["parent"], "mnuEdit");
    for (const Json& item : report["items"]) EXPECT_FALSE(item["has_bar"].get<bool>()) << item["name"];
    // The counters are still reported, as zeros, since the main menu has a bar that this drop-down
    // does not show. None of the drawing events may have fired.
    EXPECT_EQ(report["bar"]["events"], (Json{{"OnBeforeDrawBar", 0}, {"OnAdvancedBeforeDrawBar", 0}, {"OnAfterDrawBar", 0}}));
    EXPECT_TRUE(report["bar"]["buffer"].is_null());
    // A bar picture that cannot be made is a warning, not an error: the render succeeds, lists no
    // file on standard output and leaves no empty file at the path.
    EXPECT_NE(err.str().find("warning: MainMenu has no bar buffer"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(std::filesystem::exists(options.BarPngPath));
}

TEST_F(RenderTest, HoveringAlongTheMenuBarSwitchesTheDropDown) {
    struct Case {
        std::vector<std::string> hover;
        std::vector<std::string> parents; // of the open drop-down windows
        const char* selected;
    };
    // Every row starts with mnuFile open. Naming an item opens what leads to it, so mnuFAQ brings
    // up two windows, under mnuHelp and mnuWeb. The last row hovers an entry of the bar itself, so
    // no item is expected to be selected.
    const Case cases[] = {
        {{"mnuSearchMenu", "mnuFindInFiles"}, {"mnuSearchMenu"}, "mnuFindInFiles"},
        {{"mnuFindInFiles"}, {"mnuSearchMenu"}, "mnuFindInFiles"},
        {{"mnuFAQ"}, {"mnuHelp", "mnuWeb"}, "mnuFAQ"},
        {{"mnuEdit"}, {"mnuEdit"}, nullptr},
    };
    for (const Case& c : cases) {
        tool::RenderOptions options;
        options.Drop = 0;
        options.Hover = c.hover;
        const Json report = Render(options);
        std::vector<std::string> parents;
        for (const Json& w : WindowsOfKind(report, "dropdown")) parents.push_back(w["parent"]);
        // The lists must match exactly, which also proves that the window of mnuFile was closed
        // when the hover moved on.
        EXPECT_EQ(parents, c.parents) << c.hover.back();
        if (c.selected) {
            const Json* item = FindItem(report, c.selected);
            ASSERT_TRUE(item) << c.selected;
            EXPECT_TRUE((*item)["selected"].get<bool>()) << c.selected;
        }
        // Only the first visible drop-down carries the bar.
        for (const Json& item : report["items"])
            EXPECT_EQ(item["has_bar"].get<bool>(), c.parents.front() == "mnuFile") << item["name"];
    }
}

TEST_F(RenderTest, FlatFramesRegionsAndOpacityShowInTheWindowState) {
    struct Case {
        const char* name;
        bool flat;
        std::optional<int> alpha;
        TMenuEffects effects;
    };
    // An opacity of 255 is given but has no effect, so its row expects the same window state as
    // the plain one. The shadow and the cut corners are tried on flat menus, where they change the
    // region.
    const Case cases[] = {
        {"plain", false, std::nullopt, {}},
        {"opaque alpha", false, 255, {}},
        {"translucent", false, 128, {}},
        {"flat", true, std::nullopt, {}},
        {"flat with shadow", true, std::nullopt, {meDropShadow}},
        {"flat with cut corners", true, std::nullopt, {meCutCorners}},
    };
    for (const Case& c : cases) {
        tool::RenderOptions options;
        options.MenuName = "ToolMenu";
        options.Flat = c.flat;
        options.Alpha = c.alpha;
        options.Effects = c.effects;
        const Json report = Render(options);
        const Json popup = WindowsOfKind(report, "popup").at(0);
        const TRect window = RectOf(popup["window_rect"]);
        const int w = window.Width(), h = window.Height();
        const auto exStyle = popup["ex_style"].get<DWORD>();
        const Json& region = popup["region"];
        const auto userData = popup["user_data"].get<std::uint32_t>();

        // Only an opacity below 255 makes the window layered, as 128 does. For 255, or none at
        // all, the style must be absent and the alpha null.
        if (c.alpha && *c.alpha < 255) {
            EXPECT_TRUE(exStyle & WS_EX_LAYERED) << c.name;
            EXPECT_EQ(popup["alpha"], *c.alpha) << c.name;
        } else {
            EXPECT_FALSE(exStyle & WS_EX_LAYERED) << c.name;
            EXPECT_TRUE(popup["alpha"].is_null()) << c.name;
        }
        EXPECT_EQ(report["bar"]["flat"], c.flat) << c.name;
        // Without the flat frame the window keeps its ordinary shape and user data of 0, and the
        // checks below do not apply.
        if (!c.flat) {
            EXPECT_TRUE(region.is_null()) << c.name;
            EXPECT_EQ(userData, 0u) << c.name;
            continue;
        }
        // Only the lowest bit is tested, so the other bits of the user data may hold anything.
        EXPECT_EQ(userData & 1u, 1u) << c.name;
        ASSERT_TRUE(region.is_array()) << c.name;
        // For a window 100 wide and 50 high the bands are (0, 0, 100, 4), (0, 4, 104, 50) and (4,
        // 50, 104, 54). The middle one is wider because window and shadow overlap in those rows.
        if (c.effects.Contains(meDropShadow)) {
            // The window's rectangle joined with itself moved by (4, 4), as three bands.
            EXPECT_EQ(region, (Json::array({RectToJsonArray(0, 0, w, 4), RectToJsonArray(0, 4, w + 4, h),
                                            RectToJsonArray(4, h, w + 4, h + 4)})))
                << c.name;
        } else if (c.effects.Contains(meCutCorners)) {
            // The top band starts at the left edge but ends short of the right one, and the bottom
            // band starts inside and reaches the right edge. So the top right and bottom left
            // corners are cut, and the other two stay.
            const TRect first = RectOf(region.front());
            const TRect last = RectOf(region.back());
            EXPECT_EQ(first.Top, 0) << c.name;
            EXPECT_EQ(first.Left, 0) << c.name;
            EXPECT_LT(first.Right, w) << c.name;
            EXPECT_EQ(last.Bottom, h) << c.name;
            EXPECT_GT(last.Left, 0) << c.name;
            EXPECT_EQ(last.Right, w) << c.name;
        } else {
            // With no effect chosen the region is still set, as a single rectangle that covers the
            // whole window.
            EXPECT_EQ(region, Json::array({RectToJsonArray(0, 0, w, h)})) << c.name;
        }
        EXPECT_EQ(report["handles"], report["handles_before"]) << c.name;
    }
}

TEST_F(RenderTest, TheUnitsMenuEffectsGoWithTheRendersDesktop) {
    tool::RenderOptions options;
    options.MenuName = "ToolMenu";
    options.Flat = true;
    options.Effects = TMenuEffects{meCutCorners};
    const Json report = Render(options);
    // Both effects are listed by name with true or false, so one that was not chosen shows as
    // false and is not left out.
    EXPECT_EQ(report["bar"]["effects"], (Json{{"meDropShadow", false}, {"meCutCorners", true}}));
    // The next desktop starts from the default.
    const auto desktop = CreateHeadlessDesktop();
    // The new desktop is held in a variable so that it is alive while the setting is read. The
    // corners chosen for the render must not show up in it.
    EXPECT_EQ(MenuEffects.Get(), TMenuEffects{});
}

TEST_F(RenderTest, WithoutAMenuOnlyTheFormIsShown) {
    tool::RenderOptions options;
    options.PngPath = Scratch("screen.png");
    options.Screen = {640, 400};
    const Json report = Render(options);
    ASSERT_EQ(report["windows"].size(), 1u);
    EXPECT_EQ(report["windows"][0]["kind"], "form");
    // Without a menu, opened and bar are null, while items is an empty list that can still be
    // looped over.
    EXPECT_TRUE(report["opened"].is_null());
    EXPECT_TRUE(report["bar"].is_null());
    EXPECT_TRUE(report["items"].empty());
    const Surface screen = ReadPng(options.PngPath);
    EXPECT_EQ(screen.Width(), 640);
    EXPECT_EQ(screen.Height(), 400);
}

TEST_F(RenderTest, AnyFormWithPlainMenusRendersToo) {
    const std::string form = WriteForm("plain.vfm", R"(object Plain: TForm
  ClientHeight = 120
  ClientWidth = 200
  object Menu1: TPopupMenu
    object One: TMenuItem
      Caption = 'One'
    end
    object Hidden: TMenuItem
      Caption = 'Hidden'
      Visible = False
    end
    object Off: TMenuItem
      Caption = 'Off'
      Enabled = False
      object Inner: TMenuItem
        Caption = 'Inner'
      end
    end
  end
end
)");
    tool::RenderOptions options;
    options.FormPath = form;
    options.MenuName = "Menu1";
    options.Hover = {"One"};
    const Json report = Render(options);
    EXPECT_TRUE(report["bar"].is_null());
    // One and Off are listed. Hidden is left out as invisible, and Inner because the submenu of
    // Off is not open.
    ASSERT_EQ(report["items"].size(), 2u);
    EXPECT_EQ(report["items"][0]["name"], "One");
    EXPECT_FALSE(report["items"][0]["has_bar"].get<bool>());
    EXPECT_TRUE(report["items"][0]["selected"].get<bool>());

    struct Case {
        std::vector<std::string> hover;
        bool flat;
        const char* message;
    };
    const Case failures[] = {
        {{"Hidden"}, false, "Hidden is not shown (it is invisible"},
        {{"Inner"}, false, "Inner is not shown: the submenu of Off did not open (the item is disabled)"},
        {{}, true, ":4: Menu1 is a TPopupMenu, not a bar menu component: --flat and --alpha need one"},
    };
    // The options are used again from above, so the form and the menu stay the same while each row
    // replaces the hover list and the flat setting.
    for (const Case& c : failures) {
        options.Hover = c.hover;
        options.Flat = c.flat;
        try {
            Render(options);
            ADD_FAILURE() << c.message;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
            // Each message must begin with the path of the form, so the user sees at once which
            // file it is about.
            EXPECT_EQ(e.Message().rfind(form, 0), 0u) << e.Message();
        }
    }
}

} // namespace
} // namespace vb::test
