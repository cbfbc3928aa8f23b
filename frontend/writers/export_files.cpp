/*
 * Picks the wanted lines out of a data file in one pass, and writes an export file through a
 * buffer and an atomic writer. The caller runs Open, then fills line() and calls EndLine for each
 * line, then Commit; of these, only Open and Commit report failures. Failure texts take their
 * reason from errno, so it is set to 0 first to keep an older error out of them.
 */
#include "frontend/writers/export_files.h"

#include "frontend/core/text_helpers.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace veltro::exports {

namespace {

std::string Reason(int error) {
    return error != 0 ? std::strerror(error) : "input/output error";
}

// Why the writer failed; a name that is no regular file is never replaced, and said to be what it is.
std::string WriterReason(const text::AtomicFileWriter& writer) {
    return writer.Refused() ? writer.Error() : Reason(errno);
}

// Bytes gathered before a write: 65536, so that short lines do not each cost a call to the writer.
constexpr size_t kFlushAt = 1 << 16;

} // namespace

std::string ReadFailure(const std::string& path) {
    return ShownDataFile(path) + " cannot be read: " + Reason(errno) + ".";
}

std::optional<ExportOutcome> ReadSelectedLines(const std::string& path, std::int16_t startRow,
                                               std::span<const std::int32_t> sorted,
                                               std::vector<std::string>& lines) {
    // One entry for each entry of sorted, the spare included, so an index found in sorted also
    // fits lines.
    lines.assign(sorted.size(), {});
    text::LineReader reader(text::LineEnds::Data);
    errno = 0;
    if (path.empty() || !reader.Open(text::ReadablePath(path))) {
        return ExportOutcome::Failure(ReadFailure(path));
    }
    std::string_view line;
    // An empty file has no header to drop and is no failure; only a read error is.
    if (startRow == 2 && !reader.ReadLine(line) && reader.Failed()) {
        return ExportOutcome::Failure(ReadFailure(path));
    }
    // The last entry is the spare 0, which no record number equals.
    const size_t needed = sorted.empty() ? 0 : sorted.size() - 1;
    size_t j = 0;
    for (std::int32_t r = 1; j < needed && reader.ReadLine(line); ++r) {
        while (j < needed && sorted[j] < r) {
            ++j; // record numbers below 1 name no line
        }
        while (j < needed && sorted[j] == r) {
            lines[j++] = line;
        }
    }
    if (reader.Failed()) {
        return ExportOutcome::Failure(ReadFailure(path));
    }
    return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // A file that does not exist gives false, not an exception.
    return std::filesystem::equivalent(text::FileSystemPath(a), text::FileSystemPath(b), ec) && !ec;
}

std::string DataFileRefusal(const std::string& path) {
    return path + " is a data file of this review; choose another output file.";
}

std::optional<ExportOutcome> ExportFile::Open(const std::string& path,
                                              std::initializer_list<std::string> inputs) {
    path_ = path;
    for (const std::string& input : inputs) {
        if (!input.empty() && SameFile(path, input)) {
            return ExportOutcome::Failure(DataFileRefusal(path));
        }
    }
    errno = 0;
    const std::string fsPath = text::FileSystemPath(path);
    if (fsPath.empty() || !writer_.Open(fsPath)) {
        return ExportOutcome::Failure(
            path + " cannot be written: " + (fsPath.empty() ? Reason(ENOENT) : WriterReason(writer_)) + ".");
    }
    return std::nullopt;
}

void ExportFile::EndLine() {
    buffer_ += line_;
    buffer_ += "\r\n";
    line_.clear();
    if (buffer_.size() >= kFlushAt) {
        writer_.Write(buffer_);
        buffer_.clear();
    }
}

// Text in line_ that EndLine has not ended is not written.
ExportOutcome ExportFile::Commit() {
    writer_.Write(buffer_);
    buffer_.clear();
    errno = 0;
    if (!writer_.Commit()) {
        return ExportOutcome::Failure(path_ + " cannot be written: " + WriterReason(writer_) + ".");
    }
    return ExportOutcome::Written();
}

} // namespace veltro::exports
