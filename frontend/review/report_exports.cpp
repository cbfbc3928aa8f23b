// The review window's export procedures: the export dialogs reach the writers through them, over the
// program's review.
#include "frontend/review/report.h"

#include "frontend/core/match_setting.h"
#include "frontend/review/review_export.h"
#include "frontend/writers/dedup_files.h"
#include "frontend/writers/review_results.h"

namespace veltro {

namespace {

// Hands the review window's export and Set ID calls to the functions of the same name in exports,
// arguments unchanged. Where the pairs are needed, a ReviewExport is built over TheReview() for
// that one call, so no wrapper is kept here between calls. Four of the methods also redraw the
// header row once the writer returns, which is why they need a window and cannot be static.
// subSetID_Click() sits on top of these: it picks one of two Set ID computations, then has the
// visible rows drawn again.
exports::ReviewExport Pairs() {
    return exports::ReviewExport{TheReview()};
}

} // namespace

std::int32_t Report::getSelectSize() {
    return exports::getSelectSize(Pairs());
}

exports::SelectedPairs Report::getSubset() {
    return exports::getSubset(Pairs());
}

exports::SelectedPairs Report::getdupSubset() {
    return exports::getdupSubset(Pairs());
}

// The views and spans own nothing, so the caller's buffers must stay alive during the call; the
// returned string is a separate object. fieldFlags and fieldNos have the same type, so swapping
// them still compiles.
std::string Report::getLine(std::string_view line, std::span<const std::int16_t> fieldFlags,
                            std::span<const std::int16_t> fieldNos, std::string_view delimiter) {
    return exports::getLine(line, fieldFlags, fieldNos, delimiter);
}

std::string Report::getfwline(std::string_view line, std::span<const std::int16_t> fieldStarts,
                              std::span<const std::int16_t> fieldLengths) {
    return exports::getfwline(line, fieldStarts, fieldLengths);
}

std::string Report::reorderFields(std::string_view line, std::span<const std::int16_t> order,
                                  std::string_view delimiter) {
    return exports::reorderFields(line, order, delimiter);
}

std::int32_t Report::binarySearch(std::span<const std::int32_t> values, std::int32_t value) {
    return exports::binarySearch(values, value);
}

std::int16_t Report::getCols(std::string_view line, std::string_view delimiter) {
    return exports::getCols(line, delimiter);
}

exports::ExportOutcome Report::mergeFile(const exports::MergeRequest& request) {
    return exports::mergeFile(request);
}

exports::ExportOutcome Report::mergeFileold(const exports::MergeRequest& request) {
    return exports::mergeFileold(request);
}

exports::ExportOutcome Report::mergedupFile(const exports::MergeRequest& request) {
    return exports::mergedupFile(request);
}

exports::ExportOutcome Report::mergeFWfile(const exports::FixedWidthRequest& request) {
    return exports::mergeFWfile(request);
}

// Both start spans come before both length spans, and all four share one type: passing starts1,
// lengths1, starts2, lengths2 compiles but pairs the wrong values.
std::string Report::wf(const std::string& path1, const std::string& path2,
                       std::span<const std::int16_t> starts1, std::span<const std::int16_t> starts2,
                       std::span<const std::int16_t> lengths1, std::span<const std::int16_t> lengths2) {
    return exports::wf(path1, path2, starts1, starts2, lengths1, lengths2);
}

exports::ExportOutcome Report::dupFinal(const std::string& recordsPath, const std::string& pairsPath) {
    exports::ReviewExport pairs = Pairs();
    const exports::ExportOutcome outcome = exports::dupFinal(pairs, recordsPath, pairsPath);
    // Runs whatever the outcome says, as it is not tested here; only an exception skips it.
    applyHeader();
    return outcome;
}

// Returns nothing: the results reach the caller through firsts and count.
void Report::getByFirst(std::span<const std::int32_t> keys, std::span<const std::int32_t> companions,
                        std::vector<std::int32_t>& firsts, std::int32_t& count) {
    exports::getByFirst(keys, companions, firsts, count);
}

exports::ExportOutcome Report::tabardFinal(const std::string& fileName) {
    exports::ReviewExport pairs = Pairs();
    const exports::ExportOutcome outcome = exports::tabardFinal(pairs, fileName);
    applyHeader();
    return outcome;
}

exports::ExportOutcome Report::nonmatch(const std::string& file2Path, const std::string& outputName) {
    return exports::nonmatch(Pairs(), file2Path, outputName);
}

exports::SetIds Report::computeset() {
    exports::ReviewExport pairs = Pairs();
    exports::SetIds ids = exports::computeset(pairs);
    applyHeader();
    return ids;
}

exports::SetIds Report::computelinkset() {
    exports::ReviewExport pairs = Pairs();
    exports::SetIds ids = exports::computelinkset(pairs);
    applyHeader();
    return ids;
}

void Report::getrecAB(std::vector<std::int32_t>& recordA, std::vector<std::int32_t>& recordB) {
    exports::getrecAB(Pairs(), recordA, recordB);
}

// Unlike computeset() and computelinkset(), makes no applyHeader() call of its own after the
// writer returns.
exports::SetIds Report::computeSetunion() {
    exports::ReviewExport pairs = Pairs();
    return exports::computeSetunion(pairs);
}

exports::SetIds Report::computeSetid() {
    exports::ReviewExport pairs = Pairs();
    return exports::computeSetid(pairs);
}

std::vector<std::int32_t> Report::getSetID() {
    return exports::getSetID(Pairs());
}

void Report::subSetID_Click() {
    // Leaves before the match settings are read or a Set ID is computed.
    if (!review().reviewLoaded) {
        return;
    }
    // Any nonzero value selects computeset(). The returned SetIds are dropped, since the command
    // needs only the effect on the review. Both branches refresh just the header, so the rows need
    // redraw(): with row 41 on top it passes 40 as first, and drawing starts at row 41.
    if (gMatchSetting->deduplicating() != 0) {
        computeset();
    } else {
        computelinkset();
    }
    // From the top visible row: the rows past the end of the grid would leave the old Set IDs on screen.
    redraw();
}

} // namespace veltro
