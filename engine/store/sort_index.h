#pragma once

#include "engine/parallel/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// One partition step of the quicksort below over x[0..n-1] (n above 2): returns where the pivot ends, the
// entries before it not above it and those after it not below it. An entry is an index number or anything
// that carries one with its key; the moves, and so the order, are the same whatever it carries.
template <typename Entry, typename KeyAt, typename Less>
std::int32_t PartitionIndex(Entry* x, std::int32_t n, const KeyAt& keyAt, const Less& less) {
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
    return i;
}

// The index quicksort behind SortIndexByText, over any key: keyAt(entry) gives the key of an index entry and
// less(a, b) orders two keys. Its pivot choice and partition fix the order among equal keys. It recurses
// into the smaller part and loops on the larger, so the stack stays O(log n). `budget` counts the entries
// the partitions may still scan; once it is spent (an input on which the partition degrades towards
// quadratic time), every part not yet done is finished by a stable sort that keeps the current order of
// equal keys. A budget rather than a depth limit: ordinary random input sometimes nests past 2*log2(n)
// levels, and a depth limit would then change the order of equal keys where the plain sort is fast.
template <typename Entry, typename KeyAt, typename Less>
void SortIndexPart(Entry* x, std::int32_t n, std::int64_t& budget, const KeyAt& keyAt, const Less& less) {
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
                             [&](const Entry& a, const Entry& b) { return less(keyAt(a), keyAt(b)); });
            return;
        }
        budget -= n;
        const std::int32_t i = PartitionIndex(x, n, keyAt, less);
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

// The entries the partitions of a sort of n entries may scan before the rest is sorted stably.
inline std::int64_t SortBudget(std::int32_t n) {
    const auto log2n = static_cast<std::int64_t>(std::bit_width(static_cast<std::uint32_t>(n)));
    return static_cast<std::int64_t>(n) * (4 * log2n + 8);
}

template <typename Entry, typename KeyAt, typename Less>
void SortIndexByKey(Entry* x, std::int32_t n, const KeyAt& keyAt, const Less& less) {
    if (n <= 1) {
        return;
    }
    std::int64_t budget = SortBudget(n);
    SortIndexPart(x, n, budget, keyAt, less);
}

// SortIndexByKey on the threads of `pool`, with the order it gives, for entries that refill(x) puts back in
// their first order. Parts of the index are partitioned by whichever thread is free. The one-thread sort
// finishes parts by a stable sort once the partitions have scanned its budget of entries; when the
// partitions of all threads together reach that budget, the entries are refilled and sorted on one thread,
// so that the order is always that of the one-thread sort.
template <typename Entry, typename KeyAt, typename Less, typename Refill>
void SortEntriesOnPool(Entry* x, std::int32_t n, const KeyAt& keyAt, const Less& less, WorkerPool& pool,
                       const Refill& refill) {
    const std::int64_t budget = SortBudget(n);
    // Parts from this size down are sorted whole by the thread that takes them.
    const std::int32_t whole = std::max<std::int32_t>(n / static_cast<std::int32_t>(pool.size() * 16), 4096);
    if (pool.size() == 1 || n <= whole) {
        SortIndexByKey(x, n, keyAt, less);
        return;
    }
    struct Part {
        Entry* x;
        std::int32_t n;
    };
    std::mutex mutex;
    std::condition_variable ready;
    // Every partition scans more than `whole` entries, so the budget bounds the parts there can be; room for
    // all of them is taken here, where running out of memory ends the sort before any thread waits.
    std::vector<Part> parts;
    parts.reserve(static_cast<std::size_t>(2 * (budget / whole) + 2));
    parts.push_back({x, n});
    std::size_t open = 1; // parts taken or waiting, not yet done
    std::atomic<std::int64_t> scanned{0};
    std::atomic<bool> spent{false};
    pool.RunShared([&](unsigned) {
        std::unique_lock lock(mutex);
        for (;;) {
            ready.wait(lock, [&] { return !parts.empty() || open == 0; });
            if (parts.empty()) {
                return;
            }
            const Part part = parts.back();
            parts.pop_back();
            lock.unlock();
            Part more[2] = {};
            if (spent.load()) {
                // the one-thread sort redoes it all
            } else if (part.n <= whole) {
                const std::int64_t left = budget - scanned.load();
                std::int64_t partBudget = left;
                SortIndexPart(part.x, part.n, partBudget, keyAt, less);
                scanned += left - partBudget;
                if (partBudget <= 0) {
                    spent = true;
                }
            } else if (scanned.fetch_add(part.n) + part.n >= budget) {
                spent = true;
            } else {
                const std::int32_t i = PartitionIndex(part.x, part.n, keyAt, less);
                more[0] = {part.x, i};
                more[1] = {part.x + i + 1, part.n - i - 1};
            }
            lock.lock();
            for (const Part& p : more) {
                if (p.n > 1) {
                    parts.push_back(p);
                    ++open;
                }
            }
            --open;
            ready.notify_all();
        }
    });
    if (spent.load() || scanned.load() >= budget) {
        refill(x);
        SortIndexByKey(x, n, keyAt, less);
    }
}

// SortEntriesOnPool of an index holding 0..n-1 in order.
template <typename KeyAt, typename Less>
void SortIdentityIndexOnPool(std::int32_t* x, std::int32_t n, const KeyAt& keyAt, const Less& less,
                             WorkerPool& pool) {
    SortEntriesOnPool(x, n, keyAt, less, pool, [n](std::int32_t* index) {
        for (std::int32_t i = 0; i < n; ++i) {
            index[i] = i;
        }
    });
}

} // namespace detail

} // namespace corvane
