#include "engine/estimate/pattern_count.h"

#include "engine/compare/missing_values.h"
#include "engine/estimate/pattern_count/block_ranks.h"
#include "engine/estimate/pattern_count/count_threads.h"
#include "engine/estimate/pattern_count/row_counts.h"
#include "engine/estimate/pattern_count/row_groups.h"
#include "engine/estimate/pattern_count/scratch.h"
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <memory>

// The agreement-pattern counts of the EM step. Here the count within the blocks of one store
// (CountPatternsDedup); the counts across the matching blocks of two stores, whole or streamed, are in
// pattern_count/link_counts.cpp. A block's values are ranked (pattern_count/block_ranks.h) so that its pairs
// compare numbers, and its rows counted against one another (pattern_count/row_counts.h), a large block by
// groups of rows (pattern_count/row_groups.h); the work is shared out over threads by
// pattern_count/count_threads.h. Every count is that of a count on one thread.
namespace corvane {

using pattern_counting::BlockFirst;
using pattern_counting::CountDedupRows;
using pattern_counting::CountGroupedRows;
using pattern_counting::FlushLanes;
using pattern_counting::GatherValues;
using pattern_counting::GroupedSize;
using pattern_counting::GroupRows;
using pattern_counting::MakeCountThreads;
using pattern_counting::NumberBlock;
using pattern_counting::PatternCountThreads;
using pattern_counting::Scratch;
using pattern_counting::WindowBlock;

namespace {

// Blocks from .. to - 1 of field 0 of `store` counted on the calling thread, KepEvent1 before each.
void CountDedupBlocks(const RecordStore& store, std::int32_t from, std::int32_t to, PatternTable& table,
                      const Sink& sink, Scratch& scratch) {
    const int L = table.NumFields();
    const std::int32_t blocks = store.BlockCount(0);
    MissingValueTest missing[kMaxLinkFields];
    for (int k = 0; k < L; ++k) {
        missing[k] = MissingValueTest(k, MissingValueTest::Side::File1);
    }
    const auto isMissing = [&missing](std::uint32_t, int k, std::string_view v) { return missing[k](v); };
    for (std::int32_t b = from; b < to; ++b) {
        sink.Event1(b + 1, blocks);
        const BlockEntry block = store.Field(0).blocks[b];
        const auto n = static_cast<std::uint32_t>(block.count);
        if (n < 2) {
            continue;
        }
        scratch.values.clear();
        GatherValues(store, BlockFirst(block), n, L, scratch);
        scratch.ranks.resize(std::size_t{n} * static_cast<std::size_t>(L));
        NumberBlock(n, L, isMissing, scratch.ranks.data(), n, scratch);
        if (table.Dense() && GroupedSize(n) && GroupRows(scratch.ranks.data(), n, L, scratch.grouped)) {
            CountGroupedRows(scratch.grouped, scratch.ranks.data(), 0, n, table, scratch.later);
        } else {
            CountDedupRows(scratch.ranks.data(), n, L, 0, n, table, scratch);
        }
    }
    FlushLanes(table, scratch);
}

} // namespace

void SetPatternCountSizesForTesting(std::size_t rows, std::uint64_t pairs) {
    pattern_counting::windowRows = rows == 0 ? pattern_counting::kWindowRows : rows;
    pattern_counting::piecePairs = pairs == 0 ? pattern_counting::kPiecePairs : pairs;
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
    const auto gather = [&](Scratch& mine, const WindowBlock& w, int k) {
        const std::int32_t first = BlockFirst(store.Field(0).blocks[w.block]);
        if (k < 0) {
            GatherValues(store, first, w.rows, L, mine);
            return;
        }
        const auto f = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields + k);
        mine.values.resize(w.rows);
        for (std::uint32_t i = 0; i < w.rows; ++i) {
            mine.values[i] = store.FieldValue(
                static_cast<std::uint32_t>(store.SortedRecord(0, first + static_cast<std::int32_t>(i))), f);
        }
    };
    for (std::int32_t from = 0; from < blocks;) {
        window.clear();
        std::size_t rows = 0;
        std::int32_t to = from;
        while (to < blocks && rows < pattern_counting::windowRows) {
            const auto n = static_cast<std::uint32_t>(store.Field(0).blocks[to].count);
            window.push_back({rows, n, to});
            rows += n;
            ++to;
        }
        bool counted = true;
        try {
            counting.CountWindow(L, gather);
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

} // namespace corvane
