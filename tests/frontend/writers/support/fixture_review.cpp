/*
 * Keeps one status and two record lines per pair, the File 1 line at 2i and the File 2 line at 2i
 * + 1. The sorting methods work out one number per pair and hand the list to Sort, which moves
 * statuses and lines together so that they stay matched. numDisplayed_ limits how many leading
 * pairs move, colSort_ holds the sort state of the grid columns, and calls_ records sorts and
 * redraws for calls() to return.
 */
#include "tests/frontend/writers/support/fixture_review.h"

#include "frontend/core/options.h"

#include <algorithm>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace veltro::test_support {

namespace {

// An empty part between two separators is kept, but a trailing one is lost: "a,b," split at the
// comma gives a and b. FromText therefore gets no extra row from a final line break.
std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, at)) {
        parts.push_back(part);
    }
    return parts;
}

std::int64_t Number(std::string_view text) {
    return exports::WholeNumber(text);
}

} // namespace

FixtureReview::FixtureReview(std::vector<std::string> names, std::vector<std::int16_t> statuses,
                             std::vector<std::string> lines)
    : names_(std::move(names)), statuses_(std::move(statuses)), lines_(std::move(lines)) {
    if (lines_.size() != 2 * statuses_.size()) {
        throw std::invalid_argument("two record lines a pair");
    }
    // Entry 0 is the status column, so the list is one longer than the names. -1 means not sorted;
    // the 0 on column 1 means ascending by linkage ID.
    colSort_.assign(names_.size() + 1, -1);
    colSort_[1] = 0;
    numDisplayed_ = numPairs();
}

FixtureReview FixtureReview::FromText(const std::string& text) {
    std::vector<std::string> rows = Split(text, '\n');
    for (std::string& row : rows) {
        if (!row.empty() && row.back() == '\r') {
            row.pop_back();
        }
    }
    std::vector<std::int16_t> statuses;
    std::vector<std::string> lines;
    // Takes a pair only when all three of its rows are there; an incomplete group at the end is
    // dropped.
    for (size_t r = 1; r + 2 < rows.size(); r += 3) {
        statuses.push_back(static_cast<std::int16_t>(std::stoi(rows[r])));
        lines.push_back(rows[r + 1]);
        lines.push_back(rows[r + 2]);
    }
    return FixtureReview(rows.empty() ? std::vector<std::string>() : Split(rows[0], '\t'),
                         std::move(statuses), std::move(lines));
}

std::string FixtureReview::ToText() const {
    std::string out;
    for (size_t c = 0; c < names_.size(); ++c) {
        out += (c > 0 ? "\t" : "") + names_[c];
    }
    out += '\n';
    for (size_t i = 0; i < statuses_.size(); ++i) {
        out += std::to_string(statuses_[i]) + '\n' + lines_[2 * i] + '\n' + lines_[2 * i + 1] + '\n';
    }
    return out;
}

void FixtureReview::Sort(const std::vector<std::int64_t>& keys, std::int16_t dir) {
    const size_t n = static_cast<size_t>(numDisplayed_);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto id = [&](size_t i) { return Number(exports::LineValue(lines_[2 * i + 1], 0)); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (keys[a] != keys[b]) {
            return dir == 1 ? keys[a] < keys[b] : keys[a] > keys[b];
        }
        // Ties rise by linkage ID in both directions: keys 2, 1, 2 for IDs 1, 2, 3 with dir 0 give
        // the order 1, 3, 2.
        return id(a) < id(b);
    });
    std::vector<std::int16_t> statuses(statuses_);
    std::vector<std::string> lines(lines_);
    for (size_t p = 0; p < n; ++p) {
        statuses[p] = statuses_[order[p]];
        lines[2 * p] = lines_[2 * order[p]];
        lines[2 * p + 1] = lines_[2 * order[p] + 1];
    }
    statuses_ = std::move(statuses);
    lines_ = std::move(lines);
}

void FixtureReview::sortByKey(std::int16_t dir) {
    calls_.push_back("sortByKey(" + std::to_string(dir) + ")");
    std::vector<std::int64_t> keys(statuses_.begin(), statuses_.end());
    Sort(keys, dir);
}

void FixtureReview::sortAndRedraw(std::int16_t dir) {
    sortByKey(dir);
    redrawVisible();
}

void FixtureReview::sortPairs(std::int16_t key, std::int16_t dir) {
    calls_.push_back("sortPairs(" + std::to_string(key) + "," + std::to_string(dir) + ")");
    // While only uncertain pairs are shown the count stays as it is, so the hidden pairs behind
    // them do not move.
    if (!uncertainOnly_) {
        numDisplayed_ = numPairs();
    }
    const bool byFile1 = gOptions.sortfile1() == -1;
    std::vector<std::int64_t> keys;
    for (std::int32_t i = 0; i < numPairs(); ++i) {
        keys.push_back(
            Number(exports::LineValue(lines_[static_cast<size_t>(2 * i + (byFile1 ? 0 : 1))], key)));
    }
    Sort(keys, dir);
    redrawVisible();
}

void FixtureReview::ResetColumns() {
    std::fill(colSort_.begin(), colSort_.end(), std::int16_t(-1));
}

void FixtureReview::sortColumn(std::int32_t col) {
    calls_.push_back("sortColumn(" + std::to_string(col) + ")");
    // Read before ResetColumns wipes it, since the old state decides the new direction.
    const std::int16_t before = colSort_.at(static_cast<size_t>(col));
    ResetColumns();
    std::int16_t after = 0;
    if (col == 0) {
        after = before >= 1 ? 0 : 1;
        sortAndRedraw(after == 1 ? 1 : 0);
    } else {
        const int k = col - 1;
        if (k == 0 || k == 2) {
            // These two columns store 0 after an ascending sort and 1 after a descending one, the
            // opposite of the other columns.
            const bool ascending = before == -1 || before == 1;
            sortPairs(0, ascending ? 1 : 0);
            after = ascending ? 0 : 1;
        } else {
            // Turns the grid column into the value's place on the line. With six columns, grid
            // column 2 reads value 4 and grid column 4 reads value 1.
            const int cell = k == 1 ? numCols() - 2 : k - 2;
            const bool ascending = before < 1;
            sortPairs(static_cast<std::int16_t>(cell), ascending ? 1 : 0);
            after = ascending ? 1 : 0;
        }
    }
    colSort_.at(static_cast<size_t>(col)) = after;
}

void FixtureReview::markStatusSortedAscending() {
    calls_.push_back("markStatus");
    colSort_.at(0) = 1;
}

void FixtureReview::ShowUncertainOnly() {
    uncertainOnly_ = true;
    // Widens the sort to all pairs, then narrows the count to those of status 3: 1, 3, 2, 3
    // becomes 3, 3, 2, 1 with 2 displayed. This relies on no status being above 3.
    numDisplayed_ = numPairs();
    sortByKey(0);
    numDisplayed_ =
        static_cast<std::int32_t>(std::count(statuses_.begin(), statuses_.end(), std::int16_t(3)));
    calls_.clear();
}

std::vector<std::string> FixtureReview::Column(int k) const {
    std::vector<std::string> values;
    for (size_t i = 0; i < statuses_.size(); ++i) {
        values.emplace_back(exports::LineValue(lines_[2 * i + 1], k));
    }
    return values;
}

const std::string& FixtureReview::LineOf(std::int32_t id, bool second) const {
    for (size_t i = 0; i < statuses_.size(); ++i) {
        if (Number(exports::LineValue(lines_[2 * i + 1], 0)) == id) {
            // The reference points into lines_, so it must not be used after a sort, which
            // replaces that list.
            return lines_[2 * i + (second ? 1 : 0)];
        }
    }
    throw std::out_of_range("no pair with that linkage ID");
}

} // namespace veltro::test_support
