#pragma once

#include "frontend/review/expansion_request.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The state of a manual review: the pairs of one range of a Linkage Report (or of a view file), their
// record lines and statuses, and the review columns. It lives as long as the program, so that it outlives
// the review window; every opening sets afresh what it loads. The windows bind it to their grids; the
// export writers read the statuses, record lines, counts, column names and sorts through it.
//
// Record lines are bytes: `numCols` cells separated by TAB, in report order (linkage ID, Set ID, record
// number, the data cells, Class, Score). Review column 0 shows the Score cell, column 1 the Class cell and
// column k >= 2 cell k - 2. Grid column g (g >= 1) of the pair grid shows review column k where
// colIndex[k] + 1 == g; grid column 0 holds the status pictures.
namespace veltro {

// The sort picture a header cell of the pair grid shows: a triangle pointing up (the picture `sortdes`)
// over a column whose values go up from the top of the grid down, pointing down (`sortasc`) over one whose
// values go down.
enum class SortPicture : std::int8_t { None, Up, Down };

// What a view reader did. `Failed` ends the opening without a message; `WrongView` showed one.
enum class ViewOutcome { Opened, Failed, WrongView, Refused };

// What writing a view file did; on failure `message` is the text already shown to the user.
struct SaveOutcome {
    bool ok = false;
    std::string message;
};

// The texts of the summary window, top to bottom, left to right.
struct ReviewSummary {
    std::string range; // "[firstID,lastID]"
    std::string totalPairs, totalTrue, totalFalse, totalUncertain;
    std::string displayedPairs, displayedTrue, displayedFalse, displayedUncertain;
};

// Where a line found by a search is shown: the page made current, the grid row to scroll to (both rows of
// the found pair in view), the found row, and the top row the next search counts from.
struct FoundPlace {
    std::int32_t topRow = 0;
    std::int32_t row = 0;
    bool pageChanged = false;
    std::int32_t searchTop = 0;
};

class ReviewState {
public:
    static constexpr std::int32_t kPageSize = 30000;
    static constexpr std::int32_t kMaxRange = 300000;     // pairs a review holds at most
    static constexpr std::int32_t kDatabaseRange = 30000; // the database loader's own range limit
    static constexpr std::int16_t kDefaultColWidth = 960; // twips of a grid column before fitting
    static constexpr std::int32_t kStatusColWidth = 300;
    static constexpr std::int32_t kDoubleReviewColWidth = 1600;
    static constexpr const char* kDoubleReviewHeader = "View 1   |   View 2";
    static constexpr const char* kWorkingView = "\\report\\workingview.default";

    // Public variables of the review window.
    std::int32_t pageSize = kPageSize;
    std::int32_t numPagePairs = 0;
    std::int16_t curPage = 0;
    std::string viewFile;
    std::string cfgPath;
    std::int32_t numPairs = 0;
    std::int32_t firstID = 0;
    std::int32_t lastID = 0;
    std::int16_t numCols = 0;
    std::int16_t numRptCols = 0;
    std::int16_t markMode = 0;
    double lowScore = 0;
    double highScore = 0;
    std::int32_t numDisplayed = 0;
    bool isCancel = false;

    // Private state of the window, open to the windows that bind it.
    std::int16_t lastPage = 0;
    bool uncertainOnly = false;
    // The page shown while only the uncertain pairs are displayed: they are paged as all pairs are, each
    // display keeping its own page.
    std::int16_t uncertainPage = 0;
    std::int32_t clickedCol = 0;
    std::int16_t sortedCol = 0; // grid column of the last sort; Reassign Set ID sorts by it again
    // 1 while a double review is shown (also after a double-review view is opened), else 0.
    std::int16_t doubleReview = 0;
    // Set only when a loader, OpenView or open2views completes; cleared when an opening starts. The
    // working view is written at close only while it is set.
    bool reviewLoaded = false;
    // Export Fixed Width File... is offered (both files fixed width with a layout file).
    bool fixedWidthExport = false;
    // Reassign Set ID is offered.
    bool setIdEnabled = false;

    // Per-pair arrays, 0 .. numPairs (pairLines 0 .. 2 * numPairs); the last entry is a spare.
    std::vector<std::int16_t> pairStatus;
    std::vector<std::string> pairLines;
    std::vector<double> pairScore;
    std::vector<std::int32_t> pairSetID;
    std::vector<std::int32_t> pairRec1;
    std::vector<std::int32_t> pairRec2;
    std::vector<std::string> pairStatus2; // double-review labels

    // Per-column arrays, 0 .. numCols (colSort 0 .. numCols + 1, indexed by grid column).
    std::vector<std::string> colName;
    std::vector<std::string> rptColName;
    std::vector<std::int16_t> colIndex;
    std::vector<std::int16_t> colIndex1;
    std::vector<std::int16_t> colIndex2;
    std::vector<std::int16_t> colWidth;
    std::vector<bool> colHide;
    std::vector<std::int16_t> colSort;
    std::vector<std::int16_t> colFormat;

    // What the pair grid's header row shows, kept here so that views store it: the text and picture of
    // each grid column 0 .. numCols, and the width of grid column 0 in twips.
    std::vector<std::string> headerText;
    std::vector<SortPicture> headerPicture;
    std::int32_t statusColWidth = kStatusColWidth;

    // --- Reading the report ---------------------------------------------------------------------------
    // Line 3 of the report; "" after showing the error.
    std::string getConfigName(const std::string& path);
    // Sets cfgPath, numCols and numPairs from the report; on any error shows it, sets both counts to 0.
    void getNumVarandNumRow(const std::string& path);
    // Sets colName to the header cells and pairLines to the File 1 and File 2 lines of `count` pairs from
    // linkage ID `first`. On an error sets numPairs and numCols to 0 and returns false.
    bool readReportLines(const std::string& path, std::int32_t first, std::int32_t count);
    // numRptCols and rptColName ("Score", "Class", then the report's columns) from the report's header.
    void dupSetReportName(const std::string& path);

    // --- Opening a report -------------------------------------------------------------------------------
    // Steps of the window's load before its dialogs: page size, the report's counts and configuration.
    // Returns false when the load ends here (a message was shown); the window then stays empty and the
    // state holds no review.
    bool startReportOpening(const std::string& reportPath);
    // Every opening (report, view, double review) starts so: the loaded flag cleared, nothing of the earlier
    // review left (no pairs, no columns, counts 0), the page size set.
    void beginOpening();
    // The range dialog is needed before the pairs are read.
    bool needsRange(std::int32_t limit = kMaxRange) const { return numPairs > limit; }
    // firstID = 1, lastID = numPairs.
    void setWholeRange();
    // lastPage and numPagePairs from numPairs (the first page).
    void computePages();
    // The index of the last page of `pairs` pairs; -1 for none.
    std::int16_t lastPageOf(std::int32_t pairs) const;

    // The three loaders; each returns false when the window is to close (an empty review). The database
    // loader calls `chooseRange` for a range above 30,000 pairs (the range dialog).
    bool loadReport();
    bool loadDupReport();
    bool loadDBReport(const std::string& reportPath, const std::function<void(ReviewState&)>& chooseRange);

    // --- Expansion ---------------------------------------------------------------------------------------
    // Reads the report's pairs of the range into the request's per-pair tables; sets numRptCols and
    // rptColName. A cell that is not a number leaves 0. A report that cannot be read, or that ends before
    // the range does (it changed since it was counted), shows why and returns false.
    bool getlinkID(const std::string& reportPath, ExpansionRequest& request);
    bool getdupID(const std::string& reportPath, ExpansionRequest& request) {
        return getlinkID(reportPath, request);
    }
    // Reads the data files and builds colName and pairLines. On a failure shows its description and
    // returns false; pairs not yet built stay empty.
    bool expandReport(const ExpansionRequest& request);
    bool expandDupReport(const ExpansionRequest& request);

    // Sizes every per-column array and the header for `n` columns, all empty.
    void dimensionColumns(std::int16_t n);

    // --- Columns -----------------------------------------------------------------------------------------
    // The review column whose trimmed name equals `name` (not trimmed), or -1.
    int locateCol(std::string_view name) const;
    // The grid column less one whose trimmed header text equals `name`, or -1.
    int locateName(std::string_view name) const;
    // The text grid column `gridCol` shows for record line `line` (display format applied), or "".
    std::string cellText(std::int32_t lineIndex, int gridCol) const;
    std::string formatValue(int col, std::string_view value) const;
    // Lays the header out again after colIndex or colHide changed: records the widths the grid shows
    // (`gridWidths`, by grid column, 0 for a hidden one) in colWidth, writes the names in their new places,
    // moves the sort state and picture with their column and brings colIndex2 up to colIndex. Returns the
    // width each grid column 0 .. numCols is to get.
    std::vector<std::int32_t> refreshform(std::span<const std::int32_t> gridWidths);

    // --- Display and paging ----------------------------------------------------------------------------
    // The pair shown in grid row r (r >= 1).
    std::int32_t pairOfRow(std::int32_t row) const;
    // The page the grid shows: uncertainPage in the uncertain-only display, curPage otherwise.
    std::int16_t shownPage() const { return uncertainOnly ? uncertainPage : curPage; }
    // Index in pairLines of the first line shown by the grid.
    std::int32_t lineBase() const;
    // Pairs the grid shows: those of the uncertain page in the uncertain-only display (the uncertain pairs
    // stand at the front), numPagePairs otherwise.
    std::int32_t displayedPairsInGrid() const;
    // The page turns of the page bar, in the display shown; false when the page stays.
    bool nextPage();
    bool previousPage();
    bool lastPageTurn();
    bool firstPage();

    void displayPMatch();
    void displayAll();

    // --- Marking ---------------------------------------------------------------------------------------
    // A left press on column 0 of grid row `row`: a File 2 row's pair goes 1 -> 2 -> 3 -> 1. Returns
    // whether a status changed.
    bool cycleStatusAtRow(std::int32_t row);
    // Sets the status of the pair shown in `row` (either of its rows). Returns false outside the pairs.
    bool markRow(std::int32_t row, std::int16_t status);
    std::int16_t getCheckRow(std::int32_t row) const;
    void setCheckRow(std::int32_t row, std::int16_t status);
    std::int32_t numchecked() const;
    std::int32_t numuncertain() const;
    std::int32_t numDisplaychecked() const;
    std::int32_t numDisplayuncertain() const;
    // Applies markMode to every pair of the range. Returns false when a score does not read as a number
    // (nothing is changed then).
    bool checkall();
    bool checkScore(double low, double high, std::int16_t nCols, std::int16_t status);

    // --- Sorting ---------------------------------------------------------------------------------------
    // The sort of the pop-up menu and the toolbar: records sortedCol, then sortColumn.
    bool popmenuSort();
    // Sorts by grid column `col` and toggles its state; false when nothing moved (no such column, or a
    // key that is not a number). The header pictures and colSort are updated as the window shows them.
    bool sortColumn(std::int32_t col);
    // Sorts pairs 0 .. numDisplayed - 1 by status (dir 1 ascending), ties by linkage ID.
    bool sortByKey(std::int16_t dir);
    // By the whole number in cell `key` of each pair's sort line; false (nothing moved) when a key or a
    // linkage ID is not a number.
    bool sortPairs(std::int16_t key, std::int16_t dir);
    // By the text in cell `key`, without regard to case; ties equal byte for byte go by linkage ID.
    bool sortPairsText(std::int16_t key, std::int16_t dir);
    // The picture of grid column `gridCol` while the pairs stand in ascending (or descending) order of its
    // sort key: the status, the linkage ID for Score and Link ID, the cell for the others. Linkage IDs run
    // in descending score order, so ascending IDs show the Score column's downward picture.
    SortPicture sortPicture(size_t gridCol, bool ascendingKeys) const;
    // The picture of sort state `state` (0 or 1) as the column sort leaves it: state 1 after an ascending
    // sort, but state 0 after the ascending linkage-ID sort of Score and Link ID.
    SortPicture statePicture(size_t gridCol, std::int16_t state) const;

    // --- Find -------------------------------------------------------------------------------------------
    // The record line whose column `name` equals `text` (the cell's blanks trimmed; the value as the review
    // shows it, case ignored), searching down from the line below the grid's top row `topRow`, or up from
    // the top row's line; -1 when none.
    std::int32_t downfind(std::string_view name, const QString& text, std::int32_t topRow) const;
    std::int32_t upfind(std::string_view name, const QString& text, std::int32_t topRow) const;
    // Turns to the page of line `lineIndex` and gives the rows to show it at (found going down or up).
    // Going down the found row counts as the top row for the next search, although the grid shows the
    // row above it too when that is the first row of the found pair.
    FoundPlace sfind(std::int32_t lineIndex);
    FoundPlace upsfind(std::int32_t lineIndex);
    // Records where a find left the grid (`gridTopRow`, as the grid could scroll).
    void noteFoundShown(const FoundPlace& place, std::int32_t gridTopRow);
    // The top row a search counts from: the one the last find set while the grid still shows what that
    // find left (the same lines in the same rows, the same top row), else the grid's own top row.
    std::int32_t searchTopRow(std::int32_t gridTopRow) const;

    // --- Summary ----------------------------------------------------------------------------------------
    ReviewSummary summary() const;

    // --- View files -------------------------------------------------------------------------------------
    // Writes the review to `path` (a stored path) in place of the old file; on failure shows
    // "The view <path> could not be saved: <reason>" and keeps the old file.
    SaveOutcome saveView(const std::string& path);
    // Reads a view file into the state (a stored path).
    ViewOutcome OpenView(const std::string& path);
    // Combines two single views of one range into a double review.
    ViewOutcome open2views(const std::string& view1, const std::string& view2);

    // The double-review label and combined status of statuses s1 (view 1) and s2 (view 2).
    static bool DoubleReviewLabel(std::int16_t s1, std::int16_t s2, std::string& label, std::int16_t& status);

private:
    // No pairs, no columns, every count 0: the state of no review.
    void clearReview();
    // A view's stored page when the range has it, else the first page (with lastPage already set), so that
    // the page turns and a view saved again stay within the range.
    void startOnAPageThatExists();
    // Moves on whenever pairLines are put in another order or filled afresh (every sort, every opening),
    // so that a place noted in the lines before no longer counts.
    std::uint64_t arrangement_ = 0;
    // Where the last find left the grid; shownTop -1 when no find is in view. It counts only while the
    // grid shows the same arrangement of the lines, on the same page of the same display, from the same
    // top row.
    struct LastFound {
        std::int32_t shownTop = -1;
        std::int16_t page = 0;
        bool uncertainOnly = false;
        std::uint64_t arrangement = 0;
        std::int32_t searchTop = 0;
    } lastFound_;
    // Shows uncertain page `page` when it exists and is not shown already.
    bool turnUncertainPage(std::int32_t page);
    void dimensionPairs(std::int32_t n, bool withLines);
    bool finishLoad(bool ownSort);
    void setHeaderFromNames();
    void countMatchingFields(bool allCounts) const;
    void readSettingsOfView();
    const std::string& sortLine(std::int32_t pair) const;
    // Puts old pair order[p] at position p, after ordering each run of positions whose old pairs have
    // equal keys (`sameKey` on old pair numbers) by ascending linkage ID (`ids`, by old pair).
    void arrange(std::vector<std::int32_t>& order, const std::vector<std::int32_t>& ids,
                 const std::function<bool(std::int32_t, std::int32_t)>& sameKey);
    bool expand(const ExpansionRequest& request, bool dedup);
};

// The program's one review, created on first use; it outlives every review window.
ReviewState& TheReview();

// A score bound typed in the Assign Match Status dialog: a number in the user's locale, or with "." as
// its decimal point in any locale. False when the text is neither.
bool ParseScoreBound(std::string_view text, double& value);

} // namespace veltro
