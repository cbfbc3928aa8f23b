#include "engine/parallel/worker_pool.h"
#include "engine/report/sort_index_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace corvane {
namespace {

// The quicksort exactly as its steps are written: recursion on the left part, a loop on the right, no
// bound. Its order among equal keys is the one the reports must keep.
template <typename Key> void ReferenceSort(const std::vector<Key>& keys, std::int32_t n, std::int32_t* x) {
    while (n > 1) {
        const Key pivot = keys[x[0]];
        std::int32_t i = 0;
        std::int32_t j = n;
        for (;;) {
            ++i;
            while (i < n && keys[x[i]] < pivot) {
                ++i;
            }
            --j;
            while (keys[x[j]] > pivot) {
                --j;
            }
            if (i >= j) {
                break;
            }
            std::swap(x[i], x[j]);
        }
        std::swap(x[i - 1], x[0]);
        ReferenceSort(keys, i - 1, x);
        x += i;
        n -= i;
    }
}

std::vector<std::int32_t> Identity(std::size_t n) {
    std::vector<std::int32_t> x(n);
    std::iota(x.begin(), x.end(), 0);
    return x;
}

template <typename Key> std::vector<std::int32_t> Sorted(const std::vector<Key>& keys) {
    auto x = Identity(keys.size());
    SortIndexByNumber(keys.data(), static_cast<std::int32_t>(keys.size()), x.data());
    return x;
}

template <typename Key> std::vector<std::int32_t> Reference(const std::vector<Key>& keys) {
    auto x = Identity(keys.size());
    ReferenceSort(keys, static_cast<std::int32_t>(keys.size()), x.data());
    return x;
}

TEST(SortIndexByNumber, EqualKeysTakeTheQuicksortsOrder) {
    // Three equal scores in the scorer's order P0, P1, P2 end as P2, P0, P1: written from the top, P1 first.
    EXPECT_EQ(Sorted(std::vector<double>{7.0, 7.0, 7.0}), (std::vector<std::int32_t>{2, 0, 1}));
    EXPECT_EQ(Sorted(std::vector<std::int32_t>{1, 1, 1, 2}), (std::vector<std::int32_t>{2, 0, 1, 3}));
    EXPECT_EQ(Sorted(std::vector<double>{}), std::vector<std::int32_t>{});
    EXPECT_EQ(Sorted(std::vector<double>{3.5}), std::vector<std::int32_t>{0});
}

TEST(SortIndexByNumber, MatchesTheWrittenStepsOnRandomKeysWithTies) {
    std::mt19937 random(20261214);
    for (int round = 0; round < 400; ++round) {
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, round < 300 ? 60 : 20000)(random);
        const int distinct = std::uniform_int_distribution<int>(1, round % 3 == 0 ? 5 : 400)(random);
        std::vector<std::int32_t> ints(n);
        std::vector<double> doubles(n);
        for (std::size_t k = 0; k < n; ++k) {
            ints[k] = std::uniform_int_distribution<std::int32_t>(-distinct, distinct)(random);
            doubles[k] = ints[k] * 0.5;
        }
        ASSERT_EQ(Sorted(ints), Reference(ints)) << "round " << round;
        ASSERT_EQ(Sorted(doubles), Reference(doubles)) << "round " << round;
    }
}

TEST(SortIndexByNumber, OrderedMillionKeysSortWithoutDeepRecursion) {
    const std::int32_t n = 1'000'000;
    std::vector<std::int32_t> ascending(n);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::vector<std::int32_t> descending(ascending.rbegin(), ascending.rend());
    std::vector<double> descendingScores(descending.begin(), descending.end());
    for (auto* keys : {&ascending, &descending}) {
        auto x = Sorted(*keys);
        ASSERT_TRUE(
            std::is_sorted(x.begin(), x.end(), [&](auto a, auto b) { return (*keys)[a] < (*keys)[b]; }));
    }
    auto x = Sorted(descendingScores);
    EXPECT_EQ(x.front(), n - 1);
    EXPECT_EQ(x.back(), 0);
    // Ascending with runs of ties: the written steps keep the first tie pairs in place on this input.
    std::vector<std::int32_t> pairsOfTies(n);
    for (std::int32_t k = 0; k < n; ++k) {
        pairsOfTies[k] = k / 2;
    }
    EXPECT_EQ(Sorted(pairsOfTies), Identity(n));
}

// On a pool of threads the order is the one-thread sort's, ties included, also where that sort's budget runs
// out (keys in order) and it finishes by the stable sort.
TEST(SortIndexByNumber, ThreadsGiveTheOneThreadOrder) {
    std::mt19937 random(7);
    std::vector<std::vector<std::int32_t>> inputs;
    for (const int distinct : {3, 1000, 1 << 30}) {
        std::vector<std::int32_t> keys(150'000);
        for (auto& key : keys) {
            key = std::uniform_int_distribution<std::int32_t>(0, distinct)(random);
        }
        inputs.push_back(keys);
    }
    std::vector<std::int32_t> ascending(200'000);
    std::iota(ascending.begin(), ascending.end(), 0);
    inputs.push_back(ascending);
    std::vector<std::int32_t> mostlyAscending = ascending; // deep on one side only, within the budget
    for (std::size_t k = 0; k < mostlyAscending.size(); k += 97) {
        mostlyAscending[k] = std::uniform_int_distribution<std::int32_t>(0, 200'000)(random);
    }
    inputs.push_back(mostlyAscending);
    for (const unsigned threads : {3u, 8u}) {
        WorkerPool pool(threads);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::vector<std::int32_t>& ints = inputs[i];
            const std::vector<double> doubles(ints.begin(), ints.end());
            auto x = Identity(ints.size());
            SortIndexByNumber(ints.data(), static_cast<std::int32_t>(ints.size()), x.data(), pool);
            EXPECT_EQ(x, Sorted(ints)) << "input " << i << ", " << threads << " threads";
            auto y = Identity(doubles.size());
            SortIndexByNumber(doubles.data(), static_cast<std::int32_t>(doubles.size()), y.data(), pool);
            EXPECT_EQ(y, Sorted(doubles)) << "input " << i << ", " << threads << " threads";
            // entries that do not come in order are put back as they came for the one-thread sort
            std::vector<std::int32_t> reversed(x.size());
            std::iota(reversed.rbegin(), reversed.rend(), 0);
            std::vector<std::int32_t> expected = reversed;
            SortIndexByNumber(ints.data(), static_cast<std::int32_t>(ints.size()), expected.data());
            SortIndexByNumber(ints.data(), static_cast<std::int32_t>(ints.size()), reversed.data(), pool);
            EXPECT_EQ(reversed, expected) << "input " << i << ", " << threads << " threads, reversed";
        }
    }
}

} // namespace
} // namespace corvane
