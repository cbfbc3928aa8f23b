/*
 * Checks how file-2 records are linked to file-1 records by the best-pair scorers, by the Alt
 * forms that return a set of pairs, and by ScoreLinkPairsBest, which takes a whole file-2 store.
 * Tests fill the shared engine settings first, because the scorers and helpers read them through
 * Settings(), then build stores from literal rows, then score and inspect the pairs appended to a
 * PairList. Expected scores are either worked out from the agreement and disagreement weights or
 * taken from a slower path of the same scorer. The later tests run a scorer with and without its
 * prepared tables or its upper bound and demand identical doubles. The name frequency and nickname
 * tables are global too, so tests that fill them empty them again.
 */
#include "engine/score/link_scorer.h"

#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/input/name_tables.h"
#include "engine/parallel/worker_pool.h"
#include "engine/phonetic/name_text.h"
#include "tests/engine/support/link_stores.h"
#include "tests/engine/support/recording_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace corvane {
namespace {

using testing::LinkSettings;
using testing::RecordingSink;
using testing::Rows;
using testing::StoreOfRows;

// Settings with a blocking-only field 0 and exact-method linking fields, cutoffs low enough to keep any
// candidate.
EngineSettings& ExactFields(int numLinkFields) {
    EngineSettings& s = LinkSettings(numLinkFields);
    for (int k = 0; k < numLinkFields; ++k) {
        s.matchParams[k].m = 0.9;
        // The chance-agreement rates 0.01, 0.02, 0.03 differ by field so that each field has its
        // own weights, and a score shows which fields went into it.
        s.matchParams[k].u = 0.01 * (k + 1);
        s.matchParams[k].method = kMethodExact;
    }
    s.lowCutoff = -1000;
    s.cutoff = -1000;
    return s;
}

// Scores one file-2 record against file 1 under the current settings. The holder store has a
// single record, and the 7 passed along is the number that comes back as file2Record, not a
// position in the holder. With alt set, the result may hold several pairs instead of just the best
// one.
PairList Score(const Rows& file1, const std::vector<std::string>& file2Record, bool alt = false) {
    const auto store1 = StoreOfRows(file1, StoreSide::File1);
    const auto holder = StoreOfRows(Rows{file2Record}, StoreSide::File2);
    PairList pairs;
    if (alt) {
        ScoreLinkPairsAlt(7, *holder, *store1, Settings(), pairs, Sink());
    } else {
        ScoreLinkPairs(7, *holder, *store1, Settings(), pairs, Sink());
    }
    return pairs;
}

// Runs the in-memory scorer over two whole stores, where file2Record is the row's position in
// file2. The sink is needed only by tests that look at progress events.
PairList ScoreBest(const Rows& file1, const Rows& file2, RecordingSink* sink = nullptr) {
    const auto store1 = StoreOfRows(file1, StoreSide::File1);
    const auto store2 = StoreOfRows(file2, StoreSide::File2);
    PairList pairs;
    ScoreLinkPairsBest(*store2, *store1, Settings(), pairs, Sink(sink));
    return pairs;
}

// For tests that expect exactly one pair. A wrong count is reported with EXPECT because ASSERT
// cannot be used in a function that returns a value, and the NaN returned for an empty list then
// fails the caller's EXPECT_NEAR as well, instead of reading out of bounds.
double OneScore(const Rows& file1, const std::vector<std::string>& file2Record) {
    const PairList pairs = Score(file1, file2Record);
    EXPECT_EQ(pairs.size(), 1u);
    return pairs.empty() ? std::numeric_limits<double>::quiet_NaN() : pairs[0].score;
}

// File 1 has only block B1 and the record asks for B2, so there is nothing to compare. The
// progress event must still come, carrying the record number 3 passed in and the total 5 taken
// from rows0.
TEST(LinkScorer, NoBlockAppendsNothingButReportsProgress) {
    ExactFields(1).rows0 = 5;
    const auto store1 = StoreOfRows({{"B1", "X"}}, StoreSide::File1);
    const auto holder = StoreOfRows({{"B2", "X"}}, StoreSide::File2);
    RecordingSink sink;
    PairList pairs;
    ScoreLinkPairs(3, *holder, *store1, Settings(), pairs, Sink(&sink));
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent3(3,5)"}));
}

// The records of field f's block in the order the scorer evaluates them.
std::vector<std::uint32_t> BlockOrder(const RecordStore& store, std::uint32_t f, std::string_view key) {
    std::vector<std::uint32_t> out;
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(store.NumRecords()); ++p) {
        const auto r = static_cast<std::uint32_t>(store.SortedRecord(f, p));
        if (store.FieldValue(r, f) == key) {
            out.push_back(r);
        }
    }
    return out;
}

// Records 1 and 2 are identical full agreements, so both reach the top score. Record 0 agrees on
// one linking field and record 3 on neither, so neither of them can win.
TEST(LinkScorer, BestPairFirstEvaluatedOnEqualScoresAndCutoffInclusive) {
    ExactFields(2);
    const Rows file1 = {{"B", "A", "Z"}, {"B", "A", "C"}, {"B", "A", "C"}, {"B", "Q", "Q"}};
    const PairList pairs = Score(file1, {"B", "A", "C"});
    ASSERT_EQ(pairs.size(), 1u);
    std::vector<std::uint32_t> ties;
    // The winner is the tied record that comes first in block order, which need not be the one
    // with the lower number.
    for (std::uint32_t r : BlockOrder(*StoreOfRows(file1, StoreSide::File1), 0, "B")) {
        if (r == 1 || r == 2) {
            ties.push_back(r);
        }
    }
    EXPECT_EQ(pairs[0].file1Record, ties.at(0));
    EXPECT_EQ(pairs[0].file2Record, 7u);

    // Cutoffs apply to the score divided by the number of linking fields, here 2. A cutoff exactly
    // at that average must let the pair through.
    Settings().cutoff = pairs[0].score / 2;
    EXPECT_EQ(Score(file1, {"B", "A", "C"}).size(), 1u);
    // The next double above the average is the smallest cutoff that must reject the pair, which
    // pins the comparison as inclusive.
    Settings().cutoff = std::nextafter(pairs[0].score / 2, 1e9);
    EXPECT_TRUE(Score(file1, {"B", "A", "C"}).empty());
    // The final cutoff is lowered again so that an empty result can come only from the low cutoff,
    // which is tested against the quick score.
    Settings().cutoff = -1000;
    Settings().lowCutoff = std::nextafter(pairs[0].score / 2, 1e9); // the quick score stops every pair
    EXPECT_TRUE(Score(file1, {"B", "A", "C"}).empty());
}

// Both cutoffs are at -1000, so they would let this pair pass. It is dropped because a best pair
// has to score above -1, and the single disagreeing field gives -1.5.
TEST(LinkScorer, ScoreOfMinusOneNeverBecomesBest) {
    EngineSettings& s = ExactFields(1);
    s.matchParams[0].m = 0.5;
    // Solves log((1 - m) / (1 - u)) * kLog3Factor = -1.5 for u. With m = 0.5 the quotient becomes
    // exp(-1.5 / kLog3Factor), and the factor cancels.
    s.matchParams[0].u = 1 - 0.5 * std::exp(1.5 / kLog3Factor); // disagreement weight -1.5
    EXPECT_TRUE(Score({{"B", "X"}}, {"B", "Y"}).empty());
}

// The duplicate-item list names linking fields by their index in matchParams. Each expected score
// is the plain score, taken while the list is empty, minus the weight the list should suppress, so
// the third field's share cancels out.
TEST(LinkScorer, DuplicateItemListCountsItsFieldsOnce) {
    ExactFields(3).matchParams[2].u = 0.0001; // field 2 agrees strongly, keeping every score above -1
    const double a0 = MethodAgreementWeight(Settings().matchParams[0]);
    const double d0 = MethodDisagreementWeight(Settings().matchParams[0]);
    const double d1 = MethodDisagreementWeight(Settings().matchParams[1]);
    const Rows file1 = {{"B", "A", "C", "E"}};
    // Field 0 agrees, field 1 disagrees: listed together they give the agreement only.
    const double plainMixed = OneScore(file1, {"B", "A", "X", "E"});
    const double plainBoth = OneScore(file1, {"B", "X", "X", "E"});
    // The list takes effect from here on, so both plain scores have to be taken before this point.
    Settings().array1Count = 2;
    Settings().array1[0] = 0;
    Settings().array1[1] = 1;
    EXPECT_NEAR(OneScore(file1, {"B", "A", "X", "E"}), plainMixed - d1, 1e-9);
    // Both disagree: only the worse disagreement counts.
    EXPECT_NEAR(OneScore(file1, {"B", "X", "X", "E"}), plainBoth - std::max(d0, d1), 1e-9);
    EXPECT_GT(a0, 0);
}

// Comparing values ignores case, but looking up a value's frequency does not. "Smith" agrees with
// SMITH yet has no count under that spelling, so it earns the field's ordinary agreement weight,
// while "SMITH" earns the weight of its own frequency.
TEST(LinkScorer, ValueSpecificFieldLooksUpTheFile2ValueAsItIs) {
    EngineSettings& s = ExactFields(1);
    s.matchParams[0].method = 0;
    s.fields[1].valueSpecific = 1;
    const double a = AgreementWeight(s.matchParams[0]);
    auto store1 =
        StoreOfRows({{"B", "SMITH"}, {"B", "SMITH"}, {"B", "JONES"}, {"B", "BROWN"}}, StoreSide::File1);
    // The frequency weight is made from these counts, so they have to exist before scoring starts.
    store1->ComputeValueFrequencies(1);
    const auto lower = StoreOfRows({{"B", "Smith"}}, StoreSide::File2);
    const auto upper = StoreOfRows({{"B", "SMITH"}}, StoreSide::File2);
    PairList pairs;
    // Both calls append to the same list, so pairs[0] belongs to the lower-case record and
    // pairs[1] to the upper-case one.
    ScoreLinkPairs(0, *lower, *store1, s, pairs, Sink());
    ScoreLinkPairs(1, *upper, *store1, s, pairs, Sink());
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_NEAR(pairs[0].score, a, 1e-9);
    // SMITH fills 2 of file 1's 4 records, which gives log(4 / 2) times the scale factor in place
    // of the weight from m and u.
    EXPECT_NEAR(pairs[1].score, std::log(4.0 / 2.0) * kLog3Factor, 1e-9);
}

// Compared field by field, WALKER against MARY and MARY against WALKER both disagree. Compared
// across, both match, and the pair must then score as if the names had been in the right fields.
// The lower-case record shows that plain agreement ignores case too.
TEST(LinkScorer, SwappedLastAndFirstNamesEarnBothAgreementWeights) {
    EngineSettings& s = ExactFields(2);
    s.fields[1].role = kRoleLastName;
    s.fields[2].role = kRoleFirstName;
    s.matchParams[0].method = kMethodLastName;
    s.matchParams[1].method = kMethodFirstName;
    const double a = AgreementWeight(s.matchParams[0]) + AgreementWeight(s.matchParams[1]);
    EXPECT_NEAR(OneScore({{"B", "WALKER", "MARY"}}, {"B", "MARY", "WALKER"}), a, 1e-9);
    EXPECT_NEAR(OneScore({{"B", "WALKER", "MARY"}}, {"B", "walker", "mary"}), a, 1e-9);
    // The in-memory scorer alike.
    EXPECT_NEAR(ScoreBest({{"B", "WALKER", "MARY"}}, {{"B", "mary", "walker"}}).at(0).score, a, 1e-9);
}

// Block B of field 0 reaches records 0, 1 and 3, and block A of field 1 reaches 0, 1 and 2.
// Records 0 and 1 must still be listed once each, at the place where they were first met.
TEST(LinkScorer, HighScoreSetListsEachRecordOnceInEvaluationOrder) {
    EngineSettings& s = ExactFields(2);
    s.fields[1].blocking = 1; // linking field 0 blocks too: records are reached twice
    const Rows file1 = {{"B", "A", "C"}, {"B", "A", "X"}, {"Q", "A", "C"}, {"B", "Z", "Z"}};
    const auto store1 = StoreOfRows(file1, StoreSide::File1);
    // Field 1 became a blocking field above, so it needs its own block index before its blocks can
    // be walked.
    store1->BuildBlockIndex(1);
    const auto holder = StoreOfRows({{"B", "A", "C"}}, StoreSide::File2);
    PairList pairs;
    ScoreLinkPairsAlt(4, *holder, *store1, s, pairs, Sink());
    std::vector<std::uint32_t> records;
    for (const ScoredPair& p : pairs) {
        records.push_back(p.file1Record);
        EXPECT_EQ(p.file2Record, 4u);
    }
    std::vector<std::uint32_t> expected = BlockOrder(*store1, 0, "B");
    expected.push_back(2); // reached only through the block of linking field 0
    EXPECT_EQ(records, expected);

    double best = -1;
    for (const ScoredPair& p : pairs) {
        best = std::max(best, p.score);
    }
    // Records 0 and 2 agree on both linking fields, record 1 on one and record 3 on none. Half the
    // best score is the per-field average of a full agreement, and the inclusive comparison keeps
    // exactly those two.
    s.cutoff = best / 2; // only the full agreements pass
    // The scorer appends, so the list is emptied before it is used for the second run.
    pairs.clear();
    ScoreLinkPairsAlt(4, *holder, *store1, s, pairs, Sink());
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].file1Record, 0u);
    EXPECT_EQ(pairs[1].file1Record, 2u);
}

// The in-memory run's scorer: a whole file-2 store, one best pair per record.

TEST(LinkScorerBest, WalksFile2InBlockOrderWithOneEventPerRecord) {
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
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent3(1,4)", "KepEvent3(2,4)", "KepEvent3(3,4)",
                                                      "KepEvent3(4,4)"}));
}

// The second file-2 record disagrees on both fields with each record of its block and so gives no
// pair, although the cutoffs would admit it.
TEST(LinkScorerBest, KeepsOneBestPairPerFile2Record) {
    ExactFields(2);
    const Rows file1 = {{"B", "A", "Z"}, {"B", "A", "C"}, {"B", "A", "C"}};
    const PairList pairs = ScoreBest(file1, {{"B", "A", "C"}, {"B", "Q", "Q"}});
    ASSERT_EQ(pairs.size(), 1u); // Q Q scores below -1 against everything
    // Records 1 and 2 tie as full agreements, so the check rules out only record 0, which agrees
    // on a single field.
    EXPECT_NE(pairs[0].file1Record, 0u);
    EXPECT_NEAR(pairs[0].score,
                AgreementWeight(Settings().matchParams[0]) + AgreementWeight(Settings().matchParams[1]),
                1e-9);
}

// The same rows make the streamed scorer drop field 1's disagreement once fields 0 and 1 are
// listed. The in-memory scorer does not use the list, so its score has to stay exactly as it was.
TEST(LinkScorerBest, DuplicateItemListChangesNothing) {
    ExactFields(3).matchParams[2].u = 0.0001;
    const Rows file1 = {{"B", "A", "C", "E"}};
    const Rows file2 = {{"B", "A", "X", "E"}};
    const double plain = ScoreBest(file1, file2).at(0).score;
    Settings().array1Count = 2;
    Settings().array1[0] = 0;
    Settings().array1[1] = 1;
    EXPECT_DOUBLE_EQ(ScoreBest(file1, file2).at(0).score, plain);
}

// Last and first names compared across: the streamed scorer needs both cross weights above 0, the in-memory
// scorer only their sum above the two name weights.
TEST(LinkScorerBest, CrossWeightsReplaceLowerNameWeightsEvenWhenOneIsNegative) {
    // WALKER against MARY and MARY against JOHNSON both disagree, so the straight comparison gives
    // two penalties. Across, file 2's last name MARY matches file 1's first name, while WALKER
    // against JOHNSON still disagrees. One agreement plus one disagreement beats two
    // disagreements, so the in-memory scorer takes the cross weights.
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
    EXPECT_NEAR(best, aLast + dFirst + a2, 1e-9);

    const auto store1 = StoreOfRows(file1, StoreSide::File1);
    const auto holder = StoreOfRows(file2, StoreSide::File2);
    PairList streamed;
    ScoreLinkPairs(0, *holder, *store1, s, streamed, Sink());
    ASSERT_EQ(streamed.size(), 1u);
    // One cross weight is negative here, so the streamed scorer keeps the two straight
    // disagreements and ends up with the lower score.
    EXPECT_LT(streamed[0].score, best); // the name weights stay: both below the cross weights
}

TEST(LinkScorerBest, ScoresNothingWithoutABlockingField) {
    EngineSettings& s = ExactFields(2);
    s.fields[0].blocking = 0;
    // With no blocking-only field, field 0 itself becomes the first linking field. No block is
    // left to walk, so the scorer must return before it reports any progress.
    s.numBlockingOnlyFields = 0; // two linking fields, neither blocking
    const auto store1 = StoreOfRows({{"A", "X"}}, StoreSide::File1);
    auto store2 = StoreOfRows({{"A", "X"}}, StoreSide::File2);
    RecordingSink sink;
    PairList pairs;
    ScoreLinkPairsBest(*store2, *store1, Settings(), pairs, Sink(&sink));
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(sink.calls.empty());
}

// The runs take weights from tables made once for file 1 and read records from copies in block order; the
// pairs must be those of weighing every pair by itself from the records where they are, for every source of
// name weights; also with many value counts, so many distinct name weights, each kept once in the tables.
TEST(LinkScorer, PreparedTablesAndBlockOrderedCopiesChangeNoScore) {
    const Rows few = {{"B", "SMITH", "JOHN", "19500101"},
                      {"B", "SMITH", "JON", "19500101"},
                      {"B", "SM1TH", "J0HN", "19500110"},
                      {"B", "SMITH-JONES", "MARY ANN", "19600202"},
                      {"B", "SMYTHE", "JOHNNY", ""},
                      {"B", "JONES", "SMITH", "19500101"},
                      {"B", "WASHINGTONIAN", "ELIZABETH", "19701231"},
                      {"B", "smith", "john", "19500101"}};
    const Rows fewFile2 = {{"B", "SMITH", "JOHN", "19500101"},   {"B", "SMITH JONES", "MARY", "19600202"},
                           {"B", "JOHN", "SMITH", "19500101"},   {"B", "WASHINGTON", "ELIZABETH", "19701231"},
                           {"B", "SM1TH", "JOHNNY", "19501001"}, {"B", "", "", ""}};
    Rows many;
    for (int i = 0; i < 80; ++i) {
        const std::string name =
            std::string("HARR") + static_cast<char>('A' + i % 26) + static_cast<char>('A' + i / 26);
        // Name i occurs i % 40 + 1 times, so the counts run from 1 to 40 and each is shared by two
        // names, 1640 rows in total. HARRAB (i = 26) has 27 copies, for example.
        for (int copy = 0; copy <= i % 40; ++copy) {
            many.push_back({"B", name, i % 2 ? "JOHN" : "JOAN" + name, "19500101"});
        }
    }
    // HARRIS is not among the generated names, so it can only be alike, whereas HARRAB with
    // JOANHARRAB matches its 27 rows exactly.
    const Rows manyFile2 = {{"B", "HARRIS", "JOHN", "19500101"}, {"B", "HARRAB", "JOANHARRAB", "19500101"}};
    SurnameFrequencies() = {{"SMITH", 1.006}, {"JONES", 0.621}};
    FirstNameFrequencies() = {{"JOHN", 3.271}, {"MARY", 2.629}};
    for (const int source : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(source);
        for (const bool manyCounts : {false, true}) {
            const Rows& file1 = manyCounts ? many : few;
            const Rows& file2 = manyCounts ? manyFile2 : fewFile2;
            EngineSettings& s = LinkSettings(3);
            s.fields[1].role = kRoleLastName;
            s.fields[2].role = kRoleFirstName;
            s.fields[3].role = kRoleBirthDate;
            s.fields[1].len = s.fields[1].len0 = 15;
            const int methods[] = {kMethodLastName, kMethodFirstName, kMethodDate};
            for (int k = 0; k < 3; ++k) {
                s.matchParams[k].method = static_cast<std::int16_t>(methods[k]);
                s.matchParams[k].m = 0.95;
                s.matchParams[k].u = 0.02 * (k + 1);
            }
            s.nameFreqSource = source;
            s.lowCutoff = -1000;
            s.cutoff = -1000;
            const auto store1 = StoreOfRows(file1, StoreSide::File1);
            // The counts come before Build, since name weights made from value counts can only be
            // stored once those counts exist.
            store1->ComputeValueFrequencies(1);
            store1->ComputeValueFrequencies(2);
            LinkScoringTables tables;
            tables.Build(*store1, s);
            // Name weights in block order are prepared for sources 0, 2 and 3 only. For 1 and 5
            // the pointer is null, and the scores below must match all the same.
            EXPECT_EQ(tables.InBlockOrder(0, 0) != nullptr, source == 0 || source == 2 || source == 3);
            EXPECT_EQ(tables.InBlockOrder(0, 2), nullptr); // not a name field
            EXPECT_EQ(tables.InBlockOrder(1, 0), nullptr); // not a blocking field
            for (std::uint32_t r = 0; r < file2.size(); ++r) {
                const auto holder = StoreOfRows(Rows{file2[r]}, StoreSide::File2);
                holder->ComputeValueFrequencies(1);
                PairList plain;
                // The reference run gets no tables and must come before ClusterRecords, so that it
                // reads the records where they lie.
                ScoreLinkRecordAlt(r, *holder, *store1, s, plain);
                ASSERT_TRUE(store1->ClusterRecords(0));
                PairList prepared;
                ScoreLinkRecordAlt(r, *holder, *store1, s, prepared, &tables);
                // Dropping the copies puts the store back as it was, so that the next record's
                // reference run does not read from them.
                store1->DropClusters();
                ASSERT_EQ(prepared.size(), plain.size());
                for (std::size_t i = 0; i < plain.size(); ++i) {
                    EXPECT_EQ(prepared[i].file1Record, plain[i].file1Record);
                    // Exact equality is intended: a weight added in another order or rounded
                    // differently on the way into the tables has to fail here.
                    EXPECT_EQ(prepared[i].score, plain[i].score); // bit for bit
                }
            }
        }
    }
    SurnameFrequencies().clear();
    FirstNameFrequencies().clear();
}

// The table of quick-score outcomes must send to the full score exactly the pairs the quick score itself
// sends, whatever the first-stage cutoff: with missing values on either side, a value too long to be packed,
// swapped names and the duplicate-item list; and so must the keys that stand for the values in block order
// (more than a walk's few dozen records a block, more distinct names than a byte numbers, numbers that are
// not all digits or longer than the codes, a last name compared from the records when its field is wider
// than the keys take).
// Settings linking last name (field 1, `nameWidth` wide), first name, birth date (8 wide), SSN with a
// missing value and an exact field, as the quick score keys them.
EngineSettings& QuickKeyedFields(std::int16_t nameWidth) {
    const int roles[] = {kRoleLastName, kRoleFirstName, kRoleBirthDate, kRoleSsn, 0};
    const int methods[] = {kMethodLastName, kMethodFirstName, kMethodDate, kMethodSsn, kMethodExact};
    EngineSettings& s = LinkSettings(5);
    s.fields[1].len = s.fields[1].len0 = nameWidth;
    s.fields[3].len = s.fields[3].len0 = 8;
    for (int k = 0; k < 5; ++k) {
        s.fields[1 + k].role = roles[k];
        s.matchParams[k].method = static_cast<std::int16_t>(methods[k]);
        s.matchParams[k].m = 0.9 - 0.05 * k;
        s.matchParams[k].u = 0.01 * (k + 1);
    }
    s.matchParams[3].numMissing = 1;
    s.matchParams[3].missing[0] = "UNKNOWN";
    s.dateMissingValue = "00000000";
    return s;
}

// The tables made on a pool of any size hold what those made on one thread hold: the same digit codes, name
// weights, tables of quick-score outcomes and blocks found, and numbers of folded values that may differ from
// the one thread's but are equal exactly where the folded values are, the missing value's being 0.
TEST(LinkScorer, PreparedTablesHoldTheSameOnAnyNumberOfThreads) {
    // The fixed seed makes the rows the same on each run, so a failure can be repeated.
    std::mt19937 random(11);
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const std::vector<std::string> last = {
        "SMITH", "smith", "Smith", "JONES",   "JONES-SMITH", "", "O'NEIL", "MACDONALDSONSWORTH",
        "Ng",    "NG",    "LEE",   "lee ann", "\xe9TIENNE"};
    const std::vector<std::string> dates = {"19500101", "19500110", "00000000", "",
                                            "1950010",  "19X00101", "20011231"};
    const std::vector<std::string> ssns = {"123456789", "023456789",  "UNKNOWN",
                                           "",          "1234567890", "12345678X"};
    Rows file1;
    // The 3000 rows share 500 possible block keys, about six rows a block, so the workers have
    // many small blocks to divide among themselves.
    for (int i = 0; i < 3000; ++i) {
        // Last names made of a few pieces, so that most recur with case changed
        std::string name = pick(last);
        if (random() % 3 == 0) {
            name += std::to_string(random() % 200);
        }
        // Lowering the case of about a quarter of the names makes values that differ as bytes but
        // fold to the same one. Only A to Z change, so the byte outside ASCII stays as it is.
        if (random() % 4 == 0) {
            std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            });
        }
        std::string key = "K";
        key += std::to_string(random() % 500);
        file1.push_back({key, name, pick(last), pick(dates), pick(ssns),
                         random() % 2   ? "M"
                         : random() % 2 ? "f"
                                        : ""});
    }
    EngineSettings& s = QuickKeyedFields(24);
    s.fields[3].blocking = 1; // a second sort order
    s.nameFreqSource = 0;
    s.lowCutoff = s.cutoff = 0;
    const auto store1 = StoreOfRows(file1, StoreSide::File1);
    // Field 3 was made a blocking field above, and its sort order must exist before Build, because
    // the keys are laid out once for each blocking field.
    store1->BuildBlockIndex(3);
    store1->ComputeValueFrequencies(1);
    store1->ComputeValueFrequencies(2);
    const std::uint32_t n = store1->NumRecords();
    // Reads the key at position p of blocking field b's sort order. Keys are QuickKeyBytes(k)
    // wide, so only that many bytes are copied into a zeroed 64-bit word; the rest stay zero and
    // keys of different widths can be compared as numbers.
    const auto keyAt = [](const LinkScoringTables& t, std::uint32_t b, int k, std::uint32_t p) {
        std::uint64_t key = 0;
        std::memcpy(&key, t.QuickKeys(b, k) + std::size_t{p} * static_cast<std::size_t>(t.QuickKeyBytes(k)),
                    static_cast<std::size_t>(t.QuickKeyBytes(k)));
        return key;
    };
    LinkScoringTables one;
    // Built without a pool, this is the reference for the pools of 1, 3 and 8 threads.
    one.Build(*store1, s);
    for (const unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        WorkerPool pool(threads);
        LinkScoringTables tables;
        tables.Build(*store1, s, &pool);
        for (int kind = 0; kind < 3; ++kind) {
            const std::uint8_t* outcomes = tables.QuickOutcomes(kind, 5);
            ASSERT_NE(outcomes, nullptr) << kind;
            ASSERT_TRUE(std::equal(outcomes, outcomes + (std::size_t{1} << 10), one.QuickOutcomes(kind, 5)))
                << kind;
        }
        for (const std::uint32_t b : {0u, 3u}) {
            ASSERT_NE(tables.QuickKeys(b, 0), nullptr);
            for (int k = 0; k < 5; ++k) {
                const auto f = static_cast<std::uint32_t>(1 + k);
                ASSERT_EQ(tables.QuickKeyKind(k), one.QuickKeyKind(k)) << k;
                ASSERT_EQ(tables.QuickKeyBytes(k), one.QuickKeyBytes(k)) << k;
                // Digit codes depend on the value alone, so they must be equal position by
                // position. Numbers given to folded values may depend on which worker met a value
                // first, so they are checked by their properties below.
                if (tables.QuickKeyKind(k) == LinkScoringTables::KeyKind::Digits) {
                    for (std::uint32_t p = 0; p < n; ++p) {
                        ASSERT_EQ(keyAt(tables, b, k, p), keyAt(one, b, k, p)) << k << " " << p;
                    }
                    continue;
                }
                ASSERT_EQ(tables.QuickKeyKind(k), LinkScoringTables::KeyKind::Ids) << k;
                std::map<std::string, std::uint64_t> idOf;
                std::map<std::uint64_t, std::string> valueOf;
                for (std::uint32_t p = 0; p < n; ++p) {
                    const auto r =
                        static_cast<std::uint32_t>(store1->SortedRecord(b, static_cast<std::int32_t>(p)));
                    // Position p counts along the sort order, so the record has to be looked up
                    // through SortedRecord before its value can be set against the key. Folding
                    // uses UpperAscii, which makes "smith" and "SMITH" one value.
                    std::string folded(store1->FieldValue(r, f));
                    std::transform(folded.begin(), folded.end(), folded.begin(), UpperAscii);
                    const std::uint64_t id = keyAt(tables, b, k, p);
                    ASSERT_EQ(id == 0, folded.empty()) << folded;
                    // emplace leaves an existing entry alone and returns it, so a second number
                    // for the same folded value shows up as a mismatch. The next check does the
                    // same the other way round, and together they prove the numbering one to one.
                    ASSERT_EQ(idOf.emplace(folded, id).first->second, id) << folded;
                    ASSERT_EQ(valueOf.emplace(id, folded).first->second, folded) << id;
                    packed::PackedValue value;
                    // Packing has to succeed for these rows: the longest name possible is
                    // MACDONALDSONSWORTH with three digits, 21 characters in a field 24 wide.
                    // FoldedId must then find the number stored in the block-order keys, since a
                    // file-2 value is matched through it.
                    ASSERT_TRUE(value.Pack(folded, true));
                    ASSERT_EQ(tables.FoldedId(k, value), id) << folded;
                }
                // The numbers may be dealt out differently, but the count of distinct folded
                // values may not change with the number of threads.
                ASSERT_EQ(tables.FoldedValues(k).size(), one.FoldedValues(k).size());
            }
            for (const int k : {0, 1}) {
                ASSERT_NE(tables.InBlockOrder(b, k), nullptr);
                for (std::int32_t p = 0; p < static_cast<std::int32_t>(n); ++p) {
                    ASSERT_EQ(tables.NameWeightAt(b, k, p), one.NameWeightAt(b, k, p)) << k << " " << p;
                }
            }
            const BlockList& blocks = store1->Field(b).blocks;
            for (std::int32_t i = 0; i < blocks.size(); ++i) {
                std::int32_t start = -1;
                std::int32_t end = -1;
                // Looks up each block by its key and compares the range found with the store's own
                // block list, so a wrong start or end in one block is enough to fail.
                ASSERT_TRUE(tables.FindBlockOf(b, blocks[i].key, *store1, start, end)) << blocks[i].key;
                EXPECT_EQ(start, store1->BlockStart(i, b));
                EXPECT_EQ(end, blocks[i].end);
            }
            std::int32_t start = 0;
            std::int32_t end = 0;
            // The generated keys stop at K499, so this one must be reported as absent.
            EXPECT_FALSE(tables.FindBlockOf(b, "K500", *store1, start, end));
        }
    }
}

// Each file-2 record is scored with and without the tables, and the lists must match in length,
// order and exact score. A pair wrongly stopped or let through by the table of outcomes changes
// the list, most readily at the middle cutoffs, where some pairs pass and others do not.
TEST(LinkScorer, QuickScoreTableKeepsExactlyThePairsOfTheQuickScore) {
    Rows file1 = {{"B", "SMITH", "JOHN", "19500101", "123456789", "M"},
                  {"B", "SMITH", "JON", "19500110", "123456780", "m"},
                  {"B", "JOHN", "SMITH", "19500101", "999999999", "M"},
                  {"B", "SMYTHE", "JOHNNY", "00000000", "", "F"},
                  {"B", "smith", "john", "19510101", "UNKNOWN", ""},
                  {"B", "JONES-SMITH", "MARY ANN", "19600202", "123456789", "F"},
                  {"B", "SMITHSONIANWASHINGTONIANS", "JOHN", "19500101", "123450000", "M"},
                  {"B", "", "JOHN", "19500101", "023456789", "M"},
                  {"B", "SMITH", "", "", "123456789", "X"},
                  {"B", "SMITH", "JOHN", "1950010", "12345678X", "M"},
                  {"B", "SMITH", "JOHN", "19500101", "1234567890", "M"}};
    // Brings the block to 311 records with over 300 distinct first names, more than one byte can
    // number. The digits vary in length: i = 5 gives the date 1950015, i = 17 gives 19500117, and
    // i = 100 gives 195001100, one longer than the 8-wide date field.
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        file1.push_back({"B", i % 2 ? "SMITH" : "JOHN" + n, "J" + n, "195001" + n, "1234567" + n, "M"});
    }
    const Rows file2 = {{"B", "SMITH", "JOHN", "19500101", "123456789", "M"},
                        {"B", "JOHN", "SMITH", "19500101", "999999999", "M"},
                        {"B", "SMITHSONIANWASHINGTONIANS", "JOHN", "19500102", "UNKNOWN", "M"},
                        {"B", "SMITH", "JOHN", "00000000", "", "F"},
                        {"B", "SMITH", "", "19500101", "123456789", ""},
                        {"B", "JONES SMITH", "MARY", "19600202", "123456780", "F"},
                        {"B", "JOHN17", "J17", "19500117", "12345671", "M"}};
    for (const bool list : {false, true}) {
        for (const double lowCutoff : {-3.0, -1.0, 0.0, 0.5, 1.0, 2.0, 4.0}) {
            SCOPED_TRACE(::testing::Message() << "list " << list << " low cutoff " << lowCutoff);
            // The field width changes together with the duplicate-item list: 30 without it and 40
            // with it. The list then names linking fields 3 and 4, the SSN and the exact field.
            EngineSettings& s = QuickKeyedFields(list ? 40 : 30);
            if (list) {
                s.array1Count = 2;
                s.array1[0] = 3;
                s.array1[1] = 4;
            }
            s.nameFreqSource = 0;
            s.lowCutoff = lowCutoff;
            s.cutoff = lowCutoff;
            const auto store1 = StoreOfRows(file1, StoreSide::File1);
            store1->ComputeValueFrequencies(1);
            store1->ComputeValueFrequencies(2);
            LinkScoringTables tables;
            tables.Build(*store1, s);
            for (std::uint32_t r = 0; r < file2.size(); ++r) {
                const auto holder = StoreOfRows(Rows{file2[r]}, StoreSide::File2);
                for (const bool alt : {false, true}) {
                    // Both functions share one signature, so one pointer serves for either.
                    // Default arguments do not carry over to a call through a pointer, which is
                    // why the null tables are passed explicitly below.
                    const auto score = alt ? ScoreLinkRecordAlt : ScoreLinkRecord;
                    PairList plain;
                    score(r, *holder, *store1, s, plain, nullptr);
                    PairList tabled;
                    score(r, *holder, *store1, s, tabled, &tables);
                    ASSERT_EQ(tabled.size(), plain.size()) << "record " << r << " alt " << alt;
                    for (std::size_t i = 0; i < plain.size(); ++i) {
                        EXPECT_EQ(tabled[i].file1Record, plain[i].file1Record);
                        EXPECT_EQ(tabled[i].score, plain[i].score); // bit for bit
                    }
                }
            }
        }
    }
}

// The scorers pass over pairs whose full score an upper bound proves unable to change the result. With the
// bound and without it the pairs and their scores must be the same, bit for bit: with cutoffs right at the
// scores of the best pairs (where a bound too low by a hair shows) and far below them, on equal best scores,
// with swapped names, compound names, initials and nicknames, value-specific weights from either source,
// missing values and the duplicate-item list, for the best pair, the high-score set and the in-memory scorer.
TEST(LinkScorer, UpperBoundOfTheFullScoreChangesNoPair) {
    const std::vector<std::string> last = {
        "SMITH", "SMYTHE", "JOHNSON", "JONES-SMITH", "WASHINGTONIAN", "WASHINGTON", "SM1TH",  "walker",
        "MARY",  "O NEIL", "LI",      "WALKERS",     "JOHNS",         "",           "SCHMIDT"};
    const std::vector<std::string> first = {"JOHN", "JON",    "MARY ANN", "MARY", "J",    "ANTHONY",  "TONY",
                                            "JACK", "WALKER", "ANN",      "",     "J0HN", "ELIZABETH"};
    const std::vector<std::string> middle = {"", "A", "ANN", "B", "MARY", "ALBERT"};
    const std::vector<std::string> dates = {"19500101", "19500110", "19501001", "00000000", "",
                                            "1950010",  "19501301", "19500113", "19500100", "19510100"};
    const std::vector<std::string> ssns = {"123456789", "123456780", "123456700", "987654321", "UNKNOWN",
                                           "",          "6789",      "12345678x", "12345678X"};
    const std::vector<std::string> sexes = {"M", "F", "m", ""};
    const std::vector<std::string> zips = {"40944", "40622", "40945", "409441234", "", "4094"};
    std::mt19937 random(11);
    const auto pick = [&](const std::vector<std::string>& values) {
        return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
    };
    // Records whose names come back swapped in file 2, then others at random, two of them twice.
    Rows file1 = {{"B", "SMITH", "JOHN", "ANN", "19500101", "123456789", "M", "40944"},
                  {"B", "WALKER", "MARY", "", "19500101", "", "F", "40945"},
                  {"B", "SMITH", "JOHN", "SMITH", "19501001", "987654321", "M", "409441234"}};
    // Every third random row goes to block C and the others to B. A file-2 record can reach rows
    // of the other block only through its birth date, the second blocking field.
    for (int i = 0; i < 80; ++i) {
        file1.push_back({i % 3 ? "B" : "C", pick(last), pick(first), pick(middle), pick(dates), pick(ssns),
                         pick(sexes), pick(zips)});
    }
    // Row 5 now occurs three times in file 1 and is also file 2's first row, so three pairs tie
    // exactly. A bound that skipped a pair wrongly on equality could change which of them is
    // reported.
    file1.push_back(file1[5]); // equal scores: the first evaluated stays the best
    file1.push_back(file1[5]);
    Rows file2 = {
        file1[5],
        {"B", "JOHN", "SMITH", "ANN", "19500101", "123456789", "M", "40944"},      // last and first swapped
        {"B", "SMITH", "ANN", "JOHN", "19500101", "123456789", "M", "40944"},      // first and middle
        {"B", "MARY", "WALKERS", "", "19500101", "", "F", "40945"},                // crossed, alike
        {"B", "JOHN", "SMITH", "JOHN", "19501001", "987654321", "M", "409441234"}, // both
        {"B", "SMITH", "JACK", "ANN", "19500101", "123456789", "M", "40944"}};     // a nickname
    // Copies rows 3, 6, 9 and so on up to 72, all from block C, and spoils one field in each: odd
    // i puts in a random value, even i empties the field. The result is close but imperfect
    // matches, whose scores lie near the bound.
    for (int i = 0; i < 24; ++i) {
        std::vector<std::string> row = file1[static_cast<std::size_t>(3 + i * 3)];
        row[1 + i % 7] = i % 2 ? pick(i % 7 == 0 ? last : i % 7 == 1 ? first : dates) : std::string();
        file2.push_back(row);
    }
    // Sets everything but the final cutoff, which the loops below change between runs while the
    // tables stay the same.
    const auto configure = [](double lowCutoff, int list, int source) -> EngineSettings& {
        EngineSettings& s = LinkSettings(7);
        const int roles[] = {kRoleLastName, kRoleFirstName, kRoleMiddleName, kRoleBirthDate, kRoleSsn, 0, 0};
        const int methods[] = {kMethodLastName, kMethodFirstName, kMethodMiddleName, kMethodDate,
                               kMethodSsn,      kMethodExact,     kMethodZipCode};
        for (int k = 0; k < 7; ++k) {
            s.fields[1 + k].role = roles[k];
            s.fields[1 + k].len = s.fields[1 + k].len0 = 15;
            s.matchParams[k].method = static_cast<std::int16_t>(methods[k]);
            s.matchParams[k].m = 0.95 - 0.03 * k;
            s.matchParams[k].u = 0.01 + 0.02 * k;
        }
        // Store field 4 is the birth date, which is linking field 3. The next two lines use
        // matchParams index 4, which is the SSN in store field 5.
        s.fields[4].blocking = 1; // records are reached through two blocks
        s.matchParams[4].numMissing = 1;
        s.matchParams[4].missing[0] = "UNKNOWN";
        s.dateMissingValue = "00000000";
        // Besides the empty list, these cover two plain fields, the name pair that can also be
        // compared across, three fields at once, and a list that names field 4 twice.
        const std::vector<std::vector<int>> lists = {{}, {5, 6}, {0, 1}, {1, 2, 3}, {0, 4, 4}};
        s.array1Count = static_cast<int>(lists[list].size());
        std::copy(lists[list].begin(), lists[list].end(), s.array1);
        s.nameFreqSource = source;
        s.lowCutoff = lowCutoff;
        return s;
    };
    // ASSERT_EQ returns from the enclosing function, so the lambda has to return void, and a
    // difference in length ends only this comparison and keeps the loop from indexing past the
    // shorter list.
    const auto same = [](const PairList& with, const PairList& without) {
        ASSERT_EQ(with.size(), without.size());
        for (std::size_t i = 0; i < with.size(); ++i) {
            EXPECT_EQ(with[i].file1Record, without[i].file1Record);
            EXPECT_EQ(with[i].file2Record, without[i].file2Record);
            EXPECT_EQ(with[i].score, without[i].score); // bit for bit
        }
    };
    SurnameFrequencies() = {{"SMITH", 1.006}, {"JONES", 0.621}};
    FirstNameFrequencies() = {{"JOHN", 3.271}, {"MARY", 2.629}};
    // Ten variants run each of the five lists with both weight sources. The low cutoff alternates
    // with the variant, so a list gets -0.5 in one of its two runs and -1000 in the other.
    for (int variant = 0; variant < 10; ++variant) {
        const int list = variant % 5;
        const int source = variant / 5 == 1 ? 2 : 0;
        const double lowCutoff = variant % 2 ? -1000.0 : -0.5;
        SCOPED_TRACE(::testing::Message() << "list " << list << " source " << source << " low " << lowCutoff);
        EngineSettings& s = configure(lowCutoff, list, source);
        // Variants 2, 5 and 8 run without nicknames; the others can match JACK to JOHN, as in file
        // 2's sixth row.
        if (variant % 3 != 2) {
            Nicknames() = {{"ANTHONY", "TONY;TON;"}, {"JOHN", "JON;JACK;"}};
        }
        const auto store1 = StoreOfRows(file1, StoreSide::File1);
        store1->BuildBlockIndex(4);
        // Counts are made for all seven linking fields before Build.
        for (std::uint32_t f = 1; f <= 7; ++f) {
            store1->ComputeValueFrequencies(f);
        }
        LinkScoringTables tables;
        tables.Build(*store1, s);
        for (std::uint32_t r = 0; r < file2.size(); ++r) {
            const auto holder = StoreOfRows(Rows{file2[r]}, StoreSide::File2);
            // Every pair past the quick score, then cutoffs at the best three of their scores.
            s.cutoff = -1000;
            PairList all;
            ScoreLinkRecordAlt(r, *holder, *store1, s, all, &tables);
            std::vector<double> cutoffs = {-1000.0};
            std::sort(all.begin(), all.end(),
                      [](const ScoredPair& a, const ScoredPair& b) { return a.score > b.score; });
            for (std::size_t i = 0; i < all.size() && i < 3; ++i) {
                // Dividing by the 7 linking fields turns a score into the per-field average that
                // the cutoff is compared with; a score of 14 would give a cutoff of 2. The pair
                // then sits exactly on the inclusive limit, where a bound rounded slightly too low
                // would lose it.
                cutoffs.push_back(all[i].score / 7);
            }
            for (const double cutoff : cutoffs) {
                s.cutoff = cutoff;
                for (const bool alt : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "record " << r << " cutoff " << cutoff << " alt " << alt);
                    const auto score = alt ? ScoreLinkRecordAlt : ScoreLinkRecord;
                    PairList with, without;
                    score(r, *holder, *store1, s, with, &tables);
                    // The switch is global, so it has to be turned on again right after the
                    // reference run; otherwise later runs would compare the unbounded scorer with
                    // itself.
                    UseFullScoreBound(false);
                    score(r, *holder, *store1, s, without, &tables);
                    UseFullScoreBound(true);
                    same(with, without);
                }
            }
        }
        // The in-memory scorer takes all 30 file-2 records at once and is given no tables, so its
        // own use of the bound is checked here, at one cutoff that admits nearly anything and two
        // higher ones.
        const auto store2 = StoreOfRows(file2, StoreSide::File2);
        for (const double cutoff : {-1000.0, 0.6, 1.2}) {
            s.cutoff = cutoff;
            PairList with, without;
            ScoreLinkPairsBest(*store2, *store1, s, with, Sink());
            UseFullScoreBound(false);
            ScoreLinkPairsBest(*store2, *store1, s, without, Sink());
            UseFullScoreBound(true);
            same(with, without);
        }
        // Nicknames are emptied after each variant, because the variants that skip filling them
        // must find none left over.
        Nicknames().clear();
    }
    SurnameFrequencies().clear();
    FirstNameFrequencies().clear();
}

} // namespace
} // namespace corvane
