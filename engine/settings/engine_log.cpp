#include "engine/settings/engine_log.h"

namespace corvane {

namespace {
// Constructed when the library loads, before any interface call can arrive.
EngineLog gEngineLog;
} // namespace

EngineLog::EngineLog() : stream_("log.txt", std::ios::out | std::ios::trunc) {}

void EngineLog::Close() {
    if (stream_.is_open()) {
        stream_.close();
    }
}

void EngineLog::ReopenForTesting(const std::string& path) {
    Close();
    stream_.clear();
    stream_.open(path, std::ios::out | std::ios::trunc);
}

EngineLog& Log() { return gEngineLog; }

} // namespace corvane
