/*
 * Counts a block's pairs by setting each row against the rows after it, and moves into the table
 * the counts that gather in the lanes. CountDedupRows can return with pairs still in the lanes, so
 * FlushLanes must run before the table is read.
 */
#include "engine/estimate/pattern_count/row_counts.h"

#include "engine/estimate/pattern_count/block_ranks.h"

#include <algorithm>

namespace corvane::pattern_counting {

void FlushLanes(PatternTable& table, Scratch& scratch) {
    if (scratch.pending == 0) {
        return;
    }
    const std::uint32_t* lanes = scratch.lanes.data();
    for (std::size_t pattern = 0; pattern * 4 < scratch.lanes.size(); ++pattern) {
        // Widening the first term makes the 32-bit counters add up in 64 bits.
        const std::int64_t count = std::int64_t{lanes[4 * pattern]} + lanes[4 * pattern + 1] +
                                   lanes[4 * pattern + 2] + lanes[4 * pattern + 3];
        if (count > 0) {
            table.Add(static_cast<std::uint32_t>(pattern), count);
        }
    }
    std::fill(scratch.lanes.begin(), scratch.lanes.end(), 0u);
    scratch.pending = 0;
}

void CountDedupRows(const std::uint32_t* ranks, std::uint32_t rows, int numFields, std::uint32_t from,
                    std::uint32_t to, PatternTable& table, Scratch& scratch) {
    const std::uint32_t* columns[kMaxLinkFields];
    std::uint32_t other[kMaxLinkFields];
    for (int k = 0; k < numFields; ++k) {
        columns[k] = ranks + static_cast<std::size_t>(k) * rows;
    }
    for (std::uint32_t row = from; row < to; ++row) {
        for (int k = 0; k < numFields; ++k) {
            other[k] = columns[k][row];
        }
        // Starting at row + 1 meets each pair once: of 4 rows, row 1 is set against 2 and 3, row 3
        // against none.
        CountAgainst(columns, row + 1, other, numFields, rows - row - 1, table, scratch);
    }
}

} // namespace corvane::pattern_counting
