/*
 * Starts child programs with their output going to files, waits for them under a time limit, and
 * supplies the scratch folders and loopback ports they work with. RunProgram spawns a child,
 * waits, then reads its two output files back. PythonServer spawns through the same helper but
 * keeps the process id, polls the port until something listens, and later ends the child through
 * the same bounded wait. Failures come back as values (-1, port 0, a problem text), so the caller
 * has to look at them.
 */
#include "tests/upgrade/test_process.h"

#include "tests/support/displays.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace upgrade_test {

namespace {

using namespace std::chrono_literals;

// Returns the child's process id, or -1 when it could not be started. argv[0] must be a path,
// since posix_spawn does not search PATH. The pointer arrays borrow the caller's strings, which
// must live until the call returns.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out,
            const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number directly, and `pid` has no defined value after a
    // failure, hence the reset.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for `pid` at most `limit`; the exit status, or -1 (the child then killed and reaped).
int WaitBounded(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // The child is asked before the clock is read, so one that ended just as the limit passed
        // still gives its own status.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            // A child ended by a signal has no exit status and gives -1, the same as one that ran
            // out of time.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (r < 0 || std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// Binds a new socket to a free port of 127.0.0.1; returns the port, 0 when that failed.
int BindFreePort(int socket) {
    // The port stays 0 in the zeroed address, which lets the kernel choose one; getsockname then
    // reads the choice back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        return ntohs(a.sin_port);
    }
    return 0;
}

// The socket is closed again, so the number is a hint and not a reservation; ReservedPort keeps
// its socket open instead.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const int port = BindFreePort(s);
    ::close(s);
    return port;
}

} // namespace

// `port_` is computed from `socket_`, so `socket_` must stay declared first in the class.
ReservedPort::ReservedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)), port_(BindFreePort(socket_)) {}

ReservedPort::~ReservedPort() {
    ::close(socket_);
}

// The kernel completes connections to a listening socket without an accept, so a client connects
// and then waits for a reply.
void ReservedPort::ListenSilently() {
    ::listen(socket_, 4);
}

ScratchFolder::ScratchFolder(const std::string& tag) {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("veltro_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    // An earlier process with the same id may have left a folder of this name behind.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // With the error code a failed removal does not throw out of the destructor.
    fs::remove_all(path_, ec);
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         int seconds) {
    // Files take the output rather than pipes, so a child that writes a lot cannot block while
    // this process waits for it. They go with `io`, so they are read before the return.
    ScratchFolder io("run");
    ProgramResult result;
    const pid_t pid = Spawn(argv, env, io.path() / "out", io.path() / "err");
    if (pid > 0) {
        result.status = WaitBounded(pid, std::chrono::seconds(seconds));
    }
    result.out = ReadFile(io.path() / "out");
    result.err = ReadFile(io.path() / "err");
    return result;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& drop) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // Names are compared whole: dropping "DISPLAY" leaves "WAYLAND_DISPLAY" in place.
        const std::string name = entry.substr(0, entry.find('='));
        bool keep = true;
        for (const auto& d : drop) {
            keep = keep && name != d;
        }
        if (keep) {
            env.push_back(entry);
        }
    }
    return env;
}

PythonServer::PythonServer(Kind kind, const fs::path& folder, const fs::path& log) {
    // A port found free may be taken before the server binds it: then try another.
    for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
        port_ = FreePort();
        const std::string port = std::to_string(port_);
        const std::vector<std::string> argv =
            kind == Http
                ? std::vector<std::string>{"/usr/bin/python3", "-m",        "http.server", port,
                                           "--bind",           "127.0.0.1", "--directory", folder.string()}
                : std::vector<std::string>{"/usr/bin/python3", "-m", "pyftpdlib", "-i",
                                           "127.0.0.1",        "-p", port,        "-d",
                                           folder.string()};
        const pid_t pid = Spawn(argv, EnvironmentWithout({"LD_PRELOAD"}), log.string() + ".out", log);
        if (pid <= 0) {
            problem_ = "cannot start /usr/bin/python3";
            return;
        }
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!veltro::test_support::ListensOnLoopback(port_) && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // A server that has already ended will not listen any more, so the wait stops
                // before its 20 seconds are over.
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        if (veltro::test_support::ListensOnLoopback(port_)) {
            pid_ = pid;
            return;
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The text may stay after a later attempt succeeds; running() is what tells success.
        problem_ = "the server did not listen: " + ReadFile(log);
    }
}

PythonServer::~PythonServer() {
    Stop();
}

void PythonServer::Stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    WaitBounded(pid_, 5s);
    // Forgetting the id makes a second Stop, such as the destructor's, do nothing.
    pid_ = -1;
}

} // namespace upgrade_test
