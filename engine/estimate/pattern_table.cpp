/*
 * Keeps a 64-bit count per pattern number, in an array indexed by that number up to 12 fields and
 * in a hash map beyond. The constructor's choice holds from then on: the other methods tell the
 * form by whether dense_ is empty, so even a table of 0 fields gets one entry.
 */
#include "engine/estimate/pattern_table.h"

#include <algorithm>
#include <cstdint>

namespace corvane {

const std::uint32_t kPowersOf3[15] = {1,    3,     9,     27,     81,     243,     729,    2187,
                                      6561, 19683, 59049, 177147, 531441, 1594323, 4782969};

namespace {
// Up to 3^12 patterns (4 MB of counts) a dense array is cheaper than hashing every pair.
constexpr int kDenseLimit = 12;
std::size_t allocationLimit = 0;
} // namespace

void PatternTable::SetAllocationLimitForTesting(std::size_t maxPatterns) {
    allocationLimit = maxPatterns;
}

PatternTable::PatternTable(int numFields)
    : numFields_(numFields), patternLimit_(allocationLimit == 0 ? SIZE_MAX : allocationLimit) {
    if (numFields_ <= kDenseLimit) {
        const std::size_t size = numFields_ == 0 ? 1 : static_cast<size_t>(kPowersOf3[numFields_ - 1]) * 3;
        if (size > patternLimit_) {
            throw std::bad_alloc();
        }
        dense_.assign(size, 0);
    }
}

void PatternTable::Merge(const PatternTable& other) {
    if (!dense_.empty()) {
        for (std::size_t t = 0; t < dense_.size(); ++t) {
            dense_[t] += other.dense_[t];
        }
        return;
    }
    // The new patterns are counted first, so that the limit check and the reserve, which may
    // throw, come before any count changes.
    std::size_t added = 0;
    for (const auto& entry : other.sparse_) {
        added += sparse_.count(entry.first) == 0 ? 1 : 0;
    }
    if (sparse_.size() + added > patternLimit_) {
        throw std::bad_alloc();
    }
    sparse_.reserve(sparse_.size() + added);
    std::size_t done = 0;
    try {
        for (const auto& [pattern, count] : other.sparse_) {
            sparse_.try_emplace(pattern, 0).first->second += count;
            ++done;
        }
    } catch (...) {
        // Every count kept is at least 1, so a count back at 0 is a pattern this merge brought in.
        for (const auto& [pattern, count] : other.sparse_) {
            // `done` entries were added before the throw. `other` has not changed, so this walk
            // meets them first and in the same order, and stops before those never added.
            if (done-- == 0) {
                break;
            }
            const auto entry = sparse_.find(pattern);
            entry->second -= count;
            if (entry->second == 0) {
                sparse_.erase(entry);
            }
        }
        throw;
    }
}

void PatternTable::Clear() {
    // Zeroed at full size, since an emptied dense_ would send later counts to the hash map.
    std::fill(dense_.begin(), dense_.end(), 0);
    sparse_.clear();
}

std::vector<std::pair<std::uint32_t, std::int64_t>> PatternTable::SeenPatterns() const {
    std::vector<std::pair<std::uint32_t, std::int64_t>> seen;
    if (!dense_.empty()) {
        for (size_t t = 0; t < dense_.size(); ++t) {
            if (dense_[t] > 0) {
                seen.emplace_back(static_cast<std::uint32_t>(t), dense_[t]);
            }
        }
    } else {
        seen.assign(sparse_.begin(), sparse_.end());
        // The map's order is unspecified; its keys are unique, so the pattern alone decides the
        // sort.
        std::sort(seen.begin(), seen.end());
    }
    return seen;
}

} // namespace corvane
