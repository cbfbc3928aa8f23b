#include "engine/report/set_ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// The linkage merge rule as written: plain parent-following, the root of the larger merged position wins.
std::vector<std::int32_t> ReferenceLinkageIds(const PairList& pairs, const std::vector<std::int32_t>& pos) {
    const std::size_t n = pos.size();
    std::vector<std::int32_t> parent(n);
    for (std::size_t p = 0; p < n; ++p) {
        parent[p] = static_cast<std::int32_t>(p);
    }
    auto root = [&](std::int32_t p) {
        while (parent[static_cast<std::size_t>(p)] != p) {
            p = parent[static_cast<std::size_t>(p)];
        }
        return p;
    };
    // The runs of equal keys, in the order the positions stand after sorting by key.
    for (int pass = 0; pass < 2; ++pass) {
        auto key = [&](std::int32_t p) {
            const ScoredPair& pair = pairs[static_cast<std::size_t>(pos[static_cast<std::size_t>(p)])];
            return pass == 0 ? pair.file2Record : pair.file1Record;
        };
        std::vector<ScoredPair> keyed;
        for (std::size_t p = 0; p < n; ++p) {
            keyed.push_back({0, 0, static_cast<double>(key(static_cast<std::int32_t>(p)))});
        }
        const std::vector<std::int32_t> c = PairPositions(keyed);
        for (std::size_t s = 0; s < n;) {
            std::size_t e = s + 1;
            for (; e < n && key(c[e]) == key(c[s]); ++e) {
                const std::int32_t a = c[s];
                const std::int32_t b = c[e];
                const std::int32_t ra = root(a);
                const std::int32_t rb = root(b);
                if (ra != rb) {
                    (a < b ? parent[static_cast<std::size_t>(ra)] : parent[static_cast<std::size_t>(rb)]) =
                        a < b ? rb : ra;
                }
            }
            s = e;
        }
    }
    std::vector<std::int32_t> ids(n);
    for (std::size_t p = 0; p < n; ++p) {
        ids[p] = root(static_cast<std::int32_t>(p));
    }
    return ids;
}

// The deduplication rule as written: the all-pairs loop with relabelling.
std::vector<std::int32_t> ReferenceDedupIds(const PairList& pairs, const std::vector<std::int32_t>& pos) {
    const std::size_t n = pos.size();
    std::vector<std::int32_t> id(n);
    for (std::size_t p = 0; p < n; ++p) {
        id[p] = static_cast<std::int32_t>(p);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const ScoredPair& a = pairs[static_cast<std::size_t>(pos[i])];
        for (std::size_t j = i + 1; j < n; ++j) {
            const ScoredPair& b = pairs[static_cast<std::size_t>(pos[j])];
            const bool share = a.file2Record == b.file2Record || a.file2Record == b.file1Record ||
                               a.file1Record == b.file2Record || a.file1Record == b.file1Record;
            if (id[i] != id[j] && share) {
                const std::int32_t s = id[j];
                for (auto& v : id) {
                    if (v == s) {
                        v = id[i];
                    }
                }
            }
        }
    }
    return id;
}

std::vector<std::int32_t> LinkageIds(const PairList& pairs) {
    return LinkageSetIds(pairs, PairPositions(pairs));
}
std::vector<std::int32_t> DedupIds(const PairList& pairs) {
    return DedupSetIds(pairs, PairPositions(pairs));
}

TEST(LinkageSetIds, ExamplesByPosition) {
    // Scores 30, 20, 10 sit at positions 2, 1, 0; the 30 and 10 pairs share file-1 record 5.
    EXPECT_EQ(LinkageIds({{0, 5, 30}, {1, 6, 20}, {2, 5, 10}}), (std::vector<std::int32_t>{2, 1, 2}));
    // Nothing shared: each keeps its position.
    EXPECT_EQ(LinkageIds({{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 4}}),
              (std::vector<std::int32_t>{0, 1, 2, 3}));
    // Two pairs of one file-2 record: the larger position.
    EXPECT_EQ(LinkageIds({{4, 0, 1}, {4, 1, 2}, {5, 2, 3}}), (std::vector<std::int32_t>{1, 1, 2}));
    // Two of one file-2 record, one of them sharing its file-1 record with a third pair: one set.
    const auto ids = LinkageIds({{1, 7, 3}, {1, 8, 1}, {2, 7, 2}});
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[1], ids[2]);
}

TEST(DedupSetIds, ExamplesByPosition) {
    // A chain: the first and second share a record, the second and third another.
    EXPECT_EQ(DedupIds({{0, 1, 1}, {1, 2, 2}, {2, 3, 3}}), (std::vector<std::int32_t>{0, 0, 0}));
    // Position 0 shares with 2 and 3, position 1 with 2 only: all end with Set ID 1.
    EXPECT_EQ(DedupIds({{0, 1, 1}, {5, 6, 2}, {1, 6, 3}, {0, 9, 4}}),
              (std::vector<std::int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(DedupIds({{0, 1, 1}, {2, 3, 2}}), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(DedupIds({}), std::vector<std::int32_t>{});
}

// n pairs of records below `records`, with whole scores from 0 to `topScore`.
PairList RandomPairs(std::mt19937& random, std::size_t n, std::uint32_t records, int topScore) {
    std::uniform_int_distribution<std::uint32_t> record(0, records - 1);
    std::uniform_int_distribution<int> score(0, topScore);
    PairList pairs(n);
    for (ScoredPair& p : pairs) {
        p.file2Record = record(random);
        p.file1Record = record(random);
        p.score = score(random);
    }
    return pairs;
}

TEST(SetIds, MatchTheWrittenRulesOnRandomPairLists) {
    std::mt19937 random(7);
    for (int round = 0; round < 150; ++round) {
        const std::size_t n = std::uniform_int_distribution<std::size_t>(1, round < 120 ? 40 : 2000)(random);
        // Few records, so most pairs share one; few score values, so the order of ties matters.
        const auto records =
            std::uniform_int_distribution<std::uint32_t>(2, static_cast<std::uint32_t>(n) + 2)(random);
        PairList pairs = RandomPairs(random, n, records, 6);
        const auto pos = PairPositions(pairs);
        ASSERT_EQ(LinkageSetIds(pairs, pos), ReferenceLinkageIds(pairs, pos)) << "round " << round;
        ASSERT_EQ(DedupSetIds(pairs, pos), ReferenceDedupIds(pairs, pos)) << "round " << round;
        // As the scoring leaves them: one pair a file-2 record, in record order.
        for (std::size_t k = 0; k < n; ++k) {
            pairs[k].file2Record = static_cast<std::uint32_t>(records + 2 * k);
        }
        ASSERT_EQ(LinkageSetIds(pairs, pos), ReferenceLinkageIds(pairs, pos)) << "round " << round;
    }
}

TEST(DedupSetIds, SameForAnyThreadCount) {
    // Long enough that the positions are shared out among the threads in several parts, with records shared
    // across the parts.
    std::mt19937 random(11);
    constexpr std::uint32_t kPairs = 70000;
    const PairList pairs = RandomPairs(random, kPairs, kPairs + 1, 40);
    const char* saved = std::getenv("VELTRO_THREADS");
    const std::string restore = saved ? saved : "";
    std::vector<std::vector<std::int32_t>> ids;
    for (const char* threads : {"1", "3", "8"}) {
        setenv("VELTRO_THREADS", threads, 1);
        ids.push_back(DedupSetIds(pairs, PairPositions(pairs)));
    }
    if (saved) {
        setenv("VELTRO_THREADS", restore.c_str(), 1);
    } else {
        unsetenv("VELTRO_THREADS");
    }
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_EQ(ids[2], ids[0]);
}

} // namespace
} // namespace corvane
