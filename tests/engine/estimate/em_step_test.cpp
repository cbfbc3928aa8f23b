/*
 * Runs the EM step on a small store and checks what it leaves in the settings, the returned state,
 * the event sink and the log. The deduplication test repeats the calculation by hand through
 * CountPatternsDedup and RunEm and demands the same doubles. The others cover a two-file run with
 * no pattern counter, the cap on u, and allocation failures. The settings, the log and the
 * allocation limit are shared state, so the fixture and the tests set them before each run.
 */
#include "engine/estimate/em_step.h"
#include "engine/estimate/frequency_uprob.h"
#include "engine/estimate/pattern_count.h"
#include "engine/store/record_store.h"
#include "tests/engine/support/link_stores.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace corvane {
namespace {

// A double as the log writes it.
std::string LogText(double d) {
    // The stream keeps its default six significant digits, so a value a hair above 1 is written as
    // "1".
    std::ostringstream out;
    out << d;
    return out.str();
}

// Field 0 blocks on a phonetic code; linking fields 0 and 1 are fields 1 and 2.
class EmStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineSettings& s = testing::LinkSettings(2);
        s.fields[0].phoneticType = kPhoneticSoundex;
        for (int k = 0; k < 2; ++k) {
            s.matchParams[k].m = 0.9;
            s.matchParams[k].u = 0.5;
        }
        // Five records share S530 and three share J520, so 10 + 3 = 13 pairs agree on the blocking
        // field.
        store_ = testing::StoreOfRows(
            {
                {"S530", "SMITH", "1"},
                {"S530", "SMITH", "1"},
                {"S530", "SMITH", "2"},
                {"S530", "SMYTH", "3"},
                {"S530", "SMITH", "4"},
                {"J520", "JONES", "5"},
                {"J520", "JONES", "5"},
                {"J520", "JONAS", "6"},
            },
            StoreSide::File1);
    }
    // The limit is static, so it is put back here even when a test stops at a failed ASSERT.
    void TearDown() override { PatternTable::SetAllocationLimitForTesting(0); }

    PatternCounter DedupCounter() {
        // The count is put off until the step hands over its own table. The function holds this
        // fixture's pointer and must not outlive it.
        return [this](PatternTable& t) { CountPatternsDedup(*store_, t, Sink(&sink_)); };
    }

    // The log without the durations.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines = files_.LogLines();
        for (std::string& line : lines) {
            // Everything after the equals sign is cut, because durations vary between runs. A line
            // with "time" but no equals sign becomes empty, as npos + 1 wraps to 0.
            if (line.find("time") != std::string::npos) {
                line = line.substr(0, line.find('=') + 1);
            }
        }
        return lines;
    }

    testing::ScratchFiles files_;
    testing::RecordingSink sink_;
    std::unique_ptr<RecordStore> store_;
};

TEST_F(EmStepTest, DeduplicationEstimatesFromItsPatterns) {
    const double f0 = FrequencyUProb(*store_, 1, 1);
    const double f1 = FrequencyUProb(*store_, 2, 1);

    // what the step must come to: 99 iterations over the counted patterns, from the sent m and the frequency
    // u
    PatternTable table(2);
    // The default Sink keeps these events out of sink_, whose trace is compared below.
    CountPatternsDedup(*store_, table, Sink());
    EmState expected;
    expected.p = 0.00001;
    expected.m[0] = expected.m[1] = 0.9;
    expected.u[0] = f0;
    expected.u[1] = f1;
    RunEm(table, 99, expected);

    Log().ReopenForTesting(files_.Path("log.txt")); // only the step's lines
    const EmStepOutcome out = RunEmStep(EmRunKind::Deduplication, *store_, DedupCounter(), Sink(&sink_));
    ASSERT_EQ(out.result, EmStepResult::Done);
    EXPECT_EQ(sink_.Trace(),
              (std::vector<std::string>{"KepEvent6(106)", "KepEvent1(1,2)", "KepEvent1(2,2)"}));
    // The settings receive the estimate of m after ClampM with 0.95 and 0.99, while the returned
    // state keeps it as estimated.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(Settings().matchParams[k].m, ClampM(expected, k, 0.95, 0.99)) << k;
        EXPECT_EQ(out.state.m[k], expected.m[k]) << k;
        EXPECT_EQ(out.state.u[k], expected.u[k]) << k;
    }
    // The u put in the settings is the frequency value, raised to 0.00001 if lower, and not the u
    // that EM arrived at, which stays in out.state.
    EXPECT_EQ(Settings().matchParams[0].u, std::max(f0, 0.00001));
    EXPECT_EQ(Settings().matchParams[1].u, std::max(f1, 0.00001));
    const std::string w0 = "w-prob=" + LogText(Settings().matchParams[0].m);
    const std::string w1 = "w-prob=" + LogText(Settings().matchParams[1].m);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "num of linking fields=2", "time of the process of getting duplicate records=",
                              "computing EM done.", "getting frequency for EM step time=", "index done",
                              "index done", w0, w1, "computing EM done"}));
}

TEST_F(EmStepTest, TwoFileRunWithoutCountsEndsAtTheLowerBound) {
    const double f0 = FrequencyUProb(*store_, 1, 1);
    Settings().matchParams[1].missing[0] = "1";
    Settings().matchParams[1].missing[1] = "2";
    Settings().matchParams[1].missing[2] = "3";
    Settings().matchParams[1].missing[3] = "4";
    Settings().matchParams[1].missing[4] = "5";
    // Values 1 to 5 cover seven of the eight rows, which leaves only the 6 of the JONAS record.
    Settings().matchParams[1].numMissing = 5; // one value left: F above 1
    const EmStepOutcome out = RunEmStep(EmRunKind::TwoFile, *store_, nullptr, Sink(&sink_));
    ASSERT_EQ(out.result, EmStepResult::Done);
    EXPECT_EQ(sink_.StatusCodes(), std::vector<int>{106});
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(Settings().matchParams[k].m, 0.9) << k;
    }
    // With no counter, m stays at the 0.9 that was sent. Here u is held to at most 0.0008 and its
    // floor in the settings is 0.000001, a tenth of the floor used in deduplication.
    EXPECT_EQ(out.state.u[0], std::min(f0, 0.0008));
    EXPECT_EQ(Settings().matchParams[0].u, std::max(std::min(f0, 0.0008), 0.000001));
    EXPECT_EQ(Settings().matchParams[1].u, 0.0008);
}

TEST_F(EmStepTest, DeduplicationCapsAUOfOne) {
    // every present value of linking field 1 the same: its frequency u is 1 + 1e-12 / n
    for (std::uint32_t r = 0; r < store_->NumRecords(); ++r) {
        // Store field 2 is linking field 1, as field 0 is the blocking one.
        store_->StoreFieldValue(r, 2, "7");
    }
    RunEmStep(EmRunKind::Deduplication, *store_, DedupCounter(), Sink(&sink_));
    // The cap keeps 1 - u above zero. The log line shows the old value as 1 because the excess is
    // far below six digits.
    EXPECT_EQ(Settings().matchParams[1].u, kHighestU);
    const auto lines = files_.LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "u of linking field 1 capped at 0.999999 (was 1)"),
              lines.end());
}

TEST_F(EmStepTest, AFailedAllocationEndsTheStepNotTheProcess) {
    struct Case {
        int numFields;
        const char* line;
    };
    const Case cases[] = {
        {2, "allocation failure 1 SETTING_FILE matrix()"},  // the counts themselves
        {15, "allocation failure 2 SETTING_FILE matrix()"}, // a pattern beyond the room left
    };
    for (const Case& c : cases) {
        Log().ReopenForTesting(files_.Path("log.txt"));
        Settings().numLinkFields = c.numFields;
        PatternTable::SetAllocationLimitForTesting(1);
        // The records hold only two linking fields while a row asks for 15, so the counter adds
        // two different patterns itself instead of comparing records.
        const EmStepOutcome out = RunEmStep(
            EmRunKind::Deduplication, *store_,
            [](PatternTable& t) {
                t.Add(1);
                t.Add(2);
            },
            Sink(&sink_));
        EXPECT_EQ(out.result, EmStepResult::OutOfMemory);
        EXPECT_EQ(files_.LogLines().back(), c.line);
        // A failed step must leave m and u as SetUp sent them. The second row depends on this too,
        // since the fixture is not rebuilt between rows.
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(Settings().matchParams[k].m, 0.9);
            EXPECT_EQ(Settings().matchParams[k].u, 0.5);
        }
    }
}

} // namespace
} // namespace corvane
