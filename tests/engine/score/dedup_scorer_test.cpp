#include "engine/score/dedup_scorer.h"

#include "engine/compare/jaro.h"
#include "engine/store/record_store.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::RecordingSink;
using Rows = std::vector<std::vector<std::string>>;

// A blocking-only field 0 ("block") and two linking fields, last name (field 1) and first name (field 2),
// both compared by their name methods with m 0.9 and u 0.01.
class DedupScorerTest : public ::testing::Test {
protected:
    DedupScorerTest() {
        ResetSettingsForTesting();
        EngineSettings& s = Settings();
        s.numBlockingOnlyFields = 1;
        s.numLinkFields = 2;
        s.fields[0].blocking = 1;
        s.fields[1].role = kRoleLastName;
        s.fields[2].role = kRoleFirstName;
        for (int f = 0; f < 3; ++f) {
            s.fields[f].len = 10;
        }
        s.matchParams[0] = Params(kMethodLastName);
        s.matchParams[1] = Params(kMethodFirstName);
    }
    ~DedupScorerTest() override { ResetSettingsForTesting(); }

    static MatchFieldParams Params(std::int16_t method) {
        MatchFieldParams p;
        p.m = 0.9;
        p.u = 0.01;
        p.method = method;
        return p;
    }

    // Seven linking fields (last, first and middle name, birth date, number and two others) of width `len`,
    // compared by `methods`, m falling and u rising from field to field; none blocks.
    static void SevenLinkFields(const std::int16_t (&methods)[7], std::int16_t len) {
        const int roles[] = {kRoleLastName, kRoleFirstName, kRoleMiddleName, kRoleBirthDate,
                             kRoleSsn,      kRoleNone,      kRoleNone};
        EngineSettings& s = Settings();
        s.numLinkFields = 7;
        for (int k = 0; k < 7; ++k) {
            s.fields[1 + k].role = roles[k];
            s.fields[1 + k].len = len;
            s.fields[1 + k].blocking = 0;
            s.matchParams[k] = Params(methods[k]);
            s.matchParams[k].m = 0.9 - 0.05 * k;
            s.matchParams[k].u = 0.01 * (k + 1);
        }
    }

    // The same pairs in the same order, their scores bit for bit.
    static void ExpectSamePairs(const PairList& got, const PairList& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].file2Record, want[i].file2Record);
            EXPECT_EQ(got[i].file1Record, want[i].file1Record);
            EXPECT_EQ(got[i].score, want[i].score); // bit for bit
        }
    }

    // A store of `rows` indexed as the run indexes it, then scored.
    PairList Score(const Rows& rows, DedupPath path = DedupPath::Shortcut) {
        const EngineSettings& s = Settings();
        const auto numFields = static_cast<std::uint32_t>(s.numBlockingOnlyFields + s.numLinkFields);
        store = std::make_unique<RecordStore>(static_cast<std::uint32_t>(rows.size()), numFields, s.fields,
                                              StoreSide::File1);
        for (std::uint32_t r = 0; r < rows.size(); ++r) {
            for (std::uint32_t f = 0; f < numFields; ++f) {
                store->StoreFieldValue(r, f, rows[r][f]);
            }
        }
        store->InitSortIndexes();
        for (std::uint32_t f = 0; f < numFields; ++f) {
            if (store->Field(f).blocking == 1) {
                store->BuildBlockIndex(f);
            }
            store->ComputeValueFrequencies(f);
        }
        Log().ReopenForTesting(files.Path("log.txt")); // the scorer's lines only
        PairList pairs;
        ScoreDuplicatePairs(*store, s, pairs, Sink(&sink), path);
        return pairs;
    }

    testing::ScratchFiles files;
    RecordingSink sink;
    std::unique_ptr<RecordStore> store;
};

TEST_F(DedupScorerTest, EmptyStoreWritesOnlyTheTestAndWeightLines) {
    EXPECT_TRUE(Score({}).empty());
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(files.LogLines(),
              (std::vector<std::string>{"SM0", "XMT", "dwgt=-2.08676", "wgt=4.0959", "dwgt=-2.08676",
                                        "wgt=4.0959", "Computing score done!"}));
}

TEST_F(DedupScorerTest, OneRecordIsWalkedAndPairsWithNothing) {
    EXPECT_TRUE(Score({{"A", "SMITH", "JOHN"}}).empty());
    EXPECT_EQ(sink.Trace(), std::vector<std::string>{"KepEvent3(1,1)"});
}

TEST_F(DedupScorerTest, WithoutLinkingFieldsNoPairIsKept) {
    // Both per-field scores are 0 / 0 and fail both cutoffs.
    Settings().numLinkFields = 0;
    Settings().cutoff = -100.0;
    Settings().lowCutoff = -100.0;
    EXPECT_TRUE(Score({{"A"}, {"A"}}).empty());
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent3(1,2)", "KepEvent3(2,2)"}));
}

TEST_F(DedupScorerTest, PairSharingTwoBlockingFieldsIsKeptOnce) {
    Settings().fields[1].blocking = 1;
    const PairList pairs = Score({{"A", "SMITH", "JOHN"}, {"B", "JONES", "MARY"}, {"A", "SMITH", "JOHN"}});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].file2Record, 0u);
    EXPECT_EQ(pairs[0].file1Record, 2u);
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent3(1,3)", "KepEvent3(2,3)", "KepEvent3(3,3)"}));
}

TEST_F(DedupScorerTest, MissingValueOfALinkingFieldUsedForBlockingFormsNoPair) {
    // Without blocking-only fields the walk follows the last-name field; "UNKNOWN" is its missing value.
    EngineSettings& s = Settings();
    s.numBlockingOnlyFields = 0;
    s.fields[0] = s.fields[1];
    s.fields[0].blocking = 1;
    s.fields[1] = s.fields[2];
    s.numLinkFields = 2;
    s.matchParams[0].missing[0] = "UNKNOWN";
    s.matchParams[0].numMissing = 1;
    EXPECT_TRUE(Score({{"UNKNOWN", "JOHN"}, {"UNKNOWN", "JOHN"}, {"", "JOHN"}, {"", "JOHN"}}).empty());
}

TEST_F(DedupScorerTest, BlockingOnlyFieldPairsEmptyValues) {
    // No missing-value test applies to a blocking-only field.
    const PairList pairs = Score({{"", "SMITH", "JOHN"}, {"", "SMITH", "JOHN"}});
    ASSERT_EQ(pairs.size(), 1u);
}

TEST_F(DedupScorerTest, SwappedNamesEarnTheirFrequencyWeights) {
    // Record 3 holds SMITH as a first name in another block: SMITH counts 2 there, so the last-name weight
    // is ln(4 div 2) x C; JOHN counts 1 in both fields: ln(4 div 1) x C.
    const PairList pairs = Score(
        {{"A", "SMITH", "JOHN"}, {"A", "JOHN", "SMITH"}, {"A", "BROWN", "MARY"}, {"B", "GREEN", "SMITH"}});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].file2Record, 0u);
    EXPECT_EQ(pairs[0].file1Record, 1u);
    EXPECT_DOUBLE_EQ(pairs[0].score, (std::log(2.0) + std::log(4.0)) * kLog3Factor);
}

TEST_F(DedupScorerTest, SimilarSwappedNamesAreComparedCrosswise) {
    // SMYTH/JON against JOHN/SMITH: not equal, so the crosswise comparison replaces the straight weights.
    const PairList pairs = Score({{"A", "SMYTH", "JON"}, {"A", "JOHN", "SMITH"}});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_GT(pairs[0].score, 0.0);
}

TEST_F(DedupScorerTest, ScreeningKeepsPairsBelowTheLowCutoffOut) {
    Settings().cutoff = -100.0;
    // Both names disagree: a negative screening score never reaches the scoring pass.
    EXPECT_TRUE(Score({{"A", "SMITH", "JOHN"}, {"A", "BROWN", "MARY"}}).empty());
    Settings().lowCutoff = -100.0;
    EXPECT_EQ(Score({{"A", "SMITH", "JOHN"}, {"A", "BROWN", "MARY"}}).size(), 1u);
}

TEST_F(DedupScorerTest, ValueSpecificExactFieldWeighsByRarity) {
    EngineSettings& s = Settings();
    s.fields[1].role = kRoleNone;
    s.fields[1].valueSpecific = 1;
    s.matchParams[0].method = kMethodValueSpecificOrExact;
    s.numLinkFields = 1;
    s.cutoff = -100.0;
    // ZIP 111 held by 2 of 3 records: ln(3 / 2) x C, division in floating point.
    const PairList pairs = Score({{"A", "111"}, {"A", "111"}, {"B", "222"}});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_DOUBLE_EQ(pairs[0].score, std::log(3.0 / 2.0) * kLog3Factor);
}

// The table of screening outcomes must send to the scoring pass exactly the pairs the field-by-field
// screening sends, whatever the low cutoff, the bound on the full score must leave out only pairs below
// the cutoff, and the name weights kept for a block's repeated names must be those of each pair on its own:
// with missing values on either side, swapped last and first names, swapped first and middle names,
// compound names, value-specific and bounded fields, dates with swapped or missing parts, numbers of four
// digits, values too long to be read as words and a second blocking field, whose blocks hold many partners
// from several blocks of the first.
TEST_F(DedupScorerTest, ShortcutsKeepExactlyThePairsAndScoresOfThePairByPairPath) {
    const Rows rows = {
        {"B", "SMITH", "JOHN", "A", "19500101", "123456789", "M", "12345"},
        {"B", "SMITH", "JON", "", "19500110", "123456780", "m", "12345"},
        {"B", "JOHN", "SMITH", "A", "19500101", "999999999", "M", "12354"},
        {"B", "SMYTHE", "JOHNNY", "ANN", "00000000", "", "F", "1234"},
        {"B", "smith", "john", "a", "19510101", "UNKNOWN", "", "123456789"},
        {"B", "JONES-SMITH", "MARY ANN", "", "19600202", "123456789", "F", "12345-6789"},
        {"B", "SMITHSONIANWASHINGTONIANSOFTHEEAST", "JOHN", "", "19500101", "123450000", "M", "54321"},
        {"B", "SMITHSONIANWASHINGTONIANSOFTHEEAST", "JOHN", "", "19500101",
         "1234500001234500001234500001234500", "M", "54321"},
        {"B", "", "JOHN", "", "19500101", "023456789", "M", ""},
        {"B", "SMITH", "", "", "", "123456789", "X", "12345"},
        {"C", "JOHN", "SMITH", "A", "19500101", "123456789", "M", "12345"},
        {"C", "SMYTH", "JOHN", "", "19500101", "1234500001234500001234500001234599", "M", "12340"},
        {"D", "SMITH", "JOHN", "", "19500101", "123456700", "F", "99999"},
        {"D", "JOHN", "SMITH", "", "19500101", "", "M", "12345"},
        {"E", "SMITHSONIANWASHINGTONIANSOFTHEEAST", "JON", "A", "19500101",
         "1234500001234500001234500001234500", "M", "54321"},
        {"E", "", "", "", "19500101", "UNKNOWN", "", ""},
        {"F", "SMITH", "JOHN", "A", "19500101", "123456789", "M", "12345"},
        {"F", "SMITH", "JON", "A", "19500101", "123450789", "M", "12354"},
        {"F", "JONES", "MARY", "", "19500101", "", "F", "12345"},
        {"G", "SMITH", "JOHNNY", "", "19500101", "923456780", "M", "12345"},
        {"G", "JOHNNY", "SMITH", "", "19500101", "123456789", "", "1234"},
        {"G", "SMITHSONIANWASHINGTONIANSOFTHEEAST", "JOHN", "", "19500101", "UNKNOWN", "M", "54321"},
        {"H", "SMITH", "ANN", "JOHN", "19500101", "123456789", "M", "12345"},
        {"H", "SMITH", "JOHN", "ANN", "19500101", "123450709", "M", "12345"},
        {"H", "SMITH-JONES", "JOHN", "ANN", "19500101", "123456789", "M", "12345"},
        {"H", "ZAPATA", "XIMENA", "", "19500101", "123456789", "F", "12345"},
        {"H", "XIMENA", "ZAPATA", "", "19500101", "123456789", "F", "12345"},
        {"H", "SMITH", "JOHN", "ANN", "19610101", "6789", "M", "12345"},
        {"H", "SMITH", "JOHN", "", "19500312", "123456789", "M", "12345"},
        {"H", "SMITH", "JON", "", "19501203", "123456789", "M", "12345"},
        {"H", "SMYTH", "JOHN", "", "19500015", "123456789", "M", "12345"},
        {"H", "SMYTH", "JON", "", "19501231", "123456789", "M", "12345"}};
    // The sex field exact or value-specific; the area field weighed (zip code) or bounded by its method's
    // largest weight (generic string); name fields of weak weights, against which rare swapped names weigh
    // more than any crosswise comparison.
    struct Variant {
        std::int16_t sexMethod;
        std::int16_t areaMethod;
        bool weakNames;
    };
    const Variant variants[] = {{kMethodExact, kMethodZipCode, false},
                                {kMethodValueSpecificOrExact, kMethodGenericString, false},
                                {kMethodExact, kMethodZipCode, true}};
    // Below the low cutoff, every screened pair is kept; the others leave the bound on the full score to
    // decide many pairs, close to their scores.
    const double cutoffs[] = {-1000.0, -0.5, 0.5, 1.0, 1.5, 2.0, 3.0};
    for (const Variant& variant : variants) {
        for (const bool dateBlocks : {false, true}) {
            for (const double lowCutoff : {-3.0, -1.0, 0.0, 0.5, 1.0, 2.0, 4.0}) {
                for (const double cutoff : cutoffs) {
                    SCOPED_TRACE(::testing::Message() << "sex method " << variant.sexMethod << " weak names "
                                                      << variant.weakNames << " date blocks " << dateBlocks
                                                      << " low cutoff " << lowCutoff << " cutoff " << cutoff);
                    EngineSettings& s = Settings();
                    const std::int16_t methods[] = {kMethodLastName,   kMethodFirstName, kMethodMiddleName,
                                                    kMethodDate,       kMethodSsn,       variant.sexMethod,
                                                    variant.areaMethod};
                    SevenLinkFields(methods, 40);
                    if (variant.weakNames) {
                        for (int k = 0; k < 2; ++k) {
                            s.matchParams[k].m = 0.6;
                            s.matchParams[k].u = 0.3;
                        }
                    }
                    s.fields[6].valueSpecific = variant.sexMethod == kMethodValueSpecificOrExact ? 1 : 0;
                    s.fields[4].blocking = dateBlocks ? 1 : 0;
                    s.matchParams[4].numMissing = 1;
                    s.matchParams[4].missing[0] = "UNKNOWN";
                    s.dateMissingValue = "00000000";
                    s.lowCutoff = lowCutoff;
                    s.cutoff = cutoff;
                    const PairList plain = Score(rows, DedupPath::PairByPair);
                    const PairList tabled = Score(rows, DedupPath::Shortcut);
                    ExpectSamePairs(tabled, plain);
                }
            }
        }
    }
}

// On several threads the walk shares out the gathered blocks that span several slices and works out the
// pairs of the date blocks (large ones gathered, small ones read in the store) before the walk: it keeps
// the pairs and scores of the pair-by-pair walk on one thread, in the same order.
TEST_F(DedupScorerTest, ThreadedShortcutsKeepThePairsOfTheOneThreadPairByPairWalk) {
    const char* saved = std::getenv("VELTRO_THREADS");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    std::mt19937 rng(11);
    const char* lasts[] = {"SMITH", "SMYTH", "SMITHE", "JONES", "JONAS", "SMITH-JONES"};
    const char* firsts[] = {"JOHN", "JON", "JOHNNY", "MARY", "MARIE", "ANN"};
    const char* middles[] = {"", "A", "ANN", "J"};
    const char* dates[] = {"19500101", "19500110", "19510101", "00000000", "19601231"};
    const char* numbers[] = {"123456789", "123456780", "", "UNKNOWN", "6789", "923456789"};
    Rows rows;
    for (int i = 0; i < 1200; ++i) {
        // Half the dates shared by hundreds, half by a few.
        const std::string date =
            rng() % 2 == 0 ? dates[rng() % 5] : "1980" + std::to_string(1000 + rng() % 300);
        rows.push_back({std::string(1, "ABC"[rng() % 3]), lasts[rng() % 6], firsts[rng() % 6],
                        middles[rng() % 4], date, numbers[rng() % 6], rng() % 2 == 0 ? "M" : "F",
                        rng() % 2 == 0 ? "12345" : "12354"});
    }
    const std::int16_t methods[] = {kMethodLastName, kMethodFirstName, kMethodMiddleName, kMethodDate,
                                    kMethodSsn,      kMethodExact,     kMethodZipCode};
    SevenLinkFields(methods, 20);
    EngineSettings& s = Settings();
    s.fields[4].blocking = 1;
    s.matchParams[4].numMissing = 1;
    s.matchParams[4].missing[0] = "UNKNOWN";
    s.dateMissingValue = "00000000";
    for (const auto& [lowCutoff, cutoff] : {std::pair{0.0, 1.0}, std::pair{-1.0, 0.5}}) {
        SCOPED_TRACE(::testing::Message() << "low cutoff " << lowCutoff << " cutoff " << cutoff);
        s.lowCutoff = lowCutoff;
        s.cutoff = cutoff;
        setenv("VELTRO_THREADS", "1", 1);
        const PairList plain = Score(rows, DedupPath::PairByPair);
        setenv("VELTRO_THREADS", "4", 1);
        const PairList tabled = Score(rows, DedupPath::Shortcut);
        ASSERT_GT(plain.size(), 1000u);
        ExpectSamePairs(tabled, plain);
    }
    if (before) {
        setenv("VELTRO_THREADS", before->c_str(), 1);
    } else {
        unsetenv("VELTRO_THREADS");
    }
}

} // namespace
} // namespace corvane
