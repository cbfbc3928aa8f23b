// Reading automation scripts: words, the text that runs to the end of the line, ${VAR}, and the lines that
// cannot be read.
#include "frontend/automation/script.h"
#include "frontend/automation/scripted_services.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace veltro::automation {
namespace {

// Only DATA is set, and its value holds a space so that a test can tell whether an expanded value
// is split again. Any other name gives nullopt, which the parser reports as in "${NOPE} is not
// set".
std::optional<QString> Env(const QString& name) {
    if (name == QLatin1String("DATA"))
        return QStringLiteral("/tmp/my data");
    return std::nullopt;
}

TEST(Script, ReadsWordsAndTheTextToTheEndOfTheLine) {
    // Ten lines, the first and third ending in CRLF. The comment and the blank line give no step,
    // which leaves eight.
    const ParsedScript p = ParseScript(QStringLiteral("# a comment\r\n"
                                                      "\n"
                                                      "  wait frmVeltro\r\n"
                                                      "type config0 txtName(2)  Smith  Jones\n"
                                                      "answer file ${DATA}/link file1.csv\n"
                                                      "answer msgbox vbYes\n"
                                                      "gridclick Report MSFlexGrid1 3 0 right double\n"
                                                      "type config0 txtEmpty\n"
                                                      "expect msgbox Done # not a comment\n"
                                                      "quit\n"),
                                       Env);
    // The reason is read only when the assertion fails, so the error is dereferenced only when
    // there is one.
    ASSERT_FALSE(p.error) << p.error->reason.toStdString();
    ASSERT_EQ(p.steps.size(), 8u);
    EXPECT_EQ(p.steps[0].line, 3);
    EXPECT_EQ(p.steps[0].command, QStringLiteral("wait"));
    EXPECT_EQ(p.steps[0].args, QStringList{QStringLiteral("frmVeltro")});
    // The parser leaves the control array index in the word; SplitIndex takes it apart separately.
    EXPECT_EQ(p.steps[1].args, (QStringList{QStringLiteral("config0"), QStringLiteral("txtName(2)")}));
    // The spaces before the text are dropped, but the two inside it stay.
    EXPECT_EQ(p.steps[1].text, QStringLiteral("Smith  Jones"));
    // Both words form the command, so "file" does not turn up among the arguments.
    EXPECT_EQ(p.steps[2].command, QStringLiteral("answer file"));
    EXPECT_EQ(p.steps[2].text, QStringLiteral("/tmp/my data/link file1.csv"));
    EXPECT_EQ(p.steps[3].args, QStringList{QStringLiteral("vbYes")});
    EXPECT_EQ(p.steps[4].args.mid(2), (QStringList{QStringLiteral("3"), QStringLiteral("0"),
                                                   QStringLiteral("right"), QStringLiteral("double")}));
    // For type the text may be missing and reads as empty, whereas keys without a text is an
    // error.
    EXPECT_EQ(p.steps[5].text, QString());
    EXPECT_EQ(p.steps[6].text, QStringLiteral("Done # not a comment"));
}

TEST(Script, NamesTheFirstLineItCannotRead) {
    // The last script is written as two literals because the "a" after \xA9 is a hex digit and
    // would be read as part of the escape.
    struct Case {
        const char* script;
        int line;
        const char* reason;
    } cases[] = {
        {"wait a\nfrobnicate x\n", 2, "unknown command frobnicate"},
        {"menu frmVeltro\n", 1, "menu needs 2 arguments"},
        {"wait a b\n", 1, "too many arguments for wait"},
        {"keys Report -\n", 1, "keys needs a text"},
        {"waitmsgbox\n", 1, "waitmsgbox needs a text"},
        {"answer msgbox vbMaybe\n", 1, "unknown message box answer vbMaybe"},
        {"answer file ${NOPE}/x\n", 1, "${NOPE} is not set"},
        {"gridclick f g x 1\n", 1, "row and column must be numbers"},
        {"gridclick f g 1 1 middle\n", 1, "unknown grid click option middle"},
        {"sleep soon\n", 1, "sleep needs milliseconds"},
        {"answer color red\n", 1, "answer color needs a long"},
        {"selectnth f c 0 Montr\xC3\xA9"
         "al\n",
         1, "selectnth needs the number of the entry, from 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ParsedScript p = ParseScript(QString::fromUtf8(c.script), Env);
        // Fatal, because the next lines dereference the error; a script that parses therefore ends
        // the test and leaves the later cases unrun.
        ASSERT_TRUE(p.error);
        EXPECT_EQ(p.error->line, c.line);
        EXPECT_EQ(p.error->reason, QString::fromUtf8(c.reason));
        // One bad line voids the whole script: in the first case even the readable "wait a" before
        // it yields no step.
        EXPECT_TRUE(p.steps.empty());
    }
}

TEST(Script, SplitsControlArrayReferences) {
    QString name;
    // Starts at 0 so that the -1 expected for a name without parentheses must have been written by
    // the call.
    int index = 0;
    EXPECT_TRUE(SplitIndex(QStringLiteral("mnuView"), name, index));
    EXPECT_EQ(name, QStringLiteral("mnuView"));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(SplitIndex(QStringLiteral("view1(3)"), name, index));
    EXPECT_EQ(name, QStringLiteral("view1"));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(SplitIndex(QStringLiteral("x(a)"), name, index));
    EXPECT_FALSE(SplitIndex(QStringLiteral("(1)"), name, index));
}

// The scripted dialogs answer from their queues in order, log each request, and report one they cannot
// answer.
TEST(ScriptedServices, AnswerInOrderLogEachDialogAndReportTheUnanswered) {
    // The process id keeps test runs going on at the same time out of each other's log.
    const QString logPath = QDir::temp().filePath(QStringLiteral("veltro_automation_%1.log").arg(::getpid()));
    AutomationLog log;
    ASSERT_TRUE(log.Open(logPath));
    // Declared before the services, whose callback holds a reference to it, so it outlives them.
    QStringList failures;
    ScriptedServices s(log, [&](const QString& why) { failures << why; });
    s.QueueMsgBox(forms::vbNo);
    // vbOK is not among the Yes and No buttons of the second box. The answer is still used up and
    // logged, and the failure is reported besides.
    s.QueueMsgBox(forms::vbOK);
    s.QueueFile(QStringLiteral("/d/a.csv"));
    // A queued cancel is an answer in its own right, unlike an empty queue, which is a failure.
    s.QueueFileCancel();
    EXPECT_EQ(
        s.Show(QStringLiteral("Save?\r\nNow"), forms::vbYesNo, forms::vbQuestion, QStringLiteral("Veltro")),
        forms::vbNo);
    // The message keeps its real line break; only the log writes it as \r\n in letters, so that
    // each entry stays on one line.
    EXPECT_EQ(s.LastMessage(), QStringLiteral("Save?\r\nNow"));
    // An answer the buttons cannot give is a script fault.
    s.Show(QStringLiteral("Gone"), forms::vbYesNo, 0, QStringLiteral("Veltro"));
    forms::FileDialogRequest open;
    open.DialogTitle = QStringLiteral("Open");
    open.Filter = QStringLiteral("Text (*.csv)|*.csv");
    const forms::FileDialogAnswer a = s.Show(open);
    EXPECT_FALSE(a.cancelled);
    EXPECT_EQ(a.FileName, QStringLiteral("/d/a.csv"));
    // Only the kind changes, so the save dialogs still carry the title "Open" in the log and in
    // the failure.
    open.kind = forms::FileDialogRequest::SaveDialog;
    EXPECT_TRUE(s.Show(open).cancelled);
    // The queue held a file and a cancel, both now spent, so this third request finds no answer.
    s.Show(open);
    s.HtmlHelp(QStringLiteral("h.chm"), 15, 1030);
    EXPECT_EQ(failures, (QStringList{QStringLiteral("message box vbYesNo cannot answer vbOK"),
                                     QStringLiteral("file dialog with no queued answer: \"Open\"")}));
    // The log is still open here, so its entries must reach the file as they are written, not when
    // it closes.
    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing the whole file also proves the order of the six entries and that nothing else was
    // logged.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral(
                  "msgbox title=\"Veltro\" icon=vbQuestion buttons=vbYesNo text=\"Save?\\r\\nNow\" -> vbNo\n"
                  "msgbox title=\"Veltro\" icon=none buttons=vbYesNo text=\"Gone\" -> vbOK\n"
                  "filedialog open title=\"Open\" filter=\"Text (*.csv)|*.csv\" filterindex=1 initdir=\"\" "
                  "filename=\"\" -> /d/a.csv\n"
                  "filedialog save title=\"Open\" filter=\"Text (*.csv)|*.csv\" filterindex=1 initdir=\"\" "
                  "filename=\"\" -> cancel\n"
                  "filedialog save title=\"Open\" filter=\"Text (*.csv)|*.csv\" filterindex=1 initdir=\"\" "
                  "filename=\"\" -> (no answer queued)\n"
                  "help file=\"h.chm\" command=15 context=1030\n"));
    QFile::remove(logPath);
}

} // namespace
} // namespace veltro::automation
