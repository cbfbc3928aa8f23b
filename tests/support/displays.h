#pragma once

// Displays as a registrar's terminal may name them when the display is gone, frozen or garbled: an X display
// that no server holds, and servers that take the connection and never give a whole answer, made by the test
// and removed with it.
#include <arpa/inet.h>
#include <atomic>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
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
// compositor does; or, given `answer`, one that takes each connection, sends it `answer` once the client
// has spoken, and then holds it open without a further word. Closed, and its socket file removed, with this
// object.
class StalledServer {
public:
    explicit StalledServer(std::string answer = {}) : answer_(std::move(answer)) {}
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
    ~StalledServer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    StalledServer(const StalledServer&) = delete;
    StalledServer& operator=(const StalledServer&) = delete;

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
        if (!answer_.empty()) {
            thread_ = std::thread([this] { Serve(); });
        }
        return true;
    }
    void Serve() {
        std::vector<pollfd> watched{{fd_, POLLIN, 0}};
        while (!stop_) {
            if (::poll(watched.data(), watched.size(), 20) <= 0) {
                continue;
            }
            for (size_t i = watched.size(); i-- > 1;) {
                if (watched[i].revents != 0) {
                    char request[256];
                    // The client spoke (or went): the answer once, and no further word.
                    if (::recv(watched[i].fd, request, sizeof request, 0) > 0) {
                        ::send(watched[i].fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
                    }
                    held_.push_back(watched[i].fd);
                    watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            if (watched[0].revents != 0) {
                const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    watched.push_back({client, POLLIN, 0});
                }
            }
        }
        for (size_t i = 1; i < watched.size(); ++i) {
            ::close(watched[i].fd);
        }
        for (const int client : held_) {
            ::close(client);
        }
    }

    std::string answer_;
    int fd_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<int> held_;
};

// The first 48 bytes of an X server's setup reply that announces 400 more (success, protocol 11.0, 100
// units of 4 bytes), in the little-endian order of a client on this machine.
inline std::string HalfASetupReply() {
    std::string reply{'\1', '\0', '\13', '\0', '\0', '\0', 'd', '\0'};
    reply.resize(48, '\0');
    return reply;
}

// X servers that take the connection and never give a whole setup reply, each with the DISPLAY value that
// names it: one frozen (never a word), one that sends half a reply and then stays silent, each through the
// local socket /tmp/.X11-unix/Xn (":n") and through TCP ("127.0.0.1:m"); and one through the local socket
// that sends bytes that are no reply at all. Their numbers are ones no server held.
class UnansweringXServers {
public:
    UnansweringXServers() {
        if (::mkdir("/tmp/.X11-unix", 0) == 0) {
            ::chmod("/tmp/.X11-unix", 01777);
        }
        const std::string garbage = "HTTP/1.1 400 Bad Request\r\nContent-Length: 4000\r\n\r\n";
        for (const std::string& answer : {std::string(), HalfASetupReply()}) {
            Add(answer, false);
            Add(answer, true);
        }
        Add(garbage, false);
    }
    const std::vector<std::string>& displays() const { return displays_; }

private:
    void Add(const std::string& answer, bool tcp) {
        for (int n = UnheldDisplayNumber(tcp ? 393 : 293);; n = UnheldDisplayNumber(n + 1)) {
            auto server = std::make_unique<StalledServer>(answer);
            if (tcp ? server->ListenAt(6000 + n) : server->ListenAt("/tmp/.X11-unix/X" + std::to_string(n))) {
                displays_.push_back(std::string(tcp ? "127.0.0.1:" : ":").append(std::to_string(n)));
                servers_.push_back(std::move(server));
                return;
            }
        }
    }

    std::vector<std::string> displays_;
    std::vector<std::unique_ptr<StalledServer>> servers_;
};

} // namespace veltro::test_support
