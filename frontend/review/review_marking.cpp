// Marking, the display switch, paging, sorting, finding and the summary counts of a review.
#include "frontend/core/display_text.h"
#include "frontend/core/options.h"
#include "frontend/core/sorting.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_text.h"
#include "frontend/review/value_marks.h"
#include "platform/text/shown_text.h"
#include "platform/text/vb_values.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>
#include <utility>

namespace veltro {

namespace {

using review_text::Cells;

// Cell `key` of a record line, trimmed; "" when the line has fewer cells.
std::string CellOf(std::string_view line, size_t key) {
    const auto cells = Cells(line, '\t');
    return key < cells.size() ? vb::Trim(cells[key]) : std::string();
}

// The linkage ID of a line (cell 0); false when it is not a number.
bool IdOf(std::string_view line, std::int32_t& id) {
    return review_text::ReadWhole(CellOf(line, 0), id);
}

} // namespace

// One review serves the whole program. It is made at the first call and lives until the program
// ends, so references to it stay valid.
ReviewState& TheReview() {
    static ReviewState review;
    return review;
}

// Bounds are typed by the user, so the locale's own notation comes first: 0,85 is 0.85 where the
// comma is the decimal sign. Text the locale refuses gets a second try with TryParseDouble.
bool ParseScoreBound(std::string_view text, double& value) {
    bool ok = false;
    const double local = QLocale().toDouble(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed(), &ok);
    if (ok) {
        value = local;
        return true;
    }
    return vb::TryParseDouble(text, value);
}

// --- Columns ------------------------------------------------------------------------------------------

int ReviewState::locateCol(std::string_view name) const {
    // Trims the stored name but not the one passed in, so callers have to pass it trimmed. Case
    // counts, and of two equal names the first is found.
    for (int k = 0; k < numCols && static_cast<size_t>(k) < colName.size(); ++k) {
        if (vb::Trim(colName[static_cast<size_t>(k)]) == name) {
            return k;
        }
    }
    return -1;
}

int ReviewState::locateName(std::string_view name) const {
    // headerText[0] belongs to the status column, so the search begins at slot 1. The result
    // counts from 0 without that column; add 1 for the grid column.
    for (int i = 0; i < numCols && static_cast<size_t>(i) + 1 < headerText.size(); ++i) {
        if (vb::Trim(headerText[static_cast<size_t>(i) + 1]) == name) {
            return i;
        }
    }
    return -1;
}

std::string ReviewState::formatValue(int col, std::string_view value) const {
    // A column without a format entry is formatted with code 0.
    const std::int16_t code =
        col >= 0 && static_cast<size_t>(col) < colFormat.size() ? colFormat[static_cast<size_t>(col)] : 0;
    return FormatValue(code, value);
}

// Takes a line index over the whole review, not a row of the page. Grid column 0, the status, and
// a line outside pairLines give an empty text.
std::string ReviewState::cellText(std::int32_t lineIndex, int gridCol) const {
    if (lineIndex < 0 || static_cast<size_t>(lineIndex) >= pairLines.size() || gridCol < 1) {
        return {};
    }
    for (int k = 0; k < numCols; ++k) {
        // colIndex holds the 0-based place of each review column, so the grid column is searched
        // for backwards. If colIndex[3] is 0, grid column 1 shows review column 3, which is cell 1
        // of the line.
        if (colIndex[static_cast<size_t>(k)] + 1 == gridCol) {
            // Review column 0 is the last cell (Score), 1 the one before (Class), k >= 2 cell k - 2.
            const size_t cell = k == 0   ? static_cast<size_t>(numCols) - 1
                                : k == 1 ? static_cast<size_t>(numCols) - 2
                                         : static_cast<size_t>(k) - 2;
            return formatValue(k, CellOf(pairLines[static_cast<size_t>(lineIndex)], cell));
        }
    }
    return {};
}

// Brings header texts, widths and sort marks in line with a changed colIndex or colHide. It relies
// on headerText still showing the former arrangement on entry: the old headers tell which column
// each grid width and sort state belongs to. Returns the new grid widths, the status column's
// first.
std::vector<std::int32_t> ReviewState::refreshform(std::span<const std::int32_t> gridWidths) {
    const auto cols = static_cast<size_t>(std::max<std::int16_t>(numCols, 0));
    std::vector<std::string> oldHeader(cols);
    for (size_t i = 0; i < cols; ++i) {
        oldHeader[i] = headerText[i + 1];
        const int k = locateCol(vb::Trim(oldHeader[i]));
        // A width of 0 is a hidden column. Storing it would lose the width the column should have
        // when it is shown again.
        if (i + 1 < gridWidths.size() && gridWidths[i + 1] != 0 && k >= 0) {
            colWidth[static_cast<size_t>(k)] = static_cast<std::int16_t>(gridWidths[i + 1]);
        }
    }
    // Slot 0 keeps the status column's width; the loop below overwrites the slots of the review
    // columns.
    std::vector<std::int32_t> widths(cols + 1, statusColWidth);
    for (size_t k = 0; k < cols; ++k) {
        const auto g = static_cast<size_t>(colIndex[k]) + 1;
        if (g < headerText.size()) {
            headerText[g] = colName[k];
            widths[g] = colHide[k] ? 0 : colWidth[k];
        }
    }
    // The pictures are copied before they are cleared, since the sorted column's picture is looked
    // up under its old position below. The status column's picture in slot 0 is kept.
    const std::vector<SortPicture> oldPicture = headerPicture;
    std::fill(headerPicture.begin() + 1, headerPicture.end(), SortPicture::None);
    size_t sorted = 0;
    for (size_t c = 1; c <= cols; ++c) {
        // 0 and 1 are the two sorted states. The search ends at the first such column, because
        // sortColumn leaves a single one sorted.
        if (colSort[c] != 0 && colSort[c] != 1) {
            continue;
        }
        const std::string h = vb::Trim(oldHeader[c - 1]);
        // headerText already has the new order, so this gives the new place of the column found
        // under its old header.
        const int place = locateName(h);
        const int k = locateCol(h);
        if (place >= 0) {
            sorted = static_cast<size_t>(place) + 1;
            if (k >= 0 && !colHide[static_cast<size_t>(k)]) {
                // The picture moves with its column: Display All leaves the Score column a state whose
                // picture the state alone does not tell. A column shown again takes its state's picture.
                headerPicture[sorted] = c < oldPicture.size() && oldPicture[c] != SortPicture::None
                                            ? oldPicture[c]
                                            : statePicture(sorted, colSort[c]);
            }
            // The state moves along even for a hidden column, so that its picture can be derived
            // again when the column is shown.
            colSort[sorted] = colSort[c];
        }
        break;
    }
    for (size_t c = 1; c <= cols; ++c) {
        if (c != sorted) {
            colSort[c] = -1;
        }
    }
    colIndex2 = colIndex;
    return widths;
}

// --- Display and paging -------------------------------------------------------------------------------

std::int32_t ReviewState::lineBase() const {
    return 2 * shownPage() * pageSize;
}

std::int32_t ReviewState::pairOfRow(std::int32_t row) const {
    // Grid rows count from 1, so rows 1 and 2 are the page's first pair. With 200 lines before the
    // page, row 4 belongs to pair 100 + 1 = 101.
    return lineBase() / 2 + (row - 1) / 2;
}

std::int32_t ReviewState::displayedPairsInGrid() const {
    if (!uncertainOnly) {
        return numPagePairs;
    }
    // The last page may be short: of 120 uncertain pairs at 50 a page, page 2 shows 20. The clamp
    // gives 0 rather than a negative count for a page past the end.
    return std::clamp(numDisplayed - uncertainPage * pageSize, 0, pageSize);
}

bool ReviewState::turnUncertainPage(std::int32_t page) {
    // The page already shown is refused too, so true means that the display has to change.
    if (page == uncertainPage || page < 0 || page > lastPageOf(numDisplayed)) {
        return false;
    }
    uncertainPage = static_cast<std::int16_t>(page);
    return true;
}

// The uncertain-only display turns uncertainPage and leaves curPage and numPagePairs as they are.
// Each display thus keeps its own place.
bool ReviewState::nextPage() {
    if (uncertainOnly) {
        return turnUncertainPage(uncertainPage + 1);
    }
    if (curPage >= lastPage) {
        return false;
    }
    ++curPage;
    // Pages count from 0 and the last alone can be short: 120 pairs at 50 a page have last page 2
    // with 120 - 100 = 20 pairs.
    if (curPage == lastPage) {
        numPagePairs = numPairs - pageSize * curPage;
    }
    return true;
}

bool ReviewState::previousPage() {
    if (uncertainOnly) {
        return turnUncertainPage(uncertainPage - 1);
    }
    if (curPage <= 0) {
        return false;
    }
    --curPage;
    // A page with another one after it is full.
    numPagePairs = pageSize;
    return true;
}

bool ReviewState::lastPageTurn() {
    if (uncertainOnly) {
        return turnUncertainPage(lastPageOf(numDisplayed));
    }
    if (curPage >= lastPage) {
        return false;
    }
    curPage = lastPage;
    numPagePairs = numPairs - pageSize * lastPage;
    return true;
}

bool ReviewState::firstPage() {
    if (uncertainOnly) {
        return turnUncertainPage(0);
    }
    if (curPage <= 0) {
        return false;
    }
    numPagePairs = pageSize;
    curPage = 0;
    return true;
}

void ReviewState::displayPMatch() {
    // All pairs take part, so that the front holds every uncertain pair even when statuses of pairs
    // outside an earlier uncertain-only display changed since.
    numDisplayed = numPairs;
    // Direction 0 sorts the statuses descending. Uncertain is 3, the highest code, so those pairs
    // come first: 1, 3, 2, 3 becomes 3, 3, 2, 1, and the count taken next, 2, is exactly the front
    // part to display.
    sortByKey(0);
    numDisplayed = numuncertain();
    uncertainOnly = true;
    uncertainPage = 0;
    std::fill(colSort.begin(), colSort.end(), std::int16_t{-1});
    std::fill(headerPicture.begin(), headerPicture.end(), SortPicture::None);
}

void ReviewState::displayAll() {
    uncertainOnly = false;
    numDisplayed = numPairs;
    size_t score = 0;
    for (size_t c = 0; c < headerText.size(); ++c) {
        if (headerText[c] == "Score") {
            score = c;
        }
    }
    std::fill(colSort.begin(), colSort.end(), std::int16_t{-1});
    std::fill(headerPicture.begin(), headerPicture.end(), SortPicture::None);
    if (score < headerPicture.size()) {
        headerPicture[score] = sortPicture(score, true);
        colSort[score] = 1;
    }
    // Cell 0 is the Link ID, so the pairs return to ascending linkage order. uncertainOnly has to
    // be false by now, because sortPairs restricts itself to the displayed front part while it is
    // set.
    sortPairs(0, 1);
}

// --- Marking ------------------------------------------------------------------------------------------

bool ReviewState::cycleStatusAtRow(std::int32_t row) {
    // The even rows, the File 2 rows of the pairs, are the ones that react. Rows below the page's
    // last pair are refused.
    if (row < 2 || row % 2 != 0 || row > 2 * displayedPairsInGrid()) {
        return false;
    }
    const std::int32_t p = pairOfRow(row);
    if (p < 0 || p >= numPairs) {
        return false;
    }
    std::int16_t& s = pairStatus[static_cast<size_t>(p)];
    if (s < 1 || s > 3) {
        return false;
    }
    // Steps 1 to 2, 2 to 3 and 3 back to 1. A status outside 1 to 3 was turned away above and
    // keeps its value.
    s = static_cast<std::int16_t>(s % 3 + 1);
    return true;
}

// Accepts either row of a pair, unlike cycleStatusAtRow. The status is stored as given, so the
// caller must pass a valid code.
bool ReviewState::markRow(std::int32_t row, std::int16_t status) {
    if (row < 1 || row > 2 * displayedPairsInGrid()) {
        return false;
    }
    const std::int32_t p = pairOfRow(row);
    if (p < 0 || p >= numPairs) {
        return false;
    }
    pairStatus[static_cast<size_t>(p)] = status;
    return true;
}

std::int16_t ReviewState::getCheckRow(std::int32_t row) const {
    // row / 2 puts rows 0 and 1 on the page's first pair, whereas pairOfRow does so for rows 1 and
    // 2. A row number meant for one must not be handed to the other. setCheckRow counts the same
    // way.
    const std::int64_t p = lineBase() / 2 + row / 2;
    return p >= 0 && static_cast<size_t>(p) < pairStatus.size() ? pairStatus[static_cast<size_t>(p)] : 0;
}

void ReviewState::setCheckRow(std::int32_t row, std::int16_t status) {
    const std::int64_t p = lineBase() / 2 + row / 2;
    if (p >= 0 && static_cast<size_t>(p) < pairStatus.size()) {
        pairStatus[static_cast<size_t>(p)] = status;
    }
}

namespace {

// Counts within the first n statuses. Given numDisplayed it counts the displayed pairs, because
// the sorts keep those at the front of the tables.
std::int32_t CountOf(const std::vector<std::int16_t>& statuses, std::int32_t n, std::int16_t code) {
    const auto end =
        statuses.begin() + std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(statuses.size()));
    return static_cast<std::int32_t>(std::count(statuses.begin(), end, code));
}

} // namespace

std::int32_t ReviewState::numchecked() const {
    return CountOf(pairStatus, numPairs, 1);
}

std::int32_t ReviewState::numuncertain() const {
    return CountOf(pairStatus, numPairs, 3);
}

std::int32_t ReviewState::numDisplaychecked() const {
    return CountOf(pairStatus, numDisplayed, 1);
}

std::int32_t ReviewState::numDisplayuncertain() const {
    return CountOf(pairStatus, numDisplayed, 3);
}

// Modes 1 to 3 give every pair that status. Modes 4 to 6 stand for the same statuses but reach
// just the pairs within the score bounds, so mode 5 sets status 2. Both go over the whole review,
// also while the uncertain pairs alone are displayed.
bool ReviewState::checkall() {
    if (markMode >= 1 && markMode <= 3) {
        std::fill(pairStatus.begin(), pairStatus.begin() + std::max(numPairs, 0), markMode);
        return true;
    }
    if (markMode >= 4 && markMode <= 6) {
        return checkScore(lowScore, highScore, numCols, static_cast<std::int16_t>(markMode - 3));
    }
    return true;
}

bool ReviewState::checkScore(double low, double high, std::int16_t nCols, std::int16_t status) {
    // The scores are collected in a separate list first, so a score that cannot be read returns
    // false before any status has changed.
    std::vector<double> scores(pairScore.size(), 0.0);
    for (std::int32_t k = 0; k < numPairs; ++k) {
        // Scores are written by the report in the C locale.
        if (!vb::TryParseDouble(
                CellOf(pairLines[2 * static_cast<size_t>(k) + 1], static_cast<size_t>(nCols) - 1),
                scores[static_cast<size_t>(k)])) {
            return false;
        }
    }
    // The scores are read anew on each call because arrange moves lines and statuses but not
    // pairScore, whose order is out of date after a sort.
    pairScore = std::move(scores);
    for (std::int32_t k = 0; k < numPairs; ++k) {
        const double s = pairScore[static_cast<size_t>(k)];
        // Both bounds belong to the range; with low above high no pair is marked.
        if (low <= s && s <= high) {
            pairStatus[static_cast<size_t>(k)] = status;
        }
    }
    return true;
}

// --- Sorting ------------------------------------------------------------------------------------------

const std::string& ReviewState::sortLine(std::int32_t pair) const {
    const size_t first = 2 * static_cast<size_t>(pair);
    // The option decides which record of a pair supplies the sort key, the File 1 line or the File
    // 2 line below it.
    return gOptions.sortfile1() == vb::kTrue ? pairLines[first] : pairLines[first + 1];
}

// Puts the pairs into the given order, where order[p] is the old pair that goes to place p. Pairs
// with equal keys are first put in ascending order of linkage ID. order must hold each of 0 to n -
// 1 once, since lines are moved out of their old places; ids and sameKey go by old pair numbers.
void ReviewState::arrange(std::vector<std::int32_t>& order, const std::vector<std::int32_t>& ids,
                          const std::function<bool(std::int32_t, std::int32_t)>& sameKey) {
    const size_t n = order.size();
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && sameKey(order[end - 1], order[end])) {
            ++end;
        }
        if (end - start > 1) {
            std::vector<std::int32_t> runIds(end - start);
            std::vector<std::int32_t> runPairs(order.begin() + static_cast<std::ptrdiff_t>(start),
                                               order.begin() + static_cast<std::ptrdiff_t>(end));
            for (size_t j = 0; j < runIds.size(); ++j) {
                runIds[j] = ids[static_cast<size_t>(runPairs[j])];
            }
            // Sorts the tied pairs by ID, ascending even when the keys descend. A run of pairs 4,
            // 1, 3 with IDs 40, 10, 30 becomes 1, 3, 4.
            QuickSortLongs(runIds, 0, static_cast<std::int32_t>(runIds.size()) - 1, runPairs);
            std::copy(runPairs.begin(), runPairs.end(), order.begin() + static_cast<std::ptrdiff_t>(start));
        }
        start = end;
    }
    // Marks remembered search results as out of date; searchTopRow compares this count.
    ++arrangement_;
    // Labels of a double review travel with their pairs, also after a double-review view was reopened.
    const bool labels = doubleReview == 1;
    // The new order is built aside, because writing in place would overwrite pairs that have yet
    // to be moved. Pairs from n on, those outside the display, stay where they are.
    std::vector<std::string> lines(2 * n);
    std::vector<std::int16_t> statuses(n);
    std::vector<std::string> seconds(labels ? n : 0);
    for (size_t p = 0; p < n; ++p) {
        const auto old = static_cast<size_t>(order[p]);
        lines[2 * p] = std::move(pairLines[2 * old]);
        lines[2 * p + 1] = std::move(pairLines[2 * old + 1]);
        statuses[p] = pairStatus[old];
        if (labels) {
            seconds[p] = std::move(pairStatus2[old]);
        }
    }
    for (size_t p = 0; p < n; ++p) {
        pairLines[2 * p] = std::move(lines[2 * p]);
        pairLines[2 * p + 1] = std::move(lines[2 * p + 1]);
        pairStatus[p] = statuses[p];
        if (labels) {
            pairStatus2[p] = std::move(seconds[p]);
        }
    }
}

namespace {

// New position p takes the pair at sorted place p (ascending) or n - 1 - p (descending).
std::vector<std::int32_t> Placement(const std::vector<std::int32_t>& idx, std::int16_t dir) {
    std::vector<std::int32_t> order(idx.size());
    const size_t n = idx.size();
    for (size_t i = 0; i < n; ++i) {
        // With idx 2, 0, 1 ascending gives 2, 0, 1 and descending gives 1, 0, 2. A dir other than
        // 1 counts as descending.
        order[dir == 1 ? i : n - 1 - i] = idx[i];
    }
    return order;
}

std::vector<std::int32_t> Positions(size_t n) {
    std::vector<std::int32_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    return idx;
}

// The old pair at each new position once `keys` (a copy, by old pair) are sorted by `sort`.
template <class Key, class Sort>
std::vector<std::int32_t> SortedOrder(std::vector<Key> keys, std::int16_t dir, Sort sort) {
    // Starts as 0, 1, 2 and so on and is moved along with the keys, so after the sort it tells
    // which old pair each key came from.
    std::vector<std::int32_t> idx = Positions(keys.size());
    if (keys.size() > 1) {
        sort(std::span<Key>(keys), 0, static_cast<std::int32_t>(keys.size()) - 1,
             std::span<std::int32_t>(idx));
    }
    return Placement(idx, dir);
}

// Two old pairs tie when their keys are equal (texts byte for byte).
template <class Key> std::function<bool(std::int32_t, std::int32_t)> SameKey(const std::vector<Key>& keys) {
    // Holds a reference, so the keys must outlive the returned function and still be in old pair
    // order. That is why SortedOrder sorts a copy.
    return [&keys](std::int32_t a, std::int32_t b) {
        return keys[static_cast<size_t>(a)] == keys[static_cast<size_t>(b)];
    };
}

void SortLongs(std::span<std::int32_t> k, std::int32_t lo, std::int32_t hi, std::span<std::int32_t> c) {
    QuickSortLongs(k, lo, hi, c);
}

void SortStrings(std::span<std::string> k, std::int32_t lo, std::int32_t hi, std::span<std::int32_t> c) {
    QuickSortStrings(k, lo, hi, c);
}

} // namespace

// Sorts the displayed pairs by status, the ties by linkage ID. The keys and IDs are gathered
// before anything moves, so an unreadable ID returns false with the order unchanged.
bool ReviewState::sortByKey(std::int16_t dir) {
    const auto n = static_cast<size_t>(std::clamp(numDisplayed, 0, numPairs));
    std::vector<std::int32_t> keys(n);
    std::vector<std::int32_t> ids(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = pairStatus[i];
        if (!IdOf(pairLines[2 * i + 1], ids[i])) {
            return false;
        }
    }
    std::vector<std::int32_t> order = SortedOrder(keys, dir, SortLongs);
    arrange(order, ids, SameKey(keys));
    return true;
}

bool ReviewState::sortPairs(std::int16_t key, std::int16_t dir) {
    // With all pairs shown, the count is set to the full number again so that none is left out of
    // the sort. In the uncertain-only display just the front part is sorted, and the hidden pairs
    // stay behind it.
    if (!uncertainOnly) {
        numDisplayed = numPairs;
    }
    const auto n = static_cast<size_t>(std::clamp(numDisplayed, 0, numPairs));
    std::vector<std::int32_t> keys(n);
    std::vector<std::int32_t> ids(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = sortLine(static_cast<std::int32_t>(i));
        if (!review_text::ReadWhole(CellOf(line, static_cast<size_t>(key)), keys[i]) || !IdOf(line, ids[i])) {
            return false; // nothing has moved
        }
    }
    std::vector<std::int32_t> order = SortedOrder(keys, dir, SortLongs);
    arrange(order, ids, SameKey(keys));
    return true;
}

// The counterpart of sortPairs for keys compared as text. Any cell will do as a key, an empty one
// too, so an unreadable linkage ID is the one reason for false.
bool ReviewState::sortPairsText(std::int16_t key, std::int16_t dir) {
    const auto n = static_cast<size_t>(std::clamp(numDisplayed, 0, numPairs));
    std::vector<std::string> keys(n);
    std::vector<std::int32_t> ids(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = sortLine(static_cast<std::int32_t>(i));
        keys[i] = CellOf(line, static_cast<size_t>(key));
        if (!IdOf(line, ids[i])) {
            return false;
        }
    }
    std::vector<std::int32_t> order = SortedOrder(keys, dir, SortStrings);
    arrange(order, ids, SameKey(keys));
    return true;
}

SortPicture ReviewState::sortPicture(size_t gridCol, bool ascendingKeys) const {
    // The Score column is sorted through the linkage ID and shows the opposite picture: ascending
    // IDs give Down there and Up on any other column.
    const bool score = gridCol > 0 && gridCol < headerText.size() && locateCol(headerText[gridCol]) == 0;
    return ascendingKeys != score ? SortPicture::Up : SortPicture::Down;
}

SortPicture ReviewState::statePicture(size_t gridCol, std::int16_t state) const {
    const int k = gridCol > 0 && gridCol < headerText.size() ? locateCol(headerText[gridCol]) : -1;
    // For Score (0) and Link ID (2) sortColumn records state 0 after an ascending sort and 1 after
    // a descending one, the reverse of the others. State 0 thus means Up for Link ID, but Down for
    // Score, since sortPicture turns that once more.
    const bool byLinkageId = k == 0 || k == 2;
    return sortPicture(gridCol, (state == 1) != byLinkageId);
}

bool ReviewState::popmenuSort() {
    sortedCol = static_cast<std::int16_t>(clickedCol);
    return sortColumn(clickedCol);
}

bool ReviewState::sortColumn(std::int32_t col) {
    if (col < 0 || static_cast<size_t>(col) >= headerPicture.size()) {
        return false;
    }
    const auto c = static_cast<size_t>(col);
    for (size_t other = 0; other < headerPicture.size(); ++other) {
        if (other != c) {
            headerPicture[other] = SortPicture::None;
            colSort[other] = -1;
        }
    }
    const std::int16_t before = colSort[c];
    bool ascending = false;
    bool sorted = false;
    std::int16_t after = 0;
    if (col == 0) {
        // States -1 and 0 lead to an ascending sort and 1 to a descending one, so repeated calls
        // alternate.
        ascending = before < 1;
        sorted = sortByKey(ascending ? 1 : 0);
        after = ascending ? 1 : 0;
    } else {
        const int k = locateCol(headerText[c]);
        if (k < 0) {
            return false;
        }
        // Score and Link ID both sort on cell 0 and store their state reversed. From -1 the sort
        // is ascending and leaves 0, the next is descending and leaves 1, and the one after is
        // ascending again.
        if (k == 0 || k == 2) {
            ascending = before == -1 || before == 1;
            sorted = sortPairs(0, ascending ? 1 : 0);
            after = ascending ? 0 : 1;
        } else {
            ascending = before < 1;
            // Class is the last cell but one; the others lie two cells before their review column,
            // so record number, column 4, is cell 2. Columns up to 4 hold whole numbers and sort
            // as such, while the chosen fields from 5 on sort as text.
            const auto key = static_cast<std::int16_t>(k == 1 ? numCols - 2 : k - 2);
            sorted = k <= 4 ? sortPairs(key, ascending ? 1 : 0) : sortPairsText(key, ascending ? 1 : 0);
            after = ascending ? 1 : 0;
        }
    }
    if (!sorted) {
        return false;
    }
    // The picture and the state are set after the sort has succeeded, so they do not announce an
    // order the pairs do not have.
    headerPicture[c] = sortPicture(c, ascending);
    colSort[c] = after;
    return true;
}

// --- Find ---------------------------------------------------------------------------------------------

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text typed into Find, compared with a cell as the review shows it, without regard to case: É and é
// alike, whether the file holds the letter in UTF-8 or as one Latin-1 byte.
class ShownValueMatch {
public:
    // Folds the typed text once for the whole search. The folded form is tested, not the typed
    // one, because a letter outside ASCII can fold into it, as the Kelvin sign does to k.
    explicit ShownValueMatch(const QString& typed) : folded_(typed.toCaseFolded()) {
        for (const QChar ch : std::as_const(folded_)) {
            if (ch.unicode() >= 0x80) {
                foldsToAscii_ = false;
                break;
            }
            ascii_.push_back(static_cast<char>(ch.unicode()));
        }
    }
    // The whole cell has to match, not a part of it. The length is compared first, which also
    // keeps std::equal inside ascii_.
    bool operator()(std::string_view line, size_t cell) const {
        const std::string value = CellOf(line, cell);
        if (text::IsAscii(value)) {
            // Plain letters, the usual value, are compared as they are; they fold to plain letters alone.
            return foldsToAscii_ && value.size() == ascii_.size() &&
                   std::equal(value.begin(), value.end(), ascii_.begin(),
                              [](char a, char b) { return AsciiLower(a) == b; });
        }
        return DisplayText(value).toCaseFolded() == folded_;
    }

private:
    QString folded_;
    bool foldsToAscii_ = true;
    std::string ascii_;
};

} // namespace

std::int32_t ReviewState::downfind(std::string_view name, const QString& text, std::int32_t topRow) const {
    const int c = locateCol(name);
    // Column -1 is an unknown name, 0 and 1 are Score and Class, and none of them can be searched.
    // From 2 on the cell is the column less 2.
    if (c < 2) {
        return -1;
    }
    const ShownValueMatch matches(text);
    const std::int64_t end = std::min<std::int64_t>(2 * static_cast<std::int64_t>(numDisplayed),
                                                    static_cast<std::int64_t>(pairLines.size()));
    // topRow counts from 1 and line indexes from 0, so the search begins one line below the top
    // row: row 1 of page 0 starts at index 1, which is row 2. The search does not stop at the page
    // but runs to the last displayed pair.
    for (std::int64_t i = std::max<std::int64_t>(lineBase() + topRow, 0); i < end; ++i) {
        if (matches(pairLines[static_cast<size_t>(i)], static_cast<size_t>(c) - 2)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t ReviewState::upfind(std::string_view name, const QString& text, std::int32_t topRow) const {
    const int c = locateCol(name);
    if (c < 2) {
        return -1;
    }
    const ShownValueMatch matches(text);
    // Begins with the line of topRow itself, row 4 being index 3, where downfind begins one
    // further. The second bound keeps the start inside pairLines; a negative start finds nothing.
    const std::int64_t start =
        std::min<std::int64_t>(lineBase() + topRow - 1, static_cast<std::int64_t>(pairLines.size()) - 1);
    for (std::int64_t i = start; i >= 0; --i) {
        if (matches(pairLines[static_cast<size_t>(i)], static_cast<size_t>(c) - 2)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

FoundPlace ReviewState::sfind(std::int32_t lineIndex) {
    FoundPlace place;
    if (lineIndex < 0) {
        return place;
    }
    // When everything fits on one page there is no page to turn, and the row is simply the line
    // index plus 1.
    if ((uncertainOnly ? numDisplayed : numPairs) <= pageSize) {
        place.searchTop = place.row = lineIndex + 1;
        place.topRow = place.row - (place.row % 2 == 0 ? 1 : 0);
        return place;
    }
    const auto page = static_cast<std::int16_t>(lineIndex / (2 * pageSize));
    place.pageChanged = page != shownPage();
    if (uncertainOnly) {
        uncertainPage = page;
    } else {
        curPage = page;
        numPagePairs = curPage < lastPage ? pageSize : numPairs - curPage * pageSize;
    }
    // searchTop is the found row and not the top row. With top row 5 the next downfind would begin
    // at row 6 and find the same line again; with 6 it begins at row 7.
    place.searchTop = place.row = lineIndex - 2 * page * pageSize + 1;
    // A File 2 row shows with its File 1 row above it.
    place.topRow = place.row - (place.row % 2 == 0 ? 1 : 0);
    return place;
}

// Places the row above the found one at the top, because upfind begins with its start row itself.
// Found in row 6, the next upward search begins at row 5.
FoundPlace ReviewState::upsfind(std::int32_t lineIndex) {
    FoundPlace place = sfind(lineIndex);
    if (lineIndex >= 0) {
        // The first row of a page has no row above it: it stays the top row.
        place.topRow = place.searchTop = std::max(place.row - 1, 1);
    }
    return place;
}

void ReviewState::noteFoundShown(const FoundPlace& place, std::int32_t gridTopRow) {
    // Records the top row the grid really has, which the caller passes in, since searchTopRow
    // later compares it with the grid's to see whether the view has moved.
    lastFound_ = {gridTopRow, shownPage(), uncertainOnly, arrangement_, place.searchTop};
}

std::int32_t ReviewState::searchTopRow(std::int32_t gridTopRow) const {
    // A scroll, a page turn, a switch of the display or a new order of the pairs makes the
    // remembered place worthless. The next search then begins from what the user sees at the top.
    const bool unmoved = gridTopRow == lastFound_.shownTop && shownPage() == lastFound_.page &&
                         uncertainOnly == lastFound_.uncertainOnly && arrangement_ == lastFound_.arrangement;
    return unmoved ? lastFound_.searchTop : gridTopRow;
}

// --- Summary ------------------------------------------------------------------------------------------

ReviewSummary ReviewState::summary() const {
    ReviewSummary s;
    s.range = '[';
    s.range += std::to_string(firstID);
    s.range += ',';
    s.range += std::to_string(lastID);
    s.range += ']';
    const std::int32_t checked = numchecked();
    const std::int32_t uncertain = numuncertain();
    s.totalPairs = std::to_string(numPairs);
    s.totalTrue = std::to_string(checked);
    s.totalUncertain = std::to_string(uncertain);
    // False is whatever is neither 1 nor 3, so the three totals always add up to numPairs.
    s.totalFalse = std::to_string(numPairs - checked - uncertain);
    const std::int32_t shownChecked = numDisplaychecked();
    const std::int32_t shownUncertain = numDisplayuncertain();
    s.displayedPairs = std::to_string(numDisplayed);
    s.displayedTrue = std::to_string(shownChecked);
    s.displayedUncertain = std::to_string(shownUncertain);
    s.displayedFalse = vb::FormatNumber(static_cast<double>(numDisplayed) - shownChecked - shownUncertain);
    return s;
}

} // namespace veltro
