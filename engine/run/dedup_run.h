#pragma once

#include "engine/interface/sink.h"
#include "engine/report/report_file.h"

namespace corvane {

// The deduplication of file 1 (SimulateCallback): counts and reads it into one store, blocks it, estimates
// m by EM when asked and field 0 holds phonetic codes, sets every linking field's u from the value
// frequencies, scores the pairs within the blocks and writes the deduplication report, stamped by `clock`.
// Outcome through KepEvent6: 0 finished; -1 the database could not be reached or its settings were
// refused; 1 no records; 2 the settings do not fit the field tables, the data file could not be read or
// the report could not be written; 201 memory ran out.
void RunDeduplication(const Sink& sink, ReportClock clock);

} // namespace corvane
