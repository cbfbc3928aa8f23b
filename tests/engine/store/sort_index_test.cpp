/*
 * Compares the engine's index sort with a plain quicksort that spells out its steps. Sorted keys
 * alone do not fix the order of equal ones, so the tests demand the exact permutation. A key list
 * becomes a permutation along two routes: SortedByText calls the sort directly, while
 * SortedByStore writes the keys to a one-field store and reads the index back, with a worker pool
 * if given one. The last test stands apart and looks up record numbers through an index.
 */
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "engine/store/sort_index.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// The index quicksort exactly as its steps are written: recursion on both parts, no depth limit. Its order
// among equal keys is the one the engine must keep.
void ReferenceSort(const std::vector<std::string>& k, std::int32_t n, std::int32_t* x) {
    if (n <= 1) {
        return;
    }
    if (n == 2) {
        if (k[x[1]] < k[x[0]]) {
            std::swap(x[0], x[1]);
        }
        return;
    }
    const std::int32_t l = n - 1;
    const std::int32_t m = (n - 1) / 2;
    const std::int32_t m2 = (n - 2) / 2;
    // Brings a pivot to the last place: the middle key if it lies strictly between the first and
    // the last, the first if it lies strictly between the one at m2 and the last, otherwise the
    // last stays. For n = 5 the middle is 2 and m2 is 1; for n = 4 both are 1. Loosening a strict
    // comparison would move equal keys and change the tie order.
    if (k[x[m]] < k[x[l]] && k[x[0]] < k[x[m]]) {
        std::swap(x[m], x[l]);
    } else if (k[x[0]] < k[x[l]] && k[x[m2]] < k[x[0]]) {
        std::swap(x[0], x[l]);
    }
    const std::string p = k[x[l]];
    std::int32_t i = -1;
    std::int32_t j = l;
    for (;;) {
        ++i;
        // Needs no bound, because the pivot at l stops it; the downward scan has no such stop on
        // its left and tests j > 0. Both halt on keys equal to the pivot, so ties are swapped too:
        // four equal keys go from 0, 1, 2, 3 to 2, 1, 0, 3, and placing the pivot gives 2, 3, 0,
        // 1.
        while (k[x[i]] < p) {
            ++i;
        }
        --j;
        while (p < k[x[j]] && j > 0) {
            --j;
        }
        if (i >= j) {
            break;
        }
        std::swap(x[i], x[j]);
    }
    // Puts the pivot at its final position i, with nothing greater before it and nothing smaller
    // behind it, so both recursive calls leave it out.
    std::swap(x[i], x[l]);
    ReferenceSort(k, i, x);
    ReferenceSort(k, n - i - 1, x + i + 1);
}

std::vector<std::int32_t> Identity(size_t n) {
    std::vector<std::int32_t> x(n);
    std::iota(x.begin(), x.end(), 0);
    return x;
}

std::vector<std::int32_t> SortedByText(const std::vector<std::string>& keys) {
    std::vector<std::string_view> views(keys.begin(), keys.end());
    std::vector<std::int32_t> x = Identity(keys.size());
    SortIndexByText(views.data(), static_cast<std::int32_t>(keys.size()), x.data());
    std::vector<std::int32_t> y = Identity(keys.size());
    SortIndexByText(keys.data(), static_cast<std::int32_t>(keys.size()), y.data());
    EXPECT_EQ(x, y);
    return x;
}

// The sort index that a one-field store builds over `keys` (records in key order), with `pool` when given.
std::vector<std::int32_t> SortedByStore(const std::vector<std::string>& keys, WorkerPool* pool = nullptr) {
    ResetSettingsForTesting();
    FieldDesc fields[kMaxFields];
    // Takes the longest key as the width, since cut keys could become equal and change the order.
    // Starting at 1 keeps the width above zero for an empty list.
    size_t width = 1;
    for (const auto& k : keys) {
        width = std::max(width, k.size());
    }
    fields[0].len = static_cast<std::int32_t>(width);
    fields[0].blocking = 1;
    RecordStore store(static_cast<std::uint32_t>(keys.size()), 1, fields, StoreSide::File1);
    for (size_t r = 0; r < keys.size(); ++r) {
        store.StoreFieldValue(static_cast<std::uint32_t>(r), 0, keys[r]);
    }
    store.InitSortIndexes();
    store.BuildBlockIndex(0, pool);
    std::vector<std::int32_t> x(keys.size());
    for (size_t p = 0; p < keys.size(); ++p) {
        x[p] = store.SortedRecord(0, static_cast<std::int32_t>(p));
    }
    return x;
}

class SortIndexTest : public ::testing::Test {
protected:
    testing::ScratchFiles files_; // keeps the store's log lines out of the working folder
};

TEST_F(SortIndexTest, KnownTieOrders) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::int32_t> order;
    };
    // Ties are neither kept in input order nor simply reversed: in the third case the two a stay
    // as 2, 5 while the two b come out as 4, 1.
    const Case cases[] = {
        {{"b", "a", "b"}, {1, 2, 0}},
        {{"k", "k", "k", "k"}, {2, 3, 0, 1}},
        {{"c", "b", "a", "c", "b", "a"}, {2, 5, 4, 1, 0, 3}},
        {{"smith", "Smith", "Smit", ""}, {3, 2, 1, 0}},
        {{"x"}, {0}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SortedByText(c.keys), c.order);
        EXPECT_EQ(SortedByStore(c.keys), c.order);
    }
}

TEST_F(SortIndexTest, RandomKeysWithManyTiesKeepTheTieOrderOfTheWrittenSteps) {
    std::mt19937 rng(20240501);
    for (int trial = 0; trial < 1000; ++trial) {
        const size_t n = std::uniform_int_distribution<size_t>(0, 2000)(rng);
        // Few distinct keys, mixing case, prefixes and the empty text; now and then presorted runs.
        const int distinct = std::uniform_int_distribution<int>(1, trial % 3 == 0 ? 4 : 60)(rng);
        std::vector<std::string> pool;
        for (int d = 0; d < distinct; ++d) {
            std::string s;
            const int len = std::uniform_int_distribution<int>(0, 4)(rng);
            for (int c = 0; c < len; ++c) {
                // The byte 0xe9 has to sort after z, which a comparison of signed chars would get
                // wrong.
                s += "aAbB\xe9z"[std::uniform_int_distribution<int>(0, 5)(rng)];
            }
            pool.push_back(s);
        }
        std::vector<std::string> keys(n);
        for (auto& k : keys) {
            k = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
        }
        if (trial % 7 == 0) {
            std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n / 2));
        }
        std::vector<std::int32_t> expected = Identity(n);
        ReferenceSort(keys, static_cast<std::int32_t>(n), expected.data());
        ASSERT_EQ(SortedByText(keys), expected) << "trial " << trial;
        ASSERT_EQ(SortedByStore(keys), expected) << "trial " << trial;
    }
}

TEST_F(SortIndexTest, LargeRandomInputsKeepTheTieOrderOfTheWrittenSteps) {
    // Large registry-like blocks: the guard against quadratic inputs must not cut in on ordinary ones.
    std::mt19937 rng(77);
    // Trial 29 is one on which a depth limit of 2*log2(n)+4 would have cut in.
    for (int trial = 0; trial < 30; ++trial) {
        const size_t n = 100000;
        std::vector<std::string> keys(n);
        for (auto& k : keys) {
            k = std::to_string(std::uniform_int_distribution<int>(0, trial % 2 ? 30000 : 300)(rng));
        }
        // Only trials 4, 9, 14, 19, 24 and 29 are sorted, but the keys of the others are drawn all
        // the same: skipping them would give trial 29 other numbers from the generator.
        if (trial % 5 != 4) {
            continue;
        }
        std::vector<std::int32_t> expected = Identity(n);
        ReferenceSort(keys, static_cast<std::int32_t>(n), expected.data());
        EXPECT_EQ(SortedByText(keys), expected) << "trial " << trial;
    }
}

TEST_F(SortIndexTest, TwoMillionOrderedOrEqualKeysSortWithinBoundedStack) {
    constexpr size_t kN = 2'000'000;
    std::vector<std::string> keys(kN);
    char buf[16];
    for (size_t i = 0; i < kN; ++i) {
        // Padding to eight digits makes text order equal numeric order; the largest number,
        // 1999999, has seven.
        std::snprintf(buf, sizeof buf, "%08zu", i);
        keys[i] = buf;
    }
    // Ascending: distinct keys, so the only correct order is the identity.
    EXPECT_EQ(SortedByStore(keys), Identity(kN));
    std::reverse(keys.begin(), keys.end());
    std::vector<std::int32_t> descending = Identity(kN);
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(SortedByStore(keys), descending);

    // With equal keys the scans meet near the middle, so the reference recursion halves the range
    // each time and goes only about 21 levels deep.
    std::fill(keys.begin(), keys.end(), "same");
    std::vector<std::int32_t> expected = Identity(kN);
    ReferenceSort(keys, static_cast<std::int32_t>(kN), expected.data());
    EXPECT_EQ(SortedByStore(keys), expected);
}

// Parts partitioned by whichever thread is free give the order of one thread, on inputs with many ties,
// ordered ones and one of a single key; and the blocks that follow from it.
TEST_F(SortIndexTest, SortOnThreadsKeepsTheOrderOfOneThread) {
    std::mt19937 rng(3);
    const size_t n = 150000;
    std::vector<std::vector<std::string>> inputs(4, std::vector<std::string>(n));
    for (size_t i = 0; i < n; ++i) {
        inputs[0][i] = std::to_string(rng() % 700);
        inputs[1][i] = "ABCDEFGH" + std::to_string(rng() % 40); // ties decided after the first 8 bytes
        char buf[16];
        // Runs from 150000 down to 1, an input in strictly descending order.
        std::snprintf(buf, sizeof buf, "%08zu", n - i);
        inputs[2][i] = buf;
        inputs[3][i] = "same";
    }
    for (const unsigned threads : {3U, 8U}) {
        WorkerPool pool(threads);
        for (size_t in = 0; in < inputs.size(); ++in) {
            EXPECT_EQ(SortedByStore(inputs[in], &pool), SortedByStore(inputs[in]))
                << "input " << in << ", " << threads << " threads";
        }
    }
}

TEST(FindRecordInIndexTest, FindsByRecordNumberThroughTheIndex) {
    struct Pair {
        std::uint32_t record;
        double score;
    };
    const std::vector<Pair> pairs = {{7, 1.0}, {2, 2.0}, {9, 0.5}, {4, 3.0}};
    // Entries are places in pairs, arranged by record: place 1 holds record 2, place 3 record 4.
    // The search returns the position in this index, not the place in pairs, so record 7 gives 2
    // although it is the first pair.
    const std::vector<std::int32_t> byRecord = {1, 3, 0, 2}; // records 2, 4, 7, 9
    auto recordOf = [](const Pair& p) { return p.record; };
    const std::span<const Pair> list(pairs);
    for (std::int32_t pos = 0; pos < 4; ++pos) {
        EXPECT_EQ(FindRecordInIndex(static_cast<std::int32_t>(pairs[byRecord[pos]].record), list,
                                    std::span<const std::int32_t>(byRecord), 0, 3, recordOf),
                  pos);
    }
    for (std::int32_t absent : {0, 3, 8, 10, -1}) {
        EXPECT_EQ(FindRecordInIndex(absent, list, std::span<const std::int32_t>(byRecord), 0, 3, recordOf),
                  -1);
    }
    // Record 2 exists, but a range from 0 to -1 is empty and nothing is found in it.
    EXPECT_EQ(FindRecordInIndex(2, list, std::span<const std::int32_t>(byRecord), 0, -1, recordOf), -1);
}

} // namespace
} // namespace corvane
