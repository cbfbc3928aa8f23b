#pragma once

#include "engine/input/line_blocks.h"
#include "engine/interface/sink.h"
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "platform/text/line_reader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What every reader and line parser shares: which members of a field descriptor a file uses, how a line is
// split into columns, and how a field's text becomes the stored value.
namespace corvane::input {

// The longest value a store keeps of a field of a data file, as the database driver gives at most: a longer
// value is cut to it (the width scan logs each one), and a fixed-width field declared wider is read this
// wide. One absurd value must not give every record, and every report line, a slot that wide.
constexpr std::int32_t kLongestValue = 255;

// One field as one file sees it (the file-1 or file-2 members of its descriptor).
struct FieldPlan {
    std::int32_t column = 0;      // seqNum / seqNum0 (1-based)
    std::int32_t pos = 0;         // pos / pos0 (1-based)
    std::int32_t width = 0;       // len / len0
    std::int32_t sourceWidth = 0; // fixed width: the width of the text a phonetic field codes
    std::int32_t phoneticType = 0;
    std::int32_t role = 0;
    std::int32_t dateFormat = 0; // dateFormat / dateFormat0
};

// The plans of fields 0..count-1 of `fields` (kMaxFields entries) for one file. sourceWidth is set for the
// first `numBlockingOnly` fields: the width of the first later field at the same position, else their own.
struct FilePlan {
    std::array<FieldPlan, kMaxFields> fields;
    std::int32_t count = 0;
    std::int32_t maxColumn = 0;  // the largest column any field names
    std::int32_t recordSize = 0; // fixed width: the last character position any field uses
};
FilePlan MakeFilePlan(const FieldDesc* fields, std::int32_t count, StoreSide side,
                      std::int32_t numBlockingOnly);

// The columns of a delimited line as every reader and the width scan see them: split at every delimiter;
// a line that begins with the delimiter has one blank as column 1. Keeps columns 1..maxColumn only.
class ColumnSplit {
public:
    // Splits `line`; the views point into it.
    void Split(std::string_view line, char delim, std::int32_t maxColumn);
    // Number of columns of the line (at most maxColumn).
    std::int32_t Count() const { return count_; }
    // Column c (1-based); empty when the line has no such column.
    std::string_view Column(std::int32_t c) const {
        return c >= 1 && c <= count_ ? columns_[static_cast<size_t>(c) - 1] : std::string_view();
    }

private:
    std::vector<std::string_view> columns_;
    std::int32_t count_ = 0;
};

// Stores the value of a plain field from its text: the date halves swapped (untrimmed) when its date format
// is 1; untrimmed for a birth date (role 4); trimmed otherwise.
void StorePlainValue(RecordStore& store, std::uint32_t r, std::uint32_t k, std::string_view text,
                     const FieldPlan& plan);
// Stores the Soundex (type 1) or NYSIIS (any other type) code of `text`.
void StorePhoneticValue(RecordStore& store, std::uint32_t r, std::uint32_t k, std::string_view text,
                        std::int32_t phoneticType);

// One delimited line into record r, fields 0..plan.count-1.
void StoreDelimitedLine(std::string_view line, char delim, const FilePlan& plan, ColumnSplit& split,
                        RecordStore& store, std::uint32_t r);
// One fixed-width line into record r, read no further than its end; `padded` is a scratch buffer for a field
// that the line ends within (it reads as if padded with blanks to the field's width).
void StoreFixedWidthLine(std::string_view line, const FilePlan& plan, std::int32_t numBlockingOnly,
                         std::string& padded, RecordStore& store, std::uint32_t r);

// What a whole-file read came to.
struct ReadOutcome {
    bool opened = false;
    std::uint32_t counted = 0; // the store's records: what counting the file found
    bool failed = false;       // a read error of the file system ended the read
    std::uint32_t records = 0; // records stored
    std::uint64_t surplus = 0; // lines beyond the store's records, not stored
};

// Lines a thread takes at a time in a threaded read.
constexpr std::size_t kReadLinesPerBatch = 64;

// The lines of `reader` (LineEnds::Data, past any header) in blocks: the first `limit` lines (those beyond
// are only counted in `*surplus`; without `surplus` no block after the one of the last of them is taken,
// whatever later ranges the threads read meanwhile), a block at a time, go to whichever thread of `pool` is
// free in batches of `linesPerBatch`, as work(part, block, i) for line i of the block (line number
// block.first + i). On the calling thread, before(block) runs before a block's lines are handed out and
// done(block, batches) after the last of them, block after block in file order; meanwhile the threads work on
// the later blocks, so that they need not wait for the calling thread, nor for one another between blocks. Up
// to three blocks are under way at once, each with its own block.slot (0..2) for what callers keep per block.
// Batch b is lines linesPerBatch * b ..
template <typename Before, typename Work, typename Done>
void ForEachLineBlock(veltro::text::LineReader& reader, WorkerPool& pool, std::uint64_t limit,
                      std::uint64_t* surplus, std::size_t linesPerBatch, const Before& before,
                      const Work& work, const Done& done) {
    LineBlockReader blocks(reader);
    if (blocks.Ended()) {
        return;
    }
    std::uint64_t taken = 0;
    const KeptLineBlock kept[3];
    LineBlock* slots[3];
    for (std::size_t slot = 0; slot < 3; ++slot) {
        (*kept[slot]).slot = slot;
        slots[slot] = &*kept[slot];
    }
    RunBlockPipeline(
        pool, slots, linesPerBatch,
        [&blocks](std::uint64_t range, LineBlock& block) { blocks.ReadRange(range, block); },
        // Numbers the lines of the next range's block and keeps those within the limit; false once no line
        // is left to read.
        [&](LineBlock& block) {
            if (!surplus && taken == limit) {
                block.Truncate(0);
                return false;
            }
            blocks.Take(block);
            const std::uint64_t room = limit - taken;
            if (block.size() > room) {
                if (surplus) {
                    *surplus += block.size() - room;
                }
                block.Truncate(static_cast<std::size_t>(room));
            }
            taken += block.size();
            if (block.size() > 0) {
                before(static_cast<const LineBlock&>(block));
            }
            return !blocks.Ended() && (surplus || taken < limit);
        },
        [&](unsigned part, const LineBlock& block, std::size_t b) {
            const std::size_t end = std::min(block.size(), (b + 1) * linesPerBatch);
            for (std::size_t i = b * linesPerBatch; i < end; ++i) {
                work(part, block, i);
            }
        },
        [&](const LineBlock& block, std::size_t batches) { done(block, batches); });
}

// Reads the data lines of `path` (after one header line when `skipHeader`) into records 0..NumRecords()-1
// and counts the lines beyond them. Each thread of `given` (without it, of a pool of its own of
// ScoringThreadCount()) stores lines with its own
// makeStoreLine()(line, r) (so that each has its own scratch), while the threads read the next ranges of the
// file; KepEvent3(records stored, NumRecords) follows for every line in order, on the calling thread.
template <typename MakeStoreLine>
ReadOutcome ReadLinesIntoStore(const std::string& path, bool skipHeader, RecordStore& store, const Sink& sink,
                               const MakeStoreLine& makeStoreLine, WorkerPool* given = nullptr) {
    ReadOutcome outcome;
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    if (!reader.Open(path)) {
        return outcome;
    }
    outcome.opened = true;
    outcome.counted = store.NumRecords();
    std::string_view line;
    if (skipHeader) {
        reader.ReadLine(line);
    }
    const std::uint32_t capacity = store.NumRecords();
    std::optional<WorkerPool> own;
    WorkerPool& pool = given ? *given : own.emplace(ScoringThreadCount());
    if (pool.size() == 1) {
        auto storeLine = makeStoreLine();
        while (reader.ReadLine(line)) {
            if (outcome.records >= capacity) {
                ++outcome.surplus;
                continue;
            }
            storeLine(line, outcome.records);
            ++outcome.records;
            sink.Event3(static_cast<INT>(outcome.records), static_cast<INT>(capacity));
        }
        outcome.failed = reader.Failed();
        return outcome;
    }

    std::vector<decltype(makeStoreLine())> storers;
    for (unsigned part = 0; part < pool.size(); ++part) {
        storers.push_back(makeStoreLine());
    }
    ForEachLineBlock(
        reader, pool, capacity, &outcome.surplus, kReadLinesPerBatch, [](const LineBlock&) {},
        [&](unsigned part, const LineBlock& block, std::size_t i) {
            storers[part](block.Line(i), static_cast<std::uint32_t>(block.first + i));
        },
        [&](const LineBlock& block, std::size_t) {
            for (std::size_t i = 0; i < block.size(); ++i) {
                ++outcome.records;
                sink.Event3(static_cast<INT>(outcome.records), static_cast<INT>(capacity));
            }
        });
    outcome.failed = reader.Failed();
    return outcome;
}

// Logs what went wrong in a read of file `fileNumber` (1 or 2): a file that did not open ("cannot open"),
// lines beyond the counted records (not stored), a read error, fewer records than counted ("file <n>: <read>
// records read, <counted> counted": the file changed since it was counted). Returns the reader's result: 2
// when the file did not open, failed or fell short, else 0.
std::int32_t FinishRead(const std::string& path, const ReadOutcome& outcome, int fileNumber);

// Checks a pass over file `fileNumber` that should have read `counted` records, with FinishRead's log lines.
// True when it read them all.
bool CompletePass(const std::string& path, bool opened, bool failed, std::uint64_t read,
                  std::uint64_t surplus, std::uint64_t counted, int fileNumber);

} // namespace corvane::input
