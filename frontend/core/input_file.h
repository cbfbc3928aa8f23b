#pragma once

#include "platform/text/line_reader.h"

#include <string>
#include <string_view>

// Opening and reading the front end's text files with the runtime's errors, so that helpers which
// raise file errors to their callers and helpers which catch them share one behaviour.
namespace veltro {

// A text file read line by line (LF, CR LF or a lone CR ends a line). The file is closed when the object
// goes, on every path.
class InputFile {
public:
    // Opens the stored path for reading. Throws vb::VbError(kFileNotFound) when no such file exists,
    // VbError(kPermissionDenied) when it may not be read, VbError(kPathFileAccessError) otherwise.
    explicit InputFile(const std::string& storedPath);

    // Reads the next line. Returns false at the end of the file; throws VbError(kDeviceIoError) on a read
    // error. The view stays valid until the next read.
    bool Next(std::string_view& line);
    // Reads the next line; throws VbError(kInputPastEndOfFile) at the end of the file.
    std::string_view Line();

private:
    text::LineReader reader_;
};

// The whole content of the file at the stored path, as bytes. Throws as InputFile does.
std::string ReadWholeFile(const std::string& storedPath);

} // namespace veltro
