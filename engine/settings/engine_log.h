#pragma once

#include <fstream>
#include <string>

namespace corvane {

// The engine's diagnostic log "log.txt" in the current folder: created or truncated when the library loads,
// closed by a run that reaches its normal end, and never reopened (later lines are discarded). A line is
// written piece by piece (texts unchanged, integers in decimal, doubles in the six-significant-digit form),
// then a newline, then a flush, so every complete line reaches the file at once. Write failures are ignored.
class EngineLog {
public:
    EngineLog();

    template <typename... Pieces>
    void Line(const Pieces&... pieces) {
        Write(pieces..., '\n');
    }

    // Writes the pieces without a line end, flushed; the next Line continues the same line.
    template <typename... Pieces>
    void Write(const Pieces&... pieces) {
        if (!stream_.is_open()) {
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
    std::ofstream stream_;
};

// The log of the process.
EngineLog& Log();

// What the log shows in place of a password.
inline constexpr const char* kPasswordMask = "********";

} // namespace corvane
