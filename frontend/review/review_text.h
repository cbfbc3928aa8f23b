#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers the review's readers share: cells of a record line, list items, numbers as the
// review reads them.
namespace veltro::review_text {

// The segments of `text` between `delimiter` characters; the text after the last one is the last segment.
// An empty text gives one empty segment.
std::vector<std::string_view> Cells(std::string_view text, char delimiter);
// Comma-joined list items, as SplitText gives them: none for an empty text.
std::vector<std::string> ListItems(std::string_view text, char delimiter = ',');
// The line begins with "Linkage" (case counts): the column header of a report.
bool IsReportHeader(std::string_view line);
// A whole number read from a line whose surrounding blanks are ignored; false when it is none.
bool ReadWhole(std::string_view text, std::int32_t& out);
// Every TAB, CR and LF of a value becomes a blank, so that a record line keeps its cells.
std::string CleanValue(std::string_view value);

} // namespace veltro::review_text
