// View files: a whole review written to disk and read back, and two single views read as a double review.
#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/sorting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_text.h"
#include "platform/text/atomic_file.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <utility>

namespace veltro {

namespace {

// A value that a view file cannot hold where it stands.
struct WrongView {};

// A whole number as the view file holds it: " 5 ", "-1 ".
std::string IntLine(long long v) {
    std::string line(v >= 0 ? 1 : 0, ' ');
    line += std::to_string(v);
    line += ' ';
    return line;
}

// The lines of a view file, read one at a time; a missing line or a bad value throws WrongView.
class ViewReader {
public:
    explicit ViewReader(const std::string& path) : in_(text::LineEnds::Any) {
        // A view holds a review's data lines, so its size follows the review's; but no line of it comes near
        // the largest text file, and a data file or a file that never ends is refused at its first such line.
        in_.SetLongestLine(text::kLargestTextFile);
        const std::string file = text::ReadablePath(path);
        open_ = in_.Open(file);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            const std::uintmax_t size = std::filesystem::file_size(file, ec);
            size_ = ec ? -1 : static_cast<std::int64_t>(size);
        }
    }
    bool IsOpen() const { return open_; }
    // The most lines the rest of the file can hold: each takes at least one byte.
    std::int64_t LinesLeft() const {
        return size_ < 0 ? INT64_MAX
                         : std::max<std::int64_t>(size_ - static_cast<std::int64_t>(in_.Offset()), 0);
    }
    std::string Text() {
        std::string line;
        if (!in_.ReadLine(line)) {
            throw WrongView{};
        }
        return line;
    }
    std::int32_t Number() {
        std::int32_t v = 0;
        if (!review_text::ReadWhole(Text(), v)) {
            throw WrongView{};
        }
        return v;
    }
    std::int16_t Short() {
        try {
            return vb::ToInt16(Number());
        } catch (const vb::VbError&) {
            throw WrongView{};
        }
    }
    bool Flag() {
        try {
            return vb::CBool(vb::Trim(Text())) != vb::kFalse;
        } catch (const vb::VbError&) {
            throw WrongView{};
        }
    }
    void Skip(std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i) {
            Text();
        }
    }

private:
    text::LineReader in_;
    bool open_ = false;
    std::int64_t size_ = -1; // bytes; -1 when the file has no size to go by
};

// A count read from a view that cannot be one.
void CheckCount(std::int64_t n) {
    if (n < 0 || n > 3'000'000) {
        throw WrongView{};
    }
}

// The pairs of the range firstID..lastID, in 64 bits: a file's IDs may be anything.
std::int64_t PairsOf(std::int32_t firstID, std::int32_t lastID) {
    return std::int64_t{lastID} - firstID + 1;
}

// Checks the counts a view's header claims against the lines its file has left, before anything is sized by
// them: `names` report column names still to read, C + 1 sort states, the status column's width, 8 lines a
// column, then 3 lines a pair, 4 in a double review. A short file holding huge counts is refused at once.
void CheckFits(const ViewReader& in, std::int64_t names, std::int64_t cols, std::int64_t pairs,
               bool doubleReview) {
    CheckCount(names);
    CheckCount(cols);
    CheckCount(pairs);
    if (names + (cols + 1) + 1 + 8 * cols + (doubleReview ? 4 : 3) * pairs > in.LinesLeft()) {
        throw WrongView{};
    }
}

// The pairs of the current page, as stored: never more than the range holds.
void CheckPagePairs(std::int64_t pagePairs, std::int64_t pairs) {
    if (pagePairs < 0 || pagePairs > pairs) {
        throw WrongView{};
    }
}

// The column sections of a view: sort states, the status column's width, then per column its width,
// hidden flag, name, format and the three order entries, and the header texts, each of which must name a
// column.
void ReadColumns(ViewReader& in, ReviewState& r) {
    const auto cols = static_cast<size_t>(r.numCols);
    r.dimensionColumns(r.numCols);
    r.colName.assign(cols + 1, std::string());
    for (size_t i = 0; i <= cols; ++i) {
        r.colSort[i] = in.Short();
    }
    r.statusColWidth = in.Number();
    for (size_t i = 0; i < cols; ++i) {
        r.colWidth[i] = in.Short();
    }
    for (size_t i = 0; i < cols; ++i) {
        r.colHide[i] = in.Flag();
    }
    for (size_t i = 0; i < cols; ++i) {
        r.colName[i] = vb::Trim(in.Text());
    }
    for (auto* v : {&r.colFormat, &r.colIndex, &r.colIndex1, &r.colIndex2}) {
        for (size_t i = 0; i < cols; ++i) {
            (*v)[i] = in.Short();
        }
    }
    for (size_t j = 1; j <= cols; ++j) {
        r.headerText[j] = vb::Trim(in.Text());
        if (r.locateCol(r.headerText[j]) < 0) {
            throw WrongView{};
        }
    }
}

} // namespace

bool ReviewState::DoubleReviewLabel(std::int16_t s1, std::int16_t s2, std::string& label,
                                    std::int16_t& status) {
    if (s1 < 1 || s1 > 3 || s2 < 1 || s2 > 3) {
        return false;
    }
    static const char* const kWords[] = {"true", "false", "uncertain"};
    // Blanks between the two words, by (s2 - 1) * 3 + (s1 - 1).
    static const int kBlanks[] = {9, 8, 1, 8, 6, 1, 7, 7, 1};
    label = std::string(kWords[s1 - 1]) +
            std::string(static_cast<size_t>(kBlanks[(s2 - 1) * 3 + (s1 - 1)]), ' ') + kWords[s2 - 1];
    status = s1 == s2 && s1 != 3 ? s1 : std::int16_t{3};
    return true;
}

SaveOutcome ReviewState::saveView(const std::string& path) {
    text::AtomicFileWriter out;
    auto fail = [&](int error) {
        SaveOutcome o;
        // The writer's words: they also tell a name that is no regular file, which is never replaced.
        o.message = "The view " + path + " could not be saved: " +
                    (out.Error().empty() ? std::strerror(error ? error : EIO) : out.Error());
        MsgBox(DisplayText(o.message));
        return o;
    };
    errno = 0;
    if (!out.Open(text::FileSystemPath(path))) {
        return fail(errno);
    }
    auto line = [&](std::string_view text) {
        out.Write(text);
        out.Write("\r\n");
    };
    auto at = [](const auto& v, long long i) {
        using T = std::decay_t<decltype(v[0])>;
        return i >= 0 && static_cast<size_t>(i) < v.size() ? T(v[static_cast<size_t>(i)]) : T{};
    };
    const long long c = numCols;
    const long long n = std::max(numPairs, 0);
    line(IntLine(doubleReview));
    line(cfgPath);
    for (long long v : {static_cast<long long>(curPage), static_cast<long long>(numPagePairs),
                        static_cast<long long>(numDisplayed), c, static_cast<long long>(numRptCols),
                        static_cast<long long>(firstID), static_cast<long long>(lastID)}) {
        line(IntLine(v));
    }
    for (long long i = 0; i < numRptCols; ++i) {
        line(at(rptColName, i));
    }
    for (long long i = 0; i <= c; ++i) {
        line(IntLine(at(colSort, i)));
    }
    line(IntLine(statusColWidth));
    for (long long i = 0; i < c; ++i) {
        line(IntLine(at(colWidth, i)));
    }
    for (long long i = 0; i < c; ++i) {
        line(at(colHide, i) ? "True" : "False");
    }
    for (long long i = 0; i < c; ++i) {
        line(at(colName, i));
    }
    for (const auto* v : {&colFormat, &colIndex, &colIndex1, &colIndex2}) {
        for (long long i = 0; i < c; ++i) {
            line(IntLine(at(*v, i)));
        }
    }
    for (long long i = 1; i <= c; ++i) {
        line(at(headerText, i));
    }
    for (long long i = 0; i < 2 * n; ++i) {
        line(at(pairLines, i));
    }
    for (long long i = 0; i < n; ++i) {
        line(IntLine(at(pairStatus, i)));
    }
    if (doubleReview == 1) {
        for (long long i = 0; i < n; ++i) {
            line(at(pairStatus2, i));
        }
    }
    errno = 0;
    if (!out.Commit()) {
        return fail(errno);
    }
    return {true, {}};
}

void ReviewState::readSettingsOfView() {
    ShowConfigurationFailure(ReadConfigFile(cfgPath));
    fixedWidthExport = gMatchSetting->datatype() == 2 && gMatchSetting->dataType0() == 2;
    countMatchingFields(false);
}

ViewOutcome ReviewState::OpenView(const std::string& path) {
    reviewLoaded = false;
    ViewReader in(path);
    if (!in.IsOpen()) {
        return ViewOutcome::Failed;
    }
    std::string head[8];
    try {
        for (std::string& h : head) {
            h = in.Text();
        }
    } catch (const WrongView&) {
        return ViewOutcome::Failed;
    }
    std::int32_t flag = 0;
    if (!review_text::ReadWhole(head[0], flag)) {
        return ViewOutcome::Failed;
    }
    doubleReview = static_cast<std::int16_t>(flag);
    cfgPath = head[1];
    // Header values that do not convert, or do not fit where they go, keep their former value.
    auto keep = [](const std::string& text, auto& target) {
        using Target = std::remove_reference_t<decltype(target)>;
        std::int32_t v = 0;
        if (review_text::ReadWhole(text, v) && std::in_range<Target>(v)) {
            target = static_cast<Target>(v);
        }
    };
    // The report's column names; in the older layout line 8 holds the first of them. Before they are read,
    // every count the header claims must fit in what is left of the file.
    auto readReportNames = [&](int from) {
        CheckCount(numRptCols);
        const std::int64_t pairs = PairsOf(firstID, lastID);
        CheckFits(in, std::max(numRptCols - from, 0), numCols, pairs, doubleReview == 1);
        numPairs = static_cast<std::int32_t>(pairs);
        rptColName.assign(static_cast<size_t>(numRptCols) + 1, std::string());
        for (int i = 0; i < numRptCols; ++i) {
            rptColName[static_cast<size_t>(i)] = i < from ? head[7] : in.Text();
        }
    };
    try {
        std::int32_t first = 0;
        if (review_text::ReadWhole(head[7], first)) {
            firstID = first;
            keep(in.Text(), lastID);
            keep(head[2], curPage);
            keep(head[3], numPagePairs);
            keep(head[4], numDisplayed);
            keep(head[5], numCols);
            keep(head[6], numRptCols);
            readReportNames(0);
        } else {
            // The older layout: no paging fields, line 8 the first report column name.
            keep(head[2], numDisplayed);
            keep(head[3], numCols);
            keep(head[4], numRptCols);
            keep(head[5], firstID);
            keep(head[6], lastID);
            readReportNames(1);
            numPagePairs = numPairs;
        }
        lastPage = lastPageOf(numPairs);
        startOnAPageThatExists();
        CheckPagePairs(numPagePairs, numPairs);

        const auto cols = static_cast<size_t>(numCols);
        ReadColumns(in, *this);
        // The first sorted column shows its picture when it is not hidden.
        for (size_t i = 0; i <= cols; ++i) {
            if (colSort[i] == 0 || colSort[i] == 1) {
                const int k = i == 0 ? -1 : locateCol(headerText[i]);
                const bool shown =
                    i == 0 ? statusColWidth != 0
                           : !colHide[static_cast<size_t>(k)] && colWidth[static_cast<size_t>(k)] != 0;
                if (shown) {
                    headerPicture[i] = statePicture(i, colSort[i]);
                }
                break;
            }
        }
        dimensionPairs(numPairs, true);
        for (auto& l : pairLines) {
            if (&l != &pairLines.back()) {
                l = in.Text();
            }
        }
        for (std::int32_t k = 0; k < numPairs; ++k) {
            pairStatus[static_cast<size_t>(k)] = in.Short();
        }
        if (doubleReview == 1) {
            headerText[0] = kDoubleReviewHeader;
            statusColWidth = kDoubleReviewColWidth;
            for (std::int32_t k = 0; k < numPairs; ++k) {
                pairStatus2[static_cast<size_t>(k)] = in.Text();
            }
        }
    } catch (const WrongView&) {
        MsgBox(QStringLiteral("You have opened the wrong view!"));
        return ViewOutcome::WrongView;
    }
    markMode = 0;
    readSettingsOfView();
    reviewLoaded = true;
    return ViewOutcome::Opened;
}

ViewOutcome ReviewState::open2views(const std::string& view1, const std::string& view2) {
    reviewLoaded = false;
    for (const std::string* view : {&view1, &view2}) {
        if (RefuseNotRegularFile(*view, "view file")) {
            return ViewOutcome::Refused;
        }
    }
    auto notSingle = [](const std::string& path) {
        MsgBox(DisplayText(path + " is not a single view!"));
        return ViewOutcome::Refused;
    };
    try {
        ViewReader in2(view2);
        if (!in2.IsOpen()) {
            return ViewOutcome::Failed;
        }
        if (in2.Number() != 0) {
            return notSingle(view2);
        }
        cfgPath = in2.Text();
        curPage = in2.Short();
        numPagePairs = in2.Number();
        in2.Skip(1);
        numCols = in2.Short();
        numRptCols = in2.Short();
        firstID = in2.Number();
        lastID = in2.Number();
        const std::int64_t pairs = PairsOf(firstID, lastID);
        CheckFits(in2, numRptCols, numCols, pairs, false);
        numPairs = static_cast<std::int32_t>(pairs);
        lastPage = lastPageOf(numPairs);
        startOnAPageThatExists();
        CheckPagePairs(numPagePairs, pairs);
        rptColName.assign(static_cast<size_t>(numRptCols) + 1, std::string());
        for (int i = 0; i < numRptCols; ++i) {
            rptColName[static_cast<size_t>(i)] = in2.Text();
        }
        const auto cols = static_cast<size_t>(numCols);
        const auto n = static_cast<size_t>(numPairs);
        ReadColumns(in2, *this); // view 2's sort states and status column width give way below
        std::fill(colSort.begin(), colSort.end(), std::int16_t{-1});
        std::vector<std::int32_t> ids2(n + 1, 0);
        std::vector<std::int32_t> positions(n + 1, 0);
        for (size_t k = 0; k < n; ++k) {
            const std::string first = in2.Text();
            in2.Text();
            std::int32_t id = 0;
            review_text::ReadWhole(review_text::Cells(first, '\t')[0], id);
            ids2[k] = id;
            positions[k] = static_cast<std::int32_t>(k);
        }
        if (n > 1) {
            QuickSortLongs(ids2, 0, static_cast<std::int32_t>(n) - 1, positions);
        }
        std::vector<std::int16_t> status2(n);
        for (size_t k = 0; k < n; ++k) {
            status2[k] = in2.Short();
        }

        ViewReader in1(view1);
        if (!in1.IsOpen()) {
            return ViewOutcome::Failed;
        }
        if (in1.Number() != 0) {
            return notSingle(view1);
        }
        in1.Skip(4);
        numDisplayed = numPairs;
        const std::int32_t cols1 = in1.Number();
        const std::int32_t rptCols1 = in1.Number();
        // Skipping view 1's column sections with view 2's counts would pair statuses with other pairs.
        if (cols1 != numCols || rptCols1 != numRptCols) {
            MsgBox(QStringLiteral("The two views do not have the same columns."));
            return ViewOutcome::Refused;
        }
        if (in1.Number() != firstID || in1.Number() != lastID) {
            MsgBox(QStringLiteral("The two views do not have the same range of linkage ID."));
            return ViewOutcome::Refused;
        }
        CheckFits(in1, numRptCols, numCols, numPairs, false);
        in1.Skip(numRptCols + static_cast<std::int64_t>(cols) + 1 + 1 + 7 * static_cast<std::int64_t>(cols) +
                 static_cast<std::int64_t>(cols));
        dimensionPairs(numPairs, true);
        for (size_t i = 0; i < 2 * n; ++i) {
            pairLines[i] = in1.Text();
        }
        for (size_t k = 0; k < n; ++k) {
            const std::int16_t s1 = in1.Short();
            std::int32_t id = 0;
            review_text::ReadWhole(review_text::Cells(pairLines[2 * k], '\t')[0], id);
            const std::int32_t at = binarySearch(ids2, id);
            if (at < 0) {
                continue;
            }
            std::string label;
            std::int16_t status = 0;
            if (DoubleReviewLabel(s1, status2[static_cast<size_t>(positions[static_cast<size_t>(at)])], label,
                                  status)) {
                pairStatus2[k] = label;
                pairStatus[k] = status;
            }
        }
    } catch (const WrongView&) {
        return ViewOutcome::Failed;
    }
    doubleReview = 1;
    headerText[0] = kDoubleReviewHeader;
    statusColWidth = kDoubleReviewColWidth;
    markMode = 0;
    readSettingsOfView();
    setIdEnabled = gMatchSetting->deduplicating() != 0;
    reviewLoaded = true;
    return ViewOutcome::Opened;
}

} // namespace veltro
