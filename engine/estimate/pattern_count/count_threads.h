#pragma once

#include "engine/compare/missing_values.h"
#include "engine/estimate/pattern_count/block_ranks.h"
#include "engine/estimate/pattern_count/row_counts.h"
#include "engine/estimate/pattern_count/row_groups.h"
#include "engine/estimate/pattern_count/scratch.h"
#include "engine/estimate/pattern_table.h"
#include "engine/parallel/worker_pool.h"
#include "engine/store/page_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The hand-out of the pattern counts to threads: windows of blocks, ranked a block (or a column of a large
// block) to a thread, then counted in pieces of about piecePairs pairs, each thread into its own table, the
// tables then added in thread order. The counts are whole numbers: how the work is split changes no total.
namespace corvane::pattern_counting {

// The threaded deduplication count shares out its work a window of blocks at a time: first each block's
// values are ranked, a block to a thread, then the pairs are counted in pieces of about piecePairs pairs, a
// piece to whichever thread is free (a block of no more than one piece by the thread that ranked it, at
// once); the streamed count shares out its batches in such pieces too. A window ends once it holds windowRows
// records (ranks of 4 bytes a linking field), so its memory stays small whatever the file.
constexpr std::size_t kWindowRows = std::size_t{1} << 16;
constexpr std::uint64_t kPiecePairs = std::uint64_t{1} << 20;
inline std::size_t windowRows = kWindowRows; // SetPatternCountSizesForTesting changes them
inline std::uint64_t piecePairs = kPiecePairs;

// Whether a block of `rows` rows is large enough to rank a field at a time.
inline bool LargeBlock(std::uint32_t rows) {
    return std::uint64_t{rows} * (rows - 1) / 2 >= 8 * piecePairs; // about 4,100 rows
}

// Whether a block of `rows` rows is worth counting by groups.
inline bool GroupedSize(std::uint32_t rows) {
    return rows >= 2 && std::uint64_t{rows} * (rows - 1) / 2 >= piecePairs / 32; // about 260 rows
}

// A block of a window.
struct WindowBlock {
    std::size_t first;  // its first row in the window
    std::uint32_t rows; // records
    std::int32_t block; // of field 0
};

// Rows from .. to - 1 of window block `block`, with the pairs each makes (`pairs` in all).
struct Piece {
    std::uint32_t block;
    std::uint32_t from;
    std::uint32_t to;
    std::uint64_t pairs = 0;
};

// Whether the pairs of a block of `rows` rows make a single piece: such a block is counted by the thread that
// ranks it, as soon as it is ranked, with no round of its own.
inline bool OnePiece(std::uint32_t rows) {
    return std::uint64_t{rows} * (rows - 1) / 2 < piecePairs;
}

// A window block to rank: all its linking fields (field -1), or one.
struct RankItem {
    std::size_t block;
    int field;
};

// Calls job(part, item) for every item 0 .. count - 1, each on whichever thread of `pool` is free.
template <typename Job> void ShareOut(WorkerPool& pool, std::size_t count, const Job& job) {
    std::atomic<std::size_t> next{0};
    pool.Run([&](unsigned part) {
        try {
            for (std::size_t item = next++; item < count; item = next++) {
                job(part, item);
            }
        } catch (...) {
            next = count; // the others stop after their current item
            throw;
        }
    });
}

// The pool of a threaded count, each thread's own table of counts and scratch, and the window they share.
class PatternCountThreads {
public:
    PatternCountThreads(unsigned threads, int numFields) : pool_(threads), scratch_(pool_.size()) {
        for (unsigned part = 0; part < pool_.size(); ++part) {
            tables_.push_back(std::make_unique<PatternTable>(numFields));
        }
    }

    WorkerPool& Pool() { return pool_; }
    Scratch& ScratchOf(unsigned part) { return scratch_[part]; }
    PatternTable& TableOf(unsigned part) { return *tables_[part]; }
    std::vector<WindowBlock>& Window() { return window_; }

    // Ranks and counts the pairs of the window's blocks (each row with each later row of its block) into the
    // threads' tables. gather(scratch, block, k) puts the block's values into scratch.values: of every
    // linking field when k is -1, else of linking field k alone.
    template <typename Gather> void CountWindow(int numFields, const Gather& gather) {
        for (int k = 0; k < numFields; ++k) {
            missing_[k] = MissingValueTest(k, MissingValueTest::Side::File1);
        }
        const auto width = static_cast<std::size_t>(numFields);
        const std::size_t rows = window_.back().first + window_.back().rows;
        ranks_.Reserve(rows * width);
        // The largest blocks first, and the largest of them a field at a time, so that no thread is left
        // ranking one block while the others wait.
        rankItems_.clear();
        for (std::size_t b = 0; b < window_.size(); ++b) {
            const WindowBlock& w = window_[b];
            if (w.rows < 2) {
                continue;
            }
            if (!LargeBlock(w.rows)) {
                rankItems_.push_back({b, -1});
            } else {
                for (int k = 0; k < numFields; ++k) {
                    rankItems_.push_back({b, k});
                }
            }
        }
        std::stable_sort(rankItems_.begin(), rankItems_.end(), [this](const RankItem& x, const RankItem& y) {
            return window_[x.block].rows > window_[y.block].rows;
        });
        // The blocks worth grouping are grouped by the thread that ranks their last column, while the others
        // still rank, so that no thread waits for the groups of a large block.
        groupedBlocks_.clear();
        planOf_.assign(window_.size(), -1);
        if (tables_[0]->Dense()) {
            for (std::size_t b = 0; b < window_.size(); ++b) {
                if (GroupedSize(window_[b].rows)) {
                    planOf_[b] = static_cast<int>(groupedBlocks_.size());
                    groupedBlocks_.push_back(b);
                }
            }
        }
        if (plans_.size() < groupedBlocks_.size()) {
            plans_.resize(groupedBlocks_.size());
        }
        columnsLeft_ = std::make_unique<std::atomic<int>[]>(window_.size());
        for (std::size_t b = 0; b < window_.size(); ++b) {
            columnsLeft_[b] = LargeBlock(window_[b].rows) ? numFields : 1;
        }
        ShareOut(pool_, rankItems_.size(), [&](unsigned part, std::size_t item) {
            const RankItem& rank = rankItems_[item];
            const WindowBlock& w = window_[rank.block];
            Scratch& mine = scratch_[part];
            mine.values.clear();
            gather(mine, w, rank.field);
            if (rank.field < 0) {
                const auto isMissing = [this](std::uint32_t, int k, std::string_view v) {
                    return missing_[k](v);
                };
                NumberBlock(w.rows, numFields, isMissing, &ranks_[w.first * width], w.rows, mine);
            } else {
                const int k = rank.field;
                const auto isMissing = [this, k](std::uint32_t, int, std::string_view v) {
                    return missing_[k](v);
                };
                NumberBlock(w.rows, 1, isMissing,
                            &ranks_[w.first * width + static_cast<std::size_t>(k) * w.rows], w.rows, mine);
            }
            if (columnsLeft_[rank.block].fetch_sub(1) != 1) {
                return;
            }
            const int plan = planOf_[rank.block];
            if (plan >= 0) {
                RowGroups& grouped = plans_[static_cast<std::size_t>(plan)];
                if (!GroupRows(&ranks_[w.first * width], w.rows, numFields, grouped)) {
                    grouped.groups = 0; // counted row by row
                }
            }
            if (OnePiece(w.rows)) {
                CountPiece({static_cast<std::uint32_t>(rank.block), 0, w.rows}, width, part);
            }
        });
        pieces_.clear();
        for (std::size_t b = 0; b < window_.size(); ++b) {
            const WindowBlock& w = window_[b];
            if (OnePiece(w.rows)) {
                continue; // counted by the thread that ranked it
            }
            std::uint32_t from = 0;
            std::uint64_t pairs = 0;
            for (std::uint32_t row = 0; row < w.rows; ++row) {
                pairs += w.rows - 1 - row;
                if (pairs >= piecePairs || (row + 1 == w.rows && pairs > 0)) {
                    pieces_.push_back({static_cast<std::uint32_t>(b), from, row + 1, pairs});
                    from = row + 1;
                    pairs = 0;
                }
            }
        }
        // The largest pieces first, so that the last ones to end are small.
        std::stable_sort(pieces_.begin(), pieces_.end(),
                         [](const Piece& x, const Piece& y) { return x.pairs > y.pairs; });
        if (!pieces_.empty()) {
            ShareOut(pool_, pieces_.size(),
                     [&](unsigned part, std::size_t x) { CountPiece(pieces_[x], width, part); });
        }
        FlushAll();
    }

    // Counts the pairs of `piece`, a ranked (and, when worth it, grouped) window block's rows, into the
    // table of thread `part`.
    void CountPiece(const Piece& piece, std::size_t width, unsigned part) {
        const WindowBlock& w = window_[piece.block];
        const int plan = planOf_[piece.block];
        if (plan >= 0 && plans_[static_cast<std::size_t>(plan)].groups > 0) {
            CountGroupedRows(plans_[static_cast<std::size_t>(plan)], &ranks_[w.first * width], piece.from,
                             piece.to, *tables_[part], scratch_[part].later);
        } else {
            CountDedupRows(&ranks_[w.first * width], w.rows, static_cast<int>(width), piece.from, piece.to,
                           *tables_[part], scratch_[part]);
        }
    }

    // Adds what each thread counted in its lanes into its table.
    void FlushAll() {
        for (std::size_t part = 0; part < tables_.size(); ++part) {
            FlushLanes(*tables_[part], scratch_[part]);
        }
    }

    // Adds the threads' counts into `table` in part order and clears them. `table` is unchanged when this
    // throws.
    void MergeInto(PatternTable& table) {
        for (std::size_t part = 1; part < tables_.size(); ++part) {
            tables_[0]->Merge(*tables_[part]);
        }
        table.Merge(*tables_[0]);
        Clear();
    }

    void Clear() {
        for (const auto& t : tables_) {
            t->Clear();
        }
    }

private:
    WorkerPool pool_;
    std::vector<Scratch> scratch_;
    std::vector<std::unique_ptr<PatternTable>> tables_;
    std::vector<WindowBlock> window_;
    // Per block of the window, a column of ranks per linking field; fresh pages, first touched by the
    // threads that rank, every rank written before it is read.
    PageArray<std::uint32_t> ranks_;
    std::vector<Piece> pieces_;
    std::vector<RankItem> rankItems_;
    std::vector<std::size_t> groupedBlocks_; // window blocks to group, the largest first
    std::vector<int> planOf_;                // per window block, its plan in plans_, or -1
    std::vector<RowGroups> plans_;
    std::unique_ptr<std::atomic<int>[]> columnsLeft_; // per window block, rank items not yet done
    MissingValueTest missing_[kMaxLinkFields];        // IsMissingValue1 of each linking field
};

// The threads of a count, or none when there is one thread or no memory for the threads' tables.
std::unique_ptr<PatternCountThreads> MakeCountThreads(int numFields);

} // namespace corvane::pattern_counting
