// The built program, copied into a program folder of its own and started without a display.
#include "frontend/core/history.h"
#include "tests/frontend/core/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

namespace veltro {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    QString standardError;
};

// Runs the copy of Veltro in `folder`; a run that does not end within a minute fails the test.
Outcome RunVeltro(const std::string& folder, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(folder));
    p.start(QString::fromStdString(folder + "/Veltro"), arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "Veltro did not end";
        return {};
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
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

} // namespace
} // namespace veltro
