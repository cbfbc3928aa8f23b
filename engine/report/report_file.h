#pragma once

#include "platform/text/atomic_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

// The wall clock of the report writers: the local date and time at which a report is started. Tests pass a
// fixed one so whole report files can be compared.
using ReportClock = std::tm (*)();
// The local time now.
std::tm LocalReportTime();
// "Mon Dec 14 06:02:10 2026": English day and month names, two-digit day, 24-hour time, four-digit year.
std::string ReportTimeStamp(const std::tm& time);

// What became of a report the run asked for.
enum class ReportResult {
    Written,
    Failed, // the file could not be created or written (logged); an older file of that name is kept
};

// `value` in fixed-point notation with `decimals` decimals and "." as the decimal point, whatever the
// process locale ("inf", "-inf" or "nan" for a value that is not finite).
std::string FixedText(double value, int decimals);

// A report being written: text is gathered into lines ending in CR LF and goes to a temporary file that
// Commit() renames over the report, so a report is either whole or not there at all.
class ReportFile {
public:
    // A report file that Open was not called for only gathers its lines, so that lines can be formatted on
    // other threads and handed over with Lines.
    ReportFile() = default;

    // Creates the temporary file for the stored path `storedPath`. On failure logs "cannot create " and the
    // path (for a name that is no regular file, which is never replaced, followed by ": it is a device, not a
    // regular file" or the like) and returns false.
    bool Open(const std::string& storedPath);
    // Renames the finished file over the report. On failure logs "cannot write " and the path, keeps any
    // older file and returns false.
    bool Commit();

    void Text(std::string_view text) {
        std::copy(text.begin(), text.end(), Room(text.size())); // an empty view may hold no pointer
        size_ += text.size();
    }
    // `text` preceded by blanks up to `width` characters; a longer text whole.
    void Right(std::string_view text, std::int64_t width) {
        const std::size_t pad = static_cast<std::int64_t>(text.size()) < width
                                    ? static_cast<std::size_t>(width) - text.size()
                                    : 0;
        char* out = Room(pad + text.size());
        std::memset(out, ' ', pad);
        std::copy(text.begin(), text.end(), out + pad);
        size_ += pad + text.size();
    }
    void Right(std::int64_t value, std::int64_t width);
    // `value` as FixedText gives it, right-aligned in `width`.
    void Right(double value, int decimals, std::int64_t width);
    void Tab() {
        *Room(1) = '\t';
        ++size_;
    }
    // A cell: `text` right-aligned in `width`, then a tab.
    void Cell(std::string_view text, std::int64_t width) {
        Right(text, width);
        Tab();
    }
    void EndLine() {
        Text("\r\n");
        Flush();
    }
    // Whole lines gathered elsewhere (see Gathered), appended as they are.
    void Lines(std::string_view lines);
    // The lines gathered by a report file that is not opened; Clear() it before gathering again.
    std::string_view Gathered() const { return {data_.get(), size_}; }
    void Clear() { size_ = 0; }
    // `text` as a line of its own.
    void Line(std::string_view text) {
        Text(text);
        EndLine();
    }

private:
    // The place of `n` more characters at the end of the text gathered, which grows to hold them when it
    // must; they count once size_ is moved on. Never null, even for none.
    char* Room(std::size_t n) {
        if (capacity_ - size_ <= n) {
            Grow(n);
        }
        return data_.get() + size_;
    }
    void Grow(std::size_t n);
    void Flush() {
        if (opened_ && size_ >= kWriteChunk) {
            WriteGathered();
        }
    }
    void WriteGathered();

    // Gathered text goes to the file once it reaches this size.
    static constexpr std::size_t kWriteChunk = std::size_t{1} << 16;

    veltro::text::AtomicFileWriter writer_;
    std::string path_;
    std::unique_ptr<char[]> data_; // the text gathered: size_ characters of capacity_
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool opened_ = false; // Open was called: lines go to the file
};

} // namespace corvane
