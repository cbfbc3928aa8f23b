// The built program, in a program folder laid out as an installed copy, started without a display.
#include "frontend/core/history.h"
#include "tests/support/installed_program.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltro {
namespace {

namespace fs = std::filesystem;
using test_support::InstalledProgram;
using test_support::ProgramOutcome;

TEST(Program, WithoutADisplayEndsWithItsStatusAndSaysWhy) {
    InstalledProgram program;
    const std::string bad = program.Path("bad.cfg");
    test_support::WriteBytes(
        bad, "[NAACCR Delimited File]\r\nStart Row Number=abc\r\n[General]\r\nDeduplicating=Yes\r\n");
    struct Case {
        QStringList arguments;
        std::string says;
        std::string history;
    } cases[] = {
        {{"/missing/x.cfg"},
         "Veltro: The configuration file is not available; a blank configuration form will be created.\n",
         "/missing/x.cfg"},
        {{QString::fromStdString(bad)}, "Veltro: The configuration file " + bad + " cannot be opened", bad},
        {{}, "Veltro needs a display for its windows; give a configuration file to run it unattended.\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        fs::remove(program.Path("veltro.his"));
        const ProgramOutcome o = program.Run(c.arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.standardError.find(c.says), std::string::npos) << o.standardError;
        EXPECT_EQ(GetHistoryEntry(1, program.Path("veltro.his")), c.history);
    }
}

// The sample configurations run unattended in an installed copy holding the sample's data and name tables.
TEST(Program, RunsEachSampleConfigurationUnattended) {
    InstalledProgram program;
    program.AddSample();
    program.RegisterEngine();

    struct Case {
        const char* configuration;
        const char* report;
    } cases[] = {{"linkage_delimited.cfg", "report/LinkageReport.txt"},
                 {"linkage_fixed_width.cfg", "report/LinkageFixedReport.txt"},
                 {"deduplication.cfg", "report/DeduplicationReport.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        const ProgramOutcome o =
            program.Run({QString::fromStdString(program.Path("Configuration/") + c.configuration)});
        EXPECT_EQ(o.status, 0) << o.standardError;
        EXPECT_GT(fs::file_size(program.Path(c.report)), 0u);
    }
}

} // namespace
} // namespace veltro
