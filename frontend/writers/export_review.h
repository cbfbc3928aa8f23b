#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the exports need of the review: its pairs in their current order, with statuses and record lines,
// the column names, and the sorts that the Set IDs and two exports run on it. The review state implements
// it; the exports never see a window.
namespace veltro::exports {

class ExportReview {
public:
    virtual ~ExportReview() = default;

    // Pairs under review (the whole reviewed range, not only the page shown).
    virtual std::int32_t numPairs() const = 0;
    // Review columns, and values of a record line.
    virtual std::int16_t numCols() const = 0;
    // Match status of pair i in the current order: 1 true, 2 false, 3 uncertain.
    virtual std::int16_t pairStatus(std::int32_t pair) const = 0;
    // Record line 2i (File 1, or the first record) or 2i + 1 (File 2, or the second record) of pair i:
    // values joined by TAB: linkage ID, Set ID, record number, the review fields, class, score.
    virtual const std::string& pairLine(std::int32_t line) const = 0;
    virtual void setPairLine(std::int32_t line, std::string text) = 0;
    // Review column k: 0 "Score", 1 "Class", c + 2 the name of record-line value c.
    virtual std::string colName(std::int16_t col) const = 0;

    // True while only the uncertain pairs are displayed; the sorts then move the displayed pairs only.
    virtual bool uncertainOnly() const = 0;
    // Sorts by status (ascending for dir 1), ties by linkage ID; no redraw.
    virtual void sortByKey(std::int16_t dir) = 0;
    // sortByKey, then redraw.
    virtual void sortAndRedraw(std::int16_t dir) = 0;
    // Sorts by the whole number in record-line value `key`, ties by linkage ID; redraws.
    virtual void sortPairs(std::int16_t key, std::int16_t dir) = 0;
    // Sorts by a grid column as a click on its header does, toggling the column's sort state.
    virtual void sortColumn(std::int32_t col) = 0;
    // The grid column the pairs were last sorted by from the pop-up menu or toolbar.
    virtual std::int16_t sortedCol() const = 0;
    virtual void setSortedCol(std::int16_t col) = 0;
    // Sort state of a grid column: -1 not the sorted column, else 0 or 1.
    virtual std::int16_t colSort(std::int32_t col) const = 0;
    virtual void setColSort(std::int32_t col, std::int16_t state) = 0;
    // Shows the status column as sorted ascending (its header picture and sort state 1).
    virtual void markStatusSortedAscending() = 0;
    // Draws the rows in view again.
    virtual void redrawVisible() = 0;
};

// Value k (from 0) of a TAB-separated record line; empty when the line has fewer values.
std::string_view LineValue(std::string_view line, int k);
// A record number, linkage ID or Set ID as written in a record line (blanks around it allowed); 0 when
// the text is not a whole number.
std::int32_t WholeNumber(std::string_view text);

// What a writer did. Success messages and opening the written file are the dialogs' part.
struct ExportOutcome {
    enum class Result { Written, NothingToWrite, Failed };
    Result result = Result::Written;
    // For NothingToWrite and Failed: the text to show (a failure names the file and the reason); may be
    // empty when nothing was asked for (an empty file name).
    std::string message;

    bool written() const { return result == Result::Written; }
    static ExportOutcome Written() { return {}; }
    static ExportOutcome Nothing(std::string text) { return {Result::NothingToWrite, std::move(text)}; }
    static ExportOutcome Failure(std::string text) { return {Result::Failed, std::move(text)}; }
};

} // namespace veltro::exports
