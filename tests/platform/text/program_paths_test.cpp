/*
 * Checks how stored paths with backslashes become file system paths, and how reading, unlike
 * writing, finds an existing name in the program folder whatever its case. Each test gets a fresh
 * temporary folder, set as the program folder before the test body runs, and builds its expected
 * paths from it.
 */
#include "platform/text/program_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace veltro::text;

class ProgramPaths : public testing::Test {
protected:
    void SetUp() override {
        old_ = ProgramFolder();
        dir_ = fs::temp_directory_path() / ("veltro_program_paths_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Configuration");
        // Passed with a slash at its end, which ProgramFolder is expected to drop; otherwise
        // joined paths would hold two.
        SetProgramFolder(dir_.string() + "/");
    }
    void TearDown() override {
        // The program folder outlives the fixture, so the former one is put back for later tests
        // in the same process.
        SetProgramFolder(old_);
        fs::remove_all(dir_);
    }
    void Touch(const fs::path& rel) { std::ofstream(dir_ / rel) << "x"; }

    std::string old_;
    fs::path dir_;
};

TEST_F(ProgramPaths, StoredPathsBecomeFileSystemPaths) {
    const std::string folder = dir_.string();
    EXPECT_EQ(ProgramFolder(), folder);
    EXPECT_EQ(FileSystemPath("\\options.ini"), folder + "/options.ini");
    EXPECT_EQ(FileSystemPath("\\Configuration\\x.cfg"), folder + "/Configuration/x.cfg");
    EXPECT_EQ(FileSystemPath("/home/u/data\\a.txt"), "/home/u/data/a.txt");
    EXPECT_EQ(FileSystemPath("data\\a.txt"), "data/a.txt");
    // Two leading backslashes do not stand for the program folder: each just becomes a slash.
    EXPECT_EQ(FileSystemPath("\\\\server\\share"), "//server/share");
    // A path with a drive letter has no counterpart here and gives an empty string, even the bare
    // "c:".
    EXPECT_EQ(FileSystemPath("C:\\data\\a.txt"), "");
    EXPECT_EQ(FileSystemPath("c:"), "");
}

TEST_F(ProgramPaths, ReadingMatchesNamesInTheProgramFolderWithoutCase) {
    Touch("options.ini");
    Touch("Configuration/Demo.cfg");
    const std::string folder = dir_.string();
    EXPECT_EQ(ReadablePath("\\Options.ini"), folder + "/options.ini");
    EXPECT_EQ(ReadablePath("\\CONFIGURATION\\demo.CFG"), folder + "/Configuration/Demo.cfg");
    // Writing keeps the spelling it is given.
    EXPECT_EQ(FileSystemPath("\\Options.ini"), folder + "/Options.ini");
    // Nothing matches: the exact path, which then fails to open.
    EXPECT_EQ(ReadablePath("\\missing.ini"), folder + "/missing.ini");
    // Outside the program folder the case counts.
    Touch("Configuration/Other.cfg");
    EXPECT_EQ(ReadablePath("/nonexistent_dir/OTHER.cfg"), "/nonexistent_dir/OTHER.cfg");
}

} // namespace
