/*
 * Gives each test an empty folder of its own and runs the play command inside the test process. A
 * script is written to the folder, the tool's two output streams are captured, and any JSON files
 * the script produced can be read back. Item positions taken from such a dump can be put into the
 * next script as click points. The folder is removed when the test ends.
 */
#pragma once
// A scratch folder per test, scripts written into it, and `velbrant play` run in-process.
#include "tools/velbrant/CommandLine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vb::test {

using Json = nlohmann::ordered_json;

inline std::string SourcePath(const std::string& relative) { return std::string(VB_SOURCE_DIR) + "/" + relative; }
inline std::string PlayFormPath() { return SourcePath("tests/play/data/PlayForm.vfm"); }
inline std::string SamplePath() { return SourcePath("examples/sample.vfm"); }

class PlayFixture : public ::testing::Test {
protected:
    PlayFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id together with the suite and test names keeps tests that run at the same
        // time in separate folders.
        scratch_ = std::filesystem::temp_directory_path() /
                   ("velbrant-play-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // A folder left by an earlier process with the same id would otherwise bring its old files
        // into this test.
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
    }
    ~PlayFixture() override {
        // The overload with an error code does not report failures by throwing, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    std::string Scratch(const std::string& name) const { return (scratch_ / name).string(); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(scratch_ / name); }

    // Writes a script into the scratch folder; "@" in it stands for the folder.
    std::string WriteScript(const std::string& name, std::string text) const {
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
            text.replace(at, 1, scratch_.string());
            // Moves to the last character of the inserted path, so the search resumes after it and
            // an "@" in the path itself is not replaced. With "/tmp/x" inserted at 5, the position
            // becomes 10 and the search goes on from 11.
            at += scratch_.string().size() - 1;
        }
        const std::string path = Scratch(name);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // `velbrant play FORM SCRIPT [more...]` in-process; returns the exit status.
    int Play(const std::string& form, const std::string& script, std::vector<std::string> more = {}) {
        // Each call overwrites the same script file and empties both streams, so they hold the
        // output of the latest run.
        std::vector<std::string> args{"velbrant", "play", form, WriteScript("script.txt", script)};
        args.insert(args.end(), more.begin(), more.end());
        out.str({});
        err.str({});
        return tool::RunTool(args, out, err);
    }

    Json ReadJson(const std::string& name) const {
        std::ifstream in(Scratch(name));
        // A missing or malformed file makes the parser throw, which fails the test.
        return Json::parse(in);
    }

    // Returns the first match as a pointer into the list, valid only while the list lives, or null
    // if there is none.
    static const Json* FindNamed(const Json& list, const std::string& name) {
        for (const Json& entry : list)
            if (entry.contains("name") && entry["name"] == name) return &entry;
        return nullptr;
    }

    // The screen point in the middle of an item of a dump: its window's client origin plus the
    // middle of its rectangle.
    static std::string ItemPoint(const Json& dump, const std::string& name) {
        const Json* item = FindNamed(dump["items"], name);
        // An unknown item, or one whose window is not in the dump, gives "0 0" instead of an
        // error.
        if (!item) return "0 0";
        for (const Json& w : dump["windows"]) {
            if (w["handle"] != (*item)["window"]) continue;
            const Json& r = (*item)["rect"];
            // With a client origin of (100, 50) and an item rectangle of 10, 20, 60, 40, the
            // result is "135 80".
            const int x = w["client_rect"][0].get<int>() + (r[0].get<int>() + r[2].get<int>()) / 2;
            const int y = w["client_rect"][1].get<int>() + (r[1].get<int>() + r[3].get<int>()) / 2;
            return std::to_string(x) + " " + std::to_string(y);
        }
        return "0 0";
    }

    std::ostringstream out;
    std::ostringstream err;

private:
    std::filesystem::path scratch_;
};

} // namespace vb::test
