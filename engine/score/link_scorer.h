#pragma once

#include "engine/interface/sink.h"
#include "engine/score/link_scoring_tables.h"
#include "engine/score/scored_pair.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <cstdint>

// The scorers of the two-file linkage: one record of file 2 (record 0 of a one-record holder) against the
// file-1 records that share a blocking value with it.
namespace corvane {

// Sends KepEvent3(file2Record, rows0), then appends the best-scoring file-1 record whose score per linking
// field reaches `cutoff` (the first evaluated one on equal scores), if any.
void ScoreLinkPairs(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                    const EngineSettings& s, PairList& pairs, const Sink& sink);

// Sends KepEvent3(file2Record, rows0), then appends, in evaluation order, every file-1 record whose score per
// linking field reaches `cutoff`, each once, with the score of its first evaluation that reached it.
void ScoreLinkPairsAlt(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                       const EngineSettings& s, PairList& pairs, const Sink& sink);

// The same two scorers without the progress event: a function of the stores and the settings that only
// appends to `pairs`, so that file-2 records can be scored apart from the thread that reports progress.
// `tables`, when given, must have been built for these settings and `store1`.
void ScoreLinkRecord(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                     const EngineSettings& s, PairList& pairs, const LinkScoringTables* tables = nullptr);
void ScoreLinkRecordAlt(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                        const EngineSettings& s, PairList& pairs, const LinkScoringTables* tables = nullptr);

// With tables, the scorers pass over a pair past the quick score when an upper bound of its full score
// proves that the pair can neither reach the cutoff nor beat the record's best so far (on by default). Off,
// every such pair is fully scored: the results are the same, which tests check.
void UseFullScoreBound(bool on);

// The scorer of the in-memory run: walks every record of `store2` in the sort order of its first blocking
// field (blocking-only field 0, else the first blocking linking field; with none it scores nothing), sends
// KepEvent3(position + 1, records) for each, and appends its best file-1 record reaching `cutoff`, if any.
// Logs each linking field's weights first. No duplicate-item list correction.
void ScoreLinkPairsBest(const RecordStore& store2, const RecordStore& store1, const EngineSettings& s,
                        PairList& pairs, const Sink& sink);

} // namespace corvane
