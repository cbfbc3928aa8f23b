#pragma once

#include "frontend/run/engine_object.h"
#include "frontend/run/handover.h"
#include "platform/forms/forms.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace veltro {

// The progress dialog of a linkage or deduplication run: one instance for the process. The engine's
// callback sink (Class1) writes its labels, bar, cancel button, Tag and runStatus while a run is inside the
// engine. The run itself starts on the dialog's first activation after Prepare, on an engine object of its
// own; the settings it runs with are those the configuration window handed to the engine before.
class dlgProgress : public forms::Form {
public:
    dlgProgress();

    // The outcome of the run: -1 while it runs (and after a failure), -2 no pair reached the cutoff or the
    // run was cancelled, 0 finished.
    std::int16_t runStatus = 0;
    // The last failure code the engine sent (-1, 1, 2, 201, 202), 0 while none came; the exit status of an
    // unattended run is decided by it.
    std::int32_t engineFailure = 0;
    // For codes 2 and -1: the engine's own line on what failed, from this run's part of log.txt; empty when
    // it wrote none.
    QString engineFailureLine;

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::Label Lblpreread{*this, QStringLiteral("Lblpreread")};
    forms::Label lblreaddata{*this, QStringLiteral("lblreaddata")};
    forms::Label lblcompscore{*this, QStringLiteral("lblcompscore")};
    forms::Label lblreport{*this, QStringLiteral("lblreport")};
    forms::Label lblMsg{*this, QStringLiteral("lblMsg")};
    forms::Label lblcount{*this, QStringLiteral("lblcount")};
    forms::ProgressBar ProgressBar1{*this, QStringLiteral("ProgressBar1")};
    forms::CommandButton cmdcancel{*this, QStringLiteral("cmdcancel")};
    forms::CommandButton cmdclose{*this, QStringLiteral("cmdclose")};

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    // Refuses every close while the engine runs: its callbacks write into this dialog until it returns.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

    // Readies the freshly loaded dialog for the run of `kind` that `window` handed over: empties the
    // window's Tag (the review hand-over writes the report path there) and creates the dialog's engine
    // object with its sink. False when the engine could not be created (the message was shown); the
    // dialog then starts nothing.
    bool Prepare(RunKind kind, forms::Form& window);

    // Runs the engine now, for a dialog loaded without being shown; returns the error text of a run that
    // raised an error (the critical box is then not shown), else the empty text.
    QString RunHidden();

    // True from the start of this dialog's engine call until it returned.
    bool Running() const { return running_; }
    // True while any engine run of the process is inside the engine, whatever became of its dialog.
    static bool EngineBusy();

    // The Cancel / Exit / review button's action: by its caption.
    void runCancel();
    void cmdcancel_Click();
    void cmdclose_Click();

    // The clock of the start and end times; tests set their own.
    static inline std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // "H:MM:SS" of a number of seconds: hours in full, minutes and seconds with two digits.
    static QString TotalTime(qint64 seconds);
    // A time as the system shows a date and a time: its short date and long time.
    static QString GeneralDate(const QDateTime& time);

private:
    void RunLinkage(bool showErrors);
    void Run();
    forms::Form* StartingWindow() const;

    EngineObject engineServer;
    bool isDedup = false;
    bool runPending = false;
    bool running_ = false;
    // A confirmed cancel while the engine ran: the dialog waits hidden for the engine's return.
    bool cancelled_ = false;
    QString windowName_;
    // The report and the non-match choice of the run, taken as it starts: the settings object may be
    // replaced meanwhile (File > New or Open while the engine runs), and the result text and the review
    // must name this run's report.
    std::string runReport_;
    bool runNonMatch_ = false;
};

} // namespace veltro
