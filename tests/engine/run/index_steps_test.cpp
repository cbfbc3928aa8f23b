#include "engine/run/run_steps.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

// What the steps leave in a store for field f: its sort order, blocks and value counts.
std::string IndexesOf(const RecordStore& store, std::uint32_t f) {
    std::string text = "field " + std::to_string(f) + ":";
    for (std::int32_t b = 0; b < store.BlockCount(f); ++b) {
        const BlockEntry e = store.Field(f).blocks[b];
        text += " [" + std::string(e.key) + "]";
        for (std::int32_t p = e.end - e.count; p < e.end; ++p) {
            text += ' ';
            text += std::to_string(store.SortedRecord(f, p));
        }
    }
    for (const auto& e : store.Field(f).valueFrequencies) {
        text += ' ';
        text += e.value;
        text += '=';
        text += std::to_string(e.count);
    }
    return text;
}

// `n` fields of 6 bytes, each but field 2 a blocking field.
std::array<FieldDesc, kMaxFields> SixByteFields(int n) {
    std::array<FieldDesc, kMaxFields> fields;
    for (int f = 0; f < n; ++f) {
        fields[static_cast<std::size_t>(f)].len = 6;
        fields[static_cast<std::size_t>(f)].blocking = f != 2 ? 1 : 0;
    }
    return fields;
}

// Everything the steps leave in a store, field by field.
std::vector<std::string> Indexes(const RecordStore& store) {
    std::vector<std::string> out;
    for (std::uint32_t f = 0; f < store.NumFields(); ++f) {
        out.push_back(IndexesOf(store, f));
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
        RecordStore store(3000, 4, SixByteFields(4).data(), StoreSide::File1);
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

// A thread beside Build that waits for one block index finds it whole while Build goes on, and one that waits
// for a field with no block index queued does not wait.
TEST(IndexStepsTest, WaitForBlockIndexReturnsOnceThatIndexIsBuilt) {
    testing::ScratchFiles files;
    ResetSettingsForTesting();
    Log().ReopenForTesting(files.Path("log.txt"));
    const std::array<FieldDesc, kMaxFields> fields = SixByteFields(3);
    const auto fill = [](RecordStore& store) {
        for (std::uint32_t r = 0; r < store.NumRecords(); ++r) {
            for (std::uint32_t f = 0; f < 3; ++f) {
                store.StoreFieldValue(r, f, std::to_string(r * (f + 5) % (900 + 70 * f)));
            }
        }
        return store.InitSortIndexes();
    };
    RecordStore expected(70'000, 3, fields.data(), StoreSide::File1);
    ASSERT_TRUE(fill(expected));
    expected.BuildBlockIndex(0);
    const std::string expectedIndex = IndexesOf(expected, 0);

    for (int round = 0; round < 3; ++round) {
        RecordStore store(70'000, 3, fields.data(), StoreSide::File1);
        ASSERT_TRUE(fill(store));
        IndexSteps steps(store);
        steps.BlockIndex(0);
        steps.BlockIndex(1);
        steps.ValueCounts(2);
        std::future<void> built = std::async(std::launch::async, [&steps] { steps.Build(); });
        EXPECT_TRUE(steps.WaitForBlockIndex(2)); // none queued
        EXPECT_TRUE(steps.WaitForBlockIndex(0));
        EXPECT_EQ(IndexesOf(store, 0), expectedIndex) << round; // the other fields are still being built
        built.get();
    }
}

} // namespace
} // namespace corvane
