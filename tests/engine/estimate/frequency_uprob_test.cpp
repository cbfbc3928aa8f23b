/*
 * Checks the u probability taken from value frequencies: the chance that two present values are
 * equal, with 1e-12 added to the sum so that it is not 0. For one store the expected figure is
 * (1e-12 + sum of (c / n) * c) / n over the value counts c; for two stores one count and the n
 * inside come from file 1, the other count and the outer divisor from file 2. The same figure must
 * come out by counting, from kept value frequencies, from a block index and on several threads,
 * mostly compared to the last bit. The cap on the final u is tested last.
 */
#include "engine/estimate/frequency_uprob.h"
#include "engine/store/record_store.h"
#include "tests/engine/support/link_stores.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// Linking field 0 is store field 1; file 1 calls "UNK" missing, file 2 "?".
class FrequencyUProbTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineSettings& s = testing::LinkSettings(1);
        s.matchParams[0].missing[0] = "UNK";
        s.matchParams[0].numMissing = 1;
        s.matchParams[0].missing0[0] = "?";
        s.matchParams[0].numMissing0 = 1;
    }

    static std::unique_ptr<RecordStore> Store(const std::vector<std::string>& values, StoreSide side) {
        testing::Rows rows;
        for (const std::string& v : values) {
            rows.push_back({"", v});
        }
        return testing::StoreOfRows(rows, side);
    }

    testing::ScratchFiles files_;
};

TEST_F(FrequencyUProbTest, OneStore) {
    struct Case {
        std::vector<std::string> values;
        double u;
    };
    // Missing values leave both the counts and n. For A, A, B, UNK and an empty value, n is 3 and
    // the sum is (2/3) * 2 + (1/3) * 1 = 5/3, which divided by 3 gives 5/9. With no present value
    // the result is exactly 1.
    const Case cases[] = {
        {{"A", "B", "C", "D"}, 0.25 + 1e-12 / 4},
        {{"A", "A", "A"}, 1.0 + 1e-12 / 3},
        {{"A", "a"}, 0.5 + 1e-12 / 2}, // case makes two values
        {{"A", "A", "B", "UNK", ""}, 5.0 / 9.0 + 1e-12 / 3},
        {{"UNK", "", "UNK"}, 1.0},
        // values alike in their first 8 bytes: 3, 2 and 1 of them
        {{"ABCDEFGH", "ABCDEFGHI", "ABCDEFGH", "ABCDEFGHIJ", "ABCDEFGHI", "ABCDEFGH"},
         (1e-12 + 0.5 * 3 + (2.0 / 6) * 2 + (1.0 / 6)) / 6},
        {{}, 1.0},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<RecordStore> store = Store(c.values, StoreSide::File1);
        const double counted = FrequencyUProb(*store, 1, 1);
        EXPECT_DOUBLE_EQ(counted, c.u);
        // taken from the value frequencies, the same figure to the last bit
        store->ComputeValueFrequencies(1);
        // The result counted above was taken before anything was kept, so the next comparison sets
        // two separate ways of getting the figure against each other.
        KeptFrequencyUProbs kept(*store);
        kept.Keep({1}, nullptr, true);
        EXPECT_EQ(FrequencyUProb(*store, 1, 1), counted);
        // taken from the field's block index, again to the last bit
        Settings().fields[1].blocking = 1;
        // The store is built while the field is marked as blocking, and the mark is taken back at
        // once so that later stores in the loop are built without it.
        const std::unique_ptr<RecordStore> blocked = Store(c.values, StoreSide::File1);
        Settings().fields[1].blocking = 0;
        blocked->BuildBlockIndex(1);
        KeptFrequencyUProbs fromBlocks(*blocked);
        EXPECT_EQ(fromBlocks.KeepFromBlockIndexes({1}), c.values.empty() ? 0U : 1U); // no records, no index
        EXPECT_EQ(FrequencyUProb(*blocked, 1, 1), counted);
    }
    // the file-2 test knows other missing values
    EXPECT_DOUBLE_EQ(FrequencyUProb(*Store({"UNK", "?", "B"}, StoreSide::File2), 1, 0), 0.5 + 1e-12 / 2);
    EXPECT_EQ(files_.LogLines().back(), "index done");
}

// A field of many values, sorted on several threads, gives the figure of one thread bit for bit, and the
// same log line.
TEST_F(FrequencyUProbTest, ValuesSortedOnThreadsAsOnOne) {
    std::mt19937 rng(2);
    std::vector<std::string> values;
    for (int r = 0; r < 90'000; ++r) { // above the count sorted on threads
        // many values share their first 8 bytes and differ after them
        values.push_back(r % 9 == 0 ? "UNK" : "1234567" + std::to_string(rng() % (1 + rng() % 1000)));
    }
    // the sum over the values in ascending byte order
    std::map<std::string, double> counts;
    // UNK is entered with a count of 0 and erased below, so that n is the number of present
    // values: every ninth of the 90,000 is missing, which leaves 80,000.
    for (const std::string& v : values) {
        counts[v] += v == "UNK" ? 0.0 : 1.0;
    }
    counts.erase("UNK");
    double n = 0.0;
    for (const auto& [v, c] : counts) {
        n += c;
    }
    double sum = 1e-12;
    for (const auto& [v, c] : counts) {
        // The term is formed as (c / n) * c and added in map order. Rounding depends on both, and
        // the results are compared without tolerance.
        sum = sum + (c / n) * c;
    }
    const auto store = Store(values, StoreSide::File1);
    const char* saved = std::getenv("VELTRO_THREADS");
    // The text is copied because setenv may invalidate the pointer from getenv; after this, saved
    // serves only to tell whether the variable was set.
    const std::string restore = saved ? saved : "";
    std::vector<double> u;
    for (const char* threads : {"1", "3", "8"}) {
        setenv("VELTRO_THREADS", threads, 1);
        const std::size_t logged = files_.LogLines().size();
        u.push_back(FrequencyUProb(*store, 1, 1));
        EXPECT_EQ(files_.LogLines().size(), logged + 1);
        EXPECT_EQ(files_.LogLines().back(), "index done");
    }
    if (saved) {
        setenv("VELTRO_THREADS", restore.c_str(), 1);
    } else {
        unsetenv("VELTRO_THREADS");
    }
    EXPECT_EQ(u, std::vector<double>(3, sum / n));
    // the same figure from the field's block index
    Settings().fields[1].blocking = 1;
    const auto blocked = Store(values, StoreSide::File1);
    blocked->BuildBlockIndex(1);
    KeptFrequencyUProbs fromBlocks(*blocked);
    EXPECT_EQ(fromBlocks.KeepFromBlockIndexes({1}), 1U);
    EXPECT_EQ(FrequencyUProb(*blocked, 1, 1), sum / n);
}

TEST_F(FrequencyUProbTest, TwoStores) {
    // A is the one shared value: (2/3) * 1 / 2 = 1/3, and the 1e-12 is halved by the two present
    // values of file 2.
    EXPECT_DOUBLE_EQ(
        FrequencyUProb2(*Store({"A", "A", "B"}, StoreSide::File1), *Store({"A", "C"}, StoreSide::File2), 1),
        1.0 / 3.0 + 5e-13);
    EXPECT_DOUBLE_EQ(
        FrequencyUProb2(*Store({"A"}, StoreSide::File1), *Store({"B", "C"}, StoreSide::File2), 1), 1e-12 / 2);
    // File 1 has no present value, yet the result is the bare 1e-12 over file 2's single present
    // value. Only a file 2 without present values gives 1, as the two checks below show.
    EXPECT_DOUBLE_EQ(
        FrequencyUProb2(*Store({"UNK"}, StoreSide::File1), *Store({"B", "?"}, StoreSide::File2), 1), 1e-12);
    EXPECT_EQ(FrequencyUProb2(*Store({"UNK"}, StoreSide::File1), *Store({"?"}, StoreSide::File2), 1), 1.0);
    EXPECT_EQ(FrequencyUProb2(*Store({"A"}, StoreSide::File1), *Store({"?"}, StoreSide::File2), 1), 1.0);
}

// Every file-1 group against every file-2 group, in ascending order of both.
double QuadraticUProb2(const std::vector<std::string>& v1, const std::vector<std::string>& v2) {
    auto groups = [](std::vector<std::string> v, const char* missing, double& n) {
        std::erase_if(v, [&](const std::string& s) { return s.empty() || s == missing; });
        // std::string orders by unsigned bytes, so a value such as \xE9 comes after the ASCII
        // ones. The order decides how the sum below rounds.
        std::sort(v.begin(), v.end());
        n = static_cast<double>(v.size());
        std::vector<std::pair<std::string, double>> g;
        for (const std::string& s : v) {
            if (g.empty() || g.back().first != s) {
                g.emplace_back(s, 0.0);
            }
            g.back().second += 1.0;
        }
        return g;
    };
    double n1 = 0, n2 = 0;
    const auto g1 = groups(v1, "UNK", n1);
    const auto g2 = groups(v2, "?", n2);
    double sum = 1e-12;
    for (const auto& a : g1) {
        for (const auto& b : g2) {
            // With no present value in file 1, g1 is empty and the division by n1 is never
            // reached.
            if (a.first == b.first) {
                sum = sum + (a.second / n1) * b.second;
            }
        }
    }
    return sum / n2;
}

TEST_F(FrequencyUProbTest, MergeEqualsTheQuadraticDefinition) {
    std::mt19937 rng(5);
    // The pool holds each file's missing value in both files, so UNK counts as a present value in
    // file 2 and ? as one in file 1.
    const char* pool[] = {"", "UNK", "?", "A", "AB", "B", "b", "C", "CA", "\xE9", "Z"};
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<std::string> v1(rng() % 30), v2(1 + rng() % 30);
        for (auto& s : v1) {
            s = pool[rng() % std::size(pool)];
        }
        for (auto& s : v2) {
            s = pool[rng() % std::size(pool)];
        }
        v2.push_back("A"); // file 2 has a present value
        EXPECT_EQ(FrequencyUProb2(*Store(v1, StoreSide::File1), *Store(v2, StoreSide::File2), 1),
                  QuadraticUProb2(v1, v2))
            << "trial " << trial;
    }
}

TEST_F(FrequencyUProbTest, FinalUStaysBelowOne) {
    EXPECT_EQ(CapFinalU(3, 0.5), 0.5);
    // A value equal to the cap passes through and is not logged; the log is checked before the
    // first capped value.
    EXPECT_EQ(CapFinalU(3, kHighestU), kHighestU);
    EXPECT_TRUE(files_.LogLines().empty());
    EXPECT_EQ(CapFinalU(3, 1.0 + 1e-12), kHighestU);
    // A NaN compares false with any bound, so a simple test for greater than the cap would let it
    // through.
    EXPECT_EQ(CapFinalU(4, std::nan("")), kHighestU);
    EXPECT_EQ(files_.LogLines(),
              (std::vector<std::string>{"u of linking field 3 capped at 0.999999 (was 1)",
                                        "u of linking field 4 capped at 0.999999 (was nan)"}));
}

} // namespace
} // namespace corvane
