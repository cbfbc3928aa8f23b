/*
 * Checks the counting of comparison patterns, the table that the EM estimate reads. Pairs of
 * records sharing a block value are compared field by field, and each pair adds one to a base-3
 * pattern with field 0 as the lowest digit. Deduplication pairs the records within each block of
 * one store; linkage pairs the blocks of two stores, either whole or with file-2 records streamed
 * through a LinkPatternCounter. Expected counts are written out by hand or come from direct walks
 * over all pairs. The threaded fixture then repeats the counts with other thread counts and
 * compares tables, events, log lines and failures.
 */
#include "engine/compare/missing_values.h"
#include "engine/estimate/pattern_count.h"
#include "engine/store/record_store.h"
#include "tests/engine/support/link_stores.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using testing::Rows;

// Field 0 blocks; linking fields 0 and 1 are fields 1 and 2, the second a birth date.
class PatternCountTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineSettings& s = testing::LinkSettings(2);
        s.fields[2].role = kRoleBirthDate;
        s.matchParams[0].missing[0] = "UNK";
        s.matchParams[0].numMissing = 1;
        s.matchParams[0].missing0[0] = "?";
        s.matchParams[0].numMissing0 = 1;
        // The linking field with the birth date role has its own missing value for each file, and
        // no count of missing values is set for it here.
        s.matchParams[1].missing[0] = "99999999";
        s.matchParams[1].missing0[0] = "00000000";
    }

    static std::unique_ptr<RecordStore> Store(const Rows& rows, StoreSide side) {
        return testing::StoreOfRows(rows, side);
    }

    static std::vector<std::pair<std::uint32_t, std::int64_t>> Seen(const PatternTable& t) {
        return t.SeenPatterns();
    }

    testing::ScratchFiles files_;
    testing::RecordingSink sink_;
};

TEST_F(PatternCountTest, MissingTestsOfTheLinkageCount) {
    struct Case {
        int k;
        const char* value;
        bool missing1;
        bool missing2;
    };
    // Each file has its own missing test: UNK is missing in file 1 only and ? in file 2 only,
    // while an empty value is missing in both. For the birth date the first two characters decide:
    // 99 and 99010203 are missing in file 1, but a lone 9 is not.
    const Case cases[] = {
        {0, "", true, true},    {0, "UNK", true, false},      {0, "unk", false, false},
        {0, "?", false, true},  {0, "SMITH", false, false},   {1, "", true, true},
        {1, "99", true, false}, {1, "99999999", true, false}, {1, "99010203", true, false},
        {1, "9", false, false}, {1, "00000000", false, true}, {1, "20010203", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMissingInPattern1(c.k, c.value), c.missing1) << c.k << " " << c.value;
        EXPECT_EQ(IsMissingInPattern2(c.k, c.value), c.missing2) << c.k << " " << c.value;
    }
    // an unset missing value matches no value
    Settings().matchParams[1].missing[0].clear();
    EXPECT_FALSE(IsMissingInPattern1(1, "20010203"));
}

TEST_F(PatternCountTest, DeduplicationCountsThePairsOfEachBlock) {
    const Rows rows = {
        {"A", "SMITH", "20010101"},
        {"B", "JONES", "20010101"}, // a block of one each
        {"C", "SMITH", "20010101"},
        {"C", "SMITH", "99999999"}, // agree, missing: 2
        {"C", "Smith", "20010101"}, // case counts: disagree
        {"D", "", ""},              // both missing: pattern 0
        {"D", "UNK", "19990101"},
    };
    Settings().dateMissingValue = "99999999"; // the deduplication tests as the scorers do
    auto store = Store(rows, StoreSide::File1);
    PatternTable table(2);
    CountPatternsDedup(*store, table, Sink(&sink_));
    // block C: (0,1) agree+missing 2, (0,2) disagree+agree 7, (1,2) disagree+missing 1; block D: 0
    const std::vector<std::pair<std::uint32_t, std::int64_t>> expected = {{0, 1}, {1, 1}, {2, 1}, {7, 1}};
    EXPECT_EQ(Seen(table), expected);
    // Every block sends its event, the blocks of a single record too, although A and B add no
    // pair.
    EXPECT_EQ(sink_.Trace(), (std::vector<std::string>{"KepEvent1(1,4)", "KepEvent1(2,4)", "KepEvent1(3,4)",
                                                       "KepEvent1(4,4)"}));
    EXPECT_EQ(files_.LogLines().back(), "computing EM done.");
}

TEST_F(PatternCountTest, StoreWithoutBlocksCountsNothing) {
    // Without a blocking field there are no blocks, so even two equal records form no pair, and
    // neither count sends an event.
    Settings().fields[0].blocking = 0;
    auto store = Store({{"C", "X", "1"}, {"C", "X", "1"}}, StoreSide::File1);
    PatternTable table(2);
    CountPatternsDedup(*store, table, Sink(&sink_));
    CountPatternsLink(*store, *store, table, Sink(&sink_));
    EXPECT_TRUE(Seen(table).empty());
    EXPECT_TRUE(sink_.calls.empty());
}

TEST_F(PatternCountTest, LinkageCountsPairsAcrossMatchingBlocks) {
    auto file1 = Store({{"A", "SMITH", "20010101"}, {"C", "SMITH", "20010101"}, {"C", "JONES", "99000000"}},
                       StoreSide::File1);
    auto file2 = Store({{"C", "SMITH", "00010101"}, {"C", "?", "20010101"}, {"E", "SMITH", "20010101"}},
                       StoreSide::File2);
    PatternTable table(2);
    CountPatternsLink(*file1, *file2, table, Sink(&sink_));
    // block A has no partner; C: (SMITH, SMITH/00..) 2, (SMITH, ?) 6, (JONES, SMITH/00..) 1, (JONES, ?) 0
    const std::vector<std::pair<std::uint32_t, std::int64_t>> expected = {{0, 1}, {1, 1}, {2, 1}, {6, 1}};
    EXPECT_EQ(Seen(table), expected);
    // The events go by blocks and not by pairs: two come, although C is the only value that both
    // files hold.
    EXPECT_EQ(sink_.Trace(), (std::vector<std::string>{"KepEvent3(1,2)", "KepEvent3(2,2)"}));
}

// The pattern of every pair of a file-1 and a file-2 record sharing a field-0 value, values compared byte for
// byte.
std::map<std::uint32_t, std::int64_t> DirectLinkCount(const RecordStore& file1, const RecordStore& file2,
                                                      int numFields) {
    // The map keeps its keys in ascending order, the order in which SeenPatterns lists the table,
    // so the two can be compared as plain lists.
    std::map<std::uint32_t, std::int64_t> direct;
    for (std::uint32_t r1 = 0; r1 < file1.NumRecords(); ++r1) {
        for (std::uint32_t r2 = 0; r2 < file2.NumRecords(); ++r2) {
            // An empty field-0 value is compared like any other, so records with an empty key in
            // both files count as sharing a block.
            if (file1.FieldValue(r1, 0) != file2.FieldValue(r2, 0)) {
                continue;
            }
            std::uint32_t pattern = 0;
            for (int k = 0; k < numFields; ++k) {
                const auto v1 = file1.FieldValue(r1, 1 + static_cast<std::uint32_t>(k));
                const auto v2 = file2.FieldValue(r2, 1 + static_cast<std::uint32_t>(k));
                if (!IsMissingInPattern1(k, v1) && !IsMissingInPattern2(k, v2)) {
                    // A missing value on either side leaves the digit at 0. Agreement on field 0
                    // and disagreement on field 1 give 2 * 1 + 1 * 3 = 5.
                    pattern += (v1 == v2 ? kCodeAgree : kCodeDisagree) * kPowersOf3[k];
                }
            }
            ++direct[pattern];
        }
    }
    return direct;
}

// Both linkage counts against a direct walk, with values that share their first 8 bytes, values of exactly 8
// bytes and values file 1 does not hold.
TEST_F(PatternCountTest, LinkageCountsEqualADirectWalk) {
    std::mt19937 rng(11);
    const char* keys[] = {"", "A", "B", "C", "D"};
    const char* names1[] = {"", "UNK", "?", "SMITH", "JONES", "Smith", "SMITHSON", "SMITHSONA", "SMITHSONB"};
    const char* names2[] = {"", "UNK", "?", "SMITH", "JONES", "SMITHSONA", "SMITHSONC", "SMITHSO", "BROWN"};
    const char* dates[] = {"", "99999999", "00000000", "20010101", "20010102", "9"};
    // The moduli 5, 9 and 6 are the lengths of the key, name and date arrays and must change with
    // them; names1 and names2 have to stay equally long. The braces fix the order of the three
    // draws, so a seed always gives the same rows.
    auto randomRows = [&](int n, const char* const* names) {
        Rows rows;
        for (int i = 0; i < n; ++i) {
            rows.push_back({keys[rng() % 5], names[rng() % 9], dates[rng() % 6]});
        }
        return rows;
    };
    for (int trial = 0; trial < 20; ++trial) {
        const Rows rows1 = randomRows(1 + static_cast<int>(rng() % 40), names1);
        const Rows rows2 = randomRows(1 + static_cast<int>(rng() % 40), names2);
        auto file1 = Store(rows1, StoreSide::File1);
        auto file2 = Store(rows2, StoreSide::File2);
        const std::map<std::uint32_t, std::int64_t> direct = DirectLinkCount(*file1, *file2, 2);
        const std::vector<std::pair<std::uint32_t, std::int64_t>> expected(direct.begin(), direct.end());

        PatternTable whole(2);
        CountPatternsLink(*file1, *file2, whole, Sink());
        EXPECT_EQ(Seen(whole), expected) << "trial " << trial;

        PatternTable streamed(2);
        LinkPatternCounter counter(*file1, streamed);
        for (const auto& row : rows2) {
            // The one-record store is gone at the end of this turn, while the record may be
            // counted only at a later Finish. Whatever Add needs of it must therefore be taken
            // over during the call.
            auto holder = Store({row}, StoreSide::File2);
            counter.Add(*holder, 0);
            if (rng() % 8 == 0) {
                counter.Finish(); // a batch ends early; the next one goes on counting
            }
        }
        // Records added since the last early Finish may still be waiting, so the table is read
        // only after this call.
        counter.Finish();
        EXPECT_EQ(Seen(streamed), expected) << "trial " << trial;
    }
}

// Blocks of many records against many file-2 records: values that many records share or that few do, missing
// values, values file 1 does not hold and values sharing their first 8 or 9 bytes, in batches of all sizes.
TEST_F(PatternCountTest, LargeBlocksCountAsADirectWalk) {
    std::mt19937 rng(13);
    const char* names[] = {"",          "UNK",       "?",          "SMITH",     "SMITHSON",
                           "SMITHSONA", "SMITHSONB", "SMITHSONIA", "SMITHSONIB"};
    for (int trial = 0; trial < 8; ++trial) {
        // few distinct names in even trials, many in odd ones; ever more distinct dates
        const auto row = [&](bool file1) {
            std::string name = names[rng() % 9];
            // In odd trials about two thirds of the names come from N0 to N149, so that few
            // records share one. Even trials keep to the nine names above.
            if (trial % 2 == 1 && rng() % 3 != 0) {
                name = "N" + std::to_string(rng() % 150);
            }
            // The number of distinct dates grows with the trial, from 2 in trial 0 to 2 + 40 * 7 =
            // 282 in trial 7.
            std::string date = std::to_string(20010000 + rng() % (2 + 40 * static_cast<unsigned>(trial)));
            if (rng() % 10 == 0) {
                // Half of the missing dates are empty and half hold the missing value of the row's
                // own file; the other file's value would count as present.
                date = rng() % 2 == 0 ? "" : file1 ? "99999999" : "00000000";
            }
            // About 82 in 100 rows get key A (7/8 * 15/16), so one block is far larger than the
            // other two.
            const char* key = rng() % 8 == 0 ? "B" : rng() % 16 == 0 ? "C" : "A";
            return std::vector<std::string>{key, name, date};
        };
        Rows rows1;
        Rows rows2;
        for (int i = 0; i < 150 + 50 * trial; ++i) {
            rows1.push_back(row(true));
        }
        for (int i = 0; i < 200; ++i) {
            rows2.push_back(row(false));
        }
        auto file1 = Store(rows1, StoreSide::File1);
        auto file2 = Store(rows2, StoreSide::File2);
        const std::map<std::uint32_t, std::int64_t> direct = DirectLinkCount(*file1, *file2, 2);
        const std::vector<std::pair<std::uint32_t, std::int64_t>> expected(direct.begin(), direct.end());

        PatternTable streamed(2);
        LinkPatternCounter counter(*file1, streamed);
        for (std::uint32_t r = 0; r < file2->NumRecords(); ++r) {
            counter.Add(*file2, r);
            // Finish comes after about 50 records on average but at random, so batches run from a
            // single record to well over a hundred. The cut must not show in the totals.
            if (rng() % 50 == 0) {
                counter.Finish();
            }
        }
        counter.Finish();
        EXPECT_EQ(Seen(streamed), expected) << "trial " << trial;
    }
}

// The deduplication count compares the values of each block's pairs byte for byte, as a direct walk does.
TEST_F(PatternCountTest, DeduplicationCountEqualsADirectWalkOfEveryBlock) {
    Settings().dateMissingValue = "99999999";
    std::mt19937 rng(5);
    const char* keys[] = {"A", "B", "C"};
    const char* names[] = {"", "UNK", "SMITH", "SMITHE", "SMIT", "Smith", "JONES"};
    const char* dates[] = {"", "99999999", "20010101", "20010102", "2001010", "9"};
    for (int trial = 0; trial < 10; ++trial) {
        Rows rows;
        const int n = 1 + static_cast<int>(rng() % 300);
        for (int i = 0; i < n; ++i) {
            rows.push_back({keys[rng() % 3], names[rng() % 7], dates[rng() % 6]});
        }
        auto store = Store(rows, StoreSide::File1);
        PatternTable counted(2);
        CountPatternsDedup(*store, counted, Sink());

        std::map<std::uint32_t, std::int64_t> direct;
        for (std::int32_t b = 0; b < store->BlockCount(0); ++b) {
            const BlockEntry block = store->Field(0).blocks[b];
            // A block covers the sorted positions from end - count up to but not including end:
            // with end 7 and count 3 these are 4, 5 and 6. Starting j at i + 1 takes each pair
            // once, so a block of c records gives c * (c - 1) / 2 pairs.
            for (int i = block.end - block.count; i < block.end; ++i) {
                for (int j = i + 1; j < block.end; ++j) {
                    const auto r1 = static_cast<std::uint32_t>(store->SortedRecord(0, i));
                    const auto r2 = static_cast<std::uint32_t>(store->SortedRecord(0, j));
                    std::uint32_t pattern = 0;
                    for (int k = 0; k < 2; ++k) {
                        const auto v1 = store->FieldValue(r1, 1 + static_cast<std::uint32_t>(k));
                        const auto v2 = store->FieldValue(r2, 1 + static_cast<std::uint32_t>(k));
                        // Both records come from the one file, so the file-1 test applies to both
                        // sides, unlike in the linkage walk.
                        if (!IsMissingValue1(k, v1) && !IsMissingValue1(k, v2)) {
                            pattern += (v1 == v2 ? kCodeAgree : kCodeDisagree) * kPowersOf3[k];
                        }
                    }
                    ++direct[pattern];
                }
            }
        }
        const std::vector<std::pair<std::uint32_t, std::int64_t>> expected(direct.begin(), direct.end());
        EXPECT_EQ(Seen(counted), expected) << "trial " << trial;
    }
}

// Counts on several threads, in windows and pieces made small, against the count on one thread: the same
// table, the same progress events on the calling thread, and on a table that runs out of room the same
// failure after the same events.
class ThreadedPatternCountTest : public ::testing::Test {
protected:
    // The small sizes make even stores of a few hundred records split into several pieces of work;
    // otherwise the threads might have nothing to share.
    void SetUp() override { SetPatternCountSizesForTesting(40, 50); }
    // The sizes, the allocation limit and the environment variable outlive the test, so all three
    // are put back for the tests that follow.
    void TearDown() override {
        SetPatternCountSizesForTesting(0, 0);
        PatternTable::SetAllocationLimitForTesting(0);
        if (saved_) {
            setenv("VELTRO_THREADS", saved_->c_str(), 1);
        } else {
            unsetenv("VELTRO_THREADS");
        }
    }

    // `n` rows of `numFields` linking values, in blocks of very different sizes, the largest last; value 0
    // is missing.
    static testing::Rows RandomRows(std::mt19937& rng, int n, int numFields) {
        const char* values[] = {"UNK", "", "SMITH", "SMYTH", "JONES", "Jones"};
        testing::Rows rows;
        for (int i = 0; i < n; ++i) {
            const unsigned key = std::max(rng() % 9, rng() % 9); // "I" the largest block
            std::vector<std::string> row = {std::string(1, static_cast<char>('A' + key))};
            for (int k = 0; k < numFields; ++k) {
                // Linking field 0 draws from all six values, the two missing ones included. The
                // other fields start at index 2 and draw from the four names, so they are never
                // missing.
                row.emplace_back(values[rng() % (k == 0 ? 6 : 4) + (k == 0 ? 0 : 2)]);
            }
            rows.push_back(row);
        }
        return rows;
    }

    // What one run leaves behind, in a form that can be compared between thread counts. A failed
    // run still fills in everything it reached before the failure.
    struct Outcome {
        std::vector<std::pair<std::uint32_t, std::int64_t>> seen;
        std::vector<std::string> trace;
        std::vector<std::string> log; // the lines the count wrote
        bool failed = false;
        bool everyEventOnTheCaller = true;
    };

    // count(table, sink) with VELTRO_THREADS = `threads` and at most `limit` patterns (0: no limit).
    template <typename Count> Outcome Run(const char* threads, std::size_t limit, const Count& count) {
        setenv("VELTRO_THREADS", threads, 1);
        // The limit is set before the table is made, so that it holds for the whole life of this
        // table.
        PatternTable::SetAllocationLimitForTesting(limit);
        testing::RecordingSink sink;
        Outcome out;
        const auto caller = std::this_thread::get_id();
        sink.onCall = [&](const testing::RecordingSink::Call&) {
            // Sinks need not be ready for calls from worker threads, so a single event from
            // another thread clears the flag for good.
            out.everyEventOnTheCaller &= std::this_thread::get_id() == caller;
        };
        PatternTable table(Settings().numLinkFields);
        // The log goes on growing from run to run; remembering its length here lets the copy below
        // take only the lines of this count.
        const std::size_t logged = files_.LogLines().size();
        try {
            count(table, Sink(&sink));
        } catch (const std::bad_alloc&) {
            // Running out of room is an expected outcome and is recorded. Any other exception
            // leaves Run and fails the test.
            out.failed = true;
        }
        // This line is reached after success and failure alike, so the limit cannot carry over
        // into the next run.
        PatternTable::SetAllocationLimitForTesting(0);
        out.seen = table.SeenPatterns();
        out.trace = sink.Trace();
        const std::vector<std::string> lines = files_.LogLines();
        out.log.assign(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end());
        return out;
    }

    // Counts on one thread, then on three and on eight: with no limit and with room for a quarter of the
    // patterns, whose count fails part of the way. `numFields` 2 keeps dense counts, 13 a hash of them.
    template <typename Count> void ExpectSameOnThreads(const Count& count) {
        for (const int numFields : {2, 13}) {
            // The settings are made anew for each number of fields, so the missing value has to be
            // entered again every time.
            testing::LinkSettings(numFields);
            Settings().matchParams[0].missing[0] = "UNK";
            Settings().matchParams[0].numMissing = 1;
            const Outcome whole =
                Run("1", 0, [&](PatternTable& t, const Sink& sink) { count(t, sink, numFields); });
            // More than four patterns are required because the quarter taken below would otherwise
            // round down to 0, which means no limit: 5 / 4 still gives 1, but 3 / 4 gives 0.
            ASSERT_GT(whole.seen.size(), 4u);
            // Two fields have at most 9 patterns and get no limit, so their partial run is a
            // second full one and must not fail.
            const std::size_t room = numFields == 2 ? 0 : whole.seen.size() / 4;
            const Outcome partial =
                Run("1", room, [&](PatternTable& t, const Sink& sink) { count(t, sink, numFields); });
            EXPECT_EQ(partial.failed, room > 0);
            for (const char* threads : {"3", "8"}) {
                const Outcome a =
                    Run(threads, 0, [&](PatternTable& t, const Sink& sink) { count(t, sink, numFields); });
                EXPECT_FALSE(a.failed);
                EXPECT_EQ(a.seen, whole.seen) << numFields << " fields, " << threads << " threads";
                EXPECT_EQ(a.trace, whole.trace) << numFields << " fields, " << threads << " threads";
                EXPECT_EQ(a.log, whole.log);
                EXPECT_TRUE(a.everyEventOnTheCaller);
                const Outcome b =
                    Run(threads, room, [&](PatternTable& t, const Sink& sink) { count(t, sink, numFields); });
                EXPECT_EQ(b.failed, partial.failed) << numFields << " fields, " << threads << " threads";
                // For the limited run the failure, the events and the log lines have to match. The
                // counts left in the table are not compared, since a count that stopped part of
                // the way promises nothing about them.
                EXPECT_EQ(b.trace, partial.trace) << numFields << " fields, " << threads << " threads";
                EXPECT_EQ(b.log, partial.log);
            }
        }
    }

    testing::ScratchFiles files_;
    // Read when the fixture is constructed, before a run can change the variable. The value is
    // copied into a string because a later setenv may invalidate the pointer; an unset variable
    // stays empty and is unset again in TearDown.
    std::optional<std::string> saved_ = std::getenv("VELTRO_THREADS")
                                            ? std::optional<std::string>(std::getenv("VELTRO_THREADS"))
                                            : std::nullopt;
};

TEST_F(ThreadedPatternCountTest, DeduplicationCountOnThreadsIsTheCountOnOneThread) {
    // The generator is seeded inside the lambda, so every run builds and counts the same 700 rows
    // whatever its thread count or limit.
    ExpectSameOnThreads([](PatternTable& table, const Sink& sink, int numFields) {
        std::mt19937 rng(3);
        auto store = testing::StoreOfRows(RandomRows(rng, 700, numFields), StoreSide::File1);
        CountPatternsDedup(*store, table, sink);
    });
}

// Blocks with fields of few values and of many, counted by groups of rows, against a direct walk: pairs that
// agree on one or on both fields of many values, missing values in each field, blocks cut into pieces.
TEST_F(ThreadedPatternCountTest, DeduplicationCountByGroupsEqualsADirectWalk) {
    testing::LinkSettings(4);
    Settings().matchParams[0].missing[0] = "UNK";
    Settings().matchParams[0].numMissing = 1;
    std::mt19937 rng(9);
    const char* few[] = {"", "UNK", "SMITH", "SMYTH"};
    testing::Rows rows;
    for (int i = 0; i < 400; ++i) {
        // About one value in twelve is empty and so missing; the rest are spread over 0 to 39.
        const auto many = [&] { return rng() % 12 == 0 ? std::string() : std::to_string(rng() % 40); };
        std::string a = many();
        // About a third of the rows repeat the first value in the second field. Two such rows that
        // agree on one of the fields agree on the other as well, a combination that independent
        // draws would seldom give.
        std::string b = rng() % 3 == 0 ? a : many();
        // A quarter of the 400 rows go to block B and the rest to A. Some 300 records in one block
        // give about 45,000 pairs, far above the small piece size of the fixture.
        rows.push_back({rng() % 4 == 0 ? "B" : "A", few[rng() % 4], a, b, std::to_string(rng() % 2)});
    }
    // The store is built once, before the thread count is set, so the two runs below differ only
    // in the counting.
    auto store = testing::StoreOfRows(rows, StoreSide::File1);
    std::map<std::uint32_t, std::int64_t> direct;
    for (std::int32_t bl = 0; bl < store->BlockCount(0); ++bl) {
        const BlockEntry block = store->Field(0).blocks[bl];
        for (int i = block.end - block.count; i < block.end; ++i) {
            for (int j = i + 1; j < block.end; ++j) {
                std::uint32_t pattern = 0;
                for (int k = 0; k < 4; ++k) {
                    const auto f = 1 + static_cast<std::uint32_t>(k);
                    const auto v1 =
                        store->FieldValue(static_cast<std::uint32_t>(store->SortedRecord(0, i)), f);
                    const auto v2 =
                        store->FieldValue(static_cast<std::uint32_t>(store->SortedRecord(0, j)), f);
                    if (!IsMissingValue1(k, v1) && !IsMissingValue1(k, v2)) {
                        // With four fields the digits weigh 1, 3, 9 and 27. A pair that agrees on
                        // all of them gets 2 * 40 = 80, the highest pattern.
                        pattern += (v1 == v2 ? kCodeAgree : kCodeDisagree) * kPowersOf3[k];
                    }
                }
                ++direct[pattern];
            }
        }
    }
    const std::vector<std::pair<std::uint32_t, std::int64_t>> expected(direct.begin(), direct.end());
    for (const char* threads : {"1", "8"}) {
        const Outcome out =
            Run(threads, 0, [&](PatternTable& t, const Sink& sink) { CountPatternsDedup(*store, t, sink); });
        EXPECT_EQ(out.seen, expected) << threads << " threads";
    }
}

// The count asks only which values are equal: values alike in their first 8 bytes (within the fields' 10)
// count as the short codes that stand for them do, on one thread and on several.
TEST_F(ThreadedPatternCountTest, DeduplicationCountTellsLongValuesApartAsShortCodes) {
    testing::LinkSettings(2);
    Settings().matchParams[0].missing[0] = "UNK";
    Settings().matchParams[0].numMissing = 1;
    const char* values[] = {"",           "UNK",        "SMITHSON",   "SMITHSONA", "SMITHSONB",
                            "SMITHSONAB", "SMITHSONBA", "ABCDEFGHIJ", "ABCDEFGHIK"};
    // Entries at the same index stand for each other, so two long values are equal exactly when
    // their codes are. The empty value and UNK keep their own spelling, because the missing tests
    // look at the text itself.
    const char* codes[] = {"", "UNK", "c", "d", "e", "f", "g", "h", "i"};
    std::mt19937 rng(21);
    testing::Rows longRows;
    testing::Rows shortRows;
    for (int i = 0; i < 500; ++i) {
        const char* key = rng() % 5 == 0 ? "B" : "A";
        const unsigned a = rng() % 9;
        const unsigned b = rng() % 9;
        // Both rows use the same key and the same two indexes, so the stores have the same blocks
        // and the same equal pairs. Any difference in the tables must come from how the long
        // values are told apart.
        longRows.push_back({key, values[a], values[b]});
        shortRows.push_back({key, codes[a], codes[b]});
    }
    auto longStore = testing::StoreOfRows(longRows, StoreSide::File1);
    auto shortStore = testing::StoreOfRows(shortRows, StoreSide::File1);
    for (const char* threads : {"1", "8"}) {
        const Outcome expected = Run(
            threads, 0, [&](PatternTable& t, const Sink& sink) { CountPatternsDedup(*shortStore, t, sink); });
        const Outcome counted = Run(
            threads, 0, [&](PatternTable& t, const Sink& sink) { CountPatternsDedup(*longStore, t, sink); });
        EXPECT_EQ(counted.seen, expected.seen) << threads << " threads";
        // Two tables that are both nearly empty would also be equal; this makes sure that there
        // was something to compare.
        EXPECT_GT(counted.seen.size(), 4u);
    }
}

TEST_F(ThreadedPatternCountTest, StreamedCountOnThreadsIsTheCountOnOneThread) {
    ExpectSameOnThreads([](PatternTable& table, const Sink& sink, int numFields) {
        std::mt19937 rng(4);
        auto file1 = testing::StoreOfRows(RandomRows(rng, 300, numFields), StoreSide::File1);
        // The counter works on the store and the table of this run, both of which outlive it
        // within the lambda.
        LinkPatternCounter counter(*file1, table);
        for (const auto& row : RandomRows(rng, 300, numFields)) {
            // One event goes out before each record, so the trace of a failed run tells how many
            // records had been taken. Equal traces then mean that the failure came out at the same
            // record on any number of threads.
            sink.Event3(1, 1); // the streamed record's event, as the run sends it
            auto holder = testing::StoreOfRows({row}, StoreSide::File2);
            counter.Add(*holder, 0);
            if (rng() % 64 == 0) {
                // On average one Finish comes for every 64 records, so the same stream is counted
                // both in short and in long batches.
                counter.Finish(); // batches of their own
            }
        }
        counter.Finish();
    });
}

// Batches prepared in place count as the same records added one by one, on any number of threads: records
// without a block in file 1 among them, batches counted part of the way through and room reused.
TEST_F(ThreadedPatternCountTest, PreparedBatchesCountAsRecordsAddedOneByOne) {
    for (const int numFields : {2, 13}) {
        testing::LinkSettings(numFields);
        std::mt19937 rng(6);
        auto file1 = testing::StoreOfRows(RandomRows(rng, 300, numFields), StoreSide::File1);
        testing::Rows rows2 = RandomRows(rng, 400, numFields);
        // RandomRows gives keys from A to I, so Z is free. Every seventh record must add nothing,
        // and in a prepared batch its slot must not upset its neighbours.
        for (std::size_t i = 0; i < rows2.size(); i += 7) {
            rows2[i][0] = "Z"; // no such block in file 1
        }
        auto file2 = testing::StoreOfRows(rows2, StoreSide::File2);
        // `ranked`: file 1 ranked before the table is made
        const auto count = [&](const char* threads, bool prepared, bool ranked = false) {
            setenv("VELTRO_THREADS", threads, 1);
            // A counter can be made from the number of fields alone, before there is a table. It
            // then has to be given one with CountInto before counting begins.
            std::unique_ptr<LinkPatternCounter> early =
                ranked ? std::make_unique<LinkPatternCounter>(*file1, numFields) : nullptr;
            PatternTable table(numFields);
            const std::unique_ptr<LinkPatternCounter> made =
                early ? std::move(early) : std::make_unique<LinkPatternCounter>(*file1, table);
            LinkPatternCounter& counter = *made;
            // For a counter made with the table this names the same table again, which must change
            // nothing; for one made early it is the first table it gets.
            counter.CountInto(table);
            // The two batches take turns, so a batch is filled again two rounds after it was
            // added, with whatever room it still has from before.
            LinkPatternCounter::PreparedBatch batches[2];
            std::uint32_t r = 0;
            // The sizes are 1, 3, 7, 15, 31, 63 and 127, together 247, and the last batch takes
            // the remaining 153 of the 400 records. The loop condition keeps NumRecords() - r
            // above 0, so the subtraction cannot wrap.
            for (std::size_t size = 1, x = 0; r < file2->NumRecords(); size = size * 2 + 1, ++x) {
                const auto n =
                    static_cast<std::uint32_t>(std::min<std::size_t>(size, file2->NumRecords() - r));
                LinkPatternCounter::PreparedBatch& batch = batches[x % 2];
                if (prepared) {
                    // Ready makes room for n records and has to come before PrepareAt fills the
                    // slots 0 to n - 1. Only then is the batch added as a whole.
                    counter.Ready(batch, n);
                }
                for (std::uint32_t i = 0; i < n; ++i) {
                    if (prepared) {
                        counter.PrepareAt(*file2, r + i, batch, i);
                    } else {
                        counter.Add(*file2, r + i);
                    }
                }
                if (prepared) {
                    counter.Add(batch);
                }
                r += n;
                // After the fourth batch, with 26 records in, the count is finished once and then
                // goes on, so later batches add to a table that already holds counts.
                if (x == 3) {
                    counter.Finish();
                }
            }
            counter.Finish();
            return table.SeenPatterns();
        };
        // The reference adds the records one by one on a single thread. The runs below are
        // compared with it and not with each other.
        const auto expected = count("1", false);
        ASSERT_GT(expected.size(), 4u);
        for (const char* threads : {"1", "3", "8"}) {
            EXPECT_EQ(count(threads, true), expected) << numFields << " fields, " << threads << " threads";
            EXPECT_EQ(count(threads, true, true), expected)
                << numFields << " fields, ranked first, " << threads;
        }
    }
}

} // namespace
} // namespace corvane
