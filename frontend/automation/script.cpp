/*
 * Turns the text of a script into steps, checking the form of each line before the steps are
 * handed out. ParseScript expands a line's variables, cuts the command off the front, looks up its
 * Shape and takes words and a closing text accordingly; CheckArguments then tests the words
 * themselves. The first bad line ends the parse and drops the steps gathered so far, so steps and
 * an error never come together. SplitIndex stands apart: it takes a control reference to pieces
 * and ParseScript does not call it.
 */
#include "frontend/automation/script.h"

#include <QRegularExpression>

#include <map>

namespace veltro::automation {

namespace {

// What a command takes: a number of words, up to `optional` more, then the rest of the line as a text.
struct Shape {
    int words = 0;
    int optional = 0;
    // With None, words left over on the line are an error. Required refuses an empty text, while
    // MayBeEmpty lets it through, so that a script can expect a control to be empty.
    enum Text { None, Required, MayBeEmpty } text = None;
};

// The key is the whole command name, two words for answer and expect. CheckArguments reads args at
// fixed positions, so the word count given here must cover the highest index read there.
const std::map<QString, Shape>& Shapes() {
    static const std::map<QString, Shape> shapes = {
        {QStringLiteral("wait"), {1, 0, Shape::None}},
        {QStringLiteral("waitgone"), {1, 0, Shape::None}},
        {QStringLiteral("waitcaption"), {1, 0, Shape::Required}},
        {QStringLiteral("waittext"), {2, 0, Shape::MayBeEmpty}},
        {QStringLiteral("waitmsgbox"), {0, 0, Shape::Required}},
        {QStringLiteral("menu"), {2, 0, Shape::None}},
        {QStringLiteral("click"), {2, 0, Shape::None}},
        {QStringLiteral("type"), {2, 0, Shape::MayBeEmpty}},
        {QStringLiteral("keys"), {2, 0, Shape::Required}},
        {QStringLiteral("select"), {2, 0, Shape::Required}},
        {QStringLiteral("selectnth"), {3, 0, Shape::Required}},
        {QStringLiteral("gridclick"), {4, 2, Shape::None}},
        {QStringLiteral("gridtype"), {4, 0, Shape::MayBeEmpty}},
        {QStringLiteral("answer msgbox"), {1, 0, Shape::None}},
        {QStringLiteral("answer file"), {0, 0, Shape::Required}},
        {QStringLiteral("answer color"), {1, 0, Shape::None}},
        {QStringLiteral("answer popup"), {1, 0, Shape::None}},
        {QStringLiteral("expect msgbox"), {0, 0, Shape::Required}},
        {QStringLiteral("expect text"), {2, 0, Shape::MayBeEmpty}},
        {QStringLiteral("expect cell"), {4, 0, Shape::MayBeEmpty}},
        {QStringLiteral("expect caption"), {1, 0, Shape::MayBeEmpty}},
        {QStringLiteral("expect focus"), {2, 0, Shape::None}},
        {QStringLiteral("expect highlighted"), {2, 0, Shape::MayBeEmpty}},
        {QStringLiteral("screenshot"), {1, 0, Shape::None}},
        {QStringLiteral("shot"), {2, 0, Shape::None}},
        {QStringLiteral("resize"), {3, 0, Shape::None}},
        {QStringLiteral("sleep"), {1, 0, Shape::None}},
        {QStringLiteral("idle"), {0, 0, Shape::None}},
        {QStringLiteral("quit"), {0, 0, Shape::None}},
    };
    return shapes;
}

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Cuts the next blank-separated word off the front of `rest`.
QString NextWord(QStringView& rest) {
    qsizetype i = 0;
    while (i < rest.size() && IsBlank(rest[i]))
        ++i;
    qsizetype end = i;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    const QString word = rest.mid(i, end - i).toString();
    // The blank that ended the word stays at the front of rest for the next call or SkipBlanks to
    // drop. With nothing left the word is empty, which ParseScript takes as a missing argument.
    rest = rest.mid(end);
    return word;
}

// Blanks at the end stay, so they count as part of a closing text.
QStringView SkipBlanks(QStringView rest) {
    qsizetype i = 0;
    while (i < rest.size() && IsBlank(rest[i]))
        ++i;
    return rest.mid(i);
}

bool IsInteger(const QString& s) {
    bool ok = false;
    s.toInt(&ok);
    return ok;
}

// The checks of the words a command's arguments must pass; empty when they pass.
QString CheckArguments(const QString& command, const QStringList& args) {
    // These must match the names in kAnswers of scripted_services.cpp: AnswerCode gives 0 for a
    // name it does not find there.
    static const QStringList answers = {QStringLiteral("vbOK"),     QStringLiteral("vbCancel"),
                                        QStringLiteral("vbAbort"),  QStringLiteral("vbRetry"),
                                        QStringLiteral("vbIgnore"), QStringLiteral("vbYes"),
                                        QStringLiteral("vbNo")};
    // The command is tested first so that args is not indexed for commands with fewer words.
    if (command == QLatin1String("resize") && (!IsInteger(args[1]) || !IsInteger(args[2])))
        return QStringLiteral("resize needs a width and a height in pixels");
    if (command == QLatin1String("selectnth") && !(IsInteger(args[2]) && args[2].toInt() >= 1))
        return QStringLiteral("selectnth needs the number of the entry, from 1");
    if (command == QLatin1String("sleep") && !IsInteger(args[0]))
        return QStringLiteral("sleep needs milliseconds");
    if (command == QLatin1String("answer msgbox") && !answers.contains(args[0]))
        return QStringLiteral("unknown message box answer %1").arg(args[0]);
    if (command == QLatin1String("answer color")) {
        bool ok = false;
        // &HFF is read as FF in base 16, other input as decimal. The number itself is dropped
        // here; only ok counts.
        if (args[0].startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
            args[0].mid(2).toLong(&ok, 16);
        else
            args[0].toLong(&ok);
        if (!ok)
            return QStringLiteral("answer color needs a long");
    }
    if (command == QLatin1String("gridclick") || command == QLatin1String("gridtype") ||
        command == QLatin1String("expect cell")) {
        // The words are form, grid, row and column, which puts the numbers at 2 and 3.
        if (!IsInteger(args[2]) || !IsInteger(args[3]))
            return QStringLiteral("row and column must be numbers");
        // Only gridclick has optional words, so for the other two commands args ends at four and
        // the loop does not run.
        for (int i = 4; i < args.size(); ++i) {
            if (args[i] != QLatin1String("left") && args[i] != QLatin1String("right") &&
                args[i] != QLatin1String("double"))
                return QStringLiteral("unknown grid click option %1").arg(args[i]);
        }
    }
    return QString();
}

} // namespace

// On a false result name and index may already have been overwritten, so callers must not rely on
// their old values.
bool SplitIndex(const QString& reference, QString& name, int& index) {
    index = -1;
    const qsizetype open = reference.indexOf(QLatin1Char('('));
    if (open < 0) {
        name = reference;
        return !name.isEmpty();
    }
    // A bracket at position 0 would leave the name empty.
    if (!reference.endsWith(QLatin1Char(')')) || open == 0)
        return false;
    name = reference.left(open);
    bool ok = false;
    // The length leaves out both brackets: cmdOK(12) has 9 characters with the bracket at 5, so 2
    // characters are read from position 6. Empty brackets fail in toInt.
    index = reference.mid(open + 1, reference.size() - open - 2).toInt(&ok);
    return ok && index >= 0;
}

ParsedScript ParseScript(const QString& script, const Environment& environment) {
    ParsedScript out;
    static const QRegularExpression variable(QStringLiteral(R"(\$\{([A-Za-z_][A-Za-z0-9_]*)\})"));
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNumber = n + 1;
        QString line = lines[n];
        // Splitting at line feeds leaves the carriage return of a CRLF file on the line, where it
        // would end up in a closing text.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Clearing the steps keeps the lines before a bad one from being run.
        auto fail = [&](const QString& reason) {
            out.steps.clear();
            out.error = ScriptError{lineNumber, reason};
            return out;
        };
        // ${NAME} from the environment.
        QString expanded;
        qsizetype last = 0;
        // For a${B}c with B set to xy, the loop appends a and xy and sets last to 5; the tail c
        // follows after the loop. Inserted values are not searched again, so a ${NAME} inside a
        // value stays as it is.
        for (auto it = variable.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const std::optional<QString> value = environment(m.captured(1));
            if (!value)
                return fail(QStringLiteral("${%1} is not set").arg(m.captured(1)));
            expanded += line.mid(last, m.capturedStart() - last) + *value;
            last = m.capturedEnd();
        }
        expanded += line.mid(last);

        // The view points into expanded, which must not change while words are cut off. Cutting
        // comes after expansion, so a value containing blanks spreads over several arguments.
        QStringView rest(expanded);
        Step step;
        step.line = lineNumber;
        // Taken from the line before expansion, so it shows ${NAME} and not the value.
        step.source = trimmed;
        step.command = NextWord(rest);
        QString shapeName = step.command;
        if (step.command == QLatin1String("answer") || step.command == QLatin1String("expect")) {
            // Joined with one blank to match the table key, however many blanks the script has
            // between the two words.
            shapeName += QLatin1Char(' ') + NextWord(rest);
            step.command = shapeName;
        }
        const auto shape = Shapes().find(shapeName);
        if (shape == Shapes().end())
            return fail(QStringLiteral("unknown command %1").arg(shapeName));
        const Shape& s = shape->second;
        for (int i = 0; i < s.words; ++i) {
            const QString word = NextWord(rest);
            if (word.isEmpty())
                return fail(QStringLiteral("%1 needs %2 arguments").arg(shapeName).arg(s.words));
            step.args << word;
        }
        if (s.text == Shape::None) {
            for (int i = 0; i < s.optional; ++i) {
                const QString word = NextWord(rest);
                if (!word.isEmpty())
                    step.args << word;
            }
            // A third option after gridclick, or a word after idle, is caught here and not
            // silently ignored.
            if (!SkipBlanks(rest).isEmpty())
                return fail(QStringLiteral("too many arguments for %1").arg(shapeName));
        } else {
            // Blanks in front of the text are lost, so a text cannot begin with one.
            step.text = SkipBlanks(rest).toString();
            if (s.text == Shape::Required && step.text.isEmpty())
                return fail(QStringLiteral("%1 needs a text").arg(shapeName));
        }
        // This has to follow the word loop, because CheckArguments trusts that the required words
        // are present.
        const QString wrong = CheckArguments(shapeName, step.args);
        if (!wrong.isEmpty())
            return fail(wrong);
        out.steps.push_back(step);
    }
    return out;
}

} // namespace veltro::automation
