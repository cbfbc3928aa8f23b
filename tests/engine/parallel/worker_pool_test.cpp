#include "engine/parallel/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <new>
#include <thread>
#include <vector>

namespace corvane {
namespace {

// Every part runs once per round, part 0 on the caller; a failure of any part reaches the caller only after
// every part has ended, and the pool serves the next round.
TEST(WorkerPoolTest, RunsEveryPartAndRethrowsAFailureOnTheCaller) {
    WorkerPool pool(4);
    ASSERT_EQ(pool.size(), 4u);
    const auto caller = std::this_thread::get_id();
    for (unsigned failing : {0u, 3u}) {
        std::vector<std::thread::id> ran(pool.size());
        std::atomic<int> ended{0};
        EXPECT_THROW(pool.Run([&](unsigned part) {
            ran[part] = std::this_thread::get_id();
            if (part == failing) {
                throw std::bad_alloc();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++ended;
        }),
                     std::bad_alloc)
            << failing;
        EXPECT_EQ(ended, 3) << failing;
        EXPECT_EQ(ran[0], caller);
        for (unsigned part = 1; part < pool.size(); ++part) {
            EXPECT_NE(ran[part], caller);
            EXPECT_NE(ran[part], std::thread::id());
        }
    }
    std::atomic<unsigned> sum{0};
    pool.Run([&](unsigned part) { sum += part + 1; });
    EXPECT_EQ(sum, 10u);
    EXPECT_EQ(WorkerPool(1).size(), 1u);
}

// Pools that need more threads than are waiting make them while they already work: every part still runs
// once on a thread of its own, whether the pool's first round starts at once or the pool ends unused while
// its threads are still being made.
TEST(WorkerPoolTest, PoolsNeedingNewThreadsRunEveryPartOnItsOwnThread) {
    for (const unsigned size : {3u, 9u, 17u, 33u}) {
        { WorkerPool unused(size); }
        WorkerPool pool(size);
        ASSERT_EQ(pool.size(), size);
        for (const bool shared : {false, true}) {
            std::vector<std::thread::id> ran(size);
            std::atomic<unsigned> runs{0};
            const auto job = [&](unsigned part) {
                ran[part] = std::this_thread::get_id();
                ++runs;
            };
            shared ? pool.RunShared(job) : pool.Run(job);
            EXPECT_EQ(runs, size) << size;
            if (!shared) {
                for (unsigned part = 1; part < size; ++part) {
                    EXPECT_NE(ran[part], ran[0]) << size << ", part " << part;
                }
            }
        }
    }
}

// Every part once, whichever thread takes it; without a pool, in order on the caller.
TEST(WorkerPoolTest, ForEachPartRunsEveryPartOnce) {
    WorkerPool pool(4);
    for (WorkerPool* p : {&pool, static_cast<WorkerPool*>(nullptr)}) {
        for (const std::size_t count : {0U, 1U, 3U, 1000U}) {
            std::vector<std::atomic<int>> ran(count);
            std::vector<std::size_t> order;
            ForEachPart(p, count, [&](std::size_t i) {
                ++ran[i];
                if (!p) {
                    order.push_back(i);
                }
            });
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(ran[i], 1) << count << " parts, part " << i;
                if (!p) {
                    EXPECT_EQ(order[i], i);
                }
            }
        }
    }
}

// Every part once per round, whichever thread runs it, over many short rounds (some parts then run on the
// caller, their threads not yet awake), and pools made one after another; a failure reaches the caller after
// every part has ended.
TEST(WorkerPoolTest, RunSharedRunsEveryPartOnceInEveryRound) {
    for (int pools = 0; pools < 3; ++pools) {
        WorkerPool pool(5);
        for (int round = 0; round < 200; ++round) {
            std::vector<std::atomic<int>> ran(pool.size());
            pool.RunShared([&](unsigned part) { ++ran[part]; });
            for (unsigned part = 0; part < pool.size(); ++part) {
                ASSERT_EQ(ran[part], 1) << "round " << round << ", part " << part;
            }
        }
        std::atomic<int> ended{0};
        EXPECT_THROW(pool.RunShared([&](unsigned part) {
            if (part == 2) {
                throw std::bad_alloc();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++ended;
        }),
                     std::bad_alloc);
        EXPECT_EQ(ended, 4);
    }
}

// Rounds back to back, Run and RunShared mixed, the threads looking for the next round as the last one ends:
// every part once per round, and a part's failure thrown by its own round only.
TEST(WorkerPoolTest, BackToBackRoundsKeepTheirPartsAndFailuresApart) {
    WorkerPool pool(4);
    for (int round = 0; round < 3000; ++round) {
        const bool shared = round % 2 == 1;
        const int failing = round % 7 == 0 ? round % 4 : -1;
        std::vector<std::atomic<int>> ran(pool.size());
        const auto job = [&](unsigned part) {
            ++ran[part];
            if (static_cast<int>(part) == failing) {
                throw std::bad_alloc();
            }
        };
        bool threw = false;
        try {
            shared ? pool.RunShared(job) : pool.Run(job);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        ASSERT_EQ(threw, failing >= 0) << "round " << round;
        for (unsigned part = 0; part < pool.size(); ++part) {
            ASSERT_EQ(ran[part], 1) << "round " << round << ", part " << part;
        }
    }
}

// Pools made one after another at once, on two threads together: an ended pool's threads are taken by the
// next pool, often before they have seen the old one end, and still run each part of a round once, each on
// a thread of its own.
TEST(WorkerPoolTest, PoolsFollowingEachOtherTakeTheThreadsOfEndedOnes) {
    const auto makePools = [] {
        for (int pools = 0; pools < 300; ++pools) {
            WorkerPool pool(3 + pools % 3);
            for (int round = 0; round < pools % 3; ++round) {
                std::vector<std::thread::id> ran(pool.size());
                std::vector<std::atomic<int>> runs(pool.size());
                pool.Run([&](unsigned part) {
                    ran[part] = std::this_thread::get_id();
                    ++runs[part];
                });
                for (unsigned part = 0; part < pool.size(); ++part) {
                    ASSERT_EQ(runs[part], 1) << "pool " << pools << ", part " << part;
                    for (unsigned other = 0; other < part; ++other) {
                        ASSERT_NE(ran[part], ran[other]) << "pool " << pools << ", part " << part;
                    }
                }
            }
        }
    };
    std::thread beside(makePools);
    makePools();
    beside.join();
}

TEST(WorkerPoolTest, RunAsideGivesTheResultOnEitherThread) {
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool aside : {false, true}) {
        std::future<std::thread::id> ran = RunAside(aside, [] { return std::this_thread::get_id(); });
        EXPECT_EQ(ran.get() == caller, !aside) << "aside " << aside;
    }
}

} // namespace
} // namespace corvane
