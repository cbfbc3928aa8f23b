// Reading a Linkage Report and turning it into the review: the report readers, the start of an opening
// and the three loaders.
#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/match_setting.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_text.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <algorithm>

namespace veltro {

namespace {

using review_text::Cells;
using review_text::IsReportHeader;

constexpr const char* kWrongFile = "You have opened the wrong file!";

// A report opened for reading lines; a line missing where one must be is an "Input past end of file".
class ReportReader {
public:
    // A path that is not a regular file is turned away before Open, so that the user gets a
    // message about that instead of a plain "file not found".
    explicit ReportReader(const std::string& path) : reader_(text::LineEnds::Any) {
        const std::string file = text::ReadablePath(path);
        if (text::IsFileSystemPathNotRegularFile(file)) {
            throw vb::VbError(vb::kPathFileAccessError,
                              text::NotRegularFileMessage(file, path, "linkage report"));
        }
        if (!reader_.Open(file)) {
            throw vb::VbError(vb::kFileNotFound);
        }
    }
    std::string Next() {
        std::string line;
        if (!reader_.ReadLine(line)) {
            // ReadLine returns false both for a read error and at the end of the file; Failed()
            // tells them apart, and callers test the number to show kWrongFile just for a report
            // that ends too early.
            throw vb::VbError(reader_.Failed() ? vb::kDeviceIoError : vb::kInputPastEndOfFile);
        }
        return line;
    }
    bool TryNext(std::string& line) { return reader_.ReadLine(line); }
    // The first of the next `count` lines that begins with "Linkage", or the last of them.
    std::string Header(int count) {
        std::string line;
        for (int i = 0; i < count; ++i) {
            line = Next();
            if (IsReportHeader(line)) {
                break;
            }
        }
        return line;
    }

private:
    text::LineReader reader_;
};

// Columns are one more than the tabs: two tabs give 3, and a line without tabs still gives 1.
std::int16_t ColumnsOf(std::string_view header) {
    return vb::ToInt16(std::count(header.begin(), header.end(), '\t') + 1);
}

void ShowError(const vb::VbError& e) {
    MsgBox(DisplayText(e.description()));
}

// Reads the run's configuration into the settings object; false, having said why where the reader leaves
// that to its caller, when the review cannot go on with it.
bool ReadRunConfiguration(const std::string& cfgPath) {
    const ConfigReadResult read = ReadConfigFile(cfgPath);
    ShowConfigurationFailure(read);
    return read.status == ConfigReadResult::Status::Read;
}

} // namespace

// The configuration path is the report's third line, so two lines are read past. After a failure
// the message has been shown, and the empty result then fails the extension test in
// startReportOpening.
std::string ReviewState::getConfigName(const std::string& path) {
    try {
        ReportReader in(path);
        in.Next();
        in.Next();
        return in.Next();
    } catch (const vb::VbError& e) {
        ShowError(e);
        return {};
    }
}

void ReviewState::getNumVarandNumRow(const std::string& path) {
    try {
        ReportReader in(path);
        in.Next();
        in.Next();
        cfgPath = in.Next();
        numCols = ColumnsOf(in.Header(100));
        // The line after the header belongs to no pair but must exist: a file that ends at its
        // header lands in the handler below.
        in.Next();
        std::int32_t lines = 0;
        std::string line;
        while (in.TryNext(line)) {
            ++lines;
        }
        // A pair takes three lines, its two records and one more. The division drops an incomplete
        // last group, so 8 lines count as 2 pairs.
        numPairs = lines / 3;
    } catch (const vb::VbError& e) {
        ShowError(e);
        if (e.number() == vb::kInputPastEndOfFile) {
            MsgBox(QString::fromLatin1(kWrongFile));
        }
        // Nothing is returned, so zero counts are how the loaders learn of the failure and stop.
        numPairs = 0;
        numCols = 0;
    }
}

bool ReviewState::readReportLines(const std::string& path, std::int32_t first, std::int32_t count) {
    try {
        ReportReader in(path);
        const std::string header = in.Header(100);
        const auto cells = Cells(header, '\t');
        if (colName.size() < cells.size()) {
            colName.resize(cells.size() + 1);
        }
        // Names go in from index 0, as the header has them; finishLoad later moves them two places
        // to the right.
        std::copy(cells.begin(), cells.end(), colName.begin());
        in.Next();
        // `first` counts from 1, so starting at pair 11 skips 30 lines. The product is taken in 64
        // bits because three times a large pair number can pass the 32-bit range.
        for (std::int64_t i = 0; i < 3 * static_cast<std::int64_t>(first - 1); ++i) {
            in.Next();
        }
        // Pair k keeps its lines at 2k and 2k + 1; 3 pairs fill 6 entries, and the spare one makes
        // 7.
        pairLines.assign(2 * static_cast<size_t>(count) + 1, std::string());
        for (std::int32_t k = 0; k < count; ++k) {
            pairLines[2 * static_cast<size_t>(k)] = in.Next();
            pairLines[2 * static_cast<size_t>(k) + 1] = in.Next();
            // The third line is required for the last pair too, which agrees with the count of
            // whole groups of three in getNumVarandNumRow.
            in.Next();
        }
        return true;
    } catch (const vb::VbError& e) {
        if (e.number() == vb::kInputPastEndOfFile) {
            MsgBox(QString::fromLatin1(kWrongFile));
        }
        numPairs = 0;
        numCols = 0;
        return false;
    }
}

void ReviewState::dupSetReportName(const std::string& path) {
    rptColName.clear();
    numRptCols = 0;
    try {
        ReportReader in(path);
        const std::string header = in.Header(100);
        numRptCols = ColumnsOf(header);
        const auto cells = Cells(header, '\t');
        rptColName.assign(static_cast<size_t>(numRptCols) + 1, std::string());
        rptColName[0] = "Score";
        rptColName[1] = "Class";
        // Score and Class take the first two places, so a header of 5 cells gives those plus its
        // first 3 names; its last two cells are left out and the spare entry stays empty.
        for (size_t i = 0; i + 2 < cells.size(); ++i) {
            rptColName[i + 2] = std::string(cells[i]);
        }
    } catch (const vb::VbError& e) {
        ShowError(e);
    }
}

void ReviewState::beginOpening() {
    reviewLoaded = false;
    // Must be set before clearReview, whose computePages divides by it.
    pageSize = kPageSize;
    clearReview();
}

void ReviewState::clearReview() {
    lastFound_ = {};
    numPairs = 0;
    numCols = 0;
    numRptCols = 0;
    firstID = 0;
    lastID = 0;
    numDisplayed = 0;
    curPage = 0;
    uncertainPage = 0;
    // With numPairs already 0 this sets lastPage to -1 and numPagePairs to 0.
    computePages();
    cfgPath.clear();
    viewFile.clear();
    doubleReview = 0;
    fixedWidthExport = false;
    dimensionPairs(0, true);
    dimensionColumns(0);
    colName.assign(1, std::string());
    rptColName.assign(1, std::string());
}

bool ReviewState::startReportOpening(const std::string& reportPath) {
    beginOpening();
    cfgPath = getConfigName(reportPath);
    getNumVarandNumRow(reportPath);
    // A report that is not reviewed leaves no counts behind for the commands and the summary.
    const auto stop = [this] {
        clearReview();
        return false;
    };
    // The length is tested first because size() - 3 would wrap round for a shorter path. The
    // comparison is case-sensitive: "run.cfg" passes, "run.CFG" does not.
    if (cfgPath.size() < 3 || cfgPath.compare(cfgPath.size() - 3, 3, "cfg") != 0) {
        MsgBox(QStringLiteral("configuration file not found!"));
        return stop();
    }
    // Going on with the settings of an earlier run would expand other data files.
    if (!ReadRunConfiguration(cfgPath)) {
        return stop();
    }
    // Both values come from the configuration just read, so this cannot move above that call.
    fixedWidthExport = gMatchSetting->datatype() == 2 && gMatchSetting->dataType0() == 2;
    return true;
}

void ReviewState::setWholeRange() {
    firstID = 1;
    lastID = numPairs;
}

// Pages count from 0. With 20 pairs to a page, 40 pairs give 2 - 1 = 1, 41 give 2, and no pairs
// give -1.
std::int16_t ReviewState::lastPageOf(std::int32_t pairs) const {
    return static_cast<std::int16_t>(pairs / pageSize - (pairs % pageSize == 0 ? 1 : 0));
}

void ReviewState::computePages() {
    lastPage = lastPageOf(numPairs);
    numPagePairs = std::min(numPairs, pageSize);
}

// Relies on lastPage being up to date. The floor of 0 in the test lets page 0 stand in an empty
// review, where lastPage is -1.
void ReviewState::startOnAPageThatExists() {
    // A view written after a page turn past its range's last page (an older build read the stored page
    // unchecked) keeps every pair and mark; its page gives way to the first.
    if (curPage < 0 || curPage > std::max<std::int16_t>(lastPage, 0)) {
        curPage = 0;
        numPagePairs = std::min(numPairs, pageSize);
    }
}

// Every array gets one spare entry, so none is empty even when n is 0 or less. Without
// `withLines`, pairLines keeps what readReportLines put there before finishLoad.
void ReviewState::dimensionPairs(std::int32_t n, bool withLines) {
    ++arrangement_;
    const size_t size = static_cast<size_t>(std::max(n, 0)) + 1;
    pairStatus.assign(size, 0);
    pairScore.assign(size, 0.0);
    pairSetID.assign(size, 0);
    pairRec1.assign(size, 0);
    pairRec2.assign(size, 0);
    pairStatus2.assign(size, std::string());
    if (withLines) {
        pairLines.assign(2 * (size - 1) + 1, std::string());
    }
}

void ReviewState::dimensionColumns(std::int16_t n) {
    const size_t size = static_cast<size_t>(std::max<std::int16_t>(n, 0)) + 1;
    colIndex.assign(size, 0);
    colIndex1.assign(size, 0);
    colIndex2.assign(size, 0);
    colHide.assign(size, false);
    colWidth.assign(size, 0);
    colFormat.assign(size, 0);
    colSort.assign(size + 1, 0);
    headerText.assign(size, std::string());
    headerPicture.assign(size, SortPicture::None);
}

// Counts the items of lists held in gMatchSetting, so the run's configuration must have been read
// first. Without `allCounts` the block and ID counts stay as they were.
void ReviewState::countMatchingFields(bool allCounts) const {
    auto count = [](const std::string& list) {
        return static_cast<std::int32_t>(review_text::ListItems(list).size());
    };
    gMatchSetting->NumofMatchFlds(count(gMatchSetting->MatchDataItems()));
    if (allCounts) {
        gMatchSetting->NumofBlkFlds(count(gMatchSetting->BlkDataItems()));
        gMatchSetting->NumofIDFlds(count(gMatchSetting->IDDataItems()));
    }
}

// Headings sit one place to the right of their names: column k goes to entry k + 1, and entry 0 is
// not touched.
void ReviewState::setHeaderFromNames() {
    for (int k = 0; k < numCols; ++k) {
        headerText[static_cast<size_t>(k) + 1] = vb::Trim(colName[static_cast<size_t>(k)]);
    }
}

// Needs numCols of at least 1, which each loader checks first: entry 1 of headerPicture is written
// below, and dimensionColumns(0) would make entry 0 alone.
bool ReviewState::finishLoad(bool ownSort) {
    dimensionPairs(numPairs, false);
    dimensionColumns(numCols);
    // The report's (or the expansion's) names move two places right behind Score and Class.
    std::vector<std::string> names(static_cast<size_t>(numCols) + 1);
    // With 5 columns, places 2 to 4 take names 0 to 2. Building a second vector keeps a name from
    // being overwritten before it has moved.
    for (int k = 2; k < numCols; ++k) {
        const size_t from = static_cast<size_t>(k) - 2;
        names[static_cast<size_t>(k)] = from < colName.size() ? vb::Trim(colName[from]) : std::string();
    }
    names[0] = "Score";
    if (numCols > 1) {
        names[1] = "Class";
    }
    colName = std::move(names);
    for (int k = 0; k < numCols; ++k) {
        const auto i = static_cast<size_t>(k);
        colIndex[i] = colIndex1[i] = colIndex2[i] = static_cast<std::int16_t>(k);
        colHide[i] = false;
        colSort[i + 1] = vb::kTrue;
        colWidth[i] = kDefaultColWidth;
    }
    if (ownSort) {
        colSort[0] = vb::kTrue;
        sortedCol = 1;
    }
    // Each pair starts with status 3; the spare last entry keeps its 0.
    std::fill(pairStatus.begin(), pairStatus.end() - 1, std::int16_t{3});
    setHeaderFromNames();
    headerPicture[1] = sortPicture(1, true);
    // Undoes the loop's kTrue for Score, the column that was just given the sort picture, so it
    // has to follow the loop.
    colSort[1] = 0;
    markMode = 0;
    statusColWidth = kStatusColWidth;
    numDisplayed = numPairs;
    reviewLoaded = true;
    return true;
}

// Opens no file: it works from the counts and the settings that startReportOpening leaves in
// place, and it leaves sortedCol alone.
bool ReviewState::loadReport() {
    setIdEnabled = true;
    uncertainOnly = false;
    doubleReview = 0;
    if (numPairs == 0 || numCols == 0) {
        return false;
    }
    countMatchingFields(false);
    return finishLoad(false);
}

bool ReviewState::loadDupReport() {
    setIdEnabled = true;
    uncertainOnly = false;
    doubleReview = 0;
    viewFile.clear();
    if (numPairs == 0 || numCols == 0) {
        return false;
    }
    // The settings have to be read before the fields are counted, or the counts would come from
    // whatever run was loaded earlier.
    if (!ReadRunConfiguration(cfgPath)) {
        return false;
    }
    countMatchingFields(true);
    return finishLoad(true);
}

bool ReviewState::loadDBReport(const std::string& reportPath,
                               const std::function<void(ReviewState&)>& chooseRange) {
    setIdEnabled = true;
    uncertainOnly = false;
    doubleReview = 0;
    viewFile.clear();
    getNumVarandNumRow(reportPath);
    if (numPairs == 0 || numCols == 0) {
        return false;
    }
    if (!ReadRunConfiguration(cfgPath)) {
        return false;
    }
    countMatchingFields(true);
    dupSetReportName(reportPath);
    // A chooser has to leave firstID and lastID set, counted from 1, because the pair count and
    // the lines to skip are both worked out from them.
    if (needsRange(kDatabaseRange) && chooseRange) {
        chooseRange(*this);
    } else {
        setWholeRange();
    }
    // Both ends belong to the range, so 11 to 30 is 20 pairs. The page figures must follow this
    // new count, and finishLoad does not work them out.
    numPairs = lastID - firstID + 1;
    computePages();
    colName.assign(static_cast<size_t>(numCols) + 1, std::string());
    if (!readReportLines(reportPath, firstID, numPairs)) {
        return false;
    }
    return finishLoad(true);
}

} // namespace veltro
