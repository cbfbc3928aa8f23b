/*
 * Converts text to numbers and back, rounds and range-checks them, and trims, folds and cuts byte
 * strings, without consulting the locale. Text on its way to a number passes through
 * TryParseDouble: CDbl turns its refusal into a type mismatch, and CInt, CLng and CBool build on
 * CDbl. Doubles become whole numbers in RoundChecked, which rounds before it looks at the range.
 * Errors leave as VbError, and no function keeps state between calls.
 */
#include "platform/text/vb_values.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace veltro::vb {

// The one-argument constructor of VbError takes its text from here, so these strings also end up
// in what(). Any number without a case, 0 included, gets the default text.
std::string ErrorDescription(int number) {
    switch (number) {
    case kInvalidProcedureCall:
        return "Invalid procedure call or argument";
    case kOverflow:
        return "Overflow";
    case kOutOfMemory:
        return "Out of memory";
    case kSubscriptOutOfRange:
        return "Subscript out of range";
    case kDivisionByZero:
        return "Division by zero";
    case kTypeMismatch:
        return "Type mismatch";
    case kInternalError:
        return "Internal error";
    case kBadFileNameOrNumber:
        return "Bad file name or number";
    case kFileNotFound:
        return "File not found";
    case kBadFileMode:
        return "Bad file mode";
    case kFileAlreadyOpen:
        return "File already open";
    case kDeviceIoError:
        return "Device I/O error";
    case kDiskFull:
        return "Disk full";
    case kInputPastEndOfFile:
        return "Input past end of file";
    case kPermissionDenied:
        return "Permission denied";
    case kPathFileAccessError:
        return "Path/File access error";
    case kPathNotFound:
        return "Path not found";
    case kObjectNotSet:
        return "Object variable or With block variable not set";
    case kCancelSelected:
        return "Cancel was selected.";
    default:
        return "Application-defined or object-defined error";
    }
}

double RoundHalfEven(double x) {
    // nearbyint rounds by the current rounding mode, which is to-nearest-even unless someone changed it;
    // do it by hand so that nothing outside can change the result.
    double f = std::floor(x);
    // floor goes towards minus infinity, so the difference is not negative for a negative x
    // either: -2.5 gives f = -3 and diff = 0.5.
    double diff = x - f;
    if (diff > 0.5) {
        return f + 1.0;
    }
    if (diff < 0.5) {
        return f;
    }
    // An exact half: f stays if it is even, else its upper neighbour is taken. 2.5 has f = 2 and
    // gives 2; -2.5 has f = -3, where fmod yields -1, and gives -2.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

namespace {

// Rounding comes before the range check, so for 16 bits 32767.4 is accepted as 32767, while
// 32767.5 rounds to 32768 and overflows.
template <class Int> Int RoundChecked(double x) {
    // NaN compares false with both limits and would slip through the range check to the cast,
    // which is undefined for it.
    if (!std::isfinite(x)) {
        throw VbError(kOverflow);
    }
    double r = RoundHalfEven(x);
    // The limits of 16-bit and 32-bit integers are exact as doubles. Those of a 64-bit type are
    // not: its maximum would round up and let a value through that does not fit.
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max())) {
        throw VbError(kOverflow);
    }
    return static_cast<Int>(r);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The power of ten of the first significant digit of an unsigned number of the grammar of TryParseDouble
// (0 for "1.5", 3 for "1E3", -2 for "0.01"); tells an overflow from an underflow.
long long DecimalMagnitude(std::string_view s) {
    size_t p = 0;
    long long intDigits = 0;
    long long leadingFractionZeros = 0;
    bool significant = false;
    for (; p < s.size() && IsDigit(s[p]); ++p) {
        // Leading zeros do not count: "007" has one integer digit here.
        if (s[p] != '0' || significant) {
            significant = true;
            ++intDigits;
        }
    }
    if (p < s.size() && s[p] == '.') {
        for (++p; p < s.size() && IsDigit(s[p]); ++p) {
            if (!significant) {
                if (s[p] == '0') {
                    ++leadingFractionZeros;
                } else {
                    significant = true;
                }
            }
        }
    }
    long long exponent = 0;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        bool negative = p < s.size() && s[p] == '-';
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
            ++p;
        }
        // The bound keeps a very long exponent from overflowing the integer; reading stops once
        // the value has reached it, which is ample to tell the sign of the magnitude.
        for (; p < s.size() && IsDigit(s[p]) && exponent < 1000000000; ++p) {
            exponent = exponent * 10 + (s[p] - '0');
        }
        exponent = negative ? -exponent : exponent;
    }
    // For "0.01E5" one zero follows the point, so the magnitude is -(1 + 1) = -2, and with the
    // exponent 3.
    long long magnitude = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
    return magnitude + exponent;
}

} // namespace

std::int16_t CInt(double x) {
    return RoundChecked<std::int16_t>(x);
}
std::int32_t CLng(double x) {
    return RoundChecked<std::int32_t>(x);
}
std::int16_t CInt(std::string_view text) {
    return CInt(CDbl(text));
}
std::int32_t CLng(std::string_view text) {
    return CLng(CDbl(text));
}

// The parameter is wider than the result so that a sum such as 32767 + 1 arrives whole and is
// refused instead of wrapping.
std::int16_t ToInt16(long long value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw VbError(kOverflow);
    }
    return static_cast<std::int16_t>(value);
}

// Trims, walks the grammar, then lets from_chars convert. `out` is written just before returning
// true, so a refusal or an error leaves it alone. An overflow such as "1E400" throws instead of
// returning false.
bool TryParseDouble(std::string_view text, double& out) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsBlankOrTab(text[b])) {
        ++b;
    }
    while (e > b && IsBlankOrTab(text[e - 1])) {
        --e;
    }
    std::string_view s = text.substr(b, e - b);
    bool negative = false;
    size_t p = 0;
    // The sign is taken off here because from_chars accepts no leading plus; a minus is applied to
    // the result at the end.
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        negative = s[p] == '-';
        ++p;
    }
    // Check the grammar ourselves: from_chars would also take "inf", "nan" and hexadecimal floats.
    size_t start = p;
    size_t digits = 0;
    while (p < s.size() && IsDigit(s[p])) {
        ++p;
        ++digits;
    }
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && IsDigit(s[p])) {
            ++p;
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass, while "." and
    // a lone sign do not.
    if (digits == 0) {
        return false;
    }
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
            ++p;
        }
        size_t expDigits = 0;
        while (p < s.size() && IsDigit(s[p])) {
            ++p;
            ++expDigits;
        }
        // "1E" is refused as a whole; from_chars alone would read the 1 and stop before the E.
        if (expDigits == 0) {
            return false;
        }
    }
    if (p != s.size()) {
        return false;
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large is an overflow; too small rounds to 0 as the runtime does.
        if (DecimalMagnitude(s.substr(start)) > 0) {
            throw VbError(kOverflow);
        }
        value = 0.0;
    } else if (ec != std::errc() || ptr != s.data() + s.size()) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

double CDbl(std::string_view text) {
    double value = 0.0;
    if (!TryParseDouble(text, value)) {
        throw VbError(kTypeMismatch);
    }
    return value;
}

// The words are compared on a trimmed copy, but the number is parsed from the original text, as
// CDbl trims for itself. Nothing is rounded, so "0.1" is true.
std::int16_t CBool(std::string_view text) {
    std::string t = UCaseAscii(Trim(text));
    if (t == "TRUE") {
        return kTrue;
    }
    if (t == "FALSE") {
        return kFalse;
    }
    return Flag(CDbl(text) != 0.0);
}

// Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 comes out as "0.3".
std::string FormatNumber(double x) {
    if (x == 0.0) {
        return "0"; // also for -0
    }
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    if (ec != std::errc()) {
        return std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "Inf");
    }
    std::string s(buf, ptr);
    if (size_t ePos = s.find('e'); ePos != std::string::npos) {
        s[ePos] = 'E';
    }
    return s;
}

std::string LTrim(std::string_view text) {
    // For a text of spaces alone the search gives npos, which substr would answer with an
    // exception.
    size_t b = text.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
    size_t e = text.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string Trim(std::string_view text) {
    return LTrim(RTrim(text));
}

// Comparing byte ranges, not calling toupper, keeps the locale out and leaves the bytes of
// accented letters untouched.
std::string UCaseAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

std::string LCaseAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

std::string Mid(std::string_view text, long long start, long long length) {
    if (start < 1 || length < 0) {
        throw VbError(kInvalidProcedureCall);
    }
    auto from = static_cast<unsigned long long>(start - 1);
    // The comparison is made before narrowing to size_t, so a huge start cannot wrap into the
    // text.
    if (from >= text.size()) {
        return {};
    }
    // substr clips the length at the end: Mid("abc", 2, 10) is "bc".
    return std::string(text.substr(static_cast<size_t>(from), static_cast<size_t>(length)));
}

} // namespace veltro::vb
