#include "engine/estimate/pattern_count.h"

#include "engine/compare/missing_values.h"
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace corvane {
namespace {

// The linking values of one record and which of them are missing (bit k for linking field k).
struct PairSide {
    std::uint16_t missing = 0;
    std::string_view values[kMaxLinkFields];
};

using MissingTest = bool (*)(int, std::string_view);

void Gather(const RecordStore& store, std::uint32_t record, int numFields, MissingTest isMissing,
            PairSide& side) {
    const auto nb = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields);
    side.missing = 0;
    for (int k = 0; k < numFields; ++k) {
        side.values[k] = store.FieldValue(record, nb + static_cast<std::uint32_t>(k));
        if (isMissing(k, side.values[k])) {
            side.missing = static_cast<std::uint16_t>(side.missing | (1u << k));
        }
    }
}

std::uint32_t PatternOf(const PairSide& a, const PairSide& b, int numFields) {
    const unsigned present = ~static_cast<unsigned>(a.missing | b.missing);
    std::uint32_t pattern = 0;
    for (int k = 0; k < numFields; ++k) {
        if ((present >> k) & 1u) {
            pattern += (a.values[k] == b.values[k] ? kCodeAgree : kCodeDisagree) * kPowersOf3[k];
        }
    }
    return pattern;
}

// Replaces each linking value of `sides` by a number equal for equal bytes (its rank among the values of
// that field), the numbers of one side next to each other in `ranks` (room for sides.size() * numFields):
// the pairs of a block, whose count grows with its square, then compare numbers in place of strings.
void RankValues(const std::vector<PairSide>& sides, int numFields, std::uint32_t* ranks,
                std::vector<std::uint32_t>& order) {
    const auto width = static_cast<std::size_t>(numFields);
    const std::size_t n = sides.size();
    order.resize(n);
    for (std::size_t k = 0; k < width; ++k) {
        for (std::uint32_t i = 0; i < n; ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return sides[x].values[k] < sides[y].values[k]; });
        std::uint32_t rank = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && sides[order[i]].values[k] != sides[order[i - 1]].values[k]) {
                ++rank;
            }
            ranks[order[i] * width + k] = rank;
        }
    }
}

// PatternOf over ranked values.
std::uint32_t PatternOfRanks(const std::uint32_t* a, unsigned missingA, const std::uint32_t* b,
                             unsigned missingB, int numFields) {
    const unsigned present = ~(missingA | missingB);
    std::uint32_t pattern = 0;
    for (int k = 0; k < numFields; ++k) {
        if ((present >> k) & 1u) {
            pattern += (a[k] == b[k] ? kCodeAgree : kCodeDisagree) * kPowersOf3[k];
        }
    }
    return pattern;
}

bool IsMissingInPattern(int k, std::string_view value, const std::string* missing, int numMissing) {
    if (value.empty()) {
        return true;
    }
    if (Settings().LinkField(k).role == kRoleBirthDate) {
        return value.substr(0, 2) == std::string_view(missing[0]).substr(0, 2);
    }
    const int n = std::clamp(numMissing, 0, kMaxMissing);
    return std::find(missing, missing + n, value) != missing + n;
}

int BlockFirst(const BlockEntry& block) {
    return block.end - block.count;
}

// The threaded counts share out their work a window of blocks at a time: first each block's values are
// ranked, a block to a thread, then the pairs are counted in pieces of about piecePairs pairs, a piece to
// whichever thread is free. A window ends once it holds windowRows records (ranks of 4 bytes a linking
// field), so its memory stays small whatever the file.
constexpr std::size_t kWindowRows = std::size_t{1} << 16;
constexpr std::uint64_t kPiecePairs = std::uint64_t{1} << 20;
std::size_t windowRows = kWindowRows;
std::uint64_t piecePairs = kPiecePairs;

// What one thread reuses from block to block.
struct Scratch {
    std::vector<PairSide> sides;
    std::vector<std::uint32_t> ranks;
    std::vector<std::uint32_t> order;
    std::vector<std::string_view> column;
};

// The ranks of RankValues and the missing bits of `rows` rows, value(row, k) giving linking value k of a row
// and isMissing(row, k, value) whether it is missing. One field at a time, so a thread needs 20 bytes a row
// of a block rather than a whole PairSide.
template <typename Value, typename IsMissing>
void RankRows(std::uint32_t rows, int numFields, const Value& value, const IsMissing& isMissing,
              std::uint32_t* ranks, std::uint16_t* missing, Scratch& scratch) {
    const auto width = static_cast<std::size_t>(numFields);
    std::vector<std::string_view>& column = scratch.column;
    std::vector<std::uint32_t>& order = scratch.order;
    column.resize(rows);
    order.resize(rows);
    std::fill(missing, missing + rows, 0);
    for (int k = 0; k < numFields; ++k) {
        for (std::uint32_t i = 0; i < rows; ++i) {
            column[i] = value(i, k);
            if (isMissing(i, k, column[i])) {
                missing[i] = static_cast<std::uint16_t>(missing[i] | (1u << k));
            }
            order[i] = i;
        }
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return column[x] < column[y]; });
        std::uint32_t rank = 0;
        for (std::size_t i = 0; i < rows; ++i) {
            if (i > 0 && column[order[i]] != column[order[i - 1]]) {
                ++rank;
            }
            ranks[order[i] * width + static_cast<std::size_t>(k)] = rank;
        }
    }
}

// A block of a window. Two files: its first rows1 rows are the file-1 records, the rest the file-2 ones.
struct WindowBlock {
    std::size_t first;   // its first row in the window
    std::uint32_t rows;  // records
    std::uint32_t rows1; // file-1 records (two files)
    std::int32_t block;  // the file-1 block
    std::size_t kept;    // its first kept file-2 record (two files)
};

// Rows from .. to - 1 of window block `block`, with the pairs each makes.
struct Piece {
    std::uint32_t block;
    std::uint32_t from;
    std::uint32_t to;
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

} // namespace

// The pool of a threaded count, each thread's own table of counts, and the window they share.
class PatternCountThreads {
public:
    PatternCountThreads(unsigned threads, int numFields) : pool_(threads), scratch_(pool_.size()) {
        for (unsigned part = 0; part < pool_.size(); ++part) {
            tables_.push_back(std::make_unique<PatternTable>(numFields));
        }
    }

    std::vector<WindowBlock>& Window() { return window_; }

    // Ranks and counts the pairs of the window's blocks into the threads' tables. rank(scratch, block,
    // ranks, missing) fills the ranks and the missing bits of the block's rows. Pairs: two files, each
    // file-1 row with each file-2 row; one file, each row with each later row.
    template <typename Rank> void CountWindow(int numFields, bool twoFiles, const Rank& rank) {
        const auto width = static_cast<std::size_t>(numFields);
        const std::size_t rows = window_.back().first + window_.back().rows;
        ranks_.resize(rows * width);
        missing_.resize(rows);
        ShareOut(pool_, window_.size(), [&](unsigned part, std::size_t b) {
            const WindowBlock& w = window_[b];
            if (twoFiles || w.rows >= 2) { // two files: a block holds a record of each
                rank(scratch_[part], w, &ranks_[w.first * width], &missing_[w.first]);
            }
        });
        pieces_.clear();
        for (std::size_t b = 0; b < window_.size(); ++b) {
            const WindowBlock& w = window_[b];
            std::uint32_t from = twoFiles ? w.rows1 : 0;
            std::uint64_t pairs = 0;
            for (std::uint32_t row = from; row < w.rows; ++row) {
                pairs += twoFiles ? w.rows1 : w.rows - 1 - row;
                if (pairs >= piecePairs || (row + 1 == w.rows && pairs > 0)) {
                    pieces_.push_back({static_cast<std::uint32_t>(b), from, row + 1});
                    from = row + 1;
                    pairs = 0;
                }
            }
        }
        ShareOut(pool_, pieces_.size(), [&](unsigned part, std::size_t x) {
            const Piece& piece = pieces_[x];
            const WindowBlock& w = window_[piece.block];
            const std::uint32_t* ranks = &ranks_[w.first * width];
            const std::uint16_t* missing = &missing_[w.first];
            PatternTable& table = *tables_[part];
            for (std::uint32_t row = piece.from; row < piece.to; ++row) {
                const std::uint32_t* a = &ranks[row * width];
                const std::uint32_t first = twoFiles ? 0 : row + 1;
                const std::uint32_t end = twoFiles ? w.rows1 : w.rows;
                for (std::uint32_t other = first; other < end; ++other) {
                    table.Add(
                        PatternOfRanks(&ranks[other * width], missing[other], a, missing[row], numFields));
                }
            }
        });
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
    std::vector<std::uint32_t> ranks_;   // per row of the window, a rank per linking field
    std::vector<std::uint16_t> missing_; // per row of the window
    std::vector<Piece> pieces_;
};

namespace {

// The threads of a count, or none when there is one thread or no memory for the threads' tables.
std::unique_ptr<PatternCountThreads> MakeCountThreads(int numFields) {
    const unsigned threads = ScoringThreadCount();
    if (threads == 1) {
        return nullptr;
    }
    try {
        return std::make_unique<PatternCountThreads>(threads, numFields);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Blocks from .. to - 1 of field 0 of `store` counted on the calling thread, KepEvent1 before each.
void CountDedupBlocks(const RecordStore& store, std::int32_t from, std::int32_t to, PatternTable& table,
                      const Sink& sink, Scratch& scratch) {
    const int L = table.NumFields();
    const auto width = static_cast<std::size_t>(L);
    const std::int32_t blocks = store.BlockCount(0);
    std::vector<PairSide>& sides = scratch.sides;
    for (std::int32_t b = from; b < to; ++b) {
        sink.Event1(b + 1, blocks);
        const BlockEntry block = store.Field(0).blocks[b];
        const auto n = static_cast<std::size_t>(block.count);
        sides.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto record = static_cast<std::uint32_t>(
                store.SortedRecord(0, BlockFirst(block) + static_cast<std::int32_t>(i)));
            Gather(store, record, L, IsMissingValue1, sides[i]);
        }
        if (n < 2) {
            continue;
        }
        scratch.ranks.resize(n * width);
        const std::uint32_t* ranks = scratch.ranks.data();
        RankValues(sides, L, scratch.ranks.data(), scratch.order);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                table.Add(PatternOfRanks(&ranks[i * width], sides[i].missing, &ranks[j * width],
                                         sides[j].missing, L));
            }
        }
    }
}

} // namespace

bool IsMissingInPattern1(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissingInPattern(k, value, p.missing, p.numMissing);
}

bool IsMissingInPattern2(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissingInPattern(k, value, p.missing0, p.numMissing0);
}

void SetPatternCountSizesForTesting(std::size_t rows, std::uint64_t pairs) {
    windowRows = rows == 0 ? kWindowRows : rows;
    piecePairs = pairs == 0 ? kPiecePairs : pairs;
}

void CountPatternsDedup(const RecordStore& store, PatternTable& table, const Sink& sink) {
    const int L = table.NumFields();
    const std::int32_t blocks = store.BlockCount(0);
    Scratch scratch;
    const std::unique_ptr<PatternCountThreads> threads = MakeCountThreads(L);
    if (!threads || blocks == 0) {
        CountDedupBlocks(store, 0, blocks, table, sink, scratch);
        Log().Line("computing EM done.");
        return;
    }
    // The progress events of a window follow its count. Should the threads run out of memory, the window is
    // counted again on this thread, which sends its events and fails where a count on one thread would.
    PatternCountThreads& counting = *threads;
    std::vector<WindowBlock>& window = counting.Window();
    const auto nb = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields);
    const auto rank = [&](Scratch& mine, const WindowBlock& w, std::uint32_t* ranks, std::uint16_t* missing) {
        const std::int32_t first = BlockFirst(store.Field(0).blocks[w.block]);
        const auto value = [&](std::uint32_t i, int k) {
            const auto record =
                static_cast<std::uint32_t>(store.SortedRecord(0, first + static_cast<std::int32_t>(i)));
            return store.FieldValue(record, nb + static_cast<std::uint32_t>(k));
        };
        const auto isMissing = [](std::uint32_t, int k, std::string_view v) { return IsMissingValue1(k, v); };
        RankRows(w.rows, L, value, isMissing, ranks, missing, mine);
    };
    for (std::int32_t from = 0; from < blocks;) {
        window.clear();
        std::size_t rows = 0;
        std::int32_t to = from;
        while (to < blocks && rows < windowRows) {
            const auto n = static_cast<std::uint32_t>(store.Field(0).blocks[to].count);
            window.push_back({rows, n, 0, to, 0});
            rows += n;
            ++to;
        }
        bool counted = true;
        try {
            counting.CountWindow(L, false, rank);
            counting.MergeInto(table);
        } catch (const std::bad_alloc&) {
            counted = false;
        }
        if (counted) {
            for (std::int32_t b = from; b < to; ++b) {
                sink.Event1(b + 1, blocks);
            }
        } else {
            counting.Clear();
            CountDedupBlocks(store, from, to, table, sink, scratch);
        }
        from = to;
    }
    Log().Line("computing EM done.");
}

void CountPatternsLink(const RecordStore& store1, const RecordStore& store2, PatternTable& table,
                       const Sink& sink) {
    const int L = table.NumFields();
    const std::int32_t blocks = store1.BlockCount(0);
    const BlockList& blocks2 = store2.Field(0).blocks;
    std::vector<PairSide> sides1;
    std::vector<PairSide> sides2;
    for (std::int32_t b = 0; b < blocks; ++b) {
        sink.Event3(b + 1, blocks);
        const BlockEntry block1 = store1.Field(0).blocks[b];
        const std::int32_t match = FindBlock(block1.key, blocks2, 0, blocks2.size() - 1);
        if (match < 0) {
            continue;
        }
        const BlockEntry block2 = blocks2[match];
        sides1.resize(static_cast<std::size_t>(block1.count));
        for (std::int32_t i = 0; i < block1.count; ++i) {
            const auto record = static_cast<std::uint32_t>(store1.SortedRecord(0, BlockFirst(block1) + i));
            Gather(store1, record, L, IsMissingInPattern1, sides1[static_cast<std::size_t>(i)]);
        }
        sides2.resize(static_cast<std::size_t>(block2.count));
        for (std::int32_t j = 0; j < block2.count; ++j) {
            const auto record = static_cast<std::uint32_t>(store2.SortedRecord(0, BlockFirst(block2) + j));
            Gather(store2, record, L, IsMissingInPattern2, sides2[static_cast<std::size_t>(j)]);
        }
        for (const PairSide& a : sides1) {
            for (const PairSide& c : sides2) {
                table.Add(PatternOf(a, c, L));
            }
        }
    }
}

namespace {

// A batch of file-2 records holds at most this many value bytes or records before it is counted.
constexpr std::size_t kBatchText = std::size_t{32} << 20;
constexpr std::size_t kBatchRecords = std::size_t{1} << 20;

} // namespace

LinkPatternCounter::LinkPatternCounter(const RecordStore& store1, PatternTable& table)
    : store1_(store1), table_(table), numFields_(table.NumFields()), threads_(MakeCountThreads(numFields_)) {}

LinkPatternCounter::~LinkPatternCounter() = default;

void LinkPatternCounter::Add(const RecordStore& store2, std::uint32_t record) {
    Prepare(store2, record, scratch_);
    Add(scratch_);
}

void LinkPatternCounter::Prepare(const RecordStore& store2, std::uint32_t record, Prepared& out) const {
    const BlockList& blocks1 = store1_.Field(0).blocks;
    out.block = FindBlock(store2.FieldValue(record, 0), blocks1, 0, blocks1.size() - 1);
    out.text.clear();
    if (out.block < 0) {
        return;
    }
    PairSide side;
    Gather(store2, record, numFields_, IsMissingInPattern2, side);
    out.missing = side.missing;
    for (int k = 0; k < numFields_; ++k) {
        out.lengths[k] = static_cast<std::uint32_t>(side.values[k].size());
        out.text.append(side.values[k]);
    }
}

void LinkPatternCounter::Add(const Prepared& record) {
    if (record.block < 0) {
        return;
    }
    kept_.push_back({record.block, static_cast<std::uint32_t>(values_.size()), record.missing});
    std::size_t at = 0;
    for (int k = 0; k < numFields_; ++k) {
        values_.push_back(static_cast<std::uint32_t>(text_.size()));
        values_.push_back(record.lengths[k]);
        text_.insert(text_.end(), record.text.begin() + static_cast<std::ptrdiff_t>(at),
                     record.text.begin() + static_cast<std::ptrdiff_t>(at + record.lengths[k]));
        at += record.lengths[k];
    }
    if (text_.size() >= kBatchText || kept_.size() >= kBatchRecords) {
        Finish();
    }
}

void LinkPatternCounter::Finish() {
    if (kept_.empty()) {
        return;
    }
    std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.block < b.block; });
    const auto width = static_cast<std::size_t>(numFields_);
    // The values of file-1 block b, then those of the kept records from .. to - 1 (all of block b).
    const auto gather = [&](std::int32_t b, std::size_t from, std::size_t to, std::vector<PairSide>& sides) {
        const BlockEntry block = store1_.Field(0).blocks[b];
        const auto n1 = static_cast<std::size_t>(block.count);
        sides.resize(n1 + (to - from));
        for (std::size_t p = 0; p < n1; ++p) {
            const auto record = static_cast<std::uint32_t>(
                store1_.SortedRecord(0, BlockFirst(block) + static_cast<std::int32_t>(p)));
            Gather(store1_, record, numFields_, IsMissingInPattern1, sides[p]);
        }
        for (std::size_t j = from; j < to; ++j) {
            PairSide& side2 = sides[n1 + (j - from)];
            side2.missing = kept_[j].missing;
            for (int k = 0; k < numFields_; ++k) {
                const std::uint32_t* v = &values_[kept_[j].first + 2 * static_cast<std::uint32_t>(k)];
                side2.values[k] = std::string_view(text_.data() + v[0], v[1]);
            }
        }
        return n1;
    };
    const auto blockEnd = [&](std::size_t i) {
        std::size_t end = i;
        while (end < kept_.size() && kept_[end].block == kept_[i].block) {
            ++end;
        }
        return end;
    };

    if (!threads_) {
        Scratch scratch;
        for (std::size_t i = 0; i < kept_.size();) {
            const std::size_t end = blockEnd(i);
            const std::size_t n1 = gather(kept_[i].block, i, end, scratch.sides);
            const std::vector<PairSide>& sides = scratch.sides;
            scratch.ranks.resize(sides.size() * width);
            const std::uint32_t* ranks = scratch.ranks.data();
            RankValues(sides, numFields_, scratch.ranks.data(), scratch.order);
            for (std::size_t j = n1; j < sides.size(); ++j) {
                const std::uint32_t* c = &ranks[j * width];
                for (std::size_t p = 0; p < n1; ++p) {
                    table_.Add(
                        PatternOfRanks(&ranks[p * width], sides[p].missing, c, sides[j].missing, numFields_));
                }
            }
            i = end;
        }
    } else {
        std::vector<WindowBlock>& window = threads_->Window();
        const auto nb = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields);
        const auto rank = [&](Scratch& mine, const WindowBlock& w, std::uint32_t* ranks,
                              std::uint16_t* missing) {
            const std::int32_t first = BlockFirst(store1_.Field(0).blocks[w.block]);
            // The block's file-1 records, then its kept file-2 records.
            const auto value = [&](std::uint32_t i, int k) {
                if (i < w.rows1) {
                    const auto record = static_cast<std::uint32_t>(
                        store1_.SortedRecord(0, first + static_cast<std::int32_t>(i)));
                    return store1_.FieldValue(record, nb + static_cast<std::uint32_t>(k));
                }
                const std::uint32_t* v =
                    &values_[kept_[w.kept + (i - w.rows1)].first + 2 * static_cast<std::uint32_t>(k)];
                return std::string_view(text_.data() + v[0], v[1]);
            };
            const auto isMissing = [&](std::uint32_t i, int k, std::string_view v) {
                return i < w.rows1 ? IsMissingInPattern1(k, v)
                                   : ((kept_[w.kept + (i - w.rows1)].missing >> k) & 1u) != 0;
            };
            RankRows(w.rows, numFields_, value, isMissing, ranks, missing, mine);
        };
        for (std::size_t i = 0; i < kept_.size();) {
            window.clear();
            std::size_t rows = 0;
            while (i < kept_.size() && rows < windowRows) {
                const std::size_t end = blockEnd(i);
                const auto n1 = static_cast<std::uint32_t>(store1_.Field(0).blocks[kept_[i].block].count);
                const auto n = n1 + static_cast<std::uint32_t>(end - i);
                window.push_back({rows, n, n1, kept_[i].block, i});
                rows += n;
                i = end;
            }
            threads_->CountWindow(numFields_, true, rank);
        }
        threads_->MergeInto(table_);
    }
    kept_.clear();
    values_.clear();
    text_.clear();
}

} // namespace corvane
