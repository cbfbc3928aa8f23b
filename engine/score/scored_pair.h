#pragma once

#include <cstdint>
#include <vector>

namespace corvane {

// One kept pair. In a linkage: the 0-based file-2 record and the file-1 record; in a deduplication: the
// walked record and its partner (always the larger number). The score is the sum of the field weights, not
// divided by the number of linking fields.
struct ScoredPair {
    std::uint32_t file2Record = 0;
    std::uint32_t file1Record = 0;
    double score = 0.0;
};

// The run's list of kept pairs, in the order the scorers append them.
using PairList = std::vector<ScoredPair>;

} // namespace corvane
