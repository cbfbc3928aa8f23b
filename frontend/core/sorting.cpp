#include "frontend/core/sorting.h"

#include "frontend/core/dialogs.h"
#include "platform/text/vb_values.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>
#include <vector>

namespace veltro {

namespace {

// The middle index of lo..hi: (lo + hi) / 2 with a half going to the even neighbour.
long long MiddleIndex(long long lo, long long hi) {
    long long sum = lo + hi;
    long long half = sum >> 1; // floor, also for negative sums
    if ((sum & 1) != 0 && (half & 1) != 0) {
        ++half;
    }
    return half;
}

// The quicksort steps over an index range. `Ops` compares and exchanges elements by index (Less, Swap)
// and can stable-sort a part (StableSort). The pivot stays at `hi` while a part is partitioned, so it is
// compared in place rather than copied. The partitions may scan about 4 n log2 n entries in all; once that
// budget is spent (keys on which the steps degrade towards quadratic time, such as keys already in order),
// every part not yet done is finished by a stable sort that keeps the current order of equal keys. A
// budget rather than a depth limit, so that ordinary input always gets the order of the plain steps.
template <class Ops> class BoundedQuickSort {
public:
    BoundedQuickSort(Ops& ops, long long n)
        : ops_(ops), budget_(n * (4 * std::bit_width(static_cast<unsigned long long>(n)) + 8)) {}

    void Sort(long long lo, long long hi) {
        while (lo < hi) {
            if (budget_ <= 0) {
                ops_.StableSort(lo, hi);
                return;
            }
            budget_ -= hi - lo + 1;
            if (hi - lo == 1 && ops_.Less(hi, lo)) {
                ops_.Swap(lo, hi);
                return;
            }
            ops_.Swap(MiddleIndex(lo, hi), hi - 1);
            if (ops_.Less(hi - 1, lo)) {
                ops_.Swap(lo, hi - 1);
            }
            if (ops_.Less(hi, lo)) {
                ops_.Swap(lo, hi);
            }
            if (ops_.Less(hi, hi - 1)) {
                ops_.Swap(hi - 1, hi);
            }
            long long i = lo - 1;
            long long j = hi;
            for (;;) {
                do {
                    ++i;
                } while (ops_.Less(i, hi));
                while (j != lo) {
                    --j;
                    if (!ops_.Less(hi, j)) {
                        break;
                    }
                }
                if (i >= j) {
                    break;
                }
                ops_.Swap(j, i);
            }
            ops_.Swap(i, hi);
            // The two parts do not overlap, so their order does not matter: recurse into the smaller one
            // and go on with the larger one here.
            if (i - lo < hi - i) {
                Sort(lo, i - 1);
                lo = i + 1;
            } else {
                Sort(i + 1, hi);
                hi = i - 1;
            }
        }
    }

private:
    Ops& ops_;
    long long budget_;
};

// Keys and companions held in two arrays, compared by value.
template <class Key, class Companion> struct ArrayOps {
    std::span<Key> keys;
    std::span<Companion> companion;

    bool Less(long long a, long long b) const { return keys[size_t(a)] < keys[size_t(b)]; }
    void Swap(long long a, long long b) {
        std::swap(keys[size_t(a)], keys[size_t(b)]);
        std::swap(companion[size_t(a)], companion[size_t(b)]);
    }
    void StableSort(long long lo, long long hi) {
        std::vector<std::pair<Key, Companion>> part;
        part.reserve(size_t(hi - lo + 1));
        for (long long k = lo; k <= hi; ++k) {
            part.emplace_back(keys[size_t(k)], companion[size_t(k)]);
        }
        std::stable_sort(part.begin(), part.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (long long k = lo; k <= hi; ++k) {
            keys[size_t(k)] = part[size_t(k - lo)].first;
            companion[size_t(k)] = part[size_t(k - lo)].second;
        }
    }
};

// Text keys: each key's collation key is made once, and the sort moves positions in a permutation; the
// texts and companions are moved once at the end.
struct TextOps {
    long long lo;
    std::vector<QCollatorSortKey> sortKeys; // by original position - lo
    std::vector<std::int32_t> order;        // order[k - lo]: original position - lo of the key now at k

    bool Less(long long a, long long b) const {
        return sortKeys[size_t(order[size_t(a - lo)])].compare(sortKeys[size_t(order[size_t(b - lo)])]) < 0;
    }
    void Swap(long long a, long long b) { std::swap(order[size_t(a - lo)], order[size_t(b - lo)]); }
    void StableSort(long long from, long long to) {
        std::stable_sort(order.begin() + (from - lo), order.begin() + (to - lo + 1),
                         [this](std::int32_t x, std::int32_t y) {
                             return sortKeys[size_t(x)].compare(sortKeys[size_t(y)]) < 0;
                         });
    }
};

template <class K, class C>
void CheckRange(std::span<K> keys, long long lo, long long hi, std::span<C> companion) {
    long long last = static_cast<long long>(std::min(keys.size(), companion.size())) - 1;
    vb::CheckIndex(lo, 0, last);
    vb::CheckIndex(hi, 0, last);
}

template <class K, class C>
void SortArrays(std::span<K> keys, long long lo, long long hi, std::span<C> companion) {
    if (lo >= hi) {
        return;
    }
    CheckRange(keys, lo, hi, companion);
    ArrayOps<K, C> ops{keys, companion};
    BoundedQuickSort<ArrayOps<K, C>>(ops, hi - lo + 1).Sort(lo, hi);
}

template <class K, class C>
void SwapChecked(std::span<K> keys, long long i, long long j, std::span<C> companion) {
    CheckRange(keys, i, j, companion);
    std::swap(keys[size_t(i)], keys[size_t(j)]);
    std::swap(companion[size_t(i)], companion[size_t(j)]);
}

} // namespace

QCollator TextKeyCollator(const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void QuickSortStrings(std::span<std::string> keys, std::int32_t lo, std::int32_t hi,
                      std::span<std::int32_t> companion) {
    QuickSortStrings(keys, lo, hi, companion, TextKeyCollator());
}

void QuickSortStrings(std::span<std::string> keys, std::int32_t lo, std::int32_t hi,
                      std::span<std::int32_t> companion, const QCollator& collator) {
    if (lo >= hi) {
        return;
    }
    CheckRange(keys, lo, hi, companion);
    const size_t n = size_t(hi - lo + 1);
    TextOps ops{lo, {}, std::vector<std::int32_t>(n)};
    ops.sortKeys.reserve(n);
    // In the C locale the collator compares without regard to case, but its sort keys keep the case;
    // folding first makes the keys agree with the comparison.
    const bool foldFirst =
        collator.caseSensitivity() == Qt::CaseInsensitive && collator.locale().language() == QLocale::C;
    for (size_t k = 0; k < n; ++k) {
        QString text = DisplayText(keys[size_t(lo) + k]);
        ops.sortKeys.push_back(collator.sortKey(foldFirst ? text.toCaseFolded() : text));
    }
    std::iota(ops.order.begin(), ops.order.end(), 0);
    BoundedQuickSort<TextOps>(ops, static_cast<long long>(n)).Sort(lo, hi);

    std::vector<std::string> sortedKeys(n);
    std::vector<std::int32_t> sortedCompanion(n);
    for (size_t k = 0; k < n; ++k) {
        size_t from = size_t(lo) + size_t(ops.order[k]);
        sortedKeys[k] = std::move(keys[from]);
        sortedCompanion[k] = companion[from];
    }
    std::move(sortedKeys.begin(), sortedKeys.end(), keys.begin() + lo);
    std::copy(sortedCompanion.begin(), sortedCompanion.end(), companion.begin() + lo);
}

void QuickSortLongs(std::span<std::int32_t> keys, std::int32_t lo, std::int32_t hi,
                    std::span<std::int32_t> companion) {
    SortArrays(keys, lo, hi, companion);
}

void QuickSortIntegers(std::span<std::int16_t> keys, std::int16_t lo, std::int16_t hi,
                       std::span<std::int16_t> companion) {
    SortArrays(keys, lo, hi, companion);
}

void SwapStrings(std::span<std::string> keys, std::int32_t i, std::int32_t j,
                 std::span<std::int32_t> companion) {
    SwapChecked(keys, i, j, companion);
}
void SwapLongs(std::span<std::int32_t> keys, std::int32_t i, std::int32_t j,
               std::span<std::int32_t> companion) {
    SwapChecked(keys, i, j, companion);
}
void SwapIntegers(std::span<std::int16_t> keys, std::int16_t i, std::int16_t j,
                  std::span<std::int16_t> companion) {
    SwapChecked(keys, i, j, companion);
}

} // namespace veltro
