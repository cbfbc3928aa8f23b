#include "frontend/run/dlg_progress.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/run/exit_status.h"
#include "frontend/run/review_window.h"
#include "platform/text/vb_values.h"

#include <QLocale>

namespace veltro {

namespace {

const QString kReview = QStringLiteral("Conduct Manual Review Now");
const QString kExit = QStringLiteral("Exit");

// A failed call on the engine object is a run-time error of the run.
void Check(HRESULT hr) {
    if (FAILED(hr)) {
        throw vb::VbError(static_cast<int>(hr), "Automation error");
    }
}

// Set from the start of an engine run until it returned: the engine runs one run at a time.
bool gEngineBusy = false;

// Clears a flag when the scope ends, however it ends.
class Clear {
public:
    explicit Clear(bool& flag) : flag_(flag) { flag_ = true; }
    ~Clear() { flag_ = false; }
    Clear(const Clear&) = delete;
    Clear& operator=(const Clear&) = delete;

private:
    bool& flag_;
};

} // namespace

dlgProgress::dlgProgress() : Form(QStringLiteral("dlgProgress")) {
    setCaption(QStringLiteral("Linkage Process is Running"));
    setBorderStyle(forms::vbFixedDialog);
    setControlBox(false);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 8790, 3240);

    Label1.Move(120, 120, 2895, 255);
    Label2.Move(3120, 120, 3375, 255);
    Label3.Move(6600, 120, 2055, 255);
    Lblpreread.Move(120, 360, 7215, 255);
    lblreaddata.Move(120, 600, 8535, 255);
    lblcompscore.Move(120, 840, 8655, 255);
    lblreport.Move(120, 1320, 8535, 735);
    lblreport.setWordWrap(true);
    // Wide enough for its longest text, "No matches are found and no reports are produced", up to the
    // counter beside it.
    lblMsg.Move(120, 2160, 4980, 255);
    lblcount.Move(5160, 2160, 975, 255);
    // Inside the dialog with the labels' margin on either side.
    ProgressBar1.Move(120, 2400, 8535, 255);
    // Room for "Conduct Manual Review Now" within the button's margins.
    cmdcancel.Move(120, 2760, 3015, 375);
    cmdcancel.setCaption(QStringLiteral("Cancel"));
    cmdclose.Move(6360, 2760, 2415, 375);
    cmdclose.setCaption(QStringLiteral("Close"));
    cmdclose.setVisible(false);

    cmdcancel.Click.connect([this] { cmdcancel_Click(); });
    cmdclose.Click.connect([this] { cmdclose_Click(); });
}

void dlgProgress::Form_Load() {
    forms::CenterForm(*this);
}

bool dlgProgress::Prepare(RunKind kind, forms::Form& window) {
    // The caller says which run it handed over: the loaded windows do not decide it.
    isDedup = kind == RunKind::Deduplication;
    windowName_ = window.Name();
    window.setTag(QString());
    engineServer = CreateEngineObject();
    runPending = static_cast<bool>(engineServer);
    return runPending;
}

void dlgProgress::Form_Activate() {
    if (runPending) {
        // Cleared first: an activation inside one of the run's callbacks must not start a second run.
        runPending = false;
        RunLinkage(true);
        runStatus = 0;
    }
    runPending = false;
}

void dlgProgress::Form_Deactivate() {
    runPending = false;
}

void dlgProgress::Form_QueryUnload(int& Cancel, int /*UnloadMode*/) {
    if (running_) {
        Cancel = 1;
    }
}

bool dlgProgress::EngineBusy() {
    return gEngineBusy;
}

QString dlgProgress::RunHidden() {
    runPending = false;
    QString error;
    try {
        Run();
    } catch (const vb::VbError& e) {
        error = QStringLiteral("Error occurred while running linkage. Error: %1(%2)")
                    .arg(DisplayText(e.description()))
                    .arg(e.number());
    } catch (const std::exception& e) {
        error = QStringLiteral("Error occurred while running linkage. Error: %1(%2)")
                    .arg(DisplayText(e.what()))
                    .arg(vb::kInternalError);
    }
    return error;
}

void dlgProgress::RunLinkage(bool showErrors) {
    const QString error = RunHidden();
    if (!error.isEmpty() && showErrors) {
        forms::MsgBox(error, forms::vbCritical, QString::fromLatin1(kAppTitle));
    }
}

void dlgProgress::Run() {
    runStatus = -1;
    cancelled_ = false;
    forms::SetIdlePriority();
    const QDateTime start = clock();
    Lblpreread.setCaption(QStringLiteral(
        "Veltro is preparing the linkage configuration, and will begin reading data files shortly"));
    Label1.setCaption(QStringLiteral("Start time=") + GeneralDate(start));
    Label1.Refresh();
    if (!engineServer) {
        throw vb::VbError(91);
    }
    engineFailure = 0;
    engineFailureLine.clear();
    const qint64 logStart = EngineLogSize();
    {
        Clear inEngine(running_);
        Clear busy(gEngineBusy);
        const MatchSetting& s = *gMatchSetting;
        runReport_ = s.reportName();
        runNonMatch_ = s.IncludeNonMatch() == vb::kTrue;
        const INT x = s.getGlboption1();
        if (isDedup) {
            Check(engineServer->SimulateCallback(x));
        } else {
            Check(engineServer->isNonmatchrpt(s.IncludeNonMatch() == vb::kTrue ? 1 : 0));
            Check(s.IncludeAllpairs() == vb::kTrue ? engineServer->SimulateCallback2(x)
                                                   : engineServer->SimulateCallback1(x));
        }
    }
    if (engineFailure == 2 || engineFailure == -1) {
        engineFailureLine = EngineFailureLine(logStart, engineFailure);
    }
    if (cancelled_ || runStatus == -2) {
        // A confirmed cancel waited hidden for the engine: no outcome, no review.
        Unload();
        return;
    }
    const QDateTime end = clock();
    Label2.setCaption(QStringLiteral("End time=") + GeneralDate(end));
    if (runStatus != 0) {
        cmdcancel.setCaption(kExit);
        setCaption(QStringLiteral("Linkage Process Terminated Unexpectly!"));
        // A failure without a label text of its own says why where the result would stand, in the words
        // an unattended run prints.
        if (engineFailure == 2 || engineFailure == 0) {
            lblreport.setCaption(RunExitStatus(RunResultOf(*this), EngineLogFolder()).text);
        } else if (engineFailure == -1 && !engineFailureLine.isEmpty()) {
            // The connection's failure has its label; the reason stands below it.
            lblreport.setCaption(WithLogFolder(engineFailureLine, EngineLogFolder()));
        }
        return;
    }
    // Whole seconds, as the two times show them.
    Label3.setCaption(QStringLiteral("Total time=") +
                      TotalTime(end.toSecsSinceEpoch() - start.toSecsSinceEpoch()));
    setCaption(QStringLiteral("Linkage Process is Done"));
    forms::DoEvents();
    if (Tag() == QStringLiteral("1")) {
        return;
    }
    const QString report = DisplayText(runReport_);
    cmdcancel.setCaption(kReview);
    cmdclose.setVisible(true);
    if (isDedup) {
        lblreport.setCaption(QStringLiteral("The result has been saved to: ") + report);
    } else if (runNonMatch_) {
        // The non-match report is written beside the linkage report.
        lblreport.setCaption(QStringLiteral("The Linkage results are saved to ") + report +
                             QStringLiteral("  and the Non-Match report is saved in the folder: ") +
                             DisplayText(FolderOfPath(runReport_)) + QStringLiteral("."));
    } else {
        lblreport.setCaption(QStringLiteral("The Linkage results are saved to ") + report);
    }
    forms::SetScreenMousePointer(forms::vbDefault);
}

forms::Form* dlgProgress::StartingWindow() const {
    return windowName_.isEmpty() ? nullptr : forms::FindForm(windowName_);
}

void dlgProgress::runCancel() {
    const QString caption = cmdcancel.Caption();
    if (caption == kReview) {
        if (forms::Form* w = StartingWindow()) {
            w->setTag(DisplayText(runReport_));
        }
    } else if (caption != kExit) {
        if (forms::MsgBox(QStringLiteral("Do you really want to cancel the linkage process?"),
                          forms::vbYesNo) != forms::vbYes) {
            return;
        }
        runStatus = -2;
    }
    if (running_) {
        // The engine cannot be stopped: the dialog waits hidden for its return and then closes.
        cancelled_ = true;
        Hide();
        return;
    }
    Unload();
}

void dlgProgress::cmdcancel_Click() {
    const QString name = windowName_;
    runCancel();
    try {
        forms::Form* w = name.isEmpty() ? nullptr : forms::FindForm(name);
        if (!w || w->Tag().isEmpty()) {
            return;
        }
        gReviewOpenMode = 0;
        gReviewFile = runReport_;
        for (forms::Form* f : forms::LoadedForms()) {
            if (f->Name() != QStringLiteral("frmVeltro")) {
                f->Unload();
            }
        }
        forms::DoEvents();
        ShowManualReview();
    } catch (const std::exception&) {
        // The review hand-over ends silently.
    }
}

void dlgProgress::cmdclose_Click() {
    Unload();
}

QString dlgProgress::TotalTime(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString dlgProgress::GeneralDate(const QDateTime& time) {
    const QLocale locale = QLocale::system();
    // The long time format without its time zone, which a clock time does not show.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString withoutZone;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (quoted || c != QLatin1Char('t')) {
            withoutZone += c;
        }
    }
    return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(time.time(), withoutZone.trimmed());
}

} // namespace veltro
