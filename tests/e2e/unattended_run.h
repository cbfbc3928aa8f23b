#pragma once

// Scenario steps that need no window: the sample installed as a user copies it, and the unattended run.
#include "tests/e2e/support/scenario.h"
#include "tests/support/installed_program.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>

#include <filesystem>
#include <utility>
#include <vector>

namespace veltro::e2e {

// The sample's data files and configurations in the program folder, as its README tells a user to copy them,
// and its name tables beside the program. `records` > 0 keeps that many records (after the header line) of
// the two linkage files, for a scenario that needs a report but not a large one.
inline void InstallSample(Scenario& s, int records = 0) {
    test_support::CopyTree(std::string(VELTRO_SAMPLE_DIR) + "/Data", s.Program() / "Data");
    test_support::CopyTree(std::string(VELTRO_SAMPLE_DIR) + "/Configuration", s.Program() / "Configuration");
    for (const char* name : {"link_file1.csv", "link_file2.csv"}) {
        if (records <= 0) {
            break;
        }
        QFile file(QString::fromStdString((s.Program() / "Data" / name).string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray kept;
        for (int line = 0; line <= records && !file.atEnd(); ++line) {
            kept += file.readLine();
        }
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kept);
    }
    s.InstallNameTables();
}

// A sample configuration (the delimited linkage unless `sampleName` says) with each `from` replaced by its
// `to`, saved as `name` in the program's Configuration folder; its path.
inline std::filesystem::path ChangedSample(const Scenario& s, const char* name,
                                           const std::vector<std::pair<QByteArray, QByteArray>>& replace,
                                           const char* sampleName = "linkage_delimited.cfg") {
    QFile sample(QString::fromStdString((s.Program() / "Configuration" / sampleName).string()));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray bytes = sample.readAll();
    for (const auto& [from, to] : replace) {
        EXPECT_TRUE(bytes.contains(from)) << from.toStdString();
        bytes.replace(from, to);
    }
    const std::filesystem::path changed = s.Program() / "Configuration" / name;
    QFile file(QString::fromStdString(changed.string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return changed;
}

// `bytes` as a word for printf's %b: every byte that is no ASCII, and the backslash, as an octal escape.
inline QString PrintfWord(const std::string& bytes) {
    QString word;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        word += b >= 0x80 || b == '\\' ? QString::asprintf("\\0%03o", b) : QString(QLatin1Char(c));
    }
    return word;
}

// Runs the scenario's Veltro in its program folder (or in `folder`) with `configuration` and no display of
// any kind; a run over `timeoutMs` is killed and fails the test. The folder and the path reach the program
// as their bytes, also where they are no UTF-8 (which a QString cannot carry): through the shell's printf.
inline test_support::ProcessOutcome RunUnattended(const Scenario& s,
                                                  const std::filesystem::path& configuration,
                                                  int timeoutMs = 120000,
                                                  const std::filesystem::path& folder = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("VELTRO_COM_REGISTRY"),
               QString::fromStdString((s.Root() / "registry.ini").string()));
    const test_support::ProcessOutcome p = test_support::RunProcess(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral(R"sh(cd "$(printf %b "$1")" && exec "$0" "$(printf %b "$2")")sh"),
         QString::fromStdString((s.Program() / "Veltro").string()),
         PrintfWord((folder.empty() ? s.Program() : folder).string()), PrintfWord(configuration.string())},
        QString::fromStdString(s.Root().string()), env, timeoutMs);
    EXPECT_TRUE(p.finished) << "Veltro did not end within " << timeoutMs / 1000 << " s";
    return p;
}

} // namespace veltro::e2e
