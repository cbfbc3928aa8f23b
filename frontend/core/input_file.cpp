#include "frontend/core/input_file.h"

#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace veltro {

namespace {

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

[[noreturn]] void ThrowOpenError(const std::string& path, int err) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        throw vb::VbError(vb::kFileNotFound);
    }
    throw vb::VbError(err == EACCES ? vb::kPermissionDenied : vb::kPathFileAccessError);
}

} // namespace

InputFile::InputFile(const std::string& storedPath) : reader_(text::LineEnds::Any) {
    std::string path = text::ReadablePath(storedPath);
    errno = 0;
    if (path.empty() || IsDirectory(path) || !reader_.Open(path)) {
        ThrowOpenError(path, errno);
    }
}

bool InputFile::Next(std::string_view& line) {
    if (reader_.ReadLine(line)) {
        return true;
    }
    if (reader_.Failed()) {
        throw vb::VbError(vb::kDeviceIoError);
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

std::string ReadWholeFile(const std::string& storedPath) {
    std::string path = text::ReadablePath(storedPath);
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        path.empty() || IsDirectory(path) ? nullptr : std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        ThrowOpenError(path, errno);
    }
    std::string bytes;
    char buf[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, file.get())) > 0) {
        bytes.append(buf, got);
    }
    if (std::ferror(file.get())) {
        throw vb::VbError(vb::kDeviceIoError);
    }
    return bytes;
}

} // namespace veltro
