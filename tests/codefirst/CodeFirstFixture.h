#pragma once
// A desktop, the application object and a form with a bar popup built in code.
#include "components/Velbrant.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/menus/MenuSystem.h"
#include "drive/testing/MenuTesting.h"
#include "platform/windows/Desktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vb::test {

class CodeFirstFixture : public ::testing::Test {
protected:
    std::unique_ptr<Desktop> desktop = CreateHeadlessDesktop();
    std::unique_ptr<TApplication> app = std::make_unique<TApplication>();
    TForm* form = new TForm(app.get());
    TKvBarPopupMenu* popup = new TKvBarPopupMenu(form);
    std::vector<std::string> clicks;
    std::vector<std::string> errors;

    CodeFirstFixture() {
        app->SetOnException([this](TObject*, const std::exception& e) { errors.push_back(e.what()); });
        form->Show();
    }
    ~CodeFirstFixture() override { app.reset(); } // the forms and menus go before the desktop

    // A handler that records its item's caption.
    TNotifyEvent Record() {
        return [this](TObject* sender) { clicks.push_back(static_cast<TMenuItem*>(sender)->Caption()); };
    }
    bool Open() const { return MenuSystem::Get().LevelCount() > 0; }
};

} // namespace vb::test
