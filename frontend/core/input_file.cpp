/*
 * Opens and reads text files through text::LineReader and turns its failure states into the
 * runtime's errors. Both classes resolve the stored path with text::ReadablePath and report a
 * failed open through ThrowOpenError.
 */
#include "frontend/core/input_file.h"

#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace veltro {

namespace {

[[noreturn]] void ThrowOpenError(const std::string& path, int err) {
    std::error_code ec;
    // With ec, exists returns false instead of throwing, so a path that cannot be examined counts
    // as not found.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        throw vb::VbError(vb::kFileNotFound);
    }
    throw vb::VbError(err == EACCES ? vb::kPermissionDenied : vb::kPathFileAccessError);
}

} // namespace

InputFile::InputFile(const std::string& storedPath, size_t longestLine) : reader_(text::LineEnds::Any) {
    reader_.SetLongestLine(longestLine);
    std::string path = text::ReadablePath(storedPath);
    // Cleared so that the value passed on below does not stem from an earlier call.
    errno = 0;
    if (path.empty() || !reader_.Open(path)) {
        ThrowOpenError(path, errno);
    }
}

bool InputFile::Next(std::string_view& line) {
    if (reader_.ReadLine(line)) {
        return true;
    }
    // ReadLine also returns false for a read error or an overlong line, so both are ruled out
    // before false can mean the end.
    if (reader_.Failed()) {
        throw vb::VbError(vb::kDeviceIoError);
    }
    if (reader_.TooLong()) {
        throw vb::VbError(vb::kOverflow);
    }
    return false;
}

std::string_view InputFile::Line() {
    std::string_view line;
    if (!Next(line)) {
        throw vb::VbError(vb::kInputPastEndOfFile);
    }
    return line;
}

ByteFile::ByteFile(const std::string& storedPath, std::uint64_t largest) {
    reader_.SetLargestFile(largest);
    std::string path = text::ReadablePath(storedPath);
    errno = 0;
    if (path.empty() || !reader_.Open(path)) {
        ThrowOpenError(path, errno);
    }
}

bool ByteFile::Fill() {
    pos_ = 0;
    end_ = reader_.ReadBytes(buf_.data(), buf_.size());
    // Bytes that came before a failure are handed out first.
    if (end_ == 0 && reader_.Failed()) {
        throw vb::VbError(vb::kDeviceIoError);
    }
    return end_ > 0;
}

} // namespace veltro
