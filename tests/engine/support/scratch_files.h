#pragma once

#include "engine/settings/engine_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace corvane::testing {

// A fresh folder per test for data files and the engine log; removed when the test ends.
class ScratchFiles {
public:
    ScratchFiles() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("veltro_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Log().ReopenForTesting(Path("log.txt"));
    }
    ~ScratchFiles() {
        Log().ReopenForTesting((std::filesystem::temp_directory_path() /
                                ("veltro_discarded_log_" + std::to_string(::getpid()) + ".txt"))
                                   .string());
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;

    std::string Path(std::string_view name) const { return (dir_ / name).string(); }

    // Writes `bytes` as file `name` and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }

    // The lines written to the engine log so far.
    std::vector<std::string> LogLines() const {
        std::ifstream in(Path("log.txt"), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    std::filesystem::path dir_;
};

} // namespace corvane::testing
