// The unattended run as a registrar's scheduled job starts it: `Veltro <configuration>` in an installed
// program folder, with no display at all.
#include "tests/e2e/support/scenario.h"
#include "tests/e2e/unattended_run.h"
#include "tests/support/installed_program.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>

namespace veltro::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Unattended, TheSampleLinkageWritesItsReportAndEnds) {
    Scenario s("scenario5");
    InstallSample(s);

    const auto p = RunUnattended(s, s.Program() / "Configuration" / "linkage_delimited.cfg");
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.standardError, QString());

    // The report, the engine's log and the recent list, and nothing else.
    EXPECT_EQ(s.ProgramFolderFiles(), (QStringList{"log.txt", "report/LinkageReport.txt", "veltro.his"}));
    s.ExpectGolden(s.ReadLeft(s.Program() / "report" / "LinkageReport.txt", kClock), "LinkageReport.txt");
    s.ExpectGolden(s.ReadLeft(s.Program() / "log.txt", kDurations), "engine_log.txt");
    s.ExpectGolden(s.ReadLeft(s.Program() / "veltro.his"), "veltro.his");
}

// A data file that is not there: the run is refused before the engine reads a record, both messages go to
// standard error, and no report is written. The recent list keeps the configuration, and the engine's log
// holds the settings it was handed, as after every refused run.
TEST(Unattended, AMissingDataFileEndsWithItsMessageAndWritesNoReport) {
    Scenario s("scenario5");
    InstallSample(s);
    const fs::path configuration = s.Program() / "Configuration" / "linkage_delimited.cfg";
    QFile sample(QString::fromStdString(configuration.string()));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray settings = sample.readAll();
    struct Case {
        const char* file;
        QString says;
    } cases[] = {
        {"link_file1.csv", QStringLiteral("may not a delimited file or does not exist")},
        {"link_file2.csv", QStringLiteral("may not be a delimited file or does not exist")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path missing = s.Program() / "Configuration" / "missing.cfg";
        QFile changed(QString::fromStdString(missing.string()));
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        changed.write(QByteArray(settings).replace(c.file, "missing.csv"));
        changed.close();
        fs::remove(s.Program() / "veltro.his");
        fs::remove(s.Program() / "log.txt");

        const auto p = RunUnattended(s, missing);
        EXPECT_EQ(p.status, 2);
        const QString path =
            QString::fromStdString(s.Program().string()) + QStringLiteral("/Data/missing.csv");
        EXPECT_EQ(p.standardError,
                  "Veltro: " + path + " is not found!\nVeltro: " + path + " " + c.says + "\n");
        EXPECT_EQ(s.ProgramFolderFiles(),
                  (QStringList{"Configuration/missing.cfg", "log.txt", "veltro.his"}));
        EXPECT_EQ(s.ReadLeft(s.Program() / "veltro.his"),
                  "[Configuration File]\r\nFile 4=\r\nFile 3=\r\nFile 2=\r\n"
                  "File 1=<ROOT>/program/Configuration/missing.cfg\r\n");
    }
}

} // namespace
} // namespace veltro::e2e
