/*
 * Picks the review pairs that the export options select and supplies the text helpers that cut and
 * join record values. Subset counts the selected pairs, sizes its lists to that count plus a spare
 * entry, and fills them from each pair's two TAB-separated lines through LineValue and
 * WholeNumber. The Append functions gather values from data file lines as views and write them out
 * in a given order. Those views point into the caller's line, so they must be used before that
 * text changes. Many lists here end with a spare entry, which Used and binarySearch leave out.
 */
#include "frontend/writers/status_selection.h"

#include "frontend/core/options.h"
#include <algorithm>
#include <charconv>

namespace veltro::exports {

// Steps over k TABs and returns the text up to the next one, as a view into `line`. For the values
// 12, 3, 45 and k = 2, start moves 0, 3, 5 and the result is 45. Too few TABs give an empty view.
std::string_view LineValue(std::string_view line, int k) {
    size_t start = 0;
    for (int i = 0; i < k; ++i) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            return {};
        }
        start = tab + 1;
    }
    const size_t end = line.find('\t', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Yields 0 for whatever is not entirely a 32-bit whole number once outer spaces are gone: " 45 "
// gives 45, but "4.5", "+4", an empty text and an overflowing number give 0. Callers cannot tell
// these from a real 0.
std::int32_t WholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

bool IsSelected(std::int16_t status) {
    const bool t = gOptions.tMatch() == 1, f = gOptions.fmatch() == 1, u = gOptions.umatch() == 1;
    // With all three options on, even a status outside 1 to 3 is taken; otherwise such a status is
    // never selected.
    if (t && f && u) {
        return true;
    }
    return (status == 1 && t) || (status == 2 && f) || (status == 3 && u);
}

std::int32_t getSelectSize(const ExportReview& review) {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < review.numPairs(); ++i) {
        count += IsSelected(review.pairStatus(i)) ? 1 : 0;
    }
    return count;
}

namespace {

SelectedPairs Subset(const ExportReview& review, bool withSetIds) {
    // The fill loop below applies the same IsSelected test, so k ends at n and cannot run past the
    // lists.
    const std::int32_t n = getSelectSize(review);
    const size_t size = static_cast<size_t>(n) + 1;
    SelectedPairs s;
    s.recordNo1.assign(size, 0);
    s.recordNo2.assign(size, 0);
    s.scoreText.assign(size, {});
    s.linkageIDText.assign(size, {});
    s.statusText.assign(size, {});
    s.classText.assign(size, {});
    if (withSetIds) {
        s.setIDText1.assign(size, {});
        s.setIDText2.assign(size, {});
    }
    const int cols = review.numCols();
    size_t k = 0;
    for (std::int32_t i = 0; i < review.numPairs(); ++i) {
        const std::int16_t status = review.pairStatus(i);
        if (!IsSelected(status)) {
            continue;
        }
        const std::string& first = review.pairLine(2 * i);
        const std::string& second = review.pairLine(2 * i + 1);
        s.recordNo1[k] = WholeNumber(LineValue(first, 2));
        s.recordNo2[k] = WholeNumber(LineValue(second, 2));
        // Score and class are the last two columns, so they are found from the column count; both
        // are read from the pair's second line.
        s.scoreText[k] = LineValue(second, cols - 1);
        s.linkageIDText[k] = LineValue(second, 0);
        s.statusText[k] = std::to_string(status);
        s.classText[k] = LineValue(second, cols - 2);
        if (withSetIds) {
            s.setIDText1[k] = LineValue(first, 1);
            s.setIDText2[k] = LineValue(second, 1);
        }
        ++k;
    }
    // Sorted copies are searched by number, while the unsorted lists keep matching indexes across
    // all columns of the selection.
    s.sortedRecordNo1 = s.recordNo1;
    s.sortedRecordNo2 = s.recordNo2;
    // Equal numbers are alike, so any ascending sort gives the lists the shared quicksort gives.
    std::sort(s.sortedRecordNo1.begin(), s.sortedRecordNo1.begin() + n);
    // Sorting stops before the spare entry, so its 0 stays last where binarySearch expects to skip
    // it.
    std::sort(s.sortedRecordNo2.begin(), s.sortedRecordNo2.begin() + n);
    return s;
}

} // namespace

SelectedPairs getSubset(const ExportReview& review) {
    return Subset(review, false);
}

SelectedPairs getdupSubset(const ExportReview& review) {
    return Subset(review, true);
}

char ExportDelimiter() {
    return static_cast<char>(gOptions.delimiter());
}

// Splits the whole line first, then picks by 1-based number. For "a,,c" and numbers 3, 4, 2 it
// appends "c" and two empty values, so each requested field adds exactly one value.
void AppendDelimitedValues(std::string_view line, std::span<const std::int16_t> fieldNos,
                           std::string_view delimiter, std::vector<std::string_view>& values) {
    // Fields are found by number, so a short line leaves the missing ones empty and a selection in any
    // order keeps each value under its own name.
    thread_local std::vector<std::string_view> fields;
    // The buffer is kept between calls to reuse its storage, so views of the previous line must be
    // cleared first.
    fields.clear();
    if (delimiter.empty()) {
        fields.push_back(line);
    } else {
        size_t start = 0;
        for (;;) {
            const size_t at = line.find(delimiter, start);
            if (at == std::string_view::npos) {
                fields.push_back(line.substr(start));
                break;
            }
            fields.push_back(line.substr(start, at - start));
            start = at + delimiter.size();
        }
    }
    for (const std::int16_t no : fieldNos) {
        values.push_back(no >= 1 && static_cast<size_t>(no) <= fields.size()
                             ? fields[static_cast<size_t>(no) - 1]
                             : std::string_view());
    }
}

// Cuts by 1-based start: from "ABCDEF", start 3 with length 2 gives "CD", and start 5 with length
// 4 gives "EF", since substr stops at the line's end. A start below 1 counts as 1, and a missing
// or non-positive length gives an empty value.
void AppendFixedWidthValues(std::string_view line, std::span<const std::int16_t> starts,
                            std::span<const std::int16_t> lengths, std::vector<std::string_view>& values) {
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t start = starts[i] >= 1 ? static_cast<size_t>(starts[i]) - 1 : 0;
        const size_t length = i < lengths.size() && lengths[i] > 0 ? static_cast<size_t>(lengths[i]) : 0;
        values.push_back(start < line.size() ? line.substr(start, length) : std::string_view());
    }
}

// An index outside `values` leaves its column empty but keeps the delimiter, so later columns do
// not shift: values x, y in order 1, 5, 0 with ';' give "y;;x". The text is appended to whatever
// `out` holds.
void AppendInOrder(std::span<const std::string_view> values, std::span<const std::int16_t> order, char d,
                   std::string& out) {
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0) {
            out += d;
        }
        const std::int16_t at = order[k];
        if (at >= 0 && static_cast<size_t>(at) < values.size()) {
            out += values[static_cast<size_t>(at)];
        }
    }
}

namespace {

// The used entries of a list that ends with a spare one.
template <class T> std::span<const T> Used(std::span<const T> list) {
    return list.empty() ? list : list.first(list.size() - 1);
}

std::string Joined(std::span<const std::string_view> values, char d) {
    std::string out;
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0) {
            out += d;
        }
        out += values[k];
    }
    return out;
}

} // namespace

// Only the field numbers choose the values; the flags are accepted but not read.
std::string getLine(std::string_view line, std::span<const std::int16_t> /*fieldFlags*/,
                    std::span<const std::int16_t> fieldNos, std::string_view delimiter) {
    std::vector<std::string_view> values;
    AppendDelimitedValues(line, Used(fieldNos), delimiter, values);
    return Joined(values, ExportDelimiter());
}

std::string getfwline(std::string_view line, std::span<const std::int16_t> fieldStarts,
                      std::span<const std::int16_t> fieldLengths) {
    std::vector<std::string_view> values;
    // The lengths keep their spare entry, which is harmless because the loop runs over the starts.
    AppendFixedWidthValues(line, Used(fieldStarts), fieldLengths, values);
    return Joined(values, ExportDelimiter());
}

// Here the indexes are 0-based and the result is joined with the line's own delimiter, not the
// export one. "a,b,c" with order {2, 0} and a spare entry becomes "c,a".
std::string reorderFields(std::string_view line, std::span<const std::int16_t> order,
                          std::string_view delimiter) {
    std::vector<std::string_view> values;
    if (!delimiter.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t at = line.find(delimiter, start);
            values.push_back(line.substr(start, at == std::string_view::npos ? at : at - start));
            if (at == std::string_view::npos) {
                break;
            }
            start = at + delimiter.size();
        }
    } else {
        // Without a delimiter the whole line is value 0.
        values.push_back(line);
    }
    std::string out;
    const std::span<const std::int16_t> used = Used(order);
    for (size_t k = 0; k < used.size(); ++k) {
        if (k > 0) {
            out += delimiter;
        }
        if (used[k] >= 0 && static_cast<size_t>(used[k]) < values.size()) {
            out += values[static_cast<size_t>(used[k])];
        }
    }
    return out;
}

// Needs ascending values before the spare entry. In {3, 5, 9, 0}, looking for 9 tries index 1,
// then finds it at 2, while looking for 0 gives -1. Among duplicates the index returned may be
// that of any of them.
std::int32_t binarySearch(std::span<const std::int32_t> values, std::int32_t value) {
    std::int64_t low = 0;
    // The signed type matters: an empty list gives -2 and skips the loop, where an unsigned size
    // would wrap round.
    std::int64_t high = static_cast<std::int64_t>(values.size()) - 2;
    while (low <= high) {
        const std::int64_t middle = (low + high) / 2;
        const std::int32_t v = values[static_cast<size_t>(middle)];
        if (v == value) {
            return static_cast<std::int32_t>(middle);
        }
        if (value > v) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

// Counts delimiters, not fields, so "a,b,c" gives 2.
std::int16_t getCols(std::string_view line, std::string_view delimiter) {
    if (delimiter.empty()) {
        return 0;
    }
    std::int16_t count = 0;
    for (size_t at = line.find(delimiter); at != std::string_view::npos; at = line.find(delimiter, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace veltro::exports
