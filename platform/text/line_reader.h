#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace veltro::text {

// How a reader splits lines.
enum class LineEnds {
    // Data files: a line ends at LF; a CR just before the LF is dropped. Record numbers agree
    // between every reader of a data file, whether the file has LF or CR LF line ends.
    Data,
    // Other text files (configuration, layout, list, view files): LF, CR LF and a lone CR end a line.
    Any,
};

// The most bytes read of a text file that is read whole and is no data file (configuration, options,
// history, record layout, view and list files) before its reading gives up: far above any real one, so that a
// data file chosen by mistake, or a file that never ends (a file of /proc, whose size says 0), is refused
// in a moment with memory bounded instead of being read whole.
inline constexpr std::uint64_t kLargestTextFile = std::uint64_t{64} << 20;

// The most lines of such a file before its reading gives up. What a reader keeps of a line costs far more
// than the line's bytes (a string, a layout item, a profile line of two strings): a file of line ends alone
// within kLargestTextFile would cost gigabytes and a minute. A configuration holds about a hundred lines, a
// NAACCR record layout or item list about a thousand: this is a thousand times that, and lines of 64 bytes on
// average at kLargestTextFile, so that a real file never meets it while no reader keeps more than a million
// lines.
inline constexpr std::uint64_t kMostTextFileLines = std::uint64_t{1} << 20;

// How far the reading of a file read whole may go before it gives up.
struct WholeFileBounds {
    std::uint64_t bytes = kLargestTextFile;
    std::uint64_t lines = kMostTextFileLines;
};

// How the reading of a whole file ended.
enum class WholeRead {
    Whole,     // every line of the file was read
    NotOpened, // it cannot be opened or is no regular file (errno says why)
    Failed,    // the file system failed part way: the lines before the failure were read
    TooLarge,  // it holds more bytes or lines than its bounds allow (errno EFBIG): it counts as not there
};

// Opens `path` (a file-system path, links followed) for reading in binary mode when it is a regular file.
// A folder, a device or a named pipe is refused, and is not opened: opening a named pipe waits for a writer
// and reading a terminal for input, for ever in a run nobody watches. Returns nullptr with errno set
// (EISDIR for a folder, EINVAL for any other kind of file) when the path cannot be opened or is no regular
// file.
std::FILE* OpenRegularFile(const std::string& path);

// What a name that is there but is no regular file is, from the file type of its mode (as stat gives it, or
// lstat for a link itself): "a folder", "a device", "a named pipe", "a socket", "a symbolic link that leads
// nowhere" or "something else"; empty for a regular file. The messages that refuse such a name, for reading
// as for writing, say this.
const char* NotRegularFileKind(mode_t mode);

// True when `path` (a file-system path, links followed) names something that is there but is no regular
// file: a folder, a device, a named pipe or a socket, which OpenRegularFile refuses. Looks without opening,
// so a check made before a file is read cannot wait on a pipe.
bool IsFileSystemPathNotRegularFile(const std::string& path);

// What a check says of such a path: "<shown> is a named pipe, not a <what>", naming what `path` (the
// file-system path, links followed) is; `shown` being the path as the person chose it or a file stored it,
// `what` the kind of file that was wanted ("data file", "view file", ...).
std::string NotRegularFileMessage(const std::string& path, std::string_view shown,
                                  std::string_view what = "data file");

// Reads a file one line at a time, with no longest line: a long line is read whole.
// The last line needs no line end; an empty file has no lines, and a file that ends with a line end
// has no empty line after it. A UTF-8 byte-order mark at the very start of the file is skipped (editors
// add one); every other byte is returned as read (NUL bytes included).
class LineReader {
public:
    explicit LineReader(LineEnds ends = LineEnds::Data) : ends_(ends) {}
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens the file at `path` (a file-system path) with OpenRegularFile. Returns false when it cannot be
    // opened or is no regular file.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Reads the next line into `line`, without its line end. The view stays valid until the next call
    // of ReadLine or Close. Returns false at the end of the file or on a read error (see Failed()).
    bool ReadLine(std::string_view& line);
    // The same, copying the line.
    bool ReadLine(std::string& line);

    // For a reader of LineEnds::Data that splits lines itself: copies up to `room` of the bytes not read yet
    // (a byte-order mark at the start already passed over) to `to`, and returns how many. Fewer than `room`
    // only at the end of the file or on a read error (see Failed()).
    size_t ReadBytes(char* to, size_t room);

    // True when reading stopped on an error of the file system rather than at the end of the file.
    bool Failed() const { return failed_; }

    // Makes ReadLine stop, with TooLong() true, at a line of more than `bytes` bytes (without its line end),
    // having read no more than about twice that of it: for checks that look at the start of a file that may
    // be anything. Without it a line of any length is read whole.
    void SetLongestLine(size_t bytes) { longest_ = bytes; }
    // True when ReadLine stopped at a line longer than SetLongestLine allows.
    bool TooLong() const { return tooLong_; }

    // Makes the reading stop, as a read error does (Failed() true) and with TooLarge() true, once more than
    // `bytes` bytes of the file have been read, without trusting the size the file system gives (a file of
    // /proc says 0 and never ends): for files read whole that are no data files (kLargestTextFile). The
    // reader then holds no more than about `bytes` bytes. Without it a file of any size is read.
    void SetLargestFile(std::uint64_t bytes) { largest_ = bytes; }
    // The same at the line after the first `lines` lines: ReadLine hands out no more than that many.
    void SetMostLines(std::uint64_t lines) { mostLines_ = lines; }
    // True when reading stopped at more bytes or lines than SetLargestFile and SetMostLines allow.
    bool TooLarge() const { return tooLarge_; }

    // For a reader of LineEnds::Data whose rest is split into lines elsewhere, a range of bytes at a time:
    // the place in the file of the first byte not read yet (past a byte-order mark at the start).
    std::uint64_t Offset() const { return read_ - (end_ - begin_); }
    // Copies up to `room` bytes of the file from `offset` to `to` and returns how many, without moving the
    // reader: several threads may read at once. Fewer than `room` only at the end of the file or on a read
    // error, which sets `failed`.
    size_t ReadAt(std::uint64_t offset, char* to, size_t room, bool& failed) const;
    // Ends the reader as the end of its file does, as a read error does when `failed`.
    void Finish(bool failed);

private:
    bool NextLine(std::string_view& line);
    bool Fill();
    size_t ReadFile(char* to, size_t room);

    LineEnds ends_;
    std::FILE* file_ = nullptr;
    std::vector<char> buf_;
    size_t begin_ = 0;                           // first unread byte
    size_t end_ = 0;                             // one past the last byte read
    size_t failAfter_ = static_cast<size_t>(-1); // bytes left before an injected read error
    std::uint64_t limit_ = UINT64_MAX;           // the bytes of the file that may be read before one
    std::uint64_t read_ = 0;                     // the bytes of the file read into buf_ or handed out
    bool eof_ = false;
    bool failed_ = false;
    bool skipLf_ = false; // a lone-CR line end was seen at the end of the buffer (LineEnds::Any)
    size_t longest_ = static_cast<size_t>(-1);
    bool tooLong_ = false;
    std::uint64_t largest_ = UINT64_MAX;
    std::uint64_t mostLines_ = UINT64_MAX;
    std::uint64_t lines_ = 0; // lines handed out
    bool tooLarge_ = false;
};

// The reading beneath every reader of a file read whole that is no data file: hands each line of `path`,
// split with `ends`, to `take` as it is read, and stops at once past `bounds`. A reader that builds as it
// reads (the name tables) builds a copy of its own and keeps it only when this does not end TooLarge; every
// other reader takes the lines from ReadAllLines, which drops them itself.
WholeRead ForEachLine(const std::string& path, LineEnds ends, const WholeFileBounds& bounds,
                      const std::function<void(std::string_view)>& take);

// Every line of a text file that is no data file, split with the given rule, or none: past its bounds
// (kLargestTextFile bytes, kMostTextFileLines lines) `lines` is left empty, as for a file that cannot be
// opened. After a read error it holds the lines before the error.
WholeRead ReadAllLines(const std::string& path, std::vector<std::string>& lines,
                       LineEnds ends = LineEnds::Data);

// Reads the whole of a regular file that is no data file into `bytes`, as they are (a byte-order mark
// included). False, with `bytes` empty, when it is no regular file, cannot be opened, a read fails, or it
// holds more than kLargestTextFile bytes or kMostTextFileLines lines (errno EFBIG then; lines end at LF,
// CR LF or a lone CR).
bool ReadFileBytes(const std::string& path, std::string& bytes);

// The UTF-8 byte-order mark, and `text` without one at its start.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline std::string_view WithoutBom(std::string_view text) {
    return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? text.substr(kUtf8Bom.size()) : text;
}

// Makes the readers above fail on `path` (as given to them) once `bytes` bytes of it have been read, as a
// failing disk does; an empty path ends it. For tests of the read-error paths.
void SetReadFailureForTesting(const std::string& path, size_t bytes);

} // namespace veltro::text
