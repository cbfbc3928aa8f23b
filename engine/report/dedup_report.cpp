/*
 * Writes the deduplication report from a pair list and the one store that holds both records of
 * each pair. The settings fix the columns first, then the header and column names go out, and a
 * callback prints each pair as two record lines. The pairs stay where they are: positions maps a
 * place in the report to an index in the list. The report counts as written only if the final
 * Commit succeeds.
 */
#include "engine/report/dedup_report.h"

#include "engine/report/report_parts.h"
#include "engine/report/set_ids.h"
#include "engine/settings/engine_settings.h"

#include <vector>

namespace corvane {

namespace {

void WriteHeader(ReportFile& file, const std::tm& started, const ReportFields& c, std::size_t numPairs) {
    WriteTitleBlock(file, ReportKind::Dedup, started);
    file.EndLine();
    WriteLinkingProcess(file, ReportKind::Dedup, c.numLink);
    WriteHeaderTail(file, ReportKind::Dedup, c, numPairs);
}

} // namespace

ReportResult WriteDedupReport(const RecordStore& store, const PairList& pairs, ReportClock clock) {
    // Taken before the file is opened, so the header shows when the report was begun.
    const std::tm started = clock();
    const EngineSettings& s = Settings();
    const ReportFields c = CurrentReportFields();
    const ClassRoles roles = CurrentClassRoles();
    ReportFile file;
    if (!file.Open(s.reportName)) {
        return ReportResult::Failed;
    }
    WriteHeader(file, started, c, pairs.size());

    // One set of ID columns and the linking columns, each as wide as its name or its field, if longer.
    std::vector<int> columnFields;
    // Runs parallel to columnFields: the same index gives a column's field and its width, for the
    // names and the values alike.
    std::vector<std::int64_t> widths;
    for (int j = 0; j < c.numId1; ++j) {
        columnFields.push_back(c.FirstId() + j);
    }
    for (int k = 0; k < c.numLink; ++k) {
        columnFields.push_back(c.nb + k);
    }
    for (int f : columnFields) {
        widths.push_back(CellWidth(s.fields[f], false));
    }

    WriteLeadingHeaderCells(file);
    for (std::size_t col = 0; col < columnFields.size(); ++col) {
        file.Cell(s.fields[columnFields[col]].name, widths[col]);
    }
    WriteTrailingHeaderCells(file);

    const std::vector<std::int32_t> positions = PairPositions(pairs);
    // Indexed by place in the report, like positions, and not by index in pairs.
    const std::vector<std::int32_t> setIds = DedupSetIds(pairs, positions);
    const auto n = static_cast<std::int64_t>(pairs.size());
    WritePairsInOrder(file, n, [&](ReportFile& out, std::int64_t p) {
        // Lower positions count as coming later, so the look-ahead subtracts, and the tests keep
        // the index from going below 0. A pair is fetched at twice the distance, so that it is
        // likely in cache when its record numbers are needed here.
        if (p >= kPrefetchAhead) {
            const ScoredPair& ahead =
                pairs[static_cast<std::size_t>(positions[static_cast<std::size_t>(p - kPrefetchAhead)])];
            PrefetchRecord(store, ahead.file2Record);
            PrefetchRecord(store, ahead.file1Record);
            if (p >= 2 * kPrefetchAhead) {
                __builtin_prefetch(&pairs[static_cast<std::size_t>(
                    positions[static_cast<std::size_t>(p - 2 * kPrefetchAhead)])]);
            }
        }
        const ScoredPair& pair = pairs[static_cast<std::size_t>(positions[static_cast<std::size_t>(p)])];
        auto recordLine = [&](std::uint32_t record) {
            // Both lines of a pair carry the same two IDs. The Linkage ID is n - p: with 10 pairs,
            // position 9 gets 1 and position 0 gets 10.
            WriteLeadingCells(out, n - p, setIds[static_cast<std::size_t>(p)], record);
            for (std::size_t col = 0; col < columnFields.size(); ++col) {
                const int f = columnFields[col];
                // ID fields are printed as stored.
                WriteValueCell(out, store.FieldValue(record, static_cast<std::uint32_t>(f)), widths[col],
                               f < c.FirstId() ? s.fields[f].dateFormat : 0);
            }
        };
        recordLine(pair.file2Record);
        // Class and score are printed once per pair, after the second record, so the first line
        // ends here.
        out.Tab();
        out.EndLine();
        recordLine(pair.file1Record);
        // Only the first numLink entries are filled, and numLink must not exceed kMaxLinkFields.
        // The first array belongs to file2Record, the record printed first.
        std::string_view values1[kMaxLinkFields];
        std::string_view values2[kMaxLinkFields];
        for (int k = 0; k < c.numLink; ++k) {
            values1[k] = store.FieldValue(pair.file2Record, static_cast<std::uint32_t>(c.nb + k));
            values2[k] = store.FieldValue(pair.file1Record, static_cast<std::uint32_t>(c.nb + k));
        }
        WriteTrailingCells(out, PairClass(roles, values1, values2, c.numLink), pair.score);
    });
    return file.Commit() ? ReportResult::Written : ReportResult::Failed;
}

} // namespace corvane
