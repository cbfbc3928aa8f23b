#pragma once

#include "frontend/writers/export_review.h"
#include "platform/text/atomic_file.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reading the needed lines of a data file and writing an export file, shared by the writers. Paths are
// stored paths (see platform/text/program_paths.h).
namespace veltro::exports {

// Reads the data file once with the data-line reader, dropping a header line when `startRow` is 2, and
// stores data line r (from 1) in lines[j] for every j with sorted[j] == r. `sorted` is ascending with the
// spare 0 last, so reading stops after the last needed line; records the file lacks stay empty.
// Returns a failure naming the file when it cannot be read.
std::optional<ExportOutcome> ReadSelectedLines(const std::string& path, std::int16_t startRow,
                                               std::span<const std::int32_t> sorted,
                                               std::vector<std::string>& lines);

// "<path> cannot be read: <reason>." for the last failed call, the data file named as ShownDataFile names it.
std::string ReadFailure(const std::string& path);

// One export file, written through a temporary file that replaces the old one only when complete.
class ExportFile {
public:
    // Refuses a path that names one of `inputs` (the review's data files) and opens the temporary file.
    // Returns the failure, or nothing when the file is open.
    std::optional<ExportOutcome> Open(const std::string& path,
                                      std::initializer_list<std::string> inputs = {});
    // The text of the current line; EndLine writes it with CR LF.
    std::string& line() { return line_; }
    void EndLine();
    // Writes everything and replaces the old file.
    ExportOutcome Commit();

private:
    std::string path_;
    std::string line_;
    std::string buffer_;
    text::AtomicFileWriter writer_;
};

// True when both stored paths name one existing file.
bool SameFile(const std::string& a, const std::string& b);
// "<path> is a data file of this review; choose another output file."
std::string DataFileRefusal(const std::string& path);

} // namespace veltro::exports
