#include "engine/report/report_file.h"

#include "engine/settings/engine_log.h"
#include "platform/text/program_paths.h"
#include "platform/text/writable_path.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane {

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

namespace {

// Room for any finite double in fixed-point notation with up to 80 decimals: 309 digits, sign, point.
constexpr std::size_t kFixedChars = 400;

// The finite `value` in fixed-point notation with `decimals` decimals into `out`, which has kFixedChars of
// room; returns the end. As std::to_chars gives it: the exact binary value rounded to the nearest, half to
// even. A value of the reports' usual size and up to 3 decimals is worked out from its binary digits in
// 64-bit integers, which gives the same digits in a fraction of the time; others go to std::to_chars.
char* FixedChars(char* out, double value, int decimals) {
    static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000};
    const double magnitude = std::fabs(value);
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent
    const int shift = 53 - exponent;                          // magnitude = mantissa / 2^shift
    // Below 2^50 the shift is at least 3; the mantissa times 1000 stays below 2^63.
    if (decimals < 0 || decimals > 3 || !(magnitude < 0x1p50) || shift > 63) {
        return std::to_chars(out, out + kFixedChars, value, std::chars_format::fixed, decimals).ptr;
    }
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const std::uint64_t scaled = mantissa * kPowers[static_cast<std::size_t>(decimals)];
    std::uint64_t units = scaled >> shift; // in units of the last decimal
    const std::uint64_t rest = scaled - (units << shift);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (units & 1) != 0)) {
        ++units;
    }
    char digits[24]; // the least significant first
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(units % 10));
        units /= 10;
    } while (units != 0);
    while (count <= decimals) {
        digits[count++] = '0';
    }
    if (std::signbit(value)) {
        *out++ = '-';
    }
    for (int i = count - 1; i >= decimals; --i) {
        *out++ = digits[i];
    }
    if (decimals > 0) {
        *out++ = '.';
        for (int i = decimals - 1; i >= 0; --i) {
            *out++ = digits[i];
        }
    }
    return out;
}

} // namespace

std::string FixedText(double value, int decimals) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buf[kFixedChars];
    return std::string(buf, FixedChars(buf, value, decimals));
}

bool ReportFile::Open(const std::string& storedPath) {
    path_ = storedPath;
    opened_ = true;
    size_ = 0;
    const std::string path = veltro::text::WritablePath(storedPath);
    if (path.empty() || !writer_.Open(path)) {
        Log().Line("cannot create ", storedPath, writer_.RefusalNote());
        return false;
    }
    return true;
}

bool ReportFile::Commit() {
    WriteGathered();
    if (!writer_.Commit()) {
        Log().Line("cannot write ", path_, writer_.RefusalNote());
        return false;
    }
    return true;
}

void ReportFile::Right(std::int64_t value, std::int64_t width) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    Right(std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)), width);
}

void ReportFile::Right(double value, int decimals, std::int64_t width) {
    if (!std::isfinite(value)) {
        Right(FixedText(value, decimals), width);
        return;
    }
    char buf[kFixedChars];
    Right(std::string_view(buf, static_cast<std::size_t>(FixedChars(buf, value, decimals) - buf)), width);
}

void ReportFile::Lines(std::string_view lines) {
    if (opened_ && lines.size() >= kWriteChunk) {
        // written as they are, after what is gathered: no copy into the buffer first
        WriteGathered();
        writer_.Write(lines);
        return;
    }
    Text(lines);
    Flush();
}

void ReportFile::Grow(std::size_t n) {
    const std::size_t capacity = std::max({size_ + n, 2 * capacity_, std::size_t{256}});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) {
        std::memcpy(data.get(), data_.get(), size_);
    }
    data_ = std::move(data);
    capacity_ = capacity;
}

void ReportFile::WriteGathered() {
    writer_.Write(Gathered());
    size_ = 0;
}

} // namespace corvane
