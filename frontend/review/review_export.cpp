/*
 * Lets the exports read and sort the review through the ExportReview interface, by forwarding to
 * one ReviewState that it refers to and does not own. Sorts meant to be seen are followed by
 * redrawVisible, which calls the installed redraw function or, without one, the loaded review
 * window. That function is shared by all ReviewExport objects.
 */
#include "frontend/review/review_export.h"

#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"

namespace veltro::exports {

namespace {

// A function-local static is built on first use, so setting the redraw does not depend on the
// order in which other statics are initialized.
std::function<void()>& RedrawHook() {
    static std::function<void()> hook;
    return hook;
}

// The window draws the page's rows from a grid row on; 100 rows cover any window height.
constexpr std::int32_t kRowsInView = 100;

} // namespace

void SetReviewRedraw(std::function<void()> redraw) {
    RedrawHook() = std::move(redraw);
}

std::int32_t ReviewExport::numPairs() const {
    return review_.numPairs;
}

std::int16_t ReviewExport::numCols() const {
    return review_.numCols;
}

// A pair outside the table throws std::out_of_range, unlike colName and colSort, which answer a
// bad column with a default.
std::int16_t ReviewExport::pairStatus(std::int32_t pair) const {
    return review_.pairStatus.at(static_cast<size_t>(pair));
}

// Lines count two to a pair. The reference shows other text once a sort has moved the pairs, so
// copy it if it must last longer.
const std::string& ReviewExport::pairLine(std::int32_t line) const {
    return review_.pairLines.at(static_cast<size_t>(line));
}

void ReviewExport::setPairLine(std::int32_t line, std::string text) {
    review_.pairLines.at(static_cast<size_t>(line)) = std::move(text);
}

std::string ReviewExport::colName(std::int16_t col) const {
    const auto k = static_cast<size_t>(col);
    return k < review_.colName.size() ? review_.colName[k] : std::string();
}

bool ReviewExport::uncertainOnly() const {
    return review_.uncertainOnly;
}

void ReviewExport::sortByKey(std::int16_t dir) {
    review_.sortByKey(dir);
}

void ReviewExport::sortAndRedraw(std::int16_t dir) {
    review_.sortByKey(dir);
    redrawVisible();
}

void ReviewExport::sortPairs(std::int16_t key, std::int16_t dir) {
    review_.sortPairs(key, dir);
    redrawVisible();
}

// A refused sort has no new order to show, so the rows are not drawn again.
void ReviewExport::sortColumn(std::int32_t col) {
    if (review_.sortColumn(col)) {
        redrawVisible();
    }
}

std::int16_t ReviewExport::sortedCol() const {
    return review_.sortedCol;
}

void ReviewExport::setSortedCol(std::int16_t col) {
    review_.sortedCol = col;
}

// A negative column turns into a huge index and fails the same test as one past the end; both
// count as not sorted, -1.
std::int16_t ReviewExport::colSort(std::int32_t col) const {
    const auto k = static_cast<size_t>(col);
    return k < review_.colSort.size() ? review_.colSort[k] : std::int16_t{-1};
}

void ReviewExport::setColSort(std::int32_t col, std::int16_t state) {
    const auto k = static_cast<size_t>(col);
    if (k < review_.colSort.size()) {
        review_.colSort[k] = state;
    }
}

void ReviewExport::markStatusSortedAscending() {
    // As the column sort marks the status column: no other column keeps a sort state or picture.
    for (size_t c = 0; c < review_.headerPicture.size() && c < review_.colSort.size(); ++c) {
        review_.colSort[c] = c == 0 ? 1 : -1;
        review_.headerPicture[c] = c == 0 ? review_.sortPicture(0, true) : SortPicture::None;
    }
    // An installed redraw function stands in for the window altogether, so the window's header is
    // left alone then.
    if (ReviewWindow* window = RedrawHook() ? nullptr : LoadedReviewWindow()) {
        window->redrawHeader();
    }
}

void ReviewExport::redrawVisible() {
    if (RedrawHook()) {
        RedrawHook()();
        return;
    }
    if (ReviewWindow* window = LoadedReviewWindow()) {
        // From the top visible row on (updateGrid counts from the row above it); a sort may have moved the
        // header's pictures.
        window->updateGrid(window->GridTopRow() - 1, kRowsInView);
        window->redrawHeader();
    }
}

} // namespace veltro::exports
