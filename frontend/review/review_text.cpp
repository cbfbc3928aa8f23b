/*
 * Splits record lines and lists into cells and converts single values, keeping no state between
 * calls.
 */
#include "frontend/review/review_text.h"

#include "platform/text/vb_values.h"

#include <algorithm>

namespace veltro::review_text {

// The segments point into `text`, whose buffer must outlive them; "a,,b" gives "a", "" and "b".
std::vector<std::string_view> Cells(std::string_view text, char delimiter) {
    std::vector<std::string_view> cells;
    size_t begin = 0;
    for (;;) {
        const size_t at = text.find(delimiter, begin);
        if (at == std::string_view::npos) {
            cells.push_back(text.substr(begin));
            return cells;
        }
        cells.push_back(text.substr(begin, at - begin));
        begin = at + 1;
    }
}

std::vector<std::string> ListItems(std::string_view text, char delimiter) {
    std::vector<std::string> items;
    // Cells would give one empty segment here, not none.
    if (text.empty()) {
        return items;
    }
    for (std::string_view cell : Cells(text, delimiter)) {
        items.emplace_back(cell);
    }
    return items;
}

bool IsReportHeader(std::string_view line) {
    // substr stops at the end, so a shorter line just compares unequal.
    return line.substr(0, 7) == "Linkage";
}

bool ReadWhole(std::string_view text, std::int32_t& out) {
    try {
        // When CLng throws, `out` keeps its former value; open2views is then left with ID 0.
        out = vb::CLng(vb::Trim(text));
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

std::string CleanValue(std::string_view value) {
    std::string out(value);
    // Replaced one for one: CR LF becomes two blanks.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return out;
}

} // namespace veltro::review_text
