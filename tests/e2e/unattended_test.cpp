// The unattended run as a registrar's scheduled job starts it: `Veltro <configuration>` in an installed
// program folder, with no display at all.
#include "tests/support/installed_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veltro {
namespace {

namespace fs = std::filesystem;
using test_support::ExpectGolden;
using test_support::InstalledProgram;
using test_support::ProgramOutcome;
using test_support::ReplaceAll;

const fs::path kExpected = fs::path(VELTRO_E2E_DIR) / "expected" / "scenario5";

// `text` with the program folder's path replaced by "{PROGRAM}".
std::string Placed(const InstalledProgram& program, const std::string& text) {
    return ReplaceAll(text, program.Folder().string(), "{PROGRAM}");
}

TEST(Unattended, TheSampleLinkageWritesItsReportAndEnds) {
    InstalledProgram program;
    program.AddSample();
    program.RegisterEngine();
    const auto before = test_support::FolderFiles(program.Folder());

    const ProgramOutcome o =
        program.Run({QString::fromStdString(program.Path("Configuration/linkage_delimited.cfg"))});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.standardError, "");

    // The report, the engine's log and the recent list; nothing else changed.
    const auto after = test_support::FolderFiles(program.Folder());
    EXPECT_EQ(test_support::ChangedFiles(before, after),
              (std::vector<std::string>{"log.txt", "report/LinkageReport.txt", "veltro.his"}));
    ExpectGolden(Placed(program, test_support::Unclocked(after.at("report/LinkageReport.txt"))),
                 kExpected / "LinkageReport.txt");
    ExpectGolden(Placed(program, test_support::Untimed(after.at("log.txt"))), kExpected / "engine_log.txt");
    ExpectGolden(Placed(program, after.at("veltro.his")), kExpected / "veltro.his");
}

// A data file that is not there: the run is refused before the engine reads a record, the messages go to
// standard error, and no report is written. The recent list keeps the configuration, and the engine's log
// holds the settings it was handed, as after every refused run.
TEST(Unattended, AMissingDataFileEndsWithItsMessageAndWritesNoReport) {
    InstalledProgram program;
    program.AddSample();
    program.RegisterEngine();
    const std::string configuration =
        test_support::ReadBytes(program.Path("Configuration/linkage_delimited.cfg"));
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"link_file1.csv", "may not a delimited file or does not exist"},
        {"link_file2.csv", "may not be a delimited file or does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = program.Path("Configuration/missing.cfg");
        test_support::WriteBytes(path, ReplaceAll(configuration, c.file, "missing.csv"));
        fs::remove(program.Path("veltro.his"));
        fs::remove(program.Path("log.txt"));
        const auto before = test_support::FolderFiles(program.Folder());

        const ProgramOutcome o = program.Run({QString::fromStdString(path)});
        EXPECT_EQ(o.status, 2);
        const std::string missing = program.Folder().string() + "\\Data\\missing.csv";
        EXPECT_EQ(o.standardError,
                  "Veltro: " + missing + " is not found!\nVeltro: " + missing + " " + c.says + "\n");

        const auto after = test_support::FolderFiles(program.Folder());
        EXPECT_EQ(test_support::ChangedFiles(before, after),
                  (std::vector<std::string>{"log.txt", "veltro.his"}));
        EXPECT_EQ(Placed(program, after.at("veltro.his")),
                  "[Configuration File]\r\nFile 4=\r\nFile 3=\r\nFile 2=\r\nFile "
                  "1={PROGRAM}/Configuration/missing.cfg\r\n");
    }
}

} // namespace
} // namespace veltro
