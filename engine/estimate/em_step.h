#pragma once

#include "engine/estimate/em.h"
#include "engine/estimate/pattern_table.h"
#include "engine/interface/sink.h"

#include <functional>

namespace corvane {

class RecordStore;

// Which run estimates: the deduplication (band 0.95 to 0.99, u seeded with the frequency u) or a two-file
// linkage (band 0.9 to 0.99, u seeded with the frequency u capped at 0.0008).
enum class EmRunKind { Deduplication, TwoFile };

// What the EM step did. On OutOfMemory the settings are unchanged, "allocation failure 1 SETTING_FILE
// matrix()" (the table) or "allocation failure 2 SETTING_FILE matrix()" (its growth) is logged, and the run
// sends KepEvent6(201) and ends.
enum class EmStepResult { Done, OutOfMemory };

struct EmStepOutcome {
    EmStepResult result = EmStepResult::Done;
    // The working quantities after the iterations; the two-file runs choose their final u from state.u.
    EmState state;
};

// Counts the run's pairs into the table it is given: CountPatternsDedup, CountPatternsLink, the streamed
// LinkPatternCounter, or nothing. May throw std::bad_alloc.
using PatternCounter = std::function<void(PatternTable&)>;

// The EM step of a run: sends KepEvent6(106), logs "num of linking fields=" L, counts the patterns with
// `count`, seeds the working m with each linking field's m and the working u from FrequencyUProb(store1,
// field, 1), replaces each field's u (deduplication: max(F, 0.00001); two-file: max(min(F, 0.0008),
// 0.000001); then CapFinalU), runs 99 iterations from p = 0.00001 and writes each m clamped into the run's
// band into the settings. Logs the durations of the allocation and of the counting, and for the
// deduplication "w-prob=" per field and "computing EM done". Whether to estimate at all (compMprob, the
// phonetic type of field 0) is the run's decision; a two-file run passes a count that streams file 2 through
// a LinkPatternCounter.
EmStepOutcome RunEmStep(EmRunKind kind, const RecordStore& store1, const PatternCounter& count,
                        const Sink& sink);

} // namespace corvane
