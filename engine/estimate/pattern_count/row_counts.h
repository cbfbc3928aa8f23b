#pragma once

#include "engine/estimate/pattern_count/block_ranks.h"
#include "engine/estimate/pattern_count/scratch.h"
#include "engine/estimate/pattern_table.h"

#include <cstddef>
#include <cstdint>

// The counting of a block's patterns row by row: each row's ranks against those of the other records, a
// column of the rows at a time, into the table directly or, for a dense table of few fields, into
// per-thread lanes first.
namespace corvane::pattern_counting {

// The fields up to which the patterns are counted in lanes first (3^7 patterns take 35 KB of lanes).
constexpr int kLaneFields = 7;

// Adds the pairs counted in scratch.lanes into `table`.
void FlushLanes(PatternTable& table, Scratch& scratch);

// Counts into `table` the patterns of `rows` ranked rows with one other record: columns[k] + offset holds the
// rows' ranks of linking field k, other[k] the record's. Missing on either side gives code 0; otherwise
// equal ranks agree. The column loops run over plain arrays and masks, so that the compiler does several rows
// at a time.
inline void CountAgainst(const std::uint32_t* const* columns, std::size_t offset, const std::uint32_t* other,
                         int numFields, std::uint32_t rows, PatternTable& table, Scratch& scratch) {
    scratch.patterns.assign(rows, 0);
    std::uint32_t* __restrict acc = scratch.patterns.data();
    for (int k = 0; k < numFields; ++k) {
        const std::uint32_t r = other[k];
        if (r == kMissingRank) {
            continue;
        }
        const std::uint32_t w = kPowersOf3[k];
        const std::uint32_t* __restrict column = columns[k] + offset;
        for (std::uint32_t i = 0; i < rows; ++i) {
            const std::uint32_t present = 0u - static_cast<std::uint32_t>(column[i] != kMissingRank);
            const std::uint32_t agree = 0u - static_cast<std::uint32_t>(column[i] == r);
            acc[i] += (present & w) + (agree & w);
        }
    }
    if (numFields > kLaneFields || !table.Dense()) {
        for (std::uint32_t i = 0; i < rows; ++i) {
            table.Add(acc[i]);
        }
        return;
    }
    if (scratch.lanes.empty()) {
        scratch.lanes.assign(4 * std::size_t{numFields == 0 ? 1 : kPowersOf3[numFields - 1] * 3}, 0u);
    }
    std::uint32_t* lanes = scratch.lanes.data();
    for (std::uint32_t i = 0; i < rows; ++i) {
        ++lanes[4 * acc[i] + (i & 3u)];
    }
    scratch.pending += rows;
    if (scratch.pending >= (std::uint64_t{1} << 31)) {
        FlushLanes(table, scratch);
    }
}

// Counts the pairs of rows from .. to - 1 of a ranked block of `rows` rows (column k at ranks + k * rows)
// with each later row.
void CountDedupRows(const std::uint32_t* ranks, std::uint32_t rows, int numFields, std::uint32_t from,
                    std::uint32_t to, PatternTable& table, Scratch& scratch);

} // namespace corvane::pattern_counting
