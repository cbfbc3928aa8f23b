#pragma once

#include "engine/estimate/pattern_table.h"

#include <cstdint>
#include <vector>

// The deduplication's count of a large block by groups of rows, planned once for the block and counted in
// pieces of its rows; it gives the counts of the pair-by-pair count (CountDedupRows) exactly.
namespace corvane::pattern_counting {

// A large block's pairs counted by groups of rows. Most fields of a block agree on few pairs (first names,
// dates); a few agree on many (a surname within its phonetic code, sex). Rows with the same ranks in the
// latter and the same missing values in the former give every partner of theirs one pattern, unless the
// two agree on one of the former: so the pairs are counted a group of partners at a time at the pattern of
// the two groups, and the few pairs that agree on a field of the former are taken out of their group's
// count and counted one by one.
struct RowGroups {
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t rows = 0;
    std::uint32_t groups = 0;
    std::vector<std::uint32_t> group;    // per row
    std::vector<std::uint32_t> patterns; // groups x groups: the pattern of a pair of rows of two groups
    std::vector<int> rare;               // the fields counted pair by pair where they agree
    std::vector<std::uint32_t> next;     // per rare field, per row: the next row of equal rank, or kNone
};

// Plans the grouped count of a ranked block of `rows` rows (column k at ranks + k * rows), or returns false
// when its fields do not group well.
bool GroupRows(const std::uint32_t* ranks, std::uint32_t rows, int numFields, RowGroups& out);

// Counts the pairs of rows from .. to - 1 of a grouped block with each later row, as CountDedupRows does.
void CountGroupedRows(const RowGroups& plan, const std::uint32_t* ranks, std::uint32_t from, std::uint32_t to,
                      PatternTable& table, std::vector<std::int64_t>& later);

} // namespace corvane::pattern_counting
