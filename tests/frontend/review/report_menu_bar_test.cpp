// The review window's own menu bar: its entries, their commands and shortcuts, the display entries'
// states, Save View, Reassign Set ID and the export entries.
#include "frontend/review/review_commands.h"
#include "platform/text/vb_values.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/frontend/review/review_window_fixture.h"
#include "tests/frontend/review/test_main_window.h"

#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace veltro {
namespace {

using namespace review_test;

// The export commands the program installs, recorded.
std::vector<std::string> gExports;

// Fixture for the review window's menu bar. Every test runs against a temporary program folder and
// the test main window, and the export commands and the window shower are process-wide hooks, so
// they have to be cleared between tests.
class ReportMenuBar : public ReviewWindowTest {
protected:
    // The base set-up runs first because the main window is loaded on top of it. gExports outlives
    // a test, so it is emptied here, and the report folder has to exist before a closing review
    // writes its working view there.
    void SetUp() override {
        ReviewWindowTest::SetUp();
        gExports.clear();
        std::filesystem::create_directories(folder.Path("report"));
        main();
    }
    // The hooks are cleared before the base tear-down, so nothing that runs while the windows go
    // away can call a lambda of the finished test.
    void TearDown() override {
        SetReviewExportCommands({});
        SetReviewWindowShower(nullptr);
        ReviewWindowTest::TearDown();
    }
    static TestMain& main() { return forms::forms::get<TestMain>(); }
    Report& Open(int pairs = 10) { return OpenDatabaseReport(folder, NumberedPairs(pairs)); }
    // Looks the window up by name and gives nullptr when it is not loaded. Asking with
    // get<Report>() would load it, which would spoil a check that a command has closed it.
    static Report* Loaded() { return dynamic_cast<Report*>(forms::FindForm(QStringLiteral("Report"))); }

    // Chooses the entry; the window it shows (a dialog, modal or not) is recorded and closed.
    static QString Choose(forms::Menu& entry) {
        // The timer has to be queued before the trigger: a modal dialog runs its own event loop
        // inside trigger(), and the zero timer firing in that loop is what closes it and lets
        // trigger() return. The lambda writes to this local by reference, so it must have run
        // before the function returns.
        QString shown;
        QTimer::singleShot(0, [&shown] { shown = CloseShownDialog(); });
        entry.action()->trigger();
        settle();
        // Catches a window that was not yet visible when the timer fired, such as a modeless one
        // shown later in the event handling.
        if (shown.isEmpty()) {
            shown = CloseShownDialog();
        }
        return shown;
    }
    // Unloads the first visible form other than the review and main windows and gives its name, or
    // an empty string when there is none. It returns straight after Unload, so the walk over the
    // loaded forms does not go on once one of them has gone.
    static QString CloseShownDialog() {
        for (forms::Form* f : forms::LoadedForms()) {
            const QString name = f->Name();
            if (name != QStringLiteral("Report") && name != QStringLiteral("frmVeltro") && f->Visible()) {
                f->Unload();
                return name;
            }
        }
        return {};
    }
    // The window's menu entry of that name, or nullptr.
    static forms::Menu* MenuEntry(Report& w, const char* name) {
        // Gives nullptr both when no control has the name and when the one that has it is not a
        // menu, since the cast then fails.
        for (forms::Control* c : w.Controls()) {
            if (c->Name() == QString::fromLatin1(name)) {
                return dynamic_cast<forms::Menu*>(c);
            }
        }
        return nullptr;
    }
    // Finds the column by its header text in row 0, so the tests do not depend on where the column
    // stands. The result is -1 when there is none.
    static int SetIdColumn(forms::FlexGrid& g) {
        for (int c = 0; c < g.Cols(); ++c) {
            if (g.TextMatrix(0, c) == QStringLiteral("Set ID")) {
                return c;
            }
        }
        return -1;
    }

    TempProgramFolder folder;
};

TEST_F(ReportMenuBar, EntriesStandInOrderWithTheirCaptionsAndShortcuts) {
    Report& w = Open();
    struct Entry {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    // In each inner list the first entry is the top menu itself and the rest are its items from
    // top to bottom. Captions are compared exactly, so the doubled and trailing spaces count.
    const std::vector<std::vector<Entry>> bar = {
        {{"subReview", "Manual  Review", ""},
         {"subNewView", "New View...", "Ctrl+N"},
         {"subOpenview", "Open View...", "Ctrl+O"},
         {"subDblView", "Double Review...", ""},
         {"subRestoreView", "Restore View", "Ctrl+R"},
         {"subSaveView", "Save View", "Ctrl+S"},
         {"subSaveViewAs", "Save View As...", ""},
         {"subCloseView", "Close View", ""}},
        {{"subMenuData", "Data", ""},
         {"mnupresel", "Assign Match Status...", ""},
         {"viewClass", "Definition of \"Class\"...", ""},
         {"SubDisplayAll", "Display All", ""},
         {"subDisplayOnly", "Display Uncertain Match Only", ""},
         {"subFind", "Find...", "Ctrl+F"},
         {"subColumnHide", "Hide-Unhide/Column-Reorder...", ""},
         {"dataPairView", "Pair View...", "F2"},
         {"subSetID", "Reassign Set ID", ""},
         {"subSort", "Sort By Column", ""},
         {"subSummary", "Summary...", ""},
         {"subExportSeparator", "-", ""},
         {"mnuChildExportExcel", "Copy to Excel", ""},
         {"subexport", "Export Delimited File ... ", ""},
         {"subFWexport", "Export Fixed Width File...", ""},
         {"nonexport", "Export All Non-matches of File 2...", ""}},
        {{"menuTools", "Tools", ""}, {"menuOptions", "Options...", ""}},
        {{"subHelp", "Help", ""}, {"viewHelp", "Contents...", ""}},
    };
    // The visible top menus are the bar, in order; the pop-up menu stays off it.
    std::vector<forms::Menu*> tops;
    for (forms::Menu* m : w.TopMenus()) {
        if (m->Visible()) {
            tops.push_back(m);
        }
    }
    // Has to stop the test on a mismatch, because the loop below indexes `tops` by the positions
    // of `bar`.
    ASSERT_EQ(tops.size(), bar.size());
    for (size_t t = 0; t < bar.size(); ++t) {
        const auto& menu = bar[t];
        EXPECT_EQ(tops[t]->Name(), QString::fromLatin1(menu[0].name));
        EXPECT_EQ(tops[t]->Caption(), QString::fromLatin1(menu[0].caption));
        ASSERT_NE(tops[t]->menu(), nullptr);
        const QList<QAction*> actions = tops[t]->menu()->actions();
        // One less than the table's list, whose first entry is the top menu: the first list has 8
        // entries, so its menu must hold 7 actions. Hidden items are still among a menu's actions,
        // so Export Fixed Width File counts here although a database review does not show it.
        ASSERT_EQ(static_cast<size_t>(actions.size()), menu.size() - 1);
        for (size_t i = 1; i < menu.size(); ++i) {
            SCOPED_TRACE(menu[i].name);
            forms::Menu* item = MenuEntry(w, menu[i].name);
            ASSERT_NE(item, nullptr);
            // Comparing the action itself proves the order: table entry i must be the menu's
            // action i - 1, not merely exist somewhere in the window.
            EXPECT_EQ(actions[static_cast<int>(i - 1)], item->action());
            EXPECT_EQ(item->Caption(), QString::fromLatin1(menu[i].caption));
            EXPECT_EQ(item->Shortcut(), QKeySequence(QString::fromLatin1(menu[i].shortcut)));
        }
    }
}

TEST_F(ReportMenuBar, EveryEntryReachesItsCommand) {
    std::vector<std::pair<int, std::string>> shownReviews;
    // The shower's lambda captures nothing, so it reaches the local list through this static
    // pointer. The pointer is valid only while the test's locals live, which is why the shower and
    // the pointer are both reset further down.
    static std::vector<std::pair<int, std::string>>* shown = nullptr;
    shown = &shownReviews;
    SetReviewWindowShower([] { shown->emplace_back(gReviewOpenMode, gReviewFile); });
    // The four commands are matched by position: Excel, delimited, fixed width, non-matches. Each
    // one records its own word, so an entry wired to the wrong command shows up in its case.
    SetReviewExportCommands({[] { gExports.push_back("excel"); }, [] { gExports.push_back("delimited"); },
                             [] { gExports.push_back("fixed"); }, [] { gExports.push_back("nonmatches"); }});
    const std::string working = folder.Path("report/workingview.default");
    struct Case {
        const char* entry;
        // The window the entry shows, or the file dialog's title, or "" for none.
        const char* window;
        const char* fileDialog;
        // Runs after the command, when the window may already be unloaded, as after Close View.
        // The checks therefore leave their argument alone and look at the shared state instead.
        std::function<void(Report&)> check;
    };
    const std::function<void(Report&)> none = [](Report&) {};
    // Display All, Display Uncertain Match Only and Reassign Set ID have no case here; the tests
    // further down follow their effects on the grid.
    const Case cases[] = {
        {"subNewView", "", "Select Linkage Report for Manual View", none},
        {"subOpenview", "", "Open Linkage View File", none},
        {"subDblView", "compareViews", "", [](Report&) { EXPECT_EQ(Loaded(), nullptr); }},
        {"subRestoreView", "", "",
         [&](Report&) {
             EXPECT_EQ(Loaded(), nullptr);
             ASSERT_FALSE(shownReviews.empty());
             EXPECT_EQ(shownReviews.back().first, 2);
         }},
        {"subSaveView", "", "Save View", none},
        {"subSaveViewAs", "", "Save View", none},
        {"subCloseView", "", "", [](Report&) { EXPECT_EQ(Loaded(), nullptr); }},
        {"mnupresel", "MarkRecords", "", none},
        {"viewClass", "DlgClass", "", none},
        {"subFind", "DlgFind", "", none},
        {"subColumnHide", "dlgHide", "", none},
        {"dataPairView", "dataform", "", none},
        {"subSummary", "frmSum", "", none},
        {"subSort", "", "",
         [](Report&) {
             // The pairs sorted by the column last clicked.
             EXPECT_NE(TheReview().colSort[5], -1);
         }},
        {"mnuChildExportExcel", "", "",
         [](Report&) { EXPECT_EQ(gExports, std::vector<std::string>{"excel"}); }},
        {"subexport", "", "", [](Report&) { EXPECT_EQ(gExports, std::vector<std::string>{"delimited"}); }},
        {"subFWexport", "", "", [](Report&) { EXPECT_EQ(gExports, std::vector<std::string>{"fixed"}); }},
        {"nonexport", "", "", [](Report&) { EXPECT_EQ(gExports, std::vector<std::string>{"nonmatches"}); }},
        {"menuOptions", "", "", [](Report&) { EXPECT_EQ(main().options, 1); }},
        {"viewHelp", "", "", [](Report&) { EXPECT_EQ(main().contents, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Emptied for every case, so that comparing with a list of one word also proves the
        // command ran exactly once.
        gExports.clear();
        main().options = main().contents = 0;
        fake.Reset();
        Report& w = Open();
        w.Show();
        settle();
        // Stands in for a click on column 5. Sort By Column works on the column last clicked, and
        // its check reads colSort[5].
        TheReview().clickedCol = 5;
        // Gives Restore View a file to reopen. The recording shower loads nothing, so the text
        // need not be a real view.
        if (std::string(c.entry) == "subRestoreView") {
            folder.Write("report/workingview.default", "kept\r\n");
        }
        forms::Menu* item = MenuEntry(w, c.entry);
        ASSERT_NE(item, nullptr);
        // Tests for a non-empty title. The answer has to be queued before the command runs, and a
        // cancel lets the dialog open without a file being chosen or saved.
        if (*c.fileDialog) {
            fake.QueueFileCancel();
        }
        // For an entry without a window this compares a null QString with an empty one, which Qt
        // treats as equal.
        EXPECT_EQ(Choose(*item), QString::fromLatin1(c.window));
        if (*c.fileDialog) {
            ASSERT_EQ(fake.FileDialogs().size(), 1U);
            EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QString::fromLatin1(c.fileDialog));
        } else {
            EXPECT_TRUE(fake.FileDialogs().empty());
        }
        c.check(w);
        // Closes the review if the command left it open, so that the next case loads a new one.
        // Commands such as Close View have already unloaded it.
        if (Report* still = Loaded()) {
            ASSERT_TRUE(still->Unload());
        }
        // Closing a loaded review writes the working view, so it is removed to keep one case's
        // file out of the next. Removing a file that is not there is no error.
        std::filesystem::remove(working);
    }
    SetReviewWindowShower(nullptr);
    shown = nullptr;

    // Without installed export commands the export entries do nothing.
    SetReviewExportCommands({});
    Report& w = Open();
    for (forms::Menu* m : {&w.mnuChildExportExcel, &w.subexport, &w.subFWexport, &w.nonexport}) {
        EXPECT_EQ(Choose(*m), QString());
    }
    EXPECT_TRUE(gExports.empty());
    EXPECT_TRUE(w.IsLoaded());
}

TEST_F(ReportMenuBar, AnOpeningThatStoppedRunsNoCommandAndShowsNothingOfTheReviewBefore) {
    SetReviewExportCommands({[] { gExports.push_back("excel"); }, [] { gExports.push_back("delimited"); },
                             [] { gExports.push_back("fixed"); }, [] { gExports.push_back("nonmatches"); }});
    // A review loaded and closed: its working view is written.
    ASSERT_TRUE(Open(10).Unload());
    // The text every later check compares with: an opening that stopped must leave this file
    // exactly as it is.
    const std::string saved = folder.Read("report/workingview.default");
    ASSERT_FALSE(saved.empty());

    // Reports whose configuration is not there: a line 3 that does not end in "cfg", a file that is gone.
    for (const char* cfg : {"run.CFG", "gone.cfg"}) {
        SCOPED_TRACE(cfg);
        gExports.clear();
        fake.Reset();
        // One answer for the one message the failed opening shows. The count is checked here and
        // again after all the commands, so a command that put up its own message would be noticed.
        fake.QueueMsgBox(forms::vbOK);
        gReviewFile = folder.Write("other.txt", ReportText(folder.Path(cfg), {"name"}, NumberedPairs(1489)));
        gReviewOpenMode = 0;
        Report& w = forms::forms::get<Report>();
        // The window stays loaded although its opening stopped, which is what makes it possible to
        // choose commands in it at all.
        ASSERT_TRUE(w.IsLoaded());
        ASSERT_EQ(fake.MessageBoxes().size(), 1U);
        if (std::string(cfg) == "run.CFG") {
            EXPECT_EQ(messages()[0], QStringLiteral("configuration file not found!"));
        }
        EXPECT_EQ(w.Caption(), QStringLiteral("Manual Review"));
        w.Show();
        w.window()->activateWindow();
        // The key clicks below go through shortcuts, which Qt delivers only to the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
        forms::FlexGrid& g = w.MSHFlexGrid1;

        // The menu bar's commands on pairs, the toolbar's buttons, the keys and the pop-up menu.
        for (const char* entry :
             {"mnupresel", "SubDisplayAll", "subDisplayOnly", "subFind", "subColumnHide", "dataPairView",
              "subSetID", "subSort", "subSummary", "subSaveView", "subSaveViewAs", "mnuChildExportExcel",
              "subexport", "subFWexport", "nonexport"}) {
            SCOPED_TRACE(entry);
            forms::Menu* item = MenuEntry(w, entry);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(Choose(*item), QString());
        }
        for (int button : {1, 2, 4, 6, 7, 8}) {
            SCOPED_TRACE(button);
            // The same pattern as in Choose, written out because these commands are called
            // directly and have no menu entry to trigger.
            QString shown;
            QTimer::singleShot(0, [&shown] { shown = CloseShownDialog(); });
            review_commands::ViewCMD_Click(button);
            settle();
            // Joins the name of a window closed by the timer with that of one still open, so
            // either of them makes the text non-empty and fails the check.
            EXPECT_EQ(shown + CloseShownDialog(), QString());
        }
        review_commands::subSaveView_Click(); // the toolbar's Save
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_M, Qt::NoModifier},
                                             {Qt::Key_F2, Qt::NoModifier},
                                             {Qt::Key_F, Qt::ControlModifier},
                                             {Qt::Key_S, Qt::ControlModifier}}) {
            QString shown;
            QTimer::singleShot(0, [&shown] { shown = CloseShownDialog(); });
            QTest::keyClick(g.widget(), key, modifiers);
            settle();
            EXPECT_EQ(shown + CloseShownDialog(), QString());
        }
        for (const char* popup : {"popmenuSort", "popPairview", "popmenuPhone", "popmenuhideCol"}) {
            // Queued before the right click, since the pop-up menu asks for its choice while the
            // click is being handled.
            fake.QueuePopupChoice(QString::fromLatin1(popup));
            clickCell(g, 1, 1, Qt::RightButton);
            settle();
            EXPECT_EQ(CloseShownDialog(), QString());
        }

        // Still the one message from the opening: none of the menu entries, buttons, keys or
        // pop-up choices added a message, a file dialog or an export.
        EXPECT_EQ(fake.MessageBoxes().size(), 1U);
        EXPECT_TRUE(fake.FileDialogs().empty());
        EXPECT_TRUE(gExports.empty());
        // Nothing of the review before: no pairs, no columns, no pair shown.
        const ReviewState& r = TheReview();
        EXPECT_EQ(r.numPairs, 0);
        EXPECT_EQ(r.numCols, 0);
        EXPECT_EQ(r.firstID, 0);
        EXPECT_EQ(r.summary().totalFalse, "0");
        for (const std::string& line : r.pairLines) {
            EXPECT_EQ(line, "");
        }
        // Covers the header row as well, so column names left over from the earlier review would
        // also be found.
        for (int row = 0; row < g.Rows(); ++row) {
            for (int col = 0; col < g.Cols(); ++col) {
                EXPECT_EQ(g.TextMatrix(row, col), QString()) << row << "," << col;
            }
        }
        ASSERT_TRUE(w.Unload());
        // Checked after Unload because closing is the step that writes a working view for a loaded
        // review. Here it must not replace the earlier one with an empty review.
        settle();
        // No file written: the working view is the earlier review's, alone in the report folder.
        EXPECT_EQ(folder.Read("report/workingview.default"), saved);
        int files = 0;
        for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(folder.Path("report"))) {
            ++files;
        }
        // The other report was written beside this folder and not in it, so the working view is
        // the one file expected.
        EXPECT_EQ(files, 1);
    }
}

// A report or view chosen with New View, Open View or Restore View that is no regular file is named in a
// message at once, and the review shown goes on: a named pipe with no writer is never opened.
TEST_F(ReportMenuBar, OpeningsRefuseWhatIsNoRegularFileAtOnce) {
    Report& w = Open();
    w.Show();
    w.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
    static int shown = 0;
    // The counter is static so that the captureless lambda can reach it, and a static keeps its
    // value if the test runs again in the same process.
    shown = 0;
    SetReviewWindowShower([] { ++shown; });
    const test_support::NotRegularFiles files(folder.Path("report"));
    // A second set made under the working view's own name, because Restore View takes no path from
    // the user and can be tested only by what stands at that fixed place.
    const test_support::NotRegularFiles workingView(folder.Path("report"), "workingview.default");
    struct Place {
        const char* name;
        Qt::Key key;
        const char* what;
        bool chosen; // else the working view
    };
    const Place places[] = {
        {"New View", Qt::Key_N, "linkage report", true},
        {"Open View", Qt::Key_O, "view file", true},
        {"Restore View", Qt::Key_R, "view file", false},
    };
    for (const Place& place : places) {
        for (const auto& kind : place.chosen ? files.Kinds() : workingView.Kinds()) {
            // Of the working view's set only the pipe is tried, so Restore View has one case,
            // while New View and Open View go through every kind.
            if (!place.chosen && kind.path != workingView.Pipe()) {
                continue;
            }
            SCOPED_TRACE(std::string(place.name) + " of " + kind.name);
            fake.Reset();
            // A known value to compare with afterwards. A report opens under mode 0 and Restore
            // View sets 2, so finding 1 again shows that the refusal came before the mode was
            // changed.
            gReviewOpenMode = 1;
            if (place.chosen) {
                fake.QueueFileName(QString::fromStdString(kind.path));
            }
            fake.QueueMsgBox(forms::vbOK);
            // Opening a pipe for reading normally waits until a writer appears. The limit of one
            // second, which includes settling the events, shows that the refusal did not wait for
            // anything.
            const auto start = std::chrono::steady_clock::now();
            QTest::keyClick(w.MSHFlexGrid1.widget(), place.key, Qt::ControlModifier);
            settle();
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            ASSERT_EQ(fake.MessageBoxes().size(), 1U);
            EXPECT_EQ(fake.MessageBoxes()[0].text,
                      QString::fromStdString(test_support::NotAFile(kind, place.what)));
            // The review window was not asked to open again, so the review on show was not
            // replaced.
            EXPECT_EQ(shown, 0);
            EXPECT_EQ(gReviewOpenMode, 1);
            EXPECT_TRUE(w.IsLoaded());
        }
    }
}

TEST_F(ReportMenuBar, ShortcutKeysChooseTheirEntries) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* window;
        const char* fileDialog;
    };
    const Case cases[] = {
        {Qt::Key_N, Qt::ControlModifier, "", "Select Linkage Report for Manual View"},
        {Qt::Key_O, Qt::ControlModifier, "", "Open Linkage View File"},
        {Qt::Key_S, Qt::ControlModifier, "", "Save View"},
        {Qt::Key_F, Qt::ControlModifier, "DlgFind", ""},
        {Qt::Key_F2, Qt::NoModifier, "dataform", ""},
    };
    Report& w = Open();
    w.Show();
    w.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
    for (const Case& c : cases) {
        // Key and modifiers joined give the trace a readable name, for example Ctrl+N.
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        fake.Reset();
        if (*c.fileDialog) {
            fake.QueueFileCancel();
        }
        QString shown;
        // Queued before the key for the same reason as in Choose: a modal dialog would otherwise
        // hold up the key click.
        QTimer::singleShot(0, [&shown] { shown = CloseShownDialog(); });
        QTest::keyClick(w.MSHFlexGrid1.widget(), c.key, c.modifiers);
        settle();
        EXPECT_EQ(shown, QString::fromLatin1(c.window));
        if (*c.fileDialog) {
            ASSERT_EQ(fake.FileDialogs().size(), 1U);
            EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QString::fromLatin1(c.fileDialog));
        }
    }
    // Ctrl+R reopens the working view (the review window's load is the shower's part).
    static int restored = 0;
    restored = 0;
    SetReviewWindowShower([] { ++restored; });
    folder.Write("report/workingview.default", "kept\r\n");
    // The dialogs of the earlier cases may have taken the activation, and without it Ctrl+R would
    // not reach the window's shortcut.
    w.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
    QTest::keyClick(w.MSHFlexGrid1.widget(), Qt::Key_R, Qt::ControlModifier);
    settle();
    EXPECT_EQ(restored, 1);
    // Mode 2 is the one Restore View opens with, so this tells it apart from opening a chosen view
    // file, which uses 1.
    EXPECT_EQ(gReviewOpenMode, 2);
}

TEST_F(ReportMenuBar, DisplayEntriesFollowWhatIsDisplayed) {
    Report& w = Open(6);
    EXPECT_FALSE(w.SubDisplayAll.Enabled());
    EXPECT_TRUE(w.subDisplayOnly.Enabled());
    // Every pair uncertain: only the uncertain ones shown are all of them; Display All stays disabled.
    w.subDisplayOnly.action()->trigger();
    EXPECT_TRUE(TheReview().uncertainOnly);
    EXPECT_FALSE(w.SubDisplayAll.Enabled());
    // The two menus follow different things. The main window's entry is enabled once the
    // uncertain-only display is on, while the review's own entry waits until some pair is really
    // left out.
    EXPECT_TRUE(main().mnuDisplayAll.Enabled());
    // Two pairs marked: the display shrinks and Display All is offered.
    TheReview().markRow(2, 1);
    // Pair p, counted from 0, takes grid rows 2p + 1 and 2p + 2, so row 4 is pair 1 and row 2
    // before it was pair 0.
    TheReview().markRow(4, 2);
    w.subDisplayOnly.action()->trigger();
    // Two of the six pairs are now marked, which leaves four uncertain ones at two rows each under
    // the header: 9 rows. With all pairs shown again it is 13.
    EXPECT_EQ(w.MSHFlexGrid1.Rows(), 2 * 4 + 1);
    EXPECT_TRUE(w.SubDisplayAll.Enabled());
    w.SubDisplayAll.action()->trigger();
    EXPECT_EQ(w.MSHFlexGrid1.Rows(), 2 * 6 + 1);
    EXPECT_FALSE(w.SubDisplayAll.Enabled());
    EXPECT_FALSE(main().mnuDisplayAll.Enabled());
    EXPECT_TRUE(main().mnuDisplayOnly.Enabled());
}

TEST_F(ReportMenuBar, SaveViewAsksForAFileOnlyForAReviewFromAReport) {
    const std::string working = folder.Path("report/workingview.default");
    const std::string chosen = folder.Path("report/mine.view");
    Report& fromReport = Open(4);
    fake.QueueFileName(QString::fromStdString(chosen));
    fromReport.subSaveView.action()->trigger();
    ASSERT_EQ(fake.FileDialogs().size(), 1U);
    EXPECT_EQ(fake.FileDialogs()[0].kind, forms::FileDialogRequest::SaveDialog);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    // One save writes two files, the chosen one and the working view, with the same content.
    EXPECT_EQ(folder.Read("report/mine.view"), folder.Read("report/workingview.default"));
    ASSERT_TRUE(fromReport.Unload());

    // Opened from that view file: written back there and to the working view, no dialog.
    std::filesystem::remove(working);
    gReviewOpenMode = 1;
    gReviewFile = chosen;
    Report& fromView = forms::forms::get<Report>();
    // The review must really have loaded from the view file, or the mark and the save below would
    // prove nothing.
    ASSERT_TRUE(TheReview().reviewLoaded);
    TheReview().markRow(2, 1);
    // Clears the dialog recorded in the first half, so that an empty list means this save asked
    // for nothing.
    fake.Reset();
    fromView.subSaveView.action()->trigger();
    EXPECT_TRUE(fake.FileDialogs().empty());
    // The working view was deleted before this review was opened, so its presence can only come
    // from this save.
    ASSERT_TRUE(std::filesystem::exists(working));
    const std::string saved = folder.Read("report/mine.view");
    EXPECT_EQ(saved, folder.Read("report/workingview.default"));
    // The marked pair is in the file now.
    gReviewOpenMode = 1;
    ASSERT_TRUE(fromView.Unload());
    // The state is emptied before the file is read back, so the status checked below comes from
    // the file and not from the mark still in memory.
    TheReview() = ReviewState{};
    ASSERT_EQ(TheReview().OpenView(chosen), ViewOutcome::Opened);
    EXPECT_EQ(TheReview().pairStatus[0], 1);
}

TEST_F(ReportMenuBar, ReassignSetIdRedrawsTheRowsInView) {
    // Pairs 250 and 260 share their File 2 record; with pair 255 they are the true matches.
    auto pairs = NumberedPairs(600);
    // A shared record is what ties two pairs into one set, so pairs 250 and 260 should end up with
    // the same Set ID once both are true matches.
    pairs[260].rec2 = pairs[250].rec2;
    Report& w = OpenDatabaseReport(folder, pairs);
    ASSERT_TRUE(w.subSetID.Enabled());
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const int setCol = SetIdColumn(g);
    ASSERT_GT(setCol, 0);
    for (int pair : {250, 255, 260}) {
        TheReview().markRow(2 * pair + 2, 1);
    }
    w.Show();
    settle();
    // Scrolls far from the start, so that the redraw is tested for rows whose place in the grid
    // differs from their place on the screen. Row 501 is the first row of pair 250, as 2 * 250 + 1
    // = 501.
    g.setTopRow(500);
    settle();
    ASSERT_EQ(g.TopRow(), 500);
    const QString before = g.TextMatrix(501, setCol);

    w.subSetID.action()->trigger();
    settle();
    const ReviewState& r = TheReview();
    int changed = 0;
    for (int row = 500; row < 600; ++row) {
        // Grid row 1 stands for the line at lineBase(), hence the - 1 for the header. Field 1 of a
        // line is its Set ID, padded in the line but not in the grid, so it is trimmed before
        // comparing.
        const std::string& line = r.pairLines[static_cast<size_t>(r.lineBase() + row - 1)];
        const std::string value = vb::Trim(std::string(exports::LineValue(line, 1)));
        EXPECT_EQ(g.TextMatrix(row, setCol).toStdString(), value) << row;
        changed += g.TextMatrix(row, setCol) != QStringLiteral("0");
    }
    // All 100 rows from 500 to 599 carry a Set ID other than 0, so the pairs that are no true
    // matches were given one too.
    EXPECT_EQ(changed, 100);
    EXPECT_NE(g.TextMatrix(501, setCol), before);
    // The two pairs that share a record carry one Set ID, the third pair another.
    auto setOf = [&](int id) {
        // Looks a pair up by the linkage ID in field 0 and not by position, so the answer holds
        // whatever order the pairs are in. A pair has two lines, so the first is at 2 * p. Linkage
        // IDs start at 1, which makes pair 250 ID 251.
        for (std::int32_t p = 0; p < r.numPairs; ++p) {
            const std::string& line = r.pairLines[static_cast<size_t>(2 * p)];
            if (exports::WholeNumber(exports::LineValue(line, 0)) == id) {
                return exports::WholeNumber(exports::LineValue(line, 1));
            }
        }
        return -1;
    };
    EXPECT_EQ(setOf(251), setOf(261));
    EXPECT_NE(setOf(251), setOf(256));

    // From the top row too: the first pair's rows show their new Set ID.
    g.setTopRow(1);
    settle();
    TheReview().markRow(2, 1);
    // Called directly and not through the menu. It has to redraw from the top row as well, where
    // the first row's line is the one at lineBase() itself.
    w.computelinkset();
    EXPECT_EQ(g.TextMatrix(1, setCol).toStdString(),
              vb::Trim(std::string(exports::LineValue(r.pairLines[static_cast<size_t>(r.lineBase())], 1))));
}

TEST_F(ReportMenuBar, ExportProceduresWorkOnTheReviewShown) {
    Report& w = Open(6);
    TheReview().markRow(4, 1);
    TheReview().markRow(6, 2);
    gOptions.tMatch(1);
    gOptions.fmatch(0);
    gOptions.umatch(1);
    // Pair 1 is marked true and pair 2 false. With true and uncertain matches selected and false
    // ones not, 6 - 1 = 5 pairs remain.
    EXPECT_EQ(Report::getSelectSize(), 5);
    const exports::SelectedPairs selected = Report::getSubset();
    ASSERT_EQ(selected.count(), 5);
    // The linkage ID comes as text padded on the left. The pair marked true is the second one
    // selected, so its status stands at index 1.
    EXPECT_EQ(selected.linkageIDText[0], "         1");
    EXPECT_EQ(selected.statusText[1], "1");
    // The results file's sort by status shows in the header (ascending: the upward picture) and the rows:
    // the true pair first.
    w.tabardFinal("");
    forms::FlexGrid& g = w.MSHFlexGrid1;
    EXPECT_EQ(Picture(g, 0, 0), Named(review_pictures::kSortDes));
    EXPECT_EQ(Picture(g, 2, 0), Named(review_pictures::kTrue));
    // Before the sort the first pair was uncertain and the true one second. Finding 1 in front
    // shows that the stored pairs were reordered and not just the grid's rows.
    EXPECT_EQ(TheReview().pairStatus[0], 1);
}

TEST_F(ReportMenuBar, FixedWidthExportIsOfferedForTwoRecordLayoutFilesOnly) {
    Report& w = Open(4);
    EXPECT_FALSE(w.subFWexport.Visible());
    const std::string view = folder.Path("report/mine.view");
    // Saved once and opened again for every combination below, so the configuration is the one
    // thing that differs between them.
    ASSERT_TRUE(w.saveView(view).ok);
    ASSERT_TRUE(w.Unload());
    // The view names the run's configuration, which now describes other data files.
    for (const auto& [file1, file2, offered] : {std::tuple{2, 2, true}, {2, 3, false}, {3, 2, false}}) {
        SCOPED_TRACE(std::to_string(file1) + "/" + std::to_string(file2));
        // Rewritten before the window is loaded, since the window decides at opening whether to
        // offer the entry.
        folder.Write("run.cfg",
                     "[Data Type]\r\nData Source Type=" + std::to_string(file1) +
                         "\r\n[Client]\r\nData Source Type=" + std::to_string(file2) +
                         "\r\n[General]\r\nDeduplicating=No\r\n[Matching Fields]\r\nData Items=name\r\n");
        gReviewOpenMode = 1;
        gReviewFile = view;
        Report& opened = forms::forms::get<Report>();
        ASSERT_TRUE(TheReview().reviewLoaded);
        // Both files must have type 2: with 2 and 3, or 3 and 2, the entry stays hidden.
        EXPECT_EQ(opened.subFWexport.Visible(), offered);
        // The next round has to load a new window, as one still open would keep the entry as this
        // configuration set it.
        ASSERT_TRUE(opened.Unload());
    }
}

} // namespace
} // namespace veltro
