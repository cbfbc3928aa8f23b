#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

// Reorders `index` (n entries, each a position in `keys`) so that the keys it designates ascend as byte
// strings. The order left among equal keys is fixed (the scorers' pair order and the Set IDs depend on it).
// Uses O(log n) stack for any input; `keys` must outlive the call.
void SortIndexByText(const std::string_view* keys, std::int32_t n, std::int32_t* index);
void SortIndexByText(const std::string* keys, std::int32_t n, std::int32_t* index);

// The position in `index` whose element of `list` holds record number `v` (found by binary search over
// positions lo..hi inclusive; the elements must ascend by record number in index order), or -1.
// `recordOf` gives an element's record number, compared as a signed integer.
template <typename Element, typename RecordOf>
std::int32_t FindRecordInIndex(std::int32_t v, std::span<const Element> list,
                               std::span<const std::int32_t> index, std::int32_t lo, std::int32_t hi,
                               RecordOf recordOf) {
    while (lo <= hi) {
        const auto mid = static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
        const std::int32_t w = static_cast<std::int32_t>(recordOf(list[static_cast<size_t>(index[mid])]));
        if (v == w) {
            return mid;
        }
        if (lo == hi) {
            return -1;
        }
        if (v < w) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

namespace detail {

// The index quicksort behind SortIndexByText, over any key: keyAt(entry) gives the key of an index entry and
// less(a, b) orders two keys. Its pivot choice and partition fix the order among equal keys. It recurses
// into the smaller part and loops on the larger, so the stack stays O(log n). `budget` counts the entries
// the partitions may still scan; once it is spent (an input on which the partition degrades towards
// quadratic time), every part not yet done is finished by a stable sort that keeps the current order of
// equal keys. A budget rather than a depth limit: ordinary random input sometimes nests past 2*log2(n)
// levels, and a depth limit would then change the order of equal keys where the plain sort is fast.
template <typename KeyAt, typename Less>
void SortIndexPart(std::int32_t* x, std::int32_t n, std::int64_t& budget, const KeyAt& keyAt,
                   const Less& less) {
    for (;;) {
        if (n <= 1) {
            return;
        }
        if (n == 2) {
            if (less(keyAt(x[1]), keyAt(x[0]))) {
                std::swap(x[0], x[1]);
            }
            return;
        }
        if (budget <= 0) {
            std::stable_sort(x, x + n,
                             [&](std::int32_t a, std::int32_t b) { return less(keyAt(a), keyAt(b)); });
            return;
        }
        budget -= n;
        const std::int32_t l = n - 1;
        const std::int32_t m = (n - 1) / 2;
        const std::int32_t m2 = (n - 2) / 2;
        if (less(keyAt(x[m]), keyAt(x[l])) && less(keyAt(x[0]), keyAt(x[m]))) {
            std::swap(x[m], x[l]);
        } else if (less(keyAt(x[0]), keyAt(x[l])) && less(keyAt(x[m2]), keyAt(x[0]))) {
            std::swap(x[0], x[l]);
        }
        // x[l] is not moved by the partition, so the pivot key stays put.
        const auto pivot = keyAt(x[l]);
        std::int32_t i = -1;
        std::int32_t j = l;
        for (;;) {
            ++i;
            while (less(keyAt(x[i]), pivot)) {
                ++i;
            }
            --j;
            while (j > 0 && less(pivot, keyAt(x[j]))) {
                --j;
            }
            if (i >= j) {
                break;
            }
            std::swap(x[i], x[j]);
        }
        std::swap(x[i], x[l]);
        const std::int32_t leftCount = i;
        const std::int32_t rightCount = n - i - 1;
        if (leftCount < rightCount) {
            SortIndexPart(x, leftCount, budget, keyAt, less);
            x += i + 1;
            n = rightCount;
        } else {
            SortIndexPart(x + i + 1, rightCount, budget, keyAt, less);
            n = leftCount;
        }
    }
}

template <typename KeyAt, typename Less>
void SortIndexByKey(std::int32_t* x, std::int32_t n, const KeyAt& keyAt, const Less& less) {
    if (n <= 1) {
        return;
    }
    const auto log2n = static_cast<std::int64_t>(std::bit_width(static_cast<std::uint32_t>(n)));
    std::int64_t budget = static_cast<std::int64_t>(n) * (4 * log2n + 8);
    SortIndexPart(x, n, budget, keyAt, less);
}

} // namespace detail

} // namespace corvane
