// Start-up: the shared objects, the interactive start and the legs of the unattended run.
#include "frontend/core/dialogs.h"
#include "frontend/core/history.h"
#include "frontend/core/options.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_splash.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/mainwindow/main_program.h"
#include "platform/forms/mdi_form.h"
#include "tests/frontend/mainwindow/main_window_test.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <filesystem>

namespace veltro::testing {
namespace {

using StartUp = MainWindowTest;

// Entry 1 is the most recent one. The loops below start the program repeatedly against one history
// file and expect the configuration of the latest run here, not that of the first.
std::string HistoryEntry1() {
    return GetHistoryEntry(1, text::ProgramFolder() + "\\veltro.his");
}

TEST_F(StartUp, WithoutACommandLineShowsTheMainWindowAndTouchesNoFileNorEngine) {
    Main("");
    EXPECT_EQ(gCommandLine, "");
    // The comparison is ordered: the main window stands first in the list and the splash second.
    // In the unattended runs below the main window stands alone in this list and stays hidden.
    EXPECT_EQ(loadedForms(), (QStringList{"frmVeltro", "frmSplash"}));
    EXPECT_TRUE(forms::forms::get<frmVeltro>().Visible());
    EXPECT_TRUE(forms::forms::get<frmSplash>().Visible());
    EXPECT_EQ(forms::forms::get<frmVeltro>().Caption(), QStringLiteral("Veltro"));
    EXPECT_EQ(messages(), QStringList{});
    EXPECT_FALSE(fake.Ended());
    EXPECT_FALSE(std::filesystem::exists(folder->Path("veltro.his")));
    EXPECT_EQ(ApplicationHelpFile(), text::ProgramFolder() + "/veltrohtmlhelp.chm");
    EXPECT_EQ(gDefaultOptions.missingcolor(), 0xC0FFFF);
}

TEST_F(StartUp, ANarrowScreenMaximisesTheMainWindow) {
    // The two widths sit on either side of the limit: 1019 still maximises the window, and 1020 is
    // the first of the two to leave it normal.
    for (const auto& [width, state] :
         {std::pair{1019, forms::vbMaximized}, std::pair{1020, forms::vbNormal}}) {
        fake.usableWidth = width;
        InitGlobals();
        EXPECT_EQ(forms::forms::get<frmVeltro>().WindowState(), state) << width;
        // Without this the second pass would meet the window the first one left, and its state
        // would say nothing about the new width. The same holds for the other loops that start the
        // program more than once.
        forms::DestroyAllForms();
    }
}

TEST_F(StartUp, TheTabardEntryFollowsTheOptionsFile) {
    for (const auto& [value, visible] : {std::pair{"1", true}, std::pair{"0", false}}) {
        // The file is rewritten before InitGlobals, since the main window's menu and gMatchSetting
        // are both expected to follow the value that this start finds in it.
        folder->Write("Options.ini", std::string("[Data Link]\r\nTabardUser=") + value + "\r\n");
        InitGlobals();
        EXPECT_EQ(forms::forms::get<frmVeltro>().mnuTabard.Visible(), visible) << value;
        EXPECT_EQ(gMatchSetting->TabardUser(), std::stoi(value));
        forms::DestroyAllForms();
    }
}

TEST_F(StartUp, TheCommandLineIsTheArgumentsJoinedAsTheyCame) {
    // The first element is the program's name and never appears in the result. The last argument
    // holds the single byte E9, which is not valid UTF-8 there, so a conversion to text and back
    // on the way would show up as a difference.
    const char* const argv[] = {"Veltro", "a", "b.cfg", "\"x y.cfg\"", "/caf\xE9/x.cfg"};
    // The count, not the array's length, sets the end: 3 takes "a" and "b.cfg" and joins them with
    // one space. No quotes are added, so two arguments and one argument with a space in it give
    // the same string.
    EXPECT_EQ(CommandLineOf(3, argv), "a b.cfg");
    EXPECT_EQ(CommandLineOf(5, argv), "a b.cfg \"x y.cfg\" /caf\xE9/x.cfg");
    EXPECT_EQ(CommandLineOf(1, argv), "");
}

TEST_F(StartUp, AnUnusableConfigurationEndsWithStatusTwoAfterTheHistoryEntry) {
    const std::string bad = folder->Write(
        "bad.cfg", "[NAACCR Delimited File]\r\nStart Row Number=abc\r\n[General]\r\nDeduplicating=Yes\r\n");
    // An empty message means that the text is not compared whole; the box then only has to name
    // the offending value, abc. Both files, the absent one and the unreadable one, are still
    // expected in the history.
    struct Case {
        std::string commandLine;
        std::string history;
        QString message;
    } cases[] = {
        {"a b.cfg", std::filesystem::current_path().string() + "/a b.cfg",
         "The configuration file is not available; a blank configuration form will be created."},
        {bad, bad, ""},
    };
    for (const Case& c : cases) {
        fake.Reset();
        // The answer is queued before Main because the box is put up and answered while Main is
        // still running.
        fake.QueueMsgBox(forms::vbOK);
        Main(c.commandLine);
        EXPECT_EQ(gCommandLine, c.commandLine);
        EXPECT_EQ(HistoryEntry1(), c.history);
        // This has to stop the test on a mismatch, because the lines below index the first box.
        ASSERT_EQ(fake.MessageBoxes().size(), 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(fake.MessageBoxes()[0].text, c.message);
        } else {
            EXPECT_TRUE(fake.MessageBoxes()[0].text.contains(QStringLiteral("abc")));
        }
        EXPECT_TRUE(fake.Ended());
        EXPECT_EQ(fake.ExitCode(), 2);
        EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});
        EXPECT_FALSE(forms::forms::get<frmVeltro>().Visible());
        forms::DestroyAllForms();
    }
}

TEST_F(StartUp, EachUnattendedLegOpensItsWindowHiddenOrSaysWhyNot) {
    // Deduplicating chooses the window: Yes leads to config1 and No to config0. Data Source Type
    // chooses the leg: 3 goes straight to the window, while 4 needs the logon first.
    const std::string dedup =
        folder->Write("dedup.cfg", "[Data Type]\r\nData Source Type=3\r\n[NAACCR Delimited File]\r\nFile "
                                   "Name=\\Data\\d.csv\r\n[General]\r\nDeduplicating=Yes\r\n");
    const std::string link =
        folder->Write("link.cfg", "[Data Type]\r\nData Source Type=3\r\n[NAACCR Delimited "
                                  "File]\r\nFile Name=\\Data\\d.csv\r\n[General]\r\nDeduplicating=No\r\n");
    const std::string database =
        folder->Write("db.cfg", "[Data Type]\r\nData Source Type=4\r\n[General]\r\nDeduplicating=Yes\r\n");
    // SendSettingsToEngine copies this text into the status box, and the run is expected to repeat
    // it as its message and end with status 2. The member is static, so it serves both windows
    // until the next SetUp clears it.
    TestConfig::refusal = QStringLiteral("Please choose the data file");

    struct Case {
        std::string file;
        bool windowsBuilt;
        QString message;
        QStringList log;
    } cases[] = {
        {dedup,
         true,
         "Please choose the data file",
         {"config1.Load", "config1.apply", "config1.takeReportName", "config1.SendSettingsToEngine"}},
        {link,
         true,
         "Please choose the data file",
         {"config0.Load", "config0.apply", "config0.takeReportName", "config0.SendSettingsToEngine"}},
        {database,
         true,
         "A configuration whose File 1 is a database needs the logon dialog; start Veltro on a display.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fake.Reset();
        // The log is a global that SetUp clears once per test, so each pass has to empty it before
        // comparing the exact sequence of calls.
        g_configLog.clear();
        if (!c.windowsBuilt) {
            SetConfigWindowGetter(ConfigKind::Linkage, nullptr);
            SetConfigWindowGetter(ConfigKind::Deduplication, nullptr);
        }
        fake.QueueMsgBox(forms::vbOK);
        Main(c.file);
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(fake.ExitCode(), 2);
        EXPECT_EQ(g_configLog, c.log);
        if (!c.log.isEmpty()) {
            // The window's name is the part of the first log entry before the dot: "config1.Load"
            // gives config1.
            auto* w = dynamic_cast<TestConfig*>(forms::FindForm(c.log[0].section(QLatin1Char('.'), 0, 0)));
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->Visible());
            EXPECT_EQ(w->configFile.Text(), QString::fromStdString(c.file));
            if (w->Name() == QStringLiteral("config1")) {
                EXPECT_EQ(w->lbldatasetName.Caption(), QStringLiteral("Data File"));
                EXPECT_EQ(w->txtdatasetname.Text(), QStringLiteral("\\Data\\d.csv"));
            } else {
                EXPECT_EQ(w->Caption(), QString::fromStdString(c.file));
            }
        }
        forms::DestroyAllForms();
    }
}

// Started from another folder with a relative path, the run reads the configuration from there and records
// it by its whole path, as the bytes the file system names it by: the recent list, the configuration box
// (which the engine writes into the report's third line, by which the review finds the configuration) and
// the logon's configuration name it wherever Veltro starts next, also in a folder whose name is no UTF-8.
TEST_F(StartUp, ARelativeConfigurationIsRecordedByItsWholePath) {
    // The destructor also runs when an ASSERT leaves the test early. It takes the process out of
    // the temporary folder before TearDown deletes that folder, and removes the display check so
    // that later tests do not inherit it.
    struct StartedIn {
        explicit StartedIn(const std::string& folder) { std::filesystem::current_path(folder); }
        ~StartedIn() {
            std::filesystem::current_path(before);
            SetDisplayCheck(nullptr);
        }
        // A default member initialiser runs before the constructor's body, so this holds the
        // folder that was current before the change. Assigning it after the change would make the
        // destructor restore the wrong one.
        std::filesystem::path before = std::filesystem::current_path();
    } startedIn(folder->Path(""));
    SetDisplayCheck([] { return true; });
    for (const std::string cfgs : {"cfgs", "caf\xE9"}) {
        SCOPED_TRACE(cfgs);
        std::filesystem::create_directories(folder->Path(cfgs));
        folder->Write(cfgs + "/link.cfg",
                      "[Data Type]\r\nData Source Type=3\r\n[General]\r\nDeduplicating=No\r\n");
        folder->Write(cfgs + "/db.cfg",
                      "[Data Type]\r\nData Source Type=4\r\n[General]\r\nDeduplicating=Yes\r\n");
        // canonical fails on a path that does not exist, so the folder is created first. It also
        // resolves links, which keeps the comparison right where the temporary folder is reached
        // through one.
        const std::string whole = std::filesystem::canonical(folder->Path(cfgs)).string();

        fake.Reset();
        g_configLog.clear();
        Main(cfgs + "/link.cfg");
        // The command line stays as it was typed; only what is recorded from it becomes a whole
        // path.
        EXPECT_EQ(gCommandLine, cfgs + "/link.cfg");
        EXPECT_EQ(g_configLog, (QStringList{"config0.Load", "config0.apply", "config0.takeReportName",
                                            "config0.SendSettingsToEngine"}));
        auto* w = dynamic_cast<TestConfig*>(forms::FindForm(QStringLiteral("config0")));
        ASSERT_NE(w, nullptr);
        // ConfigFilePath is compared byte by byte, whereas the box and the caption hold text and
        // are compared through DisplayText. For the folder with the byte E9 the two forms need not
        // be the same.
        EXPECT_EQ(w->ConfigFilePath(), whole + "/link.cfg");
        EXPECT_EQ(w->configFile.Text(), DisplayText(whole + "/link.cfg"));
        EXPECT_EQ(w->Caption(), DisplayText(whole + "/link.cfg"));
        EXPECT_EQ(HistoryEntry1(), whole + "/link.cfg");
        forms::DestroyAllForms();

        fake.Reset();
        fake.QueueMsgBox(forms::vbOK);
        // The click is scheduled before Main because Main does not return until the logon is
        // answered; the timer fires from the event loop that runs meanwhile.
        QTimer::singleShot(20, [] { forms::forms::get<frmODBCLogon>().cmdCancel.click(); });
        // The leading "./" must not survive: "./cfgs/db.cfg" is expected as the folder's whole
        // path followed by "/db.cfg". The path is recorded even though the logon is cancelled.
        Main("./" + cfgs + "/db.cfg");
        EXPECT_EQ(gConfigFile, whole + "/db.cfg");
        EXPECT_EQ(HistoryEntry1(), whole + "/db.cfg");
        forms::DestroyAllForms();
    }
}

// The windows a person sees: loaded forms whose window is a visible top-level window (an MDI child is seen
// only inside its visible parent).
QStringList VisibleWindows() {
    QStringList names;
    for (forms::Form* f : forms::LoadedForms()) {
        if (f->frameWidget()->isWindow() && f->frameWidget()->isVisible()) {
            names << f->Name();
        }
    }
    return names;
}

// The logon shows alone on the screen; its OK shows the main window with the configuration window in it,
// its Cancel leaves nothing on the screen. The main window's first layout never rebuilds the configuration
// window while a message holds its load.
TEST_F(StartUp, ADatabaseConfigurationOnADisplayAsksForTheLogon) {
    const std::string database =
        folder->Write("db.cfg", "[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData "
                                "Source=TabardDSN\r\n[General]\r\nDeduplicating=Yes\r\n");
    SetDisplayCheck([] { return true; });
    // The load then handles pending events, the main window's first layout among them, while the
    // window is only half set up. The log check at the end of the OK case would show a resize call
    // made at that moment.
    TestConfig::runsEventsOnLoad = true;
    struct Case {
        const char* name;
        void (*answer)(frmODBCLogon&);
        bool ended;
    } cases[] = {
        {"Cancel", [](frmODBCLogon& f) { f.cmdCancel.click(); }, true},
        {"window frame", [](frmODBCLogon& f) { f.window()->close(); }, true},
        {"OK", [](frmODBCLogon& f) { f.cmdOK.click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        if (c.ended) {
            fake.QueueMsgBox(forms::vbOK);
        }
        // Answered once the first layout has settled, as a user would.
        QStringList shownWithTheLogon;
        // Both captures are references to locals of this pass, so the timer has to fire while Main
        // is still waiting for the logon. The visible windows are noted before the answer, which
        // takes the logon off the screen.
        QTimer::singleShot(20, [&c, &shownWithTheLogon] {
            shownWithTheLogon = VisibleWindows();
            c.answer(forms::forms::get<frmODBCLogon>());
        });
        Main(database);
        EXPECT_EQ(shownWithTheLogon, QStringList{"frmODBCLogon"});
        EXPECT_EQ(gConfigFile, database);
        EXPECT_EQ(fake.Ended(), c.ended);
        if (c.ended) {
            EXPECT_EQ(fake.ExitCode(), 2);
            EXPECT_EQ(messages(), QStringList{"The database logon was cancelled."});
            EXPECT_EQ(forms::FindForm(QStringLiteral("config1")), nullptr);
            EXPECT_EQ(VisibleWindows(), QStringList{});
        } else {
            auto* w = dynamic_cast<TestConfig*>(forms::FindForm(QStringLiteral("config1")));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(VisibleWindows(), QStringList{"frmVeltro"});
            EXPECT_TRUE(w->frameWidget()->isVisible());
            EXPECT_EQ(static_cast<QWidget*>(forms::LoadedMDIForm()->area()->activeSubWindow()),
                      w->frameWidget());
            EXPECT_EQ(w->configFile.Text(), QString::fromStdString(database));
            EXPECT_EQ(w->txtdatasetname.Text(), QStringLiteral("TabardDSN"));
            EXPECT_TRUE(forms::forms::get<frmVeltro>().Visible());
            EXPECT_EQ(forms::forms::get<frmODBCLogon>().cboDSNList.Text(), QStringLiteral("TabardDSN"));
            // Load alone: on a display the window is left to the user, so apply, takeReportName
            // and SendSettingsToEngine, which the unattended legs call, must be absent.
            EXPECT_EQ(g_configLog, QStringList{"config1.Load"});
        }
        forms::DestroyAllForms();
        g_configLog.clear();
    }
    SetDisplayCheck(nullptr);
}

} // namespace
} // namespace veltro::testing
