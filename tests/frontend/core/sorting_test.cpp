/*
 * Pins down sorts that reorder an inclusive range of keys and carry a companion array through the
 * same exchanges. Since the sorts are not stable, the order in which equal keys end up is part of
 * what is checked. Small fixed cases spell out that order, empty ranges and subscript errors. The
 * parameterised test runs ReferenceSort and the real sorts on copies of the same random data and
 * compares keys and companions element by element. The large and descending inputs are judged by
 * the sorted result alone, without the reference.
 */
#include "frontend/core/sorting.h"

#include "frontend/core/dialogs.h"
#include "support/error_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace {

using namespace veltro;
using test_support::ErrorOf;

// The sort's steps written out as they read, recursion and all: the reference for the order of ties.
template <class Key, class Companion, class Less> struct ReferenceSort {
    // Both vectors are references, so sorting works in place on the caller's data. Nothing here
    // checks bounds: lo and hi must be valid subscripts of both vectors unless lo >= hi.
    std::vector<Key>& keys;
    std::vector<Companion>& companion;
    Less less;

    void swap(long lo, long hi) {
        std::swap(keys[size_t(lo)], keys[size_t(hi)]);
        std::swap(companion[size_t(lo)], companion[size_t(hi)]);
    }
    void sort(long lo, long hi) {
        if (lo >= hi) {
            return;
        }
        // Only a strictly descending pair ends here. An equal pair goes on through the partition
        // below, which may exchange it, so widening this test to all pairs would change the order
        // of ties.
        if (hi - lo == 1 && less(keys[size_t(hi)], keys[size_t(lo)])) {
            swap(lo, hi);
            return;
        }
        // The rounding decides how ties fall. For 0..1 the middle is 0.5, rounded to 0: the swap
        // with hi - 1 does nothing and the partition's last swap exchanges two equal keys. For
        // 1..2 it is 1.5, rounded to 2: the pair is exchanged here and exchanged back at the end.
        // Integer division would give 1 for the second range and leave that pair exchanged.
        long mid = static_cast<long>(std::nearbyint((lo + hi) / 2.0)); // half to even
        swap(mid, hi - 1);
        if (less(keys[size_t(hi - 1)], keys[size_t(lo)])) {
            swap(lo, hi - 1);
        }
        if (less(keys[size_t(hi)], keys[size_t(lo)])) {
            swap(lo, hi);
        }
        if (less(keys[size_t(hi)], keys[size_t(hi - 1)])) {
            swap(hi - 1, hi);
        }
        // After the three comparisons keys[lo] <= keys[hi - 1] <= keys[hi], so the pivot is the
        // largest of the three samples, not their median.
        const Key pivot = keys[size_t(hi)];
        long i = lo - 1;
        long j = hi;
        for (;;) {
            ++i;
            // Needs no bound: the pivot still stands at hi and is not less than itself, so i stops
            // there at the latest.
            while (less(keys[size_t(i)], pivot)) {
                ++i;
            }
            // Nothing guards the low end as the pivot guards the high one, so j is tested against
            // lo before each decrement.
            while (j != lo) {
                --j;
                if (!less(pivot, keys[size_t(j)])) {
                    break;
                }
            }
            // Once the scans meet, keys[i] is not less than the pivot, so it can go to hi while
            // the pivot takes its final place at i. Either part may be empty, such as lo..lo - 1,
            // which the first test of sort returns from.
            if (i >= j) {
                swap(i, hi);
                sort(lo, i - 1);
                sort(i + 1, hi);
                return;
            }
            // Both scans also stop at keys equal to the pivot, so equal keys are exchanged here
            // too; skipping them would alter the order of ties.
            swap(j, i);
        }
    }
};

QCollator English() {
    return TextKeyCollator(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(QuickSortStrings, IgnoresCaseAndCarriesTheCompanion) {
    std::vector<std::string> keys = {"b", "A", "c"};
    std::vector<std::int32_t> rows = {1, 2, 3};
    // The middle, 1, is also hi - 1, so "A" is compared with "b" and exchanged with it; "c" is
    // already in place, which gives the rows 2, 1, 3.
    QuickSortStrings(keys, 0, 2, rows, English());
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(rows, (std::vector<std::int32_t>{2, 1, 3}));
}

TEST(QuickSortStrings, EqualKeysMoveAsTheStepsSay) {
    // Equal at 0 and 1: exchanged; equal at 1 and 2: kept.
    std::vector<std::string> keys = {"Exact", "exact"};
    std::vector<std::int32_t> rows = {1, 2};
    QuickSortStrings(keys, 0, 1, rows, English());
    EXPECT_EQ(keys, (std::vector<std::string>{"exact", "Exact"}));
    EXPECT_EQ(rows, (std::vector<std::int32_t>{2, 1}));

    keys = {"a", "x", "X"};
    rows = {1, 2, 3};
    QuickSortStrings(keys, 1, 2, rows, English());
    EXPECT_EQ(rows, (std::vector<std::int32_t>{1, 2, 3}));

    std::vector<std::int32_t> longs = {5, 5};
    rows = {1, 2};
    QuickSortLongs(longs, 0, 1, rows);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{2, 1}));
}

TEST(QuickSorts, EmptyRangesAndTwoKeysInDescendingOrder) {
    std::vector<std::int16_t> keys = {3, 1, 2};
    std::vector<std::int16_t> comp = {1, 2, 3};
    QuickSortIntegers(keys, 1, 1, comp);
    QuickSortIntegers(keys, 2, 0, comp);
    QuickSortIntegers(keys, 5, -3, comp); // lo > hi: nothing is tested
    EXPECT_EQ(keys, (std::vector<std::int16_t>{3, 1, 2}));
    QuickSortIntegers(keys, 0, 1, comp);
    EXPECT_EQ(keys, (std::vector<std::int16_t>{1, 3, 2}));
    EXPECT_EQ(comp, (std::vector<std::int16_t>{2, 1, 3}));
}

TEST(QuickSorts, RangesOutsideTheArraysFailAndMoveNothing) {
    std::vector<std::int32_t> keys = {3, 2, 1};
    std::vector<std::int32_t> shortCompanion = {1, 2};
    // Subscript 2 exists in the keys but not in the two-element companion. The keys are in
    // descending order, so a sort that moved any before noticing the short companion would fail
    // the comparison below.
    EXPECT_EQ(ErrorOf([&] { QuickSortLongs(keys, 0, 2, shortCompanion); }), vb::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { QuickSortLongs(keys, -1, 1, shortCompanion); }), vb::kSubscriptOutOfRange);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_EQ(ErrorOf([&] { SwapLongs(keys, 0, 2, shortCompanion); }), vb::kSubscriptOutOfRange);
    std::vector<std::string> texts = {"a", "b"};
    std::vector<std::int32_t> rows = {1, 2};
    SwapStrings(texts, 0, 1, rows);
    EXPECT_EQ(texts, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(rows, (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(ErrorOf([&] { SwapStrings(texts, 0, 2, rows); }), vb::kSubscriptOutOfRange);
    std::vector<std::int16_t> small = {1, 2};
    std::vector<std::int16_t> smallComp = {1, 2};
    // The two subscripts of a swap may come in descending order.
    SwapIntegers(small, 1, 0, smallComp);
    EXPECT_EQ(small, (std::vector<std::int16_t>{2, 1}));
}

// Random keys drawn from few values, so that ties are common; each sort must leave keys and companions
// exactly where the written-out steps leave them.
class QuickSortsInLocale : public ::testing::TestWithParam<QLocale::Language> {};

TEST_P(QuickSortsInLocale, MatchTheStepsOnRandomKeysWithTies) {
    // A fixed seed, and remainders instead of library distributions, give the same data on each
    // run, so the round number in a failure message is enough to find the case again.
    std::mt19937 rng(20261214);
    const QCollator collator = TextKeyCollator(QLocale(GetParam()));
    const std::vector<std::string> words = {"a", "A", "b", "B",  "ab",       "Ab",       "AB", "b a",
                                            "",  "z", "Z", "zz", "\xc3\xa9", "\xc3\x89", "e"};
    for (int round = 0; round < 400; ++round) {
        const size_t n = 1 + rng() % 120;
        const int spread = 1 + int(rng() % 10);
        std::vector<std::int32_t> longs(n), comp(n);
        std::vector<std::int16_t> ints(n), intComp(n);
        std::vector<std::string> texts(n);
        for (size_t k = 0; k < n; ++k) {
            // Keys run from -3 to spread - 4, so negative ones occur; a spread of 1 makes all keys
            // equal.
            longs[k] = std::int32_t(rng() % unsigned(spread)) - 3;
            ints[k] = std::int16_t(longs[k]);
            // Each companion starts as its element's original subscript, which tells equal keys
            // apart after sorting.
            comp[k] = std::int32_t(k);
            intComp[k] = std::int16_t(k);
            texts[k] = words[rng() % words.size()];
        }
        // A sub-range, so that elements outside it must stay put.
        const long lo = long(rng() % n);
        // n - lo is at least 1, so the remainder is defined and hi stays within n - 1: with n = 10
        // and lo = 7, hi is 7, 8 or 9.
        const long hi = lo + long(rng() % (n - size_t(lo)));

        auto refLongs = longs;
        auto refComp = comp;
        ReferenceSort<std::int32_t, std::int32_t, std::less<>>{refLongs, refComp, {}}.sort(lo, hi);
        auto gotLongs = longs;
        // Sorted as a copy because comp, still in its original order, serves again as the rows of
        // the string sort below.
        auto gotComp = comp;
        QuickSortLongs(gotLongs, std::int32_t(lo), std::int32_t(hi), gotComp);
        ASSERT_EQ(gotLongs, refLongs) << "round " << round;
        ASSERT_EQ(gotComp, refComp) << "round " << round;

        auto refInts = ints;
        auto refIntComp = intComp;
        ReferenceSort<std::int16_t, std::int16_t, std::less<>>{refInts, refIntComp, {}}.sort(lo, hi);
        QuickSortIntegers(ints, std::int16_t(lo), std::int16_t(hi), intComp);
        ASSERT_EQ(ints, refInts) << "round " << round;
        ASSERT_EQ(intComp, refIntComp) << "round " << round;

        auto refTexts = texts;
        auto refRows = comp;
        // Must compare with the same collator that QuickSortStrings is given, or the two would
        // disagree on which words are ties.
        auto textLess = [&](const std::string& a, const std::string& b) {
            return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
        };
        ReferenceSort<std::string, std::int32_t, decltype(textLess)>{refTexts, refRows, textLess}.sort(lo,
                                                                                                       hi);
        auto rows = comp;
        QuickSortStrings(texts, std::int32_t(lo), std::int32_t(hi), rows, collator);
        ASSERT_EQ(texts, refTexts) << "round " << round;
        ASSERT_EQ(rows, refRows) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, QuickSortsInLocale, ::testing::Values(QLocale::English, QLocale::C),
                         [](const auto& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names; a language whose name holds a blank would need converting
                             // first.
                             return QLocale::languageToString(param.param).toStdString();
                         });

// Keys already in order make every step split off one key; such parts end in a stable sort, so the
// review window's 300,000 pairs sort without deep recursion.
TEST(QuickSorts, KeysInOrderSortWithoutDeepRecursion) {
    const std::int32_t n = 300000;
    const size_t count = size_t(n);
    std::vector<std::int32_t> keys(count), comp(count);
    std::vector<std::string> texts(count);
    for (std::int32_t k = 0; k < n; ++k) {
        keys[size_t(k)] = k / 3; // ties too
        comp[size_t(k)] = k;
        char buf[16];
        // Zero-padding to seven digits makes text order equal number order and keeps all keys
        // distinct. The rows therefore have just one correct final order, the one they start in.
        std::snprintf(buf, sizeof buf, "k%07d", k);
        texts[size_t(k)] = buf;
    }
    auto sortedKeys = keys;
    QuickSortLongs(keys, 0, n - 1, comp);
    EXPECT_EQ(keys, sortedKeys);
    // The keys were in order from the start, so comp[k] as a subscript finds the key that
    // companion began with. Any order within a group of ties passes: 0, 1 and 2 all lead to key 0,
    // while 3 leads to key 1.
    for (std::int32_t k = 0; k < n; ++k) {
        ASSERT_EQ(keys[size_t(comp[size_t(k)])], keys[size_t(k)]) << k; // each companion stays with its key
    }
    auto sortedTexts = texts;
    std::vector<std::int32_t> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    QuickSortStrings(texts, 0, n - 1, rows, English());
    EXPECT_EQ(texts, sortedTexts);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
}

TEST(QuickSortStrings, DescendingKeysAndTheDefaultCollator) {
    std::vector<std::string> keys;
    std::vector<std::int32_t> rows;
    for (int k = 0; k < 5000; ++k) {
        // The keys fall from 200000 to 195001, so sorting them ascending must leave the rows
        // running from 4999 down to 0.
        keys.push_back(std::to_string(200000 - k)); // one width, so text order is number order
        rows.push_back(k);
    }
    QuickSortStrings(keys, 0, 4999, rows);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), std::greater<>()));
    std::vector<std::string> mixed = {"b", "A", "c"};
    std::vector<std::int32_t> mixedRows = {1, 2, 3};
    QuickSortStrings(mixed, 0, 2, mixedRows);
    EXPECT_EQ(mixedRows, (std::vector<std::int32_t>{2, 1, 3}));
}

} // namespace
