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
        std::sort(seen.begin(), seen.end());
    }
    return seen;
}

} // namespace corvane
