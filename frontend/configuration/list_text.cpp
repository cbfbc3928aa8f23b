/*
 * Splits settings texts at a separator, gives access to single parts and joins them again.
 * Splitting a text and joining its parts with the same separator gives back the same text.
 */
#include "frontend/configuration/list_text.h"

namespace veltro {

std::vector<std::string> SplitList(std::string_view text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) {
        return parts;
    }
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

const std::string& PartAt(const std::vector<std::string>& parts, int i) {
    // Static, so that the reference returned for a missing part stays valid after the call.
    static const std::string kEmpty;
    return i >= 0 && static_cast<size_t>(i) < parts.size() ? parts[static_cast<size_t>(i)] : kEmpty;
}

// A single empty part joins to the empty text, which SplitList turns into no part.
std::string JoinList(const std::vector<std::string>& parts, char separator) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += parts[i];
    }
    return joined;
}

} // namespace veltro
