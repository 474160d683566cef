// Menu window decoration on real window state: opacity, the region once per window with its
// marker, the shapes of each effect, the flat frame and its diagonals, and what is left alone.
#include "tests/components/PaintFixture.h"

#include "platform/forms/Form.h"

#include <memory>

namespace vb::painttest {
namespace {

// Opens menus on a headless desktop and reads back the state the decoration code leaves on their
// windows: the layered style and its alpha, the window region, the marker bit in GWL_USERDATA and
// the frame pixels. Some tests let ordinary painting reach the decoration code, others call
// ApplyMenuWindowAlpha and ApplyMenuWindowFrame directly on an open window to isolate one step.
// MenuEffects is shared by all menus, so the fixture clears it before and after each test.
// Settings that shape the region have to be made before the menu opens, because the region step
// runs once per window.
constexpr DWORD kLayered = WS_EX_LAYERED;

// The LONG is cast to DWORD so that the mask works on unsigned bits.
bool IsLayered(HWND window) { return (static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) & kLayered) != 0; }

// Returns -1 when the window has no layered attributes. That lies outside 0 to 255, so a failed
// read cannot be mistaken for a fully transparent window with alpha 0.
int Opacity(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!GetLayeredWindowAttributes(window, &key, &alpha, &flags)) return -1;
    return alpha;
}

// The window's region as a handle of our own, or 0 when it has none.
struct WindowRegion {
    // GetWindowRgn copies into a region that must already exist, so an empty one is created first.
    // ERROR means the window has no region; the helper region is then deleted and rgn becomes 0,
    // which the tests compare against.
    explicit WindowRegion(HWND window) : rgn(CreateRectRgn(0, 0, 0, 0)) {
        if (GetWindowRgn(window, rgn) == ERROR) {
            DeleteObject(rgn);
            rgn = 0;
        }
    }
    // The copy is deleted with the object. For a temporary such as WindowRegion(window).rgn that
    // is the end of the full expression, so the handle can be compared there but not kept.
    ~WindowRegion() {
        if (rgn) DeleteObject(rgn);
    }
    // Also answers false when there is no region at all, so a test expecting a point outside must
    // first make sure that rgn is not 0.
    bool Contains(int x, int y) const { return rgn && PtInRegion(rgn, x, y); }
    // The bounding box does not show cut corners: a region with two corners missing still has the
    // box (0, 0, W, H).
    TRect Box() const {
        TRect box{};
        GetRgnBox(rgn, &box);
        return box;
    }
    HRGN rgn;
};

struct DecorationTest : PaintDesktop {
    TKvBarPopupMenu popup{nullptr};
    IVelbrantIntf* intf = &popup;

    void SetUp() override {
        PaintDesktop::SetUp();
        MenuEffects = TMenuEffects{};
        for (const char* caption : {"Cut", "Copy", "Paste", "Delete"}) AddItem(popup.Items(), caption);
    }
    void TearDown() override {
        MenuEffects = TMenuEffects{};
        PaintDesktop::TearDown();
    }
};

TEST_F(DecorationTest, PopupOpacity) {
    ASSERT_TRUE(LayeredWindowsSupported());
    struct Case {
        int alpha;
        bool layered;
    };
    // 255 is the one value here that must leave the style off. 254 is the nearest value that needs
    // it, and 0 must count as a real opacity, not as unset.
    for (Case c : {Case{255, false}, Case{0, true}, Case{128, true}, Case{254, true}}) {
        SCOPED_TRACE(c.alpha);
        popup.SetMenuAlpha(static_cast<std::uint8_t>(c.alpha));
        // Each case gets a new window, since a window that is already layered keeps the opacity it
        // has.
        const HWND window = Open(popup);
        EXPECT_EQ(IsLayered(window), c.layered);
        if (c.layered) {
            EXPECT_EQ(Opacity(window), c.alpha);
        }
        CloseMenus();
    }
}

// The popup asks for 50 on a window that already carries 200, and 200 must survive: the routine
// sets an opacity only where it adds the style itself.
TEST_F(DecorationTest, ALayeredWindowKeepsItsOpacity) {
    const HWND window = Open(popup);
    // The style has to be there first, because SetLayeredWindowAttributes fails on a window
    // without it.
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) | kLayered));
    SetLayeredWindowAttributes(window, 0, 200, LWA_ALPHA);
    popup.SetMenuAlpha(50);
    ApplyMenuWindowAlpha(intf, window);
    EXPECT_TRUE(IsLayered(window));
    EXPECT_EQ(Opacity(window), 200);
    // Window 0 is nothing to decorate.
    EXPECT_NO_THROW(ApplyMenuWindowAlpha(intf, 0));
    EXPECT_NO_THROW(ApplyMenuWindowFrame(intf, 0));
}

// The menu is opened before designing is switched on, so the first paint leaves an undecorated
// window. The two direct calls then show which step still acts.
TEST_F(DecorationTest, DesigningStillGetsOpacityButNoRegionOrFrame) {
    const HWND window = Open(popup);
    // Taken before the settings change, as the reference for the corner that a flat frame would
    // paint in the shadow colour.
    const TColor corner = WindowPixel(window, 0, 0, true);
    popup.SetDesigning(true);
    popup.SetFlatMenu(true);
    popup.SetMenuAlpha(100);
    ApplyMenuWindowAlpha(intf, window);
    ApplyMenuWindowFrame(intf, window);
    EXPECT_TRUE(IsLayered(window));
    EXPECT_EQ(Opacity(window), 100);
    EXPECT_EQ(WindowRegion(window).rgn, 0u);
    // The marker stays clear as well, so the region step was left out altogether rather than run
    // without a result.
    EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), 0);
    EXPECT_EQ(WindowPixel(window, 0, 0, true), corner);
}

TEST_F(DecorationTest, FlatMenuFalseTouchesNothing) {
    const HWND window = Open(popup);
    // A value with the lowest bit clear: both a set marker and a lost foreign bit would change it.
    SetWindowLongA(window, GWL_USERDATA, 0x40);
    const TSize size = OuterSize(window);
    std::vector<TColor> edge;
    // The whole top row is recorded, so a frame line that covers only part of the edge would show
    // up too.
    for (int x = 0; x < size.cx; ++x) edge.push_back(WindowPixel(window, x, 0, true));
    ApplyMenuWindowFrame(intf, window);
    EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), 0x40);
    EXPECT_EQ(WindowRegion(window).rgn, 0u);
    for (int x = 0; x < size.cx; ++x) EXPECT_EQ(WindowPixel(window, x, 0, true), edge[static_cast<std::size_t>(x)]);
}

struct RegionCase {
    const char* name;
    TMenuEffects effects;
    // Points relative to the window's outer size (W, H) and whether the region holds them.
    std::vector<std::tuple<int, int, int, int, bool>> points; // x + W*wx, y + H*hy, expected
    TRect box;                                                // offsets added to (0, 0, W, H)
};

TEST_F(DecorationTest, RegionShapesForEachEffect) {
    // The cut takes the top-right and bottom-left corners: (W - 1, 0) and (W - 2, 1) are outside,
    // while (W - 13, 0) and (W - 1, 13) are inside. The shadow adds 4 pixels to the right and
    // below, so (W + 3, H + 3) is inside and (W + 4, H + 4) outside. Its strips start below the
    // top and right of the left edge: (W + 1, 2) is still outside, (W + 1, 5) inside.
    const RegionCase cases[] = {
        {"rectangle", {}, {{0, 0, 0, 0, true}, {-1, 1, -1, 1, true}, {0, 1, 0, 1, false}, {-1, 1, 0, 0, true}},
         {0, 0, 0, 0}},
        {"cut corners",
         {meCutCorners},
         {{0, 0, 0, 0, true}, {-1, 1, -1, 1, true}, {-1, 1, 0, 0, false}, {-2, 1, 1, 0, false}, {0, 0, -1, 1, false},
          {1, 0, -2, 1, false}, {-1, 1, 13, 0, true}, {13, 0, -1, 1, true}, {-13, 1, 0, 0, true}},
         {0, 0, 0, 0}},
        {"drop shadow",
         {meDropShadow},
         {{0, 0, 0, 0, true}, {3, 1, 3, 1, true}, {4, 1, 4, 1, false}, {1, 1, 2, 0, false}, {1, 1, 5, 0, true},
          {2, 0, 1, 1, false}, {5, 0, 1, 1, true}},
         {0, 0, 4, 4}},
        {"both",
         {meCutCorners, meDropShadow},
         {{0, 0, 0, 0, true}, {-1, 1, 0, 0, false}, {3, 1, 3, 1, true}, {3, 1, 5, 0, false}, {2, 0, 1, 1, false},
          {3, 1, -1, 1, true}},
         {0, 0, 4, 4}},
    };
    // Without the flat setting the frame routine leaves the window alone, and there would be no
    // region to look at.
    popup.SetFlatMenu(true);
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before opening, since the first paint fixes the region for the life of the window.
        MenuEffects = c.effects;
        const HWND window = Open(popup);
        const TSize size = OuterSize(window);
        EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA) & 1, 1);
        WindowRegion region(window);
        // Contains is false for a missing region, so without this stop the outside points would
        // pass for the wrong reason.
        ASSERT_NE(region.rgn, 0u);
        for (auto [x, wx, y, hy, inside] : c.points) {
            // The factor picks the edge to count from. With W = 100 the entry {-13, 1, 0, 0}
            // becomes the point (87, 0).
            const int px = x + wx * size.cx, py = y + hy * size.cy;
            EXPECT_EQ(region.Contains(px, py), inside) << "point " << px << "," << py << " of " << size.cx << "x"
                                                       << size.cy;
        }
        EXPECT_EQ(region.Box(), Rect(c.box.Left, c.box.Top, size.cx + c.box.Right, size.cy + c.box.Bottom));
        CloseMenus();
    }
}

// Pixels of the flat frame in window coordinates: (x, y) relative to the corner picked by the
// signs, and the colour there.
struct FramePixel {
    int x, fromRight, y, fromBottom;
    TColor color;
};

// Reads through the window DC, whose origin is the outer corner, not the client area. Rgb turns
// system colours such as clBtnShadow into the plain colour that GetPixel returns.
void ExpectFrame(HWND window, const std::vector<FramePixel>& pixels) {
    const TSize size = OuterSize(window);
    for (const FramePixel& p : pixels) {
        const int x = p.fromRight ? size.cx - p.x : p.x;
        const int y = p.fromBottom ? size.cy - p.y : p.y;
        EXPECT_EQ(WindowPixel(window, x, y, true), Rgb(p.color)) << "pixel " << x << "," << y;
    }
}

// A shadow line one pixel wide on the outermost edge, with a face-coloured line directly inside
// it. {2, 1, 2, 1} is the pixel (W - 2, H - 2), the inner line's bottom-right corner.
const std::vector<FramePixel> kOutlines = {
    {0, 0, 0, 0, clBtnShadow}, {1, 1, 0, 0, clBtnShadow}, {1, 1, 1, 1, clBtnShadow}, {0, 0, 1, 1, clBtnShadow},
    {40, 0, 0, 0, clBtnShadow}, {0, 0, 20, 0, clBtnShadow}, {1, 0, 1, 0, clBtnFace}, {2, 1, 2, 1, clBtnFace},
    {40, 0, 1, 0, clBtnFace}, {2, 1, 20, 0, clBtnFace},
};

// The top-right outer diagonal starts at (W - 13, 0) and goes one down for each step right, which
// puts (W - 7, 6) on it. The pixels one and two rows further in, (W - 7, 7) and (W - 8, 7), are
// face-coloured. The bottom-left cut follows the same slope from (0, H - 12) through (6, H - 6).
const std::vector<FramePixel> kDiagonals = {
    // The outer diagonal and the two inner ones at the top-right cut...
    {7, 1, 6, 0, clBtnShadow}, {13, 1, 0, 0, clBtnShadow}, {7, 1, 7, 0, clBtnFace}, {8, 1, 7, 0, clBtnFace},
    // ...and at the bottom-left cut.
    {6, 0, 6, 1, clBtnShadow}, {0, 0, 12, 1, clBtnShadow}, {7, 0, 6, 1, clBtnFace}, {7, 0, 7, 1, clBtnFace},
};

TEST_F(DecorationTest, FlatFrameOutlines) {
    popup.SetFlatMenu(true);
    const HWND window = Open(popup);
    ExpectFrame(window, kOutlines);
    // No diagonals without cut corners: those pixels are the menu's own.
    const TSize size = OuterSize(window);
    EXPECT_NE(WindowPixel(window, size.cx - 7, 6, true), Rgb(clBtnShadow));
}

TEST_F(DecorationTest, CutCornersPaintTheDiagonals) {
    popup.SetFlatMenu(true);
    MenuEffects = TMenuEffects{meCutCorners};
    const HWND window = Open(popup);
    ExpectFrame(window, kDiagonals);
}

TEST_F(DecorationTest, ALaterEffectsChangeKeepsTheRegionButRedrawsTheLines) {
    popup.SetFlatMenu(true);
    const HWND window = Open(popup);
    const TSize size = OuterSize(window);
    EXPECT_TRUE(WindowRegion(window).Contains(size.cx - 1, 0));

    MenuEffects = TMenuEffects{meCutCorners, meDropShadow};
    // Hovering an item repaints it, and with it the frame.
    TRect outer{};
    GetWindowRect(window, &outer);
    const TRect slot = SlotRect(1);
    TPoint p{slot.Left + 40, slot.Top + 3};
    ClientToScreen(window, &p);
    desktop->MoveMouse(p.X, p.Y);
    Pump();
    WindowRegion region(window);
    EXPECT_TRUE(region.Contains(size.cx - 1, 0));
    EXPECT_FALSE(region.Contains(size.cx + 2, size.cy + 2));
    ExpectFrame(window, kDiagonals);
}

TEST_F(DecorationTest, RegionStepRunsOncePerWindowAndKeepsOtherUserDataBits) {
    popup.SetFlatMenu(true);
    const HWND window = Open(popup);
    SetWindowRgn(window, 0, TRUE); // if the step ran again it would put a region back
    // Bit 1 says the region step is done, and 0x10 stands for somebody else's data. The region
    // removed above must therefore stay away.
    SetWindowLongA(window, GWL_USERDATA, 0x10 | 1);
    ApplyMenuWindowFrame(intf, window);
    EXPECT_EQ(WindowRegion(window).rgn, 0u);
    EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), 0x11);
    // The frame is painted again at the full outer size.
    ExpectFrame(window, kOutlines);

    // A window without the marker gets the region, and the other bits stay.
    SetWindowLongA(window, GWL_USERDATA, 0x10);
    ApplyMenuWindowFrame(intf, window);
    EXPECT_NE(WindowRegion(window).rgn, 0u);
    // The marker is added with the other bits kept: 0x10 becomes 0x11.
    EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), 0x11);
}

TEST_F(DecorationTest, NoHandleOutlivesAFlatMenu) {
    popup.SetFlatMenu(true);
    MenuEffects = TMenuEffects{meCutCorners, meDropShadow};
    const GdiCounts start = GdiObjectCounts();
    Open(popup);
    CloseMenus();
    // What stays is the kept bar buffer with its canvas.
    const GdiCounts kept = GdiObjectCounts();

    const HWND window = Open(popup);
    const GdiCounts open = GdiObjectCounts();
    EXPECT_EQ(open.dc, kept.dc);
    EXPECT_EQ(open.font, kept.font);
    EXPECT_LE(open.region, kept.region + 1); // at most the window's own region
    // Painting again in the same window adds nothing.
    ApplyMenuWindowFrame(intf, window);
    EXPECT_EQ(GdiObjectCounts(), open);
    CloseMenus();
    EXPECT_EQ(GdiObjectCounts(), kept);
    popup.FreeDoubleBuffer();
    EXPECT_EQ(GdiObjectCounts(), start);
}

// The item draws itself, so the handler calls the public routines, which get only the item and the
// canvas and have to find the menu and its window from them.
TEST_F(DecorationTest, ApplicationDrawnItemsDecorateThroughThePublicRoutines) {
    TKvBarPopupMenu custom(nullptr);
    custom.SetFlatMenu(true);
    custom.SetMenuAlpha(90);
    TMenuItem* item = AddItem(custom.Items(), "Custom");
    int paints = 0;
    item->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
        [&](TObject* sender, TCanvas* canvas, TRect r, TOwnerDrawState) {
            ++paints;
            UpdateMenuWindowFrame(static_cast<TMenuItem*>(sender), canvas);
            UpdateMenuWindowAlpha(static_cast<TMenuItem*>(sender), canvas);
            canvas->Brush()->SetColor(clYellow);
            canvas->FillRect(r);
        }));
    const HWND window = Open(custom);
    // Without a call of the handler the checks below would say nothing about the public routines.
    EXPECT_GT(paints, 0);
    EXPECT_TRUE(IsLayered(window));
    EXPECT_EQ(Opacity(window), 90);
    EXPECT_NE(WindowRegion(window).rgn, 0u);
    ExpectFrame(window, kOutlines);
    // An item of a plain menu is outside the routines' contract: nothing happens.
    TPopupMenu plain(nullptr);
    TMenuItem* other = AddItem(plain.Items(), "Plain");
    TBitmap bitmap(10, 10);
    EXPECT_NO_THROW(UpdateMenuWindowFrame(other, bitmap.Canvas()));
    EXPECT_NO_THROW(UpdateMenuWindowAlpha(other, bitmap.Canvas()));
}

// The form is declared before the menu, so the menu is destroyed while the form still exists.
struct MainMenuDecorationTest : DecorationTest {
    TForm form{nullptr};
    TKvBarMainMenu mainMenu{nullptr};
    IVelbrantIntf* mainIntf = &mainMenu;

    void SetUp() override {
        DecorationTest::SetUp();
        TMenuItem* file = AddItem(mainMenu.Items(), "&File");
        AddItem(file, "Open");
        AddItem(file, "Save");
        AddItem(mainMenu.Items(), "&Edit");
        // The menu is built in code, so Loaded is called by hand once the items are there and
        // before the form receives the menu.
        mainMenu.Loaded();
        form.SetBounds(50, 50, 400, 300);
        form.SetMenu(&mainMenu);
        form.Show();
        Pump();
    }
    // Opens the list under the first bar item, "&File". Returns 0 if no level opened, which the
    // tests rule out before they use the window.
    HWND OpenDropDown() {
        MenuSystem::Get().OpenBarItem(form.Handle(), 0, false);
        Pump();
        return TopWindow();
    }
};

// The alpha of 100 is set before opening and still must not make the drop-down layered, unlike a
// popup with the same setting.
TEST_F(MainMenuDecorationTest, DropDownsStayOpaque) {
    mainMenu.SetMenuAlpha(100);
    const HWND window = OpenDropDown();
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(IsLayered(window));
    // A layered drop-down loses the style when one of its items is painted.
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) | kLayered));
    SetLayeredWindowAttributes(window, 0, 60, LWA_ALPHA);
    ApplyMenuWindowAlpha(mainIntf, window);
    EXPECT_FALSE(IsLayered(window));
}

TEST_F(MainMenuDecorationTest, TheFormLosesTheLayeredStyleWhenItsBarItemsPaint) {
    const HWND formWindow = form.Handle();
    // Bar items are painted in the form's own window, so for them the window to decorate is the
    // form itself.
    EXPECT_EQ(mainMenu.WindowHandle(), formWindow);
    SetWindowLongA(formWindow, GWL_EXSTYLE,
                   static_cast<LONG>(static_cast<DWORD>(GetWindowLongA(formWindow, GWL_EXSTYLE)) | kLayered));
    SetLayeredWindowAttributes(formWindow, 0, 120, LWA_ALPHA);
    // Repaints the bar, and with it the bar items, whose painting is what removes the style.
    DrawMenuBar(formWindow);
    Pump();
    EXPECT_FALSE(IsLayered(formWindow));
}

TEST_F(MainMenuDecorationTest, DropDownsLoseTheirRegionAndTheFormIsLeftAlone) {
    mainMenu.SetFlatMenu(true);
    MenuEffects = TMenuEffects{meCutCorners};
    const HWND formWindow = form.Handle();
    const TColor formCorner = WindowPixel(formWindow, 0, 0, true);
    const HWND window = OpenDropDown();
    ASSERT_NE(window, formWindow);
    EXPECT_EQ(WindowRegion(window).rgn, 0u);
    EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA) & 1, 1);
    // The frame and even the diagonals are painted on drop-downs.
    ExpectFrame(window, kOutlines);
    ExpectFrame(window, kDiagonals);

    // A region that a drop-down carried is taken away.
    SetWindowRgn(window, CreateRectRgn(0, 0, 5, 5), TRUE);
    SetWindowLongA(window, GWL_USERDATA, 0);
    ApplyMenuWindowFrame(mainIntf, window);
    EXPECT_EQ(WindowRegion(window).rgn, 0u);

    // The form's own window: no region, no marker, no frame.
    ApplyMenuWindowFrame(mainIntf, formWindow);
    EXPECT_EQ(WindowRegion(formWindow).rgn, 0u);
    EXPECT_EQ(GetWindowLongA(formWindow, GWL_USERDATA), 0);
    EXPECT_EQ(WindowPixel(formWindow, 0, 0, true), formCorner);
}


// ---- Frame details ----

struct CornerPixel {
    const char* what;
    int x, fromRight, y, fromBottom;
    TColor color;
};

struct FrameDetailTest : PaintDesktop {
    TKvBarPopupMenu popup{nullptr};

    void SetUp() override {
        PaintDesktop::SetUp();
        MenuEffects = TMenuEffects{};
        for (const char* caption : {"Cut", "Copy", "Paste", "Delete"}) AddItem(popup.Items(), caption);
        popup.SetFlatMenu(true);
    }
    void TearDown() override {
        MenuEffects = TMenuEffects{};
        PaintDesktop::TearDown();
    }
};

TEST_F(FrameDetailTest, DiagonalsStopBeforeTheirEndPointsAndLieOverTheOutlines) {
    MenuEffects = TMenuEffects{meCutCorners};
    const HWND window = Open(popup);
    const TSize size = OuterSize(window);
    const CornerPixel cases[] = {
        // Each line is drawn from its start to just before its end point.
        {"inner top-right line, end point", 1, 1, 13, 0, clBtnShadow},
        {"second top-right line, end point", 1, 1, 14, 0, clBtnShadow},
        {"inner bottom-left line, end point", 12, 0, 1, 1, clBtnShadow},
        {"second bottom-left line, end point", 13, 0, 1, 1, clBtnShadow},
        {"inner top-right line, last pixel", 2, 1, 12, 0, clBtnFace},
        {"second top-right line, last pixel", 2, 1, 13, 0, clBtnFace},
        {"inner bottom-left line, last pixel", 11, 0, 2, 1, clBtnFace},
        {"second bottom-left line, last pixel", 12, 0, 2, 1, clBtnFace},
        // The outer lines are painted over the inner outline.
        {"outer top-right line on the inner outline", 2, 1, 11, 0, clBtnShadow},
        {"outer top-right line on the inner top row", 12, 1, 1, 0, clBtnShadow},
        {"outer bottom-left line on the inner outline", 1, 0, 11, 1, clBtnShadow},
        {"outer bottom-left line on the inner bottom row", 10, 0, 2, 1, clBtnShadow},
        // The square corners keep the plain outlines.
        {"top-left corner", 0, 0, 0, 0, clBtnShadow},
        {"top-left inner corner", 1, 0, 1, 0, clBtnFace},
        {"bottom-right corner", 1, 1, 1, 1, clBtnShadow},
        {"bottom-right inner corner", 2, 1, 2, 1, clBtnFace},
    };
    for (const CornerPixel& c : cases) {
        const int x = c.fromRight ? size.cx - c.x : c.x;
        const int y = c.fromBottom ? size.cy - c.y : c.y;
        EXPECT_EQ(WindowPixel(window, x, y, true), Rgb(c.color)) << c.what << " at " << x << "," << y;
    }
}


// The frame comes after the bar slice of every item: where the diagonal of a cut corner crosses a
// right-hand bar in the client area, the line shows, also after the item under it repaints.
TEST_F(FrameDetailTest, TheFrameIsPaintedOverTheBarSliceOfEachItem) {
    MenuEffects = TMenuEffects{meCutCorners};
    popup.Bar()->SetSide(sRight);
    popup.Bar()->SetGradientStart(clRed);
    popup.Bar()->SetGradientEnd(clRed);
    const HWND window = Open(popup);
    const TSize size = OuterSize(window);
    TRect client{};
    GetClientRect(window, &client);
    TPoint origin{0, 0};
    ClientToScreen(window, &origin);
    TRect outer{};
    GetWindowRect(window, &outer);
    const int border = origin.X - outer.Left;
    ASSERT_GT(border, 0);
    ASSERT_LT(border, 12);

    auto expectDiagonalOverBar = [&](const char* when) {
        SCOPED_TRACE(when);
        // A pixel of the outer and of the inner diagonal inside the client area, and one beside
        // them that only the bar paints.
        const int k = border + 1;
        EXPECT_EQ(WindowPixel(window, size.cx - 13 + k, k, true), Rgb(clBtnShadow));
        EXPECT_EQ(WindowPixel(window, size.cx - 13 + k, 1 + k, true), Rgb(clBtnFace));
        EXPECT_EQ(WindowPixel(window, size.cx - 14 + k, 1 + k, true), Rgb(clBtnFace));
        EXPECT_EQ(WindowPixel(window, size.cx - 16 + k, 1 + k, true), clRed);
    };
    expectDiagonalOverBar("after opening");

    // Hovering the first item repaints it, and with it its slice of the bar.
    const TRect first = SlotRect(0);
    TPoint p{first.Left + 10, first.Top + first.Height() / 2};
    ClientToScreen(window, &p);
    desktop->MoveMouse(p.X, p.Y);
    Pump();
    expectDiagonalOverBar("after the first item repainted");
}

} // namespace
} // namespace vb::painttest
