// Trying a display before Qt is given it: a server that answers the first request of the connection, one
// that takes the connection and never answers, and none at all, at each address a display may have.
#include "platform/forms/display.h"
#include "tests/support/displays.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <thread>

namespace veltro::forms {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

enum class Protocol { X, Wayland };

// Whether `request` is the whole first request a client of `protocol` sends: an X connection setup
// (either byte order, protocol 11, the authorisation's lengths in it) or a Wayland wl_display.sync.
bool WellFormed(Protocol protocol, const std::string& request) {
    if (protocol == Protocol::Wayland) {
        std::uint32_t words[3] = {};
        if (request.size() != sizeof words) {
            return false;
        }
        std::memcpy(words, request.data(), sizeof words);
        return words[0] == 1 && words[1] == (12u << 16) && words[2] != 0;
    }
    if (request.size() < 12 || (request[0] != 'l' && request[0] != 'B')) {
        return false;
    }
    const auto word = [&](size_t at) {
        const auto hi = static_cast<unsigned char>(request[request[0] == 'l' ? at + 1 : at]);
        const auto lo = static_cast<unsigned char>(request[request[0] == 'l' ? at : at + 1]);
        return hi * 256 + lo;
    };
    const auto padded = [](int n) { return (n + 3) / 4 * 4; };
    return word(2) == 11 && request.size() == 12u + padded(word(6)) + padded(word(8));
}

// A display server on a socket of its own that reads the first request of a connection and answers it when
// it is whole and well formed, or never answers (a frozen server). Stops with the object.
class FakeServer {
public:
    FakeServer(int fd, Protocol protocol, bool answers) : fd_(fd) {
        thread_ = std::thread([this, protocol, answers] {
            std::string request;
            int client = -1;
            while (!stop_) {
                pollfd p{client < 0 ? fd_ : client, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) {
                    continue;
                }
                if (client < 0) {
                    client = ::accept(fd_, nullptr, nullptr);
                    continue;
                }
                std::array<char, 64> buffer{};
                const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer.data(), static_cast<size_t>(n));
                if (answers && WellFormed(protocol, request)) {
                    ::send(client, "\1", 1, MSG_NOSIGNAL);
                }
            }
            if (client >= 0) {
                ::close(client);
            }
        });
    }
    ~FakeServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A listening socket at `address` (a Unix path, "@" and an abstract name, or "tcp:" and a port).
int ListeningSocket(const std::string& address) {
    int fd = -1;
    if (address.rfind("tcp:", 0) == 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(4))));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << address;
    } else {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        address.copy(a.sun_path, address.size());
        socklen_t length = sizeof a;
        if (address[0] == '/') {
            ::unlink(address.c_str()); // the test's own socket, left by the server before
        } else {
            a.sun_path[0] = '\0';
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
        }
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), length), 0) << address;
    }
    EXPECT_EQ(::listen(fd, 8), 0);
    return fd;
}

TEST(Display, ADisplayCountsAsOpenOnlyWhereItsServerAnswers) {
    const int n = test_support::UnheldDisplayNumber(493);
    const std::string number = std::to_string(n);
    const std::string xSocket = "/tmp/.X11-unix/X" + number;
    const fs::path runtime = fs::temp_directory_path() / ("veltro_display_" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    fs::create_directories("/tmp/.X11-unix");
    const std::string waylandSocket = (runtime / "wayland-test").string();
    struct Place {
        const char* name;
        Protocol protocol;
        std::string listen;  // where the server listens
        std::string display; // what DISPLAY or WAYLAND_DISPLAY holds
    } places[] = {
        {"X, Unix socket", Protocol::X, xSocket, ":" + number},
        {"X, Unix socket named by unix:", Protocol::X, xSocket, "unix:" + number + ".0"},
        {"X, abstract socket", Protocol::X, "@" + xSocket, ":" + number},
        {"X, TCP", Protocol::X, std::string("tcp:") + std::to_string(6000 + n), "127.0.0.1:" + number},
        {"Wayland, a whole path", Protocol::Wayland, waylandSocket, waylandSocket},
    };
    const auto answers = [](Protocol protocol, const std::string& display) {
        return protocol == Protocol::X ? XDisplayAnswers(display, 500ms)
                                       : WaylandDisplayAnswers(display, 500ms);
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_FALSE(answers(p.protocol, p.display)) << "no server";
        for (const bool answering : {true, false}) {
            const FakeServer server(ListeningSocket(p.listen), p.protocol, answering);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(answers(p.protocol, p.display), answering);
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the bound was not kept";
        }
        if (p.listen[0] == '/') {
            fs::remove(p.listen);
        }
    }
    // What the display's name cannot be read as, as Qt's connection could not read it.
    for (const char* display : {"", "nocolon", ":", ":x", ":0.x", "host::0", "decnet/:0"}) {
        EXPECT_FALSE(XDisplayAnswers(display, 500ms)) << display;
    }
    fs::remove_all(runtime);
}

} // namespace
} // namespace veltro::forms
