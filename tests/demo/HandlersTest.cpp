// The demo's handlers driven through injected input: the bar painted by the demo, the preview
// of the last painted bar, "Enabled", the check boxes, the buttons and the menu commands.
#include "tests/demo/DemoFixture.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Bitmap.h"

namespace vb::demotest {
namespace {

class Handlers : public DemoFixture {
protected:
    TKvBarPopupMenu* Popup(int n) { return Find<TKvBarPopupMenu>("KvBarPopupMenu" + std::to_string(n)); }
    TKvBarMainMenu* MainMenu() { return Find<TKvBarMainMenu>("KvBarMainMenu1"); }
    TImage* Image1() { return Form1->Image1; }
    void CloseMenus() {
        MenuSystem::Get().CloseAll();
        Pump();
    }
    // Image1 holds Bar at its top-left corner and the form's colour beside and below it.
    void ExpectPreviewOf(TBitmap* Bar, const char* what) {
        ASSERT_TRUE(Bar) << what;
        TBitmap* shown = Image1()->Picture()->Graphic();
        ASSERT_TRUE(shown) << what;
        ASSERT_EQ(shown->Width(), 105) << what;
        ASSERT_EQ(shown->Height(), 301) << what;
        const int w = std::min(105, Bar->Width()), h = std::min(301, Bar->Height());
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (shown->Pixels().At(x, y) != Bar->Pixels().At(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << what;
        const Pixel face = ColorToPixel(ColorToRGB(clBtnFace));
        if (w < 105) {
            EXPECT_EQ(shown->Pixels().At(104, 0), face) << what;
        }
        if (h < 301) {
            EXPECT_EQ(shown->Pixels().At(0, 300), face) << what;
        }
    }
};

TEST_F(Handlers, ThePatternBarIsARoundedRectangleInRedAndYellow) {
    RightClick(Form1->Panel3);
    ASSERT_TRUE(LevelOf(Popup(3)->Items()).window) << "the panel's popup did not open";
    TBitmap* bar = Popup(3)->BarProtected()->Buffer();
    ASSERT_TRUE(bar && !bar->Empty());
    const int w = bar->Width(), h = bar->Height();
    const Surface& px = bar->Pixels();
    // Outside the rounded corners the button face; the outline black at the middle of each edge.
    EXPECT_EQ(PixelToColor(px.At(0, 0)), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelToColor(px.At(w - 1, h - 1)), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelToColor(px.At(w / 2, 0)), clBlack);
    EXPECT_EQ(PixelToColor(px.At(0, h / 2)), clBlack);
    EXPECT_EQ(PixelToColor(px.At(w - 1, h / 2)), clBlack);
    // Inside: the 8 x 8 pattern, yellow where x and y are both even or both odd, else red.
    int red = 0, yellow = 0;
    for (int y = h / 4; y < h * 3 / 4; ++y)
        for (int x = 3; x < w - 3; ++x) {
            const TColor c = PixelToColor(px.At(x, y));
            ASSERT_TRUE(c == clRed || c == clYellow) << x << "," << y;
            const TColor right = PixelToColor(px.At(x + 1, y));
            EXPECT_NE(c, right) << x << "," << y;
            (c == clRed ? red : yellow)++;
        }
    EXPECT_NEAR(red, yellow, 2 * h);
    // The corner ellipses are as wide as the bar and an eighth of its height tall: the rounding
    // ends a sixteenth of the height down, where the outline has reached the bar's edge.
    EXPECT_EQ(PixelToColor(px.At(0, 1)), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelToColor(px.At(0, h / 16 + 1)), clBlack);
    EXPECT_EQ(PixelToColor(px.At(0, h - h / 16 - 2)), clBlack);
    // What the window shows is the buffer.
    const MenuLevelInfo level = LevelOf(Popup(3)->Items());
    TPoint origin{0, 0};
    ClientToScreen(level.window, &origin);
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; ++x) EXPECT_EQ(ScreenPixel(origin.X + x, origin.Y + y), PixelToColor(px.At(x, y))) << x << "," << y;
    // And the preview shows it too.
    ExpectPreviewOf(bar, "KvBarPopupMenu3");
}

TEST_F(Handlers, ThePreviewShowsEachFreshlyPaintedBarAndOnlyThose) {
    EXPECT_EQ(Image1()->Picture()->Graphic(), nullptr);
    RightClick(Form1->Panel1);
    ExpectPreviewOf(Popup(1)->BarProtected()->Buffer(), "KvBarPopupMenu1");
    CloseMenus();
    RightClick(Form1->Panel2);
    ExpectPreviewOf(Popup(2)->BarProtected()->Buffer(), "KvBarPopupMenu2");
    CloseMenus();
    ClickBar(0);
    ExpectPreviewOf(MainMenu()->BarProtected()->Buffer(), "KvBarMainMenu1");
    CloseMenus();
    // Reopening a menu whose buffer is still valid paints no bar: the preview keeps the main menu's.
    RightClick(Form1->Panel1);
    ASSERT_TRUE(LevelOf(Popup(1)->Items()).window);
    ExpectPreviewOf(MainMenu()->BarProtected()->Buffer(), "KvBarMainMenu1, kept");
}

TEST_F(Handlers, FreeDoubleBufferResourcesFreesEveryBufferAndClearsThePreview) {
    RightClick(Form1->Panel1);
    CloseMenus();
    RightClick(Form1->Panel3);
    CloseMenus();
    ASSERT_NE(Image1()->Picture()->Graphic(), nullptr);
    ClickControl(Form1->Button1);
    EXPECT_EQ(Image1()->Picture()->Graphic(), nullptr);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(Popup(n)->BarProtected()->Buffer(), nullptr) << n;
    EXPECT_EQ(MainMenu()->BarProtected()->Buffer(), nullptr);
    // The next opening paints the bar again, and the preview shows it.
    RightClick(Form1->Panel1);
    ExpectPreviewOf(Popup(1)->BarProtected()->Buffer(), "KvBarPopupMenu1 after freeing");
}

TEST_F(Handlers, EnabledClickedTwiceRestoresEveryNamedSeparatorAndEnablesSelection) {
    TMenuItem* enabled = Item("mnuEnabled");
    struct Line {
        const char* name;
        bool enabled, visible;
    };
    auto expectLines = [&](std::initializer_list<Line> lines, const char* when) {
        for (const Line& l : lines) {
            EXPECT_EQ(Item(l.name)->Enabled(), l.enabled) << l.name << " " << when;
            EXPECT_EQ(Item(l.name)->Visible(), l.visible) << l.name << " " << when;
        }
    };
    expectLines({{"mnuEditingLine", true, true}, {"mnuSelectionLine", false, true}, {"mnuSearchLine", true, true},
                 {"mnuConfigurationLine", true, true}, {"mnuEnabledLine", true, true}},
                "at the start");

    RightClick(Form1->Panel1);
    ClickItem(enabled);
    EXPECT_FALSE(enabled->Checked());
    EXPECT_FALSE(Popup(1)->Bar()->Visible());
    expectLines({{"mnuEditingLine", false, false}, {"mnuSelectionLine", false, true}, {"mnuSearchLine", false, true},
                 {"mnuConfigurationLine", false, true}, {"mnuEnabledLine", true, true}},
                "after one click");
    // Reopened: no bar, the first separator gone, so Cut is the first item at the top.
    RightClick(Form1->Panel1);
    const MenuLevelInfo level = LevelOf(Popup(1)->Items());
    ASSERT_TRUE(level.window);
    EXPECT_EQ(level.layout->IndexOf(Item("mnuEditingLine")), -1);
    EXPECT_EQ(level.layout->slots.front().item, Item("mnuCut"));
    ClickItem(enabled);

    EXPECT_TRUE(enabled->Checked());
    EXPECT_TRUE(Popup(1)->Bar()->Visible());
    expectLines({{"mnuEditingLine", true, true}, {"mnuSelectionLine", true, true}, {"mnuSearchLine", true, true},
                 {"mnuConfigurationLine", true, true}, {"mnuEnabledLine", true, true}},
                "after two clicks");
}

TEST_F(Handlers, EachCheckBoxSwitchesItsSettingAndBack) {
    TMenuItem* file = Item("MnuFile");
    TMenuItem* fresh = Item("MnuNew");
    // Checking the first hides the main menu's bar; unchecking shows it again.
    ClickControl(Form1->CheckBox1);
    EXPECT_TRUE(Form1->CheckBox1->Checked());
    EXPECT_FALSE(MainMenu()->Bar()->Visible());
    ClickControl(Form1->CheckBox1);
    EXPECT_TRUE(MainMenu()->Bar()->Visible());

    // The main menu's bar was painted; hiding File frees it and Edit's drop-down carries the bar.
    ClickBar(0);
    CloseMenus();
    ASSERT_NE(MainMenu()->BarProtected()->Buffer(), nullptr);
    ClickControl(Form1->CheckBox2);
    EXPECT_FALSE(file->Visible());
    EXPECT_EQ(MainMenu()->BarProtected()->Buffer(), nullptr);
    EXPECT_FALSE(MainMenu()->ItemHasBar(Item("Open1")));
    EXPECT_TRUE(MainMenu()->ItemHasBar(Item("Cut1")));
    ClickControl(Form1->CheckBox2);
    EXPECT_TRUE(file->Visible());
    EXPECT_TRUE(MainMenu()->ItemHasBar(Item("Open1")));

    ClickBar(0);
    CloseMenus();
    ClickControl(Form1->CheckBox3);
    EXPECT_FALSE(fresh->Visible());
    EXPECT_EQ(MainMenu()->BarProtected()->Buffer(), nullptr);
    ClickBar(0);
    EXPECT_EQ(LevelOf(file).layout->IndexOf(fresh), -1);
    CloseMenus();
    ClickControl(Form1->CheckBox3);
    EXPECT_TRUE(fresh->Visible());

    // The fourth disables "Change menu font" and gives the third menu the system font.
    ClickControl(Form1->CheckBox4);
    EXPECT_FALSE(Form1->Button2->Enabled());
    EXPECT_TRUE(Popup(3)->UseSystemFont());
    ClickControl(Form1->CheckBox4);
    EXPECT_TRUE(Form1->Button2->Enabled());
    EXPECT_FALSE(Popup(3)->UseSystemFont());
}

TEST_F(Handlers, TheItemsNameThemselvesInTheirMessageAsStored) {
    AnswerModalWith(VK_RETURN);
    ClickBar(3);
    ClickItem(Item("Editor11"));
    ASSERT_FALSE(app->ShownMessages().empty());
    EXPECT_EQ(app->ShownMessages().back(), "You clicked item \"&1 Editor\"");
    RightClick(Form1->Panel1);
    ClickItem(Item("mnuCut"));
    EXPECT_EQ(app->ShownMessages().back(), "You clicked item \"Cut\"");
    RightClick(Form1->Panel3);
    ClickItem(Item("Virtuallyanythingispossible1"));
    EXPECT_EQ(app->ShownMessages().back(), "You clicked item \"\"Virtually anything is possible\"\"");
    EXPECT_EQ(app->ShownMessages().size(), 3u);
}

TEST_F(Handlers, AboutShowsTwoLinesSeparatedByACarriageReturn) {
    int lines = 0;
    AnswerModalWith(VK_RETURN, [&](TForm& box) {
        auto* message = As<TLabel>(box.FindComponent("Message"));
        ASSERT_TRUE(message);
        TCanvas canvas;
        const HDC dc = GetDC(box.Handle());
        canvas.SetHandle(dc);
        canvas.Font()->Assign(message->Font());
        const int lineHeight = canvas.TextHeight("Velbrant");
        canvas.SetHandle(0);
        ReleaseDC(box.Handle(), dc);
        lines = message->Height() / lineHeight;
    });
    ClickBar(4);
    ClickItem(Item("About1"));
    ASSERT_EQ(app->ShownMessages().size(), 1u);
    const std::string& text = app->ShownMessages().back();
    const std::string notice = demo_text::kNotice;
    EXPECT_EQ(text, "Velbrant Demo " + notice + "\r" + "Velbrant Components " + notice);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(lines, 2);
}

TEST_F(Handlers, DownloadHandsTheAddressToTheOpenerAsAnArgumentVector) {
    ClickBar(4);
    Hover(Item("Web1"));
    ClickItem(Item("Downloadlatestversion1"));
    HeadlessBackend* headless = HeadlessBackendOf(*desktop);
    ASSERT_TRUE(headless);
    ASSERT_EQ(headless->Launches().size(), 1u);
    const std::vector<std::string> expected{"xdg-open", demo_text::kDownloadAddress};
    EXPECT_EQ(headless->Launches().front().argv, expected);
    EXPECT_NE(std::string(demo_text::kDownloadAddress).find("/download/Velbrant.zip"), std::string::npos);
    EXPECT_TRUE(app->ShownMessages().empty());
}

TEST_F(Handlers, BothExitItemsCloseTheForm) {
    for (const bool fromPopup : {false, true}) {
        if (fromPopup) {
            app.reset();
            app = std::make_unique<TApplication>();
            UseBuiltInFormDescriptions(*app);
            app->CreateForm(Form1);
            Form1->Show();
            Pump();
            RightClick(Form1->Panel2);
            ClickItem(Item("Exit1"));
        } else {
            ClickBar(0);
            ClickItem(Item("Exit2"));
        }
        EXPECT_TRUE(app->Terminated()) << (fromPopup ? "Exit1" : "Exit2");
    }
}

} // namespace
} // namespace vb::demotest
