#pragma once

// Displays as a registrar's terminal may name them when the display is gone or frozen: an X display that no
// server holds, and servers that take the connection and never answer, made by the test and removed with it.
#include <arpa/inet.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace veltro::test_support {

// Whether something listens at TCP port `port` of 127.0.0.1.
inline bool ListensOnLoopback(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listens = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return listens;
}

// The first X display number from `first` on that no server holds: no socket, no lock file, no abstract
// socket, nothing at its TCP port on 127.0.0.1.
inline int UnheldDisplayNumber(int first) {
    std::ifstream in("/proc/net/unix");
    const std::string sockets(std::istreambuf_iterator<char>(in), {});
    for (int n = first;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        struct stat st {};
        if (::lstat(socket.c_str(), &st) != 0 &&
            ::lstat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) != 0 &&
            sockets.find("@" + socket + "\n") == std::string::npos && !ListensOnLoopback(6000 + n)) {
            return n;
        }
    }
}

// A server that takes connections into its queue and never answers them, as a frozen X server or
// compositor does; closed, and its socket file removed, with this object.
class SilentServer {
public:
    // At the Unix socket `path`; false when it cannot be made there (the name is taken).
    bool ListenAt(const std::string& path) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (path.size() >= sizeof a.sun_path) {
            return false;
        }
        path.copy(a.sun_path, path.size());
        return Listen(AF_UNIX, reinterpret_cast<sockaddr*>(&a), sizeof a) && (path_ = path, true);
    }
    // At TCP port `port` of 127.0.0.1; false when it is taken.
    bool ListenAt(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return Listen(AF_INET, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    SilentServer() = default;
    ~SilentServer() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

private:
    bool Listen(int family, const sockaddr* address, socklen_t length) {
        fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0 || ::bind(fd_, address, length) != 0 || ::listen(fd_, 128) != 0) {
            if (fd_ >= 0) {
                ::close(fd_);
            }
            fd_ = -1;
            return false;
        }
        return true;
    }

    int fd_ = -1;
    std::string path_;
};

// Frozen X servers, each with the DISPLAY value that names it: ":n" through the local socket
// /tmp/.X11-unix/Xn, "127.0.0.1:m" through TCP. Their numbers are ones no server held.
class FrozenXServers {
public:
    FrozenXServers() {
        if (::mkdir("/tmp/.X11-unix", 0) == 0) {
            ::chmod("/tmp/.X11-unix", 01777);
        }
        for (int n = UnheldDisplayNumber(293);; n = UnheldDisplayNumber(n + 1)) {
            auto server = std::make_unique<SilentServer>();
            if (server->ListenAt("/tmp/.X11-unix/X" + std::to_string(n))) {
                displays_.push_back(std::string(":") + std::to_string(n));
                servers_.push_back(std::move(server));
                break;
            }
        }
        for (int n = UnheldDisplayNumber(393);; n = UnheldDisplayNumber(n + 1)) {
            auto server = std::make_unique<SilentServer>();
            if (server->ListenAt(6000 + n)) {
                displays_.push_back(std::string("127.0.0.1:") + std::to_string(n));
                servers_.push_back(std::move(server));
                break;
            }
        }
    }
    const std::vector<std::string>& displays() const { return displays_; }

private:
    std::vector<std::string> displays_;
    std::vector<std::unique_ptr<SilentServer>> servers_;
};

} // namespace veltro::test_support
