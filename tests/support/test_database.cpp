/*
 * Builds SQLite databases with the sqlite3 program and makes them reachable through ODBC by
 * writing the driver manager's two configuration files into a folder named after the process id.
 * The constructor writes those files and then points the environment at them. Later methods
 * rebuild database files there or append sections to odbc.ini. Queries for checking go straight to
 * sqlite3, past ODBC, so they leave no calls in the trace. The trace methods read the log that
 * odbcinst.ini turns on: take its size first, run the code under test, then ask for the calls from
 * that offset.
 */
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace corvane::testing {

namespace fs = std::filesystem;

namespace {

// The SQLite 3 ODBC driver of the libsqliteodbc package, under the system's library folders.
std::string FindDriver() {
    std::vector<fs::path> candidates = {"/usr/lib/odbc/libsqlite3odbc.so", "/usr/lib64/libsqlite3odbc.so"};
    std::error_code ec;
    // With the error code, an unreadable /usr/lib ends the loop instead of throwing. Each entry is
    // tried as a parent, which finds a driver in an architecture's own folder such as
    // /usr/lib/x86_64-linux-gnu/odbc.
    for (const auto& entry : fs::directory_iterator("/usr/lib", ec)) {
        candidates.push_back(entry.path() / "odbc" / "libsqlite3odbc.so");
    }
    for (const fs::path& p : candidates) {
        if (fs::exists(p, ec)) {
            return p.string();
        }
    }
    ADD_FAILURE() << "The SQLite ODBC driver (package libsqliteodbc) is not installed";
    return "libsqlite3odbc.so";
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Removes the folder when the process ends.
struct FolderRemover {
    fs::path dir;
    ~FolderRemover() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

} // namespace

TestDatabase& TestDatabase::Get() {
    static TestDatabase database;
    return database;
}

TestDatabase::TestDatabase() {
    const fs::path dir = fs::temp_directory_path() / ("veltro_odbc_" + std::to_string(getpid()));
    // Finished before the database object is, so it is destroyed after it at exit.
    static FolderRemover remover{dir};
    fs::remove_all(dir);
    fs::create_directories(dir);
    dir_ = dir.string();
    // The section name SQLite3 is what each Driver= line in odbc.ini refers to.
    WriteFile(dir / "odbcinst.ini", "[ODBC]\nTrace=Yes\nTraceFile=" + (dir / "trace.log").string() +
                                        "\n\n[SQLite3]\nDriver=" + FindDriver() + "\nDontDLClose=1\n");
    WriteFile(dir / "odbc.ini", std::string("[") + kDataSource +
                                    "]\nDriver=SQLite3\nDatabase=" + (dir / "test.db").string() + "\n");
    // The driver manager loads and unloads its installer library on every connection; kept loaded, the leaks
    // that library reports of itself carry its name, which the leak suppressions match.
    dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    setenv("ODBCSYSINI", dir_.c_str(), 1);
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
}

void TestDatabase::Create(const std::string& script) const {
    build("test.db", script);
}

void TestDatabase::AddDataSource(const std::string& name, const std::string& options) const {
    addDataSource(name, "test.db", options);
}

void TestDatabase::AddDatabase(const std::string& name, const std::string& script) const {
    const std::string file = "other" + std::to_string(++databases_) + ".db";
    build(file, script);
    addDataSource(name, file, "");
}

void TestDatabase::build(const std::string& file, const std::string& script) const {
    const fs::path dir(dir_);
    // sqlite3 would open an existing file and run the script on top of its old tables.
    fs::remove(dir / file);
    WriteFile(dir / "script.sql", script);
    const std::string command =
        "sqlite3 -batch '" + (dir / file).string() + "' < '" + (dir / "script.sql").string() + "'";
    // A failed assertion returns from this function only; the caller carries on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void TestDatabase::addDataSource(const std::string& name, const std::string& file,
                                 const std::string& options) const {
    const fs::path dir(dir_);
    // Appending keeps the earlier sections. The options land inside the new section, after its
    // Database line.
    std::ofstream(dir / "odbc.ini", std::ios::binary | std::ios::app)
        << "\n[" << name << "]\nDriver=SQLite3\nDatabase=" << (dir / file).string() << "\n"
        << options;
}

const char* TestDatabase::SteppingDataSource() const {
    // The static's initializer runs once per process, so repeated calls add a single section.
    static const bool added = [this] {
        AddDataSource("VeltroStep", "StepAPI=1\n");
        return true;
    }();
    (void)added;
    return "VeltroStep";
}

std::string TestDatabase::Query(const std::string& sql) const {
    const fs::path dir(dir_);
    WriteFile(dir / "query.sql", sql + "\n");
    const std::string command =
        "sqlite3 -batch '" + (dir / "test.db").string() + "' < '" + (dir / "query.sql").string() + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        pclose(pipe);
    }
    return out;
}

std::uintmax_t TestDatabase::TraceSize() const {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(fs::path(dir_) / "trace.log", ec);
    // No trace file yet counts as size 0, an offset that covers the trace from its start.
    return ec ? 0 : size;
}

std::vector<std::string> TestDatabase::CallsSince(std::uintmax_t offset) const {
    std::ifstream in(fs::path(dir_) / "trace.log", std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    // A record begins "[ODBC][pid][time][SQLFetch.c][line]"; the line after it says "Entry:" or "Exit:...".
    std::vector<std::string> calls;
    std::string function;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[ODBC]", 0) == 0) {
            // For "[ODBC][12][34][SQLFetch.c][56]", end is 23 and start is 14, so the 8 characters
            // from 15 on give "SQLFetch".
            const size_t end = line.find(".c]");
            const size_t start = end == std::string::npos ? end : line.rfind('[', end);
            function = start == std::string::npos ? "" : line.substr(start + 1, end - start - 1);
        } else if (!function.empty() && line.find("Entry:") != std::string::npos) {
            calls.push_back(function);
            // Cleared so that one record counts once; an exit record's name is never pushed and
            // the next header replaces it.
            function.clear();
        }
    }
    return calls;
}

} // namespace corvane::testing
