#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace veltro::test_support {

// Paths that are there but are no regular file, made in `dir`: a named pipe, a Unix socket, a folder and
// /dev/zero. While the object lives, a writer thread lets any reader that opened the pipe go after a
// while (and again, until the object goes), so that code which waits on the pipe ends and fails its test
// rather than hanging it.
class NotRegularFiles {
public:
    struct Kind {
        const char* name;
        std::string path;
    };

    explicit NotRegularFiles(const std::filesystem::path& dir, const std::string& stem = "pipe.txt") {
        std::filesystem::create_directories(dir);
        pipe_ = (dir / stem).string();
        std::filesystem::remove(pipe_);
        if (::mkfifo(pipe_.c_str(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo " << pipe_ << ": " << std::strerror(errno);
        }
        kinds_.push_back({"a named pipe", pipe_});
        const std::string socketPath = (dir / ("socket_" + stem)).string();
        std::filesystem::remove(socketPath);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socket_ >= 0 && socketPath.size() < sizeof address.sun_path) {
            std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
            if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                kinds_.push_back({"a socket", socketPath});
            }
        }
        const std::string folder = (dir / ("folder_" + stem)).string();
        std::filesystem::create_directories(folder);
        kinds_.push_back({"a folder", folder});
        kinds_.push_back({"a device", "/dev/zero"});
        writer_ = std::thread([this] {
            const std::string path = pipe_;
            const auto release = std::chrono::steady_clock::now() + kRelease;
            while (!done_ && std::chrono::steady_clock::now() < release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            while (!done_) {
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~NotRegularFiles() {
        done_ = true;
        writer_.join();
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    NotRegularFiles(const NotRegularFiles&) = delete;
    NotRegularFiles& operator=(const NotRegularFiles&) = delete;

    const std::vector<Kind>& Kinds() const { return kinds_; }
    const std::string& Pipe() const { return pipe_; }

    // How long code that waits on the pipe waits: longer than any refusal takes.
    static constexpr std::chrono::seconds kRelease{3};

private:
    std::string pipe_;
    int socket_ = -1;
    std::vector<Kind> kinds_;
    std::atomic<bool> done_{false};
    std::thread writer_;
};

// The message a check gives for such a path: it names what the path is.
inline std::string NotAFile(const NotRegularFiles::Kind& kind, const char* what = "data file") {
    return kind.path + " is " + kind.name + ", not a " + what;
}

} // namespace veltro::test_support
