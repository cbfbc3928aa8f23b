#pragma once

#include "engine/interface/sink.h"
#include "engine/report/report_file.h"
#include "engine/score/scored_pair.h"
#include "engine/store/record_store.h"

namespace corvane {

// Writes the complete non-match report to the settings' `nonmatchReportName`: every data line of file 2
// (after the header line when startRow0 is 2) whose record is the file2Record of no pair, as read, each
// ending in CR LF; with no pairs, every data line. Sends KepEvent1(line, rows0) per line read and logs
// "complete nonmatch report". A file 2 that cannot be opened gives an empty report. When the report cannot
// be created or written, or file 2 fails while being read, logs why, keeps any older file and returns Failed.
ReportResult WriteCompleteNonmatchReport(const PairList& pairs, const Sink& sink);

// Writes the non-match listing of the in-memory run to `nonmatchReportName`: a title and header block, then
// one line per record of `store2` (the whole of file 2, in file order) that is the file2Record of no pair,
// with its running number, its file-2 ID values and its linking values. The header is written even when
// every record is paired. `store1` supplies the number of linking fields. When the listing cannot be created
// or written, logs "cannot create " or "cannot write " with the path, keeps any older file and returns
// Failed.
ReportResult WriteNonmatchReport(const RecordStore& store1, const RecordStore& store2, const PairList& pairs,
                                 ReportClock clock = LocalReportTime);

} // namespace corvane
