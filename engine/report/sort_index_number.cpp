#include "engine/report/sort_index_number.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace corvane {

namespace {

// The quicksort with the first entry's key as pivot. It recurses into the smaller part and loops on the
// larger, so the stack stays O(log n). `budget` counts the entries the partitions may still scan; once it is
// spent, every part not yet done is finished by a stable sort, which keeps the current order of equal keys.
// A budget rather than a depth limit: a first-key pivot nests about 3 log2 n levels deep on plain random
// input, and a depth limit would then change the order of equal scores on ordinary reports.
template <typename Key>
void SortPart(const Key* keys, std::int32_t* x, std::int32_t n, std::int64_t& budget) {
    auto key = [&](std::int32_t place) { return keys[x[place]]; };
    while (n > 1) {
        if (budget <= 0) {
            std::stable_sort(x, x + n, [keys](std::int32_t a, std::int32_t b) { return keys[a] < keys[b]; });
            return;
        }
        budget -= n;
        const Key pivot = key(0);
        std::int32_t i = 0;
        std::int32_t j = n;
        for (;;) {
            ++i;
            while (i < n && key(i) < pivot) {
                ++i;
            }
            --j;
            // Stops at place 0 at the latest: its key is the pivot.
            while (key(j) > pivot) {
                --j;
            }
            if (i >= j) {
                break;
            }
            std::swap(x[i], x[j]);
        }
        std::swap(x[i - 1], x[0]);
        const std::int32_t leftCount = i - 1;
        const std::int32_t rightCount = n - i;
        if (leftCount < rightCount) {
            SortPart(keys, x, leftCount, budget);
            x += i;
            n = rightCount;
        } else {
            SortPart(keys, x + i, rightCount, budget);
            n = leftCount;
        }
    }
}

template <typename Key> void SortNumbers(const Key* keys, std::int32_t n, std::int32_t* index) {
    if (n <= 1) {
        return;
    }
    const auto log2n = static_cast<std::int64_t>(std::bit_width(static_cast<std::uint32_t>(n)));
    std::int64_t budget = static_cast<std::int64_t>(n) * (4 * log2n + 8);
    SortPart(keys, index, n, budget);
}

} // namespace

void SortIndexByNumber(const double* keys, std::int32_t n, std::int32_t* index) {
    SortNumbers(keys, n, index);
}

void SortIndexByNumber(const std::int32_t* keys, std::int32_t n, std::int32_t* index) {
    SortNumbers(keys, n, index);
}

} // namespace corvane
