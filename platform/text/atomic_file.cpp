#include "platform/text/atomic_file.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace veltro::text {

namespace {

// The bytes written between two starts of the write-back of a large file.
constexpr std::uint64_t kWriteBackBytes = std::uint64_t{1} << 20;
// An old file at least this large is released on another thread once it is replaced.
constexpr off_t kReleaseAsideBytes = off_t{1} << 20;

// The old file at `path`, held open across the rename that replaces it when its blocks would be freed by that
// rename and it is large; -1 when it is not.
int HoldReplacedFile(const std::string& path) {
    const auto worthHolding = [](const struct stat& info) {
        return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_size >= kReleaseAsideBytes;
    };
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !worthHolding(info)) {
        return -1;
    }
    // Not blocking: should the path have become something else than a file meanwhile, it is not held.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !worthHolding(info)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Drops the last hold on a replaced file, whose blocks are then freed, on another thread: nothing waits for
// it.
void ReleaseAside(int fd) {
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

// The folder of a path ("." for a bare name) and its last component.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

constexpr std::string_view kTempInfix = ".tmp.";
constexpr size_t kTempRandom = 6; // mkstemp's XXXXXX

// The process id in a temporary file's name `entry` of a target named `name`, or -1 when the entry is no
// temporary file of it: "<name>.tmp.<pid>.<six characters>".
pid_t TempFileProcess(std::string_view entry, std::string_view name) {
    if (entry.size() <= name.size() + kTempInfix.size() + kTempRandom + 1 ||
        entry.substr(0, name.size()) != name || entry.substr(name.size(), kTempInfix.size()) != kTempInfix) {
        return -1;
    }
    const std::string_view pid = entry.substr(
        name.size() + kTempInfix.size(), entry.size() - name.size() - kTempInfix.size() - kTempRandom - 1);
    if (entry[entry.size() - kTempRandom - 1] != '.' || pid.empty() || pid.size() > 10) {
        return -1;
    }
    long long value = 0;
    for (const char c : pid) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value > 0 && value <= INT32_MAX ? static_cast<pid_t>(value) : -1;
}

// Whether a process `pid` runs on this machine: one of another user counts too.
bool ProcessRuns(pid_t pid) {
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes `file` when it is a regular file that no one holds locked, still under that name.
void RemoveUnheld(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    struct stat held {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(file.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        ::unlink(file.c_str());
    }
    ::close(fd);
}

} // namespace

// The file a path names once symbolic links at its end are followed (the link's target may not exist yet),
// so that the new file replaces the target and the link stays a link.
std::string FollowLinks(const std::string& requested) {
    std::string path = requested;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096), '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0) {
            break;
        }
        target.resize(static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        path =
            target.front() == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    return path;
}

void RemoveStaleTemporaryFiles(const std::string& path) {
    const auto [folder, name] = SplitPath(FollowLinks(path));
    if (name.empty()) {
        return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = TempFileProcess(entry->d_name, name);
        if (pid > 0 && !ProcessRuns(pid)) {
            stale.push_back(folder + "/" + entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& file : stale) {
        RemoveUnheld(file);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

bool AtomicFileWriter::Open(const std::string& requested, int mode) {
    Discard();
    const std::string path = FollowLinks(requested);
    path_ = path;
    tempPath_ =
        path + std::string(kTempInfix) + std::to_string(::getpid()) + "." + std::string(kTempRandom, 'X');
    int fd = ::mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd < 0) {
        tempPath_.clear();
        return false;
    }
    // Held until the file is closed: while it is, no cleaner takes the file for a stale one.
    ::flock(fd, LOCK_EX | LOCK_NB);
    struct stat old {};
    if (mode >= 0) {
        ::fchmod(fd, static_cast<mode_t>(mode) & 07777);
    } else if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    failed_ = false;
    written_ = 0;
    unsynced_ = 0;
    return true;
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (!file_ || bytes.empty()) {
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
        return;
    }
    // Only a hint: whatever the write-back does, Commit's sync still covers every byte.
    written_ += bytes.size();
    unsynced_ += bytes.size();
    if (unsynced_ >= kWriteBackBytes) {
        unsynced_ = 0;
        StartWriteBack();
    }
}

void AtomicFileWriter::StartWriteBack() {
    {
        const std::lock_guard lock(writeBackMutex_);
        writeBackTo_ = written_;
    }
    if (writeBack_.joinable()) {
        writeBackWake_.notify_one();
        return;
    }
    writeBackStop_ = false;
    const int fd = ::fileno(file_);
    try {
        writeBack_ = std::thread([this, fd] {
            std::uint64_t synced = 0; // bytes asked for by the last sync
            std::unique_lock lock(writeBackMutex_);
            for (;;) {
                writeBackWake_.wait(lock, [&] { return writeBackStop_ || writeBackTo_ > synced; });
                if (writeBackStop_) {
                    return;
                }
                const std::uint64_t to = writeBackTo_;
                lock.unlock();
                // The data so far and the blocks it was given, on this thread, so that the writing thread
                // never waits for the disk and Commit's sync finds little left to do.
                ::fdatasync(fd);
                synced = to;
                lock.lock();
            }
        });
    } catch (const std::system_error&) {
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); // started from here instead
    }
}

void AtomicFileWriter::StopWriteBack(bool wait) {
    if (!writeBack_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(writeBackMutex_);
        writeBackStop_ = true;
    }
    writeBackWake_.notify_one();
    if (wait) {
        writeBack_.join();
    }
}

void AtomicFileWriter::Write(char c) {
    if (file_ && std::fputc(c, file_) == EOF) {
        failed_ = true;
    }
}

bool AtomicFileWriter::Commit() {
    if (!file_) {
        return false;
    }
    // The sync may begin while the write-back thread still finishes its own; the file is closed after both.
    StopWriteBack(false);
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(::fileno(file_)) == 0;
    StopWriteBack();
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    const int replaced = ok ? HoldReplacedFile(path_) : -1;
    if (ok && ::rename(tempPath_.c_str(), path_.c_str()) == 0) {
        tempPath_.clear();
        if (replaced >= 0) {
            ReleaseAside(replaced);
        }
        RemoveStaleTemporaryFiles(path_);
        return true;
    }
    if (replaced >= 0) {
        ::close(replaced);
    }
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
}

void AtomicFileWriter::Discard() {
    StopWriteBack();
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer;
    if (!writer.Open(path)) {
        return false;
    }
    writer.Write(bytes);
    return writer.Commit();
}

} // namespace veltro::text
