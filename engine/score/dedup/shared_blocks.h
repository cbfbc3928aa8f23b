#pragma once

#include "engine/score/dedup/gathered_block.h"
#include "engine/score/dedup/scoring_tables.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// The blocks of the walk's field shared by the threads that walk their slices: each gathered once, by the
// first thread to need it or by one looking ahead, and given back when its last slice is done. A thread
// that finds a block being gathered gathers blocks further ahead while it waits.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// Walked records a thread takes at a time.
constexpr std::int32_t kSliceRecords = 128;

// The blocks of the walk's field that span several slices, each gathered once by the first thread to walk
// one of its slices, read by all the threads walking its slices at the same time, and given back when the
// last of its slices is done, rather than gathered again for each slice.
class SharedBlocks {
public:
    // `ahead`: the slices after a thread's own it gathers blocks for (GatherAhead).
    SharedBlocks(const RecordStore& store, const ScoringTables& t, std::int32_t ahead);

    // Whether block b is shared.
    bool Holds(std::int32_t b) const { return Find(b) != nullptr; }
    // Gathers the first shared block holding positions of the slices after `slice` that no thread has taken
    // up yet; false when there is none. Called by a thread for the slices a little ahead of the one it takes,
    // so that the threads reaching a block find it gathered rather than all waiting for one thread to gather
    // it.
    bool GatherAhead(std::int32_t slice);
    // Shared block b gathered, for slice `slice`; each slice that holds positions of it takes it once and
    // gives it back once (Release). While another thread gathers it, gathers blocks ahead of the slice.
    const GatheredBlock& Acquire(std::int32_t b, std::int32_t slice);
    void Release(std::int32_t b);

private:
    enum State : int { kEmpty, kGathering, kGathered, kFailed };
    struct Entry {
        std::int32_t block = 0;
        std::atomic<int> state{kEmpty};
        std::atomic<std::int32_t> slicesLeft{0};
        std::unique_ptr<GatheredBlock> gathered;
    };
    Entry* Find(std::int32_t b) const;
    // Gathers e's block for a thread that has just moved its state from kEmpty to kGathering.
    void Gather(Entry& e);

    const RecordStore& store_;
    const ScoringTables& t_;
    std::unique_ptr<Entry[]> entries_; // by block number
    std::size_t size_ = 0;
    std::int32_t ahead_ = 0;
    // By slice: the entry of the last shared block holding positions of it, or -1.
    std::vector<std::int32_t> lastOfSlice_;

    std::mutex mutex_;
    std::vector<std::unique_ptr<GatheredBlock>> spare_;              // given back, for reuse
    static constexpr std::int32_t kLargestSpare = 8 * kSliceRecords; // records of a block kept for reuse
};

SharedBlocks::SharedBlocks(const RecordStore& store, const ScoringTables& t, std::int32_t ahead)
    : store_(store), t_(t), ahead_(ahead) {
    const auto walk = static_cast<std::uint32_t>(t.walkField);
    const std::int32_t blocks = store.BlockCount(walk);
    std::vector<std::pair<std::int32_t, std::int32_t>> spanning; // (block, slices)
    for (std::int32_t b = 0; b < blocks; ++b) {
        const std::int32_t start = store.BlockStart(b, walk);
        const std::int32_t end = BlockEnd(store, walk, b);
        const std::int32_t slices = (end - 1) / kSliceRecords - start / kSliceRecords + 1;
        if (end - start > kSliceRecords) {
            spanning.emplace_back(b, slices);
            const auto last = static_cast<std::size_t>((end - 1) / kSliceRecords);
            lastOfSlice_.resize(last + 1, -1);
            std::fill(lastOfSlice_.begin() + start / kSliceRecords, lastOfSlice_.end(),
                      static_cast<std::int32_t>(spanning.size() - 1));
        }
    }
    size_ = spanning.size();
    entries_ = std::make_unique<Entry[]>(size_);
    for (std::size_t i = 0; i < size_; ++i) {
        entries_[i].block = spanning[i].first;
        entries_[i].slicesLeft.store(spanning[i].second, std::memory_order_relaxed);
    }
}

SharedBlocks::Entry* SharedBlocks::Find(std::int32_t b) const {
    Entry* const first = entries_.get();
    Entry* const at =
        std::lower_bound(first, first + size_, b, [](const Entry& e, std::int32_t x) { return e.block < x; });
    return at != first + size_ && at->block == b ? at : nullptr;
}

bool SharedBlocks::GatherAhead(std::int32_t slice) {
    const auto end =
        std::min(static_cast<std::size_t>(slice) + 1 + static_cast<std::size_t>(ahead_), lastOfSlice_.size());
    std::int32_t seen = -1;
    for (auto at = static_cast<std::size_t>(slice) + 1; at < end; ++at) {
        const std::int32_t i = lastOfSlice_[at];
        if (i < 0 || i == seen) {
            continue;
        }
        seen = i;
        Entry& e = entries_[static_cast<std::size_t>(i)];
        int state = kEmpty;
        if (e.state.load(std::memory_order_relaxed) == kEmpty &&
            e.state.compare_exchange_strong(state, kGathering, std::memory_order_acq_rel)) {
            Gather(e);
            return true;
        }
    }
    return false;
}

void SharedBlocks::Gather(Entry& e) {
    try {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!spare_.empty()) {
                e.gathered = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!e.gathered) {
            e.gathered = std::make_unique<GatheredBlock>();
        }
        const auto walk = static_cast<std::uint32_t>(t_.walkField);
        e.gathered->Gather(store_, walk, store_.BlockStart(e.block, walk), BlockEnd(store_, walk, e.block),
                           t_.b, t_.l, t_.missing, t_.hashes);
    } catch (...) {
        e.state.store(kFailed, std::memory_order_release);
        e.state.notify_all();
        throw;
    }
    e.state.store(kGathered, std::memory_order_release);
    e.state.notify_all();
}

const GatheredBlock& SharedBlocks::Acquire(std::int32_t b, std::int32_t slice) {
    Entry& e = *Find(b);
    int state = kEmpty;
    if (e.state.compare_exchange_strong(state, kGathering, std::memory_order_acq_rel)) {
        Gather(e);
        return *e.gathered;
    }
    while ((state = e.state.load(std::memory_order_acquire)) == kGathering) {
        if (!GatherAhead(slice)) {
            e.state.wait(kGathering, std::memory_order_acquire);
        }
    }
    if (state != kGathered) {
        throw std::bad_alloc(); // the thread gathering it ran out of memory
    }
    return *e.gathered;
}

void SharedBlocks::Release(std::int32_t b) {
    Entry& e = *Find(b);
    if (e.slicesLeft.fetch_sub(1, std::memory_order_acq_rel) == 1 && e.gathered) {
        // A large block's arrays are freed rather than kept: with blocks gathered ahead more are held at
        // once, and each kept one would hold on to the room of the largest block it ever held.
        if (e.gathered->size() > kLargestSpare) {
            e.gathered.reset();
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(e.gathered));
    }
}

} // namespace
} // namespace corvane::dedup_scoring
