#include "tools/docpictures/DocPictures.h"

#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gdi/Bitmap.h"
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

// MenuEffects belongs to the whole unit: a scene sets it and puts it back on every exit.
class EffectsScope {
public:
    explicit EffectsScope(TMenuEffects effects) : saved_(MenuEffects) { MenuEffects = effects; }
    ~EffectsScope() { MenuEffects = saved_; }
    EffectsScope(const EffectsScope&) = delete;
    EffectsScope& operator=(const EffectsScope&) = delete;

private:
    TMenuEffects saved_;
};

Surface Cut(const Surface& screen, TRect r) {
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, screen.Width());
    r.Bottom = std::min(r.Bottom, screen.Height());
    Surface out(r.Right - r.Left, r.Bottom - r.Top);
    for (int y = r.Top; y < r.Bottom; ++y)
        std::copy(screen.Row(y) + r.Left, screen.Row(y) + r.Right, out.Row(y - r.Top));
    return out;
}

TRect WindowRect(HWND window) {
    TRect r{};
    GetWindowRect(window, &r);
    return r;
}

TRect OpenMenuRect(int Level = 0) { return WindowRect(MenuSystem::Get().Level(Level).window); }

Surface SideBySide(const std::vector<Surface>& parts) {
    int width = 0, height = 0;
    for (const Surface& part : parts) {
        width += part.Width() + (width ? kGap : 0);
        height = std::max(height, part.Height());
    }
    Surface out(width, height, parts.front().At(0, 0)); // the desktop's colour
    int x = 0;
    for (const Surface& part : parts) {
        for (int y = 0; y < part.Height(); ++y) std::copy(part.Row(y), part.Row(y) + part.Width(), out.Row(y) + x);
        x += part.Width() + kGap;
    }
    return out;
}

// The items every bar popup of the component pictures shows.
void AddStandardItems(TKvBarPopupMenu& menu) {
    menu.Bar()->BarCaption()->SetCaption("Velbrant");
    menu.AddItem("&Open...", "Ctrl+O");
    menu.AddItem("&Save", "Ctrl+S");
    menu.AddItem("Save &As...");
    menu.AddSeparator("Clipboard");
    menu.AddItem("Cu&t", "Ctrl+X");
    menu.AddItem("&Copy", "Ctrl+C");
    menu.AddItem("&Paste", "Ctrl+V");
}

// One bar popup on a desktop of its own, the standard items, Setup applied, cut out.
Surface Popup(const Setup& setup, TMenuEffects effects = {}) {
    EffectsScope scope(effects);
    auto desktop = CreateHeadlessDesktop({.width = 320, .height = 240});
    TApplication app;
    auto* menu = new TKvBarPopupMenu(new TForm(&app));
    AddStandardItems(*menu);
    setup(*menu);
    testing::PopupMenuAt(menu, 20, 20);
    return Cut(desktop->Screenshot(), InflateRect(OpenMenuRect(), kMargin, kMargin));
}

Surface Popups(const std::vector<Setup>& setups, TMenuEffects effects = {}) {
    std::vector<Surface> parts;
    for (const Setup& setup : setups) parts.push_back(Popup(setup, effects));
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
            m.Bar()->SetGradientStart(clGreen);
            m.Bar()->SetGradientEnd(clGreen);
            m.Bar()->SetSide(sRight);
        },
    });
}

Surface BarBackPicture() {
    auto back = [](TDrawStyle style, std::unique_ptr<TBitmap> picture) {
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
        auto desktop = CreateHeadlessDesktop({.width = 640, .height = 480});
        TApplication app;
        TForm* form = sample::BuildSampleForm(&app);
        if (showForm) form->Show();
        testing::PumpMessages();
        const TRect r = show(*form);
        parts.push_back(Cut(desktop->Screenshot(), InflateRect(r, kMargin, kMargin)));
    };
    open(false, [](TForm& form) {
        testing::PopupMenuAt(As<TPopupMenu>(form.FindComponent("ToolMenu")), 20, 20);
        testing::HoverMenuItem("mnuCopy");
        return OpenMenuRect();
    });
    open(true, [](TForm& form) {
        MenuSystem::Get().OpenBarItem(form.Handle(), 0, false);
        testing::PumpMessages();
        testing::HoverMenuItem("mnuOpen");
        // The form's title and menu bar above the drop-down.
        const TRect window = WindowRect(form.Handle());
        const TRect drop = OpenMenuRect();
        return TRect{window.Left, window.Top, std::max(drop.Right, window.Left + 200), drop.Bottom};
    });
    open(false, [](TForm& form) {
        testing::PopupMenuAt(As<TPopupMenu>(form.FindComponent("SamplePopup")), 20, 20);
        return OpenMenuRect();
    });
    return SideBySide(parts);
}

const std::map<std::string, Surface (*)()>& Scenes() {
    static const std::map<std::string, Surface (*)()> scenes = {
        {"sample-menus.png", &SampleMenus},     {"bar-gradient.png", &BarGradient},
        {"bar-back-picture.png", &BarBackPicture}, {"bar-caption.png", &BarCaption},
        {"separators.png", &Separators},        {"flat-frame.png", &FlatFrame},
    };
    return scenes;
}
} // namespace

std::vector<std::string> PictureNames() {
    return {"sample-menus.png", "bar-gradient.png", "bar-back-picture.png", "bar-caption.png", "separators.png",
            "flat-frame.png"};
}

Surface RenderPicture(const std::string& Name) {
    const auto it = Scenes().find(Name);
    if (it == Scenes().end()) throw EInvalidOperation("There is no documentation picture named " + Name);
    return it->second();
}

std::vector<std::uint8_t> EncodePicture(const Surface& Picture) { return EncodePng(Picture); }

} // namespace vb::docpictures
