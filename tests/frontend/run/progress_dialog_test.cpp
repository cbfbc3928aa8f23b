// The progress dialog running scripted engine outcomes on recording engine objects.
#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/engine_object.h"
#include "frontend/run/exit_status.h"
#include "frontend/run/review_window.h"
#include "frontend/run/run_start.h"
#include "tests/engine/support/recording_server.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <vector>

namespace veltro {
namespace {

using corvane::testing::RecordingServer;
using SinkCall = RecordingServer::SinkCall;

// Stand-ins for the windows around a run: the two configuration windows, the main window, the review.
class config0 : public forms::Form {
public:
    // The name handed to the base is what Name() gives back, and the review test compares its list
    // of the windows left loaded against these names, so they have to stay as they are.
    config0() : Form(QStringLiteral("config0")) {}
};
class config1 : public forms::Form {
public:
    config1() : Form(QStringLiteral("config1")) {}
};
class frmVeltro : public forms::Form {
public:
    frmVeltro() : Form(QStringLiteral("frmVeltro")) {}
};
class Report : public forms::Form {
public:
    Report() : Form(QStringLiteral("Report")) {}
};
// A window with no part in a run. It shows which windows a step closes: the review takes it away,
// while Close leaves it loaded.
class frmOther : public forms::Form {
public:
    frmOther() : Form(QStringLiteral("frmOther")) {}
};

// These texts are compared whole with captions and message boxes, so a change of wording in the
// dialog has to be made here letter for letter as well.
const QString kDone = QStringLiteral("Linkage Process is Done");
const QString kFailed = QStringLiteral("Linkage Process Terminated Unexpectly!");
const QString kReview = QStringLiteral("Conduct Manual Review Now");
const QString kQuestion = QStringLiteral("Do you really want to cancel the linkage process?");
const QString kNoPairs = QStringLiteral("No matches are found and no reports are produced");

// Holds what the tests share: a fresh match setting, a scripted engine, and a clock with fixed
// readings. A test usually sets options, calls Run with a script, then reads the dialog's captions
// and the engine calls recorded in server_.
class ProgressRun : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        gMatchSetting = std::make_shared<MatchSetting>();
        gMatchSetting->reportName("\\Report\\out.txt");
        // Opening the review sets this to 0, so a 3 that is still there after a run shows that no
        // review was opened.
        gReviewOpenMode = 3;
        gReviewFile.clear();
        // The dialog gets a bare pointer, and made_ keeps the object behind it alive until the
        // fixture is destroyed. Each object shares with server_, which is why the tests can set
        // the script and read the calls of several runs in one place.
        SetEngineMaker([this]() -> ICallbackServer* {
            made_.push_back(server_.Share());
            return made_.back().get();
        });
        const QDateTime start(QDate(2026, 12, 14), QTime(9, 30, 12));
        // The two readings lie 62 seconds apart, which the dialog shows as 0:01:02.
        times_ = {start, start.addSecs(62)};
        // The first reading after tick_ is reset gives the start time and the second the end time.
        // The index is held at the last entry, so further readings repeat the end time instead of
        // running past the vector.
        dlgProgress::clock = [this] { return times_[std::min<size_t>(tick_++, times_.size() - 1)]; };
    }
    void TearDown() override {
        FormsTest::TearDown();
        // The engine maker and the clock both capture this fixture, so they are replaced before it
        // is destroyed. Otherwise a later test could call into a dead object.
        SetEngineMaker({});
        SetReviewWindowGetter(nullptr);
        dlgProgress::clock = [] { return QDateTime::currentDateTime(); };
        // A command line left over from one test would turn the runs of the next one into
        // unattended runs that end the program.
        gCommandLine.clear();
    }

    // Runs `script` as the engine's report of a run started from `window`.
    // Gives the dialog, or nullptr when the run left it unloaded.
    template <class Window> dlgProgress* Run(std::vector<SinkCall> script, RunKind kind = RunKind::Linkage) {
        server_.script() = std::move(script);
        // Without this reset a second run in the same test would read the end time as its start,
        // and the total would come out as zero.
        tick_ = 0;
        OpenProgressDialog(kind, forms::forms::get<Window>());
        // Loading is checked first because get() itself loads a form that is not there, which
        // would hide that the run had unloaded the dialog. Callers that dereference the result
        // rely on the dialog still being loaded.
        return forms::forms::isLoaded<dlgProgress>() ? &forms::forms::get<dlgProgress>() : nullptr;
    }
    // Runs `action` at the first event pass inside the engine call.
    static void DuringTheRun(std::function<void()> action) {
        // A zero timer fires at the next pass of the event loop. If the dialog is not running yet,
        // the call queues itself again, so the action happens once, on the first pass that finds
        // the run under way. The action is copied into the lambda because it outlives this call.
        QTimer::singleShot(0, [action] {
            if (forms::forms::isLoaded<dlgProgress>() && forms::forms::get<dlgProgress>().Running()) {
                action();
            } else {
                DuringTheRun(action);
            }
        });
    }
    int EngineRuns() {
        int n = 0;
        // Matching only the start of the name counts SimulateCallback, SimulateCallback1 and
        // SimulateCallback2 alike, whatever their arguments. Setup calls such as KepAdvise() add
        // nothing.
        for (const std::string& c : server_.calls()) {
            n += c.rfind("SimulateCallback", 0) == 0;
        }
        return n;
    }

    RecordingServer server_;
    // Owns the engine objects handed out by the maker, one for each time it is called.
    std::vector<std::unique_ptr<RecordingServer>> made_;
    std::vector<QDateTime> times_;
    size_t tick_ = 0;
};

TEST_F(ProgressRun, EachOutcomeOfALinkageLeavesItsTextsAndButtons) {
    const QString memory = QStringLiteral("Linkage process terminated due to insufficient memory! Please "
                                          "increase your computer's virtual memory.");
    // One row is a script and the state it must leave. A last code of 0 gives the done caption;
    // the other last codes here give the failed one and no total time. An earlier code can still
    // decide the rest: -2 followed by 0 is done, but offers Exit and no Close.
    struct Case {
        std::vector<SinkCall> script;
        QString caption, cancel;
        bool close;
        QString total, report, readdata, msg;
    } cases[] = {
        {{{6, 111}, {6, 0}},
         kDone,
         kReview,
         true,
         QStringLiteral("Total time=0:01:02"),
         QStringLiteral("The Linkage results are saved to \\Report\\out.txt"),
         "",
         QStringLiteral("Generating Linkage report ...")},
        {{{6, -2}, {6, 0}},
         kDone,
         QStringLiteral("Exit"),
         false,
         QStringLiteral("Total time=0:01:02"),
         "",
         "",
         kNoPairs},
        {{{6, 102}, {6, -1}},
         kFailed,
         QStringLiteral("Exit"),
         false,
         "",
         "",
         QStringLiteral("Connection failed! No reports are produced"),
         ""},
        {{{6, 1}},
         kFailed,
         QStringLiteral("Exit"),
         false,
         "",
         "",
         QStringLiteral("At least one data file is empty. No reports are produced."),
         ""},
        {{{6, 201}}, kFailed, QStringLiteral("Exit"), false, "", memory, "", ""},
        // The engine's code 2 has no label: the reason stands where the result would.
        {{{6, 111}, {6, 2}},
         kFailed,
         QStringLiteral("Exit"),
         false,
         "",
         QStringLiteral("A data or report file could not be read or written; see log.txt in %1.")
             .arg(EngineLogFolder()),
         "",
         QStringLiteral("Generating Linkage report ...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.back().i);
        // The priority and message box checks below look at everything the fake has recorded, so
        // each row has to start with an empty record.
        fake.Reset();
        server_.calls().clear();
        dlgProgress& d = *Run<config0>(c.script);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(d.Caption(), c.caption);
        EXPECT_EQ(d.cmdcancel.Caption(), c.cancel);
        EXPECT_EQ(d.cmdclose.Visible(), c.close);
        EXPECT_EQ(d.Label1.Caption(), QStringLiteral("Start time=") + dlgProgress::GeneralDate(times_[0]));
        EXPECT_EQ(d.Label2.Caption(), QStringLiteral("End time=") + dlgProgress::GeneralDate(times_[1]));
        EXPECT_EQ(d.Label3.Caption(), c.total);
        EXPECT_EQ(d.lblreport.Caption(), c.report);
        EXPECT_EQ(d.lblreaddata.Caption(), c.readdata);
        EXPECT_EQ(d.lblMsg.Caption(), c.msg);
        // Neither report option is set in this test, so the run passes 0 for the non-match report
        // and takes SimulateCallback1. The whole list is compared, so order counts and an extra
        // call fails the test.
        EXPECT_EQ(server_.calls(),
                  (std::vector<std::string>{"KepAdvise()", "isNonmatchrpt(0)", "SimulateCallback1(0)"}));
        EXPECT_TRUE(fake.CallNames().contains(QStringLiteral("SetIdlePriority")));
        EXPECT_TRUE(fake.MessageBoxes().empty());
        // The next row needs a newly loaded dialog, or captions from this run could pass for its
        // own.
        ASSERT_TRUE(d.Unload());
        settle();
    }
}

TEST_F(ProgressRun, TheRunAndItsResultTextFollowTheKindAndTheReportOptions) {
    // For a linkage, the non-match option sets the argument of isNonmatchrpt and the all-pairs
    // option picks SimulateCallback2 over SimulateCallback1. The deduplication row turns both on
    // to show that neither changes its calls or its text.
    struct Case {
        const char* what;
        RunKind kind;
        std::int16_t nonMatch, allPairs;
        std::vector<std::string> calls;
        QString report;
    } cases[] = {
        {"linkage, non-match report",
         RunKind::Linkage,
         vb::kTrue,
         0,
         {"KepAdvise()", "isNonmatchrpt(1)", "SimulateCallback1(0)"},
         QStringLiteral(
             "The Linkage results are saved to \\Report\\out.txt  and the Non-Match report is saved "
             "in the folder: \\Report.")},
        {"linkage, all pairs",
         RunKind::Linkage,
         0,
         vb::kTrue,
         {"KepAdvise()", "isNonmatchrpt(0)", "SimulateCallback2(0)"},
         QStringLiteral("The Linkage results are saved to \\Report\\out.txt")},
        {"deduplication",
         RunKind::Deduplication,
         vb::kTrue,
         vb::kTrue,
         {"KepAdvise()", "SimulateCallback(0)"},
         QStringLiteral("The result has been saved to: \\Report\\out.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.calls().clear();
        gMatchSetting->IncludeNonMatch(c.nonMatch);
        gMatchSetting->IncludeAllpairs(c.allPairs);
        dlgProgress& d = *Run<config0>({{6, 0}}, c.kind);
        EXPECT_EQ(server_.calls(), c.calls);
        EXPECT_EQ(d.lblreport.Caption(), c.report);
        EXPECT_EQ(d.cmdcancel.Caption(), kReview);
        ASSERT_TRUE(d.Unload());
        settle();
    }
    // A report chosen with the file dialog has a "/" path: its folder is named all the same.
    gMatchSetting->reportName("/srv/reports/out.txt");
    // The folder is the path up to its last separator, so /srv/reports/out.txt gives /srv/reports,
    // just as \Report\out.txt gives \Report above.
    gMatchSetting->IncludeNonMatch(vb::kTrue);
    gMatchSetting->IncludeAllpairs(0);
    EXPECT_EQ(
        Run<config0>({{6, 0}})->lblreport.Caption(),
        QStringLiteral("The Linkage results are saved to /srv/reports/out.txt  and the Non-Match report is "
                       "saved in the folder: /srv/reports."));
}

// The run goes by the kind handed over, and only the starting window's Tag is touched.
TEST_F(ProgressRun, ADeduplicationWithTheLinkageWindowLoadedRunsAsADeduplication) {
    // Loading the linkage window as well makes sure the kind of run is not worked out from which
    // configuration window happens to be loaded.
    forms::forms::get<config0>().setTag(QStringLiteral("keep"));
    forms::forms::get<config1>().setTag(QStringLiteral("old"));
    dlgProgress& d = *Run<config1>({{6, 0}}, RunKind::Deduplication);
    EXPECT_EQ(server_.calls(), (std::vector<std::string>{"KepAdvise()", "SimulateCallback(0)"}));
    EXPECT_EQ(forms::forms::get<config1>().Tag(), QString());
    d.cmdcancel.click();
    EXPECT_EQ(gReviewFile, "\\Report\\out.txt");
    // The review closed this window too, although the run was started from the other one.
    EXPECT_FALSE(forms::forms::isLoaded<config0>());
}

TEST_F(ProgressRun, TheTotalTimeShowsHoursInFull) {
    // Hours do not wrap at a day: 25 * 3600 seconds is 25:00:00. The value 3599 is the last second
    // before the hour appears, and a negative span, as from a clock set back during a run, shows
    // as zero.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0:00:00"}, {62, "0:01:02"}, {3599, "0:59:59"}, {25 * 3600, "25:00:00"}, {-5, "0:00:00"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(dlgProgress::TotalTime(seconds), QString::fromLatin1(text)) << seconds;
    }
    times_[1] = times_[0].addSecs(25 * 3600);
    EXPECT_EQ(Run<config0>({{6, 0}})->Label3.Caption(), QStringLiteral("Total time=25:00:00"));
    // Counted in the whole seconds the start and end times show.
    times_ = {times_[0].addMSecs(900), times_[0].addMSecs(1100)};
    // The readings are 9:30:12.900 and 9:30:13.100, only 200 ms apart, but they are shown as
    // seconds 12 and 13, so the total has to be 1 second to agree with them. The dialog of the run
    // before is still loaded here, and opening it again starts a new run.
    EXPECT_EQ(Run<config0>({{6, 0}})->Label3.Caption(), QStringLiteral("Total time=0:00:01"));
    EXPECT_FALSE(dlgProgress::GeneralDate(times_[0]).contains(QStringLiteral("UTC")));
    EXPECT_TRUE(dlgProgress::GeneralDate(times_[0]).contains(QStringLiteral("30:12")));
}

TEST_F(ProgressRun, ActivatingTheDialogAgainDuringTheRunStartsNoSecondRun) {
    // Showing another window and then the dialog makes the dialog active a second time while the
    // engine call is still on the stack.
    DuringTheRun([] {
        forms::forms::get<frmOther>().Show();
        forms::forms::get<dlgProgress>().Show();
    });
    dlgProgress& d = *Run<config0>({{6, 107}, {3, 1, 10}, {6, 0}});
    EXPECT_EQ(EngineRuns(), 1);
    EXPECT_EQ(d.Caption(), kDone);
}

TEST_F(ProgressRun, ARunIsInProgressOnlyWhileTheEngineHasIt) {
    EXPECT_FALSE(RunInProgress());
    bool during = false;
    // The flag is read from inside the engine call, since by the time Run returns the run is over
    // and the answer is false again.
    DuringTheRun([&during] { during = RunInProgress(); });
    Run<config0>({{6, 107}, {3, 1, 10}, {6, 0}});
    EXPECT_TRUE(during);
    EXPECT_FALSE(RunInProgress());
}

// The window manager may ask the dialog to close although it has no close box: during the run it stays, the
// run stays in progress, and nothing can start a second run inside the first one's callbacks.
TEST_F(ProgressRun, ACloseRequestDuringTheRunIsRefused) {
    bool stayed = false, inProgress = false;
    DuringTheRun([&] {
        dlgProgress& running = forms::forms::get<dlgProgress>();
        QCloseEvent close;
        // sendEvent delivers the event before it returns, so the next lines already see what the
        // dialog made of the request.
        QCoreApplication::sendEvent(running.frameWidget(), &close);
        stayed = forms::forms::isLoaded<dlgProgress>() && running.Visible();
        inProgress = RunInProgress();
        // This asks for a run of another kind from another window. The count of one engine run
        // below shows that it was turned away.
        OpenProgressDialog(RunKind::Deduplication, forms::forms::get<config1>());
    });
    dlgProgress& d = *Run<config0>({{6, 107}, {3, 1, 10}, {6, 0}});
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(inProgress);
    EXPECT_EQ(EngineRuns(), 1);
    EXPECT_EQ(d.Caption(), kDone);
    EXPECT_FALSE(RunInProgress());

    // Once the run is over the request closes it, as Close does.
    QCloseEvent close;
    QCoreApplication::sendEvent(d.frameWidget(), &close);
    EXPECT_FALSE(forms::forms::isLoaded<dlgProgress>());
}

TEST_F(ProgressRun, CancelAnsweredNoLeavesTheRunAlone) {
    // The answer is queued before the run because the question comes up inside it, when the test
    // body is waiting in Run.
    fake.QueueMsgBox(forms::vbNo);
    DuringTheRun([] { forms::forms::get<dlgProgress>().cmdcancel.click(); });
    dlgProgress& d = *Run<config0>({{6, 107}, {3, 1, 10}, {6, 0}});
    // An assertion rather than an expectation, because the lines below index the first message
    // box.
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text, kQuestion);
    EXPECT_EQ(fake.MessageBoxes()[0].buttons, forms::vbYesNo);
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(d.cmdcancel.Caption(), kReview);
}

// The engine cannot be stopped: the dialog waits hidden while the run's callbacks go on, then closes
// without offering the review, and the next run starts afresh.
TEST_F(ProgressRun, ConfirmedCancelHidesTheDialogUntilTheEngineReturns) {
    fake.QueueMsgBox(forms::vbYes);
    bool hiddenDuringTheRun = false;
    DuringTheRun([&] {
        forms::forms::get<dlgProgress>().cmdcancel.click();
        // Visibility is read on a later event pass than the click. The check also asks that the
        // dialog is loaded, so it can only come out true before the engine returns and the dialog
        // is unloaded.
        QTimer::singleShot(0, [&] {
            hiddenDuringTheRun =
                forms::forms::isLoaded<dlgProgress>() && !forms::forms::get<dlgProgress>().Visible();
        });
    });
    Run<config0>({{6, 107}, {3, 1, 10}, {3, 5, 10}, {6, 111}, {6, 0}});
    EXPECT_TRUE(hiddenDuringTheRun);
    EXPECT_FALSE(forms::forms::isLoaded<dlgProgress>());
    EXPECT_EQ(forms::forms::get<config0>().Tag(), QString());
    EXPECT_EQ(gReviewOpenMode, 3);

    dlgProgress& d = *Run<config0>({{6, 0}});
    // The recorded calls are not cleared between the two runs, so the count covers the cancelled
    // run and this one.
    EXPECT_EQ(EngineRuns(), 2);
    EXPECT_EQ(d.cmdcancel.Caption(), kReview);
}

TEST_F(ProgressRun, TheReviewClosesEveryWindowButTheMainOneAndOpensTheReport) {
    SetReviewWindowGetter([]() -> forms::Form& { return forms::forms::get<Report>(); });
    // Asking for a form is enough to load it; it need not be shown. Together with config0, which
    // Run loads, and the dialog itself, five windows are loaded when the review is chosen.
    forms::forms::get<frmVeltro>();
    forms::forms::get<config1>();
    forms::forms::get<frmOther>();
    dlgProgress& d = *Run<config0>({{6, 0}});
    d.cmdcancel.click();
    settle();
    EXPECT_EQ(gReviewOpenMode, 0);
    EXPECT_EQ(gReviewFile, "\\Report\\out.txt");
    QStringList loaded;
    for (forms::Form* f : forms::LoadedForms()) {
        loaded << f->Name();
    }
    // config0, config1, frmOther and the dialog are gone, and the review window was loaded after
    // the main one, hence this order.
    EXPECT_EQ(loaded, (QStringList{"frmVeltro", "Report"}));
    EXPECT_TRUE(forms::forms::get<Report>().Visible());
}

TEST_F(ProgressRun, CloseLeavesTheWindows) {
    forms::forms::get<frmOther>();
    Run<config0>({{6, 0}})->cmdclose.click();
    EXPECT_FALSE(forms::forms::isLoaded<dlgProgress>());
    EXPECT_TRUE(forms::forms::isLoaded<frmOther>());
    EXPECT_EQ(forms::forms::get<config0>().Tag(), QString());

    // An empty report name leaves nothing to review: the button only closes the dialog.
    gMatchSetting->reportName("");
    // Had the review gone ahead, it would have closed frmOther too, so finding that window still
    // loaded shows that the click did no more than close the dialog.
    Run<config0>({{6, 0}})->cmdcancel.click();
    EXPECT_TRUE(forms::forms::isLoaded<frmOther>());
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

TEST_F(ProgressRun, AnUnattendedRunEndsTheProgramWithItsOutcome) {
    // A command line that is not empty makes the run unattended: the dialog is not left visible,
    // and the outcome becomes the exit code, 0 for results, 1 for no matches and 2 for a failure.
    gCommandLine = "run.cfg";
    struct Case {
        std::vector<SinkCall> script;
        int code;
        QString text;
    } cases[] = {
        {{{6, 0}}, 0, QString()},
        {{{6, -2}, {6, 0}}, 1, kNoPairs},
        {{{6, -1}}, 2, QStringLiteral("Connection failed! No reports are produced")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fake.Reset();
        // Only the rows with a text bring up a message box, so only they need an answer waiting.
        // The successful run must end without asking anything.
        if (!c.text.isEmpty()) {
            fake.QueueMsgBox(forms::vbOK);
        }
        dlgProgress& d = *Run<config0>(c.script);
        EXPECT_FALSE(d.Visible());
        EXPECT_TRUE(fake.Ended());
        EXPECT_EQ(fake.ExitCode(), c.code);
        EXPECT_EQ(fake.MessageBoxes().empty() ? QString() : fake.MessageBoxes()[0].text, c.text);
        d.Unload();
        settle();
    }
}

TEST_F(ProgressRun, WithoutAnEngineNothingRuns) {
    // Replaces the maker from SetUp with one that gives no engine. The user then sees one message
    // and the dialog is unloaded, so Run returns nullptr and its result is not used.
    SetEngineMaker([]() -> ICallbackServer* { return nullptr; });
    fake.QueueMsgBox(forms::vbOK);
    Run<config0>({{6, 0}});
    EXPECT_FALSE(forms::forms::isLoaded<dlgProgress>());
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);

    gCommandLine = "run.cfg";
    fake.QueueMsgBox(forms::vbOK);
    Run<config0>({{6, 0}});
    EXPECT_TRUE(fake.Ended());
    // The same code as for a failed connection: an unattended caller sees a missing engine as a
    // failed run.
    EXPECT_EQ(fake.ExitCode(), 2);
}

} // namespace
} // namespace veltro
