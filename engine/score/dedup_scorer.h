#pragma once

#include "engine/interface/sink.h"
#include "engine/score/scored_pair.h"
#include "engine/settings/engine_settings.h"

namespace corvane {

class RecordStore;

// Finds the probable duplicates within one blocked store: every two records sharing a block of a blocking
// field are screened and scored with the m and u of the linking fields, and each pair whose score per
// linking field reaches the cutoff is appended to `pairs` once, as (walked record, larger partner, score),
// in walk order. Logs the Double Metaphone test of "smith", the weights of every linking field and
// "Computing score done!"; sends KepEvent3(position + 1, records) for each walked record. Changes neither the
// store nor the settings. Throws std::bad_alloc when its working arrays cannot be allocated.
// The walk is spread over ScoringThreadCount() threads (each keeps a list of 4 bytes a record); the pairs,
// the log lines and the sink calls are those of one thread, and every sink call is made on the caller's.
// `path` picks how pairs are worked out: Shortcut screens by a table of outcomes by pattern of field states,
// made once, keeps a walked record's name weights for its partners of the same name, and leaves out without
// a full score each pair an upper bound of its score proves below the cutoff; PairByPair screens each pair
// field by field and weighs each in full. Both give the same pairs bit for bit.
enum class DedupPath { Shortcut, PairByPair };
void ScoreDuplicatePairs(const RecordStore& store, const EngineSettings& settings, PairList& pairs,
                         const Sink& sink, DedupPath path = DedupPath::Shortcut);

} // namespace corvane
