#pragma once

// An installed copy of the Veltro program for tests that start it as a process: the program folder laid out
// as an installation, the engine registered into a registration store of the test's own, and the program run
// with a time limit.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace veltro::test_support {

// Copies a folder tree, leaving out the ".keep" files that only keep empty folders in the repository.
inline void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (entry.path().filename() != ".keep") {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
    }
}

// Registers the built engine library into the registration store `registry`. Returns regsvr's status.
inline int RegisterEngine(const std::string& registry, const std::string& binDir, const std::string& libDir) {
    QProcess regsvr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELTRO_COM_REGISTRY"), QString::fromStdString(registry));
    regsvr.setProcessEnvironment(env);
    regsvr.start(QString::fromStdString(binDir + "/regsvr"),
                 {QString::fromStdString(libDir + "/libcorvane.so")});
    if (!regsvr.waitForFinished(60000)) {
        regsvr.kill();
        regsvr.waitForFinished();
        return -1;
    }
    return regsvr.exitStatus() == QProcess::NormalExit ? regsvr.exitCode() : -1;
}

// Ends `process`, which a test left running: asked first, killed where it does not end within ten seconds.
inline void EndProcess(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

struct ProcessOutcome {
    bool finished = false; // false: killed at the time limit
    int status = -1;
    QString standardOutput;
    QString standardError;
};

// Runs `program` with `arguments` in `folder`, in a process group of its own so that a run over `timeoutMs`
// is killed whole (helpers included).
inline ProcessOutcome RunProcess(const QString& program, const QStringList& arguments, const QString& folder,
                                 const QProcessEnvironment& env, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(program, arguments);
    ProcessOutcome out;
    if (!p.waitForStarted(30000)) {
        out.standardError = p.errorString();
        return out;
    }
    if (!p.waitForFinished(timeoutMs)) {
        ::kill(-static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished();
        out.standardError = QString::fromUtf8(p.readAllStandardError());
        return out;
    }
    out.finished = true;
    out.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    out.standardOutput = QString::fromUtf8(p.readAllStandardOutput());
    out.standardError = QString::fromUtf8(p.readAllStandardError());
    return out;
}

} // namespace veltro::test_support
