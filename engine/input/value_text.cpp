/*
 * Trims text, converts dates between two digit orders, and carries date formats from the match
 * parameters into the field table. The trimmers return views, so the caller's text must outlive
 * them.
 */
#include "engine/input/value_text.h"

#include "engine/settings/engine_settings.h"

namespace corvane {

namespace {
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

std::string_view TrimLeft(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && IsWhiteSpace(text[first])) {
        ++first;
    }
    return text.substr(first);
}

std::string_view TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsWhiteSpace(text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

std::string_view Trimmed(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

std::string NormalizeDate(std::string_view value, std::int32_t format) {
    if (format != 1 || value.size() < 8) {
        return std::string(value);
    }
    std::string swapped(value.substr(4, 4));
    // For "12312020" this joins "2020" and "1231" into "20201231".
    swapped.append(value.substr(0, 4));
    return swapped;
}

std::string DenormalizeDate(std::string_view value, std::int32_t format) {
    // Swapping the halves of eight characters twice restores them, so one function serves both
    // directions.
    return NormalizeDate(value, format);
}

std::string PadSpaces(std::int32_t n) {
    return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' ');
}

void CopyDateFormats() {
    EngineSettings& s = Settings();
    for (int i = 0; i < s.numLinkFields && i < kMaxLinkFields; ++i) {
        // Linking fields follow the blocking-only ones in the table: with 3 of those,
        // matchParams[2] belongs to fields[5].
        const int k = s.numBlockingOnlyFields + i;
        if (k < 0 || k >= kMaxFields) {
            continue;
        }
        s.fields[k].dateFormat = s.matchParams[i].dateFormat;
        if (s.deduplicating == 0) {
            s.fields[k].dateFormat0 = s.matchParams[i].dateFormat0;
        }
    }
}

} // namespace corvane
