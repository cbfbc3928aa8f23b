// The build's copy of programdata/ beside the executable.
#include "tests/frontend/core/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace veltro {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, TheCopyAddsWhatIsMissingAndNeverReplacesAFile) {
    test_support::TempProgramFolder folder;
    const fs::path source = folder.Path("source");
    const fs::path dest = folder.Path("dest");
    fs::create_directories(source / "report");
    fs::create_directories(source / "Configuration");
    fs::create_directories(dest / "Configuration");
    // Makes report hold nothing but an empty marker file: the folder is expected in the copy, the
    // marker is not.
    std::ofstream(source / "report" / ".keep");
    std::ofstream(source / "Configuration" / "demo.cfg") << "shipped";
    std::ofstream(source / "VeclarV9.csv") << "shipped";
    // The same file with other contents, so the text read back shows which of the two survived.
    std::ofstream(dest / "Configuration" / "demo.cfg") << "the user's";

    // The -D definitions stand before -P because CMake passes a script only the variables defined
    // ahead of it.
    const std::string command = std::string(VELTRO_CMAKE) + " -DSOURCE=" + source.string() +
                                " -DDEST=" + dest.string() + " -P " + VELTRO_COPY_SCRIPT;
    // Stops the test if the script fails, as the checks below would then describe an incomplete
    // copy.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(dest / "report"));
    EXPECT_FALSE(fs::exists(dest / "report" / ".keep"));
    EXPECT_EQ(folder.Read("dest/Configuration/demo.cfg"), "the user's");
    EXPECT_EQ(folder.Read("dest/VeclarV9.csv"), "shipped");
}

} // namespace
} // namespace veltro
