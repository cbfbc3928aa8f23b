#include "engine/run/run_steps.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

// Everything the steps leave in a store: each field's sort order, blocks and value counts.
std::vector<std::string> Indexes(const RecordStore& store) {
    std::vector<std::string> out;
    for (std::uint32_t f = 0; f < store.NumFields(); ++f) {
        std::string text = "field " + std::to_string(f) + ":";
        for (std::int32_t b = 0; b < store.BlockCount(f); ++b) {
            const BlockEntry e = store.Field(f).blocks[b];
            text += " [" + std::string(e.key) + "]";
            for (std::int32_t p = e.end - e.count; p < e.end; ++p) {
                text += " " + std::to_string(store.SortedRecord(f, p));
            }
        }
        for (const auto& e : store.Field(f).valueFrequencies) {
            text += " " + std::string(e.value) + "=" + std::to_string(e.count);
        }
        out.push_back(text);
    }
    return out;
}

// Indexes built on several threads at once are those built one after the other, with the log lines in the
// order of the queued steps.
TEST(IndexStepsTest, ThreadsGiveTheIndexesAndLogLinesOfOneThread) {
    testing::ScratchFiles files;
    const std::optional<std::string> saved = std::getenv("VELTRO_THREADS")
                                                 ? std::optional<std::string>(std::getenv("VELTRO_THREADS"))
                                                 : std::nullopt;
    std::vector<std::vector<std::string>> indexes, logs;
    for (const char* threads : {"1", "4"}) {
        setenv("VELTRO_THREADS", threads, 1);
        ResetSettingsForTesting();
        Log().ReopenForTesting(files.Path("log.txt"));
        FieldDesc fields[kMaxFields];
        for (int f = 0; f < 4; ++f) {
            fields[f].len = 6;
            fields[f].blocking = f != 2 ? 1 : 0;
        }
        RecordStore store(3000, 4, fields, StoreSide::File1);
        for (std::uint32_t r = 0; r < 3000; ++r) {
            for (std::uint32_t f = 0; f < 4; ++f) {
                store.StoreFieldValue(r, f,
                                      r % (7 + f) == 0 ? "" : std::to_string(r * (f + 3) % (50 + 40 * f)));
            }
        }
        ASSERT_TRUE(store.InitSortIndexes());
        IndexSteps steps(store);
        for (int f = 0; f < 4; ++f) {
            steps.Line("field ", f);
            if (f != 2) {
                steps.BlockIndex(static_cast<std::uint32_t>(f));
            }
            if (f != 1) {
                steps.ValueCounts(static_cast<std::uint32_t>(f));
            }
        }
        steps.TimeLine("took ");
        steps.Run();
        indexes.push_back(Indexes(store));
        logs.push_back(files.LogLines());
    }
    if (saved) {
        setenv("VELTRO_THREADS", saved->c_str(), 1);
    } else {
        unsetenv("VELTRO_THREADS");
    }
    EXPECT_EQ(indexes[0], indexes[1]);
    ASSERT_EQ(logs[0].size(), 12u);
    EXPECT_EQ(std::vector<std::string>(logs[0].begin(), logs[0].end() - 1),
              (std::vector<std::string>{"init index done", "field 0", "indexing start", "compute freqency 0",
                                        "field 1", "indexing start", "field 2", "compute freqency 2",
                                        "field 3", "indexing start", "compute freqency 3"}));
    EXPECT_EQ(logs[0].back().rfind("took ", 0), 0u);
    logs[0].pop_back();
    logs[1].pop_back();
    EXPECT_EQ(logs[0], logs[1]);
}

} // namespace
} // namespace corvane
