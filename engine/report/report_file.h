#pragma once

#include "platform/text/atomic_file.h"

#include <cstdint>
#include <ctime>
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
    // path and returns false.
    bool Open(const std::string& storedPath);
    // Renames the finished file over the report. On failure logs "cannot write " and the path, keeps any
    // older file and returns false.
    bool Commit();

    void Text(std::string_view text) { buffer_.append(text); }
    // `text` preceded by blanks up to `width` characters; a longer text whole.
    void Right(std::string_view text, std::int64_t width);
    void Right(std::int64_t value, std::int64_t width);
    void Tab() { buffer_.push_back('\t'); }
    // A cell: `text` right-aligned in `width`, then a tab.
    void Cell(std::string_view text, std::int64_t width) {
        Right(text, width);
        Tab();
    }
    void EndLine();
    // Whole lines gathered elsewhere (see Gathered), appended as they are.
    void Lines(std::string_view lines);
    // The lines gathered by a report file that is not opened; clear it before gathering again.
    std::string& Gathered() { return buffer_; }
    // `text` as a line of its own.
    void Line(std::string_view text) {
        Text(text);
        EndLine();
    }

private:
    void Flush();

    veltro::text::AtomicFileWriter writer_;
    std::string path_;
    std::string buffer_;
    bool opened_ = false; // Open was called: lines go to the file
};

} // namespace corvane
