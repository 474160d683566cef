// What the application does when a new form's description cannot be read.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/menus/MenuPreparation.h"
#include "platform/menus/Menus.h"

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

} // namespace
} // namespace vb
