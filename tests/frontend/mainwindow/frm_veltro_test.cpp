// The main window's File, Tools and Help commands, its toolbar's Help and Save, and its resize.
#include "frontend/core/history.h"
#include "frontend/mainwindow/frm_about.h"
#include "frontend/mainwindow/frm_odbc_logon.h"
#include "frontend/mainwindow/frm_option.h"
#include "frontend/mainwindow/frm_splash.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "platform/text/line_reader.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/frontend/mainwindow/main_window_test.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>

namespace veltro::testing {
namespace {

namespace fs = std::filesystem;

// A stand-in for the review window, as the toolbar sees it: a loaded form named "Report" with its topic.
class TestReport : public forms::Form {
public:
    // The name is what the toolbar looks the window up by. The topic 44 is what the Help test
    // expects once this form is the first one loaded.
    TestReport() : Form(QStringLiteral("Report")) {
        setMDIChild(true);
        setHelpContextID(44);
    }
};

// Answers the modal logon dialog once it shows: OK with `dataSource` typed, or Cancel when it is null.
void AnswerLogon(const char* dataSource) {
    // Call this before the command that opens the dialog, because that command does not return
    // until the dialog closes. The timer fires in the dialog's own event loop. The lambda keeps
    // only the pointer, so the text must live until then, as a string literal does.
    QTimer::singleShot(0, [dataSource] {
        frmODBCLogon& logon = forms::forms::get<frmODBCLogon>();
        if (!dataSource) {
            logon.cmdCancel.click();
            return;
        }
        logon.cboDSNList.setText(QString::fromUtf8(dataSource));
        logon.cmdOK.click();
    });
}

// The fixture reaches the main window through main(), which loads it on first use. The window
// reads the history files as it loads, so a test either writes them before its first main() or
// calls RefreshRecentConfigs or RefreshRecentViews afterwards.
class MainWindow : public MainWindowTest {
protected:
    frmVeltro& main() { return forms::forms::get<frmVeltro>(); }
    // Written with a backslash, while setHistory removes the file through folder->Path. Both have
    // to name the same file, or old entries would remain.
    std::string history() const { return text::ProgramFolder() + "\\veltro.his"; }
    // Makes the entries File 1, File 2 and so on in the order given. A new entry goes to the top
    // of the list, so they are added from the last to the first: for {a, b}, b is added and then a
    // above it. The old file is removed first so that nothing is left below them. A loaded main
    // window does not show the change until its menu is refreshed.
    void setHistory(std::initializer_list<std::string> entries) {
        fs::remove(folder->Path("veltro.his"));
        std::vector<std::string> list(entries);
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            AddHistoryEntry(*it, history());
        }
    }
    // The captions of the recent items in menu order, with "-" for a hidden one, so that a single
    // comparison covers both the text and the visibility.
    QStringList recentShown() {
        QStringList shown;
        for (forms::Menu* m : main().recentConfigs()) {
            shown << (m->Visible() ? m->Caption() : QStringLiteral("-"));
        }
        return shown;
    }
    // "x" a check mark, "." nothing, "[]" the empty box the style draws beside a checkable item unmarked.
    QStringList checks() {
        QStringList marks;
        for (forms::Menu* m : main().recentConfigs()) {
            marks << (m->Checked()                 ? QStringLiteral("x")
                      : m->action()->isCheckable() ? QStringLiteral("[]")
                                                   : QStringLiteral("."));
        }
        return marks;
    }
    // A configuration that opens the linkage window config0. With Deduplicating=Yes the same data
    // source type opens config1 instead.
    std::string linkageFile(const std::string& name) {
        return folder->Write(name, "[Data Type]\r\nData Source Type=3\r\n[General]\r\nDeduplicating=No\r\n");
    }
    // The window must be loaded: the result of the cast is dereferenced directly. Fetch it again
    // after a command that closes or rebuilds the window.
    TestConfig& config(const char* name) { return *dynamic_cast<TestConfig*>(forms::FindForm(name)); }
};

TEST_F(MainWindow, RecentItemsShowTheEntriesUpToTheFirstEmptyOne) {
    // A null history stands for no file at all. The second case leaves out File 2, so File 3 stays
    // hidden although the file names it.
    struct Case {
        const char* history;
        QStringList shown;
    } cases[] = {
        {nullptr, {"-", "-", "-", "-"}},
        {"[Configuration File]\r\nFile 1=/a.cfg\r\nFile 3=/c.cfg\r\n", {"&1 /a.cfg", "-", "-", "-"}},
        {"[Configuration File]\r\nFile 1=/a.cfg\r\nFile 2=/b.cfg\r\nFile 3=/c.cfg\r\nFile 4=/d.cfg\r\n",
         {"&1 /a.cfg", "&2 /b.cfg", "&3 /c.cfg", "&4 /d.cfg"}},
    };
    for (const Case& c : cases) {
        fs::remove(folder->Path("veltro.his"));
        if (c.history) {
            folder->Write("veltro.his", c.history);
        }
        // The first use of main() in this pass, after the history is written, so the window loads
        // with this case's entries.
        EXPECT_EQ(recentShown(), c.shown) << (c.history ? c.history : "no file");
        // These two items stay visible in every case, also when there is no recent entry. Save and
        // Save As are off because no configuration window is open.
        EXPECT_TRUE(main().mnuSpe2.Visible());
        EXPECT_TRUE(main().mnusep3.Visible());
        EXPECT_FALSE(main().mnuSave.Enabled());
        EXPECT_FALSE(main().mnuSaveConfigAs.Enabled());
        // Unloads the main window, so that the next pass loads a new one and reads the next
        // history.
        forms::DestroyAllForms();
    }
    // The recent views come from their own history file.
    folder->Write("veltroview.his", "[Configuration File]\r\nFile 1=\\report\\a.view\r\n");
    EXPECT_EQ(main().view1.Caption(), QStringLiteral("&1 \\report\\a.view"));
    EXPECT_TRUE(main().view1.Visible());
    EXPECT_FALSE(main().view2.Visible());
}

TEST_F(MainWindow, TheMenuTreeAndToolbarStartAsDesigned) {
    frmVeltro& m = main();
    // The captions are compared to the letter, with their spacing and their & access keys, so a
    // change to a menu text has to be made here too.
    EXPECT_EQ(m.Caption(), QStringLiteral("Veltro"));
    EXPECT_EQ(m.menuView.Caption(), QStringLiteral("&Manual  Review"));
    EXPECT_EQ(m.mnuDeduplicate.Caption(), QStringLiteral("&New Deduplication "));
    EXPECT_EQ(m.mnuDisplayAll.Caption(), QStringLiteral("Display All Paris"));
    EXPECT_EQ(m.menuClass.Caption(), QStringLiteral("Definition of \"Class\"..."));
    EXPECT_EQ(m.viewNew.Shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(m.mnuContents.Shortcut(), QKeySequence(QStringLiteral("F1")));
    for (forms::Menu* hidden :
         {&m.mnuTabard, &m.mnuNaaccr, &m.mnuNaaccr10, &m.viewsep, &m.menuExport, &m.mnuSort, &m.mnutop}) {
        EXPECT_FALSE(hidden->Visible()) << hidden->Name().toStdString();
    }
    for (forms::Menu* off : {&m.mnuSave, &m.mnuSaveConfigAs, &m.viewSave, &m.viewSaveas, &m.viewclose,
                             &m.menuExport, &m.mnuData}) {
        EXPECT_FALSE(off->Enabled()) << off->Name().toStdString();
    }
    // Left to right at steps of 360 twips: Help, Save, then the review buttons.
    const std::pair<forms::CommandButton*, const char*> order[] = {
        {&m.Command1(0), "Help"},
        {&m.Command1(1), "Save"},
        {&m.ViewCMD(0), "New View"},
        {&m.ViewCMD(5), "Restore View"},
        {&m.ViewCMD(1), "Find"},
        {&m.ViewCMD(8), "Sort By Column"},
        {&m.ViewCMD(4), "Pair View"},
        {&m.ViewCMD(7), "Display All Pairs"},
        {&m.ViewCMD(2), "Display Only Uncertain Matches"},
        {&m.ViewCMD(6), "Summary"},
        {&m.ViewCMD(3), "Close View"},
    };
    // The expected position in twips: Help at 0, Save at 360, and the eleventh button, Close View,
    // at 3600. The buttons are 375 wide, so each one overlaps the next by 15.
    double left = 0;
    // The ViewCMD indexes do not follow the order on screen, so each button is tied to its place
    // by its tooltip as well as its position.
    for (const auto& [button, tip] : order) {
        EXPECT_EQ(button->ToolTipText(), QString::fromUtf8(tip));
        EXPECT_EQ(button->Left(), left) << tip;
        EXPECT_EQ(button->Width(), 375);
        EXPECT_EQ(button->Height(), 315);
        left += 360;
    }
    // With no window open there is nothing to save and no view to close, while a new or a stored
    // view can be opened.
    EXPECT_FALSE(m.Command1(1).Enabled());
    EXPECT_TRUE(m.ViewCMD(0).Enabled());
    EXPECT_TRUE(m.ViewCMD(5).Enabled());
    EXPECT_FALSE(m.ViewCMD(3).Enabled());
}

// On a screen 1020 pixels wide or more the configuration windows are laid out at fixed factors (1.195 wide,
// 1.205 high): the main window starts with room for the linkage window's design size at that scale, its
// toolbar and a child window's frame, so that nothing of it is cut off.
TEST_F(MainWindow, StartsWithRoomForAConfigurationWindow) {
    frmVeltro& m = main();
    // The sums come to 14280.75 in width and 10554.75 in height. They are lower bounds, so a
    // larger window passes too.
    EXPECT_GE(m.Width(), 11850 * 1.195 + 2 * 60);
    EXPECT_GE(m.Height(), 7950 * 1.205 + 375 + 2 * 300);
}

TEST_F(MainWindow, ARecentItemWhoseFileIsGoneIsRemoved) {
    const std::string a = linkageFile("a.cfg");
    const std::string c = linkageFile("c.cfg");
    // The middle entry names a file that was never written. It stands between two good ones so
    // that the test can see the third move up.
    setHistory({a, folder->Path("gone.cfg"), c});
    fake.QueueMsgBox(forms::vbOK);
    // The item acts on the entry with its own number, here File 2. Raising Click directly runs the
    // handler without going through the menu's action.
    main().mnu2.Click.call();
    EXPECT_EQ(messages(), QStringList{"The file is not available and will be removed from the File menu"});
    // With the missing entry gone, c has moved from place 3 to place 2 and place 3 is empty. The
    // menu below shows the same without a call to refresh it.
    EXPECT_EQ(GetHistoryEntry(2, history()), c);
    EXPECT_EQ(GetHistoryEntry(3, history()), "");
    EXPECT_EQ(recentShown(),
              (QStringList{QString::fromStdString("&1 " + a), QString::fromStdString("&2 " + c), "-", "-"}));
    // No item is marked and no window was opened, so the removed entry leaves neither behind.
    EXPECT_EQ(checks(), (QStringList{".", ".", ".", "."}));
    EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});
}

TEST_F(MainWindow, ARecentItemOpensItsWindowAndCarriesTheOnlyCheckMark) {
    const std::string a = linkageFile("a.cfg");
    const std::string b = linkageFile("b.cfg");
    const std::string d =
        folder->Write("d.cfg", "[Data Type]\r\nData Source Type=3\r\n[NAACCR Delimited File]\r\nFile "
                               "Name=/data/d.csv\r\n[General]\r\nDeduplicating=Yes\r\n");
    // The entry x.cfg only fills the third place, so that d is opened by the fourth item. It is
    // not chosen, so it does not matter that the file is missing.
    setHistory({a, b, folder->Path("x.cfg"), d});
    main().mnu2.Click.call();
    EXPECT_EQ(checks(), (QStringList{".", "x", ".", "."}));
    EXPECT_EQ(config("config0").configFile.Text(), QString::fromStdString(b));
    EXPECT_NE(config("config0").Caption(), QString::fromStdString(b)); // only Open captions it with the path
    // A recent item puts the path in brackets into the main window's caption. File > Open leaves
    // that caption at "Veltro" and captions the configuration window instead.
    EXPECT_EQ(main().Caption(), QString::fromStdString("[" + b + "]"));
    EXPECT_TRUE(main().mnuSave.Enabled());

    main().mnu4.Click.call();
    EXPECT_EQ(checks(), (QStringList{".", ".", ".", "x"}));
    // The second file has Deduplicating=Yes, so config1 takes the place of config0: one
    // configuration window is open at a time.
    EXPECT_EQ(loadedForms(), (QStringList{"frmVeltro", "config1"}));
    EXPECT_EQ(config("config1").configFile.Text(), QString::fromStdString(d));
    EXPECT_EQ(config("config1").lbldatasetName.Caption(), QStringLiteral("Data File"));
    EXPECT_EQ(config("config1").txtdatasetname.Text(), QStringLiteral("/data/d.csv"));
    // Opened from a recent item, the window hides its button for choosing a data file. Opened with
    // File > Open, the same kind of configuration shows it.
    EXPECT_FALSE(config("config1").cmdopendataset.Visible());
    // The entry keeps its place.
    EXPECT_EQ(GetHistoryEntry(4, history()), d);
}

// Configurations, reports and views that are no regular file, chosen in the File and View menus or named
// by a recent item, are named in a message at once; nothing opens, and a recent item naming one goes. A
// named pipe with no writer is never opened.
TEST_F(MainWindow, FilesThatAreNoRegularFileAreNamedAtOnce) {
    // Two of the places below are reached with Ctrl+N and Ctrl+O, and a shortcut works only in an
    // active window.
    main().Show();
    main().window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main().window()));
    const test_support::NotRegularFiles files(folder->Path("Configuration"));
    const std::string views = text::ProgramFolder() + "\\veltroview.his";
    // One way of choosing a file. `choose` queues or stores the path and then starts the command,
    // so the loop below can treat all the ways alike.
    struct Place {
        const char* name;
        std::function<void(const std::string&)> choose;
        std::string message; // after "<path> is <kind>"
        const char* history; // the history file an entry is removed from, or none
    };
    const Place places[] = {
        {"Open Configuration",
         [&](const std::string& path) {
             fake.QueueFileName(QString::fromStdString(path));
             main().mnuConfig.action()->trigger();
         },
         ", not a configuration file", nullptr},
        {"a recent configuration",
         [&](const std::string& path) {
             // The main window is already loaded, so the new history has to be read into the menu
             // before the first item is triggered.
             setHistory({path});
             main().RefreshRecentConfigs();
             main().mnu1.action()->trigger();
         },
         ", not a configuration file. It will be removed from the File menu.", "veltro.his"},
        {"New View",
         [&](const std::string& path) {
             fake.QueueFileName(QString::fromStdString(path));
             QTest::keyClick(main().window(), Qt::Key_N, Qt::ControlModifier);
         },
         ", not a linkage report", nullptr},
        {"Open View",
         [&](const std::string& path) {
             fake.QueueFileName(QString::fromStdString(path));
             QTest::keyClick(main().window(), Qt::Key_O, Qt::ControlModifier);
         },
         ", not a view file", nullptr},
        {"a recent view",
         [&](const std::string& path) {
             // Removing the file first makes the path under test entry 1, the one view1 opens and
             // the one checked after the message.
             fs::remove(folder->Path("veltroview.his"));
             AddHistoryEntry(path, views);
             main().RefreshRecentViews();
             main().view1.action()->trigger();
         },
         ", not a view file. It will be removed from the File menu.", "veltroview.his"},
    };
    for (const Place& place : places) {
        for (const auto& kind : files.Kinds()) {
            SCOPED_TRACE(std::string(place.name) + " of " + kind.name);
            // Without the reset the messages of earlier passes would still be listed, and the
            // comparison with a single message would fail.
            fake.Reset();
            fake.QueueMsgBox(forms::vbOK);
            // The time is taken around the command and the events it leaves behind. A limit of one
            // second makes a long read fail the test even when the right message comes in the end.
            const auto start = std::chrono::steady_clock::now();
            place.choose(kind.path);
            settle();
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            EXPECT_EQ(messages(),
                      QStringList{QString::fromStdString(kind.path + " is " + kind.name + place.message)});
            EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});
            // Where the path came from a history file, the first entry must be empty afterwards:
            // the list held just this one, so nothing can move up into its place.
            if (place.history) {
                EXPECT_EQ(GetHistoryEntry(1, text::ProgramFolder() + "\\" + place.history), "");
            }
        }
    }
}

// A configuration chosen with File > Open that is a data file of gigabytes (sparse here), one just past the
// largest configuration read, a link to a file that never ends, or a configuration followed by a line more
// than the most a configuration read whole holds (line ends alone, few bytes): the reading stops at once and
// the window says, as for a file that is not there, that a blank form will be created. Without the bounds the
// window froze while the memory grew by gigabytes.
TEST_F(MainWindow, OpenOfAFileFarTooLargeForAConfigurationSaysItIsNotAvailable) {
    main().Show();
    main().window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main().window()));
    fs::create_directories(folder->Path("Configuration"));
    const std::string justOver = folder->Write("Configuration/just_over.cfg", "");
    // resize_file extends the empty file to one byte past the limit without data being written, so
    // the test needs little disk space.
    fs::resize_file(justOver, text::kLargestTextFile + 1);
    const std::string huge = folder->Write("Configuration/huge.cfg", "");
    // 3 x 2^30 = 3221225472 bytes. The shift is done in uintmax_t because the result does not fit
    // a 32-bit int.
    fs::resize_file(huge, std::uintmax_t{3} << 30);
    const std::string endless = folder->Path("Configuration/endless.cfg");
    // Files under /proc report a size of 0, so a check of the size before reading would let this
    // one through. The bound has to hold while the file is being read.
    fs::create_symlink("/proc/self/pagemap", endless);
    // The six lines in front are a well-formed configuration. With kMostTextFileLines line ends
    // after them the file passes the line limit while its size stays small.
    const std::string lineEnds =
        folder->Write("Configuration/line_ends.cfg",
                      "[General]\r\nDeduplicating=No\r\n[Data Type]\r\nData Source Type=3\r\n"
                      "[NAACCR Delimited File]\r\nFile Name=\\Data\\f.csv\r\n" +
                          std::string(text::kMostTextFileLines, '\n'));
    QMenuBar* bar = main().window()->menuBar();
    for (const std::string& path : {justOver, huge, endless, lineEnds}) {
        SCOPED_TRACE(path);
        fake.Reset();
        fake.QueueFileName(QString::fromStdString(path));
        fake.QueueMsgBox(forms::vbOK);
        // The command is reached with real clicks on the menu bar and then in the menu, so the
        // menu has to be open and on screen before the second click.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main().mnuFile.action()).center());
        QMenu* file = main().mnuFile.menu();
        ASSERT_TRUE(file && file->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(main().mnuConfig.action()).center());
        settle();
        // A fatal check, because the next line reads the first request. Exactly one dialog also
        // shows that the user is not asked again after the refusal.
        ASSERT_EQ(fake.FileDialogs().size(), 1u);
        EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Open Configuration File"));
        EXPECT_EQ(messages(),
                  QStringList{"The configuration file is not available; a blank configuration form "
                              "will be created."});
        // The data source is empty, as in fresh settings.
        EXPECT_EQ(gMatchSetting->DataSource(), "");
    }
}

TEST_F(MainWindow, OpenCancelledLeavesNoWindowAndFreshSettings) {
    // A window is opened and an item is checked first, so that the test can see both cleared
    // although the file dialog is cancelled.
    main().mnuLink.Click.call();
    ASSERT_TRUE(forms::FindForm(QStringLiteral("config0")));
    main().mnu1.setChecked(true);
    // Holding the old object keeps it alive, so a new one cannot be given the same address and the
    // comparison of the two pointers below is reliable.
    std::shared_ptr<MatchSetting> before = gMatchSetting;
    // Written after the linkage window was opened, so the value 1 found later shows that Open
    // reads the options again.
    folder->Write("options.ini", "[Data Link]\r\nTabardUser=1\r\n");
    fake.QueueFileCancel();
    main().mnuConfig.Click.call();
    // The window that was open is gone although no file was chosen: Open closes it without waiting
    // for the answer.
    EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});
    EXPECT_NE(gMatchSetting, before);
    EXPECT_EQ(gMatchSetting->TabardUser(), 1); // the options file was read into the fresh object
    EXPECT_EQ(checks(), (QStringList{".", ".", ".", "."}));
    ASSERT_EQ(fake.FileDialogs().size(), 1u);
    const auto& request = fake.FileDialogs()[0];
    EXPECT_EQ(request.DialogTitle, QStringLiteral("Open Configuration File"));
    EXPECT_EQ(request.Filter, QStringLiteral("(Configuration Files)|*.cfg"));
    EXPECT_EQ(request.InitDir, QString::fromStdString(folder->Path("Configuration/")));
    EXPECT_EQ(main().mnuSave.Caption(), QStringLiteral("Sa&ve Configuration File"));
}

TEST_F(MainWindow, OpenShowsTheWindowTheConfigurationCallsFor) {
    // Three configurations for the same command: a deduplication of a delimited file, one of a
    // database, which needs a logon, and one whose start row is no number.
    const std::string dedup =
        folder->Write("dedup.cfg", "[Data Type]\r\nData Source Type=3\r\n[NAACCR Delimited File]\r\nFile "
                                   "Name=/data/d.csv\r\n[General]\r\nDeduplicating=Yes\r\n");
    const std::string database =
        folder->Write("db.cfg", "[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData "
                                "Source=TabardDSN\r\n[General]\r\nDeduplicating=Yes\r\n");
    const std::string bad = folder->Write(
        "bad.cfg", "[NAACCR Delimited File]\r\nStart Row Number=abc\r\n[General]\r\nDeduplicating=Yes\r\n");

    fake.QueueFileName(QString::fromStdString(dedup));
    main().mnuConfig.Click.call();
    TestConfig& w = config("config1");
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.configFile.Text(), QString::fromStdString(dedup));
    EXPECT_EQ(w.lbldatasetName.Caption(), QStringLiteral("Data File"));
    EXPECT_EQ(w.txtdatasetname.Text(), QStringLiteral("/data/d.csv"));
    EXPECT_TRUE(w.cmdopendataset.Visible());
    // The file opened becomes File 1 and its item carries the check mark, although there was no
    // history before.
    EXPECT_EQ(GetHistoryEntry(1, history()), dedup);
    EXPECT_EQ(checks(), (QStringList{"x", ".", ".", "."}));
    // The Save items get these short captions once a configuration is open. After a cancelled
    // Open, Save has its long one, "Sa&ve Configuration File".
    EXPECT_EQ(main().mnuSave.Caption(), QStringLiteral("Save"));
    EXPECT_EQ(main().mnuSaveConfigAs.Caption(), QStringLiteral("Save As..."));
    EXPECT_EQ(main().Caption(), QStringLiteral("Veltro"));

    const std::string link = linkageFile("link.cfg");
    fake.QueueFileName(QString::fromStdString(link));
    main().mnuConfig.Click.call();
    // The linkage file replaces config1 with config0, and the path becomes the caption of that
    // window.
    EXPECT_EQ(loadedForms(), (QStringList{"frmVeltro", "config0"}));
    EXPECT_EQ(config("config0").Caption(), QString::fromStdString(link));

    // Settings the reader could not finish open no window.
    fake.Reset();
    fake.QueueFileName(QString::fromStdString(bad));
    fake.QueueMsgBox(forms::vbOK);
    main().mnuConfig.Click.call();
    ASSERT_EQ(messages().size(), 1);
    // The message quotes the value that could not be read. The linkage window open before is
    // closed as well, so only the main window is left.
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("\"abc\"")));
    EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});

    fake.Reset();
    // The same file chosen as a recent item must end the same way: one message and no
    // configuration window.
    setHistory({bad});
    main().RefreshRecentConfigs();
    fake.QueueMsgBox(forms::vbOK);
    main().mnu1.Click.call();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});

    // A database as File 1: the logon dialog opens the window, and is not left loaded, hidden, with the
    // source: the next showing loads it afresh.
    fake.QueueFileName(QString::fromStdString(database));
    // Queued before the click, which returns only after the logon dialog has been answered.
    AnswerLogon("TabardDSN");
    main().mnuConfig.Click.call();
    // The path must be known to the rest of the program as well as shown in the window's box.
    EXPECT_EQ(gConfigFile, database);
    TestConfig& d = config("config1");
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(d.configFile.Text(), QString::fromStdString(database));
    EXPECT_EQ(d.lbldatasetName.Caption(), QStringLiteral("Data Source Name (DSN)"));
    EXPECT_EQ(d.txtdatasetname.Text(), QStringLiteral("TabardDSN"));
    EXPECT_FALSE(d.cmdopendataset.Visible());
    // The logon dialog is absent from the loaded forms, although it was shown during the command.
    EXPECT_EQ(loadedForms(), (QStringList{"frmVeltro", "config1"}));

    // A linkage from a recent item: the window gets the file and the source; cancelled, no window.
    const std::string linkDb = folder->Write(
        "linkdb.cfg",
        "[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData Source=LinkDSN\r\n[General]\r\n"
        "Deduplicating=No\r\n");
    // Type 4 with Deduplicating=No leads through the same logon to config0 instead of config1.
    setHistory({linkDb});
    main().RefreshRecentConfigs();
    AnswerLogon("LinkDSN");
    main().mnu1.Click.call();
    EXPECT_EQ(config("config0").configFile.Text(), QString::fromStdString(linkDb));
    EXPECT_EQ(config("config0").txtdatasetname.Text(), QStringLiteral("LinkDSN"));
    // A null answer presses Cancel. The item is chosen a second time while its window is still
    // open, so the test also shows that window being closed.
    AnswerLogon(nullptr);
    main().mnu1.Click.call();
    EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});
    // The source typed at the first logon must not survive in the settings after the second one is
    // cancelled.
    EXPECT_EQ(gMatchSetting->DataSource(), "");
    EXPECT_TRUE(main().mnuSave.Enabled());
}

// A database configuration whose data source is a connection string with a password: the logon dialog and
// the configuration window show the password masked; OK on the masked text keeps the stored one, and a
// data source typed afresh is taken as typed.
TEST_F(MainWindow, AStoredConnectionStringShowsItsPasswordMasked) {
    const std::string database =
        folder->Write("db.cfg", "[Data Type]\r\nData Source Type=4\r\n[Tabard Database]\r\nData "
                                "Source=vt;PWD={z;9}\r\n[General]\r\nDeduplicating=Yes\r\n");
    QString shownAtLogon;
    // Presses OK in the logon dialog with real input and notes what the box showed before that.
    // Here a null text means OK with the box left as it is, not Cancel as in AnswerLogon.
    // shownAtLogon is captured by reference, which holds because the timer fires while the menu
    // command below is still running.
    const auto pressOk = [&shownAtLogon](const char* typed) {
        QTimer::singleShot(0, [&shownAtLogon, typed] {
            frmODBCLogon& logon = forms::forms::get<frmODBCLogon>();
            shownAtLogon = logon.cboDSNList.Text();
            if (typed) {
                // Ctrl+A selects the masked text, so the keys that follow replace it instead of
                // being added to it.
                QTest::keyClick(logon.cboDSNList.widget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(logon.cboDSNList.widget(), QString::fromUtf8(typed));
            }
            QTest::mouseClick(logon.cmdOK.widget(), Qt::LeftButton);
        });
    };
    fake.QueueFileName(QString::fromStdString(database));
    pressOk(nullptr);
    main().mnuConfig.Click.call();
    // The stored value contains a semicolon inside braces, so the mask has to cover the whole
    // braced value and not stop at the first semicolon. The mask is eight characters here and also
    // for the shorter value below, so it does not give away the length.
    EXPECT_EQ(shownAtLogon, QStringLiteral("vt;PWD=********"));
    // The box held the mask when OK was pressed, yet the settings keep the real string. Taking the
    // box's text as it stands would lose the password.
    EXPECT_EQ(gMatchSetting->DataSource(), "vt;PWD={z;9}");
    EXPECT_EQ(config("config1").txtdatasetname.Text(), QStringLiteral("vt;PWD=********"));
    // No dialog is left loaded, hidden, with the data source for a later showing.
    EXPECT_FALSE(forms::forms::isLoaded<frmODBCLogon>());

    fake.QueueFileName(QString::fromStdString(database));
    pressOk("other;PWD=x1");
    main().mnuConfig.Click.call();
    // Text that differs from the mask is taken as the new source, and the window masks that one in
    // turn.
    EXPECT_EQ(gMatchSetting->DataSource(), "other;PWD=x1");
    EXPECT_EQ(config("config1").txtdatasetname.Text(), QStringLiteral("other;PWD=********"));
}

TEST_F(MainWindow, NewCommandsStartFromFreshSettings) {
    // Values left over from earlier work: the checks below show which ones a new command carries
    // over and which it drops.
    gMatchSetting->TabardUser(1);
    gMatchSetting->reportName("old");
    main().mnuLink.Click.call();
    // A new linkage keeps the Tabard switch but drops the report name, and it starts with a cutoff
    // of 10.
    EXPECT_EQ(gMatchSetting->TabardUser(), 1);
    EXPECT_EQ(gMatchSetting->cutoffval(), "10");
    EXPECT_EQ(gMatchSetting->deduplicating(), 0);
    EXPECT_EQ(gMatchSetting->reportName(), "");
    EXPECT_EQ(loadedForms(), (QStringList{"frmVeltro", "config0"}));

    main().mnuDelimitedNAACCR.Click.call();
    // The delimited command does not carry the switch over. It goes back to 0, and the settings
    // are marked as a deduplication of data type 3.
    EXPECT_EQ(gMatchSetting->TabardUser(), 0);
    EXPECT_EQ(gMatchSetting->deduplicating(), vb::kTrue);
    EXPECT_EQ(gMatchSetting->datatype(), 3);
    EXPECT_EQ(loadedForms(), (QStringList{"frmVeltro", "config1"}));

    main().mnuNaaccr10.Click.call();
    // Both deduplication commands use config1. They differ in the data type they set, 1 here and 3
    // above.
    EXPECT_EQ(gMatchSetting->datatype(), 1);
    EXPECT_EQ(config("config1").lbldatasetName.Caption(), QStringLiteral("Data File"));
    EXPECT_TRUE(config("config1").cmdopendataset.Visible());

    main().OpenNewLinkage();
    // Called directly, OpenNewLinkage leaves the cutoff empty. The value 10 seen above comes with
    // the menu command.
    EXPECT_EQ(gMatchSetting->cutoffval(), "");
    EXPECT_EQ(loadedForms(), (QStringList{"frmVeltro", "config0"}));

    // The Tabard item: the logon dialog decides; cancelled, no window and the fresh settings stay.
    main().CloseConfigWindow();
    AnswerLogon(nullptr);
    main().mnuTabard.Click.call();
    // The switch and data type 4 are set even though the logon is cancelled; only the data source
    // is still missing.
    EXPECT_EQ(gMatchSetting->TabardUser(), 1);
    EXPECT_EQ(gMatchSetting->datatype(), 4);
    EXPECT_EQ(gMatchSetting->DataSource(), "");
    EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});
    AnswerLogon("TabardDSN");
    main().mnuTabard.Click.call();
    EXPECT_EQ(config("config1").lbldatasetName.Caption(), QStringLiteral("Data Source Name (DSN)"));
    EXPECT_EQ(config("config1").txtdatasetname.Text(), QStringLiteral("TabardDSN"));
    EXPECT_FALSE(config("config1").cmdopendataset.Visible());
}

TEST_F(MainWindow, SaveAsWritesOrSaysInRedThatItCouldNot) {
    main().mnuLink.Click.call();
    TestConfig& w = config("config0");
    // A window, a history entry and a caption that all name the old file, so that the failed save
    // can be shown to change none of them.
    w.configFile.setText(QStringLiteral("/old.cfg"));
    const std::string target = folder->Path("Configuration/saved.cfg");
    fs::create_directories(folder->Path("Configuration"));
    // This folder is not created, so a file in it cannot be written.
    const std::string unwritable = folder->Path("no such folder/x.cfg");
    setHistory({"/old.cfg"});
    main().setCaption(QStringLiteral("[/old.cfg]"));

    fake.QueueFileName(QString::fromStdString(unwritable));
    main().mnuSaveConfigAs.Click.call();
    // 255 is red, since red is the lowest byte of a colour. The 0x8000 after the successful save
    // is green.
    EXPECT_EQ(w.txtstatus.ForeColor(), 255);
    EXPECT_EQ(w.txtstatus.Text(),
              QString::fromStdString("The configuration file " + unwritable + " could not be saved."));
    // The box, the history and the caption take the new name only after the file has been written.
    EXPECT_EQ(w.configFile.Text(), QStringLiteral("/old.cfg"));
    EXPECT_EQ(GetHistoryEntry(1, history()), "/old.cfg");
    EXPECT_EQ(main().Caption(), QStringLiteral("[/old.cfg]"));
    EXPECT_FALSE(fs::exists(unwritable));
    ASSERT_EQ(fake.FileDialogs().size(), 1u);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Save Configuration"));
    // The dialog proposes the file the window already has.
    EXPECT_EQ(fake.FileDialogs()[0].FileName, QStringLiteral("/old.cfg"));

    fake.QueueFileName(QString::fromStdString(target));
    main().mnuSaveConfigAs.Click.call();
    EXPECT_EQ(w.txtstatus.ForeColor(), 0x8000);
    EXPECT_EQ(w.txtstatus.Text(),
              QString::fromStdString("The configuration file " + target + " has been saved"));
    EXPECT_EQ(w.configFile.Text(), QString::fromStdString(target));
    EXPECT_EQ(GetHistoryEntry(1, history()), target);
    EXPECT_EQ(main().Caption(), QString::fromStdString("[" + target + "]"));
    EXPECT_TRUE(fs::exists(target));
    // Two commands, two applies: the window's values are taken over for the failed save as well as
    // for the good one. The cancelled save below raises the count to 3.
    EXPECT_EQ(g_configLog.count(QStringLiteral("config0.apply")), 2);

    // Cancelled: applied, nothing written.
    fake.QueueFileCancel();
    main().mnuSaveConfigAs.Click.call();
    EXPECT_EQ(g_configLog.count(QStringLiteral("config0.apply")), 3);
    EXPECT_EQ(w.configFile.Text(), QString::fromStdString(target));

    // A window without a file yet holds the box's design text "Text1": no name is proposed.
    w.configFile.setText(QStringLiteral("Text1"));
    fake.QueueFileCancel();
    main().mnuSaveConfigAs.Click.call();
    EXPECT_EQ(fake.FileDialogs().back().FileName, QString());
}

TEST_F(MainWindow, TheToolbarsSaveAsksForANameOnlyWhenTheWindowHasNone) {
    main().mnuLink.Click.call();
    // The window has no file yet, so Save has to ask for one. The queued cancel answers that
    // dialog.
    fake.QueueFileCancel();
    main().Command1(1).click();
    EXPECT_EQ(fake.CallNames(), QStringList{"ShowSave"});
    config("config0").configFile.setText(QStringLiteral("/x.cfg"));
    main().Command1(1).click();
    // Once the box holds a path, the button passes the work to the window's own Apply, and the
    // test queues no answer for a file dialog.
    EXPECT_EQ(g_configLog.last(), QStringLiteral("config0.cmdApply_Click"));
}

TEST_F(MainWindow, HelpUsesTheFirstLoadedWindowsTopicOnceThenTheWholeGuide) {
    // The guide is not in the folder yet, so the command shows a message with the expected path.
    fake.QueueMsgBox(forms::vbOK);
    main().mnuContents.Click.call();
    const QString guide = QString::fromStdString(folder->Path("Veltro_Users_Guide.chm"));
    EXPECT_EQ(messages(), QStringList{"The user's guide is not installed: " + guide});

    folder->Write("Veltro_Users_Guide.chm", "guide");
    fake.Reset();
    // No window with a topic is loaded for these two calls, so the menu item and the toolbar
    // button both open the guide as a whole.
    main().mnuContents.Click.call();
    main().Command1(0).click();
    main().mnuLink.Click.call();
    // Loaded after config0, so its topic 44 must not be used: the first loaded window decides.
    forms::forms::get<TestReport>();
    config("config0").helpContextID = 12;
    main().Command1(0).click();
    // The topic is cleared once it has been shown, which is why the same button opens the whole
    // guide the next time.
    EXPECT_EQ(config("config0").helpContextID, 0);
    main().Command1(0).click();
    ASSERT_EQ(fake.Calls().size(), 4u);
    EXPECT_EQ(fake.Calls()[0].args, QStringList{guide});
    EXPECT_EQ(fake.Calls()[1].args, QStringList{guide});
    // The call with a topic goes to HtmlHelp with the file, "15" and the topic number. The one
    // after it goes to Shell.
    EXPECT_EQ(fake.Calls()[2].service, QStringLiteral("HtmlHelp"));
    EXPECT_EQ(fake.Calls()[2].args, (QStringList{guide, "15", "12"}));
    EXPECT_EQ(fake.Calls()[3].service, QStringLiteral("Shell"));

    // With the review window loaded first, its topic.
    fake.Reset();
    // Closing and reopening config0 puts it behind the review window in the order of loading, so
    // the topic is now 44.
    main().CloseConfigWindow();
    main().mnuLink.Click.call();
    main().Command1(0).click();
    EXPECT_EQ(fake.Calls().back().args, (QStringList{guide, "15", "44"}));
}

// The rebuilt window says what it said before: its file, its status text in its colour, its caption, and
// for a database deduplication its data-source label without an Open Data File button.
TEST_F(MainWindow, ResizeEventsRebuildTheConfigurationWindowOnce) {
    main().Show();
    main().mnuLink.Click.call();
    // The values are set by hand to texts a new window would not have, so that finding them later
    // proves that the rebuild carried them over.
    config("config0").configFile.setText(QStringLiteral("/kept.cfg"));
    config("config0").setCaption(QStringLiteral("/kept.cfg"));
    config("config0").txtstatus.setForeColor(255);
    config("config0").txtstatus.setText(QStringLiteral("The cutoff value should be numeric!"));
    // Drops the entries made while the window was opened, so that the log holds the rebuild alone.
    g_configLog.clear();
    // Ten resizes in a row, as when a border is dragged. The rebuild waits for the event loop, so
    // settle() runs it once for all of them.
    for (int i = 0; i < 10; ++i) {
        main().MDIForm_Resize();
    }
    settle();
    // The order matters: the window's values have to be taken over before it is unloaded, or the
    // new one would have nothing to show.
    EXPECT_EQ(g_configLog, (QStringList{"config0.applyforResize", "config0.Unload", "config0.Load"}));
    // Fetched after the rebuild, because the window opened above has been unloaded and another
    // loaded in its place.
    TestConfig& w = config("config0");
    EXPECT_EQ(w.configFile.Text(), QStringLiteral("/kept.cfg"));
    EXPECT_EQ(w.Caption(), QStringLiteral("/kept.cfg"));
    EXPECT_EQ(w.txtstatus.ForeColor(), 255);
    EXPECT_EQ(w.txtstatus.Text(), QStringLiteral("The cutoff value should be numeric!"));
    EXPECT_TRUE(w.Visible());

    // One answer is queued, for the menu command. The rebuild that follows is expected to keep the
    // database labels without asking for the logon again.
    AnswerLogon("TabardDSN");
    main().mnuTabard.Click.call();
    main().MDIForm_Resize();
    settle();
    EXPECT_EQ(config("config1").lbldatasetName.Caption(), QStringLiteral("Data Source Name (DSN)"));
    EXPECT_FALSE(config("config1").cmdopendataset.Visible());
}

TEST_F(MainWindow, TheFileMenuClosesTheSplashAndExitClosesEverything) {
    main();
    forms::forms::get<frmSplash>();
    // Opening the File menu is enough to close the splash window; no command in it has to be
    // chosen.
    main().mnuFile.Click.call();
    EXPECT_EQ(loadedForms(), QStringList{"frmVeltro"});
    main().mnuLink.Click.call();
    main().mnuExit.Click.call();
    // Exit unloads the main window along with the configuration window, so the list is empty and
    // not just without config0.
    EXPECT_EQ(loadedForms(), QStringList{});
    EXPECT_EQ(g_configLog.last(), QStringLiteral("config0.Unload"));
}

TEST_F(MainWindow, AboutOptionsAndTheViewCommandsOpenTheirWindows) {
    main().mnuAbout.Click.call();
    EXPECT_TRUE(forms::forms::get<frmAbout>().Visible());

    // The dialog is modal, so the menu command does not return until it closes. The timer runs
    // inside it, notes that it is visible and cancels it. The flag stays false if the dialog was
    // not showing at that moment.
    bool shownModally = false;
    QTimer::singleShot(0, [&shownModally] {
        frmOption& options = forms::forms::get<frmOption>();
        shownModally = options.Visible();
        options.cmdCancel.click();
    });
    main().menuOptions.Click.call();
    EXPECT_TRUE(shownModally);
    // Cancel unloads the dialog instead of hiding it, so the next opening reads the options again.
    EXPECT_FALSE(forms::forms::isLoaded<frmOption>());

    // New View asks for a report; cancelled, it opens nothing.
    fake.QueueFileCancel();
    main().viewNew.Click.call();
    ASSERT_FALSE(fake.FileDialogs().empty());
    EXPECT_EQ(fake.FileDialogs().back().DialogTitle, QStringLiteral("Select Linkage Report for Manual View"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(forms::FindForm(QStringLiteral("Report")));
}

} // namespace
} // namespace veltro::testing
