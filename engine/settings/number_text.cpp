/*
 * Turns the start of a text into a number by skipping blanks, taking off the sign and converting
 * what follows. Neither conversion reports failure, so a caller cannot tell a text without a
 * number from a real zero. Doubles go through std::from_chars, which ignores the locale; integers
 * are summed digit by digit.
 */
#include "engine/settings/number_text.h"

#include <charconv>
#include <limits>

namespace corvane {

namespace {

std::string_view SkipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    return text.substr(i);
}

} // namespace

double ParseDoublePrefix(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
        // from_chars takes a minus sign itself, so without this test "--5" would come out as 5 and
        // "+-5" as -5.
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            return 0.0;
        }
    }
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) {
        return 0.0;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the standard conversion gives infinity or 0.
        bool tiny = false;
        // from_chars leaves value unchanged here, so the exponent's sign picks the result: 1e400
        // gives infinity, 1e-400 gives 0.
        for (const char* p = text.data(); p < result.ptr; ++p) {
            if (*p == 'e' || *p == 'E') {
                tiny = p + 1 < result.ptr && p[1] == '-';
                break;
            }
        }
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::int32_t ParseIntPrefix(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // 64 bits hold the step that passes the limit: value is at most 2147483647 before it is
    // multiplied by 10.
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        // The text -2147483648 also ends here, as 2147483648 exceeds the maximum, and the minimum
        // returned is its exact value.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            // Out of range: saturate rather than wrap.
            return negative ? std::numeric_limits<std::int32_t>::min()
                            : std::numeric_limits<std::int32_t>::max();
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace corvane
