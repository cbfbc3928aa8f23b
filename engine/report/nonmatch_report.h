#pragma once

#include "engine/interface/sink.h"
#include "engine/report/report_file.h"
#include "engine/score/scored_pair.h"

namespace corvane {

// Writes the complete non-match report to the settings' `nonmatchReportName`: every data line of file 2
// (after the header line when startRow0 is 2) whose record is the file2Record of no pair, as read, each
// ending in CR LF; with no pairs, every data line. Sends KepEvent1(line, rows0) per line read and logs
// "complete nonmatch report". A file 2 that cannot be opened gives an empty report. When the report cannot
// be created or written, or file 2 fails while being read, logs why, keeps any older file and returns Failed.
ReportResult WriteCompleteNonmatchReport(const PairList& pairs, const Sink& sink);

} // namespace corvane
