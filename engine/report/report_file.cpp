#include "engine/report/report_file.h"

#include "engine/settings/engine_log.h"
#include "platform/text/program_paths.h"
#include "platform/text/writable_path.h"

#include <charconv>
#include <cmath>

namespace corvane {

namespace {
constexpr std::size_t kWriteChunk = 1 << 16;
} // namespace

std::tm LocalReportTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string ReportTimeStamp(const std::tm& time) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto two = [](int v) {
        std::string s(2, '0');
        s[0] = static_cast<char>('0' + (v / 10) % 10);
        s[1] = static_cast<char>('0' + v % 10);
        return s;
    };
    std::string year = std::to_string(time.tm_year + 1900);
    if (year.size() < 4) {
        year.insert(0, 4 - year.size(), '0');
    }
    return std::string(kDays[((time.tm_wday % 7) + 7) % 7]) + " " + kMonths[((time.tm_mon % 12) + 12) % 12] +
           " " + two(time.tm_mday) + " " + two(time.tm_hour) + ":" + two(time.tm_min) + ":" +
           two(time.tm_sec) + " " + year;
}

std::string FixedText(double value, int decimals) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, result.ptr);
}

bool ReportFile::Open(const std::string& storedPath) {
    path_ = storedPath;
    opened_ = true;
    buffer_.clear();
    const std::string path = veltro::text::WritablePath(storedPath);
    if (path.empty() || !writer_.Open(path)) {
        Log().Line("cannot create ", storedPath);
        return false;
    }
    return true;
}

bool ReportFile::Commit() {
    writer_.Write(buffer_);
    buffer_.clear();
    if (!writer_.Commit()) {
        Log().Line("cannot write ", path_);
        return false;
    }
    return true;
}

void ReportFile::Right(std::string_view text, std::int64_t width) {
    if (static_cast<std::int64_t>(text.size()) < width) {
        buffer_.append(static_cast<std::size_t>(width) - text.size(), ' ');
    }
    buffer_.append(text);
}

void ReportFile::Right(std::int64_t value, std::int64_t width) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    Right(std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)), width);
}

void ReportFile::EndLine() {
    buffer_.append("\r\n");
    Flush();
}

void ReportFile::Lines(std::string_view lines) {
    if (opened_ && lines.size() >= kWriteChunk) {
        // written as they are, after what is gathered: no copy into the buffer first
        writer_.Write(buffer_);
        buffer_.clear();
        writer_.Write(lines);
        return;
    }
    buffer_.append(lines);
    Flush();
}

void ReportFile::Flush() {
    if (opened_ && buffer_.size() >= kWriteChunk) {
        writer_.Write(buffer_);
        buffer_.clear();
    }
}

} // namespace corvane
