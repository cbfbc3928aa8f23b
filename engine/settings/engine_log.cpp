#include "engine/settings/engine_log.h"

#include <filesystem>
#include <system_error>

namespace corvane {

namespace {

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

// True when the file's last byte ends no line (a run may close the log after a count written without one).
bool EndsMidLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) {
        return false;
    }
    in.seekg(-1, std::ios::end);
    return in.get() != '\n';
}

// Constructed when the library loads, before any interface call can arrive.
EngineLog gEngineLog;

} // namespace

EngineLog::EngineLog() : path_(Absolute("log.txt")), stream_(path_, std::ios::out | std::ios::trunc) {}

void EngineLog::Close() {
    if (stream_.is_open()) {
        stream_.close();
        closed_ = true;
    }
}

bool EngineLog::Reopen() {
    closed_ = false;
    const bool midLine = EndsMidLine(path_);
    stream_.clear();
    stream_.open(path_, std::ios::out | std::ios::app);
    if (midLine && stream_.is_open()) {
        stream_ << '\n';
    }
    return stream_.is_open();
}

void EngineLog::ReopenForTesting(const std::string& path) {
    Close();
    closed_ = false;
    stream_.clear();
    path_ = Absolute(path);
    stream_.open(path_, std::ios::out | std::ios::trunc);
}

EngineLog& Log() {
    return gEngineLog;
}

} // namespace corvane
