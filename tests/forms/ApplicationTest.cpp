// What the application does when a new form's description cannot be read.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace vb
