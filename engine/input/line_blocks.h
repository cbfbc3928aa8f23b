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
        const std::size_t begin = i == 0 ? begin_ : ends_[i - 1] + 1;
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
    // begins after the one before it, the first at begin_. Kept between reads, so that later blocks take no
    // fresh memory.
    std::vector<std::size_t> ends_;
    std::size_t begin_ = 0;
    std::size_t count_ = 0;
    bool last_ = false;   // the file ends in its range: no later range holds a line
    bool failed_ = false; // on a read error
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
// the last line end are no line. The bytes are cut into ranges of the block size, and a range's block holds
// the lines that begin in it, the whole of its last line read however far it reaches: blocks of different
// ranges may be read at once, on several threads, each at its place in the file.
class LineBlockReader {
public:
    explicit LineBlockReader(veltro::text::LineReader& reader);

    // Fills `block` with the lines that begin in range `number` (0 for the first); to be numbered by Take.
    void ReadRange(std::uint64_t number, LineBlock& block) const;
    // Numbers the lines of the block of the next range, after those of the ranges before it: to be called
    // for ranges 0, 1, 2... in turn. Once the file ends in the block's range the reader ends, failed when
    // reading did.
    void Take(LineBlock& block);
    // Reads and takes the next range's block, and the ones after it until a block holds a line or no line
    // is left.
    void Read(LineBlock& block);
    // True once the file has no lines left.
    bool Ended() const { return ended_; }

private:
    veltro::text::LineReader& reader_;
    std::uint64_t start_;     // where range 0 begins
    std::size_t blockBytes_;  // the bytes a block makes room for at first
    std::size_t rangeBytes_;  // the length of a range
    std::uint64_t range_ = 0; // the next range Read reads
    std::uint64_t next_ = 0;  // the number of the next line
    bool ended_ = false;
};

// Works through a file's blocks on `pool` with no wait for every thread between two blocks: up to three
// blocks are under way at once, one per entry of `slots`. Any thread calls read(range, block) to read the
// block of the next range into a free slot. On the calling thread, take(block) follows for each range in
// file order (false to read no further), and done(block, batches) for each block with lines, in file order,
// once all its batches have ended; in between, every thread reads ranges or calls workBatch(part, block,
// batch) for the batches of `linesPerBatch` lines of the blocks under way, oldest block first. A thread held
// up by other work on the machine delays only the block it reads or holds a batch of.
void RunBlockPipeline(WorkerPool& pool, LineBlock* const (&slots)[3], std::size_t linesPerBatch,
                      const std::function<void(std::uint64_t, LineBlock&)>& read,
                      const std::function<bool(LineBlock&)>& take,
                      const std::function<void(unsigned, const LineBlock&, std::size_t)>& workBatch,
                      const std::function<void(const LineBlock&, std::size_t)>& done);

// The bytes a block is read in (a line longer than that makes its block as long); 0 restores the size.
void SetLineBlockBytesForTesting(std::size_t bytes);

} // namespace corvane::input
