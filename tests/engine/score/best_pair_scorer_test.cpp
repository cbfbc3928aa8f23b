/*
 * Links small hand-made files with the best-pair scorer and checks which pairs are kept, their
 * scores and the progress events. A test first fills the shared engine settings through
 * ExactFields and adjusts them, then loads rows into stores, mostly through ScoreBest, which
 * scores with whatever the settings hold at that moment. A setting must therefore change before
 * the scoring call it is meant to affect. One case also runs the streamed scorer on the same rows
 * to pin where the two differ.
 */
#include "engine/compare/field_weights.h"
#include "engine/score/link_scorer.h"
#include "tests/engine/support/link_stores.h"
#include "tests/engine/support/recording_sink.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::LinkSettings;
using testing::RecordingSink;
using testing::Rows;
using testing::StoreOfRows;

// Blocking-only field 0, exact-method linking fields, cutoffs that keep any candidate above -1.
EngineSettings& ExactFields(int numLinkFields) {
    // A reference to the shared settings, so later changes through it reach ScoreBest, which reads
    // Settings() itself.
    EngineSettings& s = LinkSettings(numLinkFields);
    for (int k = 0; k < numLinkFields; ++k) {
        // Entry k belongs to field k + 1, since field 0 only blocks. These values weigh an
        // agreement at ln(0.9 / 0.01) / ln 3, about 4.10, and a disagreement at ln(0.1 / 0.99) /
        // ln 3, about -2.09.
        s.matchParams[k].m = 0.9;
        s.matchParams[k].u = 0.01;
        s.matchParams[k].method = kMethodExact;
    }
    s.lowCutoff = -1000;
    s.cutoff = -1000;
    return s;
}

PairList ScoreBest(const Rows& file1, const Rows& file2, RecordingSink* sink = nullptr) {
    const auto store1 = StoreOfRows(file1, StoreSide::File1);
    const auto store2 = StoreOfRows(file2, StoreSide::File2);
    PairList pairs;
    // File 2 goes first: it is the side that is walked, and file 1 supplies the candidates.
    ScoreLinkPairsBest(*store2, *store1, Settings(), pairs, Sink(sink));
    return pairs;
}

TEST(BestPairScorer, WalksFile2InBlockOrderWithOneEventPerRecord) {
    ExactFields(1);
    const Rows file1 = {{"A", "X"}, {"B", "X"}, {"C", "Y"}};
    const Rows file2 = {{"C", "Y"}, {"Q", "X"}, {"A", "X"}, {"B", "X"}};
    RecordingSink sink;
    const PairList pairs = ScoreBest(file1, file2, &sink);
    ASSERT_EQ(pairs.size(), 3u);
    // Blocks A, B, C of file 2: its records 2, 3, 0; record 1 (Q) has no block in file 1.
    EXPECT_EQ(pairs[0].file2Record, 2u);
    EXPECT_EQ(pairs[0].file1Record, 0u);
    EXPECT_EQ(pairs[1].file2Record, 3u);
    EXPECT_EQ(pairs[1].file1Record, 1u);
    EXPECT_EQ(pairs[2].file2Record, 0u);
    EXPECT_EQ(pairs[2].file1Record, 2u);
    // The first number counts records walked, not row numbers: the walk starts at record 2 yet
    // reports 1. Q still gets its event although it forms no pair.
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent3(1,4)", "KepEvent3(2,4)", "KepEvent3(3,4)",
                                                      "KepEvent3(4,4)"}));
}

TEST(BestPairScorer, KeepsOneBestPairPerFile2Record) {
    ExactFields(2);
    const Rows file1 = {{"B", "A", "Z"}, {"B", "A", "C"}, {"B", "A", "C"}};
    const PairList pairs = ScoreBest(file1, {{"B", "A", "C"}, {"B", "Q", "Q"}});
    ASSERT_EQ(pairs.size(), 1u); // Q Q scores below -1 against everything
    // Record 0 agrees on one field only, about 2.01. Records 1 and 2 tie at about 8.19, and the
    // test leaves open which of them wins.
    EXPECT_NE(pairs[0].file1Record, 0u);
    EXPECT_NEAR(pairs[0].score, 2 * AgreementWeight(Settings().matchParams[0]), 1e-9);
}

TEST(BestPairScorer, DuplicateItemListChangesNothing) {
    ExactFields(3).matchParams[2].u = 0.0001;
    const Rows file1 = {{"B", "A", "C", "E"}};
    const Rows file2 = {{"B", "A", "X", "E"}};
    const double plain = ScoreBest(file1, file2).at(0).score;
    // Set only after the plain score is taken, so the two calls differ in nothing but this list.
    Settings().array1Count = 2;
    Settings().array1[0] = 0;
    Settings().array1[1] = 1;
    EXPECT_DOUBLE_EQ(ScoreBest(file1, file2).at(0).score, plain);
}

// Last and first names compared across: the streamed scorer needs both cross weights above 0, the in-memory
// scorer only their sum above the two name weights.
TEST(BestPairScorer, CrossWeightsReplaceLowerNameWeightsEvenWhenOneIsNegative) {
    EngineSettings& s = ExactFields(3);
    s.fields[1].role = kRoleLastName;
    s.fields[2].role = kRoleFirstName;
    s.matchParams[2].u = 0.000001; // field 2 agrees strongly, keeping every score above -1
    const double aLast = AgreementWeight(s.matchParams[0]);
    const double dFirst = DisagreementWeight(s.matchParams[1]);
    const double a2 = AgreementWeight(s.matchParams[2]);
    const Rows file1 = {{"B", "WALKER", "MARY", "E"}};
    const Rows file2 = {{"B", "MARY", "JOHNSON", "E"}};
    const double best = ScoreBest(file1, file2).at(0).score;
    // MARY agrees across and WALKER against JOHNSON does not: 4.10 - 2.09 = 2.01, which beats the
    // two straight disagreements at -4.17.
    EXPECT_NEAR(best, aLast + dFirst + a2, 1e-9);

    const auto store1 = StoreOfRows(file1, StoreSide::File1);
    const auto holder = StoreOfRows(file2, StoreSide::File2);
    PairList streamed;
    ScoreLinkPairs(0, *holder, *store1, s, streamed, Sink());
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_LT(streamed[0].score, best); // the name weights stay: both below the cross weights
}

TEST(BestPairScorer, ExactExchangeOfLastAndFirstNamesEarnsBothAgreementWeights) {
    EngineSettings& s = ExactFields(2);
    s.fields[1].role = kRoleLastName;
    s.fields[2].role = kRoleFirstName;
    s.matchParams[0].method = kMethodLastName;
    s.matchParams[1].method = kMethodFirstName;
    const double a = AgreementWeight(s.matchParams[0]) + AgreementWeight(s.matchParams[1]);
    // The exchanged names differ in case as well, and must still count as equal.
    EXPECT_NEAR(ScoreBest({{"B", "WALKER", "MARY"}}, {{"B", "mary", "walker"}}).at(0).score, a, 1e-9);
}

TEST(BestPairScorer, ScoresNothingWithoutABlockingField) {
    EngineSettings& s = ExactFields(2);
    s.fields[0].blocking = 0;
    s.numBlockingOnlyFields = 0; // two linking fields, neither blocking
    const auto store1 = StoreOfRows({{"A", "X"}}, StoreSide::File1);
    auto store2 = StoreOfRows({{"A", "X"}}, StoreSide::File2);
    RecordingSink sink;
    PairList pairs;
    ScoreLinkPairsBest(*store2, *store1, Settings(), pairs, Sink(&sink));
    // The rows agree on both linking fields, so only the lack of a blocking field keeps the pair
    // out.
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(sink.calls.empty());
}

} // namespace
} // namespace corvane
