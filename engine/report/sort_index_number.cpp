#include "engine/report/sort_index_number.h"

#include "engine/parallel/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// An entry of the index with its key beside it: the sort moves both together, so that no step looks its key
// up in the key array. Its steps, and so the order it leaves, are those of a sort of the bare index.
template <typename Key> struct Keyed {
    Key key;
    std::int32_t index;
};

// One partition step of the quicksort with the first entry's key as pivot: afterwards places 0 .. i - 2 hold
// keys not above the pivot, place i - 1 the pivot's entry and places i .. n - 1 keys not below it. Returns i.
template <typename Key> std::int32_t Partition(Keyed<Key>* x, std::int32_t n) {
    const Key pivot = x[0].key;
    std::int32_t i = 0;
    std::int32_t j = n;
    for (;;) {
        ++i;
        while (i < n && x[i].key < pivot) {
            ++i;
        }
        --j;
        // Stops at place 0 at the latest: its key is the pivot.
        while (x[j].key > pivot) {
            --j;
        }
        if (i >= j) {
            break;
        }
        std::swap(x[i], x[j]);
    }
    std::swap(x[i - 1], x[0]);
    return i;
}

// The quicksort. It recurses into the smaller part and loops on the larger, so the stack stays O(log n).
// `budget` counts the entries the partitions may still scan; once it is spent, every part not yet done is
// finished by a stable sort, which keeps the current order of equal keys. A budget rather than a depth limit:
// a first-key pivot nests about 3 log2 n levels deep on plain random input, and a depth limit would then
// change the order of equal scores on ordinary reports.
template <typename Key> void SortPart(Keyed<Key>* x, std::int32_t n, std::int64_t& budget) {
    while (n > 1) {
        if (budget <= 0) {
            std::stable_sort(x, x + n,
                             [](const Keyed<Key>& a, const Keyed<Key>& b) { return a.key < b.key; });
            return;
        }
        budget -= n;
        const std::int32_t i = Partition(x, n);
        const std::int32_t leftCount = i - 1;
        const std::int32_t rightCount = n - i;
        if (leftCount < rightCount) {
            SortPart(x, leftCount, budget);
            x += i;
            n = rightCount;
        } else {
            SortPart(x + i, rightCount, budget);
            n = leftCount;
        }
    }
}

// The budget of a sort of n entries.
std::int64_t SortBudget(std::int32_t n) {
    const auto log2n = static_cast<std::int64_t>(std::bit_width(static_cast<std::uint32_t>(n)));
    return static_cast<std::int64_t>(n) * (4 * log2n + 8);
}

// Entries are copied in and out in shares, on the threads of `pool` when there is one: the copy's memory is
// mostly new, and its first touch costs more than the copying.
constexpr std::size_t kCopyShare = std::size_t{1} << 15;

template <typename Key>
std::unique_ptr<Keyed<Key>[]> KeyedEntries(const Key* keys, std::int32_t n, const std::int32_t* index,
                                           WorkerPool* pool) {
    const auto count = static_cast<std::size_t>(n);
    std::unique_ptr<Keyed<Key>[]> x(new Keyed<Key>[count]);
    ForEachInShares(pool, count, kCopyShare, [&](std::size_t k) { x[k] = {keys[index[k]], index[k]}; });
    return x;
}

template <typename Key>
void PutBack(const Keyed<Key>* x, std::int32_t n, std::int32_t* index, WorkerPool* pool) {
    const auto count = static_cast<std::size_t>(n);
    ForEachInShares(pool, count, kCopyShare, [&](std::size_t k) { index[k] = x[k].index; });
}

template <typename Key> void SortNumbers(const Key* keys, std::int32_t n, std::int32_t* index) {
    if (n <= 1) {
        return;
    }
    const std::unique_ptr<Keyed<Key>[]> x = KeyedEntries(keys, n, index, nullptr);
    std::int64_t budget = SortBudget(n);
    SortPart(x.get(), n, budget);
    PutBack(x.get(), n, index, nullptr);
}

// Parts of at most this many entries are sorted whole by one thread.
constexpr std::int32_t kThreadedPartEntries = std::int32_t{1} << 14;
// Partition levels worked through on the threads before the sort is left to one thread.
constexpr int kThreadedLevels = 48;

// The same sort on the threads of `pool`: the partitions of different parts are independent, so parts are
// partitioned, level after level, on whichever thread is free, and small parts sorted whole. Should the steps
// scan more entries than the budget allows, the one-thread sort (whose budget may then run out, and whose
// order of equal keys is then another) is done instead, from the entries as they came, which `index` still
// holds. While the scans stay within the budget, the one-thread sort would never find it spent, so its
// steps, and the order they leave, are these.
template <typename Key>
void SortNumbersOnPool(const Key* keys, std::int32_t n, std::int32_t* index, WorkerPool& pool) {
    if (n <= kThreadedPartEntries || pool.size() <= 1) {
        SortNumbers(keys, n, index);
        return;
    }
    const std::int64_t budget = SortBudget(n);
    const std::unique_ptr<Keyed<Key>[]> x = KeyedEntries(keys, n, index, &pool);
    struct Part {
        std::int32_t first;
        std::int32_t count;
    };
    std::vector<Part> large = {{0, n}};
    std::vector<Part> small;
    std::atomic<std::int64_t> scanned{0};
    std::mutex mutex;
    const auto shareOut = [&pool](std::size_t count, const auto& job) {
        std::atomic<std::size_t> next{0};
        pool.RunShared([&](unsigned) {
            for (std::size_t item = next++; item < count; item = next++) {
                job(item);
            }
        });
    };
    bool within = true;
    for (int level = 0; !large.empty() && within; ++level) {
        if (level == kThreadedLevels) {
            within = false; // a sort that nests this deep is left to one thread
            break;
        }
        std::vector<Part> next;
        shareOut(large.size(), [&](std::size_t p) {
            const Part part = large[p];
            const std::int32_t i = Partition(x.get() + part.first, part.count);
            scanned += part.count;
            const Part sides[2] = {{part.first, i - 1}, {part.first + i, part.count - i}};
            const std::lock_guard lock(mutex);
            for (const Part& side : sides) {
                if (side.count > kThreadedPartEntries) {
                    next.push_back(side);
                } else if (side.count > 1) {
                    small.push_back(side);
                }
            }
        });
        large.swap(next);
        within = scanned.load() <= budget;
    }
    if (within) {
        shareOut(small.size(), [&](std::size_t p) {
            // As much budget as the whole sort has: a part that spends it has scanned beyond the whole's.
            std::int64_t left = budget;
            SortPart(x.get() + small[p].first, small[p].count, left);
            scanned += budget - left;
            if (left <= 0) {
                scanned += budget + 1; // it may have finished by the stable sort
            }
        });
        within = scanned.load() <= budget;
    }
    if (!within) {
        SortNumbers(keys, n, index);
        return;
    }
    PutBack(x.get(), n, index, &pool);
}

} // namespace

void SortIndexByNumber(const double* keys, std::int32_t n, std::int32_t* index) {
    SortNumbers(keys, n, index);
}

void SortIndexByNumber(const std::int32_t* keys, std::int32_t n, std::int32_t* index) {
    SortNumbers(keys, n, index);
}

void SortIndexByNumber(const double* keys, std::int32_t n, std::int32_t* index, WorkerPool& pool) {
    SortNumbersOnPool(keys, n, index, pool);
}

void SortIndexByNumber(const std::int32_t* keys, std::int32_t n, std::int32_t* index, WorkerPool& pool) {
    SortNumbersOnPool(keys, n, index, pool);
}

} // namespace corvane
