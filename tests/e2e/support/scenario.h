#pragma once

// The end-to-end harness: a fresh installed program folder per scenario, the program started under a virtual
// X display and driven by a script, and the files it leaves compared whole against golden files.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace veltro::e2e {

struct RunOutcome {
    bool finished = false; // false: killed at the time limit
    int status = -1;
    QString log; // automation.log
    QString standardError;
    // The log ends with DONE (and not with a failure after it).
    bool done() const;
};

// A text with the run's variable parts replaced: each (regular expression, placeholder) in order.
using Placeholders = std::vector<std::pair<QString, QString>>;

// The clock a report or a configuration was written at, as the program prints it ("Mon Dec 14 15:07:28
// 2026").
inline const Placeholders kClock = {
    {QStringLiteral("\\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}"), QStringLiteral("<CLOCK>")}};
// The durations of its steps in the engine's log.
inline const Placeholders kDurations = {
    {QStringLiteral("(?m)^(.*[Tt]ime.*?)[0-9][0-9.e+-]*(\\r?)$"), QStringLiteral("\\1<SECONDS>\\2")}};

class Scenario {
public:
    // A unique scratch folder holding program/ (the installed copy: Veltro and programdata), data/ (a copy of
    // the sample's Data), out/ (logs and pictures per run) and the engine's registration store.
    explicit Scenario(const std::string& name);
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    std::filesystem::path Root() const { return root_; }
    std::filesystem::path Program() const { return root_ / "program"; }
    std::filesystem::path Data() const { return root_ / "data"; }
    // The name tables of the sample, put in the program folder where the engine reads them.
    void InstallNameTables();

    // Starts the program under xvfb-run with the script (its ${PROGRAM}, ${DATA} and ${SAMPLE} expand to
    // those folders) and waits for it, within what is left of the scenario's 120 s. Each call is a new
    // process with the same program folder; its log and pictures go to out/<run>/, and the pictures are
    // copied to the build's screens folder as e2e_<scenario>_<picture>.png.
    RunOutcome Run(const QString& script, const QStringList& arguments = {});
    // The same with tests/e2e/scripts/<name>.txt.
    RunOutcome RunScriptFile(const std::string& name, const QStringList& arguments = {});

    // Reads a file the run left, replacing the scratch folder by <ROOT> and then each placeholder.
    QString ReadLeft(const std::filesystem::path& file, const Placeholders& placeholders = {}) const;
    // Compares the text against tests/e2e/expected/<scenario>/<golden>. On a difference (or no golden file)
    // the text is written to the build's e2e_actual/<scenario>/<golden> for review and the test fails.
    // VELTRO_UPDATE_GOLDEN=1 writes the golden file instead.
    void ExpectGolden(const QString& text, const std::string& golden) const;
    // The files (relative paths, sorted) below the program folder, the program and its copied data left out.
    QStringList ProgramFolderFiles() const;
    QStringList InstalledFiles() const { return installed_; }

private:
    QProcessEnvironment environment(const std::filesystem::path& script,
                                    const std::filesystem::path& out) const;

    std::string name_;
    std::filesystem::path root_;
    int runs_ = 0;
    qint64 started_ = 0;
    QStringList installed_;
};

} // namespace veltro::e2e
