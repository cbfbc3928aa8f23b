#pragma once

#include "frontend/writers/export_review.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The pairs an export takes (chosen by the export statuses of the options) and the small text and list
// routines the writers share. Lists follow the program's shape: one entry per item, then one spare entry
// (0 or empty) that ends the merges of the writers.
namespace veltro::exports {

// The selected pairs, in the review's current order; every list has count() + 1 entries.
struct SelectedPairs {
    std::vector<std::int32_t> recordNo1{0}, recordNo2{0};
    // recordNo1 / recordNo2 sorted ascending, the spare 0 last.
    std::vector<std::int32_t> sortedRecordNo1{0}, sortedRecordNo2{0};
    std::vector<std::string> scoreText{""}, linkageIDText{""}, statusText{""}, classText{""};
    // Set ID of the first and of the second record line (filled by getdupSubset only).
    std::vector<std::string> setIDText1{""}, setIDText2{""};

    std::int32_t count() const { return static_cast<std::int32_t>(recordNo1.size()) - 1; }
};

// True when the export statuses of gOptions take a pair of this status: all three set take every pair;
// otherwise status 1, 2 or 3 with its option set.
bool IsSelected(std::int16_t status);
// The number of pairs the export statuses select.
std::int32_t getSelectSize(const ExportReview& review);
// The selected pairs' record numbers, score, linkage ID, status and class.
SelectedPairs getSubset(const ExportReview& review);
// getSubset with the Set IDs of both record lines.
SelectedPairs getdupSubset(const ExportReview& review);

// The export delimiter of gOptions as a character.
char ExportDelimiter();

// Appends the chosen fields of a delimited line, taken by their 1-based numbers in the order given (empty
// for a field the line does not have). A line without the delimiter is one field. The views point into
// `line`.
void AppendDelimitedValues(std::string_view line, std::span<const std::int16_t> fieldNos,
                           std::string_view delimiter, std::vector<std::string_view>& values);
// Appends the chosen fields of a fixed-width line: `lengths[i]` characters from the 1-based `starts[i]`,
// fewer when the line ends inside the field, none past its end; blanks kept.
void AppendFixedWidthValues(std::string_view line, std::span<const std::int16_t> starts,
                            std::span<const std::int16_t> lengths, std::vector<std::string_view>& values);
// Appends values[order[0]], D, values[order[1]], ... to `out` (an order past the values gives an empty
// value).
void AppendInOrder(std::span<const std::string_view> values, std::span<const std::int16_t> order, char d,
                   std::string& out);

// The chosen fields of a delimited line joined by the export delimiter; `fieldNos` ends with a spare entry.
// `fieldFlags` is accepted for the callers' sake and not read.
std::string getLine(std::string_view line, std::span<const std::int16_t> fieldFlags,
                    std::span<const std::int16_t> fieldNos, std::string_view delimiter);
// The chosen fields of a fixed-width line joined by the export delimiter; both lists end with a spare entry.
std::string getfwline(std::string_view line, std::span<const std::int16_t> fieldStarts,
                      std::span<const std::int16_t> fieldLengths);
// The values of a delimited line put into `order` (its last entry spare), joined by the delimiter.
std::string reorderFields(std::string_view line, std::span<const std::int16_t> order,
                          std::string_view delimiter);
// The index of an entry equal to `value` among the ascending entries before the spare last one, or -1.
std::int32_t binarySearch(std::span<const std::int32_t> values, std::int32_t value);
// The number of delimiters in the line.
std::int16_t getCols(std::string_view line, std::string_view delimiter);

} // namespace veltro::exports
