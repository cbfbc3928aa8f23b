// The exit status of an unattended run, and how it ends the process.
#include "frontend/run/class1.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/exit_status.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace veltro {
namespace {

// Checks how a finished run becomes a process exit status: 0 for a finished run, 1 when no pair
// reached the cutoff and 2 for a failure, with the text to show. The first test maps ready-made
// results through RunExitStatus. The second grows a log.txt in a temporary current folder and
// reads the engine's reason back from the position noted at the run's start. The last one lets the
// sink write to the dialog, collects the result with RunResultOf and hands the status to
// EndUnattended, which shows a text, if there is one, before it ends the process.
TEST(ExitStatusTest, EachOutcomeHasItsStatusAndText) {
    const QString failure = QStringLiteral("Connection failed! No reports are produced");
    struct Case {
        const char* what;
        RunResult result;
        ExitStatus expected;
    } cases[] = {
        {"finished", {0, false, 0, QString(), QString()}, {0, QString()}},
        {"no pair reached the cutoff",
         {0, true, 0, QStringLiteral("No matches are found and no reports are produced"), QString()},
         {1, QStringLiteral("No matches are found and no reports are produced")}},
        {"connection failed", {-1, false, -1, failure, QString()}, {2, failure}},
        {"connection failed, the driver's reason",
         {-1, false, -1, failure, QStringLiteral("SQLSTATE 08001: no such host")},
         {2, failure + QStringLiteral(". SQLSTATE 08001: no such host; see log.txt in /prog.")}},
        {"empty input", {-1, false, 1, QStringLiteral("empty"), QString()}, {2, QStringLiteral("empty")}},
        {"out of memory",
         {-1, false, 201, QStringLiteral("memory"), QString()},
         {2, QStringLiteral("memory")}},
        {"out of memory 2",
         {-1, false, 202, QStringLiteral("memory"), QString()},
         {2, QStringLiteral("memory")}},
        {"file unreadable",
         {-1, false, 2, QString(), QString()},
         {2, QStringLiteral("A data or report file could not be read or written; see log.txt in /prog.")}},
        {"file unreadable, the engine's line",
         {-1, false, 2, QString(), QStringLiteral("cannot create /out/none/r.txt")},
         {2,
          QStringLiteral("A data or report file could not be read or written: cannot create /out/none/r.txt; "
                         "see log.txt in /prog.")}},
        // A failed database read: the engine's line says what, where and why.
        {"database read failed",
         {-1, false, 2, QString(),
          QStringLiteral("database read failed at record 1001 of 3000 (table Patients, fetching the row): "
                         "SQLSTATE 08S01: connection lost")},
         {2, QStringLiteral(
                 "The database read failed at record 1001 of 3000 (table Patients, fetching the row): "
                 "SQLSTATE 08S01: connection lost; see log.txt in /prog.")}},
        // A failure code that came before a finishing code still decides.
        {"failure then finished",
         {0, false, 1, QStringLiteral("empty"), QString()},
         {2, QStringLiteral("empty")}},
        {"error in the run",
         {-1, false, 0, QStringLiteral("Overflow"), QString()},
         {2, QStringLiteral("Overflow")}},
        {"no text",
         {-1, false, 0, QString(), QString()},
         {2, QStringLiteral("The run ended without finishing.")}},
    };
    for (const Case& c : cases) {
        // The folder is an argument, so the expected texts can name /prog without such a folder
        // existing; it appears just in texts that send the user to log.txt.
        EXPECT_EQ(RunExitStatus(c.result, QStringLiteral("/prog")), c.expected) << c.what;
    }
}

// A run's reason is the last line after its start that says a file failed; lines of earlier runs do not
// count.
TEST(ExitStatusTest, TheEngineLinesAfterTheRunsStartGiveItsReason) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The log is looked up in the current folder, so the test moves into an empty one and starts
    // without a log.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Each call opens and closes the file, so the text is on disk before the next read.
    const auto append = [&](const char* text) {
        QFile log(dir.filePath(QStringLiteral("log.txt")));
        ASSERT_TRUE(log.open(QIODevice::Append));
        log.write(text);
    };
    // A log that does not exist yet counts as size 0 and gives no reason.
    EXPECT_EQ(EngineLogSize(), 0);
    EXPECT_EQ(EngineFailureLine(0), QString());
    append("cannot open /old/run.csv\n");
    // This position is noted after the old run's failure line, so /old/run.csv must not turn up in
    // the answers below.
    const qint64 start = EngineLogSize();
    append("seq num=2\n");
    EXPECT_EQ(EngineFailureLine(start), QString());
    append("database read failed at record 2 of 9 (table P, fetching the row): SQLSTATE 08S01: lost\n");
    EXPECT_EQ(
        EngineFailureLine(start),
        QStringLiteral("database read failed at record 2 of 9 (table P, fetching the row): SQLSTATE 08S01: "
                       "lost"));
    // Two failures follow each other here: the later one wins, and the ordinary line after it does
    // not hide it.
    append("reading /d/file2.csv failed after 3 records\r\ncannot create /out/none/r.txt\nfinish report\n");
    EXPECT_EQ(EngineFailureLine(start), QStringLiteral("cannot create /out/none/r.txt"));
    // A log begun again since the start is the run's whole.
    EXPECT_EQ(EngineFailureLine(EngineLogSize() + 100), QStringLiteral("cannot create /out/none/r.txt"));
    // A deduplication's report line follows its number of pairs.
    append("705cannot create /out/pipe: it is a named pipe, not a regular file\nfinish report\n");
    // The digits 705 stand directly before the message with no line break, and the reason must
    // come back without them.
    EXPECT_EQ(EngineFailureLine(start),
              QStringLiteral("cannot create /out/pipe: it is a named pipe, not a regular file"));
    // A connection's reason, and a database read the engine refused; a file's failure is no such reason.
    EXPECT_EQ(EngineFailureLine(start, -1), QString());
    // The words "Connection failed: " are cut from the answer, whereas a refused database read,
    // added next, is returned as a whole line.
    append("Connection=-1\nConnection failed: SQLSTATE IM002: [Driver Manager]Data source name not found\n");
    EXPECT_EQ(EngineFailureLine(start, -1),
              QStringLiteral("SQLSTATE IM002: [Driver Manager]Data source name not found"));
    append("Database read refused: the table name \"a b\" is not a plain name\n");
    EXPECT_EQ(EngineFailureLine(start, -1),
              QStringLiteral("Database read refused: the table name \"a b\" is not a plain name"));
    EXPECT_EQ(EngineLogFolder(), QDir::currentPath());
    // The temporary folder is removed when the test returns, so the process has to leave it first.
    QDir::setCurrent(before);
}

class ExitStatusDialog : public forms::testing::FormsTest {};

TEST_F(ExitStatusDialog, TheDialogsTextsBecomeTheStatusAndEndTheProcess) {
    Class1* sink = Class1::Create();
    // A run in progress stands at -1. Code 0 later sets the status to 0, so the outcome of code -2
    // must survive it for the result to be exit status 1.
    forms::forms::get<dlgProgress>().runStatus = -1;
    sink->KepEvent6(-2);
    sink->KepEvent6(0);
    RunResult r = RunResultOf(forms::forms::get<dlgProgress>());
    EXPECT_EQ(RunExitStatus(r, QString()),
              (ExitStatus{1, QStringLiteral("No matches are found and no reports are produced")}));

    // Unloading clears what the first run left on the dialog, so its no-match outcome cannot leak
    // into the second one.
    forms::forms::get<dlgProgress>().Unload();
    forms::forms::get<dlgProgress>().runStatus = -1;
    sink->KepEvent6(1);
    r = RunResultOf(forms::forms::get<dlgProgress>());
    EXPECT_EQ(r.failureCode, 1);
    // The sink writes this text to lblreaddata and not to lblMsg, so RunResultOf has to find it
    // there.
    EXPECT_EQ(r.text, QStringLiteral("At least one data file is empty. No reports are produced."));
    sink->Release();

    fake.Reset();
    // The failure text brings up a message box, so its answer must be queued before EndUnattended
    // runs.
    fake.QueueMsgBox(forms::vbOK);
    EndUnattended(RunExitStatus(r, QString()));
    EXPECT_EQ(fake.CallNames(), (QStringList{"MsgBox", "End"}));
    EXPECT_EQ(fake.ExitCode(), 2);

    fake.Reset();
    // With an empty text there is no box, and so no answer is queued.
    EndUnattended({0, QString()});
    EXPECT_EQ(fake.CallNames(), QStringList{"End"});
    EXPECT_EQ(fake.ExitCode(), 0);
}

} // namespace
} // namespace veltro
