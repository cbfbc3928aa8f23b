#include "platform/text/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace veltro::text {

namespace {
constexpr size_t kChunk = 1 << 16;

std::mutex injectedMutex;
std::string injectedPath;
size_t injectedBytes = 0;

// The bytes that may be read of `path` before an injected failure (no limit when none is set).
size_t ReadLimit(const std::string& path) {
    const std::lock_guard<std::mutex> lock(injectedMutex);
    return !injectedPath.empty() && path == injectedPath ? injectedBytes : static_cast<size_t>(-1);
}
} // namespace

void SetReadFailureForTesting(const std::string& path, size_t bytes) {
    const std::lock_guard<std::mutex> lock(injectedMutex);
    injectedPath = path;
    injectedBytes = bytes;
}

const char* NotRegularFileKind(mode_t mode) {
    if (S_ISREG(mode)) {
        return "";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return S_ISLNK(mode) ? "a symbolic link that leads nowhere" : "something else";
}

bool IsFileSystemPathNotRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::string NotRegularFileMessage(const std::string& path, std::string_view shown, std::string_view what) {
    struct stat info {};
    const char* kind =
        !path.empty() && ::stat(path.c_str(), &info) == 0 ? NotRegularFileKind(info.st_mode) : "";
    std::string message(shown);
    // Gone, or a regular file, since the check: what it was is not known.
    message += *kind != '\0' ? std::string(" is ") + kind + ", not a " : std::string(" is not a ");
    message += what;
    return message;
}

std::FILE* OpenRegularFile(const std::string& path) {
    const auto notRegular = [](mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = notRegular(info.st_mode);
        return nullptr;
    }
    // Opened without waiting and looked at again, for a file that became a named pipe since the stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = nullptr;
    int err = 0;
    if (::fstat(fd, &info) != 0) {
        err = errno;
    } else if (!S_ISREG(info.st_mode)) {
        err = notRegular(info.st_mode);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        err = errno;
    } else if ((file = ::fdopen(fd, "rb")) == nullptr) {
        err = errno;
    }
    if (!file) {
        ::close(fd);
        errno = err;
    }
    return file;
}

LineReader::~LineReader() {
    Close();
}

bool LineReader::Open(const std::string& path) {
    Close();
    file_ = OpenRegularFile(path);
    if (!file_) {
        return false;
    }
    buf_.resize(kChunk);
    begin_ = end_ = 0;
    eof_ = failed_ = skipLf_ = tooLong_ = tooLarge_ = false;
    failAfter_ = ReadLimit(path);
    limit_ = failAfter_ == static_cast<size_t>(-1) ? UINT64_MAX : failAfter_;
    read_ = 0;
    lines_ = 0;
    // A byte-order mark is no part of the first line. (A file read whole fills at least three bytes.)
    if (Fill() && WithoutBom(std::string_view(buf_.data(), end_)).size() < end_) {
        begin_ = kUtf8Bom.size();
    }
    return true;
}

void LineReader::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    begin_ = end_ = 0;
}

// Moves unread bytes to the front and reads more; grows the buffer when a line fills it.
bool LineReader::Fill() {
    if (eof_ || !file_) {
        return false;
    }
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size()) {
        // No larger than the file may be: the bytes held are never more than the bytes read.
        const std::uint64_t most = largest_ == UINT64_MAX ? UINT64_MAX : largest_ + 1;
        buf_.resize(static_cast<size_t>(std::min<std::uint64_t>(buf_.size() * 2, most)));
    }
    const size_t got = ReadFile(buf_.data() + end_, buf_.size() - end_);
    end_ += got;
    return got > 0;
}

// Reads up to `room` bytes of the file, no further than an injected read error; at the end of the file or on
// an error reads nothing and marks the reader ended (failed on an error). Past SetLargestFile's bytes it
// hands out nothing more and marks the reader failed and too large.
size_t LineReader::ReadFile(char* to, size_t room) {
    // One byte past the largest file tells a file of exactly that size from a larger one.
    const std::uint64_t left = largest_ == UINT64_MAX ? UINT64_MAX : largest_ + 1 - read_;
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(std::min(room, failAfter_), left));
    const size_t got = want == 0 ? 0 : std::fread(to, 1, want, file_);
    failAfter_ -= failAfter_ == static_cast<size_t>(-1) ? 0 : got;
    read_ += got;
    if (read_ > largest_) {
        tooLarge_ = eof_ = failed_ = true;
        return 0;
    }
    if (got == 0) {
        eof_ = true;
        failed_ = std::ferror(file_) != 0 || want == 0;
    }
    return got;
}

bool LineReader::ReadLine(std::string_view& line) {
    if (tooLarge_ || !NextLine(line)) {
        return false;
    }
    if (++lines_ > mostLines_) {
        // Ended as past the largest file: nothing more is handed out.
        tooLarge_ = eof_ = failed_ = true;
        begin_ = end_;
        return false;
    }
    return true;
}

bool LineReader::NextLine(std::string_view& line) {
    if (!file_ || tooLong_) {
        return false;
    }
    // A line longer than the limit ends the reading; the CR of a CR LF may still follow the limit's bytes.
    const auto tooLong = [this](size_t length) {
        tooLong_ = length > longest_;
        return tooLong_;
    };
    size_t scanned = 0; // bytes after begin_ already known to hold no line end
    for (;;) {
        if (skipLf_ && begin_ < end_) {
            if (buf_[begin_] == '\n') {
                ++begin_;
            }
            skipLf_ = false;
        }
        const char* start = buf_.data() + begin_;
        size_t avail = end_ - begin_;
        const char* stop = nullptr;
        if (ends_ == LineEnds::Data) {
            stop = static_cast<const char*>(std::memchr(start + scanned, '\n', avail - scanned));
        } else {
            // The first LF or CR, a stretch at a time: a file whose lines end at CR alone would otherwise
            // have the whole rest of the buffer searched for an LF at every line.
            constexpr size_t kStretch = 256;
            for (const char* from = start + scanned; stop == nullptr && from < start + avail;) {
                const size_t n = std::min(kStretch, static_cast<size_t>(start + avail - from));
                const char* lf = static_cast<const char*>(std::memchr(from, '\n', n));
                const char* cr = static_cast<const char*>(
                    std::memchr(from, '\r', lf ? static_cast<size_t>(lf - from) : n));
                stop = cr ? cr : lf;
                from += n;
            }
        }
        if (stop) {
            size_t len = static_cast<size_t>(stop - start);
            size_t consumed = len + 1;
            if (ends_ == LineEnds::Data) {
                if (len > 0 && start[len - 1] == '\r') {
                    --len;
                }
            } else if (*stop == '\r') {
                if (static_cast<size_t>(stop - start) + 1 < avail) {
                    if (stop[1] == '\n') {
                        ++consumed;
                    }
                } else {
                    skipLf_ = true; // the LF of a CR LF may be in the next chunk
                }
            }
            if (tooLong(len)) {
                return false;
            }
            line = std::string_view(start, len);
            begin_ += consumed;
            return true;
        }
        scanned = avail;
        if (longest_ != static_cast<size_t>(-1) && tooLong(avail > 0 ? avail - 1 : 0)) {
            return false;
        }
        if (!Fill()) {
            if (end_ > begin_ && !failed_) { // after a read error the rest is no whole line
                // The last line, without a line end.
                size_t len = end_ - begin_;
                const char* s = buf_.data() + begin_;
                if (ends_ == LineEnds::Data && s[len - 1] == '\r') {
                    --len;
                }
                if (tooLong(len)) {
                    return false;
                }
                line = std::string_view(s, len);
                begin_ = end_;
                return true;
            }
            return false;
        }
    }
}

size_t LineReader::ReadBytes(char* to, size_t room) {
    if (!file_) {
        return 0;
    }
    size_t got = std::min(room, end_ - begin_);
    std::memcpy(to, buf_.data() + begin_, got);
    begin_ += got;
    while (got < room && !eof_) {
        got += ReadFile(to + got, room - got);
    }
    return got;
}

size_t LineReader::ReadAt(std::uint64_t offset, char* to, size_t room, bool& failed) const {
    if (!file_) {
        return 0;
    }
    const size_t want =
        offset >= limit_ ? 0 : static_cast<size_t>(std::min<std::uint64_t>(room, limit_ - offset));
    const int fd = ::fileno(file_);
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, to + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed = failed || n < 0;
            return got; // the end of the file, or an error
        }
        got += static_cast<size_t>(n);
    }
    if (want < room) {
        failed = true; // an injected read error
    }
    return got;
}

void LineReader::Finish(bool failed) {
    begin_ = end_;
    eof_ = true;
    failed_ = failed;
}

bool LineReader::ReadLine(std::string& line) {
    std::string_view view;
    if (!ReadLine(view)) {
        return false;
    }
    line.assign(view.data(), view.size());
    return true;
}

WholeRead ForEachLine(const std::string& path, LineEnds ends, const WholeFileBounds& bounds,
                      const std::function<void(std::string_view)>& take) {
    LineReader reader(ends);
    reader.SetLargestFile(bounds.bytes);
    reader.SetMostLines(bounds.lines);
    if (!reader.Open(path)) {
        return WholeRead::NotOpened;
    }
    std::string_view line;
    while (reader.ReadLine(line)) {
        take(line);
    }
    if (reader.TooLarge()) {
        errno = EFBIG;
        return WholeRead::TooLarge;
    }
    return reader.Failed() ? WholeRead::Failed : WholeRead::Whole;
}

WholeRead ReadAllLines(const std::string& path, std::vector<std::string>& lines, LineEnds ends) {
    lines.clear();
    const WholeRead how = ForEachLine(path, ends, WholeFileBounds{},
                                      [&lines](std::string_view line) { lines.emplace_back(line); });
    if (how == WholeRead::TooLarge) {
        lines = std::vector<std::string>(); // its memory too
    }
    return how;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::FILE* in = OpenRegularFile(path);
    if (!in) {
        return false;
    }
    size_t limit = ReadLimit(path);
    char chunk[8192];
    size_t got = 0;
    bool tooLarge = false;
    // The lines as LineReader splits them with LineEnds::Any: the line ends so far, and one more for a last
    // line without one.
    std::uint64_t lineEnds = 0;
    char last = '\n';
    while (!tooLarge && (got = std::fread(chunk, 1, std::min(sizeof chunk, limit), in)) > 0) {
        if (bytes.size() + got > kLargestTextFile) {
            tooLarge = true;
            break;
        }
        for (size_t i = 0; i < got; ++i) {
            // A CR ends a line; so does an LF but the one of a CR LF.
            lineEnds += chunk[i] == '\r' || (chunk[i] == '\n' && last != '\r');
            last = chunk[i];
        }
        tooLarge = lineEnds > kMostTextFileLines;
        bytes.append(chunk, got);
        limit -= limit == static_cast<size_t>(-1) ? 0 : got;
    }
    tooLarge = tooLarge || lineEnds + (last != '\r' && last != '\n') > kMostTextFileLines;
    const bool ok = !tooLarge && std::ferror(in) == 0 && limit != 0;
    std::fclose(in);
    if (!ok) {
        bytes = std::string(); // its memory too
        errno = tooLarge ? EFBIG : errno;
    }
    return ok;
}

} // namespace veltro::text
