// The review commands of the menus and the toolbar, the column chooser and the class table.
#include "dialogs_fixture.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/history.h"
#include "frontend/review/compare_views.h"
#include "frontend/review/dlg_class.h"
#include "frontend/review/dlg_hide.h"
#include "frontend/review/review_commands.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "tests/frontend/review/test_main_window.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace veltro::review_test {
namespace {

namespace cmd = review_commands;

// Any other window the commands close. Like a configuration window, it refuses to close while a progress
// dialog is loaded.
class OtherWindow : public forms::Form {
public:
    // The form name is what FindForm looks up: OtherOpen tells from "config1" whether a command
    // has closed this window.
    OtherWindow() : Form(QStringLiteral("config1")) {}
    void Form_Unload(int& Cancel) override {
        // A Cancel of 1 keeps the form loaded. Because this depends on the progress dialog being
        // loaded at all, running or not, a command can close both windows only if the progress
        // dialog goes first.
        Cancel = forms::FindForm(QStringLiteral("dlgProgress")) ? 1 : 0;
    }
};

// A progress dialog, loaded after the configuration window, that refuses to close while its run goes on.
class ProgressWindow : public forms::Form {
public:
    ProgressWindow() : Form(QStringLiteral("dlgProgress")) {}
    // The refusal comes at the query stage and depends on `running` alone, so a freshly loaded
    // ProgressWindow closes without objection until a test sets the flag.
    void Form_QueryUnload(int& Cancel, int) override { Cancel = running ? 1 : 0; }
    bool running = false;
};

// The review windows shown: open mode and file as the window would read them.
std::vector<std::pair<int, std::string>> gShown;

void ShowTestReport() {
    // The two globals are copied before Show, so an entry holds exactly what the command had
    // handed over at the moment it asked for the window.
    gShown.emplace_back(gReviewOpenMode, gReviewFile);
    forms::forms::get<TestReport>().Show();
}

class ReviewCommands : public ReviewDialogs {
protected:
    void SetUp() override {
        ReviewDialogs::SetUp();
        gShown.clear();
        // The values -1 and "before" are markers that the expected openings never hand over
        // together. A test that still finds them afterwards knows that the command left the
        // globals alone.
        gReviewOpenMode = -1;
        gReviewFile = "before";
        SetReviewWindowShower(&ShowTestReport);
        // The commands act on a loaded review, whose window the TestReport stands for.
        TheReview().reviewLoaded = true;
        // The tests write their reports and views below this folder, and the file dialogs are
        // expected to start in it.
        std::filesystem::create_directories(folder_.Path("report"));
        main().Show();
        // Asking for the form loads it, so from here on OtherOpen is true until a command closes
        // it.
        forms::forms::get<OtherWindow>();
    }
    // Back to the main window and one other window, nothing handed over.
    void Restart() {
        // The records and markers are set back so that one case of a table cannot pass on what the
        // case before it left behind.
        gShown.clear();
        gReviewOpenMode = -1;
        gReviewFile = "before";
        cmd::viewclose_Click();
        // A case that opened a review has closed this window, so it is loaded again for the next
        // case to close or keep.
        forms::forms::get<OtherWindow>();
    }
    void TearDown() override {
        // The shower is a global function pointer, so it is taken out before the base class tears
        // down the forms it would use.
        SetReviewWindowShower(nullptr);
        ReviewDialogs::TearDown();
    }
    static TestMain& main() { return forms::forms::get<TestMain>(); }
    static bool OtherOpen() { return forms::FindForm(QStringLiteral("config1")) != nullptr; }
    std::string History() const { return folder_.Read("veltroview.his"); }
    // Built from ProgramFolder() with backslashes rather than with folder_.Path, because the tests
    // compare it as text with the path the save commands pass on.
    std::string WorkingView() const { return text::ProgramFolder() + "\\report\\workingview.default"; }
    static std::vector<std::string> ReportCalls() {
        // FindForm only looks, whereas forms::get would load the window. A closed review window
        // therefore gives an empty list here and is not brought back by the check.
        auto* r = dynamic_cast<TestReport*>(forms::FindForm(QStringLiteral("Report")));
        return r ? r->calls : std::vector<std::string>{};
    }
};

// Each case queues the answer of the file dialog, runs one command and checks both outcomes
// together: either a review opens with the expected mode and file and the other window closes, or
// nothing at all changes.
TEST_F(ReviewCommands, OpeningCommandsHandTheChoiceToTheReviewWindow) {
    const std::string reportFile = folder_.Write("report/run.txt", "report\r\n");
    const std::string viewFile = folder_.Write("report/mine.view", "view\r\n");
    struct Case {
        const char* name;
        std::function<void(forms::FakeServices&)> prepare;
        void (*command)();
        int mode; // -1: nothing opens, the other window stays
        std::string file;
    };
    // This path is never written, so the dialog returns the name of a file that cannot be read.
    const std::string gone = folder_.Path("report/gone.txt");
    const Case cases[] = {
        {"new view cancelled", [](auto& f) { f.QueueFileCancel(); }, &cmd::viewNew_Click, -1, "before"},
        {"new view of an unreadable file", [&](auto& f) { f.QueueFileName(QString::fromStdString(gone)); },
         &cmd::viewNew_Click, -1, "before"},
        {"new view", [&](auto& f) { f.QueueFileName(QString::fromStdString(reportFile)); },
         &cmd::viewNew_Click, 0, reportFile},
        {"open view cancelled", [](auto& f) { f.QueueFileCancel(); }, &cmd::viewOpen_Click, -1, "before"},
        {"open view", [&](auto& f) { f.QueueFileName(QString::fromStdString(viewFile)); },
         &cmd::viewOpen_Click, 1, viewFile},
        {"restore without a working view", [](auto&) {}, &cmd::viewRestore_Click, -1, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.prepare(fake);
        c.command();
        if (c.mode < 0) {
            EXPECT_TRUE(gShown.empty());
            EXPECT_TRUE(OtherOpen());
            // In the cases where nothing opens, `file` is the marker "before", which shows that
            // even a name chosen in the dialog did not reach the global.
            EXPECT_EQ(gReviewFile, c.file);
        } else {
            ASSERT_EQ(gShown.size(), 1U);
            EXPECT_EQ(gShown[0], std::make_pair(c.mode, c.file));
            EXPECT_FALSE(OtherOpen());
        }
    }
    // This covers all the cases at once, the unreadable file and the absent working view included:
    // the commands give up without a message.
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

// Cancelling every dialog is enough here, since the fake records what was asked before it answers.
// The records come in the order of the calls: new view, open view, save as.
TEST_F(ReviewCommands, FileDialogsAskForReportsAndViewsInTheReportFolder) {
    fake.QueueFileCancel();
    cmd::viewNew_Click();
    fake.QueueFileCancel();
    cmd::viewOpen_Click();
    // A name left from an earlier use is planted so that the empty FileName checked below proves
    // that Save As clears it.
    main().CommonDialogView.FileName = QStringLiteral("old.view");
    fake.QueueFileCancel();
    cmd::viewSaveas_Click();
    const auto& asked = fake.FileDialogs();
    ASSERT_EQ(asked.size(), 3U);
    const QString folder = QString::fromStdString(folder_.Path("report"));
    EXPECT_EQ(asked[0].DialogTitle, "Select Linkage Report for Manual View");
    EXPECT_EQ(asked[0].Filter, "(Linkage Report)|*.txt");
    EXPECT_EQ(asked[1].DialogTitle, "Open Linkage View File");
    EXPECT_EQ(asked[2].DialogTitle, "Save View");
    EXPECT_EQ(asked[2].FileName, "");
    for (const auto& a : asked) {
        // cleanPath removes redundant separators, so the check compares the folder itself and not
        // the way its path was put together.
        EXPECT_EQ(QDir::cleanPath(a.InitDir), folder);
        EXPECT_EQ(a.FilterIndex, 1);
    }
    EXPECT_EQ(asked[1].Filter, "(Linkage View)|*.view");
    EXPECT_EQ(asked[2].Filter, "(Linkage View)|*.view");
    EXPECT_TRUE(gShown.empty());
}

TEST_F(ReviewCommands, OpenViewPutsTheViewFirstInTheHistory) {
    const std::string a = folder_.Write("report/a.view", "v"), b = folder_.Write("report/b.view", "v");
    ASSERT_TRUE(AddHistoryEntry(b, text::ProgramFolder() + "\\veltroview.his"));
    // A new entry goes to the front, so adding b and then a leaves a first and b second.
    ASSERT_TRUE(AddHistoryEntry(a, text::ProgramFolder() + "\\veltroview.his"));
    const std::string before = History();
    fake.QueueFileName(QString::fromStdString(a));
    cmd::viewOpen_Click();
    // Opening the view that is already first must leave the history file unchanged, with no second
    // entry for it.
    EXPECT_EQ(History(), before);
    fake.QueueFileName(QString::fromStdString(b));
    cmd::viewOpen_Click();
    // Opening b, the second entry, exchanges the two: b moves to "&1" and a to "&2".
    EXPECT_EQ(main().view1.Caption(), QString::fromStdString("&1 " + b));
    EXPECT_EQ(main().view2.Caption(), QString::fromStdString("&2 " + a));
    // The earlier opening of a is recorded too, so only the last entry belongs to b.
    EXPECT_EQ(gShown.back(), std::make_pair(1, b));
}

TEST_F(ReviewCommands, RestoreViewOpensTheWorkingView) {
    folder_.Write("report/workingview.default", "v");
    cmd::viewRestore_Click();
    ASSERT_EQ(gShown.size(), 1U);
    // Mode 2 alone tells the window to read the working view. The file name is not set, so the
    // marker "before" is still there.
    EXPECT_EQ(gShown[0], std::make_pair(2, std::string("before")));
    EXPECT_FALSE(OtherOpen());
}

TEST_F(ReviewCommands, DoubleReviewOpensOnlyAfterOk) {
    Load(3);
    ASSERT_TRUE(review().saveView(folder_.Path("one.view")).ok);
    ASSERT_TRUE(review().saveView(folder_.Path("two.view")).ok);
    const auto run = [this](int how) { // 0 Cancel, 1 OK, 2 close box
        // The timer is queued before the command is called, because viewCompare_Click runs the
        // dialog's event loop and returns only when the dialog has closed. The queued function
        // then acts as the user from inside that loop.
        QTimer::singleShot(0, [this, how] {
            auto& d = forms::forms::get<compareViews>();
            if (how == 1) {
                // Each file name is queued just before the button that asks for it, so the first
                // view goes to cmdopen1 and the second to cmdopen2.
                fake.QueueFileName(QString::fromStdString(folder_.Path("one.view")));
                d.cmdopen1_Click();
                fake.QueueFileName(QString::fromStdString(folder_.Path("two.view")));
                d.cmdopen2_Click();
                d.OKButton_Click();
            } else if (how == 0) {
                d.CancelButton_Click();
            } else {
                d.window()->close();
            }
        });
        cmd::viewCompare_Click();
    };
    run(0);
    EXPECT_TRUE(gShown.empty());
    EXPECT_FALSE(OtherOpen()); // closed before the dialog shows
    run(1);
    ASSERT_EQ(gShown.size(), 1U);
    // Mode 3 takes two files: the first travels in gReviewFile, which gShown records, and the
    // second in gReviewFile2, which has to be checked separately.
    EXPECT_EQ(gShown[0], std::make_pair(3, folder_.Path("one.view")));
    EXPECT_EQ(gReviewFile2, folder_.Path("two.view"));
    run(2);
    // gShown is not cleared between the runs, so a size of 1 means that the close box added
    // nothing to the opening made by OK.
    EXPECT_EQ(gShown.size(), 1U);
}

TEST_F(ReviewCommands, SavesGoToTheChosenFileThenTheWorkingView) {
    cmd::ViewCMD_Click(5); // nothing: no working view yet
    // From here on a review window is loaded that records its calls, so the saves below have
    // something to act on.
    forms::forms::get<TestReport>();
    const std::string chosen = folder_.Path("report/chosen.view");
    struct Case {
        const char* name;
        std::function<void()> command;
        bool firstWriteFails;
        std::vector<std::string> calls;
    };
    // The order matters at the end: the sub-view case has to stay last, because the dialog title
    // checked after the loop is that of the last dialog shown.
    const Case cases[] = {
        {"save", &cmd::viewSave_Click, false, {"saveView " + WorkingView()}},
        {"save as cancelled",
         [this] {
             fake.QueueFileCancel();
             cmd::viewSaveas_Click();
         },
         false,
         {}},
        {"save as",
         [&] {
             fake.QueueFileName(QString::fromStdString(chosen));
             cmd::viewSaveas_Click();
         },
         false,
         {"saveView " + chosen, "saveView " + WorkingView()}},
        {"save as refused by the writer",
         [&] {
             fake.QueueFileName(QString::fromStdString(chosen));
             cmd::viewSaveas_Click();
         },
         true,
         {"saveView " + chosen}},
        {"review menu's save, opened from a report: the save dialog",
         [&] {
             // An empty viewFile stands for a review opened from a report. It has no view file to
             // save to, so the command has to ask for one.
             TheReview().viewFile.clear();
             fake.QueueFileName(QString::fromStdString(chosen));
             cmd::subSaveView_Click();
         },
         false,
         {"saveView " + chosen, "saveView " + WorkingView()}},
        {"review menu's save, opened from a view file: that file, no dialog",
         [&] {
             // No dialog answer is queued in this case: the name can only come from viewFile.
             TheReview().viewFile = chosen;
             cmd::subSaveView_Click();
             TheReview().viewFile.clear();
         },
         false,
         {"saveView " + chosen, "saveView " + WorkingView()}},
        {"sub-view",
         [&] {
             fake.QueueFileName(QString::fromStdString(chosen));
             cmd::SaveSubview();
         },
         false,
         {"saveView " + chosen, "saveView " + WorkingView()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report().calls.clear();
        // saveOk holds for every write of the case, but a refused first write must end the
        // command, so the list then has one call and the working view is not touched.
        report().saveOk = !c.firstWriteFails;
        c.command();
        EXPECT_EQ(report().calls, c.calls);
    }
    EXPECT_EQ(fake.FileDialogs().back().DialogTitle, "Save Subview");
    // Saving a view does not list it among the recent views; only opening does.
    EXPECT_EQ(History(), "");
    EXPECT_TRUE(gShown.empty());
}

TEST_F(ReviewCommands, RecentViewItems) {
    const std::string his = text::ProgramFolder() + "\\veltroview.his";
    const std::string kept = folder_.Write("report/kept.view", "v");
    // Each entry goes to the front, so the menu reads kept, gone, listed as items 1 to 3, and item
    // 2 is the file that does not exist.
    ASSERT_TRUE(AddHistoryEntry("\\report\\listed.view", his));
    ASSERT_TRUE(AddHistoryEntry(folder_.Path("report/gone.view"), his));
    ASSERT_TRUE(AddHistoryEntry(kept, his));
    main().RefreshRecentViews();
    // Item 3 is checked beforehand because it is the one that falls empty when an entry is
    // removed; its check mark must not stay behind.
    main().view3.setChecked(true);
    // Disabled beforehand so that the test can tell the two clicks apart: the failed opening
    // leaves it disabled and the successful one enables it.
    main().viewSave.setEnabled(false);

    fake.QueueMsgBox(forms::vbOK);
    cmd::view_Click(2); // gone.view
    ASSERT_EQ(fake.MessageBoxes().size(), 1U);
    EXPECT_EQ(fake.MessageBoxes()[0].text,
              "The file is not available and will be removed from the File menu");
    EXPECT_TRUE(gShown.empty());
    EXPECT_TRUE(OtherOpen());
    EXPECT_FALSE(main().view3.Checked());
    EXPECT_FALSE(main().view3.action()->isCheckable()); // no empty box in its place
    EXPECT_FALSE(main().viewSave.Enabled());
    // With gone.view removed, the third entry moves up to second place, in the history file and in
    // the menu caption alike.
    EXPECT_EQ(GetHistoryEntry(2, his), "\\report\\listed.view");
    EXPECT_EQ(main().view2.Caption(), "&2 \\report\\listed.view");

    // The same index now means another entry, listed.view, whose file does not exist under that
    // name either.
    cmd::view_Click(2); // not looked for: handed over as listed
    ASSERT_EQ(gShown.size(), 1U);
    EXPECT_EQ(gShown[0], std::make_pair(1, std::string("\\report\\listed.view")));
    EXPECT_TRUE(main().viewSave.Enabled());
    EXPECT_TRUE(main().viewSaveas.Enabled());
    EXPECT_FALSE(OtherOpen());
    EXPECT_EQ(GetHistoryEntry(1, his), "\\report\\listed.view");
    // The opened entry has moved from second place to first and pushed kept.view down to second.
    EXPECT_EQ(GetHistoryEntry(2, his), kept);
    EXPECT_EQ(main().view1.Caption(), "&1 \\report\\listed.view");
}

// With the progress dialog of a run that has ended still open, the configuration window closes after it
// and the review opens. While the run goes on the configuration window stays: then no review opens, for it
// would read its configuration into the settings that window shows and saves.
TEST_F(ReviewCommands, NoReviewOpensBesideAConfigurationWindowThatCannotClose) {
    const std::string reportFile = folder_.Write("report/run.txt", "report\r\n");
    const std::string viewFile = folder_.Write("report/mine.view", "view\r\n");
    // The working view and the history entry are written so that every command below has something
    // to open. Otherwise an empty gShown would prove nothing about the refusal.
    folder_.Write("report/workingview.default", "v");
    ASSERT_TRUE(AddHistoryEntry(viewFile, text::ProgramFolder() + "\\veltroview.his"));
    main().RefreshRecentViews();
    // Its `running` flag is still false, so this first opening is the case in which both windows
    // can close.
    forms::forms::get<ProgressWindow>();
    fake.QueueFileName(QString::fromStdString(reportFile));
    cmd::viewNew_Click();
    EXPECT_EQ(gShown, (std::vector<std::pair<int, std::string>>{{0, reportFile}}));
    EXPECT_FALSE(OtherOpen());
    EXPECT_FALSE(forms::FindForm(QStringLiteral("dlgProgress")));

    // Taken after the first opening, so that the loop compares against the history as it stands
    // before the refused commands.
    const std::string history = History();
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"new view",
         [&] {
             fake.QueueFileName(QString::fromStdString(reportFile));
             cmd::viewNew_Click();
         }},
        {"open view",
         [&] {
             fake.QueueFileName(QString::fromStdString(viewFile));
             cmd::viewOpen_Click();
         }},
        {"recent view", [] { cmd::view_Click(1); }},
        {"restore view", [] { cmd::viewRestore_Click(); }},
        {"double review", [] { cmd::viewCompare_Click(); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        Restart();
        forms::forms::get<OtherWindow>();
        // This starts the chain of refusals: the progress dialog cancels its own closing, stays
        // loaded, and so makes the configuration window cancel too.
        forms::forms::get<ProgressWindow>().running = true;
        // Each refused command shows one message, which needs an answer ready in the fake.
        fake.QueueMsgBox(forms::vbOK);
        command();
        EXPECT_TRUE(gShown.empty());
        EXPECT_TRUE(OtherOpen());
        EXPECT_EQ(gReviewOpenMode, -1);
        EXPECT_EQ(gReviewFile, "before");
        ASSERT_FALSE(fake.MessageBoxes().empty());
        EXPECT_EQ(fake.MessageBoxes().back().text, QString::fromLatin1(kRunInProgress));
        // A refused opening must not move or add a recent view, even where the file had already
        // been chosen.
        EXPECT_EQ(History(), history);
        // The flag is cleared and the dialog unloaded here, or the Restart of the next command
        // could not close the configuration window.
        forms::forms::get<ProgressWindow>().running = false;
        ASSERT_TRUE(forms::FindForm(QStringLiteral("dlgProgress"))->Unload());
    }
    // The count covers the whole test: one message for each command in the table and none for the
    // opening that succeeded before it.
    EXPECT_EQ(fake.MessageBoxes().size(), std::size(commands));
}

// The two commands treat the items differently. Display Only leaves both enabled, so it can be
// chosen again, while Display All disables its own item because everything is already shown.
TEST_F(ReviewCommands, DisplayCommandsSwitchTheirItems) {
    forms::forms::get<TestReport>();
    cmd::mnuDisplayOnly_Click();
    EXPECT_TRUE(main().mnuDisplayOnly.Enabled());
    EXPECT_TRUE(main().mnuDisplayAll.Enabled());
    cmd::mnuDisplayAll_Click();
    EXPECT_TRUE(main().mnuDisplayOnly.Enabled());
    EXPECT_FALSE(main().mnuDisplayAll.Enabled());
    EXPECT_EQ(report().calls, (std::vector<std::string>{"displayPMatch", "displayAll"}));
}

TEST_F(ReviewCommands, ReviewButtonsByIndex) {
    struct Case {
        int index;
        std::function<void()> answer;
        const char* call; // what the review window was asked, or ""
        bool closesReport;
    };
    // Index 3 closes the review window, 0 leads to the file dialog, and 9 and -1 stand for indexes
    // without a command, which must do nothing. The other rows name the one call the window should
    // receive.
    const Case cases[] = {
        {0, [this] { fake.QueueFileCancel(); }, "", false},
        {2, [] {}, "displayPMatch", false},
        {3, [] {}, "", true},
        {4, [] {}, "dataPairView", false},
        {7, [] {}, "displayAll", false},
        {8, [] {}, "popmenuSort", false},
        {9, [] {}, "", false},
        {-1, [] {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // report() loads the window again after the case that closed it, so each case starts with
        // a loaded window and an empty list.
        report().calls.clear();
        c.answer();
        cmd::ViewCMD_Click(c.index);
        EXPECT_EQ(forms::FindForm(QStringLiteral("Report")) == nullptr, c.closesReport);
        EXPECT_EQ(ReportCalls(), std::string(c.call).empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{c.call});
    }
    // Only index 0 may ask for a file, so a single dialog in the whole loop also shows that the
    // other buttons asked for none.
    EXPECT_EQ(fake.FileDialogs().size(), 1U);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, "Select Linkage Report for Manual View");
    // The dialog buttons show their windows.
    QTimer::singleShot(0, [] { forms::FindForm(QStringLiteral("frmSum"))->Unload(); });
    cmd::ViewCMD_Click(6);
    settle();
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

TEST_F(ReviewCommands, CommandsThatShowNothingSayNothing) {
    cmd::mnuSort_Click();
    cmd::exportExcel_Click();
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

// --- Hide-Unhide/Reorder Columns ------------------------------------------------------------------------

class ColumnChooser : public ReviewDialogs {
protected:
    // Columns named `names`; display position p shows column order[p]; `hidden` columns are hidden.
    static void Columns(const std::vector<std::string>& names, const std::vector<int>& order,
                        const std::vector<int>& hidden) {
        // The arrays get their size first, since the loops below write to them by index.
        review().dimensionColumns(static_cast<std::int16_t>(names.size()));
        review().numCols = static_cast<std::int16_t>(names.size());
        review().colName = names;
        for (size_t p = 0; p < names.size(); ++p) {
            review().colName[p] = names[p];
            // colIndex1 goes from display position to column and colIndex from column to position,
            // so each must be the inverse of the other. With the order {0, 2, 1, 3}, position 1
            // shows column 2: colIndex1[1] is 2 and colIndex[2] is 1.
            review().colIndex1[p] = static_cast<std::int16_t>(order[p]);
            review().colIndex[static_cast<size_t>(order[p])] = static_cast<std::int16_t>(p);
        }
        for (int h : hidden) {
            // `hidden` holds column numbers, not display positions, so a hidden column keeps its
            // place in the order.
            review().colHide[static_cast<size_t>(h)] = true;
        }
    }
    static QStringList Entries(const forms::ListBox& list) {
        QStringList names;
        for (int i = 0; i < list.ListCount(); ++i) {
            names << list.List(i);
        }
        return names;
    }
    static dlgHide& dialog() { return forms::forms::get<dlgHide>(); }
    // The first numCols entries of a per-column array (the arrays hold a spare entry).
    template <class T> static std::vector<T> Used(const std::vector<T>& v) {
        return {v.begin(), v.begin() + review().numCols};
    }
};

// List1 holds the hidden columns and List2 the displayed ones. OK numbers the displayed entries
// from 0 in list order and lets the hidden ones follow. Unchanged, Score, B, D and then Class give
// the columns 0, 2, 3, 1.
TEST_F(ColumnChooser, MovesAndOkGiveShownColumnsTheFirstPositions) {
    struct Case {
        const char* name;
        std::function<void(dlgHide&)> act;
        QStringList hidden, displayed;
        std::vector<int> colIndex1;
    };
    // Display order: Score, B, Class, D; Class is hidden.
    const Case cases[] = {
        {"unchanged", [](dlgHide&) {}, {"Class"}, {"Score", "B", "D"}, {0, 2, 3, 1}},
        {"hidden to displayed",
         [](dlgHide& d) {
             d.List1.setListIndex(0);
             // A column that is shown again goes to the end of the displayed list, not back to its
             // old place. The order {0, 2, 3, 1} is thus the same as in the case above, but Class
             // now counts as shown.
             d.cmdRight_Click();
         },
         {},
         {"Score", "B", "D", "Class"},
         {0, 2, 3, 1}},
        {"displayed to hidden",
         [](dlgHide& d) {
             d.List2.setListIndex(0);
             d.cmdLeft_Click();
         },
         {"Class", "Score"},
         {"B", "D"},
         {2, 3, 1, 0}},
        {"all hidden",
         [](dlgHide& d) {
             for (int i = 0; i < 3; ++i) {
                 // Each move takes the first entry away, so index 0 names the next column every
                 // time: Score, B, then D.
                 d.List2.setListIndex(0);
                 d.cmdLeft_Click();
             }
         },
         {"Class", "Score", "B", "D"},
         {},
         {1, 0, 2, 3}},
        {"up and down",
         [](dlgHide& d) {
             d.List2.setListIndex(2);
             // D moves from index 2 to 0 in two steps, giving D, Score, B. The selection has to
             // travel with the entry, or the second click would move another column.
             d.cmdUp_Click();
             d.cmdUp_Click();
             EXPECT_EQ(d.List2.ListIndex(), 0);
             d.List2.setListIndex(1);
             // Score, now at index 1, changes places with B, which leaves D, B, Score and so the
             // columns 3, 2, 0, with the hidden Class last.
             d.cmdDown_Click();
             EXPECT_EQ(d.List2.ListIndex(), 2);
         },
         {"Class"},
         {"D", "B", "Score"},
         {3, 2, 0, 1}},
        {"up on the first, down on the last, arrows without a selection",
         [](dlgHide& d) {
             d.List2.setListIndex(0);
             d.cmdUp_Click();
             d.List2.setListIndex(2);
             d.cmdDown_Click();
             // An index of -1 clears the selection, and without one none of the four arrows may
             // change a list.
             d.List1.setListIndex(-1);
             d.List2.setListIndex(-1);
             d.cmdUp_Click();
             d.cmdDown_Click();
             d.cmdRight_Click();
             d.cmdLeft_Click();
         },
         {"Class"},
         {"Score", "B", "D"},
         {0, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OK writes the new order into the review, so every case sets the columns up again, and
        // does so before dialog() loads the lists from them.
        Columns({"Score", "Class", "B", "D"}, {0, 2, 1, 3}, {1});
        dlgHide& d = dialog();
        c.act(d);
        EXPECT_EQ(Entries(d.List1), c.hidden);
        EXPECT_EQ(Entries(d.List2), c.displayed);
        d.OKButton_Click();
        EXPECT_FALSE(forms::forms::isLoaded<dlgHide>());
        EXPECT_EQ(Used(review().colIndex1),
                  (std::vector<std::int16_t>(c.colIndex1.begin(), c.colIndex1.end())));
        for (size_t p = 0; p < c.colIndex1.size(); ++p) {
            const auto col = static_cast<size_t>(c.colIndex1[p]);
            EXPECT_EQ(review().colIndex[col], static_cast<std::int16_t>(p));
            // Positions below the number of displayed entries belong to shown columns, the rest to
            // hidden ones. With three displayed, only position 3 is hidden.
            EXPECT_EQ(review().colHide[col], p >= static_cast<size_t>(c.displayed.size()));
        }
    }
}

// The lists show names only, so two columns called "name" look alike. Hiding the entry at index 2
// must hide column 2 and not the first column of that name.
TEST_F(ColumnChooser, ColumnsOfOneNameKeepTheirOwnPositions) {
    struct Case {
        bool hideSecond;
        std::vector<std::int16_t> colIndex;
        std::vector<bool> hidden;
    };
    const Case cases[] = {{false, {0, 1, 2}, {false, false, false}}, {true, {0, 1, 2}, {false, false, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hideSecond);
        Columns({"Score", "name", "name"}, {0, 1, 2}, {});
        dlgHide& d = dialog();
        if (c.hideSecond) {
            d.List2.setListIndex(2);
            d.cmdLeft_Click();
        }
        d.OKButton_Click();
        EXPECT_EQ(Used(review().colIndex), c.colIndex);
        EXPECT_EQ(Used(review().colHide), c.hidden);
        EXPECT_EQ(Used(review().colIndex1), (std::vector<std::int16_t>{0, 1, 2}));
    }
    // A view that names the first of them at both places: OK gives each column its own place again.
    Columns({"Score", "name", "name"}, {0, 1, 2}, {});
    // Positions 1 and 2 now both point to column 1, so colIndex1 no longer mentions column 2,
    // while colIndex still gives it position 2.
    review().colIndex1[2] = 1;
    dlgHide& d = dialog();
    EXPECT_EQ(Entries(d.List2), (QStringList{"Score", "name", "name"}));
    d.OKButton_Click();
    EXPECT_EQ(Used(review().colIndex), (std::vector<std::int16_t>{0, 1, 2}));
    EXPECT_EQ(Used(review().colIndex1), (std::vector<std::int16_t>{0, 1, 2}));
}

TEST_F(ColumnChooser, OkRedrawsFromTheTopVisibleRowAndCancelChangesNothing) {
    Columns({"Score", "Class", "B"}, {0, 1, 2}, {});
    report().top = 500;
    dlgHide& d = dialog();
    d.List2.setListIndex(0);
    d.cmdLeft_Click();
    d.OKButton_Click();
    // The grid is filled again from 499, one less than the top row of 500, so the user stays at
    // the same place in the review. The refresh comes after the new contents.
    EXPECT_EQ(report().calls, (std::vector<std::string>{"updateGrid 499 100", "refreshform"}));

    // The copy is taken after the OK above, which hid Score. That gives the hidden list an entry
    // for the loop to move.
    const ReviewState before = review();
    report().calls.clear();
    // The first pass leaves by Cancel and the second by unloading the form, as its close box
    // would; both must drop the move.
    for (int closeBox = 0; closeBox < 2; ++closeBox) {
        dlgHide& again = dialog();
        again.List1.setListIndex(0);
        again.cmdRight_Click();
        if (closeBox != 0) {
            again.Unload();
        } else {
            again.CancelButton_Click();
        }
        EXPECT_FALSE(forms::forms::isLoaded<dlgHide>());
        EXPECT_EQ(review().colIndex, before.colIndex);
        EXPECT_EQ(review().colIndex1, before.colIndex1);
        EXPECT_EQ(review().colHide, before.colHide);
    }
    // With nothing changed, the grid must not be filled again either.
    EXPECT_TRUE(report().calls.empty());
    dialog().comhelp_Click();
    ASSERT_FALSE(fake.Calls().empty());
    EXPECT_EQ(fake.Calls().back().service, "HtmlHelp");
    EXPECT_TRUE(fake.Calls().back().args.contains("34"));
}

// --- Coding For "Class" ---------------------------------------------------------------------------------

using ClassTable = ReviewDialogs;

// The table is read from the open dialog first without a loaded review and then with one, and is
// compared with `expected` both times. The same table then serves as the rule against which
// ClassCode is checked.
TEST_F(ClassTable, TableIsTheSameWithAndWithoutReviewAndFollowsTheRule) {
    const char* const expected[16][5] = {
        {"Class", "SSN", "Birth Date", "Last Name", "First Name"},
        {"1", "Y", "Y", "Y", "Y"},
        {"2", "Y", "Y", "Y", "XN"},
        {"3", "Y", "Y", "XN", "Y"},
        {"4", "Y", "XN", "Y", "Y"},
        {"5", "Y", "", "", ""},
        {"6", "X", "Y", "Y", "Y"},
        {"7", "X", "Y", "Y", "XN"},
        {"8", "X", "Y", "XN", "Y"},
        {"9", "X", "XN", "Y", "Y"},
        {"10", "X", "", "", ""},
        {"11", "N", "Y", "Y", "Y"},
        {"12", "N", "Y", "Y", "XN"},
        {"13", "N", "Y", "XN", "Y"},
        {"14", "N", "XN", "Y", "Y"},
        {"15", "N", "", "", ""},
    };
    std::vector<std::vector<QString>> shown;
    const auto open = [&] {
        // The reading goes through a timer because menuClass_Click returns only when the dialog
        // has closed. Command1_Click at the end of the queued function closes it.
        shown.clear();
        QTimer::singleShot(0, [&] {
            auto& d = forms::forms::get<DlgClass>();
            EXPECT_EQ(d.Caption(), "Coding For \"Class\"");
            EXPECT_EQ(d.Label1.Caption(), "Coding for Class");
            EXPECT_EQ(d.Label2.Caption(), "Y=Exact Match;N=No Match;X=Unknown;XN=Unknown or No Match");
            EXPECT_EQ(d.Command1.Caption(), "Close");
            ASSERT_EQ(d.MSFlexGrid1.Rows(), 16);
            ASSERT_EQ(d.MSFlexGrid1.Cols(), 5);
            for (int r = 0; r < 16; ++r) {
                shown.emplace_back();
                for (int c = 0; c < 5; ++c) {
                    shown.back().push_back(d.MSFlexGrid1.TextMatrix(r, c));
                }
            }
            d.Command1_Click();
        });
        cmd::menuClass_Click();
    };
    for (bool withReview : {false, true}) {
        SCOPED_TRACE(withReview);
        if (withReview) {
            Load(2);
            forms::forms::get<TestReport>();
        }
        open();
        // An ASSERT inside the queued function leaves only that function, so the size is checked
        // here before the rows are read by index.
        ASSERT_EQ(shown.size(), 16U);
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 5; ++c) {
                EXPECT_EQ(shown[r][c], expected[r][c]) << r << "," << c;
            }
        }
        EXPECT_FALSE(forms::forms::isLoaded<DlgClass>());
    }

    // Every combination of outcomes gets the first row of its SSN block that it fits.
    using O = ItemOutcome;
    // A blank cell accepts any outcome, "XN" accepts X or N, and the single letters accept only
    // themselves.
    const auto fits = [](const char* cell, O o) {
        const std::string s = cell;
        return s.empty() || (s == "Y" && o == O::Y) || (s == "XN" && o != O::Y) || (s == "X" && o == O::X) ||
               (s == "N" && o == O::N);
    };
    const O all[] = {O::Y, O::N, O::X};
    for (O ssn : all)
        for (O birth : all)
            for (O last : all)
                for (O first : all) {
                    const O items[] = {ssn, birth, last, first};
                    int row = 0;
                    // The search stops at the first row that fits, and the order of the rows
                    // matters because the last row of each SSN block is blank elsewhere and fits
                    // whatever is left. Every combination therefore finds a row, and row stays 0
                    // for none.
                    for (int r = 1; r < 16 && row == 0; ++r) {
                        bool ok = true;
                        for (int c = 1; c < 5; ++c) {
                            // Column 0 holds the class number, so the cell in column c belongs to
                            // item c - 1.
                            ok = ok && fits(expected[r][c], items[c - 1]);
                        }
                        row = ok ? r : 0;
                    }
                    // Row r of the table holds class r, so the row found is directly the class
                    // expected.
                    EXPECT_EQ(ClassCode(ssn, birth, last, first), row);
                }
    // One fixed value, independent of the search above. With SSN X and last name N, rows 6 and 7
    // fail because they need a last name of Y, and row 8 fits with its "XN".
    EXPECT_EQ(ClassCode(O::X, O::Y, O::N, O::Y), 8);
}

TEST_F(ClassTable, HelpOpensItsTopic) {
    forms::forms::get<DlgClass>().cmdhelp_Click();
    ASSERT_FALSE(fake.Calls().empty());
    EXPECT_EQ(fake.Calls().back().service, "HtmlHelp");
    // The check looks only for the topic number among the arguments of the latest call, not at the
    // rest of them.
    EXPECT_TRUE(fake.Calls().back().args.contains("29"));
}

} // namespace
} // namespace veltro::review_test
