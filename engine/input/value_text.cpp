#include "engine/input/value_text.h"

#include "engine/settings/engine_settings.h"

namespace corvane {

namespace {
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
}

std::string_view TrimLeft(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

std::string_view TrimRight(std::string_view text) {
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return last == std::string_view::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

std::string_view Trimmed(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

std::string NormalizeDate(std::string_view value, std::int32_t format) {
    if (format != 1 || value.size() < 8) {
        return std::string(value);
    }
    std::string swapped(value.substr(4, 4));
    swapped.append(value.substr(0, 4));
    return swapped;
}

std::string DenormalizeDate(std::string_view value, std::int32_t format) {
    return NormalizeDate(value, format);
}

std::string PadSpaces(std::int32_t n) {
    return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' ');
}

void CopyDateFormats() {
    EngineSettings& s = Settings();
    for (int i = 0; i < s.numLinkFields && i < kMaxLinkFields; ++i) {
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
