// The components on the headless desktop: opening a popup, and a main menu shown by a form.
#include "components/Velbrant.h"
#include "tests/components/TestForm.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Form.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/GraphicsObjects.h"
#include "platform/menus/MenuSystem.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vb {
namespace {

// Opens popup and main menus on a headless desktop and checks when the menu components reset their
// bar state, install item handlers and repaint. The fixture holds the desktop and a component
// owner; Add hangs new items under a parent while the owner keeps them alive, and Pump lets the
// desktop work through its queued messages. The first two tests open popups built in code and read
// from form text. The third shows a form with a main menu and counts paints of one bar item.
// Components must be destroyed before the desktop they use.
class OpeningTest : public ::testing::Test {
protected:
    std::unique_ptr<Desktop> desktop = std::make_unique<Desktop>(std::make_unique<HeadlessBackend>());
    TComponent owner{nullptr};

    ~OpeningTest() override { owner.DestroyComponents(); } // menus and forms go before the desktop

    TMenuItem* Add(TMenuItem* parent, const std::string& caption) {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }
    void Pump() { desktop->ProcessMessages(); }
};

TEST_F(OpeningTest, OpeningAPopupRestartsTheBarThenInstallsTheHandlers) {
    auto* popup = new TKvBarPopupMenu(&owner);
    popup->BeginLoading(); // as if read from a form: the items come without handlers
    TMenuItem* cut = Add(popup->Items(), "Cut");
    TMenuItem* more = Add(popup->Items(), "More");
    TMenuItem* sub = Add(more, "Sub");
    popup->Loaded();
    // Loading alone must leave the items bare, otherwise the handler checks after opening would
    // prove nothing.
    ASSERT_FALSE(cut->OnAdvancedDrawItem());

    struct Case {
        const char* name;
        void (*open)(TKvBarPopupMenu*);
    };
    const Case cases[] = {
        {"Popup", [](TKvBarPopupMenu* m) { m->Popup(40, 50); }},
        {"PopupAt", [](TKvBarPopupMenu* m) { m->PopupAt(Point(40, 50)); }},
    };
    for (const Case& c : cases) {
        // The state is set to the opposite of what an opening should produce: Measuring goes from
        // false to true and BarHeight from 99 to 0.
        TKvBarProtected* state = popup->BarProtected();
        state->SetMeasuring(false);
        state->SetBarHeight(99);
        // These starting values fail the expectations below if OnPopup does not run.
        bool measuringAtPopup = false;
        std::int32_t heightAtPopup = -1;
        // Sampling inside OnPopup shows that the bar was reset before the event fired, not at some
        // later point of the opening.
        popup->SetOnPopup(TNotifyEvent::FromCallable([&](TObject*) {
            measuringAtPopup = state->Measuring();
            heightAtPopup = state->BarHeight();
        }));
        c.open(popup);
        EXPECT_TRUE(measuringAtPopup) << c.name;
        EXPECT_EQ(heightAtPopup, 0) << c.name;
        EXPECT_TRUE(popup->IsOpen()) << c.name;
        // Sub lies one level below More, so the handlers must reach nested items as well as the
        // top level.
        for (TMenuItem* item : {cut, more, sub}) {
            EXPECT_EQ(item->OnMeasureItem(), popup->MeasureItemHandler()) << c.name << " " << item->Caption();
            EXPECT_EQ(item->OnAdvancedDrawItem(), popup->AdvancedDrawItemHandler()) << c.name << " " << item->Caption();
        }
        // The messages are processed on both sides of CloseMenu so that the next case starts from
        // a closed menu.
        Pump();
        popup->CloseMenu();
        Pump();
    }
}

TEST_F(OpeningTest, APopupReadFromAFormGetsItsHandlersWhenItFirstOpens) {
    // Cut has no handlers of its own, while Own names a draw handler but no measure handler, so
    // the two events can be told apart on one item.
    auto form = test::Read(R"(object Form1: TBarTestForm
  object PopupMenu1: TKvBarPopupMenu
    object mnuCut: TMenuItem
      Caption = 'Cut'
    end
    object mnuOwn: TMenuItem
      Caption = 'Own'
      OnAdvancedDrawItem = CustomDraw
    end
  end
end
)");
    ASSERT_TRUE(form);
    auto* popup = As<TKvBarPopupMenu>(form->FindComponent("PopupMenu1"));
    auto* cut = As<TMenuItem>(form->FindComponent("mnuCut"));
    auto* own = As<TMenuItem>(form->FindComponent("mnuOwn"));
    ASSERT_TRUE(popup && cut && own);
    EXPECT_FALSE(cut->OnAdvancedDrawItem());
    EXPECT_FALSE(own->OnMeasureItem());
    popup->Popup(10, 10);
    Pump();
    EXPECT_EQ(cut->OnAdvancedDrawItem(), popup->AdvancedDrawItemHandler());
    EXPECT_EQ(cut->OnMeasureItem(), popup->MeasureItemHandler());
    // Own keeps the handler its form gave it, yet still receives the missing measure handler: the
    // choice is made per event, not per item.
    EXPECT_EQ(own->OnAdvancedDrawItem(),
              TAdvancedMenuDrawItemEvent::Bind<&test::TBarTestForm::CustomDraw>(form.get()));
    EXPECT_EQ(own->OnMeasureItem(), popup->MeasureItemHandler());
    popup->CloseMenu();
    Pump();
    form.reset(); // before the desktop
}

TEST_F(OpeningTest, MainMenuShownByAFormRedrawsItsBarOnFontChanges) {
    auto* form = new TForm(&owner);
    auto* mainMenu = new TKvBarMainMenu(&owner);
    TMenuItem* file = Add(mainMenu->Items(), "File");
    Add(file, "Open");
    int barPaints = 0;
    // The application draws this bar item itself; the component keeps that handler.
    file->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent::FromCallable(
        [&](TObject*, TCanvas* canvas, TRect r, TOwnerDrawState) {
            ++barPaints;
            canvas->FillRect(r);
        }));
    // The load is bracketed after File has its handler, so that finishing it finds an assigned
    // handler to keep.
    mainMenu->BeginLoading();
    mainMenu->Loaded();
    form->SetMenu(mainMenu);
    form->Show();
    Pump();
    // The redraws below need a real menu window, which exists once the form has been shown.
    ASSERT_NE(mainMenu->WindowHandle(), 0u);

    struct Case {
        const char* name;
        std::function<void()> change;
        bool redraws;
    };
    // The cases run in order on one menu, so changes add up: the font cases come after the system
    // font was switched off. The last case is the counterexample, a side bar colour that must not
    // repaint the menu bar.
    const Case cases[] = {
        {"BarChanged(False, False)", [&] { mainMenu->BarChanged(false, false); }, true},
        {"UseSystemFont", [&] { mainMenu->SetUseSystemFont(false); }, true},
        {"MenuFont attribute", [&] { mainMenu->MenuFont()->SetColor(clRed); }, true},
        {"MenuFont assigned", [&] {
             TFont font;
             font.SetName("DejaVu Sans");
             mainMenu->SetMenuFont(&font);
         }, true},
        {"a colour of the bar", [&] { mainMenu->Bar()->SetGradientStart(clRed); }, false},
    };
    for (const Case& c : cases) {
        // Earlier paints were already pumped, so whatever is counted from here comes from this
        // change. Whether a paint happened matters, not how many.
        barPaints = 0;
        c.change();
        Pump();
        EXPECT_EQ(barPaints > 0, c.redraws) << c.name;
    }
}

} // namespace
} // namespace vb
