// The built program, copied into a program folder of its own and started without a display.
#include "frontend/core/history.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/support/displays.h"
#include "tests/support/installed_program.h"
#include "tests/support/x_server.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace veltro {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    QString standardError;
};

// Runs the copy of Veltro in `folder` without a display, or with the display `display` names
// ("DISPLAY=:1"); a run that does not end within three minutes fails the test. `registry`, when given, is
// the registration store the program creates its engine objects from.
Outcome RunVeltro(const std::string& folder, const QStringList& arguments, const std::string& registry = {},
                  const QString& display = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!registry.empty()) {
        env.insert(QStringLiteral("VELTRO_COM_REGISTRY"), QString::fromStdString(registry));
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    if (!display.isEmpty()) {
        env.insert(display.section(QLatin1Char('='), 0, 0), display.section(QLatin1Char('='), 1));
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

// The display variables in turn naming what is not there: a display no server holds, a Wayland socket
// that does not exist, a platform Qt does not have; and, while `unanswering` lives, X servers that take the
// connection and never give a whole setup reply (frozen, half a reply, bytes that are none), through a Unix
// socket and through TCP.
QStringList DisplaysNotThere(const test_support::UnansweringXServers& unanswering) {
    QStringList named{QStringLiteral("DISPLAY=:%1").arg(test_support::UnheldDisplayNumber(193)),
                      QStringLiteral("WAYLAND_DISPLAY=veltro-no-compositor"),
                      QStringLiteral("QT_QPA_PLATFORM=nosuch")};
    for (const std::string& display : unanswering.displays()) {
        named << QStringLiteral("DISPLAY=") + QString::fromStdString(display);
    }
    return named;
}

// A linkage configuration whose File 1 is the database: the program shows the logon dialog first.
constexpr const char* kDatabaseConfiguration =
    "[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData "
    "Source=TabardDSN\r\n[General]\r\nDeduplicating=No\r\n";

// A program folder holding a copy of the program, the sample's data and name tables, and the engine
// registered in a store of its own.
struct SampleProgramFolder {
    test_support::TempProgramFolder folder;
    std::string registry = folder.Path("registry.ini");

    SampleProgramFolder() {
        fs::copy_file(std::string(VELTRO_BIN_DIR) + "/Veltro", folder.Path("Veltro"));
        fs::copy(Sample() + "/Data", folder.Path("Data"), fs::copy_options::recursive);
        fs::create_directories(folder.Path("report"));
        for (const auto& table : fs::directory_iterator(Sample() + "/Names")) {
            fs::copy_file(table.path(), folder.Path(table.path().filename().string()));
        }
        EXPECT_EQ(test_support::RegisterEngine(registry, VELTRO_BIN_DIR, VELTRO_LIB_DIR), 0);
    }
    static std::string Sample() { return VELTRO_SAMPLE_DIR; }
    Outcome Run(const char* configuration, const QString& display = {}) const {
        return RunVeltro(folder.Path(""),
                         {QString::fromStdString(Sample() + "/Configuration/" + configuration)}, registry,
                         display);
    }
};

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
    const SampleProgramFolder program;
    struct Case {
        const char* configuration;
        const char* report;
    } cases[] = {{"linkage_delimited.cfg", "report/LinkageReport.txt"},
                 {"linkage_fixed_width.cfg", "report/LinkageFixedReport.txt"},
                 {"linkage_two_fixed_width.cfg", "report/LinkageTwoFixedReport.txt"},
                 {"deduplication.cfg", "report/DeduplicationReport.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        const Outcome o = program.Run(c.configuration);
        EXPECT_EQ(o.status, 0) << o.standardError.toStdString();
        EXPECT_GT(fs::file_size(program.folder.Path(c.report)), 0u);
    }
}

// A display, Wayland socket or platform that is named but cannot be opened (a shell left from a closed
// session, a display that is frozen or garbled) is no reason to stop: the unattended run opens no display and
// goes on as without one.
TEST(Program, RunsUnattendedAsWithoutADisplayWhereTheDisplayNamedIsNotThere) {
    const SampleProgramFolder program;
    const Outcome without = program.Run("linkage_delimited.cfg");
    ASSERT_EQ(without.status, 0) << without.standardError.toStdString();
    // The first line says when the report was written.
    auto body = [&program] {
        const std::string text = program.folder.Read("report/LinkageReport.txt");
        return text.substr(std::min(text.find("\r\n"), text.size()));
    };
    const std::string expected = body();
    ASSERT_FALSE(expected.empty());
    const test_support::UnansweringXServers unanswering;
    for (const QString& display : DisplaysNotThere(unanswering)) {
        SCOPED_TRACE(display.toStdString());
        fs::remove(program.folder.Path("report/LinkageReport.txt"));
        const Outcome o = program.Run("linkage_delimited.cfg", display);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.standardError.toStdString(), without.standardError.toStdString());
        EXPECT_TRUE(body() == expected) << "the report differs";
    }
}

// Where windows are needed, one line names what could not be opened, and the program ends with status 2; a
// display that never gives a whole answer is given up within seconds.
TEST(Program, WhereWindowsAreNeededNamesTheDisplayThatCouldNotBeOpened) {
    test_support::TempProgramFolder folder;
    fs::copy_file(std::string(VELTRO_BIN_DIR) + "/Veltro", folder.Path("Veltro"));
    const std::string database = kDatabaseConfiguration;
    const QString db = QString::fromStdString(folder.Write("db.cfg", database));
    const test_support::UnansweringXServers unanswering;
    for (const QString& display : DisplaysNotThere(unanswering)) {
        const std::string named = display.toStdString();
        SCOPED_TRACE(named);
        Outcome o = RunVeltro(folder.Path(""), {}, {}, display);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.standardError.toStdString(), "Veltro could not open a display for its windows (" + named +
                                                     "); give a configuration file to run it unattended.\n");
        o = RunVeltro(folder.Path(""), {db}, {}, display);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.standardError.toStdString(), "Veltro: A configuration whose File 1 is a database needs "
                                                 "the logon dialog; Veltro could not open "
                                                 "a display for it (" +
                                                     named + ").\n");
        EXPECT_EQ(folder.Read("db.cfg"), database);
    }
}

// An X server that ends with its last client (-terminate), asking no cookie or the one the X authority file
// named by XAUTHORITY holds for it: the main window, or a database configuration's logon, opens on it, and
// the server runs on after the program tried the display. Where the file holds another cookie the server
// refuses the program (and, left without a client, ends, as it does for any client it refuses): one line says
// that the display could not be opened, and the program ends with status 2 at once.
TEST(Program, OpensItsWindowOnAServerThatEndsWithItsLastClient) {
    using namespace std::chrono_literals;
    test_support::TempProgramFolder folder;
    fs::copy_file(std::string(VELTRO_BIN_DIR) + "/Veltro", folder.Path("Veltro"));
    const std::string database = kDatabaseConfiguration;
    const QString db = QString::fromStdString(folder.Write("db.cfg", database));
    const std::string cookie = test_support::NewXCookie();
    const std::string another = test_support::NewXCookie();
    struct Case {
        const char* name;
        std::string serverCookie; // none: the server asks no cookie
        std::string fileCookie;   // what XAUTHORITY's file holds for the display; none: no file
        bool database;
        const char* window; // the window that opens; none: the program ends
    } cases[] = {
        {"no cookie asked", "", "", false, "Veltro"},
        {"the server's cookie", cookie, cookie, false, "Veltro"},
        {"the server's cookie, a database configuration", cookie, cookie, true, "ODBC Logon"},
        {"another cookie", cookie, another, false, nullptr},
        {"another cookie, a database configuration", cookie, another, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string authority = folder.Path("Xauthority");
        fs::remove(authority);
        test_support::TerminatingXServer server(folder.Path("server.auth"), c.serverCookie);
        ASSERT_TRUE(server.started());
        if (!c.fileCookie.empty()) {
            ASSERT_TRUE(test_support::AddXCookie(authority, server.display(), c.fileCookie));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.display()));
        env.insert(QStringLiteral("XAUTHORITY"), QString::fromStdString(authority));
        QProcess veltro;
        veltro.setProcessEnvironment(env);
        veltro.setWorkingDirectory(QString::fromStdString(folder.Path("")));
        veltro.start(QString::fromStdString(folder.Path("Veltro")),
                     c.database ? QStringList{db} : QStringList{});
        if (c.window) {
            // Trying the display takes milliseconds on this server; the test looks at it only later, so that
            // its own look is not the client that keeps the server.
            EXPECT_FALSE(veltro.waitForFinished(2000))
                << "Veltro ended: " << veltro.readAllStandardError().toStdString();
            EXPECT_TRUE(test_support::ShowsWindowNamed(server.display(), c.window, 60s, c.serverCookie))
                << "no window";
            EXPECT_TRUE(server.Running());
            test_support::EndProcess(veltro);
        } else {
            ASSERT_TRUE(veltro.waitForFinished(30000)) << "Veltro did not end";
            EXPECT_EQ(veltro.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(veltro.exitCode(), 2);
            const std::string named = "DISPLAY=" + server.display();
            EXPECT_EQ(veltro.readAllStandardError().toStdString(),
                      c.database
                          ? "Veltro: A configuration whose File 1 is a database needs the logon dialog; "
                            "Veltro could not open a display for it (" +
                                named + ").\n"
                          : "Veltro could not open a display for its windows (" + named +
                                "); give a configuration file to run it unattended.\n");
            EXPECT_EQ(folder.Read("db.cfg"), database);
        }
        fs::remove(folder.Path("server.auth"));
    }
}

} // namespace
} // namespace veltro
