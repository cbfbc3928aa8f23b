/*
 * Exercises the record store from the layout of its slots up to the indexes, counts and copies
 * built over them. Tests fill fields_ first, because the constructor sizes the records from it,
 * then store values and only then build what they read back: sort indexes before block indexes,
 * and those before clustered copies. Settings, the error code and the allocation limit live
 * outside the store, so the fixture resets settings before a test and the limit after it.
 */
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "engine/store/value_counts.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSettingsForTesting(); }
    // The limit outlasts the stores of a test, so one left in place would fail the allocations of
    // whichever test runs next.
    void TearDown() override { SetStoreAllocationLimitForTesting(0); }

    // A store whose field 0 is a blocking field of width 8 holding `keys`, indexed.
    std::unique_ptr<RecordStore> Indexed(const std::vector<std::string>& keys, int width = 8) {
        fields_[0].len = width;
        fields_[0].blocking = 1;
        auto store = std::make_unique<RecordStore>(static_cast<std::uint32_t>(keys.size()), 1, fields_,
                                                   StoreSide::File1);
        for (size_t r = 0; r < keys.size(); ++r) {
            store->StoreFieldValue(static_cast<std::uint32_t>(r), 0, keys[r]);
        }
        // Must come before BuildBlockIndex, which does nothing for a field without a sort index.
        store->InitSortIndexes();
        store->BuildBlockIndex(0);
        return store;
    }

    // Renders each block as {key,count,end}. The end is one past the block's last position in the
    // sort index, so {b,2,3} covers positions 1 and 2, and BlockStart has to agree with end minus
    // count.
    static std::vector<std::string> Blocks(const RecordStore& store, std::uint32_t f) {
        std::vector<std::string> out;
        const BlockList& blocks = store.Field(f).blocks;
        for (std::int32_t b = 0; b < blocks.size(); ++b) {
            const BlockEntry e = blocks[b];
            const std::string key(e.key);
            out.push_back("{" + key + "," + std::to_string(e.count) + "," + std::to_string(e.end) + "}");
            EXPECT_EQ(store.BlockStart(b, f), e.end - e.count);
        }
        return out;
    }

    testing::ScratchFiles files_;
    FieldDesc fields_[kMaxFields];
};

TEST_F(RecordStoreTest, SlotsFollowTheWidthsOfTheChosenFile) {
    fields_[0].len = 3;
    fields_[0].len0 = 1;
    fields_[1].len = 5;
    fields_[1].len0 = 2;
    fields_[1].pos = 7;
    fields_[1].pos0 = 9;
    fields_[1].valueSpecific = 1;
    RecordStore file1(2, 2, fields_, StoreSide::File1);
    RecordStore file2(2, 2, fields_, StoreSide::File2);
    // Each field takes two bytes beyond its width, one of them the length byte: 3 + 5 + 4 = 12
    // with the widths of file 1, 1 + 2 + 4 = 7 with those of file 2.
    EXPECT_EQ(file1.RecordSize(), 12u); // a length byte per field, then the slots
    EXPECT_EQ(file2.RecordSize(), 7u);
    EXPECT_EQ(file1.Field(1).pos, 7);
    EXPECT_EQ(file2.Field(1).pos, 9);
    EXPECT_EQ(file1.Field(1).valueSpecific, 1);

    file1.StoreFieldValue(1, 0, "abcdef"); // cut to the width
    file1.StoreFieldValue(1, 1, "xy");
    // Records and fields count from 0, so record 2 and field 2 are each one past the end, and such
    // writes are dropped.
    file1.StoreFieldValue(2, 0, "past the end");
    file1.StoreFieldValue(0, 2, "no such field");
    EXPECT_EQ(file1.FieldValue(1, 0), "abc");
    EXPECT_EQ(file1.FieldValue(1, 1), "xy");
    EXPECT_EQ(file1.FieldValue(0, 0), ""); // never written
    EXPECT_EQ(file1.FieldValue(0, 1), "");
    EXPECT_EQ(file1.FieldValue(2, 0), "");
    file1.StoreFieldValue(1, 1, "z"); // a rewrite leaves nothing of the longer text
    EXPECT_EQ(file1.FieldValue(1, 1), "z");
}

TEST_F(RecordStoreTest, ValuesKeepTheirLengthsAndClusteredCopiesFollowTheSortOrder) {
    fields_[0].len = 300; // wider than a one-byte length
    fields_[1].len = 3;
    fields_[1].blocking = 1;
    RecordStore store(3, 2, fields_, StoreSide::File1);
    // 299 needs more than one byte: a length kept in 8 bits would wrap to 43.
    const std::string wide(299, 'w');
    store.StoreFieldValue(0, 0, wide);
    // The explicit size of 5 carries the bytes behind the NUL into the call; a plain literal would
    // already end at the NUL and leave the store nothing to cut.
    store.StoreFieldValue(1, 0, std::string_view("ab\0cd", 5)); // a NUL ends the value
    store.StoreFieldValue(2, 0, std::string(400, 'x'));
    const char* keys[] = {"c", "a", "b"};
    for (std::uint32_t r = 0; r < 3; ++r) {
        store.StoreFieldValue(r, 1, keys[r]);
    }
    EXPECT_EQ(store.FieldValue(0, 0), wide);
    EXPECT_EQ(store.FieldValue(1, 0), "ab");
    EXPECT_EQ(store.FieldValue(2, 0), std::string(300, 'x'));

    ASSERT_TRUE(store.InitSortIndexes());
    store.BuildBlockIndex(1);
    EXPECT_EQ(store.ClusteredRecords(0), nullptr); // no block index
    ASSERT_TRUE(store.ClusterRecords(1));
    const char* clustered = store.ClusteredRecords(1);
    ASSERT_NE(clustered, nullptr);
    // The keys c, a, b sort as records 1, 2, 0, so the copy at position 0 is record 1 with key a.
    // Copies lie back to back, RecordSize() bytes apart, and hold whole records, which is why
    // field 0 can be read from them too.
    for (std::int32_t p = 0; p < 3; ++p) {
        const auto r = static_cast<std::uint32_t>(store.SortedRecord(1, p));
        const char* copy = clustered + static_cast<std::size_t>(p) * store.RecordSize();
        EXPECT_EQ(store.ValueIn(copy, 0), store.FieldValue(r, 0));
        EXPECT_EQ(store.ValueIn(copy, 1), std::string(1, static_cast<char>('a' + p)));
    }
    store.StoreFieldValue(0, 1, "d"); // a changed slot makes the copy stale: it is dropped
    EXPECT_EQ(store.ClusteredRecords(1), nullptr);

    fields_[0].len = 70000; // wider than a two-byte length
    RecordStore wider(2, 2, fields_, StoreSide::File1);
    // 66000 would wrap to 464 in a 16-bit length.
    wider.StoreFieldValue(1, 0, std::string(66000, 'v'));
    wider.StoreFieldValue(1, 1, "abc");
    EXPECT_EQ(wider.FieldValue(1, 0), std::string(66000, 'v'));
    EXPECT_EQ(wider.FieldValue(1, 1), "abc");
    EXPECT_EQ(wider.FieldValue(0, 0), "");
}

TEST_F(RecordStoreTest, BlocksGroupEqualKeysInByteOrder) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::string> blocks;
    };
    // For b, a, b the one a takes position 0 and ends at 1, then the two b take positions 1 and 2
    // and end at 3. Bytes are compared, so capitals come before small letters and a prefix before
    // the longer key, and empty keys form a block at the front.
    const Case cases[] = {
        {{"b", "a", "b"}, {"{a,1,1}", "{b,2,3}"}},
        {{"c", "b", "a", "c", "b", "a"}, {"{a,2,2}", "{b,2,4}", "{c,2,6}"}},
        {{"smith", "Smith", "Smit", ""}, {"{,1,1}", "{Smit,1,2}", "{Smith,1,3}", "{smith,1,4}"}},
        {{"k", "k", "k", "k"}, {"{k,4,4}"}},
        {{"only"}, {"{only,1,1}"}},
        {{"Ann", "", "Anna", ""}, {"{,2,2}", "{Ann,1,3}", "{Anna,1,4}"}},
    };
    for (const Case& c : cases) {
        auto store = Indexed(c.keys);
        EXPECT_EQ(Blocks(*store, 0), c.blocks);
        EXPECT_EQ(store->BlockCount(0), static_cast<std::int32_t>(c.blocks.size()));
    }
}

TEST_F(RecordStoreTest, FindBlockSearchesTheBlockList) {
    EXPECT_EQ(FindBlock("a", BlockList(), 0, -1), -1);
    auto one = Indexed({"solo"});
    EXPECT_EQ(FindBlock("solo", one->Field(0).blocks, 0, 0), 0);
    EXPECT_EQ(FindBlock("sol", one->Field(0).blocks, 0, 0), -1);
    auto many = Indexed({"d", "b", "f", "a", "c", "e", "b", ""});
    const BlockList& blocks = many->Field(0).blocks;
    // Eight records give seven blocks, as b occurs twice. With the keys listed in byte order, a
    // key's place in the list is its block number.
    const std::vector<std::string> keys = {"", "a", "b", "c", "d", "e", "f"};
    for (std::int32_t b = 0; b < static_cast<std::int32_t>(keys.size()); ++b) {
        EXPECT_EQ(FindBlock(keys[b], blocks, 0, blocks.size() - 1), b);
    }
    EXPECT_EQ(FindBlock("B", blocks, 0, blocks.size() - 1), -1);
    EXPECT_EQ(FindBlock("g", blocks, 0, blocks.size() - 1), -1);

    // Keys sharing their first 8 bytes, and probes that end inside them or hold a NUL.
    auto longer = Indexed({"ABCDEFGHJ", "ABCDEFGH", "ABCDEFGHI", "ABC", "ABCDEFGHIJ"}, 12);
    const BlockList& shared = longer->Field(0).blocks;
    const std::int32_t last = shared.size() - 1;
    EXPECT_EQ(FindBlock("ABC", shared, 0, last), 0);
    EXPECT_EQ(FindBlock("ABCDEFGH", shared, 0, last), 1);
    EXPECT_EQ(FindBlock("ABCDEFGHI", shared, 0, last), 2);
    EXPECT_EQ(FindBlock("ABCDEFGHIJ", shared, 0, last), 3);
    EXPECT_EQ(FindBlock("ABCDEFGHJ", shared, 0, last), 4);
    EXPECT_EQ(FindBlock("ABCDEFGHK", shared, 0, last), -1);
    EXPECT_EQ(FindBlock("ABCD", shared, 0, last), -1);
    // Filled up with zero bytes to eight, ABC and this probe would look alike, so only their
    // lengths, 3 and 4, tell them apart.
    EXPECT_EQ(FindBlock(std::string_view("ABC\0", 4), shared, 0, last), -1);
    EXPECT_EQ(FindBlock("ABCDEFGHJ", shared, 0, 3), -1); // outside the range searched
}

TEST_F(RecordStoreTest, SortIndexesOnlyForBlockingFields) {
    fields_[0].len = fields_[1].len = fields_[2].len = 2;
    fields_[0].blocking = 1;
    fields_[2].blocking = 7; // only 1 counts as set
    RecordStore store(3, 3, fields_, StoreSide::File1);
    EXPECT_TRUE(store.InitSortIndexes());
    EXPECT_NE(store.Field(0).sortIndex, nullptr);
    EXPECT_EQ(store.Field(1).sortIndex, nullptr);
    EXPECT_EQ(store.Field(2).sortIndex, nullptr);
    store.BuildBlockIndex(1); // no index: nothing happens
    EXPECT_EQ(store.BlockCount(1), 0);
    EXPECT_EQ(files_.LogLines(), std::vector<std::string>{"init index done"});
}

TEST_F(RecordStoreTest, ValueFrequenciesCountRecordsPerValueAndKeepTheirOwnCopy) {
    fields_[0].len = 4;
    RecordStore store(4, 1, fields_, StoreSide::File1);
    for (std::uint32_t r = 0; r < 4; ++r) {
        store.StoreFieldValue(r, 0, r == 1 ? "y" : "x");
    }
    store.StoreFieldValue(3, 0, "");
    store.ComputeValueFrequencies(0);
    const ValueFrequencies& table = store.Field(0).valueFrequencies;
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(*table.Find("x"), 2);
    EXPECT_EQ(*table.Find("y"), 1);
    EXPECT_EQ(*table.Find(""), 1);
    EXPECT_EQ(table.Find("X"), nullptr);

    // Counted from the records as read: a later rewrite does not reach the table...
    store.StoreFieldValue(0, 0, "z");
    store.StoreFieldValue(1, 0, "z");
    EXPECT_EQ(*table.Find("x"), 2);
    // ...until it is counted again: new counts win, values no longer present keep theirs.
    store.ComputeValueFrequencies(0);
    // The records now read z, z, x and empty. So z enters with 2, x falls from 2 to 1, and y keeps
    // its old 1 though no record holds it.
    EXPECT_EQ(*table.Find("z"), 2);
    EXPECT_EQ(*table.Find("x"), 1);
    EXPECT_EQ(*table.Find("y"), 1);
    std::vector<std::string> order;
    for (const auto& e : table) {
        order.push_back(std::string(e.value));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"", "x", "y", "z"}));
    EXPECT_EQ(files_.LogLines(), (std::vector<std::string>{"compute freqency 0", "compute freqency 0"}));

    // Many values: each found with its own count, near misses not at all.
    RecordStore big(3000, 1, fields_, StoreSide::File1);
    for (std::uint32_t r = 0; r < 3000; ++r) {
        big.StoreFieldValue(r, 0, std::to_string(r % 1000));
    }
    big.ComputeValueFrequencies(0);
    for (int v = 0; v < 1000; ++v) {
        const std::int32_t* count = big.Field(0).valueFrequencies.Find(std::to_string(v));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(*count, 3);
        EXPECT_EQ(big.Field(0).valueFrequencies.Find(std::to_string(v) + "x"), nullptr);
    }
}

// Counted on threads, each share sorted apart and ranges of values merged out of every share: the counts of
// one thread, whether a value is held by most records, by one, or shares its first 8 bytes with others. With
// enough distinct values the table's hash index is built on the threads too: every value is found.
TEST_F(RecordStoreTest, ValueFrequenciesCountedOnThreadsAreThoseOfOneThread) {
    // The longest values made below have 11 bytes, so none is cut and the counts expected from the
    // uncut texts hold.
    fields_[0].len = 12;
    const std::uint32_t n = kThreadedCountRecords + 4321;
    std::vector<std::string> values;
    std::map<std::string, std::int32_t> expected;
    std::mt19937 rng(11);
    for (std::uint32_t r = 0; r < n; ++r) {
        const std::uint32_t pick = rng() % 10;
        const std::string v = pick < 4   ? "SMITH"
                              : pick < 5 ? ""
                              : pick < 7 ? "ABCDEFGH" + std::to_string(rng() % 300)
                                         : std::to_string(rng());
        values.push_back(v);
        ++expected[v];
    }
    // Stops the test if the mix no longer yields more than 16384 distinct values, since it relies
    // on many of them to reach the threaded build of the hash index.
    ASSERT_GT(expected.size(), std::size_t{1} << 14);
    for (const unsigned threads : {1U, 3U, 8U}) {
        RecordStore store(n, 1, fields_, StoreSide::File1);
        for (std::uint32_t r = 0; r < n; ++r) {
            store.StoreFieldValue(r, 0, values[r]);
        }
        WorkerPool pool(threads);
        // counted twice: the second count is merged with the first
        for (int pass = 0; pass < 2; ++pass) {
            // A recount replaces the count of a value instead of adding to it, so both passes must
            // match the same expected numbers.
            store.ComputeValueFrequencies(0, &pool);
            const ValueFrequencies& table = store.Field(0).valueFrequencies;
            std::map<std::string, std::int32_t> counted;
            std::string previous;
            for (const auto& e : table) {
                // Strictly ascending order also rules out a value listed twice, which the map
                // would hide by overwriting. The first entry is exempt because the empty text is
                // not greater than the initial empty previous.
                EXPECT_TRUE(counted.empty() || previous < e.value) << threads << " threads: out of order";
                previous = std::string(e.value);
                counted[previous] = e.count;
            }
            EXPECT_EQ(counted, expected) << threads << " threads";
            for (const auto& [value, count] : expected) {
                const std::int32_t* found = table.Find(value);
                ASSERT_NE(found, nullptr) << value;
                EXPECT_EQ(*found, count) << value;
            }
            EXPECT_EQ(table.Find("SMITHS"), nullptr);
        }
    }
}

TEST_F(RecordStoreTest, FailedAllocationsAreReportedAndLeaveNothingToWrite) {
    fields_[0].len = 9;
    fields_[0].blocking = 1;
    fields_[1].len = 9;
    fields_[1].blocking = 1;
    SetStoreAllocationLimitForTesting(1000);
    {
        // 1000 records of two 9-byte fields far exceed 1000 bytes. The failed store reports no
        // records, so the write below falls outside it and is dropped.
        RecordStore store(1000, 2, fields_, StoreSide::File2);
        EXPECT_TRUE(store.Failed());
        EXPECT_EQ(store.NumRecords(), 0u);
        EXPECT_EQ(RunErrorCode, 202);
        store.StoreFieldValue(0, 0, "ignored");
        EXPECT_EQ(store.FieldValue(0, 0), "");
    }
    RecordStore file1(1000, 2, fields_, StoreSide::File1);
    EXPECT_TRUE(file1.Failed());
    EXPECT_EQ(RunErrorCode, 201);

    // The records fit, the sort indexes (4 bytes a record each) do not.
    SetStoreAllocationLimitForTesting(24000);
    // The failure above left 201 here, the very code expected below; without the reset the last
    // check on it would prove nothing.
    RunErrorCode = 0;
    RecordStore store(1000, 2, fields_, StoreSide::File1);
    ASSERT_FALSE(store.Failed());
    // One byte short of the 4000 that an index over 1000 records takes. The limit is lowered only
    // after the records have been allocated.
    SetStoreAllocationLimitForTesting(3999);
    EXPECT_FALSE(store.InitSortIndexes());
    EXPECT_EQ(store.Field(0).sortIndex, nullptr);
    EXPECT_EQ(store.Field(1).sortIndex, nullptr);
    EXPECT_EQ(RunErrorCode, 201);
    // Two failed constructors and one failed InitSortIndexes give three messages: the last reports
    // once for both fields, and still logs that it is done.
    EXPECT_EQ(files_.LogLines(), (std::vector<std::string>{"Insufficient memory!", "Insufficient memory!",
                                                           "Insufficient memory!", "init index done"}));
}

TEST_F(RecordStoreTest, AnOversizedRecordIsAnAllocationFailureNotAnOverflow) {
    fields_[0].len = 0x7fffffff;
    fields_[1].len = 0x7fffffff;
    fields_[2].len = 0x7fffffff;
    // The three widths add up to 6442450941, which wraps to 2147483645 in 32 bits. A size summed
    // that narrowly could pass for a block that fits, while slots reach far beyond it.
    RecordStore store(4, 3, fields_, StoreSide::File1);
    EXPECT_TRUE(store.Failed());
    EXPECT_EQ(RunErrorCode, 201);
}

} // namespace
} // namespace corvane
