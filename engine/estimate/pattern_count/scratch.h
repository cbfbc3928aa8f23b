#pragma once

#include "engine/estimate/pattern_count/row_groups.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// What one counting thread reuses from block to block: the working arrays of every step of the count, so
// that a thread allocates only when a block needs more room than those before it.
namespace corvane::pattern_counting {

struct Scratch {
    std::vector<std::string_view> values; // a block's rows one after the other, a value per linking field
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys; // a column's key prefixes and rows
    std::vector<std::uint32_t> ranks;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> slots; // NumberBlock's: a value's prefix and row + 1
    std::vector<std::uint32_t> patterns;
    // For a dense table of few fields, four counters a pattern that take the rows in turn, so that a run of
    // one pattern does not wait on its own increments; `pending` pairs counted there and not yet in the
    // table.
    std::vector<std::uint32_t> lanes;
    std::uint64_t pending = 0;
    // A file-1 block grouped for many file-2 records (GroupedBlock).
    std::vector<std::pair<std::uint64_t, std::uint32_t>> classKeys;
    std::vector<std::uint32_t> classOf;       // per position of the block
    std::vector<std::uint32_t> classSize;     // per class
    std::vector<std::uint32_t> classRanks;    // per field, per class
    std::vector<std::uint32_t> classLeft;     // per class, of one file-2 record
    std::vector<std::uint32_t> listStarts;    // per listed field, per rank + 1
    std::vector<std::uint32_t> listPositions; // per listed field, the block's positions by rank
    std::vector<std::uint32_t> delta;         // per position, of one file-2 record
    std::vector<std::uint32_t> touched;
    RowGroups grouped;               // a deduplication block counted by groups on the calling thread
    std::vector<std::int64_t> later; // CountGroupedRows' counts
};

} // namespace corvane::pattern_counting
