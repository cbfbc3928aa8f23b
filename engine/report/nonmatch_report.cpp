/*
 * Lists the file 2 records that no pair refers to, either as a table built from the record stores
 * or as raw lines copied from file 2 itself. Both writers first collect the pairs' file2Record
 * values and sort them, then walk file 2 in record order, so the output keeps the order of that
 * file and not of the pairs. Text goes through a ReportFile, and a return before its Commit leaves
 * the report unfinished on purpose, with no rename over an older file.
 */
#include "engine/report/nonmatch_report.h"

#include "engine/input/field_values.h"
#include "engine/report/report_parts.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <vector>

namespace corvane {

namespace {

// `value` with at most six significant digits and no trailing zeros, "." as the decimal point.
std::string ShortNumber(double value) {
    std::ostringstream out;
    // A new stream takes the global locale, which could bring in a decimal comma or digit
    // grouping.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace

ReportResult WriteNonmatchReport(const RecordStore& store1, const RecordStore& store2, const PairList& pairs,
                                 ReportClock clock) {
    const EngineSettings& s = Settings();
    const std::tm started = clock();
    const ReportFields c = CurrentReportFields();
    // The store may hold fewer fields than the settings name. The limit can fall to zero or below,
    // and the loops then write no linking columns. The ID columns still start at c.FirstId(),
    // which counts the linking fields before this reduction.
    const int numLink = std::min(c.numLink, static_cast<int>(store1.NumFields()) - c.nb);
    std::vector<std::uint32_t> paired;
    paired.reserve(pairs.size());
    for (const ScoredPair& pair : pairs) {
        paired.push_back(pair.file2Record);
    }
    // std::binary_search below needs sorted input. Repeated record numbers do no harm there, so
    // they stay.
    std::sort(paired.begin(), paired.end());

    ReportFile file;
    if (!file.Open(s.nonmatchReportName)) {
        return ReportResult::Failed;
    }
    file.Right("Output from Veltro Version 3.0 ", 60);
    file.Text(ReportTimeStamp(started));
    file.EndLine();
    file.EndLine();
    file.Line("File 1 = " + s.fileName);
    file.Line("Number of Records = " + std::to_string(s.rows));
    file.Line("File 2 = " + s.fileName0);
    file.Line("Number of Records = " + std::to_string(s.rows0));
    file.Right("  Non-Match Report ", 60);
    file.EndLine();
    // The cutoff is per linking field and is multiplied up to a pair's total: 4 fields at 1.5
    // print as "6", not "6.0".
    file.Line("Records from File 2 not matched to records in File 1 (Highest Score<" +
              ShortNumber(s.numLinkFields * s.cutoff) + ")");
    file.EndLine();

    // The header line settles the widths and the rows reuse them, which keeps the columns aligned.
    // ID columns take file 2's name and width, linking columns file 1's, so a longer file 2 value
    // is written whole and pushes its row to the right.
    std::vector<std::int64_t> idWidths;
    std::vector<std::int64_t> linkWidths;
    file.Text("  Number\t");
    for (int j = 0; j < c.numId2; ++j) {
        const FieldDesc& f = s.fields[c.FirstId() + j];
        idWidths.push_back(CellWidth(f, true));
        file.Cell(f.name0, idWidths.back());
    }
    for (int k = 0; k < numLink; ++k) {
        const FieldDesc& f = s.fields[c.nb + k];
        linkWidths.push_back(CellWidth(f, false));
        file.Cell(f.name, linkWidths.back());
    }
    file.EndLine();

    std::int64_t listed = 0;
    for (std::uint32_t r = 0; r < store2.NumRecords(); ++r) {
        if (std::binary_search(paired.begin(), paired.end(), r)) {
            continue;
        }
        // The number counts listed rows, not records: with records 0 to 3 and record 1 paired,
        // rows 1, 2 and 3 show records 0, 2 and 3.
        file.Right(++listed, 8);
        file.Tab();
        for (int j = 0; j < c.numId2; ++j) {
            file.Cell(store2.FieldValue(r, static_cast<std::uint32_t>(c.FirstId() + j)),
                      idWidths[static_cast<std::size_t>(j)]);
        }
        for (int k = 0; k < numLink; ++k) {
            WriteValueCell(file, store2.FieldValue(r, static_cast<std::uint32_t>(c.nb + k)),
                           linkWidths[static_cast<std::size_t>(k)], s.fields[c.nb + k].dateFormat0);
        }
        file.EndLine();
    }
    return file.Commit() ? ReportResult::Written : ReportResult::Failed;
}

ReportResult WriteCompleteNonmatchReport(const PairList& pairs, const Sink& sink) {
    const EngineSettings& s = Settings();
    std::vector<std::uint32_t> paired;
    paired.reserve(pairs.size());
    for (const ScoredPair& pair : pairs) {
        paired.push_back(pair.file2Record);
    }
    std::sort(paired.begin(), paired.end());
    // The cursor below moves one entry per matching line, so repeats must go. With 3, 3, 7 it
    // would stick at the second 3, and record 7 would be listed although it is paired.
    paired.erase(std::unique(paired.begin(), paired.end()), paired.end());

    ReportFile file;
    if (!file.Open(s.nonmatchReportName)) {
        return ReportResult::Failed;
    }
    const std::string path = veltro::text::ReadablePath(s.fileName0);
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    const bool opened = reader.Open(path);
    std::string_view line;
    // The header line is read away before counting starts, so that i is 0 at the first data line,
    // as file2Record is.
    if (opened && s.startRow0 == 2) {
        reader.ReadLine(line);
    }
    const auto counted = static_cast<std::uint64_t>(std::max(s.rows0, 0));
    std::size_t cursor = 0;
    std::uint64_t i = 0;
    // The count is tested before ReadLine, so no line past the counted records is consumed.
    for (; opened && i < counted && reader.ReadLine(line); ++i) {
        sink.Event1(static_cast<INT>(i), s.rows0);
        // Both sequences ascend, so one comparison per line is enough and no search is needed.
        if (cursor < paired.size() && paired[cursor] == i) {
            ++cursor;
        } else {
            file.Line(line);
        }
    }
    // A report missing lines, or holding another file's, would pass for a complete one.
    if (!input::CompletePass(path, opened, reader.Failed(), i, 0, counted, 2)) {
        return ReportResult::Failed;
    }
    if (!file.Commit()) {
        return ReportResult::Failed;
    }
    Log().Line("complete nonmatch report");
    return ReportResult::Written;
}

} // namespace corvane
