#include "engine/score/dedup_scorer.h"

#include "engine/parallel/worker_pool.h"
#include "engine/score/dedup/full_score.h"
#include "engine/score/dedup/gathered_block.h"
#include "engine/score/dedup/hand_out.h"
#include "engine/score/dedup/score_bound.h"
#include "engine/score/dedup/scoring_tables.h"
#include "engine/score/dedup/screening.h"
#include "engine/score/dedup/shared_blocks.h"
#include "engine/score/dedup/side_lists.h"
#include "engine/score/dedup/walker.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

// The deduplication scorer. The walk follows the sort order of one blocking field; for each walked record,
// for each of its blocking fields, the partners numbered above it in its block are screened
// (dedup/screening.h), scored in full when the screening passes (dedup/full_score.h, unless the bound of
// dedup/score_bound.h proves the pair below the cutoff) and kept once. What is made once for the run is
// dedup/scoring_tables.h; the walker's state is dedup/walker.h; the work is shared out over threads by
// dedup/hand_out.h.
namespace corvane {

void ScoreDuplicatePairs(const RecordStore& store, const EngineSettings& settings, PairList& pairs,
                         const Sink& sink, DedupPath path, DedupRecordTests* tests) {
    // No more threads than slices, so that a small store is walked as it always was.
    const std::uint32_t slices =
        (store.NumRecords() + dedup_scoring::kSliceRecords - 1) / dedup_scoring::kSliceRecords;
    const unsigned threads = std::min(ScoringThreadCount(), std::max(slices, 1u));
    std::unique_ptr<WorkerPool> pool = threads > 1 ? std::make_unique<WorkerPool>(threads) : nullptr;
    dedup_scoring::ScoringTables tables;
    dedup_scoring::Prepare(store, settings, path, pool.get(), tests, tables);
    if (tables.walkField >= 0) {
        // Each thread makes its own walker, so that their tables are set up at the same time.
        std::vector<std::unique_ptr<dedup_scoring::DedupWalker>> walkers(pool ? pool->size() : 1);
        const auto make = [&](unsigned part) {
            walkers[part] = std::make_unique<dedup_scoring::DedupWalker>(store, settings, tables);
        };
        if (pool) {
            pool->Run(make);
        } else {
            make(0);
        }
        std::vector<dedup_scoring::SideList> lists;
        if (path == DedupPath::Shortcut) {
            dedup_scoring::WorkOutSides(store, tables, walkers, pool.get(), lists);
        }
        if (!pool) {
            walkers[0]->Walk(0, static_cast<std::int32_t>(tables.n), pairs, &sink);
        } else {
            dedup_scoring::WalkInSlices(store, tables, walkers, *pool, pairs, sink);
        }
    }
    Log().Line("Computing score done!");
}

namespace dedup_scoring {
namespace {

// Each walked record in the walk's order: its partners through each blocking-only field, then through each
// linking field used for blocking (when its value is not missing), from the walk's gathered block or from
// the other field's block.
void DedupWalker::Walk(std::int32_t from, std::int32_t to, PairList& pairs, const Sink* progress) {
    pairs_ = &pairs;
    slice_ = from / kSliceRecords;
    const int b = t_.b;
    const int l = t_.l;
    if (from < to && !walkBlocks_.empty() &&
        (block_ < 0 || from >= blockEnd_ || from < store_.BlockStart(block_, walk_))) {
        GatherBlockOf(from);
    }
    const auto total = static_cast<INT>(t_.n);
    for (std::int32_t position = from; position < to; ++position) {
        if (progress) {
            progress->Event3(static_cast<INT>(position + 1), total);
        }
        Begin(static_cast<std::uint32_t>(store_.SortedRecord(walk_, position)));
        // r's block of the walk's field is the block holding its position: the one FindBlock finds by r's
        // value, since the sort index keeps equal values together.
        if (position >= blockEnd_ && block_ + 1 < walkBlocks_.size()) {
            EnterBlock(block_ + 1);
        }
        const bool inBlock = position < blockEnd_;
        for (int j = 0; j < b; ++j) {
            const auto f = static_cast<std::uint32_t>(j);
            if (f == walk_) {
                if (inBlock) {
                    WalkGatheredBlock(*current_, CrosswiseRule::Better);
                }
            } else {
                WalkOther(f, store_.FieldValue(r_, f), CrosswiseRule::Better);
            }
        }
        for (int k = 0; k < l; ++k) {
            if (store_.Field(Field(k)).blocking != 1 || (t_.missing[r_] & (1u << k)) != 0) {
                continue;
            }
            if (Field(k) == walk_) {
                if (inBlock) {
                    WalkGatheredBlock(*current_, CrosswiseRule::Always);
                }
            } else {
                WalkOther(Field(k), rValues_[k], CrosswiseRule::Always);
            }
        }
    }
    LeaveBlock(); // a shared block is held for one slice
}

// Makes r the walked record, none of its pairs kept yet.
void DedupWalker::Begin(std::uint32_t r) {
    r_ = r;
    for (int k = 0; k < t_.l; ++k) {
        rValues_[k] = Value(r_, k);
    }
    StartScreen();
    NewNameStamp();
    ClearKept();
    boundStarted_ = false;
    ownFrequencyMade_ = 0;
    ownValueMade_ = 0;
}

void DedupWalker::NewNameStamp() {
    keptNames_.Renew();
}

void DedupWalker::ClearKept() {
    for (const std::uint32_t q : keptNow_) {
        kept_[q >> 6] &= ~(std::uint64_t{1} << (q & 63));
    }
    keptNow_.clear();
}

// Gathers the block of the walk's field that holds `position`: the blocks lie end to end over all positions.
void DedupWalker::GatherBlockOf(std::int32_t position) {
    std::int32_t lo = 0;
    std::int32_t hi = walkBlocks_.size() - 1;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (BlockEnd(store_, walk_, mid) > position) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    EnterBlock(lo);
}

// Makes block b of the walk's field the gathered one: taken from the shared blocks when they hold it, else
// gathered by this walker.
void DedupWalker::EnterBlock(std::int32_t b) {
    LeaveBlock();
    block_ = b;
    blockEnd_ = BlockEnd(store_, walk_, b);
    if (shared_ && shared_->Holds(b)) {
        current_ = &shared_->Acquire(b, slice_);
        holdsShared_ = true;
        return;
    }
    current_ = &walkBlock_;
    walkBlock_.Gather(store_, walk_, store_.BlockStart(b, walk_), blockEnd_, t_.b, t_.l, t_.missing,
                      t_.hashes);
}

void DedupWalker::LeaveBlock() {
    if (holdsShared_) {
        holdsShared_ = false;
        shared_->Release(block_);
        current_ = &walkBlock_;
        block_ = -1; // walkBlock_ holds no block now
        blockEnd_ = 0;
    }
}

// The pairs of r through the block of a field other than the walk's: from the field's list when it has one
// (none of them kept yet), else walked.
void DedupWalker::WalkOther(std::uint32_t field, std::string_view key, CrosswiseRule rule) {
    const SideList* side = sides_[field];
    if (!side) {
        WalkBlock(field, key, rule);
        return;
    }
    if (const SideList::Group* group = side->Find(r_)) {
        for (std::uint32_t i = group->first; i < group->first + group->count; ++i) {
            const SideList::Kept& kept = side->allKept[i];
            if (!Kept(kept.partner)) {
                pairs_->push_back(ScoredPair{r_, kept.partner, kept.score});
                Keep(kept.partner);
            }
        }
    }
}

void DedupWalker::WalkBlock(std::uint32_t field, std::string_view key, CrosswiseRule rule) {
    const BlockList& blocks = store_.Field(field).blocks;
    const std::int32_t b = FindBlock(key, blocks, 0, blocks.size() - 1);
    if (b < 0) {
        return;
    }
    WalkStored(field, store_.BlockStart(b, field), blocks[b].end, rule);
}

// r's partners at sort positions start .. end - 1 of `field`, read from the store.
void DedupWalker::WalkStored(std::uint32_t field, std::int32_t start, std::int32_t end, CrosswiseRule rule) {
    // The partners lie all over the store: their tables and record are fetched a few partners ahead.
    constexpr std::int32_t kAhead = 4;
    for (std::int32_t p = start; p < end; ++p) {
        if (p + kAhead < end) {
            const auto ahead = static_cast<std::uint32_t>(store_.SortedRecord(field, p + kAhead));
            if (ahead > r_) {
                __builtin_prefetch(t_.hashes +
                                   static_cast<std::size_t>(ahead) * static_cast<std::size_t>(t_.l));
                __builtin_prefetch(t_.missing + ahead);
                __builtin_prefetch(store_.RecordData(ahead));
            }
        }
        const auto q = static_cast<std::uint32_t>(store_.SortedRecord(field, p));
        if (q <= r_) {
            continue;
        }
        const StoredPartner partner{q,
                                    t_.missing[q],
                                    t_.hashes + static_cast<std::size_t>(q) * static_cast<std::size_t>(t_.l),
                                    store_.RecordData(q),
                                    &store_,
                                    Field(0)};
        Consider(partner, rule);
    }
}

// r's partners numbered above it in a gathered block: with the table of outcomes screened all at once and
// those passing scored in block order, else considered one by one in block order.
void DedupWalker::WalkGatheredBlock(const GatheredBlock& block, CrosswiseRule rule) {
    if (t_.outcomes.empty()) {
        for (std::int32_t m = 0; m < block.size(); ++m) {
            if (block.Record(m) > r_) {
                Consider(block.Partner(m), rule);
            }
        }
        return;
    }
    if (startOutcome_ == 0) {
        return; // no partner can reach the low cutoff
    }
    const std::int32_t first = block.FirstAbove(r_);
    ScreenGatheredBlock(block, first);
    // The partners that reach the low cutoff, found in the order of the record numbers and scored in block
    // order, as the walk takes them; most fail on their pattern alone.
    const std::uint32_t* patterns = patterns_.data();
    passed_.clear();
    for (const std::uint32_t i : open_) {
        const std::int32_t m = block.AtPlace(first + static_cast<std::int32_t>(i));
        if (GatheredReaches(block, m, patterns[i])) {
            passed_.push_back(m);
        }
    }
    // A few are sorted; many are marked and the block read in order.
    const std::int32_t size = block.size();
    if (passed_.size() * 16 < static_cast<std::size_t>(size)) {
        std::sort(passed_.begin(), passed_.end());
        for (const std::int32_t m : passed_) {
            ScoreScreened(block.Partner(m), rule);
        }
        return;
    }
    passedMarks_.resize(static_cast<std::size_t>(size));
    for (const std::int32_t m : passed_) {
        passedMarks_[static_cast<std::size_t>(m)] = 1;
    }
    for (std::int32_t m = 0; m < size; ++m) {
        if (passedMarks_[static_cast<std::size_t>(m)] != 0) {
            passedMarks_[static_cast<std::size_t>(m)] = 0;
            ScoreScreened(block.Partner(m), rule);
        }
    }
}

// A partner screened, then scored and kept when its screening reaches the low cutoff.
template <typename Partner> void DedupWalker::Consider(const Partner& q, CrosswiseRule rule) {
    const double perField = static_cast<double>(t_.l);
    if (t_.outcomes.empty() ? !(Screen(q) / perField >= s_.lowCutoff) : !ScreenReaches(q)) {
        return;
    }
    ScoreScreened(q, rule);
}

// Scores a pair that passed the screening and keeps it when it reaches the cutoff.
template <typename Partner> void DedupWalker::ScoreScreened(const Partner& q, CrosswiseRule rule) {
    if (Kept(q.record) || (t_.bounded && ScoreCannotReach(q))) {
        return; // kept already, or proved below the cutoff
    }
    const double perField = static_cast<double>(t_.l);
    const double score = Score(q, rule);
    if (score / perField >= s_.cutoff && !Kept(q.record)) {
        pairs_->push_back(ScoredPair{r_, q.record, score});
        Keep(q.record);
    }
}

} // namespace
} // namespace dedup_scoring

} // namespace corvane
