#pragma once
// Runs the velbrant tool in-process on the sample form (or on form text written to a scratch
// folder) and reads back what it wrote.
#include "tools/velbrant/CommandLine.h"
#include "tools/velbrant/Render.h"

#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vb::test {

using Json = nlohmann::ordered_json;

inline std::string SamplePath() { return std::string(VB_SOURCE_DIR) + "/examples/sample.vfm"; }

class ToolFixture : public ::testing::Test {
protected:
    ToolFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = std::filesystem::temp_directory_path() /
                   ("velbrant-tool-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
    }
    ~ToolFixture() override {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    std::string Scratch(const std::string& name) const { return (scratch_ / name).string(); }

    // Writes form text into the scratch folder and returns its path.
    std::string WriteForm(const std::string& name, const std::string& text) const {
        const std::string path = Scratch(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Renders in-process; what the tool prints is kept in out and err.
    Json Render(tool::RenderOptions options) {
        if (options.FormPath.empty()) options.FormPath = SamplePath();
        out.str({});
        err.str({});
        return tool::Render(options, out, err);
    }

    // Runs the command line in-process; returns the exit status.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "velbrant");
        out.str({});
        err.str({});
        return tool::RunTool(args, out, err);
    }

    static Surface ReadPng(const std::string& path) { return LoadImageFile(path).pixels; }

    static TRect RectOf(const Json& value) {
        return {value[0].get<int>(), value[1].get<int>(), value[2].get<int>(), value[3].get<int>()};
    }
    static Json RectToJsonArray(int left, int top, int right, int bottom) {
        return Json::array({left, top, right, bottom});
    }
    static const Json* FindItem(const Json& report, const std::string& name) {
        for (const Json& item : report["items"])
            if (item["name"] == name) return &item;
        return nullptr;
    }
    static std::vector<Json> WindowsOfKind(const Json& report, const std::string& kind) {
        std::vector<Json> found;
        for (const Json& w : report["windows"])
            if (w["kind"] == kind) found.push_back(w);
        return found;
    }

    std::ostringstream out;
    std::ostringstream err;

private:
    std::filesystem::path scratch_;
};

} // namespace vb::test
