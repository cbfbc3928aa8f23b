/*
 * Handles delimited files in two passes: a scan that counts the records and sets each field's
 * width, and a read that stores the lines. The scan has to come first, because the read cuts plain
 * values at the widths it left in the field table. Both passes split lines with ColumnSplit, so
 * what is measured is what gets stored, and StoreSide picks the file-1 or file-2 members. With
 * several threads, each scans into state of its own, and the parts are merged so that the thread
 * count does not change the result. File2LineParser offers the same storing one line at a time,
 * for fixed-width lines as well.
 */
#include "engine/input/delimited_reader.h"

#include "engine/input/field_values.h"
#include "engine/settings/engine_log.h"
#include "platform/text/line_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace corvane {

namespace {

using input::ColumnSplit;
using input::FilePlan;

// What the width scan learns from lines; what several threads learn from their lines adds up with Add.
struct WidthScan {
    struct Cut {
        std::int32_t record; // 1-based
        std::int32_t field;
        // The full length before cutting, for the log line.
        std::size_t length;
    };
    std::array<std::int32_t, kMaxFields> width{}; // the stored width: the longest value, or the code's width
    std::array<std::int32_t, kMaxFields> uncut{}; // the longest value that was not cut
    std::array<bool, kMaxFields> cut{};
    std::vector<Cut> cuts; // to be logged, in line order

    // Maximum and logical or give the same result in whatever order the parts are added. The cuts
    // are left out, since they are logged and cleared block by block.
    void Add(const WidthScan& other) {
        for (std::size_t k = 0; k < kMaxFields; ++k) {
            width[k] = std::max(width[k], other.width[k]);
            uncut[k] = std::max(uncut[k], other.uncut[k]);
            cut[k] = cut[k] || other.cut[k];
        }
    }
};

// Scans line `record` (1-based) of a file into `scan`.
void ScanLine(std::string_view line, std::int32_t record, char delim, const FilePlan& plan, std::int32_t n,
              std::int32_t firstOfColumn1, ColumnSplit& split, WidthScan& scan) {
    split.Split(line, delim, plan.maxColumn);
    for (std::int32_t k = 0; k < n; ++k) {
        const input::FieldPlan& p = plan.fields[static_cast<size_t>(k)];
        // A line too short for the field, or a field without a column, adds nothing to the width;
        // the reader stores an empty value in the same case.
        if (p.column < 1 || p.column > split.Count()) {
            continue;
        }
        std::int32_t& width = scan.width[static_cast<size_t>(k)];
        // A code has a fixed width whatever the text, so one line that has the column is enough to
        // set it, even with an empty value.
        if (p.phoneticType == kPhoneticSoundex) {
            width = 4;
        } else if (p.phoneticType == kPhoneticNysiis) {
            width = 6;
        } else if (p.phoneticType == kPhoneticNone) {
            const size_t length = split.Column(p.column).size();
            // A value of exactly kLongestValue characters is not cut. A longer one counts as
            // kLongestValue in width but stays out of uncut, so the two differ once a cut happens.
            if (length > static_cast<size_t>(input::kLongestValue)) {
                scan.cuts.push_back({record, k, length});
                scan.cut[static_cast<size_t>(k)] = true;
            } else {
                scan.uncut[static_cast<size_t>(k)] =
                    std::max(scan.uncut[static_cast<size_t>(k)], static_cast<std::int32_t>(length));
            }
            width = std::max(width, static_cast<std::int32_t>(
                                        std::min<size_t>(length, static_cast<size_t>(input::kLongestValue))));
        }
    }
    // An empty line still splits into one empty column, which would add nothing to the width. The
    // first field on column 1 gets a width of at least 1 here.
    if (line.empty() && firstOfColumn1 >= 0) {
        std::int32_t& width = scan.width[static_cast<size_t>(firstOfColumn1)];
        width = std::max(width, 1);
    }
}

void LogCuts(std::vector<WidthScan::Cut>& cuts) {
    for (const WidthScan::Cut& c : cuts) {
        Log().Line("record ", c.record, " field ", c.field, ": ", c.length, " characters cut to ",
                   input::kLongestValue);
    }
    // Emptied so that the caller can go on collecting in the same vector without logging a cut
    // twice.
    cuts.clear();
}

std::int32_t ScanFieldLengths(const std::string& path, FieldDesc* fields, std::int32_t startRow, char delim,
                              const Sink& sink, StoreSide side, WorkerPool* given, unsigned threads) {
    const EngineSettings& s = Settings();
    const bool file1 = side == StoreSide::File1;
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    if (!reader.Open(path)) {
        Log().Line("cannot open ", LoggedFile(path)); // counts as an empty file; the log tells the two apart
    }
    // The whole table is reset, also beyond the fields in use, so no width of an earlier scan
    // remains. The -1 stays in the cell length of a field in which nothing was cut.
    for (int k = 0; k < kMaxFields; ++k) {
        (file1 ? fields[k].len : fields[k].len0) = 0;
        (file1 ? fields[k].cellLen : fields[k].cellLen0) = -1;
    }
    const std::int32_t n = std::clamp(
        s.numBlockingOnlyFields + (file1 ? s.numIdFields : s.numIdFields0) + s.numLinkFields, 0, kMaxFields);
    // The widths in this plan are all 0, as they were just reset; the scan uses only its columns
    // and phonetic types.
    const FilePlan plan = input::MakeFilePlan(fields, n, side, 0);
    std::int32_t firstOfColumn1 = -1;
    for (std::int32_t k = 0; k < n && firstOfColumn1 < 0; ++k) {
        if (plan.fields[static_cast<size_t>(k)].column == 1) {
            firstOfColumn1 = k;
        }
    }

    std::string_view line;
    // The header is read and dropped before counting, so record 1 is the line after it. In an
    // empty file this read finds nothing and the count stays 0.
    if (startRow == 2) {
        reader.ReadLine(line);
    }
    WidthScan scan;
    std::int32_t count = 0;
    // Holds the pool made here when none was given, so that the reference below stays valid to the
    // end of the function.
    std::optional<WorkerPool> own;
    WorkerPool& pool = given ? *given : own.emplace(threads);
    if (pool.size() == 1) {
        ColumnSplit split;
        while (reader.ReadLine(line)) {
            ScanLine(line, count + 1, delim, plan, n, firstOfColumn1, split, scan);
            LogCuts(scan.cuts);
            ++count;
            sink.Event5(count);
        }
    } else {
        // Each thread scans into its own WidthScan; the values cut in a block are kept by block and thread
        // and logged after the block, in line order (a line's cuts, found by one thread, are already in
        // field order).
        std::vector<WidthScan> parts(pool.size());
        // Split overwrites its table with each line, so threads cannot share one.
        std::vector<ColumnSplit> splits(pool.size());
        // The index is slot times threads plus thread: with 4 threads, slot 2 and thread 1 use
        // entry 9 of 12.
        std::vector<std::vector<WidthScan::Cut>> blockCuts(3 * pool.size()); // by block slot and thread
        std::vector<WidthScan::Cut> cuts;
        std::uint64_t surplus = 0;
        // Records are numbered in 32 bits, hence the limit. The second callback runs for single
        // lines on the threads, the third once for a finished block, where logging and events keep
        // line order.
        input::ForEachLineBlock(
            reader, pool, static_cast<std::uint64_t>(INT32_MAX), &surplus, input::kReadLinesPerBatch,
            [](const input::LineBlock&) {},
            [&](unsigned part, const input::LineBlock& block, std::size_t i) {
                WidthScan& mine = parts[part];
                // Position i in the block becomes a 1-based record number: first = 1000 and i = 5
                // give record 1006.
                ScanLine(block.Line(i), static_cast<std::int32_t>(block.first + i) + 1, delim, plan, n,
                         firstOfColumn1, splits[part], mine);
                // Moved out of the thread's scan at once, under the block's slot, so that cuts of
                // different blocks never mix.
                if (!mine.cuts.empty()) {
                    std::vector<WidthScan::Cut>& kept = blockCuts[block.slot * pool.size() + part];
                    kept.insert(kept.end(), mine.cuts.begin(), mine.cuts.end());
                    mine.cuts.clear();
                }
            },
            [&](const input::LineBlock& block, std::size_t) {
                for (unsigned part = 0; part < pool.size(); ++part) {
                    std::vector<WidthScan::Cut>& kept = blockCuts[block.slot * pool.size() + part];
                    cuts.insert(cuts.end(), kept.begin(), kept.end());
                    // The slot is used again for a later block, which must find it empty.
                    kept.clear();
                }
                // Only the record is compared, so the sort must be stable: cuts in fields 2 and 5
                // of record 7 count as equal and have to stay in that order.
                std::stable_sort(
                    cuts.begin(), cuts.end(),
                    [](const WidthScan::Cut& a, const WidthScan::Cut& b) { return a.record < b.record; });
                LogCuts(cuts);
                for (std::size_t i = 0; i < block.size(); ++i) {
                    ++count;
                    sink.Event5(count);
                }
            });
        for (const WidthScan& part : parts) {
            scan.Add(part);
        }
    }
    // The records read before the failure still count and are returned, with the widths they gave.
    if (reader.Failed()) {
        Log().Line("reading ", LoggedFile(path), " failed after ", count, " records");
    }
    for (std::int32_t k = 0; k < n; ++k) {
        (file1 ? fields[k].len : fields[k].len0) = scan.width[static_cast<size_t>(k)];
        std::int32_t& cell = file1 ? fields[k].cellLen : fields[k].cellLen0;
        // Only a field with a cut value gets a cell length. Values of 12 and 30 characters and one
        // beyond the limit give a width of kLongestValue and a cell length of 30; if all values
        // were cut, it is 0.
        if (scan.cut[static_cast<size_t>(k)]) {
            cell = scan.uncut[static_cast<size_t>(k)];
        }
    }
    if (file1) {
        Log().Line("Field length");
        std::string widths;
        for (std::int32_t k = 0; k < n; ++k) {
            widths += std::to_string(fields[k].len);
            widths += ' ';
        }
        Log().Line(widths);
    }
    return count;
}

std::int32_t ReadDelimited(const std::string& path, const FieldDesc* fields, std::int32_t startRow,
                           char delim, RecordStore& store, const Sink& sink, StoreSide side,
                           WorkerPool* pool) {
    const FilePlan plan = input::MakeFilePlan(fields, static_cast<std::int32_t>(store.NumFields()), side, 0);
    const input::ReadOutcome outcome = input::ReadLinesIntoStore(
        path, startRow == 2, store, sink,
        [&] {
            // Each call of the outer lambda makes a parser with its own ColumnSplit, while the
            // plan is shared and only read. The inner lambda is mutable because splitting changes
            // its table.
            return [&plan, &store, delim, split = ColumnSplit()](std::string_view line,
                                                                 std::uint32_t r) mutable {
                input::StoreDelimitedLine(line, delim, plan, split, store, r);
            };
        },
        pool);
    const std::int32_t result = input::FinishRead(path, outcome, side == StoreSide::File1 ? 1 : 2);
    if (!outcome.opened) {
        if (side == StoreSide::File2) {
            Log().Line("file 2 failed");
        }
        return result;
    }
    // Logged for any file 2 that could be opened, also when the result is 2, so callers must go by
    // the returned code.
    if (side == StoreSide::File2) {
        Log().Line("reading file 2 done");
    }
    return result;
}

} // namespace

std::int32_t ScanFieldLengths1(const std::string& path, FieldDesc* fields, std::int32_t startRow, char delim,
                               const Sink& sink, WorkerPool* pool) {
    // The thread count matters only when no pool is given.
    return ScanFieldLengths(path, fields, startRow, delim, sink, StoreSide::File1, pool,
                            ScoringThreadCount());
}

std::int32_t ScanFieldLengths2(const std::string& path, FieldDesc* fields, std::int32_t startRow, char delim,
                               const Sink& sink, unsigned threads) {
    return ScanFieldLengths(path, fields, startRow, delim, sink, StoreSide::File2, nullptr, threads);
}

// Counts every line, including a header and empty lines, because it takes no start row.
std::int32_t CountLines(const std::string& path, const Sink& sink) {
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    if (!reader.Open(path)) {
        Log().Line("cannot open ", LoggedFile(path)); // counts as an empty file; the log tells the two apart
        return 0;
    }
    std::int32_t count = 0;
    std::string_view line;
    while (reader.ReadLine(line)) {
        ++count;
        sink.Event5(count);
    }
    if (reader.Failed()) {
        Log().Line("reading ", LoggedFile(path), " failed after ", count, " records");
    }
    return count;
}

std::int32_t ReadDelimitedFile(const std::string& path, const FieldDesc* fields, std::int32_t startRow,
                               char delim, RecordStore& store, const Sink& sink, WorkerPool* pool) {
    return ReadDelimited(path, fields, startRow, delim, store, sink, StoreSide::File1, pool);
}

std::int32_t ReadDelimitedFile2(const std::string& path, const FieldDesc* fields, std::int32_t startRow,
                                char delim, RecordStore& store, const Sink& sink) {
    return ReadDelimited(path, fields, startRow, delim, store, sink, StoreSide::File2, nullptr);
}

// The plan's initializer reads delimited_, so that member must stay declared before plan_. Shared
// source widths matter only to fixed-width lines, hence the 0 for a delimited file.
File2LineParser::File2LineParser(const RecordStore& store)
    : delimited_(Settings().dataSourceType0 == 3),
      plan_(input::MakeFilePlan(Settings().fields, static_cast<std::int32_t>(store.NumFields()),
                                StoreSide::File2, delimited_ ? 0 : Settings().numBlockingOnlyFields)) {}

void File2LineParser::Parse(std::string_view line, RecordStore& store, std::uint32_t r) {
    if (delimited_) {
        // split_ and padded_ are reused from line to line to save allocations, which is why two
        // threads cannot use one parser.
        input::StoreDelimitedLine(line, delimiter0, plan_, split_, store, r);
    } else {
        input::StoreFixedWidthLine(line, plan_, Settings().numBlockingOnlyFields, padded_, store, r);
    }
}

} // namespace corvane
