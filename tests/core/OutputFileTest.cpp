// Output files: what is not a regular file is refused without blocking, and a failed write
// removes only a file that the writer made.
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace vb {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vb-output-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string content(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Writes of more than Bytes fail (EFBIG) while it lives.
    struct FileSizeLimit {
        explicit FileSizeLimit(rlim_t bytes) {
            ::getrlimit(RLIMIT_FSIZE, &old);
            previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old;
            small.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~FileSizeLimit() {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
        }
        rlimit old{};
        void (*previous)(int) = nullptr;
    };
    fs::path dir_;
};

TEST_F(OutputFileTest, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {{fifo, "It is not a regular file but a FIFO"},
                          {dir_.string(), "It is a directory"},
                          {"/dev/null", "It is not a regular file but a device"}};
    for (const Case& c : cases) {
        try {
            WriteOutputFile(c.path, "text");
            ADD_FAILURE() << c.path << " was written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Cannot create file \"" + c.path + "\". " + c.why);
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(OutputFileTest, AFailedWriteRemovesOnlyWhatItMade) {
    const std::string made = path("made.json"), there = path("there.json"), link = path("link.json");
    { std::ofstream(there) << "before"; }
    fs::create_symlink(there, link);
    const std::string big(1 << 20, 'x');
    {
        FileSizeLimit limit(4096);
        for (const std::string& p : {made, there, link}) {
            SCOPED_TRACE(p);
            EXPECT_THROW(WriteOutputFile(p, big), EFCreateError);
        }
    }
    EXPECT_FALSE(fs::exists(made));      // this made it: gone again
    EXPECT_TRUE(fs::exists(there));      // it was there before: kept (cut, as any rewrite cuts it)
    EXPECT_TRUE(fs::is_symlink(link));   // the link is not this program's to remove
    WriteOutputFile(made, "{}\n");
    EXPECT_EQ(content(made), "{}\n");
}

} // namespace
} // namespace vb
