#include "platform/text/atomic_file.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltro::text {

namespace {

// The bytes written between two starts of the write-back of a large file.
constexpr std::size_t kWriteBackBytes = std::size_t{4} << 20;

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
    // A large file starts going to the disk while it is written, so that Commit's sync waits for little more
    // than its tail. Only a hint: whatever it does, the sync still covers every byte.
    unsynced_ += bytes.size();
    if (unsynced_ >= kWriteBackBytes) {
        unsynced_ = 0;
        ::sync_file_range(::fileno(file_), 0, 0, SYNC_FILE_RANGE_WRITE);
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
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(::fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && ::rename(tempPath_.c_str(), path_.c_str()) == 0) {
        tempPath_.clear();
        return true;
    }
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
}

void AtomicFileWriter::Discard() {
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
