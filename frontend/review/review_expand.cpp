// The expansion: a range of the report's pairs rebuilt with the chosen fields of the data files.
#include "frontend/core/dialogs.h"
#include "frontend/core/sorting.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_text.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <numeric>

namespace veltro {

namespace {

using review_text::Cells;
using review_text::CleanValue;

// How one file's chosen fields are cut from its records.
struct FieldCutter {
    // Selects the cut Append makes. True takes pos as a 1-based cell number and ignores len; false
    // takes pos and len as the start and length of a column range.
    bool delimited = true;
    char delimiter = ',';
    // Holds one place for each true flag of the mask, not one for each review field. Like len it
    // is a view into the request, so the request has to outlive the cutter.
    std::span<const std::int16_t> pos;
    std::span<const std::int16_t> len;
    const std::vector<bool>* mask = nullptr;

    // The values of the review fields for one record, each followed by TAB; fields the file does not
    // supply are empty.
    void Append(std::string_view line, std::string& out) const {
        std::vector<std::string_view> fields;
        if (delimited) {
            fields = Cells(line, delimiter);
        }
        // Counts the supplied fields alone, because the place lists have no entry for the others.
        // With the mask true, false, true the places 0 and 1 are read, and the output is value,
        // TAB, TAB, value, TAB.
        size_t next = 0;
        for (const bool supplied : *mask) {
            if (supplied) {
                const long long p = vb::At(pos, static_cast<long long>(next));
                if (delimited) {
                    // A place past the record's last cell, such as 5 in a record of three cells,
                    // gives an empty value. The empty line of a record that was not found gives
                    // nothing but TABs, so the cells after it keep their positions.
                    if (p >= 1 && static_cast<size_t>(p) <= fields.size() && !line.empty()) {
                        out += CleanValue(fields[static_cast<size_t>(p) - 1]);
                    }
                } else {
                    out += CleanValue(vb::Mid(line, p, vb::At(len, static_cast<long long>(next))));
                }
                ++next;
            }
            out += '\t';
        }
    }
};

// Reads the data file once and keeps, at each position c of the sorted record numbers, the line of the
// record numbered sorted[c]. Numbers below the current line (0 for a pair the report did not have) are
// passed over, so one bad pair does not stop the walk for the others.
void ReadNamedLines(const std::string& path, std::int16_t startRow, std::span<const std::int32_t> sorted,
                    std::vector<std::string>& lines) {
    text::LineReader in(text::LineEnds::Data);
    if (!in.Open(text::ReadablePath(path))) {
        throw vb::VbError(vb::kFileNotFound);
    }
    // The last element of the sorted numbers is the spare slot sizePairs adds and not a record
    // number, so the walk stops before it.
    const size_t n = sorted.empty() ? 0 : sorted.size() - 1;
    lines.assign(n + 1, std::string());
    std::string_view line;
    // With start row 2 the file's first line is passed over, and record 1 is its second line. When
    // even that line cannot be had, the lines stay empty.
    if (startRow == 2 && !in.ReadLine(line)) {
        return;
    }
    size_t c = 0;
    // The count c is tested before the read, so reading ends with the highest wanted record and
    // not with the file. For the numbers 0, 2, 2, 5 and the spare, the 0 is passed at record 1,
    // record 2 fills places 1 and 2, and record 5 ends the walk.
    for (std::int32_t number = 1; c < n && in.ReadLine(line); ++number) {
        while (c < n && sorted[c] < number) {
            ++c;
        }
        // A record that occurs in several pairs is stored at each of its places, so whichever of
        // the equal numbers binarySearch hits has the line.
        while (c < n && sorted[c] == number) {
            lines[c++] = std::string(line);
        }
    }
    // ReadLine gives false at the end of the file and on an error alike; without this test a
    // broken read would pass for a short file.
    if (in.Failed()) {
        throw vb::VbError(vb::kDeviceIoError);
    }
}

// Finds a record's line through its number, since sorting has cut the tie between a place in the
// sorted list and a pair. The result refers into lines or to a shared empty string, so lines must
// stay alive while it is used.
const std::string& LineOf(std::span<const std::int32_t> sorted, const std::vector<std::string>& lines,
                          std::int32_t number) {
    static const std::string kNone;
    const std::int32_t at = binarySearch(sorted, number);
    return at < 0 ? kNone : lines[static_cast<size_t>(at)];
}

} // namespace

// Gives each table one slot more than there are pairs, and a negative count the same single slot
// as zero. The slot past the last pair stays 0 or empty; ReadNamedLines and binarySearch rely on
// it and leave it out.
void ExpansionRequest::sizePairs(std::int32_t numPairs) {
    const size_t size = static_cast<size_t>(std::max(numPairs, 0)) + 1;
    for (auto* v : {&pairRecA, &pairRecB, &pairRecA2, &pairRecB2}) {
        v->assign(size, 0);
    }
    for (auto* v : {&pairScore, &pairLinkID, &pairClass, &pairSetA, &pairSetB}) {
        v->assign(size, std::string());
    }
}

// Expects the keys ascending but for the last element, which is the spare slot and is not
// searched. For 3, 7, 9 and a spare 0, a search for 9 looks at place 1, then at place 2 and
// returns 2. Among equal keys it returns whichever it meets first.
std::int32_t binarySearch(std::span<const std::int32_t> keys, std::int32_t value) {
    std::int32_t low = 0;
    // The size less 2 is the last real key. With no key or just the spare, high is negative at
    // once, the loop is not entered and the result is -1.
    std::int32_t high = static_cast<std::int32_t>(keys.size()) - 2;
    while (low <= high) {
        const std::int32_t middle = (low + high) / 2;
        const std::int32_t key = keys[static_cast<size_t>(middle)];
        if (key == value) {
            return middle;
        }
        if (value > key) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

// Type 3 is a delimited file, any other value counts as fixed width. The modes are 0 for both
// delimited, 1 for File 1 alone, 2 for File 2 alone and 3 for neither; expand turns them back into
// one flag per file.
std::int16_t LayoutModeOf(std::int32_t dataType1, std::int32_t dataType2) {
    const bool delimited1 = dataType1 == 3;
    const bool delimited2 = dataType2 == 3;
    if (delimited1) {
        return delimited2 ? 0 : 1;
    }
    return delimited2 ? 2 : 3;
}

// Reads the pairs from firstID on, numPairs of them, out of the report into the request's tables,
// which expand then needs. firstID and numPairs must be set before the call. A refusal shows its
// reason and returns false, and the tables may then be partly filled.
bool ReviewState::getlinkID(const std::string& reportPath, ExpansionRequest& request) {
    request.sizePairs(numPairs);
    const auto refuse = [&reportPath](const std::string& why) {
        MsgBox(DisplayText("The report " + reportPath + " " + why));
        return false;
    };
    text::LineReader in(text::LineEnds::Any);
    if (!in.Open(text::ReadablePath(reportPath))) {
        return refuse("could not be read: " + vb::ErrorDescription(vb::kFileNotFound) + ".");
    }
    std::string line;
    for (int i = 0; i < 100 && in.ReadLine(line); ++i) {
        if (review_text::IsReportHeader(line)) {
            break;
        }
    }
    const auto header = Cells(line, '\t');
    try {
        // The column count is kept in 16 bits; the error raised for a header that does not fit
        // becomes a refusal here.
        numRptCols = vb::ToInt16(static_cast<long long>(header.size()));
    } catch (const vb::VbError& e) {
        return refuse("could not be read: " + e.description() + ".");
    }
    rptColName.assign(header.size() + 1, std::string());
    rptColName[0] = "Score";
    rptColName[1] = "Class";
    // Score and Class, the last two cells of the report, are moved to the front, and the others
    // follow two places later. Cells A, B, C, Class, Score become Score, Class, A, B, C. Adding 2
    // to i, rather than taking 2 from the size, avoids an unsigned wrap on a short header.
    for (size_t i = 0; i + 2 < header.size(); ++i) {
        rptColName[i + 2] = std::string(header[i]);
    }
    // One line stands between the header and the first pair. After it, three lines are passed over
    // for each pair before firstID: none for firstID 1, six for firstID 3.
    bool more = in.ReadLine(line);
    for (std::int64_t i = 0; more && i < 3 * static_cast<std::int64_t>(firstID - 1); ++i) {
        more = in.ReadLine(line);
    }
    // Counted in 64 bits, since three lines a pair can pass the 32-bit range before the pair count
    // does.
    const std::int64_t count = 3 * static_cast<std::int64_t>(numPairs);
    std::int32_t read = 0;
    for (std::int64_t j = 1; more && j <= count && in.ReadLine(line); ++j) {
        if (j % 3 == 0) {
            continue;
        }
        const auto k = static_cast<size_t>((j - 1) / 3);
        const auto cells = Cells(line, '\t');
        auto cell = [&](size_t i) { return i < cells.size() ? std::string(cells[i]) : std::string(); };
        std::int32_t record = 0;
        // A record number that cannot be read becomes 0. Records count from 1, so such a pair gets
        // empty values instead of another record's.
        if (cells.size() > 2 && !review_text::ReadWhole(cells[2], record)) {
            record = 0;
        }
        if (j % 3 == 1) {
            request.pairSetA[k] = cell(1);
            // The number is kept twice: pairRecA stays in pair order, while pairRecA2 is sorted
            // below for the single walk through the data file.
            request.pairRecA[k] = request.pairRecA2[k] = record;
        } else {
            request.pairSetB[k] = cell(1);
            request.pairRecB[k] = request.pairRecB2[k] = record;
            // Score, Link ID and class are taken from the pair's second line. The pair is also
            // counted here, so one cut off after its first line counts as missing.
            request.pairScore[k] = numRptCols > 0 ? cell(static_cast<size_t>(numRptCols) - 1) : std::string();
            request.pairLinkID[k] = cell(0);
            request.pairClass[k] = numRptCols > 1 ? cell(static_cast<size_t>(numRptCols) - 2) : std::string();
            ++read;
        }
    }
    if (in.Failed()) {
        return refuse("could not be read: " + vb::ErrorDescription(vb::kDeviceIoError) + ".");
    }
    // Pairs left blank would be reviewed, and saved, as pairs of nothing.
    if (read < numPairs) {
        return refuse("ends after " + std::to_string(read) + " of the " + std::to_string(numPairs) +
                      " pairs to review: it has changed since the review began to open. Open it again.");
    }
    // Each list is sorted by itself and without its spare slot. QuickSortLongs moves a companion
    // list along with the keys; nothing needs it here, so scratch serves for both calls.
    if (numPairs > 1) {
        std::vector<std::int32_t> scratch(request.pairRecA2.size());
        QuickSortLongs(request.pairRecA2, 0, numPairs - 1, scratch);
        QuickSortLongs(request.pairRecB2, 0, numPairs - 1, scratch);
    }
    return true;
}

bool ReviewState::expandReport(const ExpansionRequest& request) {
    return expand(request, false);
}

bool ReviewState::expandDupReport(const ExpansionRequest& request) {
    return expand(request, true);
}

// Builds two lines a pair, File 1 at 2k and File 2 at 2k + 1, with the cells Link ID, Set ID,
// record number, the review fields and Class, and then Score on the second line. An error raised
// on the way is shown and returned as false; pairLines has been emptied by then.
bool ReviewState::expand(const ExpansionRequest& request, bool dedup) {
    const auto pairs = static_cast<size_t>(std::max(numPairs, 0));
    pairLines.assign(2 * pairs + 1, std::string());
    try {
        // Tables that do not hold the range (getlinkID not run for it) are a caller's error.
        for (size_t size : {request.pairRecA.size(), request.pairRecB.size(), request.pairRecA2.size(),
                            request.pairRecB2.size(), request.pairScore.size(), request.pairLinkID.size(),
                            request.pairClass.size(), request.pairSetA.size(), request.pairSetB.size()}) {
            if (size < pairs + 1) {
                throw vb::VbError(vb::kSubscriptOutOfRange);
            }
        }
        std::vector<std::string> lines1;
        std::vector<std::string> lines2;
        ReadNamedLines(request.dataFile1, request.startrow1, request.pairRecA2, lines1);
        ReadNamedLines(request.dataFile2, request.startrow2, request.pairRecB2, lines2);

        // At least four names are kept, so the three fixed ones below have room even when numCols
        // is smaller.
        colName.assign(static_cast<size_t>(std::max<std::int16_t>(numCols, 3)) + 1, std::string());
        colName[0] = "Link ID";
        colName[1] = "Set ID";
        colName[2] = "Record #";
        for (size_t j = 0; j < request.entryNames.size() && j + 3 < colName.size(); ++j) {
            colName[j + 3] = request.entryNames[j];
        }

        const std::int16_t mode = request.layoutMode;
        if (dedup && mode != 0 && mode != 3) {
            return true;
        }
        // An empty delimiter falls back to a comma. The cutters hold views into the request and a
        // pointer to its flags, so they must not be kept beyond this call.
        FieldCutter cut1{mode == 0 || mode == 1, request.delim1.empty() ? ',' : request.delim1[0],
                         request.entryPos1, request.entryLen1, &request.entryForFile1};
        FieldCutter cut2{mode == 0 || mode == 2, request.delim2.empty() ? ',' : request.delim2[0],
                         request.entryPos2, request.entryLen2, &request.entryForFile2};
        for (size_t k = 0; k < pairs; ++k) {
            const std::string id = request.pairLinkID[k] + '\t';
            std::string& first = pairLines[2 * k];
            first = id + request.pairSetA[k] + '\t' + std::to_string(request.pairRecA[k]) + '\t';
            cut1.Append(LineOf(request.pairRecA2, lines1, request.pairRecA[k]), first);
            first += request.pairClass[k] + '\t';
            std::string& second = pairLines[2 * k + 1];
            second = id + request.pairSetB[k] + '\t' + std::to_string(request.pairRecB[k]) + '\t';
            cut2.Append(LineOf(request.pairRecB2, lines2, request.pairRecB[k]), second);
            // Score ends the File 2 line without a TAB after it. With two review fields the line
            // has seven cells, Class in cell 5 and Score in cell 6, which is where cellText and
            // checkScore look through numCols.
            second += request.pairClass[k] + '\t' + request.pairScore[k];
        }
        return true;
    } catch (const vb::VbError& e) {
        MsgBox(DisplayText(e.description()));
        return false;
    }
}

} // namespace veltro
