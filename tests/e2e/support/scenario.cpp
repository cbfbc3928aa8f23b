/*
 * Builds a scratch installation for one scenario, runs the program in it under xvfb-run, and
 * compares what it leaves with golden texts. The constructor lays out the folders and notes which
 * files are installed; each run then writes its script, starts a process and collects its log and
 * pictures. Runs share the program folder, the registration store and one time budget, so a later
 * run sees the files of an earlier one. Texts are read back with their variable parts replaced
 * before they are compared.
 */
#include "tests/e2e/support/scenario.h"

#include "tests/support/installed_program.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <unistd.h>

namespace veltro::e2e {

namespace fs = std::filesystem;

namespace {

// One budget for the scenario, not for each run: if 50 s have passed since the constructor ended,
// the next run gets 70 s.
constexpr qint64 kScenarioLimitMs = 120000;

// A file that cannot be opened reads as an empty text, so a caller that must tell missing from
// empty checks existence itself.
QString ReadAll(const fs::path& path) {
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

bool WriteAll(const fs::path& path, const QByteArray& bytes) {
    fs::create_directories(path.parent_path());
    QFile f(QString::fromStdString(path.string()));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Sorted because directory iteration has no fixed order; folders themselves are not listed, and a
// missing folder gives an empty list.
QStringList FilesBelow(const fs::path& folder) {
    QStringList files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files << QString::fromStdString(fs::relative(entry.path(), folder).generic_string());
    }
    files.sort();
    return files;
}

} // namespace

// The newline before DONE demands a whole line, so a last line such as "NOT DONE" does not count;
// the second test covers a log of that one line.
bool RunOutcome::done() const {
    return log.endsWith(QLatin1String("\nDONE\n")) || log == QLatin1String("DONE\n");
}

Scenario::Scenario(const std::string& name) : name_(name) {
    // The process id keeps tests running in parallel apart; a second scenario of the same name in
    // one process gets the same folder, emptied first.
    root_ = fs::temp_directory_path() / ("veltro_e2e_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(root_);
    fs::create_directories(Program());
    fs::copy_file(std::string(VELTRO_BIN_DIR) + "/Veltro", Program() / "Veltro");
    test_support::CopyTree(VELTRO_PROGRAMDATA_DIR, Program());
    test_support::CopyTree(std::string(VELTRO_SAMPLE_DIR) + "/Data", Data());
    const int registered =
        test_support::RegisterEngine((root_ / "registry.ini").string(), VELTRO_BIN_DIR, VELTRO_LIB_DIR);
    EXPECT_EQ(registered, 0) << "the engine could not be registered";
    // Taken after the copying and before any run, since ProgramFolderFiles subtracts this list.
    installed_ = FilesBelow(Program());
    started_ = QDateTime::currentMSecsSinceEpoch();
}

// After a failure in the current test the folder stays, so that its logs and files can be looked
// at.
Scenario::~Scenario() {
    if (!::testing::Test::HasFailure() && !qEnvironmentVariableIsSet("VELTRO_E2E_KEEP"))
        fs::remove_all(root_);
}

void Scenario::InstallNameTables() {
    for (const auto& table : fs::directory_iterator(std::string(VELTRO_SAMPLE_DIR) + "/Names"))
        fs::copy_file(table.path(), Program() / table.path().filename(),
                      fs::copy_options::overwrite_existing);
    // The list is taken afresh, so whatever lies in the program folder by now counts as installed.
    // InstallSample copies its data and configurations before this call for that reason; a call
    // after a run would hide the files that run left.
    installed_ = FilesBelow(Program());
}

QProcessEnvironment Scenario::environment(const fs::path& script, const fs::path& out) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The real X platform of the virtual display, never the offscreen one of the unit tests.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("VELTRO_COM_REGISTRY"),
               QString::fromStdString((root_ / "registry.ini").string()));
    env.insert(QStringLiteral("VELTRO_AUTOMATION_SCRIPT"), QString::fromStdString(script.string()));
    env.insert(QStringLiteral("VELTRO_AUTOMATION_OUT"), QString::fromStdString(out.string()));
    env.insert(QStringLiteral("PROGRAM"), QString::fromStdString(Program().string()));
    env.insert(QStringLiteral("DATA"), QString::fromStdString(Data().string()));
    env.insert(QStringLiteral("SAMPLE"), QStringLiteral(VELTRO_SAMPLE_DIR));
    // Started by hand rather than by CTest: the same leak suppressions.
    if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=" VELTRO_E2E_DIR "/../lsan.supp:print_suppressions=0"));
    return env;
}

RunOutcome Scenario::Run(const QString& script, const QStringList& arguments) {
    // Counted up first, so the first run writes to out/1.
    ++runs_;
    const fs::path out = root_ / "out" / std::to_string(runs_);
    fs::create_directories(out);
    const fs::path scriptFile = root_ / "out" / ("script" + std::to_string(runs_) + ".txt");
    WriteAll(scriptFile, script.toUtf8());
    const QStringList xvfbArguments =
        QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                    QString::fromStdString((Program() / "Veltro").string())} +
        arguments;
    RunOutcome outcome;
    // xvfb-run -a can pick a display number another test takes at the same moment: try again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Retries draw on the same budget. Once it is spent the value is negative, and the floor
        // below still gives the run 1000 ms: 125 s gone makes -5000, passed on as 1000.
        const qint64 left = kScenarioLimitMs - (QDateTime::currentMSecsSinceEpoch() - started_);
        const test_support::ProcessOutcome p = test_support::RunProcess(
            QStringLiteral("xvfb-run"), xvfbArguments, QString::fromStdString(Program().string()),
            environment(scriptFile, out), static_cast<int>(std::max<qint64>(left, 1000)));
        outcome.finished = p.finished;
        outcome.status = p.status;
        outcome.standardError = p.standardError;
        if (!p.standardError.contains(QLatin1String("Xvfb failed to start")))
            break;
    }
    // Read after the last attempt; without a log the text is empty and done() is false.
    outcome.log = ReadAll(out / "automation.log");
    // The pictures, for looking at.
    const fs::path screens = VELTRO_SCREENS_DIR;
    fs::create_directories(screens);
    for (const auto& entry : fs::directory_iterator(out)) {
        // Names carry the scenario but not the run, so a picture of the same name from a later run
        // replaces the earlier one.
        if (entry.path().extension() == ".png")
            fs::copy_file(entry.path(), screens / ("e2e_" + name_ + "_" + entry.path().filename().string()),
                          fs::copy_options::overwrite_existing);
    }
    if (!outcome.finished)
        ADD_FAILURE() << "the scenario ran over 120 s; log so far:\n" << outcome.log.toStdString();
    return outcome;
}

RunOutcome Scenario::RunScriptFile(const std::string& name, const QStringList& arguments) {
    const QString script = ReadAll(fs::path(VELTRO_E2E_DIR) / "scripts" / (name + ".txt"));
    // Not fatal, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_FALSE(script.isEmpty()) << "no script " << name;
    return Run(script, arguments);
}

QString Scenario::ReadLeft(const fs::path& file, const Placeholders& placeholders) const {
    QString text = ReadAll(file);
    // The folder goes first, then each pattern works on the result of the one before, so their
    // order can matter.
    text.replace(QString::fromStdString(root_.string()), QStringLiteral("<ROOT>"));
    for (const auto& [pattern, placeholder] : placeholders)
        text.replace(QRegularExpression(pattern), placeholder);
    return text;
}

void Scenario::ExpectGolden(const QString& text, const std::string& golden) const {
    const fs::path expected = fs::path(VELTRO_E2E_DIR) / "expected" / name_ / golden;
    // In update mode nothing is compared, so the call adds no failure.
    if (qEnvironmentVariableIntValue("VELTRO_UPDATE_GOLDEN") == 1) {
        WriteAll(expected, text.toUtf8());
        return;
    }
    // Needed because a missing golden file reads as empty and would otherwise match an empty text.
    const bool present = fs::exists(expected);
    const QString want = ReadAll(expected);
    if (present && want == text)
        return;
    const fs::path actual = fs::path(VELTRO_BUILD_DIR) / "e2e_actual" / name_ / golden;
    WriteAll(actual, text.toUtf8());
    ADD_FAILURE() << (present ? "differs from " : "no golden file ") << expected << "; this run's text is in "
                  << actual;
}

QStringList Scenario::ProgramFolderFiles() const {
    QStringList files = FilesBelow(Program());
    // Matched by path, not content: an installed file that a run rewrote is still left out.
    for (const QString& f : installed_)
        files.removeAll(f);
    return files;
}

} // namespace veltro::e2e
