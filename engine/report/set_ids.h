#pragma once

#include "engine/score/scored_pair.h"

#include <cstdint>
#include <vector>

namespace corvane {

class WorkerPool;

// The pair order of a report: entry p is the index in `pairs` of the pair at pair position p, the pairs
// sorted by ascending score with SortIndexByNumber (so equal scores keep that sort's order). The reports
// write position N-1 first.
std::vector<std::int32_t> PairPositions(const PairList& pairs);
// The same on the threads of `pool`.
std::vector<std::int32_t> PairPositions(const PairList& pairs, WorkerPool& pool);

// Set IDs of the Linkage Report, one per pair position: pairs joined through a shared file-2 or file-1
// record, directly or along a chain, share one ID; the ID is the position that the report's merge rule makes
// the root (of two merged positions, the root of the larger one wins).
std::vector<std::int32_t> LinkageSetIds(const PairList& pairs, const std::vector<std::int32_t>& positions);
// The same on the threads of `pool`.
std::vector<std::int32_t> LinkageSetIds(const PairList& pairs, const std::vector<std::int32_t>& positions,
                                        WorkerPool& pool);

// Set IDs of the deduplication report, one per pair position: the labels that the report's all-pairs rule
// gives (positions i < j sharing a record, walked in ascending i then j, relabel j's set with i's label),
// computed in O(N log N).
std::vector<std::int32_t> DedupSetIds(const PairList& pairs, const std::vector<std::int32_t>& positions);

} // namespace corvane
