#pragma once

#include "engine/interface/sink.h"
#include "engine/report/report_file.h"
#include "engine/score/scored_pair.h"
#include "engine/store/record_store.h"

namespace corvane {

// Writes the Linkage Report of a two-file run to the settings' `reportName`: header, parameter table and one
// three-line block per pair, highest score first, with Linkage ID, Set ID and pair class. `store1` is the
// run's file-1 store; `store2` is an empty file-2 store with one record per pair, which this fills by reading
// file 2 once more (KepEvent1(line, rows0) per line). `pairs` must be in the scorer's order (ascending
// file2Record). Logs "report done" when the report is written; when it cannot be created or written, logs
// "cannot create " or "cannot write " with the path, keeps any older file and returns Failed.
ReportResult WriteLinkageReport(const RecordStore& store1, RecordStore& store2, const PairList& pairs,
                                const Sink& sink, ReportClock clock = LocalReportTime);

} // namespace corvane
