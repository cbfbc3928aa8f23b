#include "platform/text/atomic_file.h"

#include <cstdlib>
#include <fcntl.h>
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

// The file a path names once symbolic links at its end are followed (the link's target may not exist yet),
// so that the new file replaces the target and the link stays a link.
std::string LinkTarget(std::string path) {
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

} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

bool AtomicFileWriter::Open(const std::string& requested) {
    Discard();
    const std::string path = LinkTarget(requested);
    path_ = path;
    tempPath_ = path + ".tmp.XXXXXX";
    int fd = ::mkstemp(tempPath_.data());
    if (fd < 0) {
        tempPath_.clear();
        return false;
    }
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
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
