#pragma once

// What the upgrade tests need of the machine: scratch folders, child programs with bounded waits, and the
// HTTP and FTP servers they run on 127.0.0.1.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace upgrade_test {

namespace fs = std::filesystem;

// A folder unique to this process and call, removed with everything in it at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);

struct ProgramResult {
    int status = -1; // the exit status, or -1 when it did not end by itself in time
    std::string out;
    std::string err;
};
// Runs `argv` with the environment `env` (KEY=VALUE entries), waiting at most `seconds`.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         int seconds = 60);
// This process's environment without the variables named in `drop`.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& drop);

// A port of 127.0.0.1 that is bound and does not listen: connecting to it is refused, and nothing else can
// take it while this lives.
class ReservedPort {
public:
    ReservedPort();
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;
    int port() const { return port_; }
    // From now on connections are taken into the queue, and nobody answers them.
    void ListenSilently();

private:
    int socket_ = -1;
    int port_ = 0;
};

// A server of Debian's Python on 127.0.0.1 and a free port, serving `folder`; its messages go to a log file.
class PythonServer {
public:
    enum Kind { Http, Ftp };
    PythonServer(Kind kind, const fs::path& folder, const fs::path& log);
    ~PythonServer();
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    // Whether it listens; when not, `problem` says why.
    bool running() const { return pid_ > 0; }
    const std::string& problem() const { return problem_; }
    int port() const { return port_; }
    // Stops it by its process id.
    void Stop();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string problem_;
};

} // namespace upgrade_test
