#include "platform/text/atomic_file.h"
#include "platform/text/line_reader.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
constexpr size_t kTempRandom = 6;     // mkstemp's XXXXXX
constexpr size_t kProcessDigits = 10; // the most a process id takes
constexpr size_t kTempSuffix = kTempInfix.size() + kProcessDigits + 1 + kTempRandom;
constexpr std::string_view kShortMark = "~"; // a shortened name's prefix ends here, its hash follows
constexpr size_t kHashDigits = 16;

// The longest file name the folder's file system takes.
size_t NameMax(const std::string& folder) {
    const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<size_t>(max) : NAME_MAX;
}

// The name that a temporary file of the target `name` begins with: the name itself, or, when that would
// make the temporary name too long for the folder, a prefix of it followed by "~" and a hash of the whole
// name, so that writers and the cleaner of one target derive the same one.
std::string TempStem(std::string_view name, size_t nameMax) {
    if (name.size() + kTempSuffix <= nameMax) {
        return std::string(name);
    }
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a: the same in every build
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digits(kHashDigits, '0');
    for (size_t i = kHashDigits; i-- > 0; hash >>= 4) {
        digits[i] = kHex[hash & 15];
    }
    const size_t room = kShortMark.size() + kHashDigits + kTempSuffix;
    size_t keep = nameMax > room ? std::min(name.size(), nameMax - room) : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
        --keep; // not inside a UTF-8 character
    }
    return std::string(name.substr(0, keep)) + std::string(kShortMark) + digits;
}

// The process id in a temporary file's name `entry` whose name begins with `stem`, or -1 when the entry is
// no such temporary file: "<stem>.tmp.<pid>.<six characters>".
pid_t TempFileProcess(std::string_view entry, std::string_view stem) {
    if (entry.size() <= stem.size() + kTempInfix.size() + kTempRandom + 1 ||
        entry.substr(0, stem.size()) != stem || entry.substr(stem.size(), kTempInfix.size()) != kTempInfix) {
        return -1;
    }
    const std::string_view pid = entry.substr(
        stem.size() + kTempInfix.size(), entry.size() - stem.size() - kTempInfix.size() - kTempRandom - 1);
    if (entry[entry.size() - kTempRandom - 1] != '.' || pid.empty() || pid.size() > kProcessDigits) {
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

// Whether locks on the file `file`, which `fd` holds locked, work: another open of it cannot take the lock.
bool LocksWork(const std::string& file, const struct stat& held) {
    const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (other < 0) {
        return false;
    }
    struct stat info {};
    const bool works = ::fstat(other, &info) == 0 && info.st_dev == held.st_dev &&
                       info.st_ino == held.st_ino && ::flock(other, LOCK_EX | LOCK_NB) != 0 &&
                       errno == EWOULDBLOCK;
    ::close(other);
    return works;
}

// Removes `file`, a temporary file named after process `pid`, when it is a dead writer's: a regular file,
// still under that name, whose lock can be taken, whatever its process id says (a writer that was the first
// process of a container is pid 1, which runs in every namespace). A live writer holds its lock until the
// rename, so its file stays. Where the file system gives no working locks, the file must also have lost
// its process.
void RemoveIfDead(const std::string& file, pid_t pid) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    struct stat held {};
    struct stat named {};
    bool dead = false;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            dead = LocksWork(file, held) || !ProcessRuns(pid);
        } else if (errno != EWOULDBLOCK) {
            dead = !ProcessRuns(pid); // no locks here at all
        }
    }
    // Removed while the lock is still held, so that a writer that had just created the file sees it go.
    if (dead && ::lstat(file.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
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
    // A long name's files begin with its shortened stem; the whole name is matched too, for files that an
    // earlier writer named so.
    const std::string stem = TempStem(name, NameMax(folder));
    std::vector<std::pair<std::string, pid_t>> found;
    while (const dirent* entry = ::readdir(dir)) {
        pid_t pid = TempFileProcess(entry->d_name, stem);
        if (pid < 0 && stem != name) {
            pid = TempFileProcess(entry->d_name, name);
        }
        if (pid > 0) {
            found.emplace_back(folder + "/" + entry->d_name, pid);
        }
    }
    ::closedir(dir);
    for (const auto& [file, pid] : found) {
        RemoveIfDead(file, pid);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

namespace {

// "it is a named pipe, not a regular file" when `path` (links already followed) is there but is no regular
// file; empty otherwise.
std::string NotAFileReason(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        return {};
    }
    return std::string("it is ") + NotRegularFileKind(info.st_mode) + ", not a regular file";
}

} // namespace

std::string NotAFileNote(const std::string& path) {
    const std::string reason = NotAFileReason(FollowLinks(path));
    return reason.empty() ? reason : ": " + reason;
}

bool AtomicFileWriter::Replaceable() {
    std::string reason = NotAFileReason(path_);
    if (reason.empty()) {
        return true;
    }
    error_ = std::move(reason);
    refused_ = true;
    errno = EEXIST;
    return false;
}

void AtomicFileWriter::Fail(int error) {
    if (error_.empty()) {
        error_ = std::strerror(error != 0 ? error : EIO);
    }
    errno = error;
}

bool AtomicFileWriter::Open(const std::string& requested, int mode) {
    Discard();
    error_.clear();
    refused_ = false;
    writeError_ = 0;
    const std::string path = FollowLinks(requested);
    path_ = path;
    // A rename over a device, a named pipe or a socket would put a file in its place: /dev/null, for one.
    if (!Replaceable()) {
        return false;
    }
    const auto [folder, name] = SplitPath(path);
    const std::string pattern = path.substr(0, path.size() - name.size()) + TempStem(name, NameMax(folder)) +
                                std::string(kTempInfix) + std::to_string(::getpid()) + "." +
                                std::string(kTempRandom, 'X');
    int fd = -1;
    // The lock is held from here until the file is renamed or removed: while it is, no cleaner takes the file
    // for a stale one, also not one in another pid namespace, to which this process seems gone. A cleaner
    // that came between the creation and the lock has it or has removed the file: then the next name.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath_ = pattern;
        fd = ::mkostemp(tempPath_.data(), O_CLOEXEC);
        if (fd < 0) {
            Fail(errno);
            tempPath_.clear();
            return false;
        }
        // A file system without locks writes unlocked, as it must.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat created {};
        if (taken || (::fstat(fd, &created) == 0 && created.st_nlink == 0)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        Fail(EAGAIN);
        tempPath_.clear();
        return false;
    }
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
        Fail(errno);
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
        writeError_ = errno;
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
        writeError_ = errno;
    }
}

bool AtomicFileWriter::Commit() {
    if (!file_) {
        return false;
    }
    // The sync may begin while the write-back thread still finishes its own; the file is closed after both.
    StopWriteBack(false);
    errno = 0;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(::fileno(file_)) == 0;
    StopWriteBack();
    // Looked at again just before the rename: the name may have become a device or a pipe since Open.
    ok = ok && Replaceable();
    // Renamed while still open, and so still locked: closed before, it could be taken for a stale file and
    // removed by a cleaner that cannot see this process. Every byte is on the disk by now, so the close
    // that follows has nothing left to fail at.
    const int replaced = ok ? HoldReplacedFile(path_) : -1;
    ok = ok && ::rename(tempPath_.c_str(), path_.c_str()) == 0;
    const int error = failed_ ? writeError_ : errno; // what failed, for the caller
    if (!ok) {
        ::unlink(tempPath_.c_str());
    }
    std::fclose(file_);
    file_ = nullptr;
    tempPath_.clear();
    if (!ok) {
        if (replaced >= 0) {
            ::close(replaced);
        }
        Fail(error);
        return false;
    }
    if (replaced >= 0) {
        ReleaseAside(replaced);
    }
    RemoveStaleTemporaryFiles(path_);
    return true;
}

void AtomicFileWriter::Discard() {
    StopWriteBack();
    // Removed before it is closed, while no cleaner can take it.
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* refusal) {
    AtomicFileWriter writer;
    bool written = writer.Open(path);
    if (written) {
        writer.Write(bytes);
        written = writer.Commit();
    }
    if (refusal) {
        *refusal = writer.RefusalNote();
    }
    return written;
}

} // namespace veltro::text
