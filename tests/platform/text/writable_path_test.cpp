#include "platform/text/program_paths.h"
#include "platform/text/writable_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace veltro::text;

TEST(WritablePath, TakesTheSpellingOfExistingPartsBelowTheProgramFolder) {
    const std::string old = ProgramFolder();
    const fs::path dir = fs::temp_directory_path() / ("veltro_writable_path_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "report" / "old");
    fs::create_directories(dir / "Configuration");
    std::ofstream(dir / "veltro.his") << "x";
    SetProgramFolder(dir.string());
    const std::string d = dir.string();

    struct Case {
        const char* stored;
        std::string expected;
    } cases[] = {
        {"\\Report\\x.txt", d + "/report/x.txt"},               // folder matched, new file as spelled
        {"\\REPORT\\OLD\\y.txt", d + "/report/old/y.txt"},      // every existing level matched
        {"\\Veltro.his", d + "/veltro.his"},                    // an existing file is replaced, not doubled
        {"\\configuration\\a.cfg", d + "/Configuration/a.cfg"}, // either direction of case
        {"\\export\\new\\z.txt", d + "/export/new/z.txt"},      // nothing exists: as given
        {"\\report\\x.txt", d + "/report/x.txt"},               // exact spelling
        {"/elsewhere/Report/x.txt", "/elsewhere/Report/x.txt"}, // outside the program folder
        {"C:\\data\\x.txt", ""},                                // a drive letter names no file
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WritablePath(c.stored), c.expected) << c.stored;
    }

    SetProgramFolder(old);
    fs::remove_all(dir);
}

} // namespace
