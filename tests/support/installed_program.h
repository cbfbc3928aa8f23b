#pragma once

// A program folder laid out as an installed copy of Veltro (the built program beside the tree of
// programdata/), the engine registered in a registration store of its own, and runs of the real program in
// it. Shared by the tests that start the built program as a separate process.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef VELTRO_PROGRAMDATA_DIR
#error "VELTRO_PROGRAMDATA_DIR must name the repository's programdata/ folder"
#endif
#ifndef VELTRO_SAMPLE_DIR
#error "VELTRO_SAMPLE_DIR must name the repository's sample/ folder"
#endif

namespace veltro::test_support {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(in ? fs::file_size(path) : 0, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below `folder` by its path relative to it ('/' between names), with its bytes; folders appear
// with a trailing '/' and no bytes, so that an added empty folder shows too.
inline std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        if (entry.is_directory()) {
            files[name + "/"];
        } else {
            files[name] = ReadBytes(entry.path());
        }
    }
    return files;
}

// The names that differ between two FolderFiles results: added, removed or changed.
inline std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& before,
                                             const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : after) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != bytes) {
            changed.push_back(name);
        }
    }
    for (const auto& [name, bytes] : before) {
        if (!after.count(name)) {
            changed.push_back(name);
        }
    }
    return changed;
}

// Every occurrence of `from` in `text` replaced by `to`.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return text;
    }
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The engine's log with the durations it writes (the numbers ending the lines that name a time) replaced by
// "<seconds>": what is left depends on the input alone.
inline std::string Untimed(const std::string& log) {
    static const std::regex duration("([Tt]ime.*?)[0-9][0-9.e+-]*$");
    std::istringstream in(log);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        out += std::regex_replace(line, duration, "$1<seconds>") + "\n";
    }
    return out;
}

// A report with the clock of its first line ("... Mon Dec 14 14:43:36 2026") replaced by "{CLOCK}".
inline std::string Unclocked(const std::string& report) {
    static const std::regex clock(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    const std::size_t end = report.find('\n');
    return std::regex_replace(report.substr(0, end), clock, "{CLOCK}") +
           (end == std::string::npos ? "" : report.substr(end));
}

// Compares `actual` whole with the golden file `golden`; with VELTRO_UPDATE_GOLDEN set in the environment
// it writes the golden file instead.
inline void ExpectGolden(const std::string& actual, const fs::path& golden) {
    if (std::getenv("VELTRO_UPDATE_GOLDEN")) {
        WriteBytes(golden, actual);
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; VELTRO_UPDATE_GOLDEN=1 writes it";
    const std::string expected = ReadBytes(golden);
    if (actual == expected) {
        return;
    }
    // The first line that differs says more than two whole reports.
    std::istringstream a(actual);
    std::istringstream e(expected);
    std::string lineA;
    std::string lineE;
    int line = 0;
    bool moreA = true;
    bool moreE = true;
    do {
        ++line;
        moreA = static_cast<bool>(std::getline(a, lineA));
        moreE = static_cast<bool>(std::getline(e, lineE));
    } while (moreA && moreE && lineA == lineE);
    ADD_FAILURE() << golden.string() << " differs at line " << line
                  << "\n  expected: " << (moreE ? lineE : "(end)")
                  << "\n  actual:   " << (moreA ? lineA : "(end)");
}

struct ProgramOutcome {
    int status = -1;
    std::string standardError;
};

class InstalledProgram {
public:
    // A fresh folder of this process and test: `program/` holds the built Veltro and programdata's tree as
    // an installation lays them out, the registration store lies beside it.
    InstalledProgram() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / ("veltro_program_" + std::to_string(::getpid()) + "_" +
                                             info->test_suite_name() + "_" + info->name());
        fs::remove_all(root_);
        fs::create_directories(Folder());
        fs::copy_file(std::string(VELTRO_BIN_DIR) + "/Veltro", Folder() / "Veltro");
        for (const auto& entry : fs::recursive_directory_iterator(VELTRO_PROGRAMDATA_DIR)) {
            const fs::path to = Folder() / entry.path().lexically_relative(VELTRO_PROGRAMDATA_DIR);
            if (entry.is_directory()) {
                fs::create_directories(to);
            } else if (entry.path().filename() != ".keep") {
                fs::copy_file(entry.path(), to);
            }
        }
    }
    ~InstalledProgram() { fs::remove_all(root_); }
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;

    fs::path Folder() const { return root_ / "program"; }
    std::string Path(const std::string& name) const { return (Folder() / name).string(); }
    std::string Registry() const { return (root_ / "registry.ini").string(); }

    // What a user copies from the sample to try it: the data files into Data/, the configurations into
    // Configuration/ and the name tables beside the program.
    void AddSample() const {
        const fs::path sample = VELTRO_SAMPLE_DIR;
        const auto copy = fs::copy_options::recursive | fs::copy_options::skip_existing;
        fs::copy(sample / "Data", Folder() / "Data", copy);
        fs::copy(sample / "Configuration", Folder() / "Configuration", copy);
        fs::copy(sample / "Names", Folder(), copy);
    }

    // Registers the built engine library in this folder's registration store.
    void RegisterEngine() const {
        QProcess regsvr;
        regsvr.setProcessEnvironment(Environment());
        regsvr.start(QStringLiteral(VELTRO_BIN_DIR "/regsvr"),
                     {QStringLiteral(VELTRO_LIB_DIR "/libcorvane.so")});
        ASSERT_TRUE(regsvr.waitForFinished(60000));
        ASSERT_EQ(regsvr.exitCode(), 0) << regsvr.readAllStandardError().toStdString();
    }

    // The environment the program runs in: no display of any kind, and the registration store of this folder
    // once RegisterEngine has filled it.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRO_COM_REGISTRY"), QString::fromStdString(Registry()));
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        return env;
    }

    // Runs this folder's Veltro in the folder with `arguments`; a run that does not end within `timeoutMs`
    // is killed and fails the test.
    ProgramOutcome Run(const QStringList& arguments, int timeoutMs = 180000) const {
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.setWorkingDirectory(QString::fromStdString(Folder().string()));
        p.start(QString::fromStdString(Path("Veltro")), arguments);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "Veltro did not end";
            return {};
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), p.readAllStandardError().toStdString()};
    }

private:
    fs::path root_;
};

} // namespace veltro::test_support
