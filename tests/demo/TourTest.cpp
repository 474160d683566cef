// The tour from start to end: a picture per step, the index page in order, and the state the
// demo is left in, which shows that every step's input reached what it meant to.
#include "tests/demo/DemoFixture.h"

#include "demo/Tour.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vb::demotest {
namespace {

class Tour : public DemoFixture {
protected:
    Tour() {
        folder = std::filesystem::temp_directory_path() / ("velbrant-demo-tour-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
    }
    ~Tour() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

TEST_F(Tour, WritesAPicturePerStepAnIndexInOrderAndLeavesTheDemoAsItsStepsSay) {
    const TourResult tour = RunTour(*app, *desktop, folder.string());
    ASSERT_EQ(tour.shots.size(), 24u);
    std::ifstream in(tour.index);
    const std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    for (const TourShot& shot : tour.shots) {
        EXPECT_GT(std::filesystem::file_size(shot.file), 1000u) << shot.file;
        EXPECT_FALSE(shot.text.empty()) << shot.file;
        const std::size_t found = index.find("src=\"" + std::filesystem::path(shot.file).filename().string() + "\"", at);
        ASSERT_NE(found, std::string::npos) << shot.file << " is missing from the index, or out of order";
        at = found;
    }
    // Two messages (About, then Cut), one launch, the chosen font, and everything switched back.
    ASSERT_EQ(app->ShownMessages().size(), 2u);
    EXPECT_EQ(app->ShownMessages()[0].find("Velbrant Demo "), 0u);
    EXPECT_EQ(app->ShownMessages()[1], "You clicked item \"Cut\"");
    EXPECT_EQ(HeadlessBackendOf(*desktop)->Launches().size(), 1u);
    TFont* font = Find<TKvBarPopupMenu>("KvBarPopupMenu3")->MenuFont();
    EXPECT_EQ(font->Name(), "Liberation Sans");
    EXPECT_EQ(font->Size(), 9);
    EXPECT_TRUE(Item("mnuEnabled")->Checked());
    EXPECT_TRUE(Item("mnuSelectionLine")->Enabled());
    for (TCheckBox* box : {Form1->CheckBox1, Form1->CheckBox2, Form1->CheckBox3, Form1->CheckBox4})
        EXPECT_FALSE(box->Checked()) << box->Name();
    EXPECT_TRUE(Item("MnuFile")->Visible());
    EXPECT_TRUE(app->Terminated());
}

} // namespace
} // namespace vb::demotest
