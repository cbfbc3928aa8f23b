#pragma once

#include "engine/report/report_file.h"
#include "engine/score/scored_pair.h"
#include "engine/store/record_store.h"

namespace corvane {

// Writes the deduplication report to the settings' `reportName`: header, parameter table and one three-line
// block per pair of `pairs` (the deduplication scorer's list, possibly empty), highest score first, with
// Linkage ID, Set ID and pair class; both records come from `store`. No callback and, when all goes well, no
// log line; when the report cannot be created or written, logs "cannot create " or "cannot write " with the
// path, keeps any older file and returns Failed.
ReportResult WriteDedupReport(const RecordStore& store, const PairList& pairs,
                              ReportClock clock = LocalReportTime);

} // namespace corvane
