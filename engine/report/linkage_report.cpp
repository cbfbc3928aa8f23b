#include "engine/report/linkage_report.h"

#include "engine/input/delimited_reader.h"
#include "engine/input/field_values.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/parallel/worker_pool.h"
#include "engine/report/report_parts.h"
#include "engine/report/set_ids.h"
#include "engine/settings/engine_log.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <future>
#include <vector>

namespace corvane {

namespace {

// Reads file 2 from its start and parses the line of each pair into that pair's record of `store2`. False
// (logged) when the file does not give the counted records: the report would show other people's values.
// On several threads they share the parsing of each block of lines while this one sends the sink's calls.
bool ReadPairedLines(RecordStore& store2, const PairList& pairs, const Sink& sink) {
    const EngineSettings& s = Settings();
    const std::string path = veltro::text::ReadablePath(s.fileName0);
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    const bool opened = reader.Open(path);
    std::string_view line;
    if (opened && s.startRow0 == 2) {
        reader.ReadLine(line);
    }
    const auto counted = static_cast<std::uint64_t>(std::max(s.rows0, 0));
    // One thread fewer than the run's: the report's order is worked out on another thread meanwhile.
    WorkerPool pool(std::max(ScoringThreadCount(), 2u) - 1);
    std::vector<File2LineParser> parsers(pool.size(), File2LineParser(store2));
    if (pool.size() > 1 && opened) {
        std::uint64_t read = 0;
        // Where each thread's next line's pairs begin, when that line is the one after its last: a thread
        // takes a batch of lines in a row, so only a batch's first line is looked up.
        struct alignas(64) Cursor { // a cache line each: every line writes its thread's
            std::uint64_t record = UINT64_MAX;
            std::size_t pair = 0;
        };
        std::vector<Cursor> cursors(pool.size());
        input::ForEachLineBlock(
            reader, pool, counted, nullptr, input::kReadLinesPerBatch, [](const input::LineBlock&) {},
            [&](unsigned part, const input::LineBlock& block, std::size_t i) {
                const std::uint64_t record = block.first + i;
                Cursor& cursor = cursors[part];
                // the first pair of the record or of a later one
                auto k =
                    record == cursor.record
                        ? cursor.pair
                        : static_cast<std::size_t>(std::lower_bound(pairs.begin(), pairs.end(), record,
                                                                    [](const ScoredPair& p, std::uint64_t r) {
                                                                        return p.file2Record < r;
                                                                    }) -
                                                   pairs.begin());
                for (; k < pairs.size() && pairs[k].file2Record == record; ++k) {
                    parsers[part].Parse(block.Line(i), store2, static_cast<std::uint32_t>(k));
                }
                cursor = {record + 1, k};
            },
            [&](const input::LineBlock& block, std::size_t) {
                for (std::size_t i = 0; i < block.size(); ++i) {
                    sink.Event1(static_cast<INT>(block.first + i), s.rows0);
                }
                read += block.size();
            });
        // Reading stops at the last counted line: an error beyond it is none of this pass's.
        return input::CompletePass(path, opened, reader.Failed() && read < counted, read, 0, counted, 2);
    }
    std::size_t k = 0;
    std::uint64_t i = 0;
    for (; opened && i < counted && reader.ReadLine(line); ++i) {
        sink.Event1(static_cast<INT>(i), s.rows0);
        for (; k < pairs.size() && pairs[k].file2Record == i; ++k) {
            parsers[0].Parse(line, store2, static_cast<std::uint32_t>(k));
        }
    }
    // Lines beyond the count were never scored: they are passed over, as the scoring did.
    return input::CompletePass(path, opened, reader.Failed(), i, 0, counted, 2);
}

struct Columns {
    std::vector<std::int64_t> id1;
    std::vector<std::int64_t> id2;
    std::vector<std::int64_t> link;
};

Columns MakeColumns(const ReportFields& c) {
    const EngineSettings& s = Settings();
    Columns cols;
    for (int j = 0; j < c.numId1; ++j) {
        const FieldDesc& f = s.fields[c.FirstId() + j];
        cols.id1.push_back(CellWidth(f, false));
    }
    for (int j = 0; j < c.numId2; ++j) {
        const FieldDesc& f = s.fields[c.FirstId() + j];
        cols.id2.push_back(CellWidth(f, true));
    }
    for (int k = 0; k < c.numLink; ++k) {
        const FieldDesc& f = s.fields[c.nb + k];
        cols.link.push_back(CellWidth(f, false));
    }
    return cols;
}

void WriteHeader(ReportFile& file, ReportKind kind, const std::tm& started, const ReportFields& c,
                 std::size_t numPairs) {
    const EngineSettings& s = Settings();
    WriteTitleBlock(file, kind, started);
    file.Line("File 2 = " + s.fileName0);
    file.Line("Number of Records = " + std::to_string(s.rows0));
    WriteLinkingProcess(file, kind, c.numLink);
    WriteHeaderTail(file, kind, c, numPairs);

    const Columns cols = MakeColumns(c);
    WriteLeadingHeaderCells(file, kind);
    for (int j = 0; j < c.numId1; ++j) {
        file.Cell(s.fields[c.FirstId() + j].name, cols.id1[static_cast<std::size_t>(j)]);
    }
    for (int j = 0; j < c.numId2; ++j) {
        file.Cell(s.fields[c.FirstId() + j].name0, cols.id2[static_cast<std::size_t>(j)]);
    }
    for (int k = 0; k < c.numLink; ++k) {
        file.Cell(s.fields[c.nb + k].name, cols.link[static_cast<std::size_t>(k)]);
    }
    WriteTrailingHeaderCells(file);
}

LinkagePairOrder MakePairOrder(const PairList& pairs, bool withSetIds) {
    LinkagePairOrder order;
    WorkerPool pool(ScoringThreadCount()); // one for both: its threads are started once
    order.positions = PairPositions(pairs, pool);
    if (withSetIds) {
        order.setIds = LinkageSetIds(pairs, order.positions, pool);
    }
    return order;
}

// Linkage: `store2` holds pair q's file-2 record as its record q, and the second cell is the Set ID.
// LinkageBest: `store2` is the whole file 2, and the second cell is the file's number.
void WritePairBlocks(ReportFile& file, ReportKind kind, const RecordStore& store1, const RecordStore& store2,
                     const PairList& pairs, const ReportFields& c, const LinkagePairOrder& order) {
    const EngineSettings& s = Settings();
    const bool best = kind == ReportKind::LinkageBest;
    const Columns cols = MakeColumns(c);
    const ClassRoles roles = CurrentClassRoles();
    const std::vector<std::int32_t>& positions = order.positions;
    const std::vector<std::int32_t>& setIds = order.setIds;
    const auto n = static_cast<std::int64_t>(pairs.size());
    // The two lines of the pair at position p of the report's order.
    const auto writePair = [&](ReportFile& out, std::int64_t p) {
        if (p >= kPrefetchAhead) {
            const auto ahead =
                static_cast<std::uint32_t>(positions[static_cast<std::size_t>(p - kPrefetchAhead)]);
            PrefetchRecord(store1, pairs[ahead].file1Record);
            PrefetchRecord(store2, best ? pairs[ahead].file2Record : ahead);
            if (p >= 2 * kPrefetchAhead) {
                __builtin_prefetch(&pairs[static_cast<std::size_t>(
                    positions[static_cast<std::size_t>(p - 2 * kPrefetchAhead)])]);
            }
        }
        std::string_view values1[kMaxLinkFields];
        std::string_view values2[kMaxLinkFields];
        const auto q = static_cast<std::uint32_t>(positions[static_cast<std::size_t>(p)]);
        const ScoredPair& pair = pairs[q];
        const std::int64_t linkageId = n - p;
        const std::int32_t setId = best ? 0 : setIds[static_cast<std::size_t>(p)];
        const std::uint32_t r2 = best ? pair.file2Record : q;
        for (int k = 0; k < c.numLink; ++k) {
            values1[k] = store1.FieldValue(pair.file1Record, static_cast<std::uint32_t>(c.nb + k));
            values2[k] = store2.FieldValue(r2, static_cast<std::uint32_t>(c.nb + k));
        }

        auto idCells = [&](const std::vector<std::int64_t>& widths, const RecordStore* store,
                           std::uint32_t r) {
            for (std::size_t j = 0; j < widths.size(); ++j) {
                const auto f = static_cast<std::uint32_t>(c.FirstId()) + static_cast<std::uint32_t>(j);
                out.Cell(store ? store->FieldValue(r, f) : std::string_view(), widths[j]);
            }
        };
        // The file-2 dates are put back with the file-2 format.
        auto linkCells = [&](const std::string_view* values, std::int32_t FieldDesc::*format) {
            for (int k = 0; k < c.numLink; ++k) {
                WriteValueCell(out, values[k], cols.link[static_cast<std::size_t>(k)],
                               s.fields[c.nb + k].*format);
            }
        };

        WriteLeadingCells(out, linkageId, best ? 1 : setId, pair.file1Record, kind);
        idCells(cols.id1, &store1, pair.file1Record);
        idCells(cols.id2, nullptr, 0);
        linkCells(values1, &FieldDesc::dateFormat);
        out.Tab();
        out.EndLine();

        WriteLeadingCells(out, linkageId, best ? 2 : setId, pair.file2Record, kind);
        idCells(cols.id1, nullptr, 0);
        idCells(cols.id2, &store2, r2);
        linkCells(values2, &FieldDesc::dateFormat0);
        WriteTrailingCells(out, PairClass(roles, values1, values2, c.numLink), pair.score);
    };

    WritePairsInOrder(file, n, writePair);
}

} // namespace

std::future<LinkagePairOrder> StartLinkagePairOrder(const PairList& pairs) {
    return RunAside(ScoringThreadCount() > 1, [&pairs] { return MakePairOrder(pairs, true); });
}

ReportResult WriteLinkageReport(const RecordStore& store1, RecordStore& store2, const PairList& pairs,
                                const Sink& sink, ReportClock clock, std::future<LinkagePairOrder> order) {
    // The order and the Set IDs need only the pairs: on several threads they are worked out while the report
    // is begun and file 2 read on this one, which makes the sink's calls.
    if (!order.valid()) {
        order = StartLinkagePairOrder(pairs);
    }
    const std::tm started = clock();
    const ReportFields counts = CurrentReportFields();
    ReportFile file;
    if (!file.Open(Settings().reportName)) {
        return ReportResult::Failed;
    }
    WriteHeader(file, ReportKind::Linkage, started, counts, pairs.size());
    if (!ReadPairedLines(store2, pairs, sink)) {
        return ReportResult::Failed; // the older report stays
    }
    WritePairBlocks(file, ReportKind::Linkage, store1, store2, pairs, counts, order.get());
    if (!file.Commit()) {
        return ReportResult::Failed;
    }
    Log().Line("report done");
    return ReportResult::Written;
}

ReportResult WriteLinkageReportBest(const RecordStore& store1, const RecordStore& store2,
                                    const PairList& pairs, ReportClock clock) {
    const std::tm started = clock();
    const ReportFields counts = CurrentReportFields();
    ReportFile file;
    const bool opened = file.Open(Settings().reportName);
    if (opened) {
        WriteHeader(file, ReportKind::LinkageBest, started, counts, pairs.size());
    }
    Log().Line("hscoreset size=", pairs.size());
    if (!opened) {
        return ReportResult::Failed;
    }
    WritePairBlocks(file, ReportKind::LinkageBest, store1, store2, pairs, counts,
                    MakePairOrder(pairs, false));
    return file.Commit() ? ReportResult::Written : ReportResult::Failed;
}

} // namespace corvane
