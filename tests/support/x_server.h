#pragma once

// A real X server of the test's own (Xvfb) started with -terminate, as a kiosk's or a test run's server may
// be: it ends when its last client leaves; one that asks no cookie, or one that asks for a cookie of the
// test's own, which an X authority file holds as xauth writes it. And a look at the windows it shows, as a
// person would see them.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace veltro::test_support {

// Starts `argv` with its output dropped and the write end `fd3` (unless -1) as its descriptor 3; its
// process id, or -1.
inline pid_t SpawnQuietly(std::vector<std::string> argv, int fd3 = -1) {
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (fd3 >= 0) {
        posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    }
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A cookie of the test's own: 16 random bytes in hex, as mcookie makes one.
inline std::string NewXCookie() {
    std::random_device random;
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        hex += "0123456789abcdef"[random() % 16];
        hex += "0123456789abcdef"[random() % 16];
    }
    return hex;
}

// Adds to the X authority file `file` the MIT-MAGIC-COOKIE-1 `cookie` (hex digits) for `display`
// ("[host]:n", "host/unix:n"), as a user does with xauth; whether it was added.
inline bool AddXCookie(const std::string& file, const std::string& display, const std::string& cookie) {
    const pid_t pid = SpawnQuietly({"xauth", "-f", file, "add", display, ".", cookie});
    int status = -1;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TerminatingXServer {
public:
    // Starts the server on a display number it finds free itself (-displayfd), and waits until it takes
    // connections, without connecting to it. Without `cookie` the server asks no cookie; with it (hex digits)
    // the server asks for it, and the X authority file `authority` holds it for the server's display.
    explicit TerminatingXServer(const std::string& authority = {}, const std::string& cookie = {}) {
        using namespace std::chrono_literals;
        std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-terminate", "-nolisten",
                                      "tcp",  "-screen",    "0", "800x600x24"};
        if (!cookie.empty()) {
            // The server takes every cookie its file holds, whatever display it is written for; the number
            // is known only once the server runs, so the entry a client finds is written then.
            if (!AddXCookie(authority, "veltro-test-server/unix:0", cookie)) {
                ADD_FAILURE() << "xauth could not write " << authority;
                return;
            }
            argv.insert(argv.end(), {"-auth", authority});
        }
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe for Xvfb";
            return;
        }
        pid_ = SpawnQuietly(argv, ready[1]);
        ::close(ready[1]);
        // The server writes its display number once it listens.
        std::string written;
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (pid_ > 0 && written.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            pollfd p{ready[0], POLLIN, 0};
            char buffer[16];
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                written.append(buffer, static_cast<size_t>(n));
            }
        }
        ::close(ready[0]);
        if (written.find('\n') == std::string::npos) {
            ADD_FAILURE() << "Xvfb did not start";
            return;
        }
        number_ = std::stoi(written);
        if (!cookie.empty() && !AddXCookie(authority, display(), cookie)) {
            ADD_FAILURE() << "xauth could not write " << authority;
        }
    }
    ~TerminatingXServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            if (!EndsWithin(std::chrono::seconds(10))) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                // A killed server leaves its socket and lock file behind.
                if (number_ >= 0) {
                    ::unlink(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
                    ::unlink(("/tmp/.X" + std::to_string(number_) + "-lock").c_str());
                }
            }
        }
    }
    TerminatingXServer(const TerminatingXServer&) = delete;
    TerminatingXServer& operator=(const TerminatingXServer&) = delete;

    bool started() const { return number_ >= 0; }
    // ":n".
    std::string display() const { return std::string(":").append(std::to_string(number_)); }
    // Whether the server process still runs.
    bool Running() {
        if (pid_ <= 0) {
            return false;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    // Whether the server ends within `limit`.
    bool EndsWithin(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Running()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    int number_ = -1;
};

// Whether the X server `display` names shows, within `limit`, a top-level window named `name` (WM_NAME) that
// is mapped. The look is a client of the server for as long as it takes; it gives the server `cookie` (hex
// digits) where one is given, else none.
inline bool ShowsWindowNamed(const std::string& display, const std::string& name,
                             std::chrono::milliseconds limit, const std::string& cookie = {}) {
    std::string authName = "MIT-MAGIC-COOKIE-1";
    std::string authData;
    for (size_t i = 0; i + 1 < cookie.size(); i += 2) {
        authData += static_cast<char>(std::stoi(cookie.substr(i, 2), nullptr, 16));
    }
    xcb_auth_info_t auth{static_cast<int>(authName.size()), authName.data(),
                         static_cast<int>(authData.size()), authData.data()};
    xcb_connection_t* c =
        xcb_connect_to_display_with_auth_info(display.c_str(), cookie.empty() ? nullptr : &auth, nullptr);
    const auto end = std::chrono::steady_clock::now() + limit;
    bool shown = false;
    while (!shown && !xcb_connection_has_error(c) && std::chrono::steady_clock::now() < end) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < count && !shown; ++i) {
            xcb_get_property_reply_t* title = xcb_get_property_reply(
                c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr);
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            shown = title && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                    std::string(static_cast<const char*>(xcb_get_property_value(title)),
                                static_cast<size_t>(xcb_get_property_value_length(title))) == name;
            free(title);
            free(attributes);
        }
        free(tree);
        if (!shown) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    xcb_disconnect(c);
    return shown;
}

} // namespace veltro::test_support
