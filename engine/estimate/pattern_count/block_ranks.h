#pragma once

#include "engine/estimate/pattern_count/scratch.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The values of a block turned into numbers, equal for equal bytes, so that the pairs of a block, whose
// count grows with its square, compare numbers rather than texts: ranks in the order of the values
// (RankBlock) or numbers in the order of first appearance (NumberBlock), and the missing values marked.
namespace corvane::pattern_counting {

// The rank of a missing value, and that of a file-2 value no file-1 record of its block holds: neither equals
// the rank of any value of a block.
constexpr std::uint32_t kMissingRank = 0xFFFFFFFFu;
constexpr std::uint32_t kAbsentRank = 0xFFFFFFFEu;

// The missing test of a field of the given role and missing values, the first `n` of `missing` counted, with
// their other forms.
bool IsMissingIn(std::string_view value, bool birthDate, const std::string* missing, int n,
                 const OtherMissingForms& forms);

// The first sort position of a block of field 0.
inline int BlockFirst(const BlockEntry& block) {
    return block.end - block.count;
}

// Appends to scratch.values the linking values of the `rows` records of `store` at field-0 sort positions
// from `first` on.
void GatherValues(const RecordStore& store, std::int32_t first, std::uint32_t rows, int numFields,
                  Scratch& scratch);

// Replaces the values of scratch.values (`rows` rows) by numbers equal for equal bytes, so that the pairs of
// a block, whose count grows with its square, compare numbers rather than strings: ranks[k * stride + i] is
// the rank of row i's value k among the distinct values of column k that are not missing, or kMissingRank
// when isMissing(i, k, value). onDistinct(k, rank, row, prefix) is called for each distinct value of a
// column in ascending order, with a row holding it and its key prefix.
template <typename IsMissing, typename OnDistinct>
void RankBlock(std::uint32_t rows, int numFields, const IsMissing& isMissing, std::uint32_t* ranks,
               std::size_t stride, Scratch& scratch, const OnDistinct& onDistinct) {
    const auto width = static_cast<std::size_t>(numFields);
    const std::string_view* values = scratch.values.data();
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& keys = scratch.keys;
    for (int k = 0; k < numFields; ++k) {
        std::uint32_t* column = ranks + static_cast<std::size_t>(k) * stride;
        const auto value = [&](std::uint32_t row) {
            return values[row * width + static_cast<std::size_t>(k)];
        };
        keys.clear();
        std::size_t longest = 0;
        for (std::uint32_t i = 0; i < rows; ++i) {
            if (isMissing(i, k, value(i))) {
                column[i] = kMissingRank;
            } else {
                keys.emplace_back(KeyPrefix(value(i)), i);
                longest = std::max(longest, value(i).size());
            }
        }
        // Key prefixes order as the values do; equal ones leave it to the bytes after them, and belong to
        // equal values when those end within them (values hold no NUL) or no value is longer than them.
        const bool prefixDecides = longest <= 8;
        const auto longEqual = [prefixDecides](std::uint64_t prefix) {
            return !prefixDecides && (prefix & 0xff) != 0;
        };
        std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first
                                      : longEqual(a.first) && value(a.second) < value(b.second);
        });
        std::uint32_t rank = 0;
        for (std::size_t x = 0; x < keys.size(); ++x) {
            if (x == 0 || keys[x].first != keys[x - 1].first ||
                (longEqual(keys[x].first) && value(keys[x].second) != value(keys[x - 1].second))) {
                rank = x == 0 ? 0 : rank + 1;
                onDistinct(k, rank, keys[x].second, keys[x].first);
            }
            column[keys[x].second] = rank;
        }
    }
}

// RankBlock's onDistinct for a count that needs nothing of the distinct values.
inline constexpr auto kNoDistinct = [](int, std::uint32_t, std::uint32_t, std::uint64_t) {};

// A hash of a value whose KeyPrefix is `prefix`: the bytes after the eighth count too, so that long values
// sharing their first 8 bytes spread.
inline std::uint64_t HashOfValue(std::uint64_t prefix, std::string_view value) {
    std::uint64_t h = (prefix ^ (value.size() * 0x9e3779b97f4a7c15ULL)) * 0xbf58476d1ce4e5b9ULL;
    for (std::size_t i = 8; i < value.size(); ++i) {
        h = (h ^ static_cast<unsigned char>(value[i])) * 0x100000001b3ULL;
    }
    h ^= h >> 31;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 29);
}

// RankBlock for counts that only ask which values are equal: numbers the values of each column in the order
// they first appear instead of that of the values, by a hash table rather than a sort. Equal bytes get equal
// numbers, below `rows`; missing values kMissingRank.
template <typename IsMissing>
void NumberBlock(std::uint32_t rows, int numFields, const IsMissing& isMissing, std::uint32_t* ranks,
                 std::size_t stride, Scratch& scratch) {
    const auto width = static_cast<std::size_t>(numFields);
    const std::string_view* values = scratch.values.data();
    std::size_t size = 16;
    while (size < 2 * std::size_t{rows}) {
        size *= 2;
    }
    const std::size_t mask = size - 1;
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& slots = scratch.slots;
    for (int k = 0; k < numFields; ++k) {
        std::uint32_t* column = ranks + static_cast<std::size_t>(k) * stride;
        const auto value = [&](std::uint32_t row) {
            return values[row * width + static_cast<std::size_t>(k)];
        };
        slots.assign(size, {0, 0});
        std::uint32_t next = 0;
        for (std::uint32_t i = 0; i < rows; ++i) {
            const std::string_view v = value(i);
            if (isMissing(i, k, v)) {
                column[i] = kMissingRank;
                continue;
            }
            const std::uint64_t prefix = KeyPrefix(v);
            std::size_t at = HashOfValue(prefix, v) & mask;
            for (;;) {
                const auto [held, row] = slots[at];
                if (row == 0) {
                    slots[at] = {prefix, i + 1};
                    column[i] = next++;
                    break;
                }
                // equal prefixes are equal values when those end within them (values hold no NUL)
                if (held == prefix && ((prefix & 0xff) == 0 || value(row - 1) == v)) {
                    column[i] = column[row - 1];
                    break;
                }
                at = (at + 1) & mask;
            }
        }
    }
}

} // namespace corvane::pattern_counting
