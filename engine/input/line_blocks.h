#pragma once

#include "engine/store/page_buffer.h"
#include "platform/text/line_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The lines of a data file read a large block of bytes at a time, so that the threads of a pool can take
// them from where they lie instead of from copies made one line after another.
namespace corvane {
class WorkerPool;
}

namespace corvane::input {

// The whole lines of one block: each a view into the block's bytes, valid until the block is read again.
class LineBlock {
public:
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;

    std::size_t size() const { return count_; }
    std::string_view Line(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1] + 1;
        std::size_t end = ends_[i];
        if (end > begin && bytes_.data()[end - 1] == '\r') {
            --end;
        }
        return {bytes_.data() + begin, end - begin};
    }
    // Keeps the first `count` lines only.
    void Truncate(std::size_t count) { count_ = std::min(count_, count); }

    std::uint64_t first = 0; // the number of its first line, 0 for the first line the block reader read
    std::size_t slot = 0;    // which of the blocks under way at once it is, for what callers keep per block

private:
    friend class LineBlockReader;
    friend class KeptLineBlock;
    friend void PrepareLineBlocks(WorkerPool& pool);
    LineBlock() = default;
    PageBuffer bytes_;
    // Where each line ends: at its line end, or at the end of the bytes for a last line without one. A line
    // begins after the one before it, the first at the start. Kept between reads, so that later blocks take
    // no fresh memory.
    std::vector<std::size_t> ends_;
    std::size_t count_ = 0;
};

// A line block whose buffers were kept from an earlier pass over a file, when there is one: its pages are
// already mapped, which spares each pass over a file the faults of fresh ones. Handed back when it ends.
class KeptLineBlock {
public:
    KeptLineBlock();
    ~KeptLineBlock();
    KeptLineBlock(const KeptLineBlock&) = delete;
    KeptLineBlock& operator=(const KeptLineBlock&) = delete;
    LineBlock& operator*() const { return *block_; }

private:
    std::unique_ptr<LineBlock> block_;
};

// Frees the blocks kept for later passes: for a run whose passes over its files are over, so that they do
// not sit idle through its peak.
void DropKeptLineBlocks();

// Makes the blocks a pass keeps for the next before the first pass over a file takes them, their bytes
// touched on the threads of `pool`, one block a thread: fresh pages are dear here (a huge page may first be
// compacted), and the first pass would otherwise take their faults on its reading thread, block after block,
// while the other threads wait for lines.
void PrepareLineBlocks(WorkerPool& pool);

// Splits what an open reader (LineEnds::Data, past any header) has left into lines exactly as its ReadLine
// does: at LF, a CR before it dropped; the last line needs no line end; after a read error the bytes after
// the last line end are no line.
class LineBlockReader {
public:
    explicit LineBlockReader(veltro::text::LineReader& reader);

    // Fills `block` with the next lines of the file: at least one, unless none is left.
    void Read(LineBlock& block);
    // True once the file has no lines left.
    bool Ended() const { return ended_ && carry_.empty(); }

private:
    veltro::text::LineReader& reader_;
    std::size_t blockBytes_;
    std::string carry_; // the start of a line the last block cut off
    std::uint64_t next_ = 0;
    bool ended_ = false;
};

// Works through a file's blocks on `pool` with no wait for every thread between two blocks: up to three
// blocks are under way at once, one per entry of `slots`. On the calling thread, fill(block) reads the next
// block into a free slot (false when no line is left) and done(block, batches) follows for each block, in
// file order, once all its batches have ended; in between, that thread, like the others, calls
// workBatch(part, block, batch) for the batches of `linesPerBatch` lines of the blocks under way, oldest
// block first. A thread held up by other work on the machine delays only the block it holds a batch of.
void RunBlockPipeline(WorkerPool& pool, LineBlock* const (&slots)[3], std::size_t linesPerBatch,
                      const std::function<bool(LineBlock&)>& fill,
                      const std::function<void(unsigned, const LineBlock&, std::size_t)>& workBatch,
                      const std::function<void(const LineBlock&, std::size_t)>& done);

// The bytes a block is read in (a line longer than that makes its block as long); 0 restores the size.
void SetLineBlockBytesForTesting(std::size_t bytes);

} // namespace corvane::input
