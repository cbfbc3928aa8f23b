// Trying a display before Qt is given it: servers that answer the first request of the connection whole,
// and ones that give part of an answer, bytes that are none, or no word at all, and none at all, at each
// address a display may have; the cookie an X setup carries; and a real X server that ends with its last
// client, asking no cookie or one.
#include "platform/forms/display.h"
#include "tests/support/displays.h"
#include "tests/support/x_server.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <poll.h>
#include <span>
#include <string>
#include <thread>
#include <vector>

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

// What a server says once the first request is whole and well formed: pieces sent in turn (a short pause
// between them), then the connection closed or held open without a further word. An X server's pieces are
// made in the byte order the request asked for (`bigEndian`).
struct Answer {
    std::vector<std::string> (*pieces)(bool bigEndian);
    bool closes;
};

// A display server on a socket of its own that reads the first request of a connection and gives its answer
// when the request is whole and well formed. Stops with the object.
class FakeServer {
public:
    FakeServer(int fd, Protocol protocol, const Answer& answer) : fd_(fd) {
        thread_ = std::thread([this, protocol, answer] {
            std::string request;
            int client = -1;
            bool answered = false;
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
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    request_ = request;
                }
                if (answered || !WellFormed(protocol, request)) {
                    continue;
                }
                answered = true;
                for (const std::string& piece : answer.pieces(request[0] == 'B')) {
                    ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
                    std::this_thread::sleep_for(50ms);
                }
                if (answer.closes) {
                    break;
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

    // What the client sent so far.
    std::string Request() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return request_;
    }

private:
    int fd_;
    mutable std::mutex mutex_;
    std::string request_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// An X setup reply's header: `status` in its first byte, protocol 11.0, and `units` of 4 bytes to follow.
std::string XReplyHeader(char status, int units, bool bigEndian) {
    const auto word = [bigEndian](int value) {
        const char hi = static_cast<char>(value >> 8);
        const char lo = static_cast<char>(value & 0xFF);
        return bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    return std::string{status, 0} + word(11) + word(0) + word(units);
}

// A Wayland message in the machine's byte order: object, opcode, and its arguments.
std::string WaylandMessage(std::uint32_t object, std::uint32_t opcode, std::vector<std::uint32_t> arguments) {
    std::vector<std::uint32_t> words{object,
                                     static_cast<std::uint32_t>((8 + 4 * arguments.size()) << 16) | opcode};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::string bytes(words.size() * 4, '\0');
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}
// The done event of the probe's wl_display.sync callback (the client's first new object, 2).
std::string SyncDone() {
    return WaylandMessage(2, 0, {7});
}

struct Behaviour {
    const char* name;
    Answer answer;
    bool answers; // whether the display counts as answering
};

const Behaviour kXServers[] = {
    {"a whole reply: success",
     {[](bool b) { return std::vector{XReplyHeader(1, 8, b) + std::string(32, 'v')}; }, false},
     true},
    {"a whole reply: refused",
     {[](bool b) { return std::vector{XReplyHeader(0, 4, b) + "Client is denied"}; }, true},
     true},
    {"a whole reply: authenticate",
     {[](bool b) { return std::vector{XReplyHeader(2, 2, b) + "more...."}; }, false},
     true},
    {"a whole reply in pieces",
     {[](bool b) {
          return std::vector{XReplyHeader(1, 8, b).substr(0, 5),
                             XReplyHeader(1, 8, b).substr(5) + std::string(20, 'v'), std::string(12, 'v')};
      },
      false},
     true},
    {"closed at once", {[](bool) { return std::vector<std::string>{}; }, true}, true},
    {"half a reply, then silent",
     {[](bool b) { return std::vector{XReplyHeader(1, 100, b) + std::string(40, 'v')}; }, false},
     false},
    {"half a reply, then closed",
     {[](bool b) { return std::vector{XReplyHeader(1, 100, b) + std::string(40, 'v')}; }, true},
     false},
    {"bytes that are no reply",
     {[](bool) { return std::vector<std::string>{"HTTP/1.1 400 Bad Request\r\n\r\n"}; }, false},
     false},
    {"a whole reply whose first byte is no status",
     {[](bool b) { return std::vector{XReplyHeader(3, 8, b) + std::string(32, 'v')}; }, false},
     false},
    {"silent", {[](bool) { return std::vector<std::string>{}; }, false}, false},
};

const Behaviour kCompositors[] = {
    {"the done event", {[](bool) { return std::vector{SyncDone()}; }, false}, true},
    {"another event, then the done event",
     {[](bool) { return std::vector{WaylandMessage(1, 1, {5}) + SyncDone()}; }, false},
     true},
    {"the done event in pieces",
     {[](bool) {
          return std::vector{SyncDone().substr(0, 6), SyncDone().substr(6)};
      },
      false},
     true},
    {"half the done event, then silent",
     {[](bool) { return std::vector{SyncDone().substr(0, 8)}; }, false},
     false},
    {"closed at once", {[](bool) { return std::vector<std::string>{}; }, true}, false},
    {"a message shorter than its header",
     {[](bool) { return std::vector{std::string("\1\0\0\0\0\0\4\0", 8) + SyncDone()}; }, false},
     false},
    {"silent", {[](bool) { return std::vector<std::string>{}; }, false}, false},
};

// A listening socket at `address` (a Unix path, "@" and an abstract name, or "tcp:", a port on 127.0.0.1 or
// an IPv4 address, ":" and a port).
int ListeningSocket(const std::string& address) {
    int fd = -1;
    if (address.rfind("tcp:", 0) == 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        const size_t colon = address.rfind(':');
        a.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (colon > 3) {
            ::inet_pton(AF_INET, address.substr(4, colon - 4).c_str(), &a.sin_addr);
        }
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
        return protocol == Protocol::X ? TryXDisplay(display, 500ms).answered()
                                       : WaylandDisplayAnswers(display, 500ms);
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_FALSE(answers(p.protocol, p.display)) << "no server";
        for (const Behaviour& b : p.protocol == Protocol::X ? std::span<const Behaviour>(kXServers)
                                                            : std::span<const Behaviour>(kCompositors)) {
            SCOPED_TRACE(b.name);
            const FakeServer server(ListeningSocket(p.listen), p.protocol, b.answer);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(answers(p.protocol, p.display), b.answers);
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the bound was not kept";
        }
        if (p.listen[0] == '/') {
            fs::remove(p.listen);
        }
    }
    // What the display's name cannot be read as, as Qt's connection could not read it.
    for (const char* display : {"", "nocolon", ":", ":x", ":0.x", "host::0", "decnet/:0"}) {
        EXPECT_FALSE(TryXDisplay(display, 500ms).answered()) << display;
    }
    fs::remove_all(runtime);
}

// XAUTHORITY naming a file of the test's own while this lives.
class AuthorityFile {
public:
    AuthorityFile() {
        if (const char* before = std::getenv("XAUTHORITY")) {
            before_ = before;
        }
        ::setenv("XAUTHORITY", path_.c_str(), 1);
    }
    ~AuthorityFile() {
        if (before_) {
            ::setenv("XAUTHORITY", before_->c_str(), 1);
        } else {
            ::unsetenv("XAUTHORITY");
        }
        fs::remove(path_);
    }
    AuthorityFile(const AuthorityFile&) = delete;
    AuthorityFile& operator=(const AuthorityFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_ = (fs::temp_directory_path() / ("veltro_xauth_" + std::to_string(::getpid()))).string();
    std::optional<std::string> before_;
};

std::string Bytes(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// The X setup carries the cookie that the authority file holds for the address connected to and the
// display's number, as xauth wrote it: its name and data each padded to four bytes, the lengths in the byte
// order the setup names. This host's name stands for a Unix socket and the loopback address; any other
// address stands for itself.
TEST(Display, AnXSetupCarriesTheCookieTheAuthorityFileHoldsForTheDisplay) {
    const int n = test_support::UnheldDisplayNumber(593);
    const std::string number = std::to_string(n);
    const std::string port = std::to_string(6000 + n);
    const std::string xSocket = "/tmp/.X11-unix/X" + number;
    fs::create_directories("/tmp/.X11-unix");
    const AuthorityFile authority;
    const std::string other = std::to_string(n + 1);
    for (const auto& [display, cookie] : {std::pair{":" + number, "00112233445566778899aabbccddeeff"},
                                          {"127.0.0.2:" + number, "a1b2c3d4e5"},
                                          {":" + other, "ffffffff"},
                                          {"127.0.0.2:" + other, "eeeeeeee"},
                                          {"127.0.0.3:" + number, "dddddddd"}}) {
        ASSERT_TRUE(test_support::AddXCookie(authority.path(), display, cookie)) << display;
    }
    struct Case {
        const char* name;
        std::string listen;
        std::string display;
        std::string cookie; // the cookie the setup carries, in hex; none where empty
    } cases[] = {
        {"Unix socket", xSocket, ":" + number, "00112233445566778899aabbccddeeff"},
        {"abstract socket", "@" + xSocket, "unix:" + number + ".0", "00112233445566778899aabbccddeeff"},
        {"loopback, for this host", "tcp:" + port, "127.0.0.1:" + number, "00112233445566778899aabbccddeeff"},
        {"another address, for itself", "tcp:127.0.0.2:" + port, "127.0.0.2:0" + number, "a1b2c3d4e5"},
        {"an address the file holds nothing for", "tcp:127.0.0.4:" + port, "127.0.0.4:" + number, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeServer server(ListeningSocket(c.listen), Protocol::X, kXServers[0].answer);
        EXPECT_TRUE(TryXDisplay(c.display, 500ms).answered());
        const std::string cookie = Bytes(c.cookie);
        // Byte order, protocol 11.0, the lengths of the name and the data, then each padded.
        std::string expected{'l', 0, 11, 0, 0, 0};
        if (cookie.empty()) {
            expected += std::string(6, '\0');
        } else {
            expected += std::string{18, 0, static_cast<char>(cookie.size()), 0, 0, 0} + "MIT-MAGIC-COOKIE-1" +
                        std::string(2, '\0') + cookie + std::string((4 - cookie.size() % 4) % 4, '\0');
        }
        EXPECT_EQ(server.Request(), expected);
        if (c.listen[0] == '/') {
            fs::remove(c.listen);
        }
    }
}

// An X server counts every open connection as a client, and one started with -terminate ends when the last
// leaves: the try of a display whose server took it as a client holds its connection as long as the probe
// lives, so that the program's own connection is made before the server is left without a client. A server
// that asks for a cookie takes the try as a client where it carries the cookie; one that refuses the try
// (a cookie that is not the server's) has closed it itself, and the display still counts as answering.
TEST(Display, TryingAnXDisplayLeavesItsServerRunningWhileTheProbeLives) {
    const AuthorityFile authority;
    const std::string cookie = test_support::NewXCookie();
    struct Case {
        const char* name;
        std::string serverCookie; // none: the server asks no cookie
        bool runs;                // whether the server runs on while the probe lives
    } cases[] = {
        {"no cookie asked", "", true},
        {"the server's cookie", cookie, true},
        {"another cookie", test_support::NewXCookie(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string serverFile = authority.path() + ".server";
        test_support::TerminatingXServer server(serverFile, c.serverCookie);
        ASSERT_TRUE(server.started());
        fs::remove(authority.path());
        ASSERT_TRUE(test_support::AddXCookie(authority.path(), server.display(), cookie));
        {
            const XDisplayProbe probe = TryXDisplay(server.display(), 3s);
            EXPECT_TRUE(probe.answered());
            EXPECT_EQ(server.EndsWithin(500ms), !c.runs);
        }
        // Its last client gone, the server ends: the test's server is one the try could have ended.
        EXPECT_TRUE(server.EndsWithin(10s));
        fs::remove(serverFile);
    }
}

} // namespace
} // namespace veltro::forms
