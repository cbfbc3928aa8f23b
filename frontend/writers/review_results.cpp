#include "frontend/writers/review_results.h"

#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/writers/export_files.h"
#include "frontend/writers/status_selection.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <cerrno>

namespace veltro::exports {

ExportOutcome tabardFinal(ExportReview& review, const std::string& fileName) {
    // Sorting comes before the name check, so an empty name still leaves the review in status
    // order.
    review.sortAndRedraw(1);
    review.markStatusSortedAscending();
    if (fileName.empty()) {
        return ExportOutcome::Nothing({});
    }
    ExportFile out;
    if (auto failed = out.Open(fileName)) {
        return *failed;
    }
    const std::int16_t cols = review.numCols();
    std::string& line = out.line();
    line = "Match Status";
    for (std::int16_t c = 2; c < cols; ++c) {
        line += '\t';
        line += review.colName(c);
    }
    for (std::int16_t c : {1, 0}) {
        line += '\t';
        line += review.colName(c);
    }
    out.EndLine();
    const std::int16_t options[] = {gOptions.tMatch(), gOptions.fmatch(), gOptions.umatch()};
    for (std::int32_t p = 0; p < review.numPairs(); ++p) {
        const std::int16_t s = review.pairStatus(p);
        // The range test guards the array index: status 1 reads options[0] and status 3 reads
        // options[2].
        if (s < 1 || s > 3 || options[s - 1] != 1) {
            continue;
        }
        line += '\t';
        line += review.pairLine(2 * p);
        out.EndLine();
        line += std::to_string(s);
        line += '\t';
        line += review.pairLine(2 * p + 1);
        out.EndLine();
    }
    return out.Commit();
}

ExportOutcome nonmatch(const ExportReview& review, const std::string& file2Path,
                       const std::string& outputName) {
    std::vector<std::int32_t> excluded;
    for (std::int32_t i = 0; i < review.numPairs(); ++i) {
        const std::int16_t s = review.pairStatus(i);
        if (s == 1 || s == 3) {
            excluded.push_back(WholeNumber(LineValue(review.pairLine(2 * i + 1), 2)));
        }
    }
    if (excluded.empty()) {
        return ExportOutcome::Nothing("No matches are found so " + outputName + " is not created.");
    }
    if (file2Path.empty()) {
        return ExportOutcome::Failure("File 2 cannot be read: this review has no File 2.");
    }
    std::sort(excluded.begin(), excluded.end());
    excluded.erase(std::unique(excluded.begin(), excluded.end()), excluded.end());

    text::LineReader reader(text::LineEnds::Data);
    errno = 0;
    if (!reader.Open(text::ReadablePath(file2Path))) {
        return ExportOutcome::Failure(ReadFailure(file2Path));
    }
    ExportFile out;
    if (auto failed = out.Open(outputName, {file2Path})) {
        return *failed;
    }
    std::string_view data;
    // With start row 2 the first line is a header; it is copied before counting starts, so record
    // 1 is the line after it.
    if (gMatchSetting->startrow0() == 2 && reader.ReadLine(data)) {
        out.line() = data;
        out.EndLine();
    }
    auto next = excluded.begin();
    // Sorted numbers make one forward pass enough: with 0, 3 and 5 excluded, r = 1 steps over the
    // 0, and r = 3 and r = 5 drop their lines.
    for (std::int32_t r = 1; reader.ReadLine(data); ++r) {
        while (next != excluded.end() && *next < r) {
            ++next; // numbers below 1 name no record
        }
        if (next != excluded.end() && *next == r) {
            ++next;
            continue;
        }
        out.line() = data;
        out.EndLine();
    }
    // A read error also ends the loop above, so it is checked before a shortened copy could be
    // committed.
    if (reader.Failed()) {
        return ExportOutcome::Failure(ReadFailure(file2Path));
    }
    return out.Commit();
}

} // namespace veltro::exports
