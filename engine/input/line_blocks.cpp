#include "engine/input/line_blocks.h"

#include <cstring>
#include <mutex>
#include <new>

namespace corvane::input {

namespace {
constexpr std::size_t kLineBlockBytes = std::size_t{2} << 20;
std::size_t blockBytesForTesting = 0;
// Blocks kept for the next pass: the three a pass over a file has under way.
constexpr std::size_t kKeptBlocks = 3;
// The most line places a kept block keeps: those of lines of some 16 bytes and more.
constexpr std::size_t kKeptSpans = kLineBlockBytes / 16;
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
    if (block_->spans_.capacity() > kKeptSpans) {
        std::vector<LineBlock::Span>().swap(block_->spans_); // a file of very short lines keeps no more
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
    const auto addLine = [&block](std::size_t begin, std::size_t length) {
        if (block.count_ == block.spans_.size()) {
            block.spans_.push_back({begin, length});
        } else {
            block.spans_[block.count_] = {begin, length};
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
            std::size_t length = end - lineStart;
            if (length > 0 && data[end - 1] == '\r') {
                --length;
            }
            addLine(lineStart, length);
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
        // The last line, without a line end.
        std::size_t length = used - lineStart;
        if (data[used - 1] == '\r') {
            --length;
        }
        addLine(lineStart, length);
    }
    next_ += block.count_;
}

} // namespace corvane::input
