#pragma once

#include "platform/text/secret_text.h"

#include <fstream>
#include <string>
#include <string_view>

namespace corvane {

// The engine's diagnostic log "log.txt" in the current folder: created or truncated when the library loads,
// closed by a run that reaches its normal end. The first line written after that close opens the same file
// again and appends to it, so every run of the process leaves its lines there, a failed one too. A line is
// written piece by piece (texts unchanged, integers in decimal, doubles in the six-significant-digit form),
// then a newline, then a flush, so every complete line reaches the file at once. Write failures are ignored.
class EngineLog {
public:
    EngineLog();

    template <typename... Pieces> void Line(const Pieces&... pieces) { Write(pieces..., '\n'); }

    // Writes the pieces without a line end, flushed; the next Line continues the same line.
    template <typename... Pieces> void Write(const Pieces&... pieces) {
        if (!stream_.is_open() && !(closed_ && Reopen())) {
            return;
        }
        (stream_ << ... << pieces);
        stream_.flush();
    }

    bool IsOpen() const { return stream_.is_open(); }
    void Close();

    // Closes the log and reopens it, truncated, at `path`. Lets tests read the lines of one run.
    void ReopenForTesting(const std::string& path);

private:
    // Opens the log a run closed again, for appending, once; false when it cannot be opened.
    bool Reopen();

    // Where the log was opened, made absolute then: a later change of the current folder moves nothing.
    std::string path_;
    std::ofstream stream_;
    // Closed by a run, not yet opened again: a log that could not be opened is not tried line by line.
    bool closed_ = false;
};

// The log of the process.
EngineLog& Log();

// What the log shows in place of a password.
inline constexpr const char* kPasswordMask = veltro::text::kPasswordMask;

// A data file as a log line names it: as the front end names it, the values of password keys masked, since a
// data file may be named by a connection string left from a database.
inline std::string LoggedFile(std::string_view path) {
    return veltro::text::WithoutPassword(path, {});
}

} // namespace corvane
