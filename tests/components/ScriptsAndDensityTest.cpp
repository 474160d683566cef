// Bar menus in other scripts and on denser screens: captions in Arabic, Hebrew, Devanagari,
// Chinese (from a fallback font) and mixed directions are drawn shaped in their items, exactly
// as the text layer draws them; at 144 and 192 pixels per inch the menu font and the item heights
// follow the screen.
#include "tests/components/PaintFixture.h"

#include "platform/forms/Form.h"
#include "platform/menus/MenuLayout.h"
#include "platform/menus/MenuPainter.h"

#include <cmath>
#include <set>
#include <vector>

namespace vb::painttest {
namespace {

const std::string kArabic = "\xD9\x81\xD8\xAA\xD8\xAD \xD8\xA7\xD9\x84\xD9\x85\xD9\x84\xD9\x81";  // open the file
const std::string kHebrew = "\xD7\xA4\xD7\xAA\xD7\x97 \xD7\xA7\xD7\x95\xD7\x91\xD7\xA5";       // open file
const std::string kDevanagari = "\xE0\xA4\xAB\xE0\xA4\xBC\xE0\xA4\xBE\xE0\xA4\x87\xE0\xA4\xB2 "
                                "\xE0\xA4\x96\xE0\xA5\x8B\xE0\xA4\xB2\xE0\xA5\x87\xE0\xA4\x82";  // open file
const std::string kChinese = "\xE6\x89\x93\xE5\xBC\x80\xE6\x96\x87\xE4\xBB\xB6";                // open file
const std::string kMixed = "Open \xD7\xA7\xD7\x95\xD7\x91\xD7\xA5 2";                             // Latin, Hebrew, digit

// The ink of an area: which pixels differ from the paper, relative to the ink's bounds.
struct Ink {
    TRect bounds{};
    std::vector<bool> bits;
    friend bool operator==(const Ink& a, const Ink& b) {
        return a.bounds.Width() == b.bounds.Width() && a.bounds.Height() == b.bounds.Height() && a.bits == b.bits;
    }
};

template <class Pixel>
Ink InkOf(TRect area, COLORREF paper, Pixel pixel) {
    Ink ink;
    TRect b{area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (pixel(x, y) != paper) b = {std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x + 1), std::max(b.Bottom, y + 1)};
    if (b.IsEmpty()) return ink;
    ink.bounds = b;
    for (int y = b.Top; y < b.Bottom; ++y)
        for (int x = b.Left; x < b.Right; ++x) ink.bits.push_back(pixel(x, y) != paper);
    return ink;
}

Ink WindowInk(HWND window, TRect area, COLORREF paper) {
    const HDC dc = GetDC(window);
    Ink ink = InkOf(area, paper, [&](int x, int y) { return GetPixel(dc, x, y); });
    ReleaseDC(window, dc);
    return ink;
}

// The caption as DrawText draws it alone, in the system menu font: the reference for the item.
Ink DrawnAlone(const std::string& text, UINT format = DT_LEFT | DT_SINGLELINE | DT_VCENTER) {
    TBitmap bitmap(300, 60);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 300, 60));
    ApplySystemMenuFont(canvas->Font());
    canvas->Font()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsClear);
    TRect r = Rect(10, 10, 290, 50);
    DrawTextA(canvas->Handle(), text.c_str(), -1, &r, format);
    return InkOf(Rect(0, 0, 300, 60), Rgb(clWhite), [&](int x, int y) { return BitmapPixel(&bitmap, x, y); });
}

struct ScriptsTest : PaintDesktop {};

TEST_F(ScriptsTest, CaptionsInEveryScriptAreDrawnShapedInTheirItems) {
    TKvBarPopupMenu menu(nullptr);
    menu.Bar()->SetVisible(false);
    const std::string captions[] = {kArabic, kHebrew, kDevanagari, kChinese, kMixed, "Plain ASCII"};
    for (const std::string& caption : captions) AddItem(menu.Items(), caption);
    const HWND window = Open(menu, 40, 40);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(SlotCount(), 6);
    for (int slot = 0; slot < 6; ++slot) {
        const TRect r = SlotRect(slot);
        const Ink item = WindowInk(window, r, Rgb(clMenu));
        const Ink alone = DrawnAlone(captions[slot]);
        ASSERT_FALSE(item.bits.empty()) << slot;
        EXPECT_TRUE(item == alone) << "item " << slot << " is drawn as the text layer draws its caption";
        // The caption starts where the classic item puts it: after the check column and the gap.
        EXPECT_GE(item.bounds.Left, r.Left + 2 + 16 + 2 + 4 - 1) << slot;
        EXPECT_LE(item.bounds.Right, r.Right - 16) << slot;
    }
    // Shaped means not one glyph per character left to right: the Hebrew caption drawn letter by
    // letter (its unshaped, unreversed look) is another picture.
    std::string byLetter;
    for (std::size_t i = 0; i < kHebrew.size();) {
        const std::size_t n = static_cast<unsigned char>(kHebrew[i]) < 0x80 ? 1 : 2;
        byLetter += "\xE2\x80\x8E" + kHebrew.substr(i, n);  // a left-to-right mark before each letter
        i += n;
    }
    EXPECT_FALSE(DrawnAlone(byLetter) == DrawnAlone(kHebrew));
    // The Chinese caption comes from a fallback font: not the missing-glyph boxes.
    EXPECT_FALSE(DrawnAlone(kChinese) == DrawnAlone("\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD"));
}

TEST_F(ScriptsTest, AMnemonicInAnArabicCaptionUnderlinesItsLetter) {
    TKvBarPopupMenu menu(nullptr);
    menu.Bar()->SetVisible(false);
    AddItem(menu.Items(), kArabic);
    AddItem(menu.Items(), "&" + kArabic);
    const HWND window = Open(menu, 40, 40);
    ASSERT_NE(window, 0u);
    // Opened by the mouse, the menu hides its keyboard cues: both items look the same.
    const Ink first = WindowInk(window, SlotRect(0), Rgb(clMenu)), second = WindowInk(window, SlotRect(1), Rgb(clMenu));
    EXPECT_TRUE(first == second);
    // Drawn with the underline, the extra ink lies under the first letter: the rightmost one.
    const Ink plain = DrawnAlone(kArabic), marked = DrawnAlone("&" + kArabic);
    auto inkAt = [](const Ink& ink, int x, int y) {
        if (!ink.bounds.Contains(TPoint{x, y})) return false;
        return bool(ink.bits[static_cast<std::size_t>((y - ink.bounds.Top) * ink.bounds.Width() + (x - ink.bounds.Left))]);
    };
    TRect extra{};
    for (int y = marked.bounds.Top; y < marked.bounds.Bottom; ++y)
        for (int x = marked.bounds.Left; x < marked.bounds.Right; ++x)
            if (inkAt(marked, x, y) && !inkAt(plain, x, y)) extra = UnionRect(extra, Rect(x, y, x + 1, y + 1));
    ASSERT_FALSE(extra.IsEmpty());
    EXPECT_GE(extra.Top, plain.bounds.Top + plain.bounds.Height() / 2) << "an underline";
    EXPECT_GT(extra.Left, plain.bounds.Left + plain.bounds.Width() * 2 / 3) << "under the rightmost letter";
    EXPECT_LE(extra.Right, plain.bounds.Right + 1);
}

TEST_F(ScriptsTest, ARightToLeftBarPopupIsMirroredAndOpensItsSubmenuToTheLeft) {
    TKvBarPopupMenu menu(nullptr);
    menu.SetBiDiMode(bdRightToLeft);
    menu.Bar()->SetWidth(24);
    menu.Bar()->SetSide(sLeft);  // mirrored: drawn on the right
    TMenuItem* open = AddItem(menu.Items(), "&" + kHebrew);
    open->SetChecked(true);
    open->SetShortCut(TextToShortCut("Ctrl+O"));
    AddItem(menu.Items(), kArabic);
    TMenuItem* recent = AddItem(menu.Items(), "\xD7\x90\xD7\x97\xD7\xA8\xD7\x95\xD7\xA0\xD7\x99\xD7\x9D");  // recent
    AddItem(recent, "Report 1");
    AddItem(recent, "Report 2");
    const HWND window = Open(menu, 400, 60);
    ASSERT_NE(window, 0u);
    MenuSystem& menus = MenuSystem::Get();

    // The popup hangs from the point by its right edge.
    TRect outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.Right, 400);
    EXPECT_EQ(outer.Top, 60);

    // The bar stands on the right, its buffer copied as it is (the caption is not mirrored).
    TRect client{};
    GetClientRect(window, &client);
    TBitmap* buffer = menu.GetBarProtected()->GetBuffer();
    ASSERT_EQ(buffer->Width(), 24);
    for (int y = 0; y < client.Height(); y += 3)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(WindowPixel(window, client.Right - 24 + x, y), BitmapPixel(buffer, x, y)) << x << "," << y;
    EXPECT_EQ(WindowPixel(window, 0, 2), Rgb(clMenu));

    // The first item: the check mark on the right next to the bar, the caption right-aligned
    // before it, the shortcut on the left.
    const TRect item = SlotRect(0);
    const int right = item.Right - 24 - menu.Bar()->Space();
    const Ink tick = WindowInk(window, Rect(right - 2 - 16, item.Top, right - 2, item.Bottom), Rgb(clMenu));
    EXPECT_EQ(tick.bounds.Width(), 7);
    EXPECT_EQ(tick.bounds.Height(), 7);
    const Ink caption = WindowInk(window, Rect(item.Left + 60, item.Top, right - 2 - 16 - 2, item.Bottom), Rgb(clMenu));
    ASSERT_FALSE(caption.bits.empty());
    EXPECT_GE(caption.bounds.Right, right - 2 - 16 - 2 - 4 - 2);
    const Ink shortcut = WindowInk(window, Rect(item.Left, item.Top, item.Left + 60, item.Bottom), Rgb(clMenu));
    ASSERT_FALSE(shortcut.bits.empty());
    EXPECT_TRUE(shortcut == DrawnAlone("Ctrl+O"));
    EXPECT_LT(shortcut.bounds.Left, item.Left + 16 + 4);
    // The submenu arrow on the left points left: its columns grow towards the right.
    const TRect third = SlotRect(2);
    const Ink arrow = WindowInk(window, Rect(third.Left, third.Top, third.Left + 16, third.Bottom), Rgb(clMenu));
    ASSERT_EQ(arrow.bounds.Width(), 4);
    auto columnHeight = [&](int x) {
        int n = 0;
        for (int y = 0; y < arrow.bounds.Height(); ++y) n += arrow.bits[static_cast<std::size_t>(y * 4 + x)];
        return n;
    };
    EXPECT_EQ(columnHeight(0), 1);
    EXPECT_EQ(columnHeight(3), 7);

    // Left opens the submenu (forward in a mirrored menu), to the left of the first level.
    for (int i = 0; i < 3; ++i) {
        desktop->PressKey(VK_DOWN);
        Pump();
    }
    desktop->PressKey(VK_LEFT);
    Pump();
    ASSERT_EQ(menus.LevelCount(), 2);
    TRect sub{};
    GetWindowRect(menus.Level(1).window, &sub);
    EXPECT_EQ(sub.Right, outer.Left + 3);
    // Its items are mirrored too, without a bar: captions right-aligned.
    const TRect reportSlot = menus.Level(1).layout->slots.at(0).rect;
    const Ink report = WindowInk(menus.Level(1).window, reportSlot, Rgb(clHighlight));
    ASSERT_FALSE(report.bits.empty());
    EXPECT_LE(report.bounds.Right, reportSlot.Right - 2 - 16 - 2 - 4);
    EXPECT_GE(report.bounds.Right, reportSlot.Right - 2 - 16 - 2 - 4 - 3);
    // Right goes back.
    desktop->PressKey(VK_RIGHT);
    Pump();
    EXPECT_EQ(menus.LevelCount(), 1);
}

TEST_F(ScriptsTest, MirroredLayoutsRunFromTheRight) {
    TMainMenu bar(nullptr);
    bar.SetBiDiMode(bdRightToLeft);
    std::vector<TMenuItem*> items = {AddItem(bar.Items(), "One"), AddItem(bar.Items(), "Two")};
    const MenuLayout row = LayoutMenuBar(items, {{40, 19}, {50, 19}}, 300);
    EXPECT_EQ(row.slots[0].rect, Rect(260, 0, 300, 19));
    EXPECT_EQ(row.slots[1].rect, Rect(210, 0, 260, 19));
    // Columns of a popup: the first on the right, a bar break's line between them.
    TPopupMenu popup(nullptr);
    popup.SetBiDiMode(bdRightToLeft);
    std::vector<TMenuItem*> column = {AddItem(popup.Items(), "A"), AddItem(popup.Items(), "B")};
    column[1]->SetBreak(mbBarBreak);
    const MenuLayout level = LayoutMenuLevel(column, {{100, 20}, {80, 20}});
    EXPECT_EQ(level.size, (TSize{184, 20}));
    EXPECT_EQ(level.slots[0].rect, Rect(84, 0, 184, 20));
    EXPECT_EQ(level.slots[1].rect, Rect(0, 0, 80, 20));
    ASSERT_EQ(level.dividers.size(), 1u);
    EXPECT_EQ(level.dividers[0], Rect(81, 0, 83, 20));
}

TEST_F(ScriptsTest, AFormsReadingOrderReachesItsMenus) {
    auto* form = new TForm(nullptr);
    std::unique_ptr<TForm> owned(form);
    auto* follows = new TKvBarPopupMenu(form);
    auto* own = new TKvBarPopupMenu(form);
    own->SetParentBiDiMode(false);
    form->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(follows->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(own->BiDiMode(), bdLeftToRight);
    EXPECT_TRUE(IsMirroredMenu(follows));
    follows->SetBiDiMode(bdRightToLeftReadingOnly);
    EXPECT_FALSE(IsMirroredMenu(follows)) << "only bdRightToLeft mirrors";
}

struct DensityCase {
    int ppi;
    int fontHeight;
};

class DensityTest : public ::testing::TestWithParam<DensityCase> {
protected:
    std::unique_ptr<Desktop> desktop = [] {
        DesktopOptions o;
        o.pixelsPerInch = GetParam().ppi;
        return CreateHeadlessDesktop(o);
    }();
    void SetUp() override { InitKvLayeredWindows(); }
    void TearDown() override {
        if (MenuSystem* menus = MenuSystem::Instance()) menus->CloseAll();
        desktop->ProcessMessages();
    }
};

TEST_P(DensityTest, ABarPopupGrowsWithTheScreen) {
    const DensityCase c = GetParam();
    TKvBarPopupMenu menu(nullptr);
    menu.Bar()->SetWidth(24);
    AddItem(menu.Items(), "&New");
    AddItem(menu.Items(), "-");
    AddItem(menu.Items(), "Open " + kHebrew);
    menu.Items()->Items(0)->SetChecked(true);
    menu.Popup(50, 50);
    desktop->ProcessMessages();
    MenuSystem& menus = MenuSystem::Get();
    ASSERT_EQ(menus.LevelCount(), 1);
    const HWND window = menus.Level(0).window;
    auto slot = [&](int i) { return menus.Level(0).layout->slots.at(static_cast<std::size_t>(i)).rect; };

    // The system menu font is 8 points at the screen's density; the component's own font too.
    TFont system;
    ApplySystemMenuFont(&system);
    EXPECT_EQ(system.Height(), c.fontHeight);
    EXPECT_EQ(menu.MenuFont()->Height(), c.fontHeight);
    EXPECT_EQ(MenuMetrics::FontHeight(), c.fontHeight);

    // Item heights: max(17, text cell + 4) at 96, 17 growing with the density; the separator
    // 12 as the bar menu sets it, growing with the density too.
    const HDC dc = GetDC(window);
    TCanvas canvas;
    canvas.SetHandle(dc);
    ApplySystemMenuFont(canvas.Font());
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas.Handle(), &tm);
    canvas.SetHandle(0);
    ReleaseDC(window, dc);
    const int itemHeight = std::max(MulDiv(17, c.ppi, 96), static_cast<int>(tm.tmHeight) + 4);
    EXPECT_EQ(slot(0).Height(), itemHeight) << c.ppi;
    const int separatorHeight = MulDiv(12, c.ppi, 96);
    EXPECT_EQ(slot(1).Height(), separatorHeight);
    EXPECT_EQ(slot(2).Height(), itemHeight) << c.ppi;
    // The bar keeps its width in pixels; the window holds the items and the 3-pixel borders.
    TRect client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.Height(), 2 * itemHeight + separatorHeight);
    const int room = 24 + menu.Bar()->Space();
    EXPECT_NE(WindowPixel(window, 0, 2), Rgb(clMenu)) << "the bar";
    EXPECT_NE(WindowPixel(window, 23, 2), Rgb(clMenu)) << "the bar is 24 wide";
    EXPECT_EQ(WindowPixel(window, room + 1, 2), Rgb(clMenu));
    // The check mark grows with the density: sharp squares for a whole factor (2 at 192),
    // smooth edges in between colours for 1.5 at 144.
    const TRect first = slot(0);
    const int size = c.ppi >= 144 ? static_cast<int>(std::lround(7 * c.ppi / 96.0)) : 7;
    const TRect cell = Rect(first.Left + room, first.Top, first.Left + room + MulDiv(20, c.ppi, 96), first.Bottom);
    const Ink tick = WindowInk(window, cell, Rgb(clMenu));
    EXPECT_EQ(tick.bounds.Width(), size) << c.ppi;
    EXPECT_EQ(tick.bounds.Height(), size) << c.ppi;
    std::set<COLORREF> colours;
    const HDC cellDc = GetDC(window);
    for (int y = tick.bounds.Top; y < tick.bounds.Bottom; ++y)
        for (int x = tick.bounds.Left; x < tick.bounds.Right; ++x) colours.insert(GetPixel(cellDc, x, y));
    ReleaseDC(window, cellDc);
    EXPECT_EQ(colours.size() > 2, c.ppi == 144) << c.ppi << ": " << colours.size() << " colours";
}

INSTANTIATE_TEST_SUITE_P(Screens, DensityTest, ::testing::Values(DensityCase{96, -11}, DensityCase{144, -16}, DensityCase{192, -21}),
                         [](const ::testing::TestParamInfo<DensityCase>& info) { return std::to_string(info.param.ppi) + "dpi"; });

} // namespace
} // namespace vb::painttest
