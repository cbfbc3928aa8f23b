#include "engine/estimate/pattern_count.h"

#include "engine/compare/missing_values.h"
#include "engine/estimate/pattern_count/block_ranks.h"
#include "engine/estimate/pattern_count/count_threads.h"
#include "engine/estimate/pattern_count/grouped_block.h"
#include "engine/estimate/pattern_count/row_counts.h"
#include "engine/estimate/pattern_count/scratch.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>

// The two-file pattern counts and their missing-value tests: the count across the matching field-0 blocks
// of two whole stores (CountPatternsLink), and the same count with file 2 streamed (LinkPatternCounter):
// file 1 ranked once by field-0 block, each file-2 record kept as its block and the ranks of its values
// there, and the kept records counted a batch at a time, in block order, on the pool's threads; a block with
// many kept records is grouped once for them all. Both give the same counts.
namespace corvane {

using pattern_counting::BlockFirst;
using pattern_counting::CountAgainst;
using pattern_counting::CountGrouped;
using pattern_counting::FlushLanes;
using pattern_counting::GatherValues;
using pattern_counting::GroupBlock;
using pattern_counting::GroupedBlock;
using pattern_counting::IsMissingIn;
using pattern_counting::kAbsentRank;
using pattern_counting::kMissingRank;
using pattern_counting::kNoDistinct;
using pattern_counting::MakeCountThreads;
using pattern_counting::piecePairs;
using pattern_counting::RankBlock;
using pattern_counting::Scratch;
using pattern_counting::ShareOut;

namespace {

bool IsMissingInPattern(int k, std::string_view value, const std::string* missing, int numMissing,
                        const OtherMissingForms& forms) {
    return IsMissingIn(value, Settings().LinkField(k).role == kRoleBirthDate, missing,
                       std::clamp(numMissing, 0, kMaxMissing), forms);
}

// A batch holds at most this many file-2 records before it is counted.
constexpr std::size_t kBatchRecords = std::size_t{1} << 18;

// Sorted key prefixes up to this many are searched by counting those below a prefix.
constexpr std::size_t kScanPrefixes = 32;

// A block of file 1 is grouped (GroupBlock) when a batch holds at least kGroupRecords records of it and it
// holds at least kGroupRows records.
constexpr std::size_t kGroupRecords = 8;
constexpr std::uint32_t kGroupRows = 64;
// A piece holds at least this share of piecePairs records of a grouped block, where the batch has as many.
constexpr std::uint64_t kGroupPieceShare = 4096;
// A batch's count is split into about this many pieces a thread, each of no fewer pairs than this share of
// piecePairs and no more than piecePairs.
constexpr std::uint64_t kPiecesPerThread = 16;
constexpr std::uint64_t kLeastPieceShare = 64;

// What tells apart values of 8 bytes or more that share their key prefix, short of comparing them: the size
// (up to 255), and the ninth byte.
std::uint16_t Tag(std::string_view value) {
    const auto size = static_cast<std::uint16_t>(std::min<std::size_t>(value.size(), 255));
    const auto ninth =
        static_cast<std::uint16_t>(value.size() > 8 ? static_cast<unsigned char>(value[8]) : 0);
    return static_cast<std::uint16_t>(size | ninth << 8);
}

// The block word of a prepared record without a file-1 block.
constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;

} // namespace

bool IsMissingInPattern1(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissingInPattern(k, value, p.missing, p.numMissing, Settings().missingForms[k]);
}

bool IsMissingInPattern2(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissingInPattern(k, value, p.missing0, p.numMissing0, Settings().missingForms0[k]);
}

void CountPatternsLink(const RecordStore& store1, const RecordStore& store2, PatternTable& table,
                       const Sink& sink) {
    const int L = table.NumFields();
    const std::int32_t blocks = store1.BlockCount(0);
    const BlockList& blocks2 = store2.Field(0).blocks;
    Scratch scratch;
    const std::uint32_t* columns[kMaxLinkFields];
    std::uint32_t other[kMaxLinkFields];
    for (std::int32_t b = 0; b < blocks; ++b) {
        sink.Event3(b + 1, blocks);
        const BlockEntry block1 = store1.Field(0).blocks[b];
        const std::int32_t match = FindBlock(block1.key, blocks2, 0, blocks2.size() - 1);
        if (match < 0) {
            continue;
        }
        const BlockEntry block2 = blocks2[match];
        // The block's file-1 records, then its file-2 records, ranked together.
        const auto n1 = static_cast<std::uint32_t>(block1.count);
        const auto n = n1 + static_cast<std::uint32_t>(block2.count);
        scratch.values.clear();
        GatherValues(store1, BlockFirst(block1), n1, L, scratch);
        GatherValues(store2, BlockFirst(block2), n - n1, L, scratch);
        const auto isMissing = [&](std::uint32_t i, int k, std::string_view v) {
            return i < n1 ? IsMissingInPattern1(k, v) : IsMissingInPattern2(k, v);
        };
        scratch.ranks.resize(std::size_t{n} * static_cast<std::size_t>(L));
        RankBlock(n, L, isMissing, scratch.ranks.data(), n, scratch, kNoDistinct);
        for (int k = 0; k < L; ++k) {
            columns[k] = scratch.ranks.data() + static_cast<std::size_t>(k) * n;
        }
        for (std::uint32_t j = n1; j < n; ++j) {
            for (int k = 0; k < L; ++k) {
                other[k] = columns[k][j];
            }
            CountAgainst(columns, 0, other, L, n1, table, scratch);
        }
    }
    FlushLanes(table, scratch);
}

// Prepared records one after another, numFields + 1 words each (LinkPatternCounter::PrepareWords).
struct PreparedRecords {
    PageArray<std::uint32_t> words;
    std::size_t size = 0;
};

LinkPatternCounter::PreparedBatch::PreparedBatch() = default;
LinkPatternCounter::PreparedBatch::~PreparedBatch() = default;

bool LinkPatternCounter::MissingTest::Test(std::string_view value) const {
    return IsMissingIn(value, birthDate, values, count, *forms);
}

LinkPatternCounter::LinkPatternCounter(const RecordStore& store1, PatternTable& table)
    : LinkPatternCounter(store1, table.NumFields()) {
    CountInto(table);
}

LinkPatternCounter::LinkPatternCounter(const RecordStore& store1, int numFields)
    : store1_(store1), numFields_(numFields), positions_(store1.NumRecords()),
      threads_(MakeCountThreads(numFields_)) {
    for (int k = 0; k < numFields_; ++k) {
        // as IsMissingInPattern2
        const MatchFieldParams& p = Settings().matchParams[k];
        missing2_[k] = {Settings().LinkField(k).role == kRoleBirthDate, p.missing0,
                        std::clamp(p.numMissing0, 0, kMaxMissing), &Settings().missingForms0[k]};
    }
    const BlockList& blocks = store1_.Field(0).blocks;
    const auto numBlocks = static_cast<std::size_t>(blocks.size());
    if (numBlocks == 0) {
        return;
    }
    const auto width = static_cast<std::size_t>(numFields_);
    blockEnds_.resize(numBlocks);
    for (std::int32_t b = 0; b < blocks.size(); ++b) {
        blockEnds_[static_cast<std::size_t>(b)] = blocks[b].end;
    }
    // Left unset here: the ranking, on the pool's threads, writes every rank and each entry it reads later,
    // so the pages are first touched there rather than zeroed on this thread.
    // In buffers of huge pages where the system has them: fewer pages to fault in.
    ranks_.Reserve(width * positions_);
    distinct_.assign(width * numBlocks, 0);
    prefixes_.Reserve(width * positions_);
    holders_.Reserve(width * positions_);
    tags_.Reserve(width * positions_);
    const auto isMissing = [](std::uint32_t, int k, std::string_view v) { return IsMissingInPattern1(k, v); };
    const auto rankBlock = [&](Scratch& scratch, std::size_t b) {
        const std::int32_t first = First(b);
        const auto n = static_cast<std::uint32_t>(blockEnds_[b] - first);
        scratch.values.clear();
        GatherValues(store1_, first, n, numFields_, scratch);
        const auto onDistinct = [&](int k, std::uint32_t rank, std::uint32_t row, std::uint64_t prefix) {
            const std::size_t at =
                static_cast<std::size_t>(k) * positions_ + static_cast<std::size_t>(first) + rank;
            prefixes_[at] = prefix;
            tags_[at] = Tag(scratch.values[std::size_t{row} * width + static_cast<std::size_t>(k)]);
            holders_[at] = store1_.SortedRecord(0, first + static_cast<std::int32_t>(row));
            distinct_[static_cast<std::size_t>(k) * numBlocks + b] = rank + 1;
        };
        RankBlock(n, numFields_, isMissing, &ranks_[static_cast<std::size_t>(first)], positions_, scratch,
                  onDistinct);
    };
    if (threads_) {
        // The largest blocks first, so that no thread is left with a large one when the others are done.
        // Each block writes only its own entries: the order they are ranked in changes nothing.
        std::vector<std::uint32_t> bySize(numBlocks);
        std::iota(bySize.begin(), bySize.end(), 0u);
        std::stable_sort(bySize.begin(), bySize.end(), [&](std::uint32_t a, std::uint32_t b) {
            return blockEnds_[a] - First(a) > blockEnds_[b] - First(b);
        });
        ShareOut(threads_->Pool(), numBlocks,
                 [&](unsigned part, std::size_t x) { rankBlock(threads_->ScratchOf(part), bySize[x]); });
    } else {
        Scratch scratch;
        for (std::size_t b = 0; b < numBlocks; ++b) {
            rankBlock(scratch, b);
        }
    }
}

LinkPatternCounter::~LinkPatternCounter() = default;

std::int32_t LinkPatternCounter::First(std::size_t b) const {
    return b == 0 ? 0 : blockEnds_[b - 1];
}

void LinkPatternCounter::Add(const RecordStore& store2, std::uint32_t record) {
    std::uint32_t words[kMaxLinkFields + 1];
    PrepareWords(store2, record, words);
    if (words[0] == kNoBlock) {
        return;
    }
    kept_.insert(kept_.end(), words, words + 1 + numFields_);
    if (kept_.size() >= kBatchRecords * static_cast<std::size_t>(numFields_ + 1)) {
        Finish();
    }
}

void LinkPatternCounter::Ready(PreparedBatch& batch, std::size_t records) {
    if (!batch.records_) {
        if (spare_.empty()) {
            batch.records_ = std::make_unique<PreparedRecords>();
        } else {
            batch.records_ = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    batch.records_->words.Reserve(records * static_cast<std::size_t>(numFields_ + 1));
    batch.records_->size = records;
}

void LinkPatternCounter::PrepareAt(const RecordStore& store2, std::uint32_t record, PreparedBatch& batch,
                                   std::size_t i) const {
    PrepareWords(store2, record, &batch.records_->words[i * static_cast<std::size_t>(numFields_ + 1)]);
}

void LinkPatternCounter::Add(PreparedBatch& batch) {
    if (!batch.records_ || batch.records_->size == 0) {
        return;
    }
    taken_.push_back(std::move(batch.records_));
    if (Pending() >= kBatchRecords) {
        Finish();
    }
}

std::size_t LinkPatternCounter::Pending() const {
    std::size_t records = kept_.size() / static_cast<std::size_t>(numFields_ + 1);
    for (const auto& taken : taken_) {
        records += taken->size;
    }
    return records;
}

void LinkPatternCounter::PrepareWords(const RecordStore& store2, std::uint32_t record,
                                      std::uint32_t* words) const {
    const BlockList& blocks1 = store1_.Field(0).blocks;
    const std::int32_t block = FindBlock(store2.FieldValue(record, 0), blocks1, 0, blocks1.size() - 1);
    if (block < 0) {
        words[0] = kNoBlock;
        return;
    }
    words[0] = static_cast<std::uint32_t>(block);
    std::uint32_t* ranks = words + 1;
    const auto b = static_cast<std::size_t>(block);
    const auto first = static_cast<std::size_t>(First(b));
    const auto nb = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields);
    // The distinct values of the block in ascending order, found by their key prefixes: a value shorter than
    // 8 bytes is all in its prefix, a longer one is compared with the values sharing it. First, for every
    // field, the first prefix at or above the value's: halving every field's range a step a round, without
    // branches on what is read, so that the fields' reads from memory overlap, down to a few cache lines,
    // then counting those below it in one pass that the processor reads ahead.
    std::string_view values[kMaxLinkFields];
    std::uint64_t keys[kMaxLinkFields];
    const std::uint64_t* found[kMaxLinkFields]; // nullptr: missing
    const std::uint64_t* ends[kMaxLinkFields];
    std::size_t lens[kMaxLinkFields];
    int searched[kMaxLinkFields];
    int numSearched = 0;
    for (int k = 0; k < numFields_; ++k) {
        values[k] = store2.FieldValue(record, nb + static_cast<std::uint32_t>(k));
        if (missing2_[k].Test(values[k])) {
            found[k] = nullptr;
            continue;
        }
        const std::uint64_t* prefixes = &prefixes_[static_cast<std::size_t>(k) * positions_ + first];
        lens[k] = distinct_[static_cast<std::size_t>(k) * blockEnds_.size() + b];
        keys[k] = KeyPrefix(values[k]);
        found[k] = prefixes; // the first at or above the prefix is in found[k] .. found[k] + lens[k]
        ends[k] = prefixes + lens[k];
        searched[numSearched++] = k;
    }
    for (bool halved = true; halved;) {
        halved = false;
        for (int x = 0; x < numSearched; ++x) {
            const int k = searched[x];
            if (lens[k] > kScanPrefixes) {
                const std::size_t half = lens[k] / 2;
                found[k] = found[k][half] < keys[k] ? found[k] + half : found[k];
                lens[k] -= half;
                halved = true;
            }
        }
    }
    for (int x = 0; x < numSearched; ++x) {
        const int k = searched[x];
        std::size_t below = 0;
        for (std::size_t i = 0; i < lens[k]; ++i) {
            below += found[k][i] < keys[k] ? 1 : 0;
        }
        found[k] += below;
    }
    for (int k = 0; k < numFields_; ++k) {
        if (found[k] == nullptr) {
            ranks[k] = kMissingRank;
            continue;
        }
        const std::string_view value = values[k];
        const std::size_t base = static_cast<std::size_t>(k) * positions_ + first;
        const std::uint64_t* prefixes = &prefixes_[base];
        const std::uint16_t tag = Tag(value);
        ranks[k] = kAbsentRank;
        for (const std::uint64_t* at = found[k]; at != ends[k] && *at == keys[k]; ++at) {
            const auto rank = static_cast<std::uint32_t>(at - prefixes);
            // Of 8 or 9 bytes, equal prefixes and tags make equal values.
            if (value.size() < 8 ||
                (tags_[base + rank] == tag &&
                 (value.size() <= 9 || store1_.FieldValue(static_cast<std::uint32_t>(holders_[base + rank]),
                                                          nb + static_cast<std::uint32_t>(k)) == value))) {
                ranks[k] = rank;
                break;
            }
        }
    }
}

void LinkPatternCounter::Finish() {
    if (kept_.empty() && taken_.empty()) {
        return;
    }
    const auto stride = static_cast<std::size_t>(numFields_ + 1);
    // The records taken: those of kept_, then those of the batches, which hold records of no block too.
    struct Span {
        const std::uint32_t* words;
        std::size_t size;
    };
    std::vector<Span> spans;
    if (!kept_.empty()) {
        spans.push_back({kept_.data(), kept_.size() / stride});
    }
    for (const auto& taken : taken_) {
        spans.push_back({&taken->words[0], taken->size});
    }
    // The kept records in block order (a counting sort), so that the records of a block follow each other
    // and read its ranks from the cache rather than from memory. Each span is counted and placed by one
    // thread, the records of a block in span order.
    const std::size_t numBlocks = blockEnds_.size();
    starts_.assign(spans.size() * numBlocks, 0); // per span, per block
    const auto forEachSpan = [&](const auto& job) {
        if (threads_ && spans.size() > 1) {
            ShareOut(threads_->Pool(), spans.size(), [&](unsigned, std::size_t x) { job(x); });
        } else {
            for (std::size_t x = 0; x < spans.size(); ++x) {
                job(x);
            }
        }
    };
    forEachSpan([&](std::size_t x) {
        std::uint32_t* counts = &starts_[x * numBlocks];
        const std::uint32_t* words = spans[x].words;
        for (std::size_t r = 0; r < spans[x].size; ++r, words += stride) {
            if (words[0] != kNoBlock) {
                ++counts[words[0]];
            }
        }
    });
    blockCounts_.assign(numBlocks, 0);
    std::uint32_t records32 = 0;
    for (std::size_t b = 0; b < numBlocks; ++b) {
        const std::uint32_t before = records32;
        for (std::size_t x = 0; x < spans.size(); ++x) {
            const std::uint32_t n = starts_[x * numBlocks + b];
            starts_[x * numBlocks + b] = records32;
            records32 += n;
        }
        blockCounts_[b] = records32 - before;
    }
    const std::size_t records = records32;
    order_.resize(records);
    forEachSpan([&](std::size_t x) {
        std::uint32_t* next = &starts_[x * numBlocks];
        const std::uint32_t* words = spans[x].words;
        for (std::size_t r = 0; r < spans[x].size; ++r, words += stride) {
            if (words[0] != kNoBlock) {
                order_[next[words[0]]++] = words;
            }
        }
    });
    // Kept records order_[from] .. order_[to - 1], each with the file-1 records of its block; a block with
    // many of them is grouped once for them all.
    const auto count = [&](std::size_t from, std::size_t to, PatternTable& table, Scratch& scratch) {
        const std::uint32_t* columns[kMaxLinkFields];
        std::uint32_t distinct[kMaxLinkFields];
        for (std::size_t x = from; x < to;) {
            const std::uint32_t b = order_[x][0];
            std::size_t end = x + 1;
            while (end < to && order_[end][0] == b) {
                ++end;
            }
            const std::size_t first = static_cast<std::size_t>(First(b));
            for (int k = 0; k < numFields_; ++k) {
                columns[k] = &ranks_[static_cast<std::size_t>(k) * positions_ + first];
                distinct[k] = distinct_[static_cast<std::size_t>(k) * numBlocks + b];
            }
            const auto n = static_cast<std::uint32_t>(static_cast<std::size_t>(blockEnds_[b]) - first);
            if (end - x >= kGroupRecords && n >= kGroupRows) {
                GroupedBlock grouped;
                GroupBlock(columns, distinct, numFields_, n, grouped, scratch);
                for (; x < end; ++x) {
                    CountGrouped(grouped, order_[x] + 1, table, scratch);
                }
            } else {
                for (; x < end; ++x) {
                    CountAgainst(columns, 0, order_[x] + 1, numFields_, n, table, scratch);
                }
            }
        }
    };
    if (!threads_) {
        Scratch scratch;
        count(0, records, *table_, scratch);
        FlushLanes(*table_, scratch);
    } else {
        // Pieces of about piecePairs pairs, the records of a block in order.
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        std::size_t from = 0;
        std::size_t x = 0;
        std::uint64_t pairs = 0;
        // A small batch in pieces of fewer pairs, so that every thread takes several and none is left
        // counting a large one alone. The counts are whole numbers: how they are split changes no total.
        std::uint64_t total = 0;
        for (std::size_t b = 0; b < numBlocks; ++b) {
            total += std::uint64_t{blockCounts_[b]} * static_cast<std::uint64_t>(blockEnds_[b] - First(b));
        }
        const std::uint64_t target =
            std::clamp<std::uint64_t>(total / (kPiecesPerThread * threads_->Pool().size()),
                                      std::max<std::uint64_t>(piecePairs / kLeastPieceShare, 1), piecePairs);
        for (std::size_t b = 0; b < numBlocks; ++b) {
            const auto size = static_cast<std::uint64_t>(blockEnds_[b] - First(b));
            for (std::size_t left = blockCounts_[b]; left > 0;) {
                // the block's records up to the end of this piece
                std::uint64_t wanted = size == 0 ? left : (target - pairs + size - 1) / size;
                if (size >= kGroupRows) {
                    // A grouped block's records cost far less than their pairs, its grouping more: fewer,
                    // larger pieces of it.
                    wanted = std::max<std::uint64_t>(wanted, piecePairs / kGroupPieceShare);
                }
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, wanted));
                x += take;
                left -= take;
                pairs += take * size;
                if (pairs >= target || x == records) {
                    pieces.emplace_back(from, x);
                    from = x;
                    pairs = 0;
                }
            }
        }
        ShareOut(threads_->Pool(), pieces.size(), [&](unsigned part, std::size_t p) {
            count(pieces[p].first, pieces[p].second, threads_->TableOf(part), threads_->ScratchOf(part));
        });
        threads_->FlushAll();
        threads_->MergeInto(*table_);
    }
    kept_.clear();
    for (auto& taken : taken_) {
        spare_.push_back(std::move(taken));
    }
    taken_.clear();
}

} // namespace corvane
