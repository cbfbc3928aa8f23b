#pragma once

#include "engine/interface/sink.h"

// The run routines behind the interface's SimulateCallback methods. Each runs synchronously, reads every
// setting from the process-wide settings record, reports through `sink` and returns; the outcome reaches
// the caller only through KepEvent6.
namespace corvane {

void RunDeduplication(const Sink& sink);    // SimulateCallback
void RunInMemoryLinkage(const Sink& sink);  // SimulateCallback0
void RunLinkage(const Sink& sink);          // SimulateCallback1
void RunLinkageHighScore(const Sink& sink); // SimulateCallback2
void RunLinkageWithDumps(const Sink& sink); // SimulateCallback3

} // namespace corvane
