#pragma once

#include <QString>

#include <cstdint>

namespace veltro {

class dlgProgress;

// How an unattended process ends: 0 the run finished and wrote its reports; 1 it finished but no pair
// reached the cutoff; 2 anything else. `text` goes to standard error (empty: nothing more to say, because
// the message was shown already).
struct ExitStatus {
    int code = 2;
    QString text;
    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// What the progress dialog knows once the engine has returned.
struct RunResult {
    std::int16_t runStatus = -1;  // 0 finished, -1 failed, -2 cancelled or no pairs
    bool noPairs = false;         // the dialog's Tag is "1"
    std::int32_t failureCode = 0; // the last of -1, 1, 2, 201, 202 the engine sent, 0 none
    QString text;                 // the no-pairs text, the failure label's text or the run's error text
    QString engineLine;           // for codes 2 and -1, the engine's log line on why; empty when none
};

// How the engine's log line on a failed database read begins (code 2).
inline constexpr const char* kDatabaseReadFailed = "database read failed";

// True for the engine codes that end a run without reports.
bool IsFailureCode(std::int32_t code);

// The status of a run that returned from the engine. A failure code decides over runStatus, because the
// engine ends such a run without its finishing code. Code 2 names log.txt in `logFolder`, and the engine's
// line on what failed when there is one (a failed database read is told by that line alone); code -1 adds the
// engine's line on why the database was not read, when there is one, with log.txt. The progress dialog shows
// the same text for a failed run.
ExitStatus RunExitStatus(const RunResult& result, const QString& logFolder);
// `reason` followed by where the whole run is told: "; see log.txt in <logFolder>.".
QString WithLogFolder(const QString& reason, const QString& logFolder);
// The result the dialog shows: the texts the engine's sink wrote, or `errorText` for an error of the run.
RunResult RunResultOf(const dlgProgress& dialog, const QString& errorText = QString());

// The folder of the engine's log.txt: the current folder, where the library opened it.
QString EngineLogFolder();
// The size of log.txt now, 0 when there is none; the lines a run writes come after it.
qint64 EngineLogSize();
// The last line written to log.txt after `from` that tells why a run ended with the engine's failure
// `code`; empty when there is none. For 2, why a file could not be read or written ("cannot create <path>",
// "reading <path> failed after <n> records", ...) or the database could not be read ("database read failed at
// record <n> of <records> (...): <the driver's reason>"); for -1, why the database was not read: the driver's
// reason for a failed connection ("SQLSTATE <state>: <message>") or the setting the engine refused
// ("Database read refused: <why>").
QString EngineFailureLine(qint64 from, std::int32_t code = 2);

// Ends an unattended process: the text, if any, through the message seam (which writes it to standard
// error), then the program ends with the code.
void EndUnattended(const ExitStatus& status);

} // namespace veltro
