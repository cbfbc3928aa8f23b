#pragma once

#include "engine/parallel/worker_pool.h"
#include "engine/score/dedup/gathered_block.h"
#include "engine/score/dedup/scoring_tables.h"
#include "engine/score/dedup/shared_blocks.h"
#include "engine/score/dedup/side_lists.h"
#include "engine/score/dedup/walker.h"
#include "engine/score/scored_pair.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// The hand-out of the deduplication's work to threads: the side lists of the blocking fields other than
// the walk's, a run of blocks at a time, then the walk itself in slices of consecutive sort positions. The
// calling thread passes on the slices' progress events and pairs in slice order, so that the pairs, the
// log and the sink calls are those of a walk on one thread, whatever the number of threads.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// Side blocks of up to this many records are walked in the store rather than gathered.
constexpr std::int32_t kFewSideRecords = 4;

void DedupWalker::WalkSide(std::uint32_t f, int k, CrosswiseRule rule, std::int32_t from, std::int32_t to,
                           SideList& out) {
    PairList found;
    pairs_ = &found;
    const BlockList& blocks = store_.Field(f).blocks;
    for (std::int32_t b = from; b < to; ++b) {
        const std::int32_t start = store_.BlockStart(b, f);
        const std::int32_t end = b + 1 < blocks.size() ? store_.BlockStart(b + 1, f) : blocks[b].end;
        if (end - start < 2) {
            continue; // a record alone in its block pairs with nothing
        }
        // A block of a few records is read where its records lie: gathering it would cost more than its
        // few pairs.
        const bool gathered = end - start > kFewSideRecords;
        std::uint32_t highest = 0;
        if (gathered) {
            sideBlock_.Gather(store_, f, start, end, t_.b, t_.l, t_.missing, t_.hashes);
        } else {
            for (std::int32_t position = start; position < end; ++position) {
                highest = std::max(highest, static_cast<std::uint32_t>(store_.SortedRecord(f, position)));
            }
        }
        for (std::int32_t position = start; position < end; ++position) {
            const auto r = static_cast<std::uint32_t>(store_.SortedRecord(f, position));
            if ((k >= 0 && (t_.missing[r] & (1u << k)) != 0) ||
                (gathered ? sideBlock_.FirstAbove(r) == sideBlock_.size() : r == highest)) {
                continue; // no pair through the field, or no partner numbered above r
            }
            Begin(r);
            if (gathered) {
                WalkGatheredBlock(sideBlock_, rule);
            } else {
                WalkStored(f, start, end, rule);
            }
            if (!found.empty()) {
                out.groups.push_back(SideList::Group{r, static_cast<std::uint32_t>(out.kept.size()),
                                                     static_cast<std::uint32_t>(found.size())});
                for (const ScoredPair& pair : found) {
                    out.kept.push_back(SideList::Kept{pair.file1Record, pair.score});
                }
                found.clear();
            }
        }
    }
    pairs_ = nullptr;
}

// Positions of a blocking field's sort order a thread takes at a time when working out its side list: few
// enough that the shares left when the others run out keep few threads waiting.
constexpr std::int32_t kSideShare = 256;

// Works out the side list of every blocking field other than the walk's that has blocks, a share of its
// blocks at a time on each thread of the pool, and lends them to the walkers. `lists` keeps them.
void WorkOutSides(const RecordStore& store, const ScoringTables& t,
                  const std::vector<std::unique_ptr<DedupWalker>>& walkers, WorkerPool* pool,
                  std::vector<SideList>& lists) {
    struct Side {
        std::uint32_t field;
        int k; // linking field, or -1
        CrosswiseRule rule;
    };
    std::vector<Side> fields;
    const auto walk = static_cast<std::uint32_t>(t.walkField);
    for (int j = 0; j < t.b; ++j) {
        const auto f = static_cast<std::uint32_t>(j);
        if (f != walk && !store.Field(f).blocks.empty()) {
            fields.push_back(Side{f, -1, CrosswiseRule::Better});
        }
    }
    for (int k = 0; k < t.l; ++k) {
        const auto f = static_cast<std::uint32_t>(t.b + k);
        if (f != walk && store.Field(f).blocking == 1 && !store.Field(f).blocks.empty()) {
            fields.push_back(Side{f, k, CrosswiseRule::Always});
        }
    }
    lists.resize(fields.size());
    SideLists sides = {};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Side side = fields[i];
        const std::int32_t numBlocks = store.BlockCount(side.field);
        // Shares of whole blocks, each beginning with the block that holds its first position.
        std::vector<std::int32_t> cuts{0};
        for (std::int32_t at = kSideShare; at < static_cast<std::int32_t>(t.n); at += kSideShare) {
            std::int32_t lo = cuts.back();
            std::int32_t hi = numBlocks;
            while (lo < hi) { // the first block starting at `at` or later
                const std::int32_t mid = lo + (hi - lo) / 2;
                if (store.BlockStart(mid, side.field) < at) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            if (lo > cuts.back()) {
                cuts.push_back(lo);
            }
        }
        if (cuts.back() < numBlocks) {
            cuts.push_back(numBlocks);
        }
        const std::size_t shares = cuts.size() - 1;
        std::vector<SideList> found(shares);
        const auto walkShares = [&](DedupWalker& walker, std::atomic<std::size_t>& next) {
            for (std::size_t share; (share = next.fetch_add(1, std::memory_order_relaxed)) < shares;) {
                walker.WalkSide(side.field, side.k, side.rule, cuts[share], cuts[share + 1], found[share]);
            }
        };
        std::atomic<std::size_t> next{0};
        if (pool) {
            pool->RunShared([&](unsigned part) { walkShares(*walkers[part], next); });
        } else {
            walkShares(*walkers[0], next);
        }
        lists[i].Join(found, t.n, pool);
        sides[side.field] = &lists[i];
    }
    for (const auto& walker : walkers) {
        walker->UseSides(sides);
    }
}

// The walk in slices of consecutive positions, which the threads take one at a time, each into the slice's
// own list, with no wait between slices. The calling thread, which walks slices too, sends the progress
// events of the slices done so far and appends their lists in slice order, so that the pairs and the sink
// calls are those of one walk.
void WalkInSlices(const RecordStore& store, const ScoringTables& tables,
                  const std::vector<std::unique_ptr<DedupWalker>>& walkers, WorkerPool& pool, PairList& pairs,
                  const Sink& sink) {
    // Slices a thread looks ahead of the one it takes for a block to gather: eight for each thread, so that
    // even a large block after small ones is gathered while the threads still walk the slices before it.
    SharedBlocks shared(store, tables, static_cast<std::int32_t>(8 * pool.size()));
    for (const auto& walker : walkers) {
        walker->UseShared(&shared);
    }
    const auto n = static_cast<std::int32_t>(tables.n);
    const std::int32_t slices = (n + kSliceRecords - 1) / kSliceRecords;
    std::vector<PairList> found(static_cast<std::size_t>(slices));
    const auto done = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(slices));
    std::int32_t sent = 0; // the slices whose events and pairs the calling thread has passed on
    const auto pass = [&] {
        for (; sent < slices && done[static_cast<std::size_t>(sent)].load(std::memory_order_acquire);
             ++sent) {
            const std::int32_t from = sent * kSliceRecords;
            for (std::int32_t position = from; position < std::min(n, from + kSliceRecords); ++position) {
                sink.Event3(static_cast<INT>(position + 1), static_cast<INT>(n));
            }
            PairList& list = found[static_cast<std::size_t>(sent)];
            pairs.insert(pairs.end(), list.begin(), list.end());
            PairList().swap(list);
        }
    };
    std::atomic<std::int32_t> next{0};
    pool.Run([&](unsigned part) {
        DedupWalker& walker = *walkers[part];
        for (std::int32_t slice; (slice = next.fetch_add(1, std::memory_order_relaxed)) < slices;) {
            shared.GatherAhead(slice);
            const std::int32_t from = slice * kSliceRecords;
            walker.Walk(from, std::min(n, from + kSliceRecords), found[static_cast<std::size_t>(slice)],
                        nullptr);
            done[static_cast<std::size_t>(slice)].store(true, std::memory_order_release);
            if (part == 0) {
                pass();
            }
        }
    });
    pass();
}

} // namespace
} // namespace corvane::dedup_scoring
