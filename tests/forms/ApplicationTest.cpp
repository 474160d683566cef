// The application object: a new form whose description cannot be read, the main form that Run
// runs, the menus readied when idle, the errors that say what to do.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/menus/MenuPreparation.h"
#include "platform/menus/Menus.h"
#include "platform/windows/Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace vb {
namespace {

class TCountedForm : public TForm {
    VB_CLASS(TCountedForm, TForm)
public:
    using TForm::TForm;
    ~TCountedForm() override { ++destroyed; }
    static inline int destroyed = 0;
};

TEST(Application, AFormWhoseDescriptionFailsIsFreedAndNotTheMainForm) {
    auto desktop = CreateHeadlessDesktop();
    TApplication app;
    app.SetFormReader([](TForm&) { throw EReadError("form.vfm:3: Property Widht does not exist"); });
    const int before = app.ComponentCount();
    TCountedForm::destroyed = 0;
    TCountedForm* form = nullptr;
    try {
        app.CreateForm(form);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "form.vfm:3: Property Widht does not exist");
    }
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(TCountedForm::destroyed, 1);
    EXPECT_EQ(app.ComponentCount(), before);
    EXPECT_EQ(app.MainForm(), nullptr);

    // The next form that reads is the main form.
    app.SetFormReader([](TForm& f) { f.SetCaption("read"); });
    app.CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(app.MainForm(), form);
    EXPECT_EQ(form->Caption(), "read");
}

class TCountingPopup : public TPopupMenu {
    VB_CLASS(TCountingPopup, TPopupMenu)
public:
    using TPopupMenu::TPopupMenu;
    void PrepareForShowing() override { ++prepared; }
    int prepared = 0;
};

// Handles what is waiting; the headless desktop has nothing more to wait for then.
void RunUntilIdle(TApplication& app) {
    for (int guard = 0; guard < 1000 && app.HandleMessage();) ++guard;
}

TEST(Application, TheMenusOfAShownFormArePreparedOnceWhenIdle) {
    auto desktop = CreateHeadlessDesktop();
    TApplication app;
    auto* form = new TForm(&app);
    auto* own = new TCountingPopup(form);
    auto* named = new TCountingPopup(form);
    form->SetPopupMenu(named); // both its own and its popup menu: prepared once
    TComponent elsewhere(nullptr);
    auto* foreign = new TCountingPopup(&elsewhere);

    RunUntilIdle(app);
    EXPECT_EQ(own->prepared, 0) << "prepared before the form showed";
    form->Show();
    EXPECT_EQ(own->prepared, 0) << "prepared before the application was idle";
    RunUntilIdle(app);
    EXPECT_EQ(own->prepared, 1);
    EXPECT_EQ(named->prepared, 1);
    EXPECT_EQ(foreign->prepared, 0);

    form->Hide();
    form->Show();
    RunUntilIdle(app);
    EXPECT_EQ(own->prepared, 1) << "prepared again";

    // A form freed between showing and the idle time is forgotten.
    auto* brief = new TForm(&app);
    auto* briefMenu = new TCountingPopup(&elsewhere);
    brief->SetPopupMenu(briefMenu);
    brief->Show();
    delete brief;
    RunUntilIdle(app);
    EXPECT_EQ(briefMenu->prepared, 0);
    EXPECT_TRUE(app.ShownMessages().empty());

    // A form of very many menus has the first of them readied.
    auto* crowded = new TForm(&app);
    std::vector<TCountingPopup*> many;
    for (int i = 0; i < kMaxPreparedMenus + 5; ++i) many.push_back(new TCountingPopup(crowded));
    crowded->Show();
    RunUntilIdle(app);
    EXPECT_EQ(many[kMaxPreparedMenus - 1]->prepared, 1);
    EXPECT_EQ(many[kMaxPreparedMenus]->prepared, 0);
    elsewhere.DestroyComponents();
    app.DestroyComponents();
}

// A program that makes its form with new and shows it, then runs: Run runs that form until it
// closes, instead of ending at once. Closing it ends Run; a later form does not replace it.
TEST(Application, RunWithoutCreateFormRunsTheFirstFormShown) {
    auto desktop = CreateHeadlessDesktop();
    TApplication app;
    auto* dialog = new TForm(&app);
    auto* form = new TForm(&app);
    auto* later = new TForm(&app);
    // A modal form is never the one Run takes (with nothing to wait for, its loop ends at once).
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    form->Show();
    later->Show();
    EXPECT_EQ(app.MainForm(), nullptr);
    int idles = 0;
    app.SetOnIdle(TIdleEvent::FromCallable([&](TObject*, bool& Done) {
        if (++idles == 3) form->Close();
        Done = false;
    }));
    app.Run();
    EXPECT_EQ(app.MainForm(), form);
    EXPECT_TRUE(app.Terminated());
    EXPECT_GE(idles, 3);
    EXPECT_TRUE(later->Visible());
}

TEST(Application, RunWithNothingToRunSaysWhatToDo) {
    {
        TApplication app;
        try {
            app.Run();
            FAIL() << "ran without a desktop";
        } catch (const EInvalidOperation& e) {
            EXPECT_NE(e.Message().find("CreateHeadlessDesktop()"), std::string::npos) << e.Message();
        }
    }
    auto desktop = CreateHeadlessDesktop();
    TApplication app;
    auto* hidden = new TForm(&app); // made, never shown
    hidden->SetCaption("hidden");
    try {
        app.Run();
        FAIL() << "ran without a main form";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "There is no main form to run: make it with CreateForm, or show a form before Run (the "
                               "first form shown becomes the main form)");
    }
}

// Bounds set before the window exists are the window's; the client area is what the frame leaves.
TEST(Application, BoundsSetBeforeShowHold) {
    auto desktop = CreateHeadlessDesktop();
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(30, 40, 400, 300);
    form->Show();
    TRect window{};
    GetWindowRect(form->Handle(), &window);
    EXPECT_EQ(window, Bounds(30, 40, 400, 300));
    EXPECT_EQ(form->Width(), 400);
    EXPECT_EQ(form->Height(), 300);
    TRect client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(form->ClientWidth(), client.Width());
    EXPECT_LT(form->ClientWidth(), 400);
    EXPECT_LT(form->ClientHeight(), 300);

    // A client size set after the bounds wins, as in a form file that stores both; moving alone
    // keeps the client size.
    auto* sized = new TForm(&app);
    sized->SetBounds(0, 0, 400, 300);
    sized->SetClientWidth(200);
    sized->SetClientHeight(100);
    sized->SetLeft(50);
    sized->Show();
    EXPECT_EQ(sized->ClientWidth(), 200);
    EXPECT_EQ(sized->ClientHeight(), 100);
    EXPECT_EQ(sized->Left(), 50);
    app.DestroyComponents();
}

} // namespace
} // namespace vb
