/*
 * Writes one fixed-width record for each selected pair. mergeFWfile loads the needed lines of both
 * files, finds each pair's two records by record number, copies one to the output line and, in
 * modes 1 and 2, overwrites fields of that copy through ReplaceField. The output is opened only
 * after both files were read, so a read failure leaves an existing output file as it was.
 */
#include "frontend/writers/fixed_width_writer.h"

#include "frontend/core/match_setting.h"
#include "frontend/writers/export_files.h"

#include <algorithm>

namespace veltro::exports {

// Start 5, length 3 and value "xy" turn "AB" into "AB  xy ": at is 4, the record grows to 7, two
// characters are copied and one is blanked. A start below 1 counts as 1; a length below 1 replaces
// nothing.
void ReplaceField(std::string& target, std::int32_t start, std::int32_t length, std::string_view value) {
    const size_t at = start >= 1 ? static_cast<size_t>(start) - 1 : 0;
    const size_t len = length > 0 ? static_cast<size_t>(length) : 0;
    if (target.size() < at + len) {
        target.resize(at + len, ' ');
    }
    const size_t copied = std::min(len, value.size());
    target.replace(at, copied, value.substr(0, copied));
    std::fill(target.begin() + static_cast<std::ptrdiff_t>(at + copied),
              target.begin() + static_cast<std::ptrdiff_t>(at + len), ' ');
}

ExportOutcome mergeFWfile(const FixedWidthRequest& q) {
    std::vector<std::string> lines1, lines2;
    if (auto failed = ReadSelectedLines(q.file1Path, gMatchSetting->startrow(), q.sortedRecordNo1, lines1)) {
        return *failed;
    }
    if (auto failed = ReadSelectedLines(q.file2Path, gMatchSetting->startrow0(), q.sortedRecordNo2, lines2)) {
        return *failed;
    }
    ExportFile out;
    if (auto failed = out.Open(q.outputPath, {q.file1Path, q.file2Path})) {
        return *failed;
    }
    if (q.exportMode < 1 || q.exportMode > 4) {
        return out.Commit();
    }
    const size_t pairsOfFields = q.fieldStarts1.empty() ? 0 : q.fieldStarts1.size() - 1;
    auto field = [](const std::vector<std::int16_t>& list, size_t f) -> std::int32_t {
        return f < list.size() ? list[f] : 0;
    };
    // The index found in sorted is also the index in lines. A record not found gives the static
    // empty string, since the returned reference must outlive the call.
    auto lineOf = [](const std::vector<std::string>& lines, const std::vector<std::int32_t>& sorted,
                     std::int32_t recordNo) -> const std::string& {
        static const std::string none;
        const std::int32_t at = binarySearch(sorted, recordNo);
        return at >= 0 ? lines[static_cast<size_t>(at)] : none;
    };
    std::vector<std::string_view> cut;
    for (std::int32_t i = 0; i < q.count(); ++i) {
        const std::string& r1 = lineOf(lines1, q.sortedRecordNo1, q.recordNo1[static_cast<size_t>(i)]);
        const std::string& r2 = lineOf(lines2, q.sortedRecordNo2, q.recordNo2[static_cast<size_t>(i)]);
        std::string& record = out.line();
        record = q.exportMode == 1 || q.exportMode == 3 ? r1 : r2;
        if (q.exportMode <= 2) {
            const bool intoFile1 = q.exportMode == 1;
            for (size_t f = 0; f < pairsOfFields; ++f) {
                const std::int16_t from[] = {
                    static_cast<std::int16_t>(field(intoFile1 ? q.fieldStarts2 : q.fieldStarts1, f))};
                const std::int16_t fromLength[] = {
                    static_cast<std::int16_t>(field(intoFile1 ? q.fieldLengths2 : q.fieldLengths1, f))};
                cut.clear();
                // Values are cut from the record as read, not from the copy being changed, so a
                // field already overwritten cannot feed a later one.
                AppendFixedWidthValues(intoFile1 ? r2 : r1, from, fromLength, cut);
                ReplaceField(record, field(intoFile1 ? q.fieldStarts1 : q.fieldStarts2, f),
                             field(intoFile1 ? q.fieldLengths1 : q.fieldLengths2, f), cut[0]);
            }
        }
        out.EndLine();
    }
    return out.Commit();
}

} // namespace veltro::exports
