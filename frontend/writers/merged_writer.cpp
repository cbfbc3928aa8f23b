/*
 * Writes delimited files with chosen values from both records of each selected pair. WriteMerged
 * puts a pair on one line, while mergedupFile gives each record its own line with its Set ID. Both
 * load the needed lines into two FilePart objects, collect values as views into those lines, and
 * let exportOrder arrange them. Spans and views also point into the request, so it must stay alive
 * and unchanged until the file is written. wf stands apart: it returns one changed line of text
 * and writes nothing.
 */
#include "frontend/writers/merged_writer.h"

#include "frontend/core/match_setting.h"
#include "frontend/writers/export_files.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

namespace veltro::exports {

namespace {

// The lists of a request end in a spare entry, which this view leaves out. A list holding only the
// spare gives an empty span, and that is how chosen() sees that a file has no fields.
template <class T> std::span<const T> Used(const std::vector<T>& list) {
    return list.empty() ? std::span<const T>() : std::span<const T>(list).first(list.size() - 1);
}

// One data file's part of a merged export: its needed lines and how its chosen values are cut.
struct FilePart {
    std::vector<std::string> lines;
    std::span<const std::int32_t> sorted;
    std::span<const std::int16_t> sel, len;
    std::string_view delimiter;
    bool fixedWidth = false;

    bool chosen() const { return !sel.empty(); }
    // Appends the chosen values of record `recordNo`.
    void Append(std::int32_t recordNo, std::vector<std::string_view>& values) const {
        // A record not found is cut as an empty line, so its row is still written. The views added
        // point into lines, which must not change while they are used.
        const std::int32_t at = binarySearch(sorted, recordNo);
        const std::string_view line =
            at >= 0 ? std::string_view(lines[static_cast<size_t>(at)]) : std::string_view();
        if (fixedWidth) {
            AppendFixedWidthValues(line, sel, len, values);
        } else {
            AppendDelimitedValues(line, sel, delimiter, values);
        }
    }
};

// Only spans and a view are stored, so the arguments must outlive the part; lines stays empty
// until ReadSelectedLines fills it.
FilePart Part(std::span<const std::int32_t> sorted, const std::vector<std::int16_t>& sel,
              const std::vector<std::int16_t>& len, const std::string& delimiter, bool fixedWidth) {
    FilePart part;
    part.sorted = sorted;
    part.sel = Used(sel);
    part.len = len;
    part.delimiter = delimiter;
    part.fixedWidth = fixedWidth;
    return part;
}

// No delimiter follows the last name, and none is put before the first: the caller's line must
// already end in one.
void AppendJoined(std::span<const std::string> names, char d, std::string& out) {
    for (size_t k = 0; k < names.size(); ++k) {
        if (k > 0) {
            out += d;
        }
        out += names[k];
    }
}

ExportOutcome WriteMerged(const MergeRequest& q, bool recordNoBetweenParts) {
    const char d = ExportDelimiter();
    // Mode 1 makes only File 2 fixed-width, mode 2 only File 1, mode 3 both; with other values
    // both are delimited.
    FilePart one = Part(q.sortedRecordNo1, q.fieldSel1, q.fieldLen1, q.delimiter1,
                        q.layoutMode == 2 || q.layoutMode == 3);
    FilePart two = Part(q.sortedRecordNo2, q.fieldSel2, q.fieldLen2, q.delimiter2,
                        q.layoutMode == 1 || q.layoutMode == 3);
    // A file without chosen fields contributes nothing and is not read.
    if (one.chosen()) {
        if (auto failed = ReadSelectedLines(q.dataFile1, gMatchSetting->startrow(), one.sorted, one.lines)) {
            return *failed;
        }
    }
    if (two.chosen()) {
        if (auto failed = ReadSelectedLines(q.dataFile2, gMatchSetting->startrow0(), two.sorted, two.lines)) {
            return *failed;
        }
    }
    ExportFile out;
    if (auto failed = out.Open(q.exportFile, {q.dataFile1, q.dataFile2})) {
        return *failed;
    }
    std::string& line = out.line();
    line = "Match_Status";
    line += d;
    line += "Score";
    line += d;
    line += "Class";
    line += d;
    line += "Linkage_ID";
    line += d;
    if (one.chosen()) {
        line += "Record #_File1";
        line += d;
    }
    if (two.chosen()) {
        line += "Record #_File2";
        line += d;
    }
    AppendJoined(Used(q.columnNames), d, line);
    out.EndLine();

    // The File 2 record number then also stands among the values, after those of File 1. With 2
    // values from File 1 it is values[2] and File 2 starts at values[3], one later than without
    // it, so exportOrder must count it.
    const bool insertRecordNo =
        recordNoBetweenParts && one.chosen() && two.chosen() && q.layoutMode >= 1 && q.layoutMode <= 3;
    const std::span<const std::int16_t> order = Used(q.exportOrder);
    std::vector<std::string_view> values;
    // Kept outside the loop's if block because values holds a view of it until AppendInOrder has
    // run.
    std::string recordNo2;
    for (std::int32_t i = 0; i < q.count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        values.clear();
        if (one.chosen()) {
            one.Append(q.recordNo1[k], values);
        }
        if (insertRecordNo) {
            recordNo2 = std::to_string(q.recordNo2[k]);
            values.push_back(recordNo2);
        }
        if (two.chosen()) {
            two.Append(q.recordNo2[k], values);
        }
        // These columns must keep the order of the header written above.
        for (const std::string* lead :
             {&q.statusText[k], &q.scoreText[k], &q.classText[k], &q.linkageIDText[k]}) {
            line += *lead;
            line += d;
        }
        if (one.chosen()) {
            line += std::to_string(q.recordNo1[k]);
            line += d;
        }
        if (two.chosen()) {
            line += std::to_string(q.recordNo2[k]);
            line += d;
        }
        AppendInOrder(values, order, d, line);
        out.EndLine();
    }
    return out.Commit();
}

} // namespace

ExportOutcome mergeFile(const MergeRequest& request) {
    return WriteMerged(request, false);
}

ExportOutcome mergeFileold(const MergeRequest& request) {
    return WriteMerged(request, true);
}

ExportOutcome mergedupFile(const MergeRequest& q) {
    const char d = ExportDelimiter();
    const bool fixedWidth = q.layoutMode == 3;
    FilePart first = Part(q.sortedRecordNo1, q.fieldSel1, q.fieldLen1, q.delimiter1, fixedWidth);
    FilePart second = Part(q.sortedRecordNo2, q.fieldSel2, q.fieldLen2, q.delimiter2, fixedWidth);
    // Both sides drop a header by this one start row; startrow0 plays no part here.
    const std::int16_t startRow = gMatchSetting->startrow();
    if (auto failed = ReadSelectedLines(q.dataFile1, startRow, first.sorted, first.lines)) {
        return *failed;
    }
    if (auto failed = ReadSelectedLines(q.dataFile2, startRow, second.sorted, second.lines)) {
        return *failed;
    }
    ExportFile out;
    if (auto failed = out.Open(q.exportFile, {q.dataFile1, q.dataFile2})) {
        return *failed;
    }
    std::string& line = out.line();
    for (const char* name : {"Match_Status", "Score", "Class", "Linkage_ID", "Set ID", "Record #"}) {
        line += name;
        line += d;
    }
    AppendJoined(Used(q.columnNames), d, line);
    out.EndLine();

    const std::span<const std::int16_t> order = Used(q.exportOrder);
    std::vector<std::string_view> values;
    for (std::int32_t i = 0; i < q.count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        const struct {
            const FilePart& part;
            const std::string& setID;
            std::int32_t recordNo;
        } rows[] = {{first, q.setIDText1[k], q.recordNo1[k]}, {second, q.setIDText2[k], q.recordNo2[k]}};
        for (const auto& row : rows) {
            for (const std::string* lead :
                 {&q.statusText[k], &q.scoreText[k], &q.classText[k], &q.linkageIDText[k], &row.setID}) {
                line += *lead;
                line += d;
            }
            line += std::to_string(row.recordNo);
            line += d;
            // Cleared for each record, not each pair, so exportOrder counts positions within one
            // record's values.
            values.clear();
            row.part.Append(row.recordNo, values);
            AppendInOrder(values, order, d, line);
            out.EndLine();
        }
    }
    return out.Commit();
}

// Takes the first line of each file, cuts the first listed field from both, and replaces that text
// wherever it occurs in the first line, not only at the field's position. "AB-AB" with the fields
// "AB" and "XYZ" gives "XYZ-XYZ". A file that does not open or an empty list gives an empty text.
std::string wf(const std::string& path1, const std::string& path2, std::span<const std::int16_t> starts1,
               std::span<const std::int16_t> starts2, std::span<const std::int16_t> lengths1,
               std::span<const std::int16_t> lengths2) {
    std::string line1, line2;
    text::LineReader r1(text::LineEnds::Data), r2(text::LineEnds::Data);
    if (!r1.Open(text::ReadablePath(path1)) || !r2.Open(text::ReadablePath(path2)) || starts1.empty() ||
        starts2.empty() || lengths1.empty() || lengths2.empty()) {
        return {};
    }
    r1.ReadLine(line1);
    r2.ReadLine(line2);
    std::vector<std::string_view> cut;
    AppendFixedWidthValues(line1, starts1.first(1), lengths1, cut);
    AppendFixedWidthValues(line2, starts2.first(1), lengths2, cut);
    const std::string from(cut[0]), to(cut[1]);
    // An empty search text would be found at start again and again without moving it on, and the
    // loop would never end.
    if (from.empty()) {
        return line1;
    }
    std::string result;
    size_t start = 0;
    for (size_t at = line1.find(from); at != std::string::npos; at = line1.find(from, start)) {
        result.append(line1, start, at - start);
        result += to;
        // The search goes on behind the replaced text in line1. The inserted value is never
        // searched, so it may itself contain the old one.
        start = at + from.size();
    }
    result.append(line1, start);
    return result;
}

} // namespace veltro::exports
