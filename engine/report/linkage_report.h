#pragma once

#include "engine/interface/sink.h"
#include "engine/report/report_file.h"
#include "engine/score/scored_pair.h"
#include "engine/store/record_store.h"

#include <cstdint>
#include <future>
#include <vector>

namespace corvane {

// The Linkage Report's order of its pairs (see PairPositions) and each position's Set ID (LinkageSetIds).
struct LinkagePairOrder {
    std::vector<std::int32_t> positions;
    std::vector<std::int32_t> setIds;
};

// Starts working out the Linkage Report's order of `pairs`, which needs nothing else: on several threads
// (ScoringThreadCount) on another thread at once, so that it overlaps what comes before the report is
// written; on one, when it is asked for. `pairs` must stay as they are until then.
std::future<LinkagePairOrder> StartLinkagePairOrder(const PairList& pairs);

// Writes the Linkage Report of a two-file run to the settings' `reportName`: header, parameter table and one
// three-line block per pair, highest score first, with Linkage ID, Set ID and pair class. `store1` is the
// run's file-1 store; `store2` is an empty file-2 store with one record per pair, which this fills by reading
// file 2 once more (KepEvent1(line, rows0) per line). `pairs` must be in the scorer's order (ascending
// file2Record). `order` is StartLinkagePairOrder's for `pairs`, when it was started before; else this starts
// it. Logs "report done" when the report is written; when it cannot be created or written, logs "cannot
// create " or "cannot write " with the path, keeps any older file and returns Failed.
ReportResult WriteLinkageReport(const RecordStore& store1, RecordStore& store2, const PairList& pairs,
                                const Sink& sink, ReportClock clock = LocalReportTime,
                                std::future<LinkagePairOrder> order = {});

// Writes the linkage report of the in-memory run to `reportName`: as WriteLinkageReport, with title version
// 2.0, "File" (1 or 2) in the place of the Set ID, and the file-2 values taken from record file2Record of
// `store2`, the whole of file 2. Also written when `pairs` is empty (the header up to the column header
// line and an empty line). Logs "hscoreset size=" and the number of pairs. When the report cannot be created
// or written, logs "cannot create " or "cannot write " with the path, keeps any older file and returns
// Failed.
ReportResult WriteLinkageReportBest(const RecordStore& store1, const RecordStore& store2,
                                    const PairList& pairs, ReportClock clock = LocalReportTime);

} // namespace corvane
