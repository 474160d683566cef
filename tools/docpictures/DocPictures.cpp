/*
 * Renders documentation pictures of menus and controls by running the real components on headless
 * desktops and cutting the interesting part out of a screenshot. RenderPicture looks a file name
 * up in a table of scene functions; a scene creates a desktop, then an application and its forms,
 * opens a menu or shows a form, and measures it on screen. Cut takes that rectangle with a margin,
 * and SideBySide joins the cuts when a picture has several. The order within a scene matters:
 * desktop before application, menu open before it is measured and captured. Open menus are reached
 * through the shared MenuSystem::Get().
 */
#include "tools/docpictures/DocPictures.h"

#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/SystemLook.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/menus/MenuSystem.h"
#include "drive/testing/MenuTesting.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"
#include "tools/sample/SampleForm.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace vb::docpictures {

namespace {
constexpr int kGap = 8;    // between the menus of one picture
constexpr int kMargin = 6; // around each menu: room for a drop shadow, and the desktop behind cut corners

using Setup = std::function<void(TKvBarPopupMenu&)>;

// R is in screen coordinates with Right and Bottom exclusive. Callers pass rectangles already
// grown by kMargin, which may reach past the screen, so R is clamped before any row is read. A
// left edge of 3 grown by 6 becomes -3 and is cut at 0, so that side simply gets a narrower
// margin.
Surface Cut(const Surface& Screen, TRect R) {
    R.Left = std::max(R.Left, 0);
    R.Top = std::max(R.Top, 0);
    R.Right = std::min(R.Right, Screen.Width());
    R.Bottom = std::min(R.Bottom, Screen.Height());
    Surface out(R.Right - R.Left, R.Bottom - R.Top);
    // Output rows start at 0, hence y - R.Top: with R.Top 14, screen row 14 lands in row 0.
    for (int y = R.Top; y < R.Bottom; ++y)
        std::copy(Screen.Row(y) + R.Left, Screen.Row(y) + R.Right, out.Row(y - R.Top));
    return out;
}

// The rectangle is in screen coordinates, which is what lets Cut use it directly on a desktop
// screenshot.
TRect WindowRect(HWND Window) {
    TRect r{};
    GetWindowRect(Window, &r);
    return r;
}

// Needs an open menu, since it reads the window from the menu system's level. The scenes all use
// level 0, the first menu of the open chain, so submenus would not be included in the cut.
TRect OpenMenuRect(int Level = 0) { return WindowRect(MenuSystem::Get().Level(Level).window); }

// Joins the parts from left to right, aligned at the top. Parts must not be empty, because the
// background colour is read from the first one.
Surface SideBySide(const std::vector<Surface>& Parts) {
    int width = 0, height = 0;
    for (const Surface& part : Parts) {
        // The gap is added only once something stands to the left. Parts 100, 120 and 90 wide give
        // 100, then 228, then 326.
        width += part.Width() + (width ? kGap : 0);
        height = std::max(height, part.Height());
    }
    // The whole picture starts in this colour, so the gaps and the space under shorter parts need
    // no drawing of their own. It relies on the corner pixel lying in the margin around the first
    // menu and not in the menu itself.
    Surface out(width, height, Parts.front().At(0, 0)); // the desktop's colour
    int x = 0;
    for (const Surface& part : Parts) {
        for (int y = 0; y < part.Height(); ++y) std::copy(part.Row(y), part.Row(y) + part.Width(), out.Row(y) + x);
        x += part.Width() + kGap;
    }
    return out;
}

// The items every bar popup of the component pictures shows.
void AddStandardItems(TKvBarPopupMenu& Menu) {
    // Popup calls this before the scene's setup, so a setup can still replace the caption, as
    // BarCaption does, or empty it, as BarPicturePlacement does.
    Menu.Bar()->BarCaption()->SetCaption("Velbrant");
    Menu.AddItem("&Open...", "Ctrl+O");
    Menu.AddItem("&Save", "Ctrl+S");
    Menu.AddItem("Save &As...");
    // The separator gets a caption so that the Separators scene has text to show in the ssCaption
    // style.
    Menu.AddSeparator("Clipboard");
    Menu.AddItem("Cu&t", "Ctrl+X");
    Menu.AddItem("&Copy", "Ctrl+C");
    Menu.AddItem("&Paste", "Ctrl+V");
}

// One bar popup on a desktop of its own, the standard items, Setup applied, cut out.
Surface Popup(const Setup& Build, TMenuEffects Effects = {}) {
    // Declared before app so that it is destroyed after it: the application and its form never
    // outlive the desktop they were made on. The form is not shown, so the popup stands on the
    // bare desktop.
    auto desktop = CreateHeadlessDesktop({.width = 320, .height = 240});
    // Has to follow the creation of the desktop, because the setting belongs to the current one. A
    // fresh desktop for each popup keeps one picture's effects out of the next.
    MenuEffects = Effects; // the desktop's own, gone with it
    TApplication app;
    auto* menu = new TKvBarPopupMenu(new TForm(&app));
    AddStandardItems(*menu);
    Build(*menu);
    testing::PopupMenuAt(menu, 20, 20);
    return Cut(desktop->Screenshot(), InflateRect(OpenMenuRect(), kMargin, kMargin));
}

// Each setup runs on its own desktop, and the order of Setups is the order in the picture. All of
// them get the same Effects; a scene that varies them calls Popup itself, as FlatFrame does.
Surface Popups(const std::vector<Setup>& Setups, TMenuEffects Effects = {}) {
    std::vector<Surface> parts;
    for (const Setup& setup : Setups) parts.push_back(Popup(setup, Effects));
    return SideBySide(parts);
}


Surface BarGradient() {
    return Popups({
        [](TKvBarPopupMenu& m) {
            m.Bar()->SetGradientStart(clNavy);
            m.Bar()->SetGradientEnd(clAqua);
        },
        [](TKvBarPopupMenu& m) {
            m.Bar()->SetGradientStart(clMaroon);
            m.Bar()->SetGradientEnd(clYellow);
            m.Bar()->SetBorder(clBlack);
        },
        [](TKvBarPopupMenu& m) {
            // Equal start and end colours give a plain bar, here moved to the right side of the
            // menu.
            m.Bar()->SetGradientStart(clGreen);
            m.Bar()->SetGradientEnd(clGreen);
            m.Bar()->SetSide(sRight);
        },
    });
}

Surface BarBackPicture() {
    auto back = [](TDrawStyle style, std::unique_ptr<TBitmap> picture) {
        // Setup is a std::function, which needs a copyable callable, so the unique_ptr is turned
        // into a shared_ptr before it is captured. Copies of the setup then share one bitmap,
        // which lives until the last copy is gone, after Popups has rendered everything.
        return [style, picture = std::shared_ptr<TBitmap>(std::move(picture))](TKvBarPopupMenu& m) {
            m.Bar()->BarBackPicture()->SetPicture(picture.get());
            m.Bar()->BarBackPicture()->SetDrawStyle(style);
        };
    };
    return Popups({
        back(dsNormal, sample::MakeCheckerTile()),
        back(dsTile, sample::MakeCheckerTile()),
        back(dsStretch, sample::MakeEveningSkyPicture()),
    });
}

Surface BarCaption() {
    auto caption = [](TVertAlignment alignment, TDirection direction, bool copies) {
        // Captures by value because the setup runs later, when the parameters of the outer lambda
        // no longer exist.
        return [=](TKvBarPopupMenu& m) {
            TKvBarCaption* c = m.Bar()->BarCaption();
            c->SetCaption("Bar");
            c->SetAlignment(alignment);
            c->SetDirection(direction);
            if (copies) { // on a light bar, where the copies show
                m.Bar()->SetGradientStart(clSilver);
                m.Bar()->SetGradientEnd(clWhite);
                c->SetShadowColor(clBlack);
                c->SetHighlightColor(clNavy);
            }
        };
    };
    return Popups({
        caption(vaBottom, dDownToUp, false),
        caption(vaMiddle, dDownToUp, false),
        caption(vaTop, dDownToUp, false),
        caption(vaTop, dUpToDown, false),
        caption(vaBottom, dDownToUp, true),
    });
}

Surface Separators() {
    auto style = [](TSeparatorStyle s) { return [s](TKvBarPopupMenu& m) { m.Separators()->SetSeparatorStyle(s); }; };
    return Popups({style(ssNormal), style(ssShortLine), style(ssCaption)});
}

Surface FlatFrame() {
    auto flat = [](bool on) { return [on](TKvBarPopupMenu& m) { m.SetFlatMenu(on); }; };
    // Built by hand instead of through Popups, since only the third popup has the cut corners
    // effect.
    std::vector<Surface> parts;
    parts.push_back(Popup(flat(false)));
    parts.push_back(Popup(flat(true)));
    parts.push_back(Popup(flat(true), TMenuEffects{meCutCorners}));
    return SideBySide(parts);
}

// The three menus of the sample form: the tool popup, the main menu's first drop-down and the
// popup with caption separators.
Surface SampleMenus() {
    std::vector<Surface> parts;
    // The popups open on the bare desktop; the drop-down hangs from the form's menu bar.
    auto open = [&](bool showForm, const std::function<TRect(TForm&)>& show) {
        // Each call has its own desktop and form, so a menu left open by one part cannot appear in
        // the next. Only the cut pixels survive the call, in parts.
        auto desktop = CreateHeadlessDesktop({.width = 640, .height = 480});
        TApplication app;
        TForm* form = sample::BuildSampleForm(&app);
        if (showForm) form->Show();
        testing::PumpMessages();
        // Must come before the screenshot: show opens the menu and leaves it open, then returns
        // the area to cut.
        const TRect r = show(*form);
        parts.push_back(Cut(desktop->Screenshot(), InflateRect(r, kMargin, kMargin)));
    };
    open(false, [](TForm& form) {
        testing::PopupMenuAt(As<TPopupMenu>(form.FindComponent("ToolMenu")), 20, 20);
        testing::HoverMenuItem("mnuCopy");
        return OpenMenuRect();
    });
    open(true, [](TForm& form) {
        // Opens the first entry of the menu bar, counted from 0. The messages are pumped before an
        // item is hovered, so that work queued by the opening is done first.
        MenuSystem::Get().OpenBarItem(form.Handle(), 0, false);
        testing::PumpMessages();
        testing::HoverMenuItem("mnuOpen");
        // The form's title and menu bar above the drop-down.
        const TRect window = WindowRect(form.Handle());
        const TRect drop = OpenMenuRect();
        // The cut ends at the bottom of the drop-down, leaving out whatever of the form lies below
        // it. It is at least 200 pixels wide from the form's left edge: with the form at 10 and a
        // drop-down ending at 180, the right edge is 210 before the margin is added.
        return TRect{window.Left, window.Top, std::max(drop.Right, window.Left + 200), drop.Bottom};
    });
    open(false, [](TForm& form) {
        testing::PopupMenuAt(As<TPopupMenu>(form.FindComponent("SamplePopup")), 20, 20);
        return OpenMenuRect();
    });
    return SideBySide(parts);
}

// The sample form in one of the built-in schemes: its File drop-down open with an item selected,
// and the toolmenu (a checked item, caption separators) beside it.
Surface SchemeScene(const char* Name) {
    // Name must be one that BuiltInScheme knows, as its result is dereferenced without a test. The
    // five callers in Scenes pass fixed names.
    auto desktop = CreateHeadlessDesktop({.width = 640, .height = 400});
    SystemLook look;
    look.Colors = *BuiltInScheme(Name);
    // Set before the form is built, so the form and its menus are created under the scheme. Only
    // the colours differ from a default SystemLook.
    desktop->SetLook(look);
    TApplication app;
    TForm* form = sample::BuildSampleForm(&app);
    form->Show();
    testing::PumpMessages();
    MenuSystem::Get().OpenBarItem(form->Handle(), 0, false);
    testing::PumpMessages();
    testing::HoverMenuItem("mnuOpen");
    const TRect window = WindowRect(form->Handle());
    const TRect drop = OpenMenuRect();
    std::vector<Surface> parts;
    parts.push_back(Cut(desktop->Screenshot(),
                        InflateRect(TRect{window.Left, window.Top, std::max(drop.Right, window.Left + 200), drop.Bottom},
                                    kMargin, kMargin)));
    // The drop-down has to be gone before the second menu opens, so that level 0, and with it
    // OpenMenuRect, means the tool menu.
    MenuSystem::Get().CloseAll();
    testing::PumpMessages();
    // Opens 20 pixels to the right of the form on the same desktop. The margin takes 6 of them, so
    // 14 remain and the form does not show in this cut.
    testing::PopupMenuAt(As<TPopupMenu>(form->FindComponent("ToolMenu")), window.Right + 20, 20);
    testing::HoverMenuItem("mnuCopy");
    parts.push_back(Cut(desktop->Screenshot(), InflateRect(OpenMenuRect(), kMargin, kMargin)));
    return SideBySide(parts);
}

// MenuAlpha on a popup over a striped form: 255 (opaque), 200 and 128.
Surface Translucency() {
    std::vector<Surface> parts;
    // Popup shows no form, so this scene builds its own desktop each time, with a striped form
    // that gives the translucent menu something to let through. All three values fit the
    // std::uint8_t that SetMenuAlpha is given.
    for (int alpha : {255, 200, 128}) {
        auto desktop = CreateHeadlessDesktop({.width = 320, .height = 240});
        TApplication app;
        auto* backdrop = new TForm(&app);
        backdrop->SetBorderStyle(bsNone);
        backdrop->SetBounds(0, 0, 320, 240);
        const TColor stripes[] = {clRed, clYellow, clLime, clAqua, clBlue, clFuchsia};
        for (int i = 0; i < 6; ++i) {
            auto* stripe = new TPanel(backdrop);
            stripe->SetParent(backdrop);
            stripe->SetBevelOuter(bvNone);
            stripe->SetColor(stripes[i]);
            // Six stripes of 40 fill the 240 pixels of the form exactly; the last one runs from
            // 200 to 240. The missing border and bevels keep the colours unbroken.
            stripe->SetBounds(0, i * 40, 320, 40);
        }
        backdrop->Show();
        auto* menu = new TKvBarPopupMenu(backdrop);
        AddStandardItems(*menu);
        menu->SetMenuAlpha(static_cast<std::uint8_t>(alpha));
        testing::PopupMenuAt(menu, 20, 20);
        parts.push_back(Cut(desktop->Screenshot(), InflateRect(OpenMenuRect(), kMargin, kMargin)));
    }
    return SideBySide(parts);
}

// BarPicture's alignments and offsets: the emblem at the bottom centred (the default), at the
// top left, in the middle on the right, and at the bottom centred moved by OffsetX 4, OffsetY -20.
Surface BarPicturePlacement() {
    auto place = [](TVertAlignment vertical, THorzAlignment horizontal, int dx, int dy) {
        return [=](TKvBarPopupMenu& m) {
            // The wider bar gives the emblem room to move sideways, so that left, centre and right
            // can be told apart. The caption is emptied so that it does not share the bar with the
            // picture.
            m.Bar()->SetWidth(40);
            m.Bar()->BarCaption()->SetCaption("");
            TKvBarPicture* picture = m.Bar()->BarPicture();
            picture->SetPicture(sample::MakeEmblemPicture(24).get());
            picture->SetVertAlignment(vertical);
            picture->SetHorzAlignment(horizontal);
            picture->SetOffsetX(dx);
            picture->SetOffsetY(dy);
        };
    };
    return Popups({
        place(vaBottom, haCenter, 0, 0),
        place(vaTop, haLeft, 0, 0),
        place(vaMiddle, haRight, 0, 0),
        place(vaBottom, haCenter, 4, -20),
    });
}

// The draw-bar events: OnBeforeDrawBar paints its own bar and turns the default drawing off;
// OnAdvancedBeforeDrawBar leaves out the gradient (the picture and caption stay, on the
// component's colour); OnAfterDrawBar draws over the finished bar.
Surface DrawBarEvents() {
    return Popups({
        [](TKvBarPopupMenu& m) {
            m.SetOnBeforeDrawBar([](TObject*, TCanvas* ACanvas, TRect ARect, bool& DefaultDraw) {
                ACanvas->Brush()->SetColor(clTeal);
                ACanvas->FillRect(ARect);
                ACanvas->Brush()->SetColor(clYellow);
                // Bands 8 high, 16 apart, starting 4 below the top; the condition admits whole
                // bands only. In a bar from 0 to 100 they start at 4, 20, 36, 52, 68 and 84, and
                // the next, at 100, no longer fits.
                for (int y = ARect.Top + 4; y + 8 <= ARect.Bottom; y += 16)
                    ACanvas->FillRect(Rect(ARect.Left + 4, y, ARect.Right - 4, y + 8));
                // Without this the component would go on to draw its own bar over the one just
                // painted.
                DefaultDraw = false;
            });
        },
        [](TKvBarPopupMenu& m) {
            m.Bar()->BarPicture()->SetPicture(sample::MakeEmblemPicture(24).get());
            m.SetOnAdvancedBeforeDrawBar([](TObject*, TCanvas* ACanvas, TRect ARect, TBarParts& DrawParts) {
                ACanvas->Brush()->SetColor(clMaroon);
                ACanvas->FillRect(ARect);
                // The gradient would cover the maroon fill made here, so it is taken out of the
                // parts still to be drawn.
                DrawParts.Exclude(bpGradient);
            });
        },
        [](TKvBarPopupMenu& m) {
            // Runs once the bar is finished, so the cross lies on top of the gradient and caption
            // and nothing needs to be switched off.
            m.SetOnAfterDrawBar([](TObject*, TCanvas* ACanvas, TRect ARect) {
                ACanvas->Pen()->SetColor(clRed);
                ACanvas->Pen()->SetWidth(3);
                ACanvas->MoveTo(ARect.Left, ARect.Top);
                ACanvas->LineTo(ARect.Right, ARect.Bottom);
                ACanvas->MoveTo(ARect.Right, ARect.Top);
                ACanvas->LineTo(ARect.Left, ARect.Bottom);
            });
        },
    });
}

// UseSystemFont True (the items in the menu font the platform gives) and False with MenuFont
// Liberation Serif 10 pt italic, then DejaVu Sans 9 pt bold in maroon.
Surface MenuFonts() {
    auto font = [](const char* name, int height, TFontStyles style, TColor colour) {
        return [=](TKvBarPopupMenu& m) {
            // A negative height is the character height in pixels, as in Windows fonts. At 96 dots
            // per inch 10 pt is 10 * 96 / 72 = 13.3, hence -13, and 9 pt is exactly 12, hence -12.
            m.MenuFont()->SetName(name);
            m.MenuFont()->SetHeight(height);
            m.MenuFont()->SetStyle(style);
            m.MenuFont()->SetColor(colour);
            // MenuFont takes effect only with the system font turned off; the first popup's empty
            // setup leaves it on for comparison.
            m.SetUseSystemFont(false);
        };
    };
    return Popups({
        [](TKvBarPopupMenu&) {},
        font("Liberation Serif", -13, TFontStyles{fsItalic}, clWindowText),
        font("DejaVu Sans", -12, TFontStyles{fsBold}, clMaroon),
    });
}

// A form's main menu with the bar on the right of its first drop-down, built in code.
Surface MainMenuBar() {
    auto desktop = CreateHeadlessDesktop({.width = 480, .height = 320});
    TApplication app;
    auto* form = new TForm(&app);
    form->SetCaption("Main menu");
    form->SetBounds(10, 10, 300, 200);
    auto* menu = new TKvBarMainMenu(form);
    menu->Bar()->SetSide(sRight);
    menu->Bar()->SetGradientStart(clNavy);
    menu->Bar()->SetGradientEnd(clBlue);
    menu->Bar()->BarCaption()->SetCaption("File");
    menu->Bar()->BarCaption()->SetDirection(dUpToDown);
    menu->Bar()->BarCaption()->SetAlignment(vaTop);
    // AddItem returns the new item, which is how the drop-down entries are nested under it. File
    // is added first because the scene opens bar entry 0.
    TMenuItem* file = menu->AddItem("&File");
    file->AddItem("&New", "Ctrl+N");
    file->AddItem("&Open...", "Ctrl+O");
    file->AddItem("&Save", "Ctrl+S");
    file->AddSeparator();
    file->AddItem("E&xit", "Alt+F4");
    menu->AddItem("&Edit")->AddItem("&Copy", "Ctrl+C");
    menu->AddItem("&Help")->AddItem("&About");
    form->SetMenu(menu);
    form->Show();
    testing::PumpMessages();
    MenuSystem::Get().OpenBarItem(form->Handle(), 0, false);
    testing::PumpMessages();
    // These items are given no component name, so the item is found by its caption without the
    // ampersand, unlike mnuOpen in the sample form.
    testing::HoverMenuItem("Open...");
    const TRect window = WindowRect(form->Handle());
    const TRect drop = OpenMenuRect();
    // Takes in the form and the drop-down together: left and top come from the form, right and
    // bottom from whichever reaches further.
    return Cut(desktop->Screenshot(),
               InflateRect(TRect{window.Left, window.Top, std::max(drop.Right, window.Right), std::max(drop.Bottom, window.Bottom)},
                           kMargin, kMargin));
}

// The standard controls on a form: labels, an edit, a list box, check boxes, buttons, a panel.
Surface Controls() {
    auto desktop = CreateHeadlessDesktop({.width = 400, .height = 300});
    TApplication app;
    auto* form = new TForm(&app);
    form->SetCaption("Controls");
    form->SetPosition(poDesigned);
    // The width and height of 0 are placeholders. The client size set next determines the window's
    // size, so the controls have 330 by 190 to stand on whatever the frame and title take.
    form->SetBounds(10, 10, 0, 0);
    form->SetClientWidth(330);
    form->SetClientHeight(190);
    // Generic so that it returns the control's own type, which lets callers go on with SetText or
    // SetItems. The parent is set first, so the bounds are relative to the form's client area.
    auto place = [&](auto* control, int left, int top, int width, int height) {
        control->SetParent(form);
        control->SetBounds(left, top, width, height);
        return control;
    };
    place(new TLabel(form), 12, 14, 60, 13)->SetCaption("&Name:");
    place(new TEdit(form), 72, 10, 140, 21)->SetText("Velbrant");
    place(new TLabel(form), 12, 44, 60, 13)->SetCaption("&Menus:");
    auto* list = place(new TListBox(form), 72, 40, 140, 70);
    list->SetItems({"Popup menu", "Main menu", "Tool menu", "Caption separators", "Flat frame", "Translucent"});
    // Counted from 0, so this selects "Main menu".
    list->SetItemIndex(1);
    auto* bar = place(new TCheckBox(form), 72, 118, 140, 17);
    bar->SetCaption("Show the &bar");
    bar->SetChecked(true);
    place(new TCheckBox(form), 72, 138, 140, 17)->SetCaption("&Flat menus");
    auto* ok = place(new TButton(form), 236, 10, 80, 25);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    place(new TButton(form), 236, 42, 80, 25)->SetCaption("Cancel");
    auto* disabled = place(new TButton(form), 236, 74, 80, 25);
    disabled->SetCaption("&Apply");
    disabled->SetEnabled(false);
    auto* panel = place(new TPanel(form), 12, 160, 306, 24);
    panel->SetCaption("A panel");
    panel->SetBevelOuter(bvLowered);
    form->Show();
    testing::PumpMessages();
    return Cut(desktop->Screenshot(), InflateRect(WindowRect(form->Handle()), kMargin, kMargin));
}

// Built on first use and then kept. The values are plain function pointers, so SchemeScene, which
// takes an argument, is wrapped in lambdas without captures, and the unary plus converts each to a
// pointer. The keys have to match PictureNames.
const std::map<std::string, Surface (*)()>& Scenes() {
    static const std::map<std::string, Surface (*)()> scenes = {
        {"sample-menus.png", &SampleMenus},     {"bar-gradient.png", &BarGradient},
        {"bar-back-picture.png", &BarBackPicture}, {"bar-caption.png", &BarCaption},
        {"separators.png", &Separators},        {"flat-frame.png", &FlatFrame},
        {"translucency.png", &Translucency},    {"bar-picture.png", &BarPicturePlacement},
        {"main-menu-bar.png", &MainMenuBar},    {"draw-bar-events.png", &DrawBarEvents},
        {"menu-font.png", &MenuFonts},          {"controls.png", &Controls},
        {"scheme-classic.png", +[] { return SchemeScene("classic"); }},
        {"scheme-light.png", +[] { return SchemeScene("light"); }},
        {"scheme-dark.png", +[] { return SchemeScene("dark"); }},
        {"scheme-contrast-dark.png", +[] { return SchemeScene("contrast-dark"); }},
        {"scheme-contrast-light.png", +[] { return SchemeScene("contrast-light"); }},
    };
    return scenes;
}
} // namespace

// Written out separately from Scenes, whose map would give the names in alphabetical order. A new
// picture needs an entry in both: a name found only here makes RenderPicture throw, and one found
// only in Scenes is not listed.
std::vector<std::string> PictureNames() {
    return {"sample-menus.png", "bar-gradient.png", "bar-back-picture.png", "bar-caption.png", "separators.png",
            "flat-frame.png", "translucency.png", "bar-picture.png", "main-menu-bar.png", "draw-bar-events.png",
            "menu-font.png", "controls.png", "scheme-classic.png", "scheme-light.png", "scheme-dark.png",
            "scheme-contrast-dark.png", "scheme-contrast-light.png"};
}

// Name must match a key exactly, including ".png"; any other raises EInvalidOperation. The scene
// runs afresh on each call, as no picture is kept.
Surface RenderPicture(const std::string& Name) {
    const auto it = Scenes().find(Name);
    if (it == Scenes().end()) throw EInvalidOperation("There is no documentation picture named " + Name);
    return it->second();
}

// Gives the PNG as bytes in memory; storing them is left to the caller.
std::vector<std::uint8_t> EncodePicture(const Surface& Picture) { return EncodePng(Picture); }

} // namespace vb::docpictures
