#include "engine/input/line_blocks.h"

#include "engine/parallel/worker_pool.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

namespace corvane::input {

namespace {
constexpr std::size_t kLineBlockBytes = std::size_t{2} << 20;
std::size_t blockBytesForTesting = 0;
// Blocks kept for the next pass: the three a pass over a file has under way.
constexpr std::size_t kKeptBlocks = 3;
// The line places a block makes room for at once, and the most a kept block keeps: those of lines of some 16
// bytes and more. Room made at once is only touched as lines fill it, while room grown line by line would
// touch fresh pages in every copy (each page's first touch a fault of its own).
constexpr std::size_t kKeptEnds = kLineBlockBytes / 16;
std::mutex keptMutex;
std::vector<std::unique_ptr<LineBlock>>& Kept() {
    static auto* const kept = new std::vector<std::unique_ptr<LineBlock>>;
    return *kept;
}

} // namespace

KeptLineBlock::KeptLineBlock() {
    {
        const std::lock_guard lock(keptMutex);
        if (!Kept().empty()) {
            block_ = std::move(Kept().back());
            Kept().pop_back();
        }
    }
    if (!block_) {
        block_.reset(new LineBlock);
    }
    block_->first = 0;
    block_->count_ = 0;
}

KeptLineBlock::~KeptLineBlock() {
    if (block_->ends_.capacity() > kKeptEnds) {
        std::vector<std::size_t>().swap(block_->ends_); // a file of very short lines keeps no more
    }
    const std::lock_guard lock(keptMutex);
    if (Kept().size() < kKeptBlocks) {
        Kept().push_back(std::move(block_));
    }
}

void DropKeptLineBlocks() {
    std::vector<std::unique_ptr<LineBlock>> dropped;
    {
        const std::lock_guard lock(keptMutex);
        dropped.swap(Kept());
    }
}

void PrepareLineBlocks(WorkerPool& pool) {
    std::size_t missing = 0;
    {
        const std::lock_guard lock(keptMutex);
        missing = kKeptBlocks - std::min(kKeptBlocks, Kept().size());
    }
    const std::size_t bytes = blockBytesForTesting > 0 ? blockBytesForTesting : kLineBlockBytes;
    std::vector<std::unique_ptr<LineBlock>> made(missing);
    ForEachPart(&pool, missing, [&](std::size_t i) {
        auto block = std::unique_ptr<LineBlock>(new LineBlock);
        if (!block->bytes_.Allocate(bytes)) {
            return; // the pass makes it, or finds no memory, itself
        }
        // One write a page: the buffer is zero, and a huge page takes its whole 2 MB at the first.
        volatile char* const data = block->bytes_.data();
        for (std::size_t at = 0; at < bytes; at += 4096) {
            data[at] = 0;
        }
        made[i] = std::move(block);
    });
    const std::lock_guard lock(keptMutex);
    for (std::unique_ptr<LineBlock>& block : made) {
        if (block && Kept().size() < kKeptBlocks) {
            Kept().push_back(std::move(block));
        }
    }
}

void SetLineBlockBytesForTesting(std::size_t bytes) {
    blockBytesForTesting = bytes;
}

LineBlockReader::LineBlockReader(veltro::text::LineReader& reader)
    : reader_(reader), blockBytes_(blockBytesForTesting > 0 ? blockBytesForTesting : kLineBlockBytes) {}

void LineBlockReader::Read(LineBlock& block) {
    block.first = next_;
    block.count_ = 0;
    if (Ended()) {
        return;
    }
    std::size_t capacity = std::max(blockBytes_, 2 * carry_.size());
    if (block.bytes_.size() < capacity && !block.bytes_.Allocate(capacity)) {
        throw std::bad_alloc();
    }
    char* data = block.bytes_.data();
    std::memcpy(data, carry_.data(), carry_.size());
    std::size_t used = carry_.size();
    carry_.clear();
    std::size_t lineStart = 0;
    std::size_t scanned = 0;
    if (block.ends_.capacity() == 0) {
        block.ends_.reserve(std::min(kKeptEnds, blockBytes_ / 16 + 1));
    }
    const auto addLine = [&block](std::size_t end) {
        if (block.count_ == block.ends_.size()) {
            block.ends_.push_back(end);
        } else {
            block.ends_[block.count_] = end;
        }
        ++block.count_;
    };
    for (;;) {
        if (!ended_) {
            const std::size_t got = reader_.ReadBytes(data + used, capacity - used);
            used += got;
            ended_ = used < capacity;
        }
        for (const char* stop; scanned < used && (stop = static_cast<const char*>(
                                                      std::memchr(data + scanned, '\n', used - scanned)));) {
            const auto end = static_cast<std::size_t>(stop - data);
            addLine(end);
            lineStart = end + 1;
            scanned = lineStart;
        }
        scanned = used;
        if (block.count_ > 0 || ended_) {
            break;
        }
        // One line fills the block: a block twice as long takes it.
        PageBuffer longer;
        if (!longer.Allocate(2 * capacity)) {
            throw std::bad_alloc();
        }
        std::memcpy(longer.data(), data, used);
        block.bytes_.Swap(longer);
        capacity = block.bytes_.size();
        data = block.bytes_.data();
    }
    if (!ended_) {
        carry_.assign(data + lineStart, used - lineStart);
    } else if (used > lineStart && !reader_.Failed()) {
        addLine(used); // the last line, without a line end
    }
    next_ += block.count_;
}

namespace {

// The shared state of a pass of RunBlockPipeline.
class Pipeline {
public:
    Pipeline(LineBlock* const (&slots)[3], std::size_t linesPerBatch,
             const std::function<void(unsigned, const LineBlock&, std::size_t)>& workBatch)
        : slots_(slots), linesPerBatch_(linesPerBatch), workBatch_(workBatch) {}

    // Hands block number `number`, just filled into its slot, to the threads.
    void Publish(std::uint32_t number) {
        Slot& slot = slot_[number % 3];
        const std::size_t lines = slots_[number % 3]->size();
        slot.batches.store(static_cast<std::uint32_t>((lines + linesPerBatch_ - 1) / linesPerBatch_),
                           std::memory_order_relaxed);
        slot.finished.store(0, std::memory_order_relaxed);
        slot.state.store(std::uint64_t{number} << 32, std::memory_order_release);
        published_.store(number + 1, std::memory_order_release);
        Wake();
    }

    // No block follows those published: the threads leave once nothing is left to take.
    void End(bool failed) {
        if (failed) {
            failed_.store(true, std::memory_order_release);
        }
        over_.store(true, std::memory_order_release);
        Wake();
        progress_.fetch_add(1, std::memory_order_release);
        progress_.notify_all();
    }

    bool Failed() const { return failed_.load(std::memory_order_acquire); }

    bool Finished(std::uint32_t number) const {
        const Slot& slot = slot_[number % 3];
        return slot.finished.load(std::memory_order_acquire) == slot.batches.load(std::memory_order_relaxed);
    }
    std::size_t Batches(std::uint32_t number) const {
        return slot_[number % 3].batches.load(std::memory_order_relaxed);
    }
    const LineBlock& Block(std::uint32_t number) const { return *slots_[number % 3]; }

    // Blocks before `number` are done: their slots may be filled again.
    void DoneUpTo(std::uint32_t number) { lowest_.store(number, std::memory_order_release); }

    // Works one batch of the oldest block under way that has one left; false when none has.
    bool WorkOne(unsigned part, std::uint32_t& from, std::exception_ptr& error) {
        from = std::max(from, lowest_.load(std::memory_order_acquire));
        const std::uint32_t published = published_.load(std::memory_order_acquire);
        for (std::uint32_t number = from; number < published; ++number) {
            std::uint32_t batch = 0;
            if (Claim(number, batch)) {
                Run(part, number, batch, error);
                return true;
            }
            if (number == from) {
                ++from; // all its batches are taken
            }
        }
        return false;
    }

    // A thread of the pool other than the calling one: takes batches until the pass ends.
    void Serve(unsigned part) {
        std::exception_ptr error;
        std::uint32_t from = 0;
        while (!Failed()) {
            const std::uint32_t seen = signal_.load(std::memory_order_acquire);
            if (WorkOne(part, from, error)) {
                continue;
            }
            if (over_.load(std::memory_order_acquire)) {
                if (published_.load(std::memory_order_acquire) <= from) {
                    break;
                }
                continue;
            }
            signal_.wait(seen, std::memory_order_acquire);
        }
        if (error) {
            std::rethrow_exception(error);
        }
    }

    // Waits until a batch ends or the pass fails, unless one did since `seen` was read.
    std::uint32_t Progress() const { return progress_.load(std::memory_order_acquire); }
    void WaitForProgress(std::uint32_t seen) const { progress_.wait(seen, std::memory_order_acquire); }

private:
    struct alignas(64) Slot {
        std::atomic<std::uint64_t> state{~std::uint64_t{0}}; // block number << 32 | next batch to take
        std::atomic<std::uint32_t> batches{0};
        std::atomic<std::uint32_t> finished{0};
    };

    bool Claim(std::uint32_t number, std::uint32_t& batch) {
        Slot& slot = slot_[number % 3];
        std::uint64_t state = slot.state.load(std::memory_order_acquire);
        for (;;) {
            if ((state >> 32) != number) {
                return false; // done, its slot holds a later block
            }
            const auto next = static_cast<std::uint32_t>(state);
            if (next >= slot.batches.load(std::memory_order_relaxed)) {
                return false;
            }
            if (slot.state.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel,
                                                 std::memory_order_acquire)) {
                batch = next;
                return true;
            }
        }
    }

    void Run(unsigned part, std::uint32_t number, std::uint32_t batch, std::exception_ptr& error) {
        Slot& slot = slot_[number % 3];
        if (!Failed()) {
            try {
                workBatch_(part, *slots_[number % 3], batch);
            } catch (...) {
                if (!error) {
                    error = std::current_exception();
                }
                failed_.store(true, std::memory_order_release);
                Wake();
            }
        }
        const std::uint32_t finished = slot.finished.fetch_add(1, std::memory_order_acq_rel) + 1;
        progress_.fetch_add(1, std::memory_order_release);
        if (finished == slot.batches.load(std::memory_order_relaxed) || Failed()) {
            progress_.notify_all();
        }
    }

    void Wake() {
        signal_.fetch_add(1, std::memory_order_release);
        signal_.notify_all();
    }

    LineBlock* const (&slots_)[3];
    const std::size_t linesPerBatch_;
    const std::function<void(unsigned, const LineBlock&, std::size_t)>& workBatch_;
    Slot slot_[3];
    std::atomic<std::uint32_t> published_{0}; // blocks handed to the threads
    std::atomic<std::uint32_t> lowest_{0};    // blocks before it are done
    std::atomic<std::uint32_t> signal_{0};    // moves on when blocks are published or the pass ends
    std::atomic<std::uint32_t> progress_{0};  // moves on when a batch ends
    std::atomic<bool> over_{false};
    std::atomic<bool> failed_{false};
};

} // namespace

void RunBlockPipeline(WorkerPool& pool, LineBlock* const (&slots)[3], std::size_t linesPerBatch,
                      const std::function<bool(LineBlock&)>& fill,
                      const std::function<void(unsigned, const LineBlock&, std::size_t)>& workBatch,
                      const std::function<void(const LineBlock&, std::size_t)>& done) {
    // The first block is read before the threads are woken: a file without lines wakes none.
    if (!fill(*slots[0])) {
        return;
    }
    Pipeline pipeline(slots, linesPerBatch, workBatch);
    pipeline.Publish(0);
    pool.RunShared([&](unsigned part) {
        if (part != 0) {
            pipeline.Serve(part);
            return;
        }
        std::exception_ptr error;
        std::uint32_t filled = 1; // blocks read
        std::uint32_t doneCount = 0;
        std::uint32_t from = 0;
        bool ended = false;
        try {
            while (!pipeline.Failed()) {
                if (!ended && filled - doneCount < 3) {
                    if (fill(*slots[filled % 3])) {
                        pipeline.Publish(filled++);
                    } else {
                        ended = true;
                        pipeline.End(false);
                    }
                    continue;
                }
                if (doneCount == filled) {
                    break; // ended, every block done
                }
                if (pipeline.Finished(doneCount)) {
                    done(pipeline.Block(doneCount), pipeline.Batches(doneCount));
                    pipeline.DoneUpTo(++doneCount);
                    continue;
                }
                const std::uint32_t seen = pipeline.Progress();
                if (!pipeline.WorkOne(0, from, error) && !pipeline.Finished(doneCount)) {
                    pipeline.WaitForProgress(seen);
                }
            }
        } catch (...) {
            pipeline.End(true);
            throw;
        }
        pipeline.End(pipeline.Failed());
        if (error) {
            std::rethrow_exception(error);
        }
    });
}

} // namespace corvane::input
