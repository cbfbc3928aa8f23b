#pragma once

#include "platform/text/program_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace veltro::test_support {

// A fresh folder for one test, made the program folder while the object lives.
class TempProgramFolder {
public:
    TempProgramFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "veltro_core_" + std::to_string(::getpid()) + "_";
        name += info->test_suite_name();
        name += "_";
        name += info->name();
        // A case of a parameterised test is named "Prefix/Suite": one folder, not two.
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        old_ = text::ProgramFolder();
        text::SetProgramFolder(dir_.string());
    }
    ~TempProgramFolder() {
        text::SetProgramFolder(old_);
        std::filesystem::remove_all(dir_);
    }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    // Writes `bytes` to `name` in the folder and returns its file-system path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path dir_;
    std::string old_;
};

// `count` lines "<prefix><i>" joined by `end`, each ended by it.
inline std::string Lines(int count, const std::string& end = "\r\n", const std::string& prefix = "a,b,") {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += prefix + std::to_string(i) + end;
    }
    return s;
}

} // namespace veltro::test_support
