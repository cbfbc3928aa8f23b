// The built program, copied into a program folder of its own and started without a display.
#include "frontend/core/history.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/support/installed_program.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <filesystem>

namespace veltro {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    QString standardError;
};

// Runs the copy of Veltro in `folder`; a run that does not end within three minutes fails the test.
// `registry`, when given, is the registration store the program creates its engine objects from.
Outcome RunVeltro(const std::string& folder, const QStringList& arguments, const std::string& registry = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!registry.empty()) {
        env.insert(QStringLiteral("VELTRO_COM_REGISTRY"), QString::fromStdString(registry));
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    const test_support::ProcessOutcome p = test_support::RunProcess(
        QString::fromStdString(folder + "/Veltro"), arguments, QString::fromStdString(folder), env, 180000);
    if (!p.finished) {
        ADD_FAILURE() << "Veltro did not end";
        return {};
    }
    EXPECT_NE(p.status, -1) << "Veltro crashed";
    return {p.status, p.standardError};
}

TEST(Program, WithoutADisplayEndsWithItsStatusAndSaysWhy) {
    test_support::TempProgramFolder folder;
    fs::copy_file(std::string(VELTRO_BIN_DIR) + "/Veltro", folder.Path("Veltro"));
    const std::string bad = folder.Write(
        "bad.cfg", "[NAACCR Delimited File]\r\nStart Row Number=abc\r\n[General]\r\nDeduplicating=Yes\r\n");
    struct Case {
        QStringList arguments;
        QString says;
        std::string history;
    } cases[] = {
        {{"/missing/x.cfg"},
         "Veltro: The configuration file is not available; a blank configuration form will be created.\n",
         "/missing/x.cfg"},
        {{QString::fromStdString(bad)},
         "Veltro: The configuration file " + QString::fromStdString(bad) + " cannot be opened",
         bad},
        {{}, "Veltro needs a display for its windows; give a configuration file to run it unattended.\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        fs::remove(folder.Path("veltro.his"));
        const Outcome o = RunVeltro(folder.Path(""), c.arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.standardError.contains(c.says)) << o.standardError.toStdString();
        EXPECT_EQ(GetHistoryEntry(1, text::ProgramFolder() + "\\veltro.his"), c.history);
    }
}

// The sample configurations run unattended in an installed copy: the program folder holds the program, the
// sample's data and name tables, and the engine registered in a store of the test's own.
TEST(Program, RunsEachSampleConfigurationUnattended) {
    test_support::TempProgramFolder folder;
    fs::copy_file(std::string(VELTRO_BIN_DIR) + "/Veltro", folder.Path("Veltro"));
    const std::string sample = VELTRO_SAMPLE_DIR;
    fs::copy(sample + "/Data", folder.Path("Data"), fs::copy_options::recursive);
    fs::create_directories(folder.Path("report"));
    for (const auto& table : fs::directory_iterator(sample + "/Names")) {
        fs::copy_file(table.path(), folder.Path(table.path().filename().string()));
    }
    const std::string registry = folder.Path("registry.ini");
    ASSERT_EQ(test_support::RegisterEngine(registry, VELTRO_BIN_DIR, VELTRO_LIB_DIR), 0);

    struct Case {
        const char* configuration;
        const char* report;
    } cases[] = {{"linkage_delimited.cfg", "report/LinkageReport.txt"},
                 {"linkage_fixed_width.cfg", "report/LinkageFixedReport.txt"},
                 {"linkage_two_fixed_width.cfg", "report/LinkageTwoFixedReport.txt"},
                 {"deduplication.cfg", "report/DeduplicationReport.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        const Outcome o =
            RunVeltro(folder.Path(""), {QString::fromStdString(sample + "/Configuration/" + c.configuration)},
                      registry);
        EXPECT_EQ(o.status, 0) << o.standardError.toStdString();
        EXPECT_GT(fs::file_size(folder.Path(c.report)), 0u);
    }
}

} // namespace
} // namespace veltro
