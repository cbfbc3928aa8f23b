/*
 * Checks the EM estimate over a sparse table of patterns against a plain reference. A pattern is a
 * base-3 number with one digit for each field, field 0 the lowest: 0 missing, 1 disagree, 2 agree.
 * The main test puts the same random patterns into a PatternTable and into an array of 3^L counts,
 * runs 99 iterations over both and asks for equal doubles. The other tests take the edges: a
 * single field, a table without counts, and fifteen fields with two patterns seen.
 */
#include "engine/estimate/em.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace corvane {
namespace {

// The iteration over a full table of 3^L counts and its code matrix, with NaN for zero denominators:
// the reference that the sparse table must reproduce.
void DenseIteration(const std::vector<long>& counts, const std::vector<std::vector<int>>& codes, int L,
                    double& p, double* m, double* u) {
    double ma[15] = {}, md[15] = {}, na[15] = {}, nd[15] = {};
    double mt = 0, nt = 0;
    // Pattern 0 has every field missing and says nothing about m or u, so the walk starts at 1.
    for (size_t t = 1; t < counts.size(); ++t) {
        if (counts[t] <= 0) {
            continue;
        }
        double n = static_cast<double>(counts[t]);
        bool all1 = true, all2 = true;
        for (int k = 0; k < L; ++k) {
            all1 = all1 && codes[t][k] == 1;
            all2 = all2 && codes[t][k] == 2;
        }
        // Full disagreement goes whole to the non-matches and full agreement whole to the matches,
        // whatever p, m and u are. Neither adds to mt or nt, so p rests on the mixed patterns
        // alone.
        if (all1) {
            for (int k = 0; k < L; ++k)
                nd[k] += n;
            continue;
        }
        if (all2) {
            for (int k = 0; k < L; ++k)
                ma[k] += n;
            continue;
        }
        double pm = p, pu = 1 - p;
        for (int k = 0; k < L; ++k) {
            if (codes[t][k] == 2) {
                pm *= m[k];
                pu *= u[k];
            } else if (codes[t][k] == 1) {
                pm *= 1 - m[k];
                pu *= 1 - u[k];
            }
        }
        // The count is split by how likely each side makes the pattern: n = 10 with pm = 0.03 and
        // pu = 0.01 gives gm = 7.5 and gu = 2.5. A missing field left both products as they were.
        double gm = n * pm / (pm + pu), gu = n * pu / (pm + pu);
        mt += gm;
        nt += gu;
        for (int k = 0; k < L; ++k) {
            if (codes[t][k] == 2) {
                ma[k] += gm;
                na[k] += gu;
            } else if (codes[t][k] == 1) {
                md[k] += gm;
                nd[k] += gu;
            }
        }
    }
    for (int k = 0; k < L; ++k) {
        m[k] = ma[k] / (ma[k] + md[k]);
        u[k] = na[k] / (na[k] + nd[k]);
    }
    p = mt / (mt + nt);
}

TEST(Em, SparseTableGivesTheDenseResults) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 40; ++trial) {
        const int L = 1 + trial % 8;
        const uint32_t patterns = kPowersOf3[L - 1] * 3;
        PatternTable table(L);
        std::vector<long> counts(patterns, 0);
        std::vector<std::vector<int>> codes(patterns, std::vector<int>(L));
        for (uint32_t t = 0; t < patterns; ++t) {
            for (int k = 0; k < L; ++k) {
                codes[t][k] = PatternCode(t, k);
            }
        }
        std::uniform_int_distribution<uint32_t> pick(0, patterns - 1);
        const int pairs = 1 + static_cast<int>(rng() % 400);
        for (int i = 0; i < pairs; ++i) {
            uint32_t t = pick(rng);
            table.Add(t);
            ++counts[t];
        }
        EmState s;
        s.p = 0.00001;
        double p = s.p, m[15], u[15];
        for (int k = 0; k < L; ++k) {
            s.m[k] = m[k] = 0.9 + 0.005 * k;
            s.u[k] = u[k] = 0.001 * (k + 1);
        }
        RunEm(table, 99, s);
        for (int i = 0; i < 99; ++i) {
            DenseIteration(counts, codes, L, p, m, u);
        }
        for (int k = 0; k < L; ++k) {
            EXPECT_EQ(std::isnan(m[k]), s.mUndefined[k]) << "trial " << trial << " field " << k;
            if (!std::isnan(m[k])) {
                // The comparison is exact, so summing the patterns in another order could already
                // fail here.
                EXPECT_EQ(m[k], s.m[k]) << "trial " << trial << " field " << k;
            }
            if (!std::isnan(u[k])) {
                EXPECT_EQ(u[k], s.u[k]) << "trial " << trial << " field " << k;
            }
            // An undefined m is expected at the lower bound of the band, not at its last defined
            // value.
            double clamped = std::isnan(m[k]) ? 0.9 : std::min(std::max(m[k], 0.9), 0.99);
            EXPECT_EQ(ClampM(s, k, 0.9, 0.99), clamped);
        }
    }
}

TEST(Em, OneFieldHasNoMixedPattern) {
    PatternTable table(1);
    for (int i = 0; i < 3; ++i)
        table.Add(2); // agree
    for (int i = 0; i < 5; ++i)
        table.Add(1); // disagree
    table.Add(0);     // missing: never counts
    EmState s;
    s.p = 0.00001;
    s.m[0] = 0.9;
    s.u[0] = 0.01;
    RunEm(table, 1, s);
    // m is 3 / (3 + 0) and u is 0 / (0 + 5). Both patterns are unmixed, so p would be 0 / 0 and is
    // reported as undefined.
    EXPECT_EQ(s.m[0], 1.0);
    EXPECT_EQ(s.u[0], 0.0);
    EXPECT_TRUE(s.pUndefined);
    EXPECT_EQ(ClampM(s, 0, 0.9, 0.99), 0.99);
}

TEST(Em, AnEmptyTableEndsEveryMAtTheBandsLowerBound) {
    PatternTable table(3);
    EmState s;
    s.p = 0.00001;
    for (int k = 0; k < 3; ++k) {
        s.m[k] = 0.97;
        s.u[k] = 0.001;
    }
    RunEm(table, 99, s);
    for (int k = 0; k < 3; ++k) {
        // The starting 0.97 lies inside the band, so plain clamping would keep it; 0.95 comes from
        // m being undefined.
        EXPECT_EQ(ClampM(s, k, 0.95, 0.99), 0.95);
        EXPECT_FALSE(std::isnan(s.u[k]));
        EXPECT_FALSE(std::isnan(s.m[k]));
    }
}

TEST(Em, LargeFieldCountsKeepOnlySeenPatterns) {
    PatternTable table(15);
    // 3^15 - 1 = 14348906, the highest pattern: all fifteen digits are 2.
    const uint32_t all = kPowersOf3[14] * 3 - 1;
    table.Add(all);
    table.Add(all);
    table.Add(7);
    auto seen = table.SeenPatterns();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<uint32_t, int64_t>{7, 1}));
    EXPECT_EQ(seen[1], (std::pair<uint32_t, int64_t>{all, 2}));
    // 7 = 1 + 2 * 3, so field 0 disagrees, field 1 agrees and the fields above are missing.
    EXPECT_EQ(PatternCode(7, 0), 1);
    EXPECT_EQ(PatternCode(7, 1), 2);
}

} // namespace
} // namespace corvane
