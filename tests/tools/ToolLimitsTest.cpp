// What the tool refuses, and how it says so: files that are not form files, forms over the read
// budgets, and failures while resave writes.
#include "tests/tools/ToolFixture.h"

#include "platform/forms/Properties.h"

#include <sys/stat.h>

#include <new>

namespace vb::test {
namespace {

// Binary data whose writing runs out of memory, as a huge picture's would.
class TGreedyData : public TComponent {
    VB_CLASS(TGreedyData, TComponent)
public:
    using TComponent::TComponent;
    TBytes Data() const { throw std::bad_alloc(); }
    void SetData(const TBytes&) {}
};

void registerGreedyData() {
    static const bool registered = [] {
        RegisterClass<TGreedyData, TComponent>().Binary("Data", &TGreedyData::Data, &TGreedyData::SetData);
        return true;
    }();
    (void)registered;
}

using ToolLimitsTest = ToolFixture;

TEST_F(ToolLimitsTest, ResaveNamesFileAndLineWhenMemoryRunsOut) {
    registerGreedyData();
    const std::string path = WriteForm("greedy.vfm", "object F: TForm\n  Caption = 'x'\n  object Greedy: TGreedyData\n"
                                                     "    Data = {00}\n  end\nend\n");
    EXPECT_EQ(Run({"resave", path}), 1);
    EXPECT_EQ(err.str(), "velbrant: " + path + ":3: Out of memory writing Greedy.Data\n");
}

TEST_F(ToolLimitsTest, FilesThatAreNotFormFilesAreRefusedForWhatTheyAre) {
    const std::string fifo = Scratch("form.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {fifo, "It is not a regular file but a FIFO"},
        {Scratch(""), "It is a directory"},
        {"/dev/zero", "It is not a regular file but a device"},
    };
    for (const Case& c : cases)
        for (const char* command : {"render", "resave"}) {
            EXPECT_EQ(Run({command, c.path}), 1) << c.path;
            EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        }
}

TEST_F(ToolLimitsTest, BombsAreRefusedWithTheirLine) {
    // The header of an image list of 4,096 images of 256 x 256: 24 bytes that took 4.3 GB.
    const std::string text = "object F: TForm\n  object Images1: TImageList\n"
                             "    Bitmap = {5642494C0100000000010000000100000010000010000000}\n  end\nend\n";
    const std::string path = WriteForm("list.vfm", text);
    for (const char* command : {"render", "resave"}) {
        EXPECT_EQ(Run({command, path}), 1);
        EXPECT_EQ(err.str(), "velbrant: " + path + ":3: Error reading Images1.Bitmap: pictures in this file need more than "
                                                   "67108864 pixels\n");
    }
}

} // namespace
} // namespace vb::test
