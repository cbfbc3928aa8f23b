#pragma once

#include "platform/text/line_reader.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Opening and reading the front end's text files with the runtime's errors, so that helpers which
// raise file errors to their callers and helpers which catch them share one behaviour.
namespace veltro {

// A text file read line by line (LF, CR LF or a lone CR ends a line; a UTF-8 byte-order mark at the start
// is skipped). The file is closed when the object goes, on every path.
class InputFile {
public:
    // Opens the stored path for reading. Throws vb::VbError(kFileNotFound) when no such file exists,
    // VbError(kPermissionDenied) when it may not be read, VbError(kPathFileAccessError) otherwise (a folder,
    // a device or a named pipe among them, which is not opened). With
    // `longestLine`, a line longer than that many bytes is not read whole (see Next).
    explicit InputFile(const std::string& storedPath, size_t longestLine = static_cast<size_t>(-1));

    // Reads the next line. Returns false at the end of the file; throws VbError(kDeviceIoError) on a read
    // error and VbError(kOverflow) at a line longer than the longest line. The view stays valid until the
    // next read.
    bool Next(std::string_view& line);
    // Reads the next line; throws VbError(kInputPastEndOfFile) at the end of the file.
    std::string_view Line();

private:
    text::LineReader reader_;
};

// A file read one byte at a time through a buffer, for the readers that scan bytes rather than lines.
// Reading can stop anywhere without the rest of the file being read. A UTF-8 byte-order mark at the start
// is skipped. The file is closed when the object goes.
class ByteFile {
public:
    // Opens the stored path for reading; throws as InputFile does. With `largest` (kLargestTextFile for a
    // file that is no data file) reading more bytes than that fails as a read error does.
    explicit ByteFile(const std::string& storedPath, std::uint64_t largest = UINT64_MAX);

    // Reads the next byte. Returns false at the end of the file; throws VbError(kDeviceIoError) on a read
    // error or past `largest`.
    bool Next(char& c) {
        if (pos_ == end_ && !Fill()) {
            return false;
        }
        c = buf_[pos_++];
        return true;
    }

private:
    bool Fill();

    text::LineReader reader_;
    std::array<char, 1 << 16> buf_{};
    size_t pos_ = 0;
    size_t end_ = 0;
};

} // namespace veltro
