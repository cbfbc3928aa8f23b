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
// What a block of the full size keeps of its bytes past its range: room for the byte before the range and
// for the end of its last line, read kTailRead bytes at a time.
constexpr std::size_t kTailRoom = std::size_t{16} << 10;
constexpr std::size_t kTailRead = 4096;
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
    : reader_(reader), start_(reader.Offset()),
      blockBytes_(blockBytesForTesting > 0 ? blockBytesForTesting : kLineBlockBytes),
      rangeBytes_(blockBytes_ > 2 * kTailRoom ? blockBytes_ - kTailRoom : blockBytes_),
      ended_(reader.Failed()) {}

void LineBlockReader::ReadRange(std::uint64_t number, LineBlock& block) const {
    block.count_ = 0;
    block.begin_ = 0;
    // A range after the first is read from the byte before it: a line begins at its start only after an LF.
    const std::size_t before = number == 0 ? 0 : 1;
    const std::size_t rangeEnd = before + rangeBytes_; // where the range ends in the block's bytes
    std::size_t capacity = std::max(blockBytes_, rangeEnd + std::min(kTailRead, rangeBytes_));
    if (block.bytes_.size() < capacity && !block.bytes_.Allocate(capacity)) {
        throw std::bad_alloc();
    }
    capacity = block.bytes_.size();
    char* data = block.bytes_.data();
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
    const std::uint64_t offset = start_ + number * rangeBytes_ - before;
    bool failed = false;
    std::size_t used = reader_.ReadAt(offset, data, rangeEnd, failed);
    bool ended = used < rangeEnd; // the file ends, or reading failed, in the range
    std::size_t at = 0;           // where the next line begins
    if (before > 0) {
        const void* lf = used == 0 ? nullptr : std::memchr(data, '\n', used);
        at = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1 : used;
    }
    block.begin_ = at;
    std::size_t scanned = at;
    while (at < std::min(rangeEnd, used)) { // a line begins in the range
        if (const void* lf = std::memchr(data + scanned, '\n', used - scanned)) {
            const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - data);
            addLine(end);
            at = scanned = end + 1;
            continue;
        }
        scanned = used;
        if (ended) {
            if (!failed) {
                addLine(used); // the last line, without a line end
            }
            break;
        }
        // The line goes on past the bytes read: the rest of it is read too.
        if (used == capacity) {
            PageBuffer longer;
            if (!longer.Allocate(2 * capacity)) {
                throw std::bad_alloc();
            }
            std::memcpy(longer.data(), data, used);
            block.bytes_.Swap(longer);
            capacity = block.bytes_.size();
            data = block.bytes_.data();
        }
        const std::size_t room = std::min(kTailRead, capacity - used);
        bool tailFailed = false;
        const std::size_t got = reader_.ReadAt(offset + used, data + used, room, tailFailed);
        used += got;
        // The file ends (or reading fails) within the line, unless the line ends before.
        if (got < room && !std::memchr(data + scanned, '\n', got)) {
            ended = true;
            failed = tailFailed;
        }
    }
    block.last_ = ended;
    block.failed_ = ended && failed;
}

void LineBlockReader::Take(LineBlock& block) {
    block.first = next_;
    next_ += block.count_;
    if (block.last_) {
        ended_ = true;
        reader_.Finish(block.failed_);
    }
}

void LineBlockReader::Read(LineBlock& block) {
    block.first = next_;
    block.count_ = 0;
    while (!ended_) {
        ReadRange(range_++, block);
        Take(block);
        if (block.size() > 0) {
            return;
        }
    }
}

namespace {

// The shared state of a pass of RunBlockPipeline.
class Pipeline {
public:
    Pipeline(LineBlock* const (&slots)[3], std::size_t linesPerBatch,
             const std::function<void(std::uint64_t, LineBlock&)>& read,
             const std::function<void(unsigned, const LineBlock&, std::size_t)>& workBatch)
        : slots_(slots), linesPerBatch_(linesPerBatch), read_(read), workBatch_(workBatch) {}

    // Reads the next range not taken by another thread, when its slot is free and it is no later than
    // `last`; false when none is.
    bool ReadOne(std::exception_ptr& error, std::uint32_t last = UINT32_MAX) {
        std::uint32_t number = nextRead_.load(std::memory_order_acquire);
        do {
            if ((number & kReadsStopped) != 0 || number > last ||
                number >= lowest_.load(std::memory_order_acquire) + 3) {
                return false;
            }
        } while (!nextRead_.compare_exchange_weak(number, number + 1, std::memory_order_acq_rel,
                                                  std::memory_order_acquire));
        if (!Failed()) {
            try {
                read_(number, *slots_[number % 3]);
            } catch (...) {
                if (!error) {
                    error = std::current_exception();
                }
                failed_.store(true, std::memory_order_release);
                Wake();
            }
        }
        slot_[number % 3].read.store(number + 1, std::memory_order_release);
        progress_.fetch_add(1, std::memory_order_release);
        progress_.notify_all();
        return true;
    }
    // True once range `number` is read into its slot.
    bool IsRead(std::uint32_t number) const {
        return slot_[number % 3].read.load(std::memory_order_acquire) == number + 1;
    }
    // No range is read from now on.
    void StopReads() { nextRead_.fetch_or(kReadsStopped, std::memory_order_acq_rel); }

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
    void DoneUpTo(std::uint32_t number) {
        lowest_.store(number, std::memory_order_release);
        Wake();
    }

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
            if (ReadOne(error) || WorkOne(part, from, error)) {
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
        std::atomic<std::uint32_t> read{0}; // 1 + the number of the range last read into it
    };
    static constexpr std::uint32_t kReadsStopped = std::uint32_t{1} << 31;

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
    const std::function<void(std::uint64_t, LineBlock&)>& read_;
    const std::function<void(unsigned, const LineBlock&, std::size_t)>& workBatch_;
    Slot slot_[3];
    std::atomic<std::uint32_t> nextRead_{0};  // the next range to read, kReadsStopped once none is
    std::atomic<std::uint32_t> published_{0}; // blocks handed to the threads
    std::atomic<std::uint32_t> lowest_{0};    // blocks before it are done
    std::atomic<std::uint32_t> signal_{0};    // moves on when blocks are published or the pass ends
    std::atomic<std::uint32_t> progress_{0};  // moves on when a batch ends
    std::atomic<bool> over_{false};
    std::atomic<bool> failed_{false};
};

} // namespace

void RunBlockPipeline(WorkerPool& pool, LineBlock* const (&slots)[3], std::size_t linesPerBatch,
                      const std::function<void(std::uint64_t, LineBlock&)>& read,
                      const std::function<bool(LineBlock&)>& take,
                      const std::function<void(unsigned, const LineBlock&, std::size_t)>& workBatch,
                      const std::function<void(const LineBlock&, std::size_t)>& done) {
    Pipeline pipeline(slots, linesPerBatch, read, workBatch);
    pool.RunShared([&](unsigned part) {
        if (part != 0) {
            pipeline.Serve(part);
            return;
        }
        std::exception_ptr error;
        bool ended = false;
        std::uint32_t taken = 0; // ranges taken
        std::uint32_t doneCount = 0;
        std::uint32_t from = 0;
        try {
            while (!pipeline.Failed()) {
                if (!ended && pipeline.IsRead(taken)) {
                    ended = !take(*slots[taken % 3]);
                    pipeline.Publish(taken++);
                    if (ended) {
                        pipeline.StopReads();
                        pipeline.End(false);
                    }
                    continue;
                }
                if (doneCount == taken) {
                    if (ended) {
                        break; // every block done
                    }
                } else if (pipeline.Finished(doneCount)) {
                    const LineBlock& block = pipeline.Block(doneCount);
                    if (block.size() > 0) {
                        done(block, pipeline.Batches(doneCount));
                    }
                    pipeline.DoneUpTo(++doneCount);
                    continue;
                }
                // This thread reads no range ahead, only the one it takes next when no other thread has:
                // a block another thread has read waits for it to be taken.
                const std::uint32_t seen = pipeline.Progress();
                if (!pipeline.ReadOne(error, taken) && !pipeline.WorkOne(0, from, error) &&
                    !(!ended && pipeline.IsRead(taken)) &&
                    !(doneCount < taken && pipeline.Finished(doneCount))) {
                    pipeline.WaitForProgress(seen);
                }
            }
        } catch (...) {
            pipeline.StopReads();
            pipeline.End(true);
            throw;
        }
        pipeline.StopReads();
        pipeline.End(pipeline.Failed());
        if (error) {
            std::rethrow_exception(error);
        }
    });
}

} // namespace corvane::input
